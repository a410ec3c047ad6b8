// Utilities around effect-parameter envelopes: names, tooltips, the shown-envelope filter and the questions
// the effect-chain windows ask.
#include "audio/envelope_eval.h"
#include "audio/envelope_fx.h"
#include "audio/envelope_hooks.h"

#include "hvcore/hvprintf.h"

#include <medparam.h>
#include <strmif.h>

#include <algorithm>

namespace {

constexpr int kAll = -1;
constexpr int kNone = -2;

void StrippedName(const tHVENVELOPE* envelope, wchar_t* out, int size) {
    if (HvEnvelope_Hooks().stripMakerPrefix)
        HvEnvelope_Hooks().stripMakerPrefix(envelope->plugInName, out, size);
    else
        HvPrintF(out, size, L"%s", envelope->plugInName);
}

bool HasFxEnvelope(const tHVENVELOPESET* set) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i)
        if (HvEnvelope_IsFxParam(HvEnvelopeSet_GetAt(set, i)->type)) return true;
    return false;
}

tHVENVELOPE* FirstFxEnvelope(const tHVENVELOPESET* set) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i)
        if (HvEnvelope_IsFxParam(HvEnvelopeSet_GetAt(set, i)->type)) return HvEnvelopeSet_GetAt(set, i);
    return nullptr;
}

// From a shown type, the next (or previous) type of the same plug-in, then of the neighbouring plug-in.
int StepFromType(const tHVENVELOPESET* set, int t, bool forward) {
    const tHVENVELOPE* p = HvEnvelopeSet_FindByType(set, t);
    if (!p) p = HvEnvelopeSet_FindByType(set, HVENV_FXPARAM_FIRST);
    if (!p) p = FirstFxEnvelope(set);
    const int i = p->plugInIndex;
    const int neighbour = forward ? i + 1 : i - 1;
    bool wrapped = false;
    for (int type = t;;) {
        if (forward) {
            if (++type > HVENV_FXPARAM_LAST) type = HVENV_FXPARAM_FIRST, wrapped = true;
        } else {
            if (--type < HVENV_FXPARAM_FIRST) type = HVENV_FXPARAM_LAST, wrapped = true;
        }
        if (type == t) break;
        const tHVENVELOPE* e = HvEnvelopeSet_FindByType(set, type);
        if (e && ((!wrapped && e->plugInIndex == i) || e->plugInIndex == neighbour)) return type;
    }
    return forward ? kAll : kNone;
}

} // namespace

int EnvelopeOwner_GetFxCount(const tHVENVELOPESET* set) {
    const int kind = HvEnvelopeSet_OwnerKind(set);
    if ((kind != HVENVOWNER_TRACK && kind != HVENVOWNER_BUS) || !HvEnvelope_Hooks().ownerFxCount) return 0;
    return HvEnvelope_Hooks().ownerFxCount(set);
}

void EnvelopeOwner_ShowFxChain(void* owner, int plugInIndex) {
    if (owner && HvEnvelope_Hooks().showOwnerFxChain) HvEnvelope_Hooks().showOwnerFxChain(owner, plugInIndex);
}

void HvEnvelope_GetFxDisplayName(tHVENVELOPE* envelope, wchar_t* buffer, int size) {
    if (!envelope || !buffer || size <= 0) return;
    wchar_t name[260];
    StrippedName(envelope, name, 260);
    HvPrintF(buffer, size, L"%s: %s", name, envelope->paramLabel);
}

int HvEnvelope_GetPointTooltip(wchar_t* text, int size, tHVENVELOPE* envelope, const tHVENVELOPE_PT* point) {
    if (!text || size <= 0 || !envelope) return 0;
    wchar_t name[260];
    StrippedName(envelope, name, 260);
    if (!point) {
        HvPrintF(text, size, L"%s: %s", name, envelope->paramLabel);
        return int(wcslen(text));
    }
    wchar_t when[64] = L"", value[64] = L"";
    const int64_t origin = envelope->set ? envelope->set->ownerStart : 0;
    if (HvEnvelope_Hooks().formatTime) HvEnvelope_Hooks().formatTime(when, 64, point->time + origin);
    HvEnvelope_GetParamValueText(envelope, point->value, value, 64);
    HvPrintF(text, size, L"%s: %s at %s is %s", name, envelope->paramLabel, when, value);
    return int(wcslen(text));
}

void HvEnvelopeSet_SetFxEnvelopeFilter(tHVENVELOPESET* set, int value) {
    if (set) set->fxFilter = value;
}

int HvEnvelopeSet_CycleFxEnvelopeFilter(tHVENVELOPESET* set, bool forward) {
    if (!set || !HasFxEnvelope(set)) return 0;
    const int n = HvEnvelopeSet_GetCount(set);
    if (set->fxFilter == kNone) {
        if (!forward) {
            set->fxFilter = kAll;
        } else {
            int c = HVENV_FXPARAM_LAST, d = EnvelopeOwner_GetFxCount(set) - 1;
            for (int i = 0; i < n; ++i) {
                const tHVENVELOPE* e = HvEnvelopeSet_GetAt(set, i);
                if (HvEnvelope_IsFxParam(e->type) && e->plugInIndex <= d) c = std::min(c, e->type), d = e->plugInIndex;
            }
            set->fxFilter = c;
        }
    } else if (set->fxFilter == kAll) {
        if (forward) {
            set->fxFilter = kNone;
        } else {
            int c = kNone, d = 0;
            for (int i = 0; i < n; ++i) {
                const tHVENVELOPE* e = HvEnvelopeSet_GetAt(set, i);
                if (HvEnvelope_IsFxParam(e->type) && e->plugInIndex >= d) c = std::max(c, e->type), d = e->plugInIndex;
            }
            set->fxFilter = c;
        }
    } else {
        set->fxFilter = StepFromType(set, set->fxFilter, forward);
    }
    return 1;
}

int HvEnvelopeSet_IsPlugInAutomated(const tHVENVELOPESET* set, int plugInIndex) {
    for (int type = HVENV_FXPARAM_FIRST; type <= HVENV_FXPARAM_LAST; ++type)
        if (const tHVENVELOPE* e = HvEnvelopeSet_FindByType(set, type)) return e->plugInIndex == plugInIndex;
    return 0;
}

bool FxGraph_HasAutomatableFx(IUnknown* graphObject) {
    if (!graphObject) return false;
    IFilterGraph* graph = nullptr;
    if (FAILED(graphObject->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&graph)))) return false;
    IEnumFilters* filters = nullptr;
    bool found = false;
    if (SUCCEEDED(graph->EnumFilters(&filters))) {
        IBaseFilter* f = nullptr;
        while (!found && filters->Next(1, &f, nullptr) == S_OK) {
            IMediaParamInfo* info = nullptr;
            found = SUCCEEDED(f->QueryInterface(IID_IMediaParamInfo, reinterpret_cast<void**>(&info)));
            if (info) info->Release();
            f->Release();
        }
        filters->Release();
    }
    graph->Release();
    return found;
}
