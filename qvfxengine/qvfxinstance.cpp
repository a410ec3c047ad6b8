// Instance records and render clones: creating them from a plug-in record or an instance, the clone pool
// that lends each render thread its own copy, deferred destruction while clones are out, and the instance
// actions (create and destroy, instance-changed brackets, clip preferences, private data sync).
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxpropargs.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "platform/openfx/ofxnames.h"

#include <cwchar>
#include <new>

namespace {

const wchar_t* const kQvfxSlotNames[QVFX_CLIP_SLOTS] = {L"Source",     L"SourceFrom", L"SourceTo", L"Background",
                                                        L"Foreground", L"Mask",       L"Output"};

void QvfxFillClipSlots(CQvfxPlugIn* record) {
    for (int i = 0; i < record->clipCount; ++i) {
        CQvfxClip* clip = record->clips[i];
        for (int slot = 0; slot < QVFX_CLIP_SLOTS; ++slot) {
            if (!clip->name || std::wcscmp(clip->name, kQvfxSlotNames[slot]) != 0) continue;
            if (slot == QVFX_CLIP_MASK && !(clip->flags & QVFX_CLIP_ISMASK)) continue;
            record->namedClips[slot] = clip;
        }
    }
    if (record->contextKind == QVFX_CONTEXT_COMPOSITOR) {
        // A compositor's inputs fill Background, then Foreground, in clip order.
        for (int i = 0; i < record->clipCount; ++i) {
            CQvfxClip* clip = record->clips[i];
            if (!clip->isInput || clip == record->namedClips[QVFX_CLIP_BACKGROUND] ||
                clip == record->namedClips[QVFX_CLIP_FOREGROUND])
                continue;
            if (!record->namedClips[QVFX_CLIP_BACKGROUND])
                record->namedClips[QVFX_CLIP_BACKGROUND] = clip;
            else if (!record->namedClips[QVFX_CLIP_FOREGROUND])
                record->namedClips[QVFX_CLIP_FOREGROUND] = clip;
        }
    }
    auto connect = [record](int slot) {
        if (record->namedClips[slot]) record->namedClips[slot]->flags |= QVFX_CLIP_CONNECTED;
    };
    connect(QVFX_CLIP_OUTPUT);
    switch (record->contextKind) {
        case QVFX_CONTEXT_COMPOSITOR:
            connect(QVFX_CLIP_BACKGROUND);
            connect(QVFX_CLIP_FOREGROUND);
            break;
        case QVFX_CONTEXT_FILTER: connect(QVFX_CLIP_SOURCE); break;
        case QVFX_CONTEXT_TRANSITION:
            connect(QVFX_CLIP_SOURCEFROM);
            connect(QVFX_CLIP_SOURCETO);
            break;
        default: break;
    }
}

void QvfxCopyProjectValues(CQvfxPropertySetEffectDescriptor* to, const CQvfxPropertySetEffectDescriptor* from) {
    if (!to || !from) return;
    to->frameRate = from->frameRate;
    to->pixelAspectRatio = from->pixelAspectRatio;
    for (int i = 0; i < 2; ++i) {
        to->projectOffset[i] = from->projectOffset[i];
        to->projectSize[i] = from->projectSize[i];
        to->projectExtent[i] = from->projectExtent[i];
    }
    to->effectDuration = from->effectDuration;
}

} // namespace

CQvfxPlugIn* CQvfxPlugIn::CreateInstance(CQvfxPlugIn* source, HRESULT* status, int cloneFlag) {
    HRESULT ignored = S_OK;
    if (!status) status = &ignored;
    *status = E_FAIL;
    if (!source) return nullptr;
    if (!cloneFlag) {
        if (source->parent) return nullptr; // an instance is made from a plug-in record only
        if (source->IsDescribePending()) {
            *status = source->EnsureDescribed();
            if (FAILED(*status)) return nullptr;
        }
    }
    auto* record = new (std::nothrow) CQvfxPlugIn();
    if (!record) {
        *status = E_OUTOFMEMORY;
        return nullptr;
    }
    record->renderClone = cloneFlag ? 1 : 0;
    record->deferredDelete = 0;
    if (cloneFlag) {
        source->SyncPrivateData();
        record->cloneOwner = source;
        record->parent = source->parent;
    } else {
        record->parent = source;
        InitializeCriticalSection(&record->renderLock);
        InitializeCriticalSection(&record->valueLock);
        record->locksMade = 1;
    }
    record->apiFlag = source->apiFlag;
    record->contextKind = source->contextKind;
    record->contextCount = source->contextCount;
    record->bitDepths = source->bitDepths;
    record->effectFlags = source->effectFlags;
    record->threadSafety = source->threadSafety;
    record->effectSet = new (std::nothrow) CQvfxPropertySetEffectDescriptor(record);
    HRESULT hr = record->effectSet ? S_OK : E_OUTOFMEMORY;
    for (int i = 0; SUCCEEDED(hr) && i < source->clipCount; ++i) {
        CQvfxClip* copy = CQvfxClip::CopyFrom(record, source->clips[i]);
        if (!copy) {
            hr = E_OUTOFMEMORY;
            break;
        }
        record->clips[record->clipCount++] = copy;
    }
    if (SUCCEEDED(hr)) {
        QvfxFillClipSlots(record);
        record->inputClipCount = source->inputClipCount;
        record->binding = source->binding;
        record->engine = source->engine;
        record->presetLibrary = source->presetLibrary;
        record->label = source->label;
        record->grouping = source->grouping;
        record->description = source->description;
        record->helpFile = source->helpFile;
        record->helpContextId = source->helpContextId;
        record->hwndInteractMain = source->hwndInteractMain;
        record->hwndOverlayMain = source->hwndOverlayMain;
        record->overlayMain = source->overlayMain;
        record->ownLog = source->ownLog;
        record->ownsLog = 0;
        record->detailedLog = source->detailedLog;
        if (record->detailedLog) record->effectSet->traceLog = record->ownLog;
        if (cloneFlag) {
            record->currentTime = source->currentTime;
            record->duration = source->duration;
            record->frameRate = source->frameRate;
            record->videoFormat = source->videoFormat;
            record->owner = source->owner;
            QvfxCopyProjectValues(record->effectSet, source->effectSet);
        }
        hr = record->parent->instances.Append(record);
    }
    if (SUCCEEDED(hr)) hr = record->parameters.Create();
    if (SUCCEEDED(hr)) hr = record->CopyParameters(source, cloneFlag ? 0 : 1);
    if (SUCCEEDED(hr)) {
        hr = record->SendAction(kOfxActionCreateInstance, nullptr, nullptr);
        if (SUCCEEDED(hr)) {
            // The token: the plug-in holds an instance for this record until OfxActionDestroyInstance.
            record->createdInstance = record;
            record->GetClipPreferences();
        }
    }
    *status = hr;
    return record;
}

HRESULT CQvfxPlugIn::CopyParameters(CQvfxPlugIn* source, int instanceFlag) {
    if (parameters.Count() != 0) return E_FAIL;
    for (int i = 0; i < source->parameters.Count(); ++i) {
        CQvfxPlugInParameter* from = source->parameters.At(i);
        if (!from) continue;
        HRESULT hr = S_OK;
        // A new instance starts from the plug-in's defaults (a descriptor's own values are never set); a render
        // clone takes the instance's values and keys.
        CQvfxPlugInParameter* copy = from->CloneForInstance(instanceFlag != 0, &hr);
        if (!copy) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        copy->owner = this;
        copy->instance = instanceFlag ? 1 : copy->instance;
        hr = parameters.Append(copy);
        if (FAILED(hr)) {
            CQvfxPlugInParameter::Delete(copy);
            return hr;
        }
    }
    return S_OK;
}

int CQvfxPlugIn::SyncParameterValues(CQvfxPlugIn* instance) {
    int any = 0;
    const int n = parameters.Count() < instance->parameters.Count() ? parameters.Count() : instance->parameters.Count();
    for (int i = 0; i < n; ++i) {
        CQvfxPlugInParameter* mine = parameters.At(i);
        if (!mine) continue;
        if (mine->CopyFrom(instance->parameters.At(i), false)) {
            mine->flags |= QVFX_PARAM_SYNCED;
            any = 1;
        } else {
            mine->flags &= ~QVFX_PARAM_SYNCED;
        }
    }
    return any;
}

void CQvfxPlugIn::PushRenderClone(CQvfxPlugIn* clone) {
    if (FAILED(freeClones.Append(clone))) {
        clone->Destroy();
        delete clone;
    }
}

CQvfxPlugIn* CQvfxPlugIn::PopRenderClone() {
    if (!locksMade) return nullptr;
    EnterCriticalSection(&renderLock);
    CQvfxPlugIn* clone = freeClones.Last();
    if (clone) freeClones.RemoveAt(freeClones.Count() - 1);
    LeaveCriticalSection(&renderLock);
    return clone;
}

HRESULT CQvfxPlugIn::AcquireRenderClone(CQvfxPlugIn** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!parent || renderClone || !locksMade) return E_FAIL;
    HRESULT hr = S_OK;
    CQvfxPlugIn* clone = PopRenderClone();
    if (clone) {
        SyncPrivateData();
        clone->currentTime = currentTime;
        clone->duration = duration;
        clone->frameRate = frameRate;
        clone->videoFormat = videoFormat;
        QvfxCopyProjectValues(clone->effectSet, effectSet);
        LockParameters();
        const int changed = clone->SyncParameterValues(this);
        UnlockParameters();
        if (changed) clone->SyncedParamsChanged();
    } else {
        clone = CreateInstance(this, &hr, 1);
        if (!clone) return FAILED(hr) ? hr : E_OUTOFMEMORY;
        if (FAILED(hr)) {
            clone->Destroy();
            delete clone;
            return hr;
        }
    }
    EnterCriticalSection(&renderLock);
    hr = activeClones.Append(clone);
    LeaveCriticalSection(&renderLock);
    if (FAILED(hr)) {
        clone->Destroy();
        delete clone;
        return hr;
    }
    *out = clone;
    return S_OK;
}

void CQvfxPlugIn::ReleaseRenderClone(CQvfxPlugIn* record) {
    if (record && record->renderClone && record->cloneOwner) ReturnRenderClone(record->cloneOwner, record);
}

void CQvfxPlugIn::ReturnRenderClone(CQvfxPlugIn* owner, CQvfxPlugIn* clone) {
    EnterCriticalSection(&owner->renderLock);
    owner->activeClones.Remove(clone);
    owner->PushRenderClone(clone);
    const bool finish = owner->deferredDelete && owner->activeClones.Count() == 0;
    LeaveCriticalSection(&owner->renderLock);
    // The instance was released while this clone was out: the last clone back finishes the job.
    if (finish) {
        owner->Destroy();
        delete owner;
    }
}

void CQvfxPlugIn::Release(CQvfxPlugIn* record) {
    if (!record) return;
    if (record->parent && !record->renderClone && record->locksMade) {
        EnterCriticalSection(&record->renderLock);
        if (record->activeClones.Count() > 0) record->deferredDelete = 1;
        const bool deferred = record->deferredDelete != 0;
        LeaveCriticalSection(&record->renderLock);
        if (deferred) return;
    }
    record->Destroy();
    delete record;
}

void CQvfxPlugIn::DestroyRenderClones() {
    if (!locksMade) return;
    EnterCriticalSection(&renderLock);
    for (int i = freeClones.Count() - 1; i >= 0; --i) {
        CQvfxPlugIn* clone = freeClones.At(i);
        freeClones.RemoveAt(i);
        if (clone) {
            clone->Destroy();
            delete clone;
        }
    }
    freeClones.Destroy();
    activeClones.Destroy();
    LeaveCriticalSection(&renderLock);
}

void CQvfxPlugIn::DestroyInstanceParts() {
    if (createdInstance) {
        createdInstance = nullptr;
        this->SendAction(kOfxActionDestroyInstance, nullptr, nullptr);
    }
    DestroyRenderClones();
}

// ---- instance actions ----

HRESULT CQvfxPlugIn::SendAction(const char* action, CQvfxPropertySetBase* in, CQvfxPropertySetBase* out) {
    if (!binding) return E_FAIL;
    return binding->CallAction(action, Handle(), in ? in->Handle() : nullptr, out ? out->Handle() : nullptr,
                               GetTraceLog());
}

HRESULT CQvfxPlugIn::SyncPrivateData() {
    QvfxUnsafeLock lock(this);
    return this->SendAction(kOfxActionSyncPrivateData, nullptr, nullptr);
}

HRESULT CQvfxPlugIn::GetClipPreferences() {
    auto* out = new (std::nothrow) CQvfxPropertySetClipPreferencesOutArg(this);
    if (!out) return E_FAIL;
    HRESULT hr;
    {
        QvfxUnsafeLock lock(this);
        hr = this->SendAction(kOfxImageEffectActionGetClipPreferences, nullptr, out);
    }
    out->Destroy();
    return hr;
}

HRESULT CQvfxPlugIn::InstanceChangedBracket(const char* kind, const wchar_t* const* names, int count) {
    auto* in = new (std::nothrow) CQvfxPropertySetInstanceChangedInArg(nullptr);
    if (!in) return E_FAIL;
    const bool clips = kind && lstrcmpA(kind, kOfxTypeClip) == 0;
    in->kind = clips ? 0 : 1;
    in->time = clips ? 0 : (frameRate > 0 ? double(currentTime) / 10000000.0 * frameRate : 0);
    HRESULT hr;
    {
        QvfxUnsafeLock lock(this);
        this->SendAction(kOfxActionBeginInstanceChanged, in, nullptr);
        for (int i = 0; i < count; ++i) {
            in->Rename(names[i]);
            this->SendAction(kOfxActionInstanceChanged, in, nullptr);
        }
        in->Rename(nullptr);
        hr = this->SendAction(kOfxActionEndInstanceChanged, in, nullptr);
    }
    in->Destroy();
    GetClipPreferences();
    return hr;
}

HRESULT CQvfxPlugIn::ParamChanged(const wchar_t* name) {
    CQvfxPlugInParameter* parameter = FindParameterByName(name);
    if (!parameter || !(parameter->flags & QVFX_PARAM_EVALONCHANGE)) return S_OK;
    return InstanceChangedBracket(kOfxTypeParameter, &parameter->name, 1);
}

HRESULT CQvfxPlugIn::AllParamsChanged() {
    const wchar_t* names[256];
    int count = 0;
    for (int i = 0; i < parameters.Count() && count < 256; ++i) {
        CQvfxPlugInParameter* p = parameters.At(i);
        if (p && (p->flags & QVFX_PARAM_PERSISTENT)) names[count++] = p->name;
    }
    return InstanceChangedBracket(kOfxTypeParameter, names, count);
}

HRESULT CQvfxPlugIn::SyncedParamsChanged() {
    const wchar_t* names[256];
    int count = 0;
    for (int i = 0; i < parameters.Count() && count < 256; ++i) {
        CQvfxPlugInParameter* p = parameters.At(i);
        if (p && (p->flags & QVFX_PARAM_SYNCED)) names[count++] = p->name;
    }
    return InstanceChangedBracket(kOfxTypeParameter, names, count);
}
