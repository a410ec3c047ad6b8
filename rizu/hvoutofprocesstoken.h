// COutOfProcessMemoryToken: hands a memory token to a receiver that may live in another process. A shared
// section, or plain memory the receiver can reach, goes through unchanged; any other block is copied into a
// new shared section for the time of the hand-over (copied in when the receiver reads it, copied back at the
// end when it writes it).
#pragma once

#include "hvcore/hvmemtoken.h"

class COutOfProcessMemoryToken {
public:
    // access: HVMEMTOKEN_READ and HVMEMTOKEN_WRITE (0: both). keepPlain: plain memory goes through unchanged
    // wherever it lies.
    COutOfProcessMemoryToken(const _hvmemorytoken& source, unsigned long access, int keepPlain);
    ~COutOfProcessMemoryToken();
    // The hand-over owns its copy: a second owner would unmap it twice.
    COutOfProcessMemoryToken(const COutOfProcessMemoryToken&) = delete;
    COutOfProcessMemoryToken& operator=(const COutOfProcessMemoryToken&) = delete;

    // The token the receiver works on; E_FAIL when the copy could not be made or filled.
    HRESULT GetMemoryToken(_hvmemorytoken& out) const;
    bool IsCopy() const { return m_fCopied != 0; }
    bool HasFailed() const { return m_fFailed != 0; }
    unsigned long GetAccess() const { return m_dwAccess; }

private:
    void ReleaseCopy();

    _hvmemorytoken m_source;
    _hvmemorytoken m_effective;
    int32_t m_fCopied;
    int32_t m_fFailed;
    uint32_t m_dwAccess;
};
