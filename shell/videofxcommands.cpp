// Until the video FX windows exist, each command opens the plug-in chooser straight away, as the windows do
// for an empty chain, and adds what the user picks as one undo step.
#include "shell/videofxcommands.h"

#include "shell/frame.h"
#include "plugins/pluginchooser.h"
#include "plugins/videofxattach.h"
#include "project/currentproject.h"
#include "project/editundo.h"
#include "project/event.h"
#include "project/objectio.h"
#include "project/project.h"
#include "project/track.h"
#include "timeline/tracklist/trackheader.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"

#include <vector>

namespace videofxcommands {

constexpr UINT kVideoEventFx = 32535;
constexpr UINT kVideoTrackFx = 32610;
constexpr UINT kVideoOutputFx = 32611;
constexpr UINT kAddPlugInName = 18118;
constexpr int kMediaTypeVideo = 3;

HVTRACK** Tracks(HVPROJECT* project, int* count) {
    *count = project && project->trackList ? project->trackList->nItems : 0;
    return *count ? reinterpret_cast<HVTRACK**>(project->trackList->pItems) : nullptr;
}

std::vector<HVEVENT*> SelectedVideoEvents(HVPROJECT* project) {
    std::vector<HVEVENT*> found;
    int count = 0;
    HVTRACK** tracks = Tracks(project, &count);
    for (int t = 0; t < count; ++t) {
        if (tracks[t]->mediaType != kMediaTypeVideo || !tracks[t]->events) continue;
        HVEVENT** events = Track_EventArray(tracks[t]);
        for (int i = 0; i < tracks[t]->events->nItems; ++i)
            if (events[i]->flags & HVEVENT_F_SELECTED) found.push_back(events[i]);
    }
    return found;
}

// The selected video track, else the track of the first selected video event.
HVTRACK* TargetTrack(HVPROJECT* project) {
    int count = 0;
    HVTRACK** tracks = Tracks(project, &count);
    for (int t = 0; t < count; ++t)
        if (tracks[t]->mediaType == kMediaTypeVideo && (tracks[t]->flags & TLTRACK_SELECTED)) return tracks[t];
    const std::vector<HVEVENT*> events = SelectedVideoEvents(project);
    return events.empty() ? nullptr : events.front()->track;
}

// Asks the chooser; the picked plug-ins as a list the attach operations take.
struct Choice {
    std::vector<VideoFxDragItem> items;
    std::vector<VideoFxDragItem*> pointers;
    VideoFxDragList list = {0, nullptr};
};

bool Choose(Choice* choice) {
    CVideoPluginDescriptor* picked[kVideoFxChainLimit] = {};
    const int n = PlugInChooser_PickVideo(HvFrame_GetWindow(), nullptr, PLUGINCHOOSER_VIDEOFX, picked,
                                          kVideoFxChainLimit);
    if (n <= 0) return false;
    choice->items.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        choice->items[static_cast<size_t>(i)] = VideoFxDragItem{VIDEOFXITEM_VIDEO, picked[i], -1, GUID{}, {}};
        choice->pointers.push_back(&choice->items[static_cast<size_t>(i)]);
    }
    choice->list = {n, choice->pointers.data()};
    return true;
}

HRESULT AddToEvents(HVPROJECT* project, const std::vector<HVEVENT*>& events, const VideoFxDragList* list) {
    if (events.size() == 1)
        return VideoEventFx_AddDroppedPlugins(events.front(), true, list, events.front()->start, true, -100, false);
    // Several events: one step for all of them.
    EditUndo_Begin(project, kVideoFxUndoAddPlugin, HvGetString(HvLang_GetCurrent(), kAddPlugInName));
    HRESULT hr = VideoEventFx_AddDroppedPlugins(events.front(), false, list, events.front()->start, true, -100, false);
    const HRESULT rest = VideoEventFx_AddDroppedPluginsToSelection(list, events.front(), true);
    if (SUCCEEDED(hr)) hr = rest;
    EditUndo_End(project, 0);
    return hr;
}

int OnCommand(void*, UINT id, UINT, HWND) {
    HVPROJECT* project = App_GetCurrentProject();
    if (!project) return 0;
    std::vector<HVEVENT*> events;
    HVTRACK* track = nullptr;
    if (id == kVideoEventFx) {
        events = SelectedVideoEvents(project);
        if (events.empty()) {
            MessageBeep(MB_OK);
            return 1;
        }
    } else if (id == kVideoTrackFx) {
        track = TargetTrack(project);
        if (!track) {
            MessageBeep(MB_OK);
            return 1;
        }
    }
    Choice choice;
    if (!Choose(&choice)) return 1;
    HRESULT hr;
    if (id == kVideoEventFx) hr = AddToEvents(project, events, &choice.list);
    else if (id == kVideoTrackFx) hr = VideoTrack_AddDroppedPlugins(track, &choice.list, 0, true, HVFXOWNER_TRACK, -1, false);
    else hr = VideoOutputFx_AddDroppedPlugins(&choice.list, -1, nullptr);
    if (FAILED(hr)) HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, nullptr, 0);
    return 1;
}

} // namespace videofxcommands

void Shell_InstallVideoFxCommands() {
    using namespace videofxcommands;
    HvFrame_RegisterCommands(kVideoEventFx, kVideoEventFx, OnCommand, nullptr);
    HvFrame_RegisterCommands(kVideoTrackFx, kVideoOutputFx, OnCommand, nullptr);
}

void Shell_UninstallVideoFxCommands() {
    HvFrame_UnregisterCommands(videofxcommands::OnCommand, nullptr);
}
