// Putting video plug-ins onto the chains of the timeline's objects: an event, a video track (its effects and
// its compositor chains) and the project's video output. Each operation is one undo step on the
// current project, edits under the project's exclusive lock and returns the result of its last addition.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
class CVideoPluginDescriptor;

// A chain holds at most this many plug-ins.
constexpr int kVideoFxChainLimit = 32;
// Undo operation of every addition here (its name is the add-plug-in text).
constexpr uint32_t kVideoFxUndoAddPlugin = 1123;
// The track's composite mode that lets its compositor chain composite it.
constexpr int32_t kTrackCompositeModePlugin = 1000;

// Flag bits of a dragged item.
enum : uint32_t {
    VIDEOFXITEM_VIDEO = 0x1,
    VIDEOFXITEM_FOLDER = 0x4, // never added
};

// One plug-in (or FX package) chosen in the chooser or dragged from it.
struct VideoFxDragItem {
    uint32_t flags;
    CVideoPluginDescriptor* descriptor;
    int32_t presetIndex; // applied after creation; -1 none
    GUID packageId;
    wchar_t packageName[260];
};

// The chosen list; an entry may be null (nothing to add for it).
struct VideoFxDragList {
    int count;
    VideoFxDragItem* const* items;
};

// What a video FX window opens on after an addition: the owner and how many plug-ins its chain held before,
// so that the window selects the first new one.
struct VideoFxChainTarget {
    int ownerKind;
    void* owner;
    int countBefore;
};

// What these operations need of the windows above them; every entry may be null (nothing happens).
struct VideoFxAttachHooks {
    // Opens the video FX window on the target (rect: screen rectangle of the opening animation, or null).
    void (*openFxWindow)(const VideoFxChainTarget* target, const RECT* rect);
    // Tells the control surfaces that a chain changed.
    void (*notifySurfaces)(int type, uint32_t flag, uint32_t subType);
    // Puts a transition onto the edge of the event nearest the time; its result.
    HRESULT (*setTransitionOnEdge)(HVEVENT* event, CVideoPluginDescriptor* descriptor, int64_t time);
    // Hold and release the preview's output while an event's chain changes.
    void (*suspendPreview)();
    void (*resumePreview)();
};
void VideoFxAttach_SetHooks(const VideoFxAttachHooks* hooks);

// The project the operations work on: the loading project on a thread that loads one, else the current one.
HVPROJECT* VideoFxAttach_Project();

HRESULT VideoEventFx_AddPluginAt(HVEVENT* event, CVideoPluginDescriptor* descriptor, int64_t time, int position,
                                 int presetIndex, bool pinFirst);
HRESULT VideoEventFx_AddDroppedPlugins(HVEVENT* event, bool openWindow, const VideoFxDragList* list,
                                       int64_t time, bool lock, int position, bool pinFirst);
// Every selected video event but skipEvent; the caller brackets it with its own undo step.
HRESULT VideoEventFx_AddDroppedPluginsToSelection(const VideoFxDragList* list, HVEVENT* skipEvent, bool lock);
// kind: the owner kind of the window dropped on (2 track FX, 3 mask, 9 own compositor, 11 parent compositor).
HRESULT VideoTrack_AddDroppedPlugins(HVTRACK* track, const VideoFxDragList* list, int64_t time, bool lock,
                                     int kind, int position, bool pinLast);
HRESULT VideoOutputFx_AddDroppedPlugins(const VideoFxDragList* list, int position, const RECT* rect);
// Control surfaces: appended with the first preset; refused (0, nothing changed) at 31 plug-ins or more.
HRESULT VideoTrackFx_AddPlugin(HVTRACK* track, CVideoPluginDescriptor* descriptor);
HRESULT VideoOutputFx_AddPlugin(CVideoPluginDescriptor* descriptor);
