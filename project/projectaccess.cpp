#include "project/projectaccess.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvfolder.h"
#include "project/persist/marker.h"
#include "hvcore/hvmem.h"
#include "media/mpool/media.h"
#include "project/event.h"
#include "project/persist/undo_log.h"
#include "project/segments.h"
#include "project/track.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"
#include "windows/trimmer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <objbase.h>

namespace {

uint32_t GetOption(HVPROJECT* p, uint32_t bit) {
    return p && (p->optionFlags & bit) ? 1 : 0;
}

void SetOption(HVPROJECT* p, uint32_t bit, int value) {
    if (!p) return;
    if (value & 1)
        p->optionFlags |= bit;
    else
        p->optionFlags &= ~bit;
}

} // namespace

UndoLog* Project_GetUndoLog(HVPROJECT* p) {
    return p->undoLog;
}
void Project_SetUndoLog(HVPROJECT* p, UndoLog* log) {
    p->undoLog = log;
}
int Project_GetModifiedFlag(HVPROJECT* p) {
    return GetOption(p, HVPROJOPT_MODIFIED);
}
void Project_SetModifiedFlag(HVPROJECT* p, int value) {
    SetOption(p, HVPROJOPT_MODIFIED, value);
}
int Project_GetPrerenderModified(HVPROJECT* p) {
    return GetOption(p, HVPROJOPT_PRERENDERCHANGED);
}
void Project_SetPrerenderModified(HVPROJECT* p, int value) {
    SetOption(p, HVPROJOPT_PRERENDERCHANGED, value);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_PROJECTSAVESTATE);
}
void Project_SetOpenedKind(HVPROJECT* p, BOOL kind2, BOOL kind3) {
    if (!p) return;
    p->openedKind2 = kind2 ? 1 : 0;
    p->openedKind3 = kind3 ? 1 : 0;
}
int Project_GetOpenedKind(HVPROJECT* p) {
    if (!p) return 0;
    return p->openedKind2 ? 2 : p->openedKind3 ? 3 : 0;
}

int Project_GetSurroundAsked(HVPROJECT* p) {
    return GetOption(p, HVPROJOPT_SURROUNDASKED);
}
void Project_SetSurroundAsked(HVPROJECT* p, int value) {
    SetOption(p, HVPROJOPT_SURROUNDASKED, value);
}
int Project_GetVideoMatchAsked(HVPROJECT* p) {
    return GetOption(p, HVPROJOPT_VIDEOMATCHASKED);
}
void Project_SetVideoMatchAsked(HVPROJECT* p, int value) {
    SetOption(p, HVPROJOPT_VIDEOMATCHASKED, value);
}

HRESULT Project_CaptureMuteSoloState(HVPROJECT* p) {
    return p ? p->muteSoloState.Capture(p) : E_POINTER;
}

int Project_IsModified(HVPROJECT* p) {
    if (!p || p->nestingDepth != 0) return 0;
    if (p->undoLog && p->undoLog->unsavedChanges != 0) return 1;
    if (p->optionFlags & (HVPROJOPT_MODIFIED | HVPROJOPT_PRERENDERCHANGED)) return 1;
    // The mute and solo state is not recorded by undo steps: it counts when it differs from the save's.
    CHvUndoMuteSoloState now;
    if (FAILED(now.Capture(p))) return 1;
    return now.Equals(p->muteSoloState) ? 0 : 1;
}

void* Project_GetPreviewState(HVPROJECT* p) {
    return p ? p->previewState : nullptr;
}
void* Project_SetPreviewState(HVPROJECT* p, void* state) {
    void* previous = p->previewState;
    p->previewState = state;
    return previous;
}
HVTRACK* Project_GetVideoBus(HVPROJECT* p) {
    return p->videoBus;
}
void* Project_GetVideoOutputFx(HVPROJECT* p) {
    return p ? p->videoOutputFx : nullptr;
}
void* Project_SetVideoOutputFx(HVPROJECT* p, void* chain) {
    if (!p) return nullptr;
    void* previous = p->videoOutputFx;
    p->videoOutputFx = chain;
    return previous;
}
tHVLIST* Project_GetTrackList(HVPROJECT* p) {
    return p->trackList;
}
int Project_GetTrackCount(HVPROJECT* p) {
    return p->trackList ? p->trackList->nItems : 0;
}

HVTRACK* Project_GetTrack(HVPROJECT* p, int index) {
    if (!p->trackList || index < 0 || index >= p->trackList->nItems) return nullptr;
    return reinterpret_cast<HVTRACK**>(p->trackList->pItems)[index];
}

HVTRACK* Project_FindTrackById(HVPROJECT* p, int32_t id) {
    if (!p) return nullptr;
    for (int i = 0; i < Project_GetTrackCount(p); ++i) {
        HVTRACK* track = Project_GetTrack(p, i);
        if (track && track->id == id) return track;
    }
    return nullptr;
}

int Project_CountTracksOfType(HVPROJECT* p, int type) {
    int n = 0;
    for (int i = 0; i < Project_GetTrackCount(p); ++i) {
        HVTRACK* track = Project_GetTrack(p, i);
        if (track && track->mediaType == type) ++n;
    }
    return n;
}

tHVLIST* Project_GetDeletedTracks(HVPROJECT* p) {
    return p->deletedTracks;
}

HRESULT Project_CheckTracks(HVPROJECT* p) {
    ProjectLockHold hold(p, 0);
    for (int i = 0; i < Project_GetTrackCount(p); ++i)
        if (!Project_GetTrack(p, i)) return static_cast<HRESULT>(0x8004E025L);
    return S_OK;
}

tHVLIST* Project_GetMarkerList(HVPROJECT* p) {
    return p->markerList;
}
tHVLIST* Project_GetCommandMarkerList(HVPROJECT* p) {
    return p->commandMarkerList;
}
tHVLIST* Project_GetKeyframeMarkerList(HVPROJECT* p) {
    return p->keyframeMarkerList;
}
tHVLIST* Project_GetPrerenderedRangeList(HVPROJECT* p) {
    return p->prerenderedRanges;
}
tHVLIST* Project_GetCDMarkerList(HVPROJECT* p) {
    return p ? p->cdMarkerList : nullptr;
}
HRESULT MarkerList_DeleteAll(tHVLIST* list) {
    return list ? _hvmarker::MarkerListDeleteAll(list) : S_OK;
}

int64_t MarkerList_GetEnd(const tHVLIST* list) {
    if (!list || !list->cbItem) return 0;
    int64_t end = 0;
    for (int i = 0; i < list->nItems; ++i) {
        const _hvmarker* m = MarkerList_Get(list, i);
        if (!m) continue;
        int64_t e = m->position;
        if (m->flags & HVMARKER_FLAG_REGION) e = m->position + m->length;
        end = std::max({end, m->position, e});
    }
    return end;
}

wchar_t* Project_GetDiscLayout(HVPROJECT* p) {
    return p->discImagePath;
}
int Project_HasCDTracks(HVPROJECT* p) {
    return p && p->cdMarkerList && p->cdMarkerList->nItems > 0;
}

int64_t Project_GetRulerOffset(HVPROJECT* p) {
    return p->rulerOffset;
}
int Project_SetRulerOffset(HVPROJECT* p, int64_t offset) {
    p->rulerOffset = offset;
    return 0;
}
double Project_GetTempo(HVPROJECT* p) {
    return p->tempo;
}
void Project_SetTempo(HVPROJECT* p, double bpm) {
    p->tempo = bpm;
}
double Project_GetDefaultTempo() {
    return g_AppPrefs.defaultTempo;
}
int Project_GetPreviewOption(HVPROJECT* p) {
    return p->previewOption;
}
int64_t Project_GetLength(HVPROJECT* p) {
    return p->length;
}
tHVLIST* Project_GetVideoServicesInfo(HVPROJECT* p) {
    return p->videoServicesInfo;
}
int Project_GetNestingDepth(HVPROJECT* p) {
    return p->nestingDepth;
}
int Project_GetNestedAudioFlag(HVPROJECT* p) {
    return p->nestedAudioFlag;
}
void Project_ClearNestedAudioFlag(HVPROJECT* p) {
    p->nestedAudioFlag = 0;
}
int Project_GetResampleQuality(HVPROJECT* p) {
    return p->resampleQuality;
}
void Project_SetResampleQuality(HVPROJECT* p, int quality) {
    p->resampleQuality = quality;
    Project_SetDirty(p, HVDIRTY_AUDIO);
}
int Project_GetVideoTracksOnTop(HVPROJECT* p) {
    return p->videoTracksOnTop;
}

int Project_SetVideoTracksOnTop(HVPROJECT* p, int value) {
    if (p->videoTracksOnTop == value) return value;
    ProjectLockHold hold(p, 1);
    p->videoTracksOnTop = value;
    Project_SetDirty(p, HVDIRTY_VIDEOFORMAT);
    return p->videoTracksOnTop;
}

MediaPool* Project_GetMediaPool(HVPROJECT* p) {
    return &p->mediaPool;
}
HVMEDIABIN* Project_GetMediaBinRoot(HVPROJECT* p) {
    return p->rootMediaBin;
}
HvSummary* Project_GetSummary(HVPROJECT* p) {
    return &p->summary;
}

tHVLIST* Project_CopySummaryItems(HVPROJECT* p) {
    int count = HvSummary_GetCount(&p->summary);
    if (count == 0) return nullptr;
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return nullptr;
    if (FAILED(HvList_CreateExZ(list, 8, count, 8, 0x80000000, nullptr, 0, nullptr))) {
        HvMem_Free(list);
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        const tHVSUMMARYITEM* item = HvSummary_GetItem(&p->summary, i);
        size_t n = item->text ? wcslen(item->text) : 0;
        auto* copy = static_cast<HVSUMMARYCOPY*>(HvMem_AllocZ(sizeof(HVSUMMARYCOPY) + n * sizeof(wchar_t)));
        if (!copy) continue;
        copy->id = static_cast<int32_t>(item->id);
        if (n) wmemcpy(copy->text, item->text, n);
        if (FAILED(HvList_InsertList(list, -1, &copy, 1))) {
            HvMem_Free(copy);
            break;
        }
    }
    return list;
}

void SummaryItemList_Free(tHVLIST* list) {
    if (!list) return;
    for (int i = list->nItems - 1; i >= 0; --i) HvMem_Free(reinterpret_cast<void**>(list->pItems)[i]);
    HvList_Destroy(list);
    HvMem_Free(list);
}

int Project_IsUntitled(HVPROJECT* p) {
    return p->untitled;
}
void Project_SetUntitled(HVPROJECT* p, int value) {
    p->untitled = value;
}
const wchar_t* Project_GetFilePath(HVPROJECT* p) {
    return p->untitled ? nullptr : p->title;
}

const wchar_t* Project_GetUniqueId(HVPROJECT* p) {
    if (!p->uniqueId[0]) {
        GUID guid;
        if (SUCCEEDED(CoCreateGuid(&guid))) StringFromGUID2(guid, p->uniqueId, 39);
    }
    return p->uniqueId;
}

int Project_HasRecordFolder(HVPROJECT* p) {
    ProjectLockHold hold(p, 0);
    return p->folderFlags & 1;
}

void Project_SetRecordFolderChosen(HVPROJECT* p) {
    ProjectLockHold hold(p, 1);
    p->folderFlags |= 1;
}

int Project_IsRecordFolderWritable(HVPROJECT* p) {
    ProjectLockHold hold(p, 0);
    if (!(p->folderFlags & 1)) return 0;
    // The folder of kind 5 (recorded files), as the project's folder service names it; it is not made here.
    wchar_t folder[HVPROJECT_TEXT] = {};
    if (FAILED(Project_GetFolderPath(folder, HVPROJECT_TEXT, p, 0, 5)) || !folder[0]) return 0;
    return HvIsDirectoryWritable(folder) ? 1 : 0;
}

HRESULT Project_StoreSaveInfo(HVPROJECT* p, int64_t a, int64_t b, const wchar_t* path) {
    p->lastSaveInfoPath[0] = 0;
    if (path) wcsncpy(p->lastSaveInfoPath, path, HVPROJECT_TEXT - 1);
    p->lastSaveInfo[0] = a;
    p->lastSaveInfo[1] = b;
    // What the undo history looked like at this save: its position and the mute/solo state.
    p->undoStamp.Set(p->undoLog ? p->undoLog->stepSequence : -1);
    return p->muteSoloState.Capture(p);
}

int Project_GetTrimPreview(HVPROJECT* p, int64_t* eventA, int* edgeA, int64_t* eventB, int* edgeB) {
    ProjectLockHold hold(p, 0);
    if (eventA) *eventA = p->trimPreview.eventA;
    if (edgeA) *edgeA = p->trimPreview.edgeA;
    if (eventB) *eventB = p->trimPreview.eventB;
    if (edgeB) *edgeB = p->trimPreview.edgeB;
    return p->trimPreview.eventA >= 0 ? 1 : 0;
}

void Project_SetTrimPreview(HVPROJECT* p, int64_t eventA, int edgeA, int64_t eventB, int edgeB) {
    {
        ProjectLockHold hold(p, 1);
        p->trimPreview.eventA = eventA;
        p->trimPreview.edgeA = edgeA;
        p->trimPreview.eventB = eventB;
        p->trimPreview.edgeB = edgeB;
    }
    VideoPreview_Relayout(0, 0);
}

int Project_IsMulticamEnabled(HVPROJECT* p) {
    return p->multicamEnabled;
}
void Project_SetMulticamEnabled(HVPROJECT* p, int value) {
    p->multicamEnabled = value;
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_MULTICAM);
}
HVTEMPOMAP* Project_GetTempoMap(HVPROJECT* p) {
    return &p->tempoMap;
}
tHVLIST* Project_GetTempoChangeList(HVPROJECT* p) {
    return p->tempoMap.changes;
}
int32_t* Project_GetAudioEngineOptions(HVPROJECT* p) {
    return p->audioEngineOptions;
}
void Project_FreePendingBlock(HVPROJECT* p) {
    if (p->pendingBlock) HvMem_Free(p->pendingBlock);
    p->pendingBlock = nullptr;
}

int64_t Project_GetDefaultLengthFrames(HVPROJECT* p) {
    int64_t t = g_AppPrefs.ntDefVideoStillLength;
    if (!p || p->rulerFrameRate <= 0) return t;
    double fps = p->rulerFrameRate;
    double frames = std::nearbyint(double(t) * 1e-7 * fps + 1.5e-8);
    return static_cast<int64_t>(std::nearbyint(frames * 1e7 / fps + 1e-5 - 0.499999985));
}

int Project_NextScriptObjectNumber(HVPROJECT* p) {
    return ++p->scriptObjectCounter;
}
HVRENDERLINK* Project_GetRenderLink(HVPROJECT* p) {
    return &p->renderLink;
}
int Project_GetUndoPending(HVPROJECT* p) {
    return p->undoLog ? p->undoLog->changed : 0;
}
void Project_ClearUndoPending(HVPROJECT* p) {
    if (p->undoLog) p->undoLog->changed = 0;
}

int Project_BumpRenderGeneration(HVPROJECT* p, int delta) {
    int next = p->renderGeneration + delta;
    p->renderGeneration = next < 1 ? 1 : next;
    return p->renderGeneration;
}

void Project_GetCameraSettings(HVPROJECT* p, tCAMERASETTINGS* out) {
    ProjectLockHold hold(p, 0);
    if (out) *out = p->camera;
}

void Project_SetCameraSettings(HVPROJECT* p, const tCAMERASETTINGS* in) {
    ProjectLockHold hold(p, 1);
    if (in) p->camera = *in;
}

int Project_SetRulerFrameRate(HVPROJECT* p, double fps) {
    p->rulerFrameRate = fps;
    auto isSmpte = [](int f) { return (f >= 6 && f <= 10) || f == 18; };
    if (isSmpte(p->timeFormat)) {
        struct Candidate {
            int format;
            double rate;
        };
        static const Candidate candidates[] = {
            {18, 24000.0 / 1001.0}, {10, 24.0}, {9, 25.0}, {8, 30000.0 / 1001.0}, {7, 30.0}};
        auto close = [](double a, double b) { return std::fabs(a - b) <= 0.005; };
        for (const Candidate& c : candidates) {
            bool fits = close(c.rate, fps) || close(c.rate, 2 * fps) || close(c.rate, 0.5 * fps) ||
                        close(c.rate, 0.25 * fps);
            if (!fits || (c.format == 8 && p->timeFormat == 6)) continue;
            p->timeFormat = c.format;
            p->rulerFrameRate = fps;
        }
    }
    HVTIMEDISPLAYSETTINGS* shown = HvApp_GetTimeDisplaySettings();
    if (std::fabs(shown->frameRate - fps) <= 0.005) {
        shown->format = p->timeFormat;
        shown->frameRate = fps;
    }
    return 0;
}

void Project_StoreLastPath(HVPROJECT* p) {
    wchar_t* last = HvApp_GetLastProjectPath();
    if (!p->untitled && HvDoesFileExist(p->title)) {
        wcsncpy(last, p->title, 259);
        last[259] = 0;
    } else {
        last[0] = 0;
    }
}

CompositeState* Project_GetCompositeState(HVPROJECT* p) {
    return &p->compositeState;
}

HVMEDIASTREAM* Take_GetMediaStream(const HVTAKE* take) {
    if (!take || !take->media || !take->event) return nullptr;
    return HVMEDIA::FindNthStreamOfType(take->media, take->event->mediaType, take->streamIndex);
}

int Project_GetVideoBusShowAutomation(HVPROJECT* p) {
    return p->videoBusShowAutomation;
}
void Project_SetVideoBusShowAutomation(HVPROJECT* p, int value) {
    p->videoBusShowAutomation = value;
}

int Project_ForEachEvent(HVPROJECT* p, PFNPROJECTEVENT callback, int mode) {
    if (!p || !callback) return 0;
    if (mode == 0 || mode == 1) Project_Lock(p, mode);
    int result = 0;
    for (int t = 0; t < Project_GetTrackCount(p) && !result; ++t) {
        HVTRACK* track = Project_GetTrack(p, t);
        if (!track || !track->events) continue;
        for (int e = 0; e < track->events->nItems && !result; ++e)
            result = callback(p, reinterpret_cast<HVEVENT**>(track->events->pItems)[e]);
    }
    if (mode == 0 || mode == 1) Project_Unlock(p, mode);
    return result;
}

HRESULT Stream_CreateOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return CreateStreamOnHGlobal(memory, deleteOnRelease, out);
}

void SafeReleaseStream(IStream* stream) {
    if (stream) stream->Release();
}

HRESULT Stream_GetPosition32(IStream* stream, uint32_t* out) {
    ULARGE_INTEGER position{};
    LARGE_INTEGER zero{};
    HRESULT hr = stream ? stream->Seek(zero, STREAM_SEEK_CUR, &position) : E_POINTER;
    if (out) *out = SUCCEEDED(hr) ? static_cast<uint32_t>(position.QuadPart) : 0;
    return hr;
}

HRESULT ValueQuad_Write(const HVVALUEQUAD* record, IStream* stream) {
    if (!record || !stream) return E_POINTER;
    uint8_t bytes[36];
    int32_t size = 36;
    memcpy(bytes, &size, 4);
    memcpy(bytes + 4, record->values, 32);
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes, sizeof(bytes), &written);
    if (SUCCEEDED(hr) && written != sizeof(bytes)) hr = HV_E_WRITE;
    return hr;
}

HRESULT ValueQuad_Read(IStream* stream, HVVALUEQUAD* record) {
    if (!record || !stream) return E_POINTER;
    int32_t size = 0;
    ULONG got = 0;
    HRESULT hr = stream->Read(&size, 4, &got);
    if (FAILED(hr)) return hr;
    if (got != 4) return HV_E_READ;
    if (size <= 4) return S_OK;
    // The record holds only its four values: a longer stored record is read whole and the rest skipped.
    uint8_t values[32] = {};
    uint32_t rest = static_cast<uint32_t>(size - 4);
    uint32_t take = rest < 32 ? rest : 32;
    hr = stream->Read(values, take, &got);
    if (FAILED(hr)) return hr;
    if (got != take) return HV_E_READ;
    if (rest > take) {
        LARGE_INTEGER skip;
        skip.QuadPart = rest - take;
        hr = stream->Seek(skip, STREAM_SEEK_CUR, nullptr);
        if (FAILED(hr)) return hr;
    }
    memcpy(record->values, values, sizeof(values));
    return S_OK;
}

int Project_CompareTimeToItem(void*, const void* key, const void* item) {
    return *static_cast<const int64_t*>(key) < static_cast<const HVTRACKSEGMENT*>(item)->start ? -1 : 1;
}

int Project_CompareTimeToEventStart(void*, const void* key, const void* item) {
    const HVEVENT* event = *static_cast<HVEVENT* const*>(item);
    return *static_cast<const int64_t*>(key) < event->start ? -1 : 1;
}
