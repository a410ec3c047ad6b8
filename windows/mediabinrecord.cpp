#include "windows/mediabinrecord.h"

#include <cstring>
#include <cwchar>

namespace {

#pragma pack(push, 4)
struct EntryRecord {
    int32_t size;
    int32_t nameBytes;
    int32_t id;
    int64_t mediaKey;
    int32_t kind;
    int32_t children;
};
#pragma pack(pop)
static_assert(sizeof(EntryRecord) == MEDIABIN_RECORD_SIZE);

HRESULT WriteAll(IStream* stream, const void* data, ULONG size) {
    ULONG n = 0;
    HRESULT hr = stream->Write(data, size, &n);
    if (FAILED(hr)) return hr;
    return n == size ? S_OK : E_FAIL;
}

} // namespace

int MediaBin_GetEntryCount(const HVMEDIABIN* bin) {
    return bin ? bin->children.nItems + bin->mediaIds.nItems : 0;
}

HRESULT MediaBin_WriteFolder(const HVMEDIABIN* bin, IStream* stream) {
    if (!bin || !stream) return E_INVALIDARG;
    EntryRecord r{};
    r.size = MEDIABIN_RECORD_SIZE;
    size_t chars = wcsnlen(bin->name, 127);
    r.nameBytes = chars ? static_cast<int32_t>((chars + 1) * sizeof(wchar_t)) : 0;
    r.kind = MEDIABIN_KIND_FOLDER;
    r.children = MediaBin_GetEntryCount(bin);
    HRESULT hr = WriteAll(stream, &r, sizeof r);
    if (SUCCEEDED(hr) && r.nameBytes) {
        wchar_t name[128] = {};
        std::wmemcpy(name, bin->name, chars);
        hr = WriteAll(stream, name, r.nameBytes);
    }
    return hr;
}

HRESULT MediaBin_WriteItem(int32_t mediaKey, IStream* stream) {
    if (!stream) return E_INVALIDARG;
    EntryRecord r{};
    r.size = MEDIABIN_RECORD_SIZE;
    r.id = mediaKey;
    r.mediaKey = static_cast<uint32_t>(mediaKey);
    r.kind = MEDIABIN_KIND_MEDIA;
    return WriteAll(stream, &r, sizeof r);
}
