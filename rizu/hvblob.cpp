#include "rizu/hvblob.h"

#include "hvcore/hvmem.h"
#include "rizu/hvcodepage.h"

#include <cstring>
#include <cwchar>

HRESULT CHvBlobData::Resize(uint32_t n) {
    if (n == 0 || (m_pData && n <= m_nAlloc)) {
        m_nSize = n;
        return S_OK;
    }
    if (n > 0xFFFFFFFCu) return E_OUTOFMEMORY;
    uint32_t rounded = (n + 3u) & ~3u;
    void* block = HvMem_AllocZ(rounded);
    if (!block) return E_OUTOFMEMORY;
    if (m_pData) {
        std::memcpy(block, m_pData, m_nAlloc);
        HvMem_Free(m_pData);
    }
    m_pData = block;
    m_nAlloc = rounded;
    m_nSize = n;
    return S_OK;
}

void CHvBlobData::Free() {
    HvMem_Free(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_nAlloc = 0;
}

bool CHvBlobData::ShrinkTo(uint32_t n) {
    if (m_nAlloc < n) return false;
    m_nSize = n;
    return true;
}

HRESULT HvBlob_SetUtf8(const wchar_t* text, CHvBlobData* blob) {
    if (!text || !blob) return E_POINTER;
    size_t length = wcslen(text);
    // Four bytes per UTF-16 unit is more than UTF-8 ever needs; a text too long for that is refused.
    if (length > (0x7FFFFFFFu - 1u) / 4u) return E_OUTOFMEMORY;
    uint32_t room = static_cast<uint32_t>(length) * 4u + 1u;
    HRESULT hr = blob->Resize(room);
    if (FAILED(hr)) return hr;
    int written = HvCodePage_WideToMultiByte(static_cast<char*>(blob->GetData()), text,
                                             static_cast<int>(room), CP_UTF8);
    if (written == 0 && length > 0) {
        blob->Free();
        return E_UNEXPECTED;
    }
    if (length > 0) blob->Resize(static_cast<uint32_t>(written));
    return S_OK;
}
