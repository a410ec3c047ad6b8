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

HRESULT MarkerStream_Filter(IHvReadMeta* meta, tHVLIST* list, IStream* output, int includeMarkers,
                            double frameRate, int64_t tolerance, const int64_t* rangeStart,
                            const int64_t* rangeLength, const int64_t* offset, int reverse) {
    if (!meta || !list) return E_INVALIDARG;
    IStream* stream = nullptr;
    HRESULT hr = meta->GetMarkerStream(&stream);
    if (FAILED(hr)) return hr;
    if (!stream) return S_OK;
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr) && output) hr = output->Seek(zero, STREAM_SEEK_SET, nullptr);
    int32_t head[3] = {};
    if (SUCCEEDED(hr)) hr = ReadExact(stream, head, sizeof head);
    if (SUCCEEDED(hr) && (head[0] < 12 || head[1] > 100 || head[2] < 0)) hr = HV_E_MALFORMED;
    if (SUCCEEDED(hr)) hr = Skip(stream, head[0] - 12);
    if (SUCCEEDED(hr) && output) hr = output->Write(head, sizeof head, nullptr);
    int kept = 0;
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
        int64_t length = entry.fRegion ? end - position : entry.llLength;
        if (rangeStart && rangeLength) {
            int64_t rangeEnd = *rangeStart + *rangeLength;
            if (position < *rangeStart || position >= rangeEnd) continue;
            if (entry.fRegion && position + length > rangeEnd) continue;
        }
        if (reverse) position = entry.fRegion ? -(position + length) : -position;
        if (offset) position += *offset;
        marker.position = position;
        marker.length = length;
        marker.flags = entry.fRegion ? 1 : 0;
        marker.number = i < 100 ? i + 1 : 0;
        hr = HvList_InsertList(list, -1, &marker, 1);
        if (SUCCEEDED(hr) && output) {
            // The kept entry as the filter changed it, with its name as read.
            HVMARKERSTREAMENTRY out = entry;
            out.cbEntry = 28;
            out.llPosition = marker.position;
            out.llLength = marker.length;
            out.cbName = static_cast<int32_t>(take);
            hr = output->Write(&out, sizeof out, nullptr);
            if (SUCCEEDED(hr) && take) hr = output->Write(marker.name, take, nullptr);
        }
        ++kept;
    }
    if (SUCCEEDED(hr) && output && kept < head[2]) {
        head[0] = 12;
        head[2] = kept;
        hr = output->Seek(zero, STREAM_SEEK_SET, nullptr);
        if (SUCCEEDED(hr)) hr = output->Write(head, sizeof head, nullptr);
        if (SUCCEEDED(hr)) hr = output->Seek(zero, STREAM_SEEK_SET, nullptr);
    } else if (SUCCEEDED(hr) && output) {
        hr = output->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    stream->Release();
    return hr;
}

HRESULT MarkerStream_Read(IHvReadMeta* meta, tHVLIST* list, int includeMarkers, double frameRate,
                          int64_t tolerance) {
    return MarkerStream_Filter(meta, list, nullptr, includeMarkers, frameRate, tolerance, nullptr, nullptr,
                               nullptr, 0);
}

HRESULT HVMEDIA::ReadMarkers(HVMEDIA* media, IHvReadFile* reader, tHVLIST* list, int includeMarkers,
                             double frameRate, int64_t tolerance) {
    if (!media || !reader || !list) return E_INVALIDARG;
    HvList_DeleteList(list, 0, -1, 0);
    IHvReadMeta* meta = nullptr;
    HRESULT hr = reader->GetMeta(&meta);
    if (FAILED(hr)) return hr;
    if (!meta) return S_OK;
    hr = MarkerStream_Read(meta, list, includeMarkers, frameRate, tolerance);
    meta->Release();
    return hr;
}

HRESULT HVMEDIA::GetEmbeddedRegions(HVMEDIA* media, tHVLIST* list, int includeMarkers) {
    if (!media || !list) return E_INVALIDARG;
    const HVMEDIASTREAM* video = FindStreamOfType(media, MEDIASTREAM_VIDEO);
    double rate = video ? video->frameRate : 0;
    int64_t tolerance = video ? Media_GetRegionTolerance(media) : 0;
    // A file that is still being written gives no markers.
    if (!media->reader || media->frameChaseState == 1) return E_FAIL;
    return ReadMarkers(media, media->reader, list, includeMarkers, rate, tolerance);
}

namespace {

// Walks the reader's marker stream; visit(entry, name) answers true to stop.
template <typename Visit> HRESULT WalkMarkerStream(HVMEDIA* media, Visit visit) {
    IHvReadMeta* meta = nullptr;
    HRESULT hr = media->reader->GetMeta(&meta);
    if (FAILED(hr)) return hr;
    if (!meta) return S_OK;
    IStream* stream = nullptr;
    hr = meta->GetMarkerStream(&stream);
    meta->Release();
    if (FAILED(hr)) return hr;
    if (!stream) return S_OK;
    LARGE_INTEGER zero{};
    hr = stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    int32_t head[3] = {};
    if (SUCCEEDED(hr)) hr = ReadExact(stream, head, sizeof head);
    if (SUCCEEDED(hr) && (head[0] < 12 || head[1] > 100 || head[2] < 0)) hr = HV_E_MALFORMED;
    if (SUCCEEDED(hr)) hr = Skip(stream, head[0] - 12);
    wchar_t name[260];
    for (int i = 0; SUCCEEDED(hr) && i < head[2]; ++i) {
        HVMARKERSTREAMENTRY entry{};
        hr = ReadExact(stream, &entry, sizeof entry);
        if (SUCCEEDED(hr) && (entry.cbEntry < 28 || entry.cbName < 0)) hr = HV_E_MALFORMED;
        if (FAILED(hr)) break;
        ULONG take = static_cast<ULONG>(std::min<int64_t>(entry.cbName, sizeof name - sizeof(wchar_t))) & ~1u;
        std::memset(name, 0, sizeof name);
        hr = ReadExact(stream, name, take);
        if (SUCCEEDED(hr)) hr = Skip(stream, entry.cbName - take);
        if (SUCCEEDED(hr)) hr = Skip(stream, entry.cbEntry - 28);
        if (SUCCEEDED(hr) && visit(entry, name)) break;
    }
    stream->Release();
    return hr;
}

} // namespace

HRESULT HVMEDIA::GetRegionNameAt(HVMEDIA* media, int64_t start, int64_t length, wchar_t* name, int capacity,
                                 int fallback) {
    if (!media || !name || capacity < 1) return E_INVALIDARG;
    name[0] = 0;
    const int64_t d = Media_GetRegionTolerance(media);
    bool found = false;
    HRESULT hr = S_OK;
    if (length > 0 && start >= 0 && media->reader) {
        hr = WalkMarkerStream(media, [&](const HVMARKERSTREAMENTRY& e, const wchar_t* text) {
            if (!e.fRegion || std::llabs(e.llPosition - start) > d || std::llabs(e.llLength - length) > d)
                return false;
            lstrcpynW(name, text, capacity);
            found = true;
            return true;
        });
        if (found) return hr;
    }
    if (!fallback) return 1;
    GetSourcePath(media, name, capacity, 6);
    return S_OK;
}

HRESULT HVMEDIA::FindMarkerByName(HVMEDIA* media, const wchar_t* name, int64_t* position, int64_t* length) {
    if (!media || !name || !position || !length) return E_INVALIDARG;
    *position = 0;
    *length = -1;
    if (!media->reader) return 1;
    return WalkMarkerStream(media, [&](const HVMARKERSTREAMENTRY& e, const wchar_t* text) {
        if (lstrcmpW(text, name) != 0) return false;
        *position = e.llPosition;
        if (e.fRegion) *length = e.llLength;
        return true;
    });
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
    tHVLIST markers{};
    if (FAILED(HvList_CreateExZ(&markers, sizeof(MediaMarker), 0, 16, 0x40000000, nullptr, 0, nullptr)))
        return &media->snapList;
    GetEmbeddedRegions(media, &markers, 1);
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
