// "OfxImageEffectSuite" version 1: the effect's property and parameter sets, its clips, and image memory.
// Images of a clip exist only while a render action runs: the render actions attach the frames of the source
// and output clips, and clipGetImage fetches other frames through the render request of the running render.
#include "qvfxengine/qvfxsuites.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfximage.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropclip.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "hvcore/hvheapobject.h"
#include "qvfxengine/qvfximagememory.h"
#include "hvcore/hvmem.h"

#include <cmath>
#include <cwchar>
#include <new>

namespace {

CQvfxPlugIn* QvfxEffectOf(OfxImageEffectHandle handle) {
    return CQvfxPlugIn::FromHandle(handle);
}

OfxStatus getPropertySet(OfxImageEffectHandle effect, OfxPropertySetHandle* propHandle) {
    if (!effect || !propHandle) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = QvfxEffectOf(effect);
    if (!record->effectSet) return kOfxStatErrBadHandle;
    if (CLog* trace = record->GetTraceLog()) record->effectSet->traceLog = trace;
    *propHandle = record->effectSet->Handle();
    return kOfxStatOK;
}

OfxStatus getParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* paramSet) {
    if (!effect || !paramSet) return kOfxStatErrBadHandle;
    *paramSet = QvfxEffectOf(effect)->ParamSetHandle();
    return kOfxStatOK;
}

// The slot a clip name fills, or -1.
int QvfxNamedSlot(const wchar_t* name) {
    static const struct {
        const wchar_t* name;
        int slot;
    } kSlots[] = {{L"Source", QVFX_CLIP_SOURCE},         {L"SourceFrom", QVFX_CLIP_SOURCEFROM},
                  {L"SourceTo", QVFX_CLIP_SOURCETO},     {L"Output", QVFX_CLIP_OUTPUT},
                  {L"Foreground", QVFX_CLIP_FOREGROUND}, {L"Background", QVFX_CLIP_BACKGROUND},
                  {L"Mask", QVFX_CLIP_MASK}};
    for (const auto& row : kSlots)
        if (std::wcscmp(name, row.name) == 0) return row.slot;
    return -1;
}

OfxStatus clipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* propertySet) {
    if (propertySet) *propertySet = nullptr;
    if (!name || !*name) return kOfxStatErrBadHandle;
    wchar_t wide[260];
    if (!QvfxAnsiToWide(name, wide, 260) || !effect || !propertySet) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = QvfxEffectOf(effect);
    if (record->clipCount >= QVFX_MAX_CLIPS) return kOfxStatErrBadHandle;
    CQvfxClip* clip = CQvfxClip::Create(record, name);
    if (!clip) return kOfxStatErrMemory;
    if (CLog* trace = record->GetTraceLog()) {
        clip->propertySet->traceLog = trace;
        QVFX_LOG(trace, L"    ClipDefine %hs clip: 0x%p propertyset: 0x%p", name, clip, clip->propertySet);
    }
    record->clips[record->clipCount++] = clip;
    const int slot = QvfxNamedSlot(clip->name);
    if (slot >= 0) record->namedClips[slot] = clip;
    if (clip->isInput) ++record->inputClipCount;
    *propertySet = clip->propertySet->Handle();
    return kOfxStatOK;
}

OfxStatus clipGetHandle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* clipOut,
                        OfxPropertySetHandle* propertySet) {
    if (clipOut) *clipOut = nullptr;
    if (propertySet) *propertySet = nullptr;
    wchar_t wide[260];
    if (!name || !*name || !QvfxAnsiToWide(name, wide, 260) || !effect) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = QvfxEffectOf(effect);
    CQvfxClip* found = nullptr;
    for (int i = 0; i < record->clipCount && !found; ++i)
        if (record->clips[i]->name && std::wcscmp(record->clips[i]->name, wide) == 0) found = record->clips[i];
    CQvfxPropertySetClip* set = found ? found->propertySet : nullptr;
    if (CLog* trace = record->GetTraceLog())
        QVFX_LOG(trace, L"    %-27hs ClipGetHandle  %-25hs -> clip: 0x%p propertyset: 0x%p", "", name, found, set);
    if (clipOut) *clipOut = found ? found->Handle() : nullptr;
    if (propertySet) *propertySet = set ? set->Handle() : nullptr;
    return found ? kOfxStatOK : kOfxStatErrValue;
}

OfxStatus clipGetPropertySet(OfxImageClipHandle clipHandle, OfxPropertySetHandle* propHandle) {
    if (!clipHandle || !propHandle) return kOfxStatErrBadHandle;
    CQvfxClip* clip = CQvfxClip::FromHandle(clipHandle);
    *propHandle = clip->propertySet->Handle();
    if (CLog* trace = clip->propertySet->traceLog)
        QVFX_LOG(trace, L"    %-27s ClipGetPropertySet clip: 0x%p -> propertyset: 0x%p %hs", clip->name, clip,
                 clip->propertySet, "kOfxStatOK");
    return kOfxStatOK;
}

OfxStatus clipGetImage(OfxImageClipHandle clipHandle, OfxTime time, const OfxRectD*, OfxPropertySetHandle* image) {
    if (!clipHandle || !image) return kOfxStatErrBadHandle;
    *image = nullptr;
    CQvfxClip* clip = CQvfxClip::FromHandle(clipHandle);
    CQvfxImage* current = clip->CurrentImage();
    if (current) {
        const double rate = clip->frameRate > 0 ? clip->frameRate : 30.0;
        const double b = std::floor(double(current->time) / 10000000.0 * rate * 2 + 0.5) / 2;
        const bool attachedOnly = clip->owner && clip->owner->attachedFramesOnly;
        if ((b - 0.2 < time && time < b + 0.2) || attachedOnly || !clip->isInput ||
            (clip->flags & QVFX_CLIP_ISMASK)) {
            *image = current->Handle();
            return kOfxStatOK;
        }
    }
    // Frames at other times come only through the render path of a running render.
    return kOfxStatFailed;
}

OfxStatus clipReleaseImage(OfxPropertySetHandle image) {
    if (!image) return kOfxStatErrBadHandle;
    CQvfxImage* held = CQvfxImage::FromHandle(image);
    if (held && held->clip && held->clip->CurrentImage() != held) CQvfxImage::Destroy(held);
    return kOfxStatOK;
}

OfxStatus clipGetRegionOfDefinition(OfxImageClipHandle clipHandle, OfxTime, OfxRectD* bounds) {
    if (!clipHandle || !bounds) return kOfxStatErrBadHandle;
    const CQvfxClip* clip = CQvfxClip::FromHandle(clipHandle);
    const CQvfxPropertySetEffectDescriptor* set = clip->owner ? clip->owner->effectSet : nullptr;
    bounds->x1 = bounds->y1 = 0;
    bounds->x2 = set ? set->projectSize[0] : 0;
    bounds->y2 = set ? set->projectSize[1] : 0;
    return kOfxStatOK;
}

int abortEffect(OfxImageEffectHandle) {
    return 0;
}

OfxStatus imageMemoryAlloc(OfxImageEffectHandle effect, size_t bytes, OfxImageMemoryHandle* memory) {
    auto* record = static_cast<QvfxImageMemory*>(HvMem_AllocZ(sizeof(QvfxImageMemory)));
    if (!record) return kOfxStatErrMemory;
    QvfxImageMemory_Init(record, effect ? QvfxEffectOf(effect) : nullptr, bytes);
    if (memory) *memory = reinterpret_cast<OfxImageMemoryHandle>(record);
    return kOfxStatOK;
}

OfxStatus imageMemoryFree(OfxImageMemoryHandle memory) {
    auto* record = reinterpret_cast<QvfxImageMemory*>(memory);
    if (record) {
        QvfxImageMemory_FreeBlock(record);
        HvMem_Free(record);
    }
    return kOfxStatOK;
}

OfxStatus imageMemoryLock(OfxImageMemoryHandle memory, void** pointer) {
    auto* record = reinterpret_cast<QvfxImageMemory*>(memory);
    if (!record) return kOfxStatErrBadHandle;
    QvfxImageMemory_Lock(record, pointer);
    return kOfxStatOK;
}

OfxStatus imageMemoryUnlock(OfxImageMemoryHandle memory) {
    if (auto* record = reinterpret_cast<QvfxImageMemory*>(memory)) QvfxImageMemory_Unlock(record);
    return kOfxStatOK;
}

const OfxImageEffectSuiteV1 kQvfxImageEffectSuiteV1 = {
    getPropertySet, getParamSet,      clipDefine,       clipGetHandle,   clipGetPropertySet,
    clipGetImage,   clipReleaseImage, clipGetRegionOfDefinition, abortEffect, imageMemoryAlloc,
    imageMemoryFree, imageMemoryLock, imageMemoryUnlock,
};

} // namespace

const OfxImageEffectSuiteV1* Qvfx_ImageEffectSuiteV1() {
    return &kQvfxImageEffectSuiteV1;
}
