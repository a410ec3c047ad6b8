// CHvBlobData: a growable block of bytes in the process heap; CHvBlob: a reference-counted blob built on it.
// The project model and the framework share both.
#pragma once

#include "rizu/hvrefbase.h"

#include <windows.h>

#include <cstdint>

class CHvBlobData {
public:
    CHvBlobData() : m_pData(nullptr), m_nSize(0), m_nAlloc(0) {}
    virtual ~CHvBlobData() { Free(); }
    CHvBlobData(const CHvBlobData&) = delete;
    CHvBlobData& operator=(const CHvBlobData&) = delete;

    // Sets the size in use to n. A block too small (or missing) is replaced by a zero-filled one of n rounded
    // up to 4 bytes, keeping the old contents; n = 0 keeps the block. E_OUTOFMEMORY leaves the blob
    // unchanged.
    HRESULT Resize(uint32_t n);
    // Frees the block; size and capacity 0.
    void Free();
    // Sets the size to n when the block holds at least n bytes; returns whether it did.
    bool ShrinkTo(uint32_t n);

    void* GetData() const { return m_pData; }
    uint8_t* GetBytes() const { return static_cast<uint8_t*>(m_pData); }
    uint32_t GetSize() const { return m_nSize; }
    uint32_t GetAllocLength() const { return m_nAlloc; }

private:
    void* m_pData;
    uint32_t m_nSize;
    uint32_t m_nAlloc;
};

class CHvBlob : public CHvRefBase, public CHvBlobData {
public:
    CHvBlob() = default;
    ~CHvBlob() override = default;
};

// Stores the text as UTF-8 in the blob: the size is the byte count without the terminator, which stays in
// the block after it; an empty text gives a one-byte blob holding a zero. E_POINTER for a null text or blob.
HRESULT HvBlob_SetUtf8(const wchar_t* text, CHvBlobData* blob);
