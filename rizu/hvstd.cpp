#include "rizu/hvstd.h"

#include "hvcore/hvfile.h"

#include <cstring>

namespace hvstd {

// ---- fbuffer ----

BOOL fbuffer::open(const wchar_t* path, int mode, int share) {
    close();
    if (!path || mode < 0 || mode > 2 || share < 0 || share > 3) return FALSE;
    static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    static const DWORD kShare[] = {0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
    DWORD disposition = OPEN_EXISTING;
    if (mode == 1) disposition = CREATE_ALWAYS;
    if (mode == 2) disposition = HvDoesFileExist(path) ? OPEN_EXISTING : CREATE_NEW;
    m_hFile = CreateFileW(path, kAccess[mode], kShare[share], nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return m_hFile != INVALID_HANDLE_VALUE;
}

BOOL fbuffer::close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return FALSE;
    const BOOL ok = CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    return ok;
}

BOOL fbuffer::read(void* destination, uint32_t count) {
    if (m_hFile == INVALID_HANDLE_VALUE || !destination) return FALSE;
    DWORD done = 0;
    return HvReadFile(m_hFile, destination, count, &done, nullptr) && done == count;
}

BOOL fbuffer::write(const void* source, uint32_t count) {
    if (m_hFile == INVALID_HANDLE_VALUE || !source) return FALSE;
    DWORD done = 0;
    return WriteFile(m_hFile, source, count, &done, nullptr) && done == count;
}

int64_t fbuffer::tell() {
    LARGE_INTEGER zero = {}, at = {};
    if (m_hFile == INVALID_HANDLE_VALUE || !SetFilePointerEx(m_hFile, zero, &at, FILE_CURRENT)) return 0;
    return at.QuadPart;
}

BOOL fbuffer::seek(int64_t offset, int origin) {
    if (m_hFile == INVALID_HANDLE_VALUE || origin < 0 || origin > 2) return FALSE;
    LARGE_INTEGER by;
    by.QuadPart = offset;
    return SetFilePointerEx(m_hFile, by, nullptr, static_cast<DWORD>(origin));
}

int64_t fbuffer::size() {
    LARGE_INTEGER s = {};
    if (m_hFile == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_hFile, &s)) return 0;
    return s.QuadPart;
}

// ---- mbuffer ----

BOOL mbuffer::read(void* destination, uint32_t count) {
    if (!destination || !m_pData || m_nPos >= m_cbSize) return FALSE;
    const uint32_t n = count < m_cbSize - m_nPos ? count : m_cbSize - m_nPos;
    std::memcpy(destination, m_pData + m_nPos, n);
    m_nPos += n;
    return TRUE;
}

BOOL mbuffer::write(const void* source, uint32_t count) {
    if (!source || !m_pData || m_nPos >= m_cbSize) return FALSE;
    const uint32_t n = count < m_cbSize - m_nPos ? count : m_cbSize - m_nPos;
    std::memcpy(m_pData + m_nPos, source, n);
    m_nPos += n;
    return TRUE;
}

BOOL mbuffer::seek(int64_t offset, int origin) {
    const int64_t p = m_nPos;
    const int64_t s = m_cbSize;
    int64_t next = p;
    switch (origin) {
        case 0:
            next = offset <= 0 ? 0 : (offset < s ? offset : s);
            break;
        case 1:
            if (offset > 0)
                next = p + offset < s ? p + offset : s;
            else if (offset < 0)
                next = p + offset > 0 ? p + offset : 0;
            break;
        case 2:
            next = offset >= 0 ? s : (s + offset > 0 ? s + offset : 0);
            break;
        default:
            return offset == 0;
    }
    m_nPos = static_cast<uint32_t>(next);
    return offset == 0 || next != p;
}

// ---- bstream_parser ----

BOOL bstream_parser::read_wchars(basic_stream& s, wchar_t* destination, uint32_t count) {
    return s.buffer() ? s.buffer()->read(destination, count * 2) : FALSE;
}

BOOL bstream_parser::read_bytes(basic_stream& s, void* destination, uint32_t count) {
    return s.buffer() ? s.buffer()->read(destination, count) : FALSE;
}

BOOL bstream_parser::write_wchars(basic_stream& s, const wchar_t* source, uint32_t count) {
    return source && s.buffer() ? s.buffer()->write(source, count * 2) : FALSE;
}

BOOL bstream_parser::write_bytes(basic_stream& s, const void* source, uint32_t count) {
    return source && s.buffer() ? s.buffer()->write(source, count) : FALSE;
}

BOOL bstream_parser::write_wstring(basic_stream& s, const wchar_t* text) {
    return text ? write_wchars(s, text, static_cast<uint32_t>(wcslen(text))) : FALSE;
}

BOOL bstream_parser::write_string(basic_stream& s, const char* text) {
    return text ? write_bytes(s, text, static_cast<uint32_t>(strlen(text))) : FALSE;
}

} // namespace hvstd
