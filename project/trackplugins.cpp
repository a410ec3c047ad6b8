#include "project/trackplugins.h"

#include "project/persist/stream_text.h"
#include "project/track.h"

#include "hvcore/hverror.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cstring>

namespace {

// A cursor over the record's bytes that refuses to run past them.
struct Cursor {
    const uint8_t* at;
    const uint8_t* end;
    bool Take(void* out, size_t n) {
        if (static_cast<size_t>(end - at) < n) return false;
        std::memcpy(out, at, n);
        at += n;
        return true;
    }
    bool Int(int32_t* out) { return Take(out, 4); }
};

// Copies up to 259 characters of a stored name, always terminated.
void CopyName(wchar_t* to, const uint8_t* from, size_t characters) {
    size_t n = characters < 259 ? characters : 259;
    std::memcpy(to, from, n * 2);
    to[n] = 0;
}

HRESULT Parse(Cursor c, HVTRACKPLUGINRECORD* r) {
    int32_t first = 0;
    if (!c.Int(&first)) return HV_E_READ;
    int32_t flags = 0;
    if (first != 0) {
        // First word: the byte length of what follows; a name of 260 characters.
        if (first < 0 || static_cast<size_t>(first) > static_cast<size_t>(c.end - c.at)) return HV_E_READ;
        c.end = c.at + first;
        uint8_t name[520];
        if (!c.Int(&flags) || !c.Take(&r->classId, 16) || !c.Take(name, sizeof name) || !c.Int(&r->word))
            return HV_E_READ;
        CopyName(r->name, name, 260);
    } else {
        int32_t rest = 0, length = 0;
        if (!c.Int(&rest) || rest < 0 || static_cast<size_t>(rest) > static_cast<size_t>(c.end - c.at))
            return HV_E_READ;
        c.end = c.at + rest;
        if (!c.Int(&flags) || !c.Take(&r->classId, 16) || !c.Int(&length) || length < 0 ||
            static_cast<size_t>(length) + 1 > static_cast<size_t>(c.end - c.at) / 2)
            return HV_E_READ;
        CopyName(r->name, c.at, static_cast<size_t>(length));
        c.at += (static_cast<size_t>(length) + 1) * 2;
        if (!c.Int(&r->word)) return HV_E_READ;
    }
    r->flags = static_cast<uint32_t>(flags);
    r->data = c.at;
    r->dataSize = static_cast<uint32_t>(c.end - c.at);
    return S_OK;
}

} // namespace

HRESULT Track_ReadPlugInRecord(HVTRACK* track, IStream* stream, uint32_t, HVTRACKPLUGINRECORD* record,
                               uint8_t** buffer) {
    if (!track || !stream || !record || !buffer) return E_INVALIDARG;
    *buffer = nullptr;
    *record = HVTRACKPLUGINRECORD{};
    int32_t head[2];
    HRESULT hr = IStream_ReadExact(stream, head, sizeof head);
    if (FAILED(hr)) return hr;
    if (head[1] < 4 || static_cast<uint32_t>(head[1]) > HVTRACKPLUGIN_MAX_RECORD) return HV_E_READ;
    auto* bytes = static_cast<uint8_t*>(HvMem_AllocZ(static_cast<size_t>(head[1])));
    if (!bytes) return E_OUTOFMEMORY;
    hr = IStream_ReadExact(stream, bytes, static_cast<ULONG>(head[1]));
    if (SUCCEEDED(hr)) hr = Parse(Cursor{bytes, bytes + head[1]}, record);
    if (FAILED(hr)) {
        HvMem_Free(bytes);
        *record = HVTRACKPLUGINRECORD{};
        return hr;
    }
    *buffer = bytes;
    return S_OK;
}

HRESULT Track_AppendLoadedPlugIn(HVTRACK* track, const HVTRACKPLUGINRECORD* record) {
    if (!track || !record) return E_INVALIDARG;
    HvErrorHandler_DetailsAddString(HV_E_DETAIL, L"%s", record->name);
    return S_FALSE;
}

HRESULT Track_ReadAndAppendPlugIn(IStream* stream, uint32_t deep, HVTRACK* track) {
    HVTRACKPLUGINRECORD record;
    uint8_t* bytes = nullptr;
    HRESULT hr = Track_ReadPlugInRecord(track, stream, deep, &record, &bytes);
    if (SUCCEEDED(hr)) hr = Track_AppendLoadedPlugIn(track, &record);
    HvMem_Free(bytes);
    return FAILED(hr) ? hr : S_OK;
}
