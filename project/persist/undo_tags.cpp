#include "project/persist/undo_tags.h"

#include "project/persist/marker.h"
#include "project/persist/media_bins.h"
#include "project/persist/persist_results.h"
#include "project/persist/undo_model_tags.h"
#include "project/persist/project_folders.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"

#include "control/controlsurface.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvsummary.h"
#include "windows/mediabinrecord.h"

#include <cstring>
#include <cwchar>

namespace {

// The track flag bits that the track order part carries.
constexpr uint32_t kTrackOrderFlags = 0x20000000u | 0x40000000u | 0x40u | 0x20u;
// A description text may not claim more.
constexpr int32_t kMaxDescriptionBytes = 65536;
// Far above any marker list; a damaged count cannot run longer.
constexpr int32_t kMaxEntries = 1 << 20;

HVPROJECT* ProjectOf(UndoLog* log) {
    return log ? log->project : nullptr;
}

// Bytes from a stream position to the current one.
ULONG Since(IStream* stream, uint64_t start) {
    uint64_t now = start;
    IStream_Tell(stream, &now);
    return static_cast<ULONG>(now - start);
}

tHVLIST* MarkerListOf(HVPROJECT* p, uint32_t tag) {
    switch (tag) {
        case UNDOTAG_MARKERS:
        case UNDOTAG_MARKER:
            return Project_GetMarkerList(p);
        case UNDOTAG_COMMANDMARKERS:
        case UNDOTAG_COMMANDMARKER:
            return Project_GetCommandMarkerList(p);
        case UNDOTAG_KEYFRAMEMARKERS:
        case UNDOTAG_KEYFRAMEMARKER:
            return Project_GetKeyframeMarkerList(p);
        default:
            return Project_GetCDMarkerList(p);
    }
}

HRESULT WriteMarkerList(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    tHVLIST* list = MarkerListOf(ProjectOf(log), part->tag);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    int32_t written = 0;
    HRESULT hr = S_OK;
    for (int i = 0; list && i < list->nItems && SUCCEEDED(hr); ++i) {
        const _hvmarker* entry = MarkerList_Get(list, i);
        if (!entry) continue;
        hr = entry->Persist(stream, 1);
        if (SUCCEEDED(hr)) ++written;
    }
    part->index = written;
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadMarkerList(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    tHVLIST* list = MarkerListOf(ProjectOf(log), part->tag);
    if (!list) return E_UNEXPECTED;
    if (part->index < 0 || part->index > kMaxEntries) return HV_E_READ;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    _hvmarker::MarkerListDeleteAll(list);
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->index && SUCCEEDED(hr); ++i) hr = _hvmarker::Create(stream, 1, list, i, 0);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT WriteMarker(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    const _hvmarker* entry = MarkerList_Get(MarkerListOf(ProjectOf(log), part->tag), part->index);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = entry ? entry->Persist(stream, 1) : S_OK;
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadMarker(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    tHVLIST* list = MarkerListOf(ProjectOf(log), part->tag);
    if (!list) return E_UNEXPECTED;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    // An empty part saved an empty slot: nothing to restore.
    if (part->chunkSize <= 24) {
        *bytes = 0;
        return S_OK;
    }
    HRESULT hr = _hvmarker::Create(stream, 1, list, part->index, 0);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT WriteSummary(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = HvSummary_Persist(&ProjectOf(log)->summary, stream);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadSummary(UndoLog* log, const UndoPartHeader*, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HvSummary_Free(&p->summary);
    HRESULT hr = HvSummary_Create(stream, &p->summary);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT WriteFolders(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HvSummary summary{};
    HRESULT hr = ProjectFolders_ToSummary(ProjectOf(log), &summary);
    if (SUCCEEDED(hr)) hr = HvSummary_Persist(&summary, stream);
    HvSummary_Free(&summary);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadFolders(UndoLog* log, const UndoPartHeader*, IStream* stream, ULONG* bytes) {
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HvSummary summary{};
    HRESULT hr = HvSummary_Create(stream, &summary);
    if (SUCCEEDED(hr)) ProjectFolders_FromSummary(ProjectOf(log), &summary);
    HvSummary_Free(&summary);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT WriteAsked(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    int32_t words[2] = {Project_GetSurroundAsked(p), Project_GetVideoMatchAsked(p)};
    HRESULT hr = IStream_WriteExact(stream, words, sizeof words);
    *bytes = SUCCEEDED(hr) ? sizeof words : 0;
    return hr;
}

HRESULT ReadAsked(UndoLog* log, const UndoPartHeader*, IStream* stream, ULONG* bytes) {
    int32_t words[2];
    HRESULT hr = IStream_ReadExact(stream, words, sizeof words);
    if (FAILED(hr)) return hr;
    Project_SetSurroundAsked(ProjectOf(log), words[0]);
    Project_SetVideoMatchAsked(ProjectOf(log), words[1]);
    *bytes = sizeof words;
    return S_OK;
}

// The edit context and the chain context parts live in the part header alone: the edit context is read
// back from there by the undo steps, the chain contexts are rebuilt by the shell from the change bit.
HRESULT WriteNothing(UndoLog*, UndoPartHeader*, IStream*, ULONG* bytes) {
    *bytes = 0;
    return S_OK;
}

HRESULT ReadNothing(UndoLog*, const UndoPartHeader*, IStream*, ULONG* bytes) {
    *bytes = 0;
    return S_OK;
}

// The bin tree depth first: each bin's record, then its sub-bins, then its media references.
HRESULT WriteBinTree(const HVMEDIABIN* bin, IStream* stream) {
    HRESULT hr = MediaBin_WriteFolder(bin, stream);
    for (int i = 0; SUCCEEDED(hr) && i < bin->children.nItems; ++i)
        hr = WriteBinTree(reinterpret_cast<HVMEDIABIN* const*>(bin->children.pItems)[i], stream);
    for (int i = 0; SUCCEEDED(hr) && i < bin->mediaIds.nItems; ++i)
        hr = MediaBin_WriteItem(reinterpret_cast<const int32_t*>(bin->mediaIds.pItems)[i], stream);
    return hr;
}

// The children of a bin that lies level - 1 levels below the root, under the same depth limit as the project
// file's reader.
HRESULT ReadBinChildren(IStream* stream, HVPROJECT* p, HVMEDIABIN* bin, int32_t children, int level) {
    if (children < 0 || children > kMaxEntries) return HV_E_READ;
    if (children > 0 && level > MEDIABIN_MAX_DEPTH) return PERSIST_E_TOODEEP;
    for (int32_t i = 0; i < children; ++i) {
        HVMEDIABIN* child = nullptr;
        int32_t grandchildren = 0;
        HRESULT hr = MediaBin_ReadEntry(stream, p, bin, &child, &grandchildren);
        if (SUCCEEDED(hr) && child) hr = ReadBinChildren(stream, p, child, grandchildren, level + 1);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT WriteBins(UndoLog* log, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    HRESULT hr = p->rootMediaBin ? WriteBinTree(p->rootMediaBin, stream) : S_OK;
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadBins(UndoLog* log, const UndoPartHeader*, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    ProjectLockHold hold(p, 1);
    MediaBin_Delete(p, p->rootMediaBin);
    p->rootMediaBin = nullptr;
    HVMEDIABIN* root = nullptr;
    int32_t children = 0;
    HRESULT hr = MediaBin_ReadEntry(stream, p, nullptr, &root, &children);
    if (SUCCEEDED(hr) && !root) hr = HV_E_READ;
    if (SUCCEEDED(hr)) hr = ReadBinChildren(stream, p, root, children, 1);
    p->rootMediaBin = root;
    Project_SetDirty(p, HVDIRTY_MEDIABINS);
    *bytes = Since(stream, start);
    return hr;
}

HRESULT WriteTrackOrder(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    int count = Project_GetTrackCount(p);
    HRESULT hr = S_OK;
    for (int i = 0; i < count && SUCCEEDED(hr); ++i) {
        HVTRACK* track = Project_GetTrack(p, i);
        if (!track) return E_UNEXPECTED;
        int32_t words[3] = {
            track->description ? static_cast<int32_t>((std::wcslen(track->description) + 1) * 2) : 0,
            static_cast<int32_t>(track->flags), track->id};
        hr = IStream_WriteExact(stream, words, sizeof words);
        if (SUCCEEDED(hr) && words[0]) hr = IStream_WriteWideText(stream, track->description, words[0]);
    }
    part->index = count;
    *bytes = Since(stream, start);
    return hr;
}

HRESULT ReadTrackOrder(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HVPROJECT* p = ProjectOf(log);
    tHVLIST* list = Project_GetTrackList(p);
    if (!list) return E_UNEXPECTED;
    uint64_t start = 0;
    IStream_Tell(stream, &start);
    bool swapped = false;
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < part->index && SUCCEEDED(hr); ++i) {
        int32_t words[3];
        hr = IStream_ReadExact(stream, words, sizeof words);
        if (FAILED(hr)) break;
        if (words[0] < 0 || words[0] > kMaxDescriptionBytes || words[0] % 2) {
            hr = HV_E_READ;
            break;
        }
        wchar_t* text = nullptr;
        if (words[0]) {
            text = static_cast<wchar_t*>(HvMem_AllocZ(words[0] + 2));
            hr = text ? IStream_ReadWideText(stream, text, words[0]) : E_OUTOFMEMORY;
        }
        HVTRACK* track = SUCCEEDED(hr) ? Project_GetTrack(p, i) : nullptr;
        if (SUCCEEDED(hr) && (!track || track->id != words[2])) {
            int found = -1;
            for (int j = i + 1; j < list->nItems && found < 0; ++j) {
                HVTRACK* other = Project_GetTrack(p, j);
                if (other && other->id == words[2]) found = j;
            }
            if (found < 0) {
                hr = E_UNEXPECTED;
            } else {
                auto** tracks = reinterpret_cast<HVTRACK**>(list->pItems);
                HVTRACK* moved = tracks[found];
                tracks[found] = tracks[i];
                tracks[i] = moved;
                track = moved;
                swapped = true;
            }
        }
        if (SUCCEEDED(hr)) {
            Track_SetStateFlags(track, static_cast<uint32_t>(words[1]) & kTrackOrderFlags, kTrackOrderFlags);
            hr = Project_SetTrackDescription(p, track, text);
        }
        HvMem_Free(text);
    }
    if (swapped) {
        Project_RenumberTracks(p);
        Project_SetDirty(p, HVDIRTY_TRACKORDER);
        for (int i = 0; i + 1 < list->nItems; ++i) {
            HVTRACK* track = Project_GetTrack(p, i);
            if (track)
                ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKCHANGE,
                                            track->mediaType == 3 ? 68 : 5, track, nullptr);
        }
    }
    *bytes = Since(stream, start);
    return hr;
}

} // namespace

// Defined with the mixer parts.
HRESULT UndoTags_RegisterMixerTags();

HRESULT UndoTags_RegisterPersistTags() {
    const UndoPartHandler handlers[] = {
        {UNDOTAG_MARKERS, WriteMarkerList, ReadMarkerList},
        {UNDOTAG_COMMANDMARKERS, WriteMarkerList, ReadMarkerList},
        {UNDOTAG_KEYFRAMEMARKERS, WriteMarkerList, ReadMarkerList},
        {UNDOTAG_CDMARKERS, WriteMarkerList, ReadMarkerList},
        {UNDOTAG_MARKER, WriteMarker, ReadMarker},
        {UNDOTAG_COMMANDMARKER, WriteMarker, ReadMarker},
        {UNDOTAG_KEYFRAMEMARKER, WriteMarker, ReadMarker},
        {UNDOTAG_CDMARKER, WriteMarker, ReadMarker},
        {UNDOTAG_SUMMARY, WriteSummary, ReadSummary},
        {UNDOTAG_FOLDERS, WriteFolders, ReadFolders},
        {UNDOTAG_ASKED, WriteAsked, ReadAsked},
        {UNDOTAG_EDITCONTEXT, WriteNothing, ReadNothing},
        {UNDOTAG_CHAINCONTEXT, WriteNothing, ReadNothing},
        {UNDOTAG_BINS, WriteBins, ReadBins},
        {UNDOTAG_BINSCOPY, WriteBins, ReadBins},
        {UNDOTAG_TRACKORDER, WriteTrackOrder, ReadTrackOrder},
    };
    for (const UndoPartHandler& h : handlers) {
        HRESULT hr = UndoParts_Register(&h);
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = UndoTags_RegisterMixerTags();
    if (SUCCEEDED(hr)) hr = UndoTags_RegisterTrackTags();
    if (SUCCEEDED(hr)) hr = UndoTags_RegisterEventTags();
    if (SUCCEEDED(hr)) hr = UndoTags_RegisterProjectTags();
    return hr;
}
