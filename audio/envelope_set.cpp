// Envelope sets: envelopes found by type, added, removed, shown and given point marks.
#include "audio/automation.h"
#include "audio/envelope.h"
#include "audio/envelope_hooks.h"

#include "hvcore/hvmem.h"

#include <windows.h>

namespace {

tHVENVELOPE** Items(const tHVENVELOPESET* set) {
    return reinterpret_cast<tHVENVELOPE**>(set->envelopes->pItems);
}

HRESULT CreateList(tHVENVELOPESET* set) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(list, sizeof(tHVENVELOPE*), 64, 64, 0x40000000, nullptr, 0, nullptr);
    if (FAILED(hr)) {
        HvMem_Free(list);
        return hr;
    }
    set->envelopes = list;
    return S_OK;
}

void DestroyList(tHVENVELOPESET* set) {
    HvList_Destroy(set->envelopes);
    HvMem_Free(set->envelopes);
    set->envelopes = nullptr;
}

bool Matches(const tHVENVELOPE* envelope, int type) {
    return type == -1 || envelope->type == type;
}

} // namespace

int HvEnvelopeSet_OwnerKind(const tHVENVELOPESET* set) {
    return set && set->owner ? *static_cast<const int32_t*>(set->owner) : 0;
}

void HvEnvelopeSet_Init(tHVENVELOPESET* set, void* owner) {
    if (!set) return;
    set->kind = HVENVELOPESET_KIND;
    set->owner = owner;
    if (HvEnvelope_Hooks().currentTimelineView) set->view = HvEnvelope_Hooks().currentTimelineView();
}

int HvEnvelopeSet_GetCount(const tHVENVELOPESET* set) {
    return set && set->envelopes ? set->envelopes->nItems : 0;
}

tHVENVELOPE* HvEnvelopeSet_GetAt(const tHVENVELOPESET* set, int index) {
    return index >= 0 && index < HvEnvelopeSet_GetCount(set) ? Items(set)[index] : nullptr;
}

int HvEnvelopeSet_IndexOf(const tHVENVELOPESET* set, const tHVENVELOPE* envelope) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i)
        if (Items(set)[i] == envelope) return i;
    return -1;
}

tHVENVELOPE* HvEnvelopeSet_FindByType(const tHVENVELOPESET* set, int type) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i)
        if (Items(set)[i]->type == type) return Items(set)[i];
    return nullptr;
}

HRESULT HvEnvelopeSet_Insert(tHVENVELOPESET* set, tHVENVELOPE* envelope, int index) {
    if (!set || !envelope) return E_POINTER;
    if (!set->envelopes) {
        HRESULT hr = CreateList(set);
        if (FAILED(hr)) return hr;
    }
    if (HvEnvelopeSet_FindByType(set, envelope->type)) return 1;
    envelope->set = set;
    HRESULT hr = HvList_InsertList(set->envelopes, index, &envelope, 1);
    if (FAILED(hr)) {
        envelope->set = nullptr;
        if (set->envelopes->nItems == 0) DestroyList(set);
        return hr;
    }
    HvEnvelopeSet_BumpChangeCount(set);
    return hr;
}

HRESULT HvEnvelopeSet_AddNew(tHVENVELOPESET* set, int64_t origin, int64_t length, double minimum,
                             double maximum, double neutral, int type, int count, const tHVENVELOPE_PT* points) {
    if (!set) return E_POINTER;
    set->ownerStart = origin;
    set->ownerLength = length;
    tHVENVELOPE* envelope = nullptr;
    HRESULT hr = HvEnvelope_Create(&envelope, minimum, maximum, neutral, type, count, points);
    if (FAILED(hr)) return hr;
    hr = HvEnvelopeSet_Insert(set, envelope, -1);
    if (hr != S_OK) {
        HvEnvelope_FreeNow(envelope);
        return hr;
    }
    set->selectedEnvelope = HvEnvelopeSet_GetCount(set) - 1;
    if (HvEnvelope_IsPanFamily(type)) HvEnvelope_RaiseProjectDirty(HVPRJ_DIRTY_PANLAYOUT);
    return S_OK;
}

int HvEnvelopeSet_RemoveByType(tHVENVELOPESET* set, CAutomationInterface* automation, int type) {
    tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(set, type);
    if (!envelope) return 0;
    if (HvEnvelope_IsPanFamily(type)) HvEnvelope_RaiseProjectDirty(HVPRJ_DIRTY_PANLAYOUT);
    const int index = HvEnvelopeSet_IndexOf(set, envelope);
    HvEnvelope_Free(envelope);
    HvList_DeleteList(set->envelopes, index, 1, 0);
    int id = 0, instance = 0;
    if (automation && HvAutomation_EnvelopeTypeToParam(type, &id, &instance))
        automation->ResetParamToDefault(id, instance);
    HvEnvelope_RaiseProjectDirty(HVPRJ_DIRTY_ENVELOPES);
    return 1;
}

void HvEnvelopeSet_RemoveAll(tHVENVELOPESET* set) {
    if (!set || !set->envelopes) return;
    for (int i = set->envelopes->nItems - 1; i >= 0; --i) {
        HvEnvelope_Free(Items(set)[i]);
        HvList_DeleteList(set->envelopes, i, 1, 0);
    }
    DestroyList(set);
}

int HvEnvelopeSet_ShowType(tHVENVELOPESET* set, int type, bool visible) {
    tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(set, type);
    if (!envelope) return 0;
    if (visible)
        envelope->flags &= ~HVENVELOPE_F_HIDDEN;
    else
        envelope->flags |= HVENVELOPE_F_HIDDEN;
    return 1;
}

void HvEnvelopeSet_RelinkOwners(tHVENVELOPESET* set) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) Items(set)[i]->set = set;
}

tHVENVELOPE* HvEnvelopeSet_GetSelectedEnvelope(const tHVENVELOPESET* set) {
    return set ? HvEnvelopeSet_GetAt(set, set->selectedEnvelope) : nullptr;
}

tHVENVELOPE* HvEnvelopeSet_GetHotEnvelope(const tHVENVELOPESET* set) {
    tHVENVELOPE* envelope = set ? HvEnvelopeSet_GetAt(set, set->hotEnvelope) : nullptr;
    return envelope && !(envelope->flags & HVENVELOPE_F_HIDDEN) ? envelope : nullptr;
}

void* HvEnvelopeSet_GetView(tHVENVELOPESET* set) {
    if (!set) return nullptr;
    if (!set->view && HvEnvelope_Hooks().currentTimelineView) set->view = HvEnvelope_Hooks().currentTimelineView();
    return set->view;
}

int HvEnvelopeSet_CountForPlugIn(const tHVENVELOPESET* set, int plugInIndex) {
    int n = 0;
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) n += Items(set)[i]->plugInIndex == plugInIndex;
    return n;
}

void HvEnvelopeSet_BumpChangeCount(tHVENVELOPESET* set) {
    if (!set) return;
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(set->changeCount) + 1u);
    set->changeCount = next > 1 ? next : 1;
}

HRESULT HvEnvelopeSet_AllocPointMarks(tHVENVELOPESET* set, int type) {
    HRESULT result = S_OK;
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) {
        tHVENVELOPE* e = Items(set)[i];
        if (!Matches(e, type)) continue;
        if (e->pointMarks) GlobalFree(e->pointMarks);
        e->pointMarks = static_cast<uint8_t*>(GlobalAlloc(GPTR, size_t(HvEnvelope_PointCount(e)) + 4));
        if (!e->pointMarks) result = E_OUTOFMEMORY;
    }
    return result;
}

void HvEnvelopeSet_FreePointMarks(tHVENVELOPESET* set, int type) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) {
        tHVENVELOPE* e = Items(set)[i];
        if (!Matches(e, type) || !e->pointMarks) continue;
        GlobalFree(e->pointMarks);
        e->pointMarks = nullptr;
    }
}

void HvEnvelopeSet_DetachPointMarks(tHVENVELOPESET* set, int type) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i)
        if (Matches(Items(set)[i], type)) Items(set)[i]->pointMarks = nullptr;
}

void HvEnvelopeSet_SharePointMarks(tHVENVELOPESET* set, const tHVENVELOPESET* from, int type) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) {
        tHVENVELOPE* e = Items(set)[i];
        const tHVENVELOPE* source = HvEnvelopeSet_GetAt(from, i);
        if (source && Matches(e, type) && source->type == e->type) e->pointMarks = source->pointMarks;
    }
}
