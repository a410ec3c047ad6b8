#include "project/persist/project_file_lists.h"

#include "project/persist/media_bins.h"
#include "project/persist/media_list.h"
#include "project/persist/persist_results.h"
#include "project/persist/mixer_list.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_folders.h"
#include "project/persist/project_lists.h"
#include "project/persist/track_lists.h"
#include "project/persist/typed_chunk.h"
#include "project/persist/undo_log.h"
#include "project/project.h"

#include "disc/cdsectors.h"
#include "hvcore/hvfile.h"

namespace {

using namespace projectfile;

HRESULT WriteCamera(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    // Until the camera record's serializer is part of the program the list is left out.
    if (!ProjectFile_HasTypedChunkWriter(kCameraChunk)) return S_OK;
    return ProjectFile_WriteCameraList(file, stream, &project->camera, kCameraList);
}
HRESULT ReadCamera(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadCameraList(s.file, s.stream, &s.project->camera, size);
}

HRESULT WriteVideoFx(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteFxList(file, stream, static_cast<tHVLIST*>(project->videoOutputFx), kVideoFxList);
}
HRESULT ReadVideoFx(ProjectFileReadState& s, uint64_t size) {
    auto** chain = reinterpret_cast<tHVLIST**>(&s.project->videoOutputFx);
    return ProjectFile_ReadFxList(s.file, s.stream, chain, s.project, FXBIND_PROJECT, FXBIND_PLACEMENT_WHOLE,
                                  size);
}

HRESULT WriteEnvelopes(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteEnvelopes(file, stream, &project->videoBusEnvelopes, kEnvelopeList);
}
HRESULT ReadEnvelopes(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadEnvelopes(s.file, s.stream, &s.project->videoBusEnvelopes,
                                     s.project->videoBusAutomation, s.project, size);
}

HRESULT WriteMediaList(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteMediaList(file, stream, nullptr, &project->mediaPool);
}
// The media list gets its own share of the progress: from what was read before it to that plus its size.
HRESULT ReadMediaList(ProjectFileReadState& s, uint64_t size) {
    if (s.skipMedia) return S_OK;
    HVPROJECT* project = s.project;
    ProjectFile_RebaseMediaPaths(project, s.path);
    auto percent = [&](uint64_t part) {
        if (!s.total) return 100;
        unsigned __int128 p = static_cast<unsigned __int128>(part) * 100 / s.total;
        return p > 100 ? 100 : static_cast<int>(p);
    };
    int start = percent(s.total - s.remaining);
    int end = start + percent(size);
    HRESULT hr = ProjectFile_ReadMediaList(s.file, &project->mediaPool, s.stream, size, s.task, start,
                                           end > 100 ? 100 : end, s.path, project->pathInfo[0],
                                           project->pathInfo[1], project->nestingDepth);
    if (hr != PERSIST_S_MEDIAOFFLINE) return hr;
    if (s.task) Persist_Hooks().setMediaOffline(s.task);
    return S_OK;
}

HRESULT WriteEventGroups(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteEventGroups(file, stream, project);
}
HRESULT ReadEventGroups(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadEventGroups(s.file, s.stream, s.project, size);
}

HRESULT WriteSummary(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteSummary(file, stream, &project->summary);
}
HRESULT ReadSummary(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadSummary(s.file, s.stream, &s.project->summary, size);
}

template <tHVLIST* HVPROJECT::*List, const GUID& Type>
HRESULT WriteMarkers(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteMarkerList(file, stream, project->*List, Type);
}
template <tHVLIST* HVPROJECT::*List> HRESULT ReadMarkers(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadMarkerList(s.file, s.stream, s.project->*List, size);
}

// CD track markers always lie on sector boundaries in the file.
HRESULT WriteCdMarkers(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    CD_AlignTrackMarkersToSectors(project->cdMarkerList, 1, 0);
    return ProjectFile_WriteMarkerList(file, stream, project->cdMarkerList, kCDMarkerList);
}
HRESULT ReadCdMarkers(ProjectFileReadState& s, uint64_t size) {
    HRESULT hr = ProjectFile_ReadMarkerList(s.file, s.stream, s.project->cdMarkerList, size);
    if (FAILED(hr)) return hr;
    if (CD_AlignTrackMarkersToSectors(s.project->cdMarkerList, 1, 1) == 0) Project_AddChanges(s.project, 1);
    return hr;
}

HRESULT WritePrerendered(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WritePrerenderedRanges(file, stream, project->prerenderedRanges, kPrerenderedList);
}
HRESULT ReadPrerendered(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadPrerenderedRanges(s.file, s.stream, s.project, size);
}

HRESULT WriteSmartFolders(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteSmartFolders(file, stream, &project->smartFolders.list, kSmartFolderList);
}
HRESULT ReadSmartFolders(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadSmartFolders(s.file, s.stream, &s.project->smartFolders.list, size);
}

HRESULT WriteRecapture(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteRecapture(file, stream, project);
}
HRESULT ReadRecapture(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadRecapture(s.file, s.stream, s.project, size);
}

HRESULT WriteMediaBins(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteMediaBins(file, stream, project->rootMediaBin, kMediaBinList);
}
HRESULT ReadMediaBins(ProjectFileReadState& s, uint64_t size) {
    if (!s.project->rootMediaBin) return S_OK;
    return ProjectFile_ReadMediaBins(s.file, s.stream, s.project, s.project->rootMediaBin, size);
}

HRESULT WriteTracks(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteTrackList(file, stream, project, nullptr);
}
HRESULT ReadTracks(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadTrackList(s.file, s.stream, s.project, size, s.trackDropped, s.task);
}

HRESULT WriteMixer(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteMixerList(file, stream, project);
}
HRESULT ReadMixer(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadMixerList(s.file, s.task, s.stream, s.project, size);
}

HRESULT WriteFolders(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    return ProjectFile_WriteFolderSettings(file, stream, project);
}
HRESULT ReadFolders(ProjectFileReadState& s, uint64_t size) {
    return ProjectFile_ReadFolderSettings(s.file, s.stream, s.project, size, s.formatWord);
}

const TopLevelList kLists[] = {
    {&kCameraList, -1, false, WriteCamera, ReadCamera},
    {&kVideoFxList, -1, false, WriteVideoFx, ReadVideoFx},
    {&kEnvelopeList, 13, false, WriteEnvelopes, ReadEnvelopes},
    {&kMediaList, 20, false, WriteMediaList, ReadMediaList},
    {&kEventGroupList, 26, false, WriteEventGroups, ReadEventGroups},
    {&kRecaptureList, 33, false, WriteRecapture, ReadRecapture},
    {&kTrackList, 40, false, WriteTracks, ReadTracks},
    {&kSummaryList, 46, false, WriteSummary, ReadSummary},
    {&kMarkerList, 53, false, WriteMarkers<&HVPROJECT::markerList, kMarkerList>,
     ReadMarkers<&HVPROJECT::markerList>},
    {&kCommandMarkerList, 60, false, WriteMarkers<&HVPROJECT::commandMarkerList, kCommandMarkerList>,
     ReadMarkers<&HVPROJECT::commandMarkerList>},
    {&kKeyframeMarkerList, 66, false, WriteMarkers<&HVPROJECT::keyframeMarkerList, kKeyframeMarkerList>,
     ReadMarkers<&HVPROJECT::keyframeMarkerList>},
    {&kCDMarkerList, 73, false, WriteCdMarkers, ReadCdMarkers},
    {&kMixerList, 80, false, WriteMixer, ReadMixer},
    {&kPrerenderedList, 86, false, WritePrerendered, ReadPrerendered},
    {&kMediaBinList, -1, false, WriteMediaBins, ReadMediaBins},
    {&kSmartFolderList, -1, false, WriteSmartFolders, ReadSmartFolders},
    {&kFolderSettingsList, 93, true, WriteFolders, ReadFolders},
};

} // namespace

const TopLevelList* ProjectFile_TopLevelLists(int* count) {
    if (count) *count = static_cast<int>(sizeof kLists / sizeof kLists[0]);
    return kLists;
}

const TopLevelList* ProjectFile_FindTopLevelList(const GUID& type) {
    for (const TopLevelList& list : kLists)
        if (IsEqualGUID(*list.type, type)) return &list;
    return nullptr;
}

void ProjectFile_RebaseMediaPaths(HVPROJECT* project, const wchar_t* openingPath) {
    project->pathInfo[0][0] = project->pathInfo[1][0] = 0;
    if (!openingPath || !openingPath[0]) return;
    wchar_t stored[HVPROJECT_TEXT];
    lstrcpynW(stored, project->title, HVPROJECT_TEXT);
    if (!stored[0] || lstrcmpiW(stored, openingPath) == 0) return;
    wchar_t oldBase[HVPROJECT_TEXT], newBase[HVPROJECT_TEXT];
    if (FAILED(HvGetBasePathRelative(stored, openingPath, oldBase, HVPROJECT_TEXT)) ||
        FAILED(HvGetBasePathRelative(openingPath, stored, newBase, HVPROJECT_TEXT)))
        return;
    lstrcpynW(project->pathInfo[0], oldBase, HVPROJECT_TEXT);
    lstrcpynW(project->pathInfo[1], newBase, HVPROJECT_TEXT);
}
