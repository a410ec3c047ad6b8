#include "hvcore/hvmemtoken.h"

#include <cstring>

namespace hvmemtoken {

constexpr DWORD kProcessCopyAccess = PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE;

void* Address(const _hvmemorytoken& t) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(t.pBase)) + t.cbOffset;
}

} // namespace hvmemtoken

HRESULT HvMemoryToken_CreateShared(_hvmemorytoken* token, int32_t size, BOOL zero) {
    if (!token) return E_POINTER;
    std::memset(token, 0, sizeof *token);
    token->eKind = 1;
    token->cbSize = token->cbCapacity = size;
    token->dwOwnerPid = GetCurrentProcessId();
    HANDLE section = size > 0 ? CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                   static_cast<DWORD>(size), nullptr)
                              : nullptr;
    if (!section) {
        token->hSection = reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE);
        return E_OUTOFMEMORY;
    }
    void* view = MapViewOfFile(section, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0);
    if (!view) {
        CloseHandle(section);
        token->hSection = reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE);
        return E_OUTOFMEMORY;
    }
    token->hSection = reinterpret_cast<uintptr_t>(section);
    token->pBase = reinterpret_cast<uintptr_t>(view);
    if (zero) std::memset(view, 0, static_cast<size_t>(size));
    return S_OK;
}

HRESULT HvMemoryToken_FreeShared(_hvmemorytoken* token) {
    if (!token) return E_POINTER;
    HRESULT hr = E_INVALIDARG;
    if (token->eKind == 1) {
        if (token->pBase) UnmapViewOfFile(reinterpret_cast<void*>(static_cast<uintptr_t>(token->pBase)));
        HANDLE section = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(token->hSection));
        if (section && section != INVALID_HANDLE_VALUE) CloseHandle(section);
        hr = S_OK;
    }
    std::memset(token, 0, sizeof *token);
    return hr;
}

BOOL HvMemoryToken_HasData(const _hvmemorytoken* token) {
    return token && token->cbSize != 0;
}

CMappingOfHvMemoryToken::CMappingOfHvMemoryToken(const _hvmemorytoken& token, unsigned long access)
    : m_token(token), m_pData(nullptr), m_pView(nullptr), m_hDuplicate(INVALID_HANDLE_VALUE), m_fView(0), m_fCopy(0),
      m_fFailed(1), m_fWriteBack(0), m_dwPad(0) {
    if (token.dwOwnerPid == GetCurrentProcessId()) {
        m_pData = hvmemtoken::Address(token);
        m_fFailed = 0;
        return;
    }
    access &= HVMEMTOKEN_READ | HVMEMTOKEN_WRITE;
    if (!access) access = HVMEMTOKEN_READ | HVMEMTOKEN_WRITE;
    if (token.cbSize < 0 || token.cbOffset < 0) return;
    const size_t size = static_cast<size_t>(token.cbSize);
    if (token.eKind == 1) {
        HANDLE owner = OpenProcess(PROCESS_DUP_HANDLE, FALSE, token.dwOwnerPid);
        if (!owner) return;
        HANDLE duplicate = nullptr;
        if (DuplicateHandle(owner, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(token.hSection)),
                            GetCurrentProcess(), &duplicate, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
            m_hDuplicate = duplicate;
            const DWORD mapAccess = ((access & HVMEMTOKEN_READ) ? FILE_MAP_READ : 0) |
                                    ((access & HVMEMTOKEN_WRITE) ? FILE_MAP_WRITE : 0);
            m_pView = MapViewOfFile(duplicate, mapAccess, 0, 0, size + static_cast<size_t>(token.cbOffset));
            if (m_pView) {
                m_pData = static_cast<uint8_t*>(m_pView) + token.cbOffset;
                m_fView = 1;
                m_fFailed = 0;
            }
        }
        CloseHandle(owner);
        return;
    }
    if (token.eKind != 0) return;
    void* copy = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1);
    if (!copy) return;
    if (!(access & HVMEMTOKEN_READ)) {
        m_pData = copy;
        m_fCopy = 1;
        m_fFailed = 0;
        m_fWriteBack = 1;
        return;
    }
    HANDLE owner = OpenProcess(hvmemtoken::kProcessCopyAccess, FALSE, token.dwOwnerPid);
    SIZE_T read = 0;
    if (owner && ReadProcessMemory(owner, hvmemtoken::Address(token), copy, size, &read) && read == size) {
        m_pData = copy;
        m_fCopy = 1;
        m_fFailed = 0;
        m_fWriteBack = (access & HVMEMTOKEN_WRITE) ? 1 : 0;
    } else {
        HeapFree(GetProcessHeap(), 0, copy);
    }
    if (owner) CloseHandle(owner);
}

CMappingOfHvMemoryToken::~CMappingOfHvMemoryToken() {
    Dispose();
}

CMappingOfHvMemoryToken& CMappingOfHvMemoryToken::operator=(const CMappingOfHvMemoryToken& other) {
    std::memcpy(static_cast<void*>(this), &other, sizeof *this);
    return *this;
}

HRESULT CMappingOfHvMemoryToken::GetPointer(void** out) const {
    if (!out) return E_POINTER;
    *out = Pointer();
    return m_fFailed ? E_FAIL : S_OK;
}

void CMappingOfHvMemoryToken::Dispose() {
    if (m_fFailed) {
        m_pData = nullptr;
        return;
    }
    if (m_fView) {
        UnmapViewOfFile(m_pView);
        if (m_hDuplicate != INVALID_HANDLE_VALUE) CloseHandle(m_hDuplicate);
        m_pView = nullptr;
        m_hDuplicate = INVALID_HANDLE_VALUE;
        m_fView = 0;
        m_pData = nullptr;
        return;
    }
    if (m_fCopy && m_pData) {
        if (m_fWriteBack) {
            if (HANDLE owner = OpenProcess(hvmemtoken::kProcessCopyAccess, FALSE, m_token.dwOwnerPid)) {
                SIZE_T written = 0;
                WriteProcessMemory(owner, hvmemtoken::Address(m_token), m_pData, static_cast<size_t>(m_token.cbSize),
                                   &written);
                CloseHandle(owner);
            }
        }
        HeapFree(GetProcessHeap(), 0, m_pData);
        m_fCopy = 0;
    }
    m_pData = nullptr;
}
