#include "project/videoformat.h"

#include "dialogs/appprefs.h"
#include "hvcore/hvmem.h"
#include "project/project.h"
#include "shell/services/appflags.h"
#include "video2/render/imagepool/reservation.h"
#include "windows/trimmer.h"

#include <cstring>
#include <utility>

namespace {

HVPROJECTVIDEOFORMAT* At(HVPROJECT* project, int index) {
    if (!project || !project->videoFormats || index < 0 || index >= project->videoFormats->nItems)
        return nullptr;
    return reinterpret_cast<HVPROJECTVIDEOFORMAT**>(project->videoFormats->pItems)[index];
}

// After the outermost write hold: the derived values, the reservation and the quality-changed bit.
void Recompute(HVPROJECT* project, HVPROJECTVIDEOFORMAT* format) {
    int quality = format->desc.activeQuality;
    Project_ReleaseVideoFormatMemory(project, format->index);
    Project_ReserveVideoFormatMemory(project, nullptr, format->index);
    if (format->desc.activeQuality != quality) Project_SetDirty(project, HVDIRTY_VIDEOQUALITY);
}

} // namespace

HRESULT Project_CreateVideoFormats(HVPROJECT* project) {
    if (!project) return E_POINTER;
    project->videoFormats = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!project->videoFormats) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(project->videoFormats, 8, 2, 2, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(project->videoFormats);
        project->videoFormats = nullptr;
        return hr;
    }
    int outputs = project->videoServicesInfo ? project->videoServicesInfo[0].nItems : 1;
    for (int i = 0; i < outputs; ++i) {
        auto* format = static_cast<HVPROJECTVIDEOFORMAT*>(HvMem_AllocZ(sizeof(HVPROJECTVIDEOFORMAT)));
        if (!format) return E_OUTOFMEMORY;
        format->index = i;
        InitializeCriticalSection(&format->guard);
        hr = HvList_InsertList(project->videoFormats, -1, &format, 1);
        if (FAILED(hr)) {
            DeleteCriticalSection(&format->guard);
            HvMem_Free(format);
            return hr;
        }
    }
    return S_OK;
}

void Project_DestroyVideoFormats(HVPROJECT* project) {
    if (!project || !project->videoFormats) return;
    for (int i = project->videoFormats->nItems - 1; i >= 0; --i) {
        HVPROJECTVIDEOFORMAT* format = At(project, i);
        Project_ReleaseVideoFormatMemory(project, i);
        DeleteCriticalSection(&format->guard);
        HvMem_Free(format);
        HvList_DeleteList(project->videoFormats, i, 1, 0);
    }
    HvList_Destroy(project->videoFormats);
    HvMem_Free(project->videoFormats);
    project->videoFormats = nullptr;
}

void VideoFormat_InitDefaults(HVVIDEOFORMATDESC* d) {
    if (!d) return;
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    std::memset(d, 0, sizeof(*d));
    d->pixelFormat = prefs->defVidPixelFormat;
    d->width = prefs->defVidRenderWidth;
    d->height = prefs->defVidRenderHeight;
    d->frameInfo.size = 64;
    d->frameInfo.field1 = -1;
    d->frameInfo.field2 = prefs->defVidFrameInfo[0];
    d->frameInfo.field3 = prefs->defVidFrameInfo[1];
    d->frameInfo.frameRate = prefs->defaultFrameRate;
    d->frameInfo.pixelAspect = prefs->defVidPixelAspect > 0 ? prefs->defVidPixelAspect : 1.0;
    d->frameInfo.frameInfoExtra = prefs->defVidFrameInfoExtra;
    d->rotation = prefs->defVidRotation;
    d->reduceX = d->reduceY = d->frameRateDivisor = 1;
    d->derivedWidth = d->width;
    d->derivedHeight = d->height;
    d->scaleX = d->scaleY = 1.0;
    d->derivedFrameRate = prefs->defaultFrameRate;
    d->optionBits = prefs->defVidOptionSwitches & 0x1Eu;
    d->stateFlags = 0;
    d->qualityA = prefs->defVidQualityA;
    d->qualityB = prefs->defVidQualityB;
    d->activeQuality = d->qualityA;
    std::memcpy(d->colors[0], prefs->defVidColor0, sizeof(d->colors[0]));
    std::memcpy(d->colors[1], prefs->defVidErrColor, sizeof(d->colors[1]));
    std::memcpy(d->colors[2], prefs->defVidFadeTop, sizeof(d->colors[2]));
    std::memcpy(d->colors[3], prefs->defVidFadeBottom, sizeof(d->colors[3]));
    d->optionA = prefs->defVidOptionA;
    d->optionB = prefs->defVidOptionB;
    d->optionC = prefs->defVidOptionC;
    d->option1 = prefs->defVidOption1;
    d->option2 = prefs->defVidOption2;
    d->fieldMode = prefs->defVidFieldMode;
    std::memcpy(d->extraSettings, prefs->defVidExtra, sizeof(d->extraSettings));
    // No colour-management configuration is loaded: no display and no view.
    d->ocioDisplay = d->ocioView = -1;
}

HVPROJECTVIDEOFORMAT* Project_LockVideoFormat(HVPROJECT* project, int index, int mode) {
    HVPROJECTVIDEOFORMAT* format = At(project, index);
    if (!format) return nullptr;
    if (mode == 0) {
        // All writes happen on the UI thread (or under a write hold), so it reads without the guard.
        if (!HvApp_IsUIThread()) EnterCriticalSection(&format->guard);
        return format;
    }
    EnterCriticalSection(&format->guard);
    if (mode == 1) {
        ++format->nestedWrites;
        ++format->changeCount;
    }
    return format;
}

void Project_UnlockVideoFormat(HVPROJECT* project, HVPROJECTVIDEOFORMAT* format, int mode, int notify) {
    if (!format) return;
    if (mode == 0) {
        if (!HvApp_IsUIThread()) LeaveCriticalSection(&format->guard);
        return;
    }
    if (mode == 1) {
        --format->nestedWrites;
        // The guard is re-entrant: the recomputation takes further holds of its own.
        if (notify && format->nestedWrites == 0) Recompute(project, format);
    }
    LeaveCriticalSection(&format->guard);
}

void Project_UnlockVideoFormatAt(HVPROJECT* project, int index, int mode, int notify) {
    Project_UnlockVideoFormat(project, At(project, index), mode, notify);
}

int Project_GetVideoFormatCount(HVPROJECT* project, int otherKind) {
    if (otherKind || !project || !project->videoFormats) return 0;
    return project->videoFormats->nItems;
}

int Project_GetVideoFormatIndex(HVPROJECT* project, int second) {
    if (!project) return -1;
    if (second) return project->secondFormatIndex;
    int index = project->activeFormatIndex;
    return index == 1 && TrimmerMonitor_IsActive() ? 0 : index;
}

int Project_SetActiveVideoFormat(HVPROJECT* project, int index, int second) {
    if (!project) return -1;
    if (second) {
        // There are no records of the second kind.
        project->secondFormatIndex = -1;
        return -1;
    }
    int count = Project_GetVideoFormatCount(project, 0);
    bool trimmerMonitor = TrimmerMonitor_IsActive();
    if (project->activeFormatIndex >= 0 && project->activeFormatIndex < count && !trimmerMonitor &&
        index >= 0 && index < count)
        Project_ReleaseVideoFormatMemory(project, index);
    if (index < -1) index = -1;
    if (index > count - 1) index = count - 1;
    project->activeFormatIndex = index;
    if (index >= 0) Project_ReserveVideoFormatMemory(project, nullptr, index);
    return index == 1 && TrimmerMonitor_IsActive() ? 0 : index;
}

void Project_ReserveVideoFormatMemory(HVPROJECT* project, const HVVIDEOFORMATDESC* description, int index) {
    HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(project, index, 1);
    if (!format) return;
    HVVIDEOFORMATDESC& d = format->desc;
    if (description) d = *description;
    d.activeQuality = d.reducedSize ? d.qualityB : d.qualityA;
    int m = d.activeQuality == 1 ? 2 : 1;
    if (d.reducedSize) {
        int rx = d.reduceX > 0 ? d.reduceX : 1, ry = d.reduceY > 0 ? d.reduceY : 1;
        d.derivedWidth = d.width / (m * rx);
        d.derivedHeight = d.height / (m * ry);
    } else {
        d.derivedWidth = d.width;
        d.derivedHeight = d.height;
    }
    if (d.derivedWidth < 1) d.derivedWidth = 1;
    if (d.derivedHeight < 1) d.derivedHeight = 1;
    d.scaleX = d.width ? double(d.derivedWidth) / d.width : 1.0;
    d.scaleY = d.height ? double(d.derivedHeight) / d.height : 1.0;
    d.derivedFrameRate = d.frameInfo.frameRate / (d.frameRateDivisor ? d.frameRateDivisor : 1);
    if (index == 0 && project->nestingDepth == 0) {
        int w = d.derivedWidth, h = d.derivedHeight;
        if (d.rotation == 1 || d.rotation == 3) std::swap(w, h);
        format->reservedWidth = w;
        format->reservedHeight = h;
        format->reservedPixelFormat = d.pixelFormat;
        const tHVAPPPREFS* prefs = AppPrefs_Get();
        int64_t budget = prefs->enableDynamicVideoCaching ? int64_t(prefs->maxVideoRamBufferMB) * 1048576 : 0;
        ImageBufferPool_Reserve(w, h, d.pixelFormat, budget);
    }
    format->reservationActive = 1;
    Project_UnlockVideoFormat(project, format, 1, 0);
}

void Project_ReleaseVideoFormatMemory(HVPROJECT* project, int index) {
    HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(project, index, 1);
    if (!format) return;
    if (index == 0 && project->nestingDepth == 0 && format->reservationActive && format->reservedWidth &&
        format->reservedHeight) {
        ImageBufferPool_ReleaseReservation(format->reservedWidth, format->reservedHeight,
                                           format->reservedPixelFormat);
        format->reservedWidth = format->reservedHeight = format->reservedPixelFormat = 0;
    }
    format->reservationActive = 0;
    Project_UnlockVideoFormat(project, format, 1, 0);
}
