#include "project/persist/project_file_lists.h"

#include "project/persist/project_file_ids.h"

#include "hvcore/hvfile.h"

namespace {

using namespace projectfile;

// The media records are read into the pool by the media list reader; until it is part of the program the list
// is skipped, but the base folders it passes on are settled here.
HRESULT ReadMediaList(ProjectFileReadState& state, uint64_t) {
    if (state.skipMedia) return S_OK;
    ProjectFile_RebaseMediaPaths(state.project, state.path);
    return S_OK;
}

const TopLevelList kLists[] = {
    {&kCameraList, -1, false, nullptr, nullptr},         {&kVideoFxList, -1, false, nullptr, nullptr},
    {&kEnvelopeList, 13, false, nullptr, nullptr},       {&kMediaList, 20, false, nullptr, ReadMediaList},
    {&kEventGroupList, 26, false, nullptr, nullptr},     {&kRecaptureList, 33, false, nullptr, nullptr},
    {&kTrackList, 40, false, nullptr, nullptr},          {&kSummaryList, 46, false, nullptr, nullptr},
    {&kMarkerList, 53, false, nullptr, nullptr},         {&kCommandMarkerList, 60, false, nullptr, nullptr},
    {&kKeyframeMarkerList, 66, false, nullptr, nullptr}, {&kCDMarkerList, 73, false, nullptr, nullptr},
    {&kMixerList, 80, false, nullptr, nullptr},          {&kPrerenderedList, 86, false, nullptr, nullptr},
    {&kMediaBinList, -1, false, nullptr, nullptr},       {&kSmartFolderList, -1, false, nullptr, nullptr},
    {&kFolderSettingsList, 93, true, nullptr, nullptr},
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
    const PersistHooks& hooks = Persist_Hooks();
    hooks.setRebaseTexts(project, L"", L"");
    if (!openingPath || !openingPath[0]) return;
    wchar_t stored[PERSIST_PATH_ROOM];
    hooks.getPath(project, stored, PERSIST_PATH_ROOM);
    stored[PERSIST_PATH_ROOM - 1] = 0;
    if (!stored[0] || lstrcmpiW(stored, openingPath) == 0) return;
    wchar_t oldBase[PERSIST_PATH_ROOM], newBase[PERSIST_PATH_ROOM];
    if (FAILED(HvGetBasePathRelative(stored, openingPath, oldBase, PERSIST_PATH_ROOM)) ||
        FAILED(HvGetBasePathRelative(openingPath, stored, newBase, PERSIST_PATH_ROOM)))
        return;
    hooks.setRebaseTexts(project, oldBase, newBase);
}
