#include "rizu/hvoutofprocesstoken.h"

#include <cstring>

namespace hvoutofprocesstoken {

// Copies between two tokens of the same size; true when both mapped and the bytes moved.
bool CopyBetween(const _hvmemorytoken& from, const _hvmemorytoken& to) {
    CMappingOfHvMemoryToken source(from, HVMEMTOKEN_READ);
    CMappingOfHvMemoryToken target(to, HVMEMTOKEN_WRITE);
    void* s = source.Pointer();
    void* t = target.Pointer();
    if (!s || !t || source.DataSize() != target.DataSize()) return false;
    std::memcpy(t, s, static_cast<size_t>(source.DataSize()));
    return true;
}

} // namespace hvoutofprocesstoken

COutOfProcessMemoryToken::COutOfProcessMemoryToken(const _hvmemorytoken& source, unsigned long access,
                                                   int keepPlain)
    : m_source(source), m_effective{}, m_fCopied(1), m_fFailed(1), m_dwAccess(access & 0x6u) {
    if (!m_dwAccess) m_dwAccess = 0x6u;
    const uint64_t address = source.pBase + static_cast<uint64_t>(static_cast<int64_t>(source.cbOffset));
    const bool passThrough = source.eKind == 1 || (source.eKind == 0 && (keepPlain || address <= 0xFFFFFFFFull));
    if (passThrough) {
        m_effective = source;
        m_fCopied = 0;
        m_fFailed = 0;
        return;
    }
    if (SUCCEEDED(HvMemoryToken_CreateShared(&m_effective, source.cbSize, FALSE))) {
        if (m_dwAccess & HVMEMTOKEN_READ) {
            if (hvoutofprocesstoken::CopyBetween(m_source, m_effective)) m_fFailed = 0;
        } else {
            m_fFailed = 0;
        }
    }
    if (m_fFailed) ReleaseCopy();
}

COutOfProcessMemoryToken::~COutOfProcessMemoryToken() {
    if (!m_fCopied || m_fFailed) return;
    if (m_dwAccess & HVMEMTOKEN_WRITE) {
        m_fFailed = 1;
        if (hvoutofprocesstoken::CopyBetween(m_effective, m_source)) m_fFailed = 0;
    }
    ReleaseCopy();
}

void COutOfProcessMemoryToken::ReleaseCopy() {
    if (m_effective.eKind == 1) {
        HvMemoryToken_FreeShared(&m_effective);
        return;
    }
    std::memset(&m_effective, 0, sizeof m_effective);
}

HRESULT COutOfProcessMemoryToken::GetMemoryToken(_hvmemorytoken& out) const {
    if (m_fFailed) return E_FAIL;
    out = m_effective;
    return S_OK;
}
