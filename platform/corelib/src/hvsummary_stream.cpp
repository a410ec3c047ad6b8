#include "hvcore/hvmem.h"
#include "hvcore/hvsummary.h"

#include <cwchar>

namespace {

constexpr int32_t kHeaderSize = 16;
constexpr int32_t kVersion = 1;
// Far above any summary this program makes; a damaged count or size cannot ask for more.
constexpr int32_t kMaxItems = 4096;
constexpr uint32_t kMaxTextBytes = 65536;

HRESULT WriteAllToStream(IStream* stream, const void* data, ULONG size) {
    ULONG n = 0;
    HRESULT hr = stream->Write(data, size, &n);
    if (FAILED(hr)) return hr;
    return n == size ? S_OK : HV_E_WRITE;
}

HRESULT ReadAll(IStream* stream, void* data, ULONG size) {
    ULONG n = 0;
    HRESULT hr = stream->Read(data, size, &n);
    if (FAILED(hr)) return hr;
    return n == size ? S_OK : HV_E_READ;
}

} // namespace

HRESULT HvSummary_Persist(const HvSummary* summary, IStream* stream) {
    if (!summary || !stream) return E_POINTER;
    int32_t header[4] = {kHeaderSize, kVersion, HvSummary_GetCount(summary), 0};
    HRESULT hr = WriteAllToStream(stream, header, sizeof header);
    for (int i = 0; SUCCEEDED(hr) && i < header[2]; ++i) {
        const tHVSUMMARYITEM* item = HvSummary_GetItem(summary, i);
        const wchar_t* text = item->text ? item->text : L"";
        uint32_t words[2] = {item->id, static_cast<uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t))};
        hr = WriteAllToStream(stream, words, sizeof words);
        if (SUCCEEDED(hr)) hr = WriteAllToStream(stream, text, words[1]);
    }
    return hr;
}

HRESULT HvSummary_Create(IStream* stream, HvSummary* summary) {
    if (!summary || !stream) return E_POINTER;
    int32_t header[4];
    HRESULT hr = ReadAll(stream, header, sizeof header);
    if (FAILED(hr)) return hr;
    if (header[0] != kHeaderSize || header[1] != kVersion || header[2] < 0 || header[2] > kMaxItems)
        return HV_E_MALFORMED;
    for (int i = 0; i < header[2]; ++i) {
        uint32_t words[2];
        hr = ReadAll(stream, words, sizeof words);
        if (FAILED(hr)) return hr;
        if (words[1] < sizeof(wchar_t) || words[1] % sizeof(wchar_t) || words[1] > kMaxTextBytes)
            return HV_E_MALFORMED;
        auto* text = static_cast<wchar_t*>(HvMem_AllocZ(words[1]));
        if (!text) return E_OUTOFMEMORY;
        hr = ReadAll(stream, text, words[1]);
        if (SUCCEEDED(hr)) {
            text[words[1] / sizeof(wchar_t) - 1] = 0;
            hr = HvSummary_SetItem(summary, words[0], text);
        }
        HvMem_Free(text);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}
