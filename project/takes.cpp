#include "project/takes.h"

#include "disc/samplestime.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvname.h"
#include "media/mpool/media.h"
#include "project/eventprops.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/videoformat.h"
#include "shell/services/appupdate.h"
#include "windows/trimmer.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace {

bool Detached(const HVEVENT* event) {
    return (event->flags2 & HVEVENT_F2_DETACHED) != 0;
}

HVTAKE** ListItems(const HVEVENT* event) {
    return reinterpret_cast<HVTAKE**>(event->takes->pItems);
}

bool IsStill(const HVEVENT* event) {
    if (event->mediaType != 3 || !event->activeTake) return false;
    const HVMEDIASTREAM* stream = Take_GetMediaStream(event->activeTake);
    return stream && stream->frameRate == 0;
}

HRESULT CreateTakeList(HVEVENT* event) {
    if (event->takes) return S_OK;
    event->takes = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!event->takes) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(event->takes, 8, 4, 4, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(event->takes);
        event->takes = nullptr;
    }
    return hr;
}

void DestroyTakeList(HVEVENT* event) {
    if (!event->takes) return;
    HvList_Destroy(event->takes);
    HvMem_Free(event->takes);
    event->takes = nullptr;
}

void FreeTake(HVTAKE* take) {
    if (!take->nameInline) HvMem_Free(take->name);
    HvMem_Free(take);
}

// The active take changed: the event's extent callback and its kept video reader learn of it.
void ActiveTakeChanging(HVEVENT* event) {
    if (event->extent && event->extent->callback) event->extent->callback(event);
    if (event->mediaType == 3) event->video.keptReader = nullptr;
}

const wchar_t* DefaultTakeName() {
    static wchar_t name[HVEVENT_NAME_ROOM];
    if (!name[0]) Project_LoadString(IDS_DEFAULT_TAKE_NAME, name, HVEVENT_NAME_ROOM);
    return name;
}

} // namespace

double Event_GetEffectiveRate(const HVEVENT* event) {
    if (!event) return 1.0;
    if (event->mediaType == 2 && Event_GetStretchMethod(event) == 3) return 1.0;
    return event->playbackRate > 0 ? event->playbackRate : 1.0;
}

int64_t Take_GetMediaLength(const HVTAKE* take) {
    const HVMEDIASTREAM* stream = Take_GetMediaStream(take);
    if (!stream) return -1;
    return static_cast<int64_t>(double(stream->length) / Event_GetEffectiveRate(take->event) + 0.5);
}

HRESULT Take_Create(HVEVENT* event, HVMEDIA* media, const HVTAKE* templ, HVTAKE** outTake) {
    if (!outTake) return E_POINTER;
    *outTake = nullptr;
    if (media && media->streams.cbItem && media->streams.nItems == 0) return E_OUTOFMEMORY;
    auto* take = static_cast<HVTAKE*>(HvMem_AllocZ(sizeof(HVTAKE)));
    if (!take) return E_OUTOFMEMORY;
    if (templ) {
        take->offset = templ->offset;
        take->length = templ->length;
        take->streamIndex = templ->streamIndex;
        take->channelFirst = templ->channelFirst;
        take->channelCount = templ->channelCount;
    }
    take->tag = HVTAKE_KIND;
    take->event = event;
    take->media = media;
    HRESULT hr = Take_SetName(take, templ ? templ->name : nullptr);
    if (FAILED(hr)) {
        FreeTake(take);
        return hr;
    }
    *outTake = take;
    return S_OK;
}

HRESULT Take_SetName(HVTAKE* take, const wchar_t* text) {
    if (!take) return E_POINTER;
    if (!take->nameInline) HvMem_Free(take->name);
    take->name = nullptr;
    take->nameInline = 0;
    wchar_t buffer[HVEVENT_NAME_ROOM];
    const wchar_t* clean = HvPrepareName(text, buffer, HVEVENT_NAME_ROOM);
    if (clean && lstrcmpW(clean, DefaultTakeName()) != 0) {
        size_t n = wcslen(clean);
        take->name = static_cast<wchar_t*>(HvMem_AllocZ((n + 1) * sizeof(wchar_t)));
        if (!take->name) return E_OUTOFMEMORY;
        wmemcpy(take->name, clean, n + 1);
    }
    if (take->event && take->event->track && !Detached(take->event))
        Project_SetDirty(take->event->track->project, HVDIRTY_EVENTCONTENT);
    return S_OK;
}

int Event_GetTakeCount(const HVEVENT* event) {
    if (!event) return 0;
    if (event->takes && event->takes->nItems > 0) return event->takes->nItems;
    return event->activeTake ? 1 : 0;
}

HVTAKE* Event_GetTake(const HVEVENT* event, int n) {
    if (!event) return nullptr;
    if (n < 0) return event->activeTake;
    if (!event->takes) return n == 0 ? event->activeTake : nullptr;
    return n < event->takes->nItems ? ListItems(event)[n] : nullptr;
}

int Event_GetActiveTakeIndex(const HVEVENT* event) {
    if (!event || !event->activeTake) return -1;
    if (!event->takes) return 0;
    int at = HvList_FindItemRange(event->takes, &event->activeTake, 0, -1);
    return at < 0 ? event->takes->nItems : at;
}

int Event_TrimTakeList(HVPROJECT* project, HVEVENT* event) {
    if (!event || !event->takes) return 0;
    ProjectLockHold hold(project, 1);
    int count = event->takes->nItems;
    // A single listed take is dropped with the list only when it is the active take, which survives it.
    if (count == 0 || (count == 1 && event->activeTake && ListItems(event)[0] == event->activeTake))
        DestroyTakeList(event);
    return 0;
}

HRESULT Project_SetActiveTake(HVPROJECT* project, HVEVENT* event, int n) {
    if (!event) return E_POINTER;
    HVTAKE* take = nullptr;
    if (n >= 0) {
        take = Event_GetTake(event, n);
        if (!take) return E_FAIL;
    }
    event->flags &= ~HVEVENT_F_TAKECHOSEN;
    if (take && take == event->activeTake) return S_OK;
    ProjectLockHold hold(project, 1);
    ActiveTakeChanging(event);
    HRESULT hr = S_OK;
    if (!take && event->activeTake && !event->takes) {
        hr = CreateTakeList(event);
        if (SUCCEEDED(hr)) hr = HvList_InsertList(event->takes, -1, &event->activeTake, 1);
        if (FAILED(hr)) return hr;
    }
    event->activeTake = take;
    Event_BumpChangeCount(event);
    Event_MarkTrack(event);
    if (take && event->length <= 0) {
        int64_t length = std::max<int64_t>(take->length, 1);
        Event_SetStartAndLength(event, nullptr, &length, 0, nullptr, 0, 0);
        Event_ApplyQuickFades(event, 3);
    }
    Event_TrimTakeList(project, event);
    // A video event's pan/crop follows the frame size of its new media; it is adapted by its owner's code.
    Event_SetDirty(event, HVDIRTY_EVENTCONTENT);
    Event_ApplyVideoRule(event);
    return hr;
}

HRESULT Project_DeleteTake(HVPROJECT* project, HVEVENT* event, HVTAKE* take) {
    if (!event || !take) return E_POINTER;
    ProjectLockHold hold(project, 1);
    int at = event->takes ? HvList_FindItemRange(event->takes, &take, 0, -1) : -1;
    bool active = take == event->activeTake;
    if (at < 0 && !active) return E_FAIL;
    if (active) {
        ActiveTakeChanging(event);
        event->activeTake = nullptr;
        event->flags |= HVEVENT_F_QUICKFADES;
        Event_BumpChangeCount(event);
        Event_MarkTrack(event);
    }
    if (at >= 0) HvList_DeleteList(event->takes, at, 1, 0);
    HRESULT hr = S_OK;
    if (take->media) {
        HVTRACK* track = event->track;
        bool global = track && (TrimmerWindow_OwnsTrack(track) || (track->flags & HVTRACK_F_DELETED));
        MediaPool* pool = global || !project ? MediaPool_GetGlobal() : Project_GetMediaPool(project);
        hr = MediaPool_ReleaseMedia(pool, take->media, 0, nullptr, 1);
    }
    FreeTake(take);
    Event_TrimTakeList(project, event);
    Event_SetDirty(event, HVDIRTY_EVENTCONTENT);
    Event_ApplyVideoRule(event);
    return hr;
}

HRESULT Project_GetTakeRange(HVPROJECT* project, HVEVENT* event, HVTAKE* take, int64_t* outOffset,
                             int64_t* outLength, int mediaExtent) {
    ProjectLockHold hold(project, 0);
    int64_t offset = -1, length = -1;
    HRESULT hr = S_OK;
    if (!take && (!event || !event->activeTake)) {
        hr = E_FAIL;
    } else if (event->activeTake && !IsStill(event)) {
        if (!take) take = event->activeTake;
        if (mediaExtent) {
            int64_t media = Take_GetMediaLength(take);
            if (media >= 0) offset = 0, length = media;
        } else {
            offset = take->offset;
            length = take->length;
        }
    }
    if (outOffset) *outOffset = offset;
    if (outLength) *outLength = length;
    return hr;
}

int Event_SetTakeRange(HVEVENT* event, HVTAKE* take, int64_t* inoutOffset, int64_t* inoutLength) {
    if (!event) return 1;
    bool active = !take || take == event->activeTake;
    if (!take) take = event->activeTake;
    if (!take || !Take_GetMediaStream(take) || IsStill(event)) return 1;
    HVPROJECT* project = Event_GetProject(event);
    if (project) Project_Lock(project, 1);
    int64_t mediaLength = Take_GetMediaLength(take);
    if (mediaLength <= 0) {
        if (project) Project_Unlock(project, 1);
        return 0;
    }
    bool loop = (event->flags & HVEVENT_F_LOOP) != 0;
    int edges = 0;
    bool changed = false;
    if (inoutOffset) {
        int64_t offset = *inoutOffset;
        if (loop) {
            offset %= mediaLength;
            if (offset < 0) offset += mediaLength;
        } else {
            offset = std::clamp<int64_t>(offset, 0, mediaLength - 1);
        }
        if (offset != take->offset) {
            take->offset = offset;
            edges |= 3;
            changed = true;
        }
    }
    int64_t request = inoutLength ? *inoutLength : take->length;
    if (loop && inoutLength) {
        request = mediaLength - take->offset;
        edges |= 2;
    }
    int64_t length = std::max<int64_t>(0, std::min(request, mediaLength - take->offset));
    if (length != take->length) {
        take->length = length;
        edges |= 2;
        changed = true;
    }
    if (active && edges) Event_ApplyQuickFades(event, edges);
    if (inoutOffset) *inoutOffset = take->offset;
    if (inoutLength) *inoutLength = take->length;
    if (changed && project) {
        Event_BumpChangeCount(event);
        Event_SetDirty(event, HVDIRTY_EVENTCONTENT);
        if (active) {
            Event_MarkTrack(event);
            Event_ApplyVideoRule(event);
        }
    }
    if (project) Project_Unlock(project, 1);
    return 0;
}

int Take_ShiftRange(HVPROJECT*, HVEVENT* event, HVTAKE* take, int64_t startDelta, int64_t lengthDelta,
                    uint32_t flags) {
    if (!take) return 1;
    int64_t offset = take->offset + startDelta;
    int64_t length;
    if (take->length < event->length)
        length = std::min(event->length, Take_GetMediaLength(take));
    else
        length = take->length + lengthDelta;
    return Event_SetTakeRange(event, take, (flags & 1) ? &offset : nullptr, (flags & 2) ? &length : nullptr);
}

HRESULT Take_ReplaceMedia(HVTAKE* take, HVMEDIA* newMedia) {
    if (!take || !take->event || !newMedia) return E_POINTER;
    HVEVENT* event = take->event;
    HVPROJECT* project = Event_GetProject(event);
    ProjectLockHold hold(project, 1);
    int type = event->mediaType;
    HVMEDIASTREAM* stream = HVMEDIA::FindNthStreamOfType(newMedia, type, take->streamIndex);
    if (!stream && take->streamIndex > 0 && (stream = HVMEDIA::FindStreamOfType(newMedia, type)))
        take->streamIndex = 0;
    if (!stream) {
        HRESULT hr = Project_DeleteTake(project, event, take);
        HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_TAKEMEDIA);
        return hr;
    }
    wchar_t oldName[260];
    HVMEDIA::GetSourcePath(take->media, oldName, 260, 5);
    if (take->name && lstrcmpW(take->name, oldName) == 0) {
        wchar_t newName[260];
        HVMEDIA::GetSourcePath(newMedia, newName, 260, 5);
        Take_SetName(take, newName);
    }
    if (project) {
        MediaPool* pool = Project_GetMediaPool(project);
        if (take->media) MediaPool_ReleaseMedia(pool, take->media, 0, nullptr, 1);
        MediaPool_AddRefMedia(pool, newMedia, 1);
    }
    take->media = newMedia;
    int64_t length = stream->length;
    Event_SetTakeRange(event, take, nullptr, &length);
    if (take == event->activeTake) {
        ActiveTakeChanging(event);
        Event_MarkTrack(event);
    }
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_TAKEMEDIA);
    return S_OK;
}

int64_t Event_GetSourceStart(const HVSTREAMSLOT* slot, int slots, const HVEVENT* event) {
    const HVTAKE* take = event ? event->activeTake : nullptr;
    if (!take) return 0;
    int64_t value = event->mediaType == 2 && Event_GetStretchMethod(event) == 3
                        ? take->offset
                        : static_cast<int64_t>(double(take->offset) * event->playbackRate);
    if (event->mediaType == 2 && slot && take->streamIndex >= 0 && take->streamIndex < slots) {
        int rate = slot[take->streamIndex].sampleRate;
        if (rate > 0) {
            int64_t samples = static_cast<int64_t>(double(value) * 1e-7 * rate + 0.5);
            value = SamplesToTime(samples, rate);
        }
    }
    return value;
}

double Event_GetVideoSourceFormat(HVPROJECT* project, HVEVENT* event, int takeIndex, int* outPixelType,
                                  HVFRAMEINFO* outDescription, SIZE* outSize) {
    HVTAKE* take = nullptr;
    if (event && event->takes && takeIndex >= 0 && takeIndex < event->takes->nItems)
        take = ListItems(event)[takeIndex];
    else if (event)
        take = event->activeTake;
    if (!take) {
        int pixelFormat = 0;
        double rate =
            Project_GetVideoFormat(project, Project_GetVideoFormatIndex(project, 0), &pixelFormat,
                                   outDescription, outSize, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (outPixelType) *outPixelType = pixelFormat;
        return rate;
    }
    const HVMEDIASTREAM* stream = Take_GetMediaStream(take);
    if (!stream || !stream->hasVideoFormat) {
        if (outPixelType) *outPixelType = 27;
        if (outSize) *outSize = SIZE{320, 240};
        if (outDescription) {
            *outDescription = HVFRAMEINFO{};
            outDescription->size = 64;
            outDescription->field1 = -1;
            outDescription->frameRate = 15.0;
            outDescription->pixelAspect = 1.0;
        }
        return 15.0;
    }
    int width = stream->width, height = stream->height;
    if (stream->stereoMode == 3) width /= 2;
    if (stream->stereoMode == 5) height /= 2;
    HVFRAMEINFO description;
    std::memcpy(&description, stream->frameDescription, sizeof(description));
    if (stream->orientation == 1 || stream->orientation == 3) {
        std::swap(width, height);
        if (description.pixelAspect != 0) description.pixelAspect = 1.0 / description.pixelAspect;
    }
    if (outPixelType) *outPixelType = stream->pixelType;
    if (outDescription) *outDescription = description;
    if (outSize) *outSize = SIZE{width, height};
    return stream->frameRate;
}

int Event_HasMediaMarkers(const HVEVENT* event) {
    const HVTAKE* take = event ? event->activeTake : nullptr;
    if (!take || !take->media || !Take_GetMediaStream(take)) return 0;
    const tHVLIST* snaps = HVMEDIA::GetSnapList(take->media);
    return snaps && snaps->nItems > 0 ? 1 : 0;
}

HRESULT Event_AttachTake(HVPROJECT* project, HVEVENT* event, HVTAKE* take, int append, int makeActive) {
    ProjectLockHold hold(project, 1);
    take->event = event;
    HRESULT hr = S_OK;
    if ((event->takes && event->takes->nItems > 0) || event->activeTake || !makeActive) {
        hr = CreateTakeList(event);
        if (SUCCEEDED(hr) && event->activeTake &&
            HvList_FindItemRange(event->takes, &event->activeTake, 0, -1) < 0)
            hr = HvList_InsertList(event->takes, -1, &event->activeTake, 1);
        if (SUCCEEDED(hr)) hr = HvList_InsertList(event->takes, append ? -1 : 0, &take, 1);
        if (SUCCEEDED(hr) && makeActive) {
            int at = HvList_FindItemRange(event->takes, &take, 0, -1);
            hr = Project_SetActiveTake(project, event, at);
        }
    } else {
        event->activeTake = take;
        Event_MarkTrack(event);
        if (event->length <= 0) {
            int64_t length = std::max<int64_t>(take->length, 1);
            Event_SetStartAndLength(event, nullptr, &length, 0, nullptr, 0, 0);
            Event_ApplyQuickFades(event, 3);
        }
    }
    Event_SetDirty(event, HVDIRTY_EVENTCONTENT);
    Event_ApplyVideoRule(event);
    return hr;
}

HRESULT Project_AddTake(HVPROJECT* project, HVEVENT* event, HVMEDIA* media, const HVTAKE* templ, int append,
                        int makeActive) {
    if (!event) return E_POINTER;
    HVTAKE* take = nullptr;
    HRESULT hr = Take_Create(event, media, templ, &take);
    if (FAILED(hr)) return hr;
    hr = Event_AttachTake(project, event, take, append, makeActive);
    if (FAILED(hr)) {
        if (event->takes) {
            int at = HvList_FindItemRange(event->takes, &take, 0, -1);
            if (at >= 0) HvList_DeleteList(event->takes, at, 1, 0);
        }
        if (event->activeTake == take) event->activeTake = nullptr;
        FreeTake(take);
        return hr;
    }
    if (makeActive) {
        Event_BumpChangeCount(event);
        if (event->mediaType == 3 && media && (media->flags & MEDIAF_GENERATED) &&
            !(event->video.videoSwitches & 0x100)) {
            event->video.videoSwitches |= 0x100;
            Event_BumpChangeCount(event);
        }
    }
    if (media) {
        bool global = event->track && TrimmerWindow_OwnsTrack(event->track);
        MediaPool_AddRefMedia(global || !project ? MediaPool_GetGlobal() : Project_GetMediaPool(project),
                              media, 1);
    }
    return S_OK;
}
