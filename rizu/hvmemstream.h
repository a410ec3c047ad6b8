// CHvMemReadSequentialStream: a sequential stream that reads a caller's block of memory (not owned, not
// copied).
#pragma once

#include "rizu/hvunknown.h"

#include <cstdint>
#include <objidl.h>

class CHvMemReadSequentialStream : public CHvUnknown<ISequentialStream> {
public:
    CHvMemReadSequentialStream(const void* data, uint64_t size)
        : m_pRead(static_cast<const uint8_t*>(data)), m_nLeft(data ? size : 0) {}

    // Copies min(n, bytes left) and advances; S_FALSE when fewer than n bytes were copied.
    STDMETHODIMP Read(void* buffer, ULONG n, ULONG* read) override;
    STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    uint64_t GetBytesLeft() const { return m_nLeft; }

private:
    const uint8_t* m_pRead;
    uint64_t m_nLeft;
};
