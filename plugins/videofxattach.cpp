// Additions share one shape: open the undo step, save the owner's part, edit under the exclusive project lock,
// then mark, raise and close. A failed addition in the middle of a list leaves the ones before it.
#include "plugins/videofxattach.h"

#include "qvfxengine/videofxchain.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/currentproject.h"
#include "project/editundo.h"
#include "project/event.h"
#include "project/objectio.h"
#include "project/project.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "shell/services/appupdate.h"
#include "video2/render/videoplugin.h"
#include "hvcore/hvlang.h"

#include <stdint.h>

namespace videofxattach {

VideoFxAttachHooks g_hooks = {};

constexpr int64_t kNoLimit = INT64_MAX;
constexpr uint32_t kUpdateVideoFx = 0x10000; // second mask: a video FX chain changed
constexpr uint32_t kDirtyEventFx = 0x8;
constexpr uint32_t kDirtyTrackFx = 0x800000;
constexpr int kUndoPartTrackFx = 21;
constexpr int kUndoPartOutputFx = 28;
constexpr int kUndoPartEventFx = 57;
constexpr UINT kAddPlugInName = 18118;
constexpr int kMediaTypeVideo = 3;
constexpr int kSurfaceLimit = 31;

const wchar_t* AddPlugInName() {
    return HvGetString(HvLang_GetCurrent(), kAddPlugInName);
}

// One undo step: a begin that failed is still ended, rolled back, as every begin gets its end.
class UndoStep {
public:
    explicit UndoStep(HVPROJECT* project) : project_(project) {
        result_ = EditUndo_Begin(project, kVideoFxUndoAddPlugin, AddPlugInName());
    }
    ~UndoStep() {
        if (!ended_) EditUndo_End(project_, failed() ? 1 : 0);
    }
    UndoStep(const UndoStep&) = delete;
    UndoStep& operator=(const UndoStep&) = delete;
    bool failed() const { return result_ < 0; }
    int result() const { return result_; }
    // Folds a part saver's answer in; false once anything failed.
    bool Save(int saved) {
        if (saved < 0 && !failed()) result_ = saved;
        return !failed();
    }
    void End(bool modified) {
        if (modified) EditUndo_MarkModified(project_);
        EditUndo_End(project_, 0);
        ended_ = true;
    }

private:
    HVPROJECT* project_;
    int result_;
    bool ended_ = false;
};

class EditLock {
public:
    EditLock(HVPROJECT* project, bool take, bool preview) : project_(project), take_(take), preview_(take && preview) {
        if (preview_ && g_hooks.suspendPreview) g_hooks.suspendPreview();
        if (take_) Project_Lock(project_, 1);
    }
    ~EditLock() {
        if (take_) Project_Unlock(project_, 1);
        if (preview_ && g_hooks.resumePreview) g_hooks.resumePreview();
    }
    EditLock(const EditLock&) = delete;
    EditLock& operator=(const EditLock&) = delete;

private:
    HVPROJECT* project_;
    bool take_, preview_;
};

void RaiseChanged(HVPROJECT* project, uint32_t dirty) {
    Project_SetDirty(project, dirty);
    HvApp_OrUpdateWord(HVUPDATE_PROJECT, kUpdateVideoFx);
}

void Notify(int type, uint32_t flag, uint32_t subType) {
    if (g_hooks.notifySurfaces) g_hooks.notifySurfaces(type, flag, subType);
}

void OpenWindow(int ownerKind, void* owner, int countBefore, const RECT* rect) {
    if (!g_hooks.openFxWindow) return;
    const VideoFxChainTarget target = {ownerKind, owner, countBefore};
    g_hooks.openFxWindow(&target, rect);
}

// The list entries that may be added: an item that is no folder.
const VideoFxDragItem* Usable(const VideoFxDragList* list, int i) {
    const VideoFxDragItem* item = list->items[i];
    if (!item || (item->flags & VIDEOFXITEM_FOLDER) || !item->descriptor) return nullptr;
    return item;
}

int Room(int count) {
    return count < kVideoFxChainLimit ? kVideoFxChainLimit - count : 0;
}

// Appends or inserts one instance; pins and the chain order follow its flags.
HRESULT AddInstance(int ownerKind, void* owner, CVideoPluginDescriptor* descriptor, int64_t length, int position,
                    int pinFront, int pinBack) {
    CVideoEffectChain** slot = HvVideoFxOwner_GetChainSlot(ownerKind, owner);
    if (!slot) return E_INVALIDARG;
    CVideoPluginInstance* made = nullptr;
    const HRESULT hr = HvVideoFxChain_AddPlugin(slot, descriptor, &made, owner, ownerKind, length, position);
    if (FAILED(hr)) return hr;
    if (pinFront >= 0) made->SetPinFront(pinFront != 0);
    if (pinBack >= 0) made->SetPinBack(pinBack != 0);
    for (int i = 0; i < HvVideoFxChain_Count(*slot); ++i)
        if (HvVideoFxChain_At(*slot, i) == made) HvVideoFxChain_Reorder(*slot, i);
    return hr;
}

// The event under the time on the track, for a transition dropped on a track.
HVEVENT* EventAt(HVTRACK* track, int64_t time) {
    if (!track->events) return nullptr;
    HVEVENT** events = Track_EventArray(track);
    for (int i = 0; i < track->events->nItems; ++i)
        if (events[i]->start <= time && time < events[i]->start + events[i]->length) return events[i];
    return nullptr;
}

// The event's chain edit without a bracket of its own (the callers hold one).
HRESULT AddToEvent(HVEVENT* event, CVideoPluginDescriptor* descriptor, int64_t time, int position, bool pinFirst,
                   bool* transitionDone) {
    switch (VideoPlugInInfo_GetKind(descriptor)) {
        case VIDEOPLUGIN_KIND_TRANSITION:
            if (transitionDone && *transitionDone) return S_FALSE;
            if (transitionDone) *transitionDone = true;
            return g_hooks.setTransitionOnEdge ? g_hooks.setTransitionOnEdge(event, descriptor, time) : S_FALSE;
        case VIDEOPLUGIN_KIND_COMPOSITOR:
            return S_FALSE;
        default:
            break;
    }
    if (HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event)) >= kVideoFxChainLimit) return S_OK;
    const HRESULT hr = AddInstance(HVFXOWNER_EVENT, event, descriptor, event->length, position, pinFirst ? 1 : 0, -1);
    if (SUCCEEDED(hr)) ++event->changeCount;
    return hr;
}

// The list onto one event, inside the caller's undo step and lock.
HRESULT AddListToEvent(HVEVENT* event, const VideoFxDragList* list, int64_t time, int position, bool pinFirst,
                       int* added) {
    HRESULT hr = S_FALSE;
    const int room = Room(HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event)));
    bool transitionDone = false;
    for (int i = 0, taken = 0; i < list->count && taken < room; ++i) {
        const VideoFxDragItem* item = Usable(list, i);
        if (!item) continue;
        ++taken;
        const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event));
        hr = AddToEvent(event, item->descriptor, time, position, pinFirst, &transitionDone);
        if (HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event)) > before) {
            ++*added;
            if (position >= 0) ++position;
        }
    }
    return hr;
}

} // namespace videofxattach

void VideoFxAttach_SetHooks(const VideoFxAttachHooks* hooks) {
    videofxattach::g_hooks = hooks ? *hooks : VideoFxAttachHooks{};
}

HVPROJECT* VideoFxAttach_Project() {
    uint32_t thread = 0;
    HVPROJECT* loading = App_GetLoadingProject(&thread);
    if (loading && thread == GetCurrentThreadId()) return loading;
    return App_GetCurrentProject();
}

HRESULT VideoEventFx_AddPluginAt(HVEVENT* event, CVideoPluginDescriptor* descriptor, int64_t time, int position,
                                 int, bool pinFirst) {
    using namespace videofxattach;
    if (!event || !descriptor) return E_INVALIDARG;
    HVPROJECT* project = VideoFxAttach_Project();
    UndoStep step(project);
    if (step.failed() || !step.Save(EditUndo_SaveEvent(project, event, kUndoPartEventFx, 0))) return step.result();
    HRESULT hr;
    const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event));
    {
        EditLock lock(project, true, true);
        hr = AddToEvent(event, descriptor, time, position, pinFirst, nullptr);
    }
    const bool changed = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event)) > before;
    if (changed) RaiseChanged(project, kDirtyEventFx);
    step.End(changed);
    return hr;
}

HRESULT VideoEventFx_AddDroppedPlugins(HVEVENT* event, bool openWindow, const VideoFxDragList* list, int64_t time,
                                       bool lock, int position, bool pinFirst) {
    using namespace videofxattach;
    if (!event || !list) return E_INVALIDARG;
    if (event->mediaType != kMediaTypeVideo) return S_FALSE;
    HVPROJECT* project = VideoFxAttach_Project();
    UndoStep step(project);
    if (step.failed() || !step.Save(EditUndo_SaveEvent(project, event, kUndoPartEventFx, 0))) return step.result();
    const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_EVENT, event));
    int added = 0;
    HRESULT hr;
    {
        EditLock hold(project, lock, true);
        hr = AddListToEvent(event, list, time, position, pinFirst, &added);
    }
    if (SUCCEEDED(hr) && added) RaiseChanged(project, kDirtyEventFx);
    step.End(SUCCEEDED(hr) && added);
    if (SUCCEEDED(hr) && openWindow) OpenWindow(HVFXOWNER_EVENT, event, before, nullptr);
    return hr;
}

HRESULT VideoEventFx_AddDroppedPluginsToSelection(const VideoFxDragList* list, HVEVENT* skipEvent, bool lock) {
    HVPROJECT* project = VideoFxAttach_Project();
    if (!project || !list) return E_INVALIDARG;
    HRESULT hr = S_FALSE;
    for (int t = 0; t < project->trackList->nItems; ++t) {
        HVTRACK* track = reinterpret_cast<HVTRACK**>(project->trackList->pItems)[t];
        if (track->mediaType != videofxattach::kMediaTypeVideo || !track->events) continue;
        HVEVENT** events = Track_EventArray(track);
        for (int i = 0; i < track->events->nItems; ++i) {
            HVEVENT* event = events[i];
            if (event == skipEvent || !(event->flags & HVEVENT_F_SELECTED)) continue;
            hr = VideoEventFx_AddDroppedPlugins(event, false, list, event->start, lock, -100, false);
        }
    }
    return hr;
}

HRESULT VideoTrack_AddDroppedPlugins(HVTRACK* track, const VideoFxDragList* list, int64_t time, bool lock, int kind,
                                     int position, bool pinLast) {
    using namespace videofxattach;
    if (!track || !list) return E_INVALIDARG;
    if (track->mediaType != kMediaTypeVideo) return S_FALSE;
    HVPROJECT* project = VideoFxAttach_Project();
    const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(kind, track));
    HRESULT hr = S_FALSE;
    int added = 0;
    const int room = Room(before);
    for (int i = 0, taken = 0; i < list->count && taken < room; ++i) {
        const VideoFxDragItem* item = Usable(list, i);
        if (!item) continue;
        ++taken;
        const int pluginKind = VideoPlugInInfo_GetKind(item->descriptor);
        if (pluginKind == VIDEOPLUGIN_KIND_TRANSITION) {
            // A transition goes to the edge of the event under the time, in the transition's own step.
            HVEVENT* event = EventAt(track, time);
            if (event && g_hooks.setTransitionOnEdge) hr = g_hooks.setTransitionOnEdge(event, item->descriptor, time);
            break;
        }
        const bool compositor = pluginKind == VIDEOPLUGIN_KIND_COMPOSITOR;
        int target = kind;
        if (compositor) {
            if (kind == HVFXOWNER_TRACK || kind == HVFXOWNER_COMPOSITOR) target = HVFXOWNER_COMPOSITOR;
            else if (kind != HVFXOWNER_PARENTCOMPOSITOR) break;
        } else if (kind != HVFXOWNER_TRACK) {
            continue;
        }
        UndoStep step(project);
        if (step.failed() || !step.Save(EditUndo_SaveTrack(project, track, kUndoPartTrackFx, 0))) return step.result();
        {
            EditLock hold(project, lock, false);
            if (compositor) {
                HvVideoFxChain_RemoveAll(HvVideoFxOwner_GetChain(target, track));
                if (target == HVFXOWNER_COMPOSITOR) track->typePart.compositor.mode = kTrackCompositeModePlugin;
            }
            hr = AddInstance(target, track, item->descriptor, kNoLimit, compositor ? -1 : position, -1,
                             compositor ? -1 : (pinLast ? 1 : 0));
            if (SUCCEEDED(hr)) ++track->changeCount;
        }
        if (SUCCEEDED(hr)) {
            ++added;
            if (position >= 0) ++position;
            RaiseChanged(project, kDirtyTrackFx);
            Notify(5, 0x20000, 8);
        }
        step.End(SUCCEEDED(hr));
        if (compositor) {
            kind = target;
            break;
        }
    }
    if (SUCCEEDED(hr) && added) OpenWindow(kind, track, before, nullptr);
    return hr;
}

HRESULT VideoOutputFx_AddDroppedPlugins(const VideoFxDragList* list, int position, const RECT* rect) {
    using namespace videofxattach;
    HVPROJECT* project = VideoFxAttach_Project();
    if (!project || !list) return E_INVALIDARG;
    UndoStep step(project);
    if (step.failed() || !step.Save(EditUndo_SaveProjectPart(project, nullptr, kUndoPartOutputFx, 0)))
        return step.result();
    const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(HVFXOWNER_VIDEOOUTPUT, project));
    HRESULT hr = S_FALSE;
    int added = 0;
    {
        EditLock hold(project, true, false);
        const int room = Room(before);
        for (int i = 0, taken = 0; i < list->count && taken < room; ++i) {
            const VideoFxDragItem* item = Usable(list, i);
            if (!item) continue;
            ++taken;
            hr = AddInstance(HVFXOWNER_VIDEOOUTPUT, project, item->descriptor, kNoLimit, position, -1, -1);
            if (SUCCEEDED(hr)) {
                ++added;
                if (position >= 0) ++position;
            }
        }
    }
    if (SUCCEEDED(hr) && added) {
        HvApp_OrUpdateWord(HVUPDATE_PROJECT, kUpdateVideoFx);
        Notify(4, 0x200000, 128);
    }
    step.End(SUCCEEDED(hr) && added);
    if (SUCCEEDED(hr) && added) OpenWindow(HVFXOWNER_VIDEOOUTPUT, project, before, rect);
    return hr;
}

namespace videofxattach {

// A control surface's single addition to a track's or the output chain: appended with the first preset.
HRESULT AddFromSurface(HVPROJECT* project, int ownerKind, void* owner, HVTRACK* track,
                       CVideoPluginDescriptor* descriptor) {
    if (!project || !owner || !descriptor) return E_INVALIDARG;
    const int before = HvVideoFxChain_Count(HvVideoFxOwner_GetChain(ownerKind, owner));
    if (before >= kSurfaceLimit) return S_OK;
    UndoStep step(project);
    const int saved = track ? EditUndo_SaveTrack(project, track, kUndoPartTrackFx, 0)
                            : EditUndo_SaveProjectPart(project, nullptr, kUndoPartOutputFx, 0);
    if (step.failed() || !step.Save(saved)) return step.result();
    HRESULT hr;
    {
        EditLock hold(project, true, false);
        hr = AddInstance(ownerKind, owner, descriptor, kNoLimit, -1, -1, -1);
        if (SUCCEEDED(hr) && track) ++track->changeCount;
    }
    if (SUCCEEDED(hr)) {
        Notify(track ? 5 : 4, track ? 0x20000 : 0x200000, track ? 8 : 128);
        RaiseChanged(project, kDirtyTrackFx);
    }
    step.End(SUCCEEDED(hr));
    if (SUCCEEDED(hr)) OpenWindow(ownerKind, owner, before, nullptr);
    return hr;
}

} // namespace videofxattach

HRESULT VideoTrackFx_AddPlugin(HVTRACK* track, CVideoPluginDescriptor* descriptor) {
    if (!track || track->mediaType != videofxattach::kMediaTypeVideo) return E_INVALIDARG;
    return videofxattach::AddFromSurface(VideoFxAttach_Project(), HVFXOWNER_TRACK, track, track, descriptor);
}

HRESULT VideoOutputFx_AddPlugin(CVideoPluginDescriptor* descriptor) {
    HVPROJECT* project = VideoFxAttach_Project();
    return videofxattach::AddFromSurface(project, HVFXOWNER_VIDEOOUTPUT, project, nullptr, descriptor);
}
