// How a record comes to know its plug-in: lazy completion of records taken from the cache, copying a
// description into a context record, describing in a context, and the rules the host adds (Compositor
// conversion and mandated parameters).
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxstrings.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>

namespace {

bool QvfxSameIdentifier(const wchar_t* a, const wchar_t* b) {
    return a && b && std::wcscmp(a, b) == 0;
}

// The context-mask bit a context record needs of its plug-in (a Compositor is a General plug-in).
uint32_t QvfxMaskOfContext(int kind) {
    switch (kind) {
        case QVFX_CONTEXT_GENERATOR: return QVFX_CTXMASK_GENERATOR;
        case QVFX_CONTEXT_FILTER: return QVFX_CTXMASK_FILTER;
        case QVFX_CONTEXT_TRANSITION: return QVFX_CTXMASK_TRANSITION;
        case QVFX_CONTEXT_PAINT: return QVFX_CTXMASK_PAINT;
        case QVFX_CONTEXT_GENERAL:
        case QVFX_CONTEXT_COMPOSITOR: return QVFX_CTXMASK_GENERAL;
        case QVFX_CONTEXT_RETIMER: return QVFX_CTXMASK_RETIMER;
        default: return 0;
    }
}

} // namespace

HRESULT CQvfxPlugIn::EnsureDescribed() {
    if (!IsDescribePending()) return S_OK;
    if (!binding || !binding->module) return E_FAIL;
    CQvfxModule* module = binding->module;
    if (module->IsFaulted()) return HV_E_EXCEPTION;
    if (!module->IsLoaded()) {
        HRESULT hr = module->Load();
        if (FAILED(hr)) return hr;
    }
    HRESULT hr = InitLists();
    if (FAILED(hr)) return hr;
    FindHelpFile();
    // The cache told who this plug-in is; the binary has to agree.
    wchar_t* cached = QvfxStrDup(binding->GetIdentifier());
    const int cachedMask = QvfxMaskOfContext(contextKind);
    contextMask = 0;
    upliftCount = 0; // the description declares them again
    hr = binding->Describe(this);
    if (SUCCEEDED(hr) && hr != S_OK) hr = E_FAIL;
    if (SUCCEEDED(hr) && ((cached && !QvfxSameIdentifier(cached, binding->GetIdentifier())) ||
                          !(contextMask & cachedMask))) {
        QVFX_LOG(engine ? &engine->discoveryLog : nullptr,
                 L"    ****CACHED PLUG-IN '%s' (%hs) IS NOT WHAT %s HOLDS AT INDEX %d", cached ? cached : L"",
                 QvfxContextName(contextKind), GetPath() ? GetPath() : L"", GetPlugInIndex());
        hr = E_FAIL;
    }
    QvfxFree(cached);
    if (FAILED(hr)) return hr;
    recordFlags &= ~QVFX_RECORD_DESCRIBEPENDING;

    // Every other pending context of the same plug-in is completed with it and shares its binding.
    for (int i = 0; engine && i < engine->plugIns.Count(); ++i) {
        CQvfxPlugIn* other = engine->plugIns.At(i);
        if (other == this || !other->IsDescribePending() || other->contextKind == contextKind ||
            !QvfxSameIdentifier(other->GetIdentifier(), GetIdentifier()))
            continue;
        if (other->binding) other->binding->Release();
        other->binding = binding;
        binding->AddRef();
        if (FAILED(other->InitLists())) continue;
        CopyDescription(other, this);
        other->recordFlags &= ~QVFX_RECORD_DESCRIBEPENDING;
    }
    return FinishDescribe();
}

HRESULT CQvfxPlugIn::CopyDescription(CQvfxPlugIn* target, CQvfxPlugIn* source) {
    target->apiFlag = source->apiFlag;
    target->contextCount = source->contextCount;
    target->bitDepths = source->bitDepths;
    target->discoveryLog = source->discoveryLog;
    target->hwndInteractMain = source->hwndInteractMain;
    target->hwndOverlayMain = source->hwndOverlayMain;
    target->effectFlags = source->effectFlags;
    target->threadSafety = source->threadSafety;
    target->helpContextId = source->helpContextId;
    // The legacy effects a plug-in replaces and its preset thumbnail are declared once, in OfxActionDescribe:
    // every context record keeps them.
    std::memcpy(target->upliftIds, source->upliftIds, sizeof(target->upliftIds));
    target->upliftCount = source->upliftCount;
    target->presetThumbnail = source->presetThumbnail;
    QvfxReplaceString(&target->label, source->label);
    QvfxReplaceString(&target->grouping, source->grouping);
    QvfxReplaceString(&target->helpFile, source->helpFile);
    QvfxReplaceString(&target->description, source->description);
    return target->FinishDescribe();
}

HRESULT CQvfxPlugIn::FinishDescribe() {
    if (!binding) return E_FAIL;
    const HRESULT hr = binding->DescribeInContext(this);
    if (FAILED(hr)) return hr;
    // Localised texts of the binary's resource file and the preset library come with presets and resource
    // files, which build on the description; nothing else here depends on them.
    ConvertGeneralToCompositor();
    return hr;
}

// Background first, then Foreground, for the input clips that do not fill a slot by their names.
static void QvfxFillCompositorSlots(CQvfxPlugIn* record) {
    for (int i = 0; i < record->clipCount; ++i) {
        CQvfxClip* clip = record->clips[i];
        CQvfxClip*& background = record->namedClips[QVFX_CLIP_BACKGROUND];
        CQvfxClip*& foreground = record->namedClips[QVFX_CLIP_FOREGROUND];
        if (!clip->isInput || clip == background || clip == foreground) continue;
        if (!background)
            background = clip;
        else if (!foreground)
            foreground = clip;
    }
}

void CQvfxPlugIn::ConvertGeneralToCompositor() {
    if (contextKind == QVFX_CONTEXT_COMPOSITOR) QvfxFillCompositorSlots(this); // a record from the cache
    if (contextKind != QVFX_CONTEXT_GENERAL) return;
    int mandatoryInputs = 0, otherMandatory = 0;
    for (int i = 0; i < clipCount; ++i) {
        const CQvfxClip* clip = clips[i];
        if (clip->flags & QVFX_CLIP_OPTIONAL) continue;
        if (clip->isInput)
            ++mandatoryInputs;
        else if (!clip->name || std::wcscmp(clip->name, L"Output") != 0)
            ++otherMandatory;
    }
    if (inputClipCount < 2 || mandatoryInputs > 2 || otherMandatory != 0) return;
    QVFX_LOG(discoveryLog, L"      -- Generator counts as compatible Compositor, Converting");
    QvfxFillCompositorSlots(this);
    contextKind = QVFX_CONTEXT_COMPOSITOR;
}

void CQvfxPlugIn::AddMandatedParams() {
    const wchar_t* name = nullptr;
    uint32_t flags = 0;
    const wchar_t* format = nullptr;
    if (contextKind == QVFX_CONTEXT_TRANSITION) {
        name = L"Transition";
        flags = QVFX_PARAM_HOSTDRIVEN | QVFX_PARAM_SECRET;
        format = L"ERROR: Transition (%s) does not define mandated double parameter 'Transition'";
    } else if (contextKind == QVFX_CONTEXT_RETIMER) {
        name = L"SourceTime";
        flags = QVFX_PARAM_SECRET;
        format = L"ERROR: Retimer (%s) does not define mandated double parameter 'SourceTime'";
    } else {
        return;
    }
    CQvfxPlugInParameter* parameter = FindParameterByName(name);
    if (!parameter || parameter->type != QVFXPLUGIN_PARAMTYPE_DOUBLE) {
        const wchar_t* identifier = GetIdentifier() ? GetIdentifier() : L"";
        QVFX_LOG_ERROR(discoveryLog, format, identifier);
        QVFX_LOG_ERROR(ownLog, format, identifier);
        HRESULT hr = S_OK;
        parameter = CQvfxPlugInParameter::Create(this, QVFXPLUGIN_PARAMTYPE_DOUBLE, name, &hr);
        if (!parameter) return;
        if (FAILED(parameters.Append(parameter))) {
            CQvfxPlugInParameter::Delete(parameter);
            return;
        }
    }
    parameter->flags |= flags;
}
