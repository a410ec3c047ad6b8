#include "media/mpool/markers.h"

#include "hvcore/hvresult.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

HRESULT ReadExact(IStream* stream, void* data, ULONG bytes) {
    ULONG got = 0;
    HRESULT hr = stream->Read(data, bytes, &got);
    if (FAILED(hr)) return hr;
    return got == bytes ? S_OK : HV_E_READ;
}

HRESULT Skip(IStream* stream, int64_t bytes) {
    if (bytes <= 0) return S_OK;
    LARGE_INTEGER move;
    move.QuadPart = bytes;
    return stream->Seek(move, STREAM_SEEK_CUR, nullptr);
}

int64_t SnapToFrame(int64_t time, double rate, int64_t tolerance) {
    double frames = std::nearbyint(static_cast<double>(time) * 1e-7 * rate + 1.5e-8);
    int64_t boundary = static_cast<int64_t>(std::floor(frames * 1e7 / rate + 1e-5));
    return std::llabs(boundary - time) <= tolerance ? boundary : time;
}

int KindOrder(int kind) {
    return kind == SNAP_REGION_END ? 0 : kind == SNAP_MARKER ? 1 : 2;
}

int CompareSnap(void*, const void* a, const void* b) {
    auto* x = static_cast<const SnapEntry*>(a);
    auto* y = static_cast<const SnapEntry*>(b);
    if (x->position != y->position) return x->position < y->position ? -1 : 1;
    if (x->kind != y->kind) return KindOrder(x->kind) - KindOrder(y->kind);
    return x->index - y->index;
}

void AppendName(wchar_t* to, const wchar_t* from) {
    if (!from[0]) return;
    size_t n = wcslen(to);
    if (n && n + 2 < 260) {
        wcscpy(to + n, L", ");
        n += 2;
    }
    wcsncat(to, from, 259 - n);
}

} // namespace

HRESULT MarkerStream_Read(IHvReadMeta* meta, tHVLIST* list, int includeMarkers, double frameRate,
                          int64_t tolerance) {
    if (!meta || !list) return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = meta->GetMarkerStream(&stream);
    if (FAILED(hr)) return hr;
    if (!stream) return S_OK;
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    int32_t head[3] = {};
    if (SUCCEEDED(hr)) hr = ReadExact(stream, head, sizeof head);
    if (SUCCEEDED(hr) && (head[0] < 12 || head[1] > 100 || head[2] < 0)) hr = HV_E_MALFORMED;
    if (SUCCEEDED(hr)) hr = Skip(stream, head[0] - 12);
    for (int i = 0; SUCCEEDED(hr) && i < head[2]; ++i) {
        HVMARKERSTREAMENTRY entry{};
        if (FAILED(ReadExact(stream, &entry, sizeof entry))) break;
        if (entry.cbEntry < 28 || entry.cbName < 0) break;
        MediaMarker marker{};
        int64_t nameBytes = entry.cbName;
        ULONG take = static_cast<ULONG>(std::min<int64_t>(nameBytes, sizeof(marker.name) - sizeof(wchar_t)));
        take &= ~1u;
        if (FAILED(ReadExact(stream, marker.name, take)) || FAILED(Skip(stream, nameBytes - take)) ||
            FAILED(Skip(stream, entry.cbEntry - 28)))
            break;
        if (!entry.fRegion && !includeMarkers) continue;
        int64_t position = entry.llPosition, end = entry.llPosition + entry.llLength;
        if (frameRate > 0 && tolerance) {
            position = SnapToFrame(position, frameRate, tolerance);
            end = SnapToFrame(end, frameRate, tolerance);
        }
        marker.position = position;
        marker.length = entry.fRegion ? end - position : entry.llLength;
        marker.flags = entry.fRegion ? 1 : 0;
        marker.number = i < 100 ? i + 1 : 0;
        hr = HvList_InsertList(list, -1, &marker, 1);
    }
    stream->Release();
    return hr;
}

int64_t Media_GetRegionTolerance(const HVMEDIA* media) {
    const HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO);
    if (!audio || !audio->waveFormat.Format.nSamplesPerSec) return 1134;
    return static_cast<int64_t>(5e7 / audio->waveFormat.Format.nSamplesPerSec + 0.5);
}

void HVMEDIA::DropSnapList(HVMEDIA* media) {
    if (!media) return;
    if (media->snapList.cbItem) HvList_DeleteList(&media->snapList, 0, -1, 0);
    media->snapListBuilt = 0;
    media->flags &= ~MEDIAF_SNAP_NAMES;
}

bool HVMEDIA::HasSnapNames(HVMEDIA* media) {
    return GetSnapList(media) && (media->flags & MEDIAF_SNAP_NAMES);
}

const tHVLIST* HVMEDIA::GetSnapList(HVMEDIA* media) {
    if (!media) return nullptr;
    if (media->snapListBuilt) return &media->snapList;
    if (media->flags & MEDIAF_OFFLINE) return nullptr;
    DropSnapList(media);
    media->snapListBuilt = 1;
    if (!media->reader || media->frameChaseState == 1) return &media->snapList;
    const HVMEDIASTREAM* video = FindStreamOfType(media, MEDIASTREAM_VIDEO);
    double rate = video ? video->frameRate : 0;
    int64_t tolerance = video ? Media_GetRegionTolerance(media) : 0;
    tHVLIST markers{};
    if (FAILED(HvList_CreateExZ(&markers, sizeof(MediaMarker), 0, 16, 0x40000000, nullptr, 0, nullptr)))
        return &media->snapList;
    IHvReadMeta* meta = nullptr;
    if (SUCCEEDED(media->reader->GetMeta(&meta)) && meta) {
        MarkerStream_Read(meta, &markers, 1, rate, tolerance);
        meta->Release();
    }
    auto* items = static_cast<MediaMarker*>(static_cast<void*>(markers.pItems));
    for (int i = 0; i < markers.nItems; ++i) {
        SnapEntry entry{};
        entry.position = items[i].position;
        entry.kind = (items[i].flags & 1) ? SNAP_REGION_START : SNAP_MARKER;
        wcsncpy(entry.name, items[i].name, 259);
        entry.index = i;
        if (entry.name[0]) media->flags |= MEDIAF_SNAP_NAMES;
        HvList_InsertList(&media->snapList, -1, &entry, 1);
        if (items[i].flags & 1) {
            entry.position += items[i].length;
            entry.kind = SNAP_REGION_END;
            HvList_InsertList(&media->snapList, -1, &entry, 1);
        }
    }
    HvList_Destroy(&markers);
    HvList_HeapSort(&media->snapList, CompareSnap, nullptr);
    auto* e = static_cast<SnapEntry*>(static_cast<void*>(media->snapList.pItems));
    for (int i = 0; i < media->snapList.nItems; ++i) {
        if (e[i].kind == SNAP_REGION_END) continue;
        for (int j = i + 1; j < media->snapList.nItems && e[j].position == e[i].position;) {
            if (e[j].kind == SNAP_REGION_END) {
                ++j;
                continue;
            }
            if (e[i].kind == SNAP_REGION_START || e[j].kind == SNAP_MARKER) {
                AppendName(e[i].name, e[j].name);
            } else { // a marker folded into the region start that follows it
                wchar_t marker[260];
                wcscpy(marker, e[i].name);
                e[i] = e[j];
                AppendName(e[i].name, marker);
            }
            HvList_DeleteList(&media->snapList, j, 1, 0);
            e = static_cast<SnapEntry*>(static_cast<void*>(media->snapList.pItems));
        }
    }
    return &media->snapList;
}
