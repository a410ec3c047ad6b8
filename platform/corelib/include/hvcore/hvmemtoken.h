// Memory tokens across threads and processes: shared sections made here, and the mapping that turns any
// token into a pointer in the calling process (the owner's memory directly, a view of a duplicated section,
// or a private copy of another process's plain memory that is written back when asked).
#pragma once

#include "hvcore/hvfiorec.h"

// Access bits: 2 write, 4 read; 0 means both.
#define HVMEMTOKEN_WRITE 0x2u
#define HVMEMTOKEN_READ 0x4u

// A new page-file section of size bytes mapped read/write into this process (kind 1); zero fills it.
// E_OUTOFMEMORY when the section or its view cannot be made.
HVCORE_FN(HRESULT) HvMemoryToken_CreateShared(_hvmemorytoken* token, int32_t size, BOOL zero);
// Unmaps and closes a kind-1 token (E_INVALIDARG for other kinds); the token is cleared either way.
HVCORE_FN(HRESULT) HvMemoryToken_FreeShared(_hvmemorytoken* token);
HVCORE_FN(BOOL) HvMemoryToken_HasData(const _hvmemorytoken* token);

class HVCORE_API CMappingOfHvMemoryToken {
public:
    CMappingOfHvMemoryToken(const _hvmemorytoken& token, unsigned long access);
    ~CMappingOfHvMemoryToken();
    CMappingOfHvMemoryToken& operator=(const CMappingOfHvMemoryToken& other);

    HRESULT GetPointer(void** out) const;
    void* Pointer() const { return m_fFailed ? nullptr : m_pData; }
    // -1 for a failed mapping, else the token's size.
    int32_t DataSize() const { return m_fFailed ? -1 : m_token.cbSize; }
    void Dispose();
    void Close() { Dispose(); }
    bool Failed() const { return m_fFailed != 0; }

private:
    _hvmemorytoken m_token;
    void* m_pData;
    void* m_pView;
    HANDLE m_hDuplicate;
    uint8_t m_fView;
    uint8_t m_fCopy;
    uint8_t m_fFailed;
    uint8_t m_fWriteBack;
    uint32_t m_dwPad;
};
static_assert(sizeof(CMappingOfHvMemoryToken) == 72, "the exported layout");
