#include "rizu/hvfile.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvresult.h"

namespace {

HRESULT LastErrorResult() {
    DWORD e = GetLastError();
    return e ? HV_HRESULT_FROM_WIN32(e) : E_FAIL;
}

} // namespace

HRESULT HvFile::Open(const wchar_t* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                     DWORD disposition, DWORD flags, HANDLE templateFile) {
    Close();
    if (!name) return E_POINTER;
    m_hFile = CreateFileW(name, access, share, security, disposition, flags, templateFile);
    return m_hFile != INVALID_HANDLE_VALUE ? S_OK : LastErrorResult();
}

HRESULT HvFile::OpenRead(const wchar_t* name) {
    return Open(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HRESULT HvFile::CreateWrite(const wchar_t* name) {
    return Open(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HRESULT HvFile::OpenAttributes(const wchar_t* name) {
    return Open(name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                FILE_ATTRIBUTE_NORMAL, nullptr);
}

HRESULT HvFile::OpenFolderAttributes(const wchar_t* name) {
    return Open(name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HRESULT HvFile::Close() {
    if (m_hFile == INVALID_HANDLE_VALUE) return S_OK;
    BOOL ok = CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    return ok ? S_OK : E_FAIL;
}

HRESULT HvFile::Read(void* buffer, DWORD n) {
    DWORD read = 0;
    if (!HvReadFile(m_hFile, buffer, n, &read, nullptr) || read != n) return E_FAIL;
    return S_OK;
}

HRESULT HvFile::Write(const void* buffer, DWORD n) {
    DWORD written = 0;
    if (!WriteFile(m_hFile, buffer, n, &written, nullptr) || written != n) return E_FAIL;
    return S_OK;
}

HRESULT HvFile::Seek(int64_t distance, DWORD method) {
    LARGE_INTEGER move;
    move.QuadPart = distance;
    return SetFilePointerEx(m_hFile, move, nullptr, method) ? S_OK : E_FAIL;
}

HRESULT HvFile::GetPosition(uint64_t* out) {
    if (!out) return E_POINTER;
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT)) {
        *out = 0;
        return E_FAIL;
    }
    *out = static_cast<uint64_t>(position.QuadPart);
    return S_OK;
}

HRESULT HvFile::GetSize(uint64_t* out) {
    if (!out) return E_POINTER;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size)) {
        *out = 0;
        return E_FAIL;
    }
    *out = static_cast<uint64_t>(size.QuadPart);
    return S_OK;
}

HRESULT HvFile::GetTimes(FILETIME* created, FILETIME* accessed, FILETIME* written) {
    return GetFileTime(m_hFile, created, accessed, written) ? S_OK : E_FAIL;
}

HRESULT HvFile::SetTimes(const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    return SetFileTime(m_hFile, created, accessed, written) ? S_OK : E_FAIL;
}

HRESULT HvFile::SetEnd() {
    return SetEndOfFile(m_hFile) ? S_OK : E_FAIL;
}

HRESULT HvFile::WriteRecord(const void* buffer, DWORD n, DWORD tag) {
    HVFILERECORDHEADER header{n, tag};
    HRESULT hr = Write(&header, sizeof(header));
    if (SUCCEEDED(hr) && n) hr = Write(buffer, n);
    return hr;
}

HRESULT HvFile::ReadHeader(HVFILERECORDHEADER* out) {
    if (!out) return E_POINTER;
    return Read(out, sizeof(*out));
}

HRESULT HvFile::SkipBy(DWORD count) {
    return Seek(static_cast<int64_t>(count), FILE_CURRENT);
}

HRESULT HvFile::ReadCount(void* buffer, DWORD n) {
    return Read(buffer, n);
}
