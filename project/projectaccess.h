// Accessors and small operations of the project record.
#pragma once
#include "project/project.h"

struct HVTAKE;
struct HVEVENT;
struct HVMEDIASTREAM;

UndoLog* Project_GetUndoLog(HVPROJECT* project);
void Project_SetUndoLog(HVPROJECT* project, UndoLog* log);
int Project_GetModifiedFlag(HVPROJECT* project);
void Project_SetModifiedFlag(HVPROJECT* project, int value);
int Project_GetPrerenderModified(HVPROJECT* project);
void Project_SetPrerenderModified(HVPROJECT* project, int value);
int Project_GetSurroundAsked(HVPROJECT* project);
void Project_SetSurroundAsked(HVPROJECT* project, int value);
int Project_GetVideoMatchAsked(HVPROJECT* project);
// Which file family the project was opened from: 2, 3, or 0 for neither.
void Project_SetOpenedKind(HVPROJECT* project, BOOL kind2, BOOL kind3);
int Project_GetOpenedKind(HVPROJECT* project);
void Project_SetVideoMatchAsked(HVPROJECT* project, int value);
int Project_IsModified(HVPROJECT* project);
// Takes the tracks' mute and solo state as the saved one (after a load or a save): it counts as a change only
// when it differs from this.
HRESULT Project_CaptureMuteSoloState(HVPROJECT* project);
void* Project_GetPreviewState(HVPROJECT* project);
void* Project_SetPreviewState(HVPROJECT* project, void* state);
HVTRACK* Project_GetVideoBus(HVPROJECT* project);
// The effect chain applied to the whole video output (null for none); the setter returns the previous chain
// without freeing it.
void* Project_GetVideoOutputFx(HVPROJECT* project);
void* Project_SetVideoOutputFx(HVPROJECT* project, void* chain);
tHVLIST* Project_GetTrackList(HVPROJECT* project);
int Project_GetTrackCount(HVPROJECT* project);
HVTRACK* Project_GetTrack(HVPROJECT* project, int index);
// The track with an id, or null.
HVTRACK* Project_FindTrackById(HVPROJECT* project, int32_t id);
int Project_CountTracksOfType(HVPROJECT* project, int type);
tHVLIST* Project_GetDeletedTracks(HVPROJECT* project);
HRESULT Project_CheckTracks(HVPROJECT* project);
tHVLIST* Project_GetMarkerList(HVPROJECT* project);
tHVLIST* Project_GetCommandMarkerList(HVPROJECT* project);
tHVLIST* Project_GetKeyframeMarkerList(HVPROJECT* project);
tHVLIST* Project_GetPrerenderedRangeList(HVPROJECT* project);
tHVLIST* Project_GetCDMarkerList(HVPROJECT* project);
HRESULT MarkerList_DeleteAll(tHVLIST* list);
int64_t MarkerList_GetEnd(const tHVLIST* list);
wchar_t* Project_GetDiscLayout(HVPROJECT* project);
int64_t Project_GetRulerOffset(HVPROJECT* project);
// Whether the project lays out an audio CD: its CD track list holds a track.
int Project_HasCDTracks(HVPROJECT* project);
int Project_SetRulerOffset(HVPROJECT* project, int64_t offset);
double Project_GetTempo(HVPROJECT* project);
void Project_SetTempo(HVPROJECT* project, double bpm);
double Project_GetDefaultTempo();
int Project_GetPreviewOption(HVPROJECT* project);
int64_t Project_GetLength(HVPROJECT* project);
tHVLIST* Project_GetVideoServicesInfo(HVPROJECT* project);
int Project_GetNestingDepth(HVPROJECT* project);
int Project_GetNestedAudioFlag(HVPROJECT* project);
void Project_ClearNestedAudioFlag(HVPROJECT* project);
int Project_GetResampleQuality(HVPROJECT* project);
void Project_SetResampleQuality(HVPROJECT* project, int quality);
int Project_GetVideoTracksOnTop(HVPROJECT* project);
int Project_SetVideoTracksOnTop(HVPROJECT* project, int value);
MediaPool* Project_GetMediaPool(HVPROJECT* project);
HVMEDIABIN* Project_GetMediaBinRoot(HVPROJECT* project);
HvSummary* Project_GetSummary(HVPROJECT* project);

// One copied summary item.
struct HVSUMMARYCOPY {
    int32_t id;
    wchar_t text[1]; // the text follows, terminated
};
tHVLIST* Project_CopySummaryItems(HVPROJECT* project);
void SummaryItemList_Free(tHVLIST* list);

int Project_IsUntitled(HVPROJECT* project);
void Project_SetUntitled(HVPROJECT* project, int value);
const wchar_t* Project_GetFilePath(HVPROJECT* project);
const wchar_t* Project_GetUniqueId(HVPROJECT* project);
int Project_HasRecordFolder(HVPROJECT* project);
void Project_SetRecordFolderChosen(HVPROJECT* project);
int Project_IsRecordFolderWritable(HVPROJECT* project);
HRESULT Project_StoreSaveInfo(HVPROJECT* project, int64_t a, int64_t b, const wchar_t* path);
int Project_GetTrimPreview(HVPROJECT* project, int64_t* eventA, int* edgeA, int64_t* eventB, int* edgeB);
void Project_SetTrimPreview(HVPROJECT* project, int64_t eventA, int edgeA, int64_t eventB, int edgeB);
int Project_IsMulticamEnabled(HVPROJECT* project);
void Project_SetMulticamEnabled(HVPROJECT* project, int value);
HVTEMPOMAP* Project_GetTempoMap(HVPROJECT* project);
tHVLIST* Project_GetTempoChangeList(HVPROJECT* project);
int32_t* Project_GetAudioEngineOptions(HVPROJECT* project);
void Project_FreePendingBlock(HVPROJECT* project);
int64_t Project_GetDefaultLengthFrames(HVPROJECT* project);
int Project_NextScriptObjectNumber(HVPROJECT* project);
HVRENDERLINK* Project_GetRenderLink(HVPROJECT* project);
int Project_GetUndoPending(HVPROJECT* project);
void Project_ClearUndoPending(HVPROJECT* project);
int Project_BumpRenderGeneration(HVPROJECT* project, int delta);
void Project_GetCameraSettings(HVPROJECT* project, tCAMERASETTINGS* out);
void Project_SetCameraSettings(HVPROJECT* project, const tCAMERASETTINGS* in);
int Project_SetRulerFrameRate(HVPROJECT* project, double fps);
void Project_StoreLastPath(HVPROJECT* project);
CompositeState* Project_GetCompositeState(HVPROJECT* project);
HVMEDIASTREAM* Take_GetMediaStream(const HVTAKE* take);
int Project_GetVideoBusShowAutomation(HVPROJECT* project);
void Project_SetVideoBusShowAutomation(HVPROJECT* project, int value);
typedef int (*PFNPROJECTEVENT)(HVPROJECT* project, HVEVENT* event);
int Project_ForEachEvent(HVPROJECT* project, PFNPROJECTEVENT callback, int mode);

// Streams shared by the undo log, the serializers and the clipboard.
HRESULT Stream_CreateOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, IStream** out);
void SafeReleaseStream(IStream* stream);
HRESULT Stream_GetPosition32(IStream* stream, uint32_t* out);
struct HVVALUEQUAD {
    int64_t values[4];
};
HRESULT ValueQuad_Write(const HVVALUEQUAD* record, IStream* stream);
HRESULT ValueQuad_Read(IStream* stream, HVVALUEQUAD* record);

// Comparators for sorted searches: -1 when the time key lies before the item's start, else 1.
int Project_CompareTimeToItem(void* context, const void* key, const void* item);
int Project_CompareTimeToEventStart(void* context, const void* key, const void* item);
