#include "hvcore/hvclog.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"

#include <cstring>
#include <new>

namespace {

constexpr int kLineRoom = 4096;

const char* SourceName(const char* source) {
    if (!source) return "";
    const char* name = source;
    for (const char* p = source; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

} // namespace

void* CLog::operator new(size_t bytes) {
    void* block = HvMem_AllocZ(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void CLog::operator delete(void* block) {
    HvMem_Free(block);
}

CLog::CLog() : m_flags(0), m_file(INVALID_HANDLE_VALUE), m_maxBytes(0), m_written(0), m_lock(nullptr),
               m_reserved{}, m_truncated(FALSE) {
    m_path[0] = 0;
    m_name[0] = 0;
    m_lock = new (std::nothrow) CRITICAL_SECTION;
    if (m_lock) InitializeCriticalSection(m_lock);
}

CLog::~CLog() {
    Shutdown();
    if (m_lock) {
        DeleteCriticalSection(m_lock);
        delete m_lock;
    }
}

HRESULT CLog::Init(const wchar_t* path, DWORD flags, int maxBytes, int reserved) {
    if (!path || !*path || reserved != 0) return E_INVALIDARG;
    if (!m_lock) return E_OUTOFMEMORY;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
    EnterCriticalSection(m_lock);
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = file;
    m_flags = flags;
    m_maxBytes = maxBytes;
    m_written = 0;
    m_truncated = FALSE;
    lstrcpynW(m_path, path, 260);
    lstrcpynW(m_name, HvGetFileNamePtrW(m_path), 260);
    LeaveCriticalSection(m_lock);
    return S_OK;
}

void CLog::Shutdown() {
    if (!m_lock) return;
    EnterCriticalSection(m_lock);
    if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
    LeaveCriticalSection(m_lock);
}

BOOL CLog::IsOpen() const {
    return m_file != INVALID_HANDLE_VALUE;
}

void CLog::Write(DWORD level, const char* source, int line, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    WriteV(level, source, line, format, args);
    va_end(args);
}

void CLog::WriteV(DWORD level, const char* source, int line, const wchar_t* format, va_list args) {
    if (m_file == INVALID_HANDLE_VALUE || !(m_flags & level & HVLOG_LEVEL_ALL) || !format) return;
    wchar_t text[kLineRoom];
    int n = 0;
    if (m_flags & HVLOG_F_SOURCE) n = HvPrintF(text, kLineRoom, L"%hs(%d): ", SourceName(source), line);
    n += HvNVPrintF(text + n, kLineRoom - n - 2, nullptr, format, args);
    text[n++] = L'\r';
    text[n++] = L'\n';
    char bytes[kLineRoom * 3];
    int count = WideCharToMultiByte(CP_UTF8, 0, text, n, bytes, sizeof(bytes), nullptr, nullptr);
    if (count > 0) Emit(bytes, count);
}

void CLog::Emit(const char* bytes, int count) {
    EnterCriticalSection(m_lock);
    if (m_file != INVALID_HANDLE_VALUE && !m_truncated) {
        DWORD put = 0;
        if (m_maxBytes > 0 && m_written + count > m_maxBytes) {
            static const char kFull[] = "*** log size limit reached: later lines are dropped ***\r\n";
            WriteFile(m_file, kFull, sizeof(kFull) - 1, &put, nullptr);
            m_truncated = TRUE;
        } else {
            WriteFile(m_file, bytes, static_cast<DWORD>(count), &put, nullptr);
        }
        m_written += static_cast<int>(put);
    }
    LeaveCriticalSection(m_lock);
}
