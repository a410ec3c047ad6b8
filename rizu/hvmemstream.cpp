#include "rizu/hvmemstream.h"

#include <cstring>

STDMETHODIMP CHvMemReadSequentialStream::Read(void* buffer, ULONG n, ULONG* read) {
    if (read) *read = 0;
    if (!buffer && n) return STG_E_INVALIDPOINTER;
    ULONG count = m_nLeft < n ? static_cast<ULONG>(m_nLeft) : n;
    if (count) memcpy(buffer, m_pRead, count);
    m_pRead += count;
    m_nLeft -= count;
    if (read) *read = count;
    return count < n ? S_FALSE : S_OK;
}
