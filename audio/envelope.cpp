#include "audio/envelope.h"

#include "hvcore/hvmem.h"

namespace {

tHVENVELOPE** Items(const tHVENVELOPESET* set) {
    return reinterpret_cast<tHVENVELOPE**>(set->envelopes->pItems);
}

void Free(tHVENVELOPE* envelope) {
    HvList_Destroy(&envelope->points);
    HvMem_Free(envelope);
}

int IndexOf(const tHVENVELOPESET* set, const tHVENVELOPE* envelope) {
    if (!set || !set->envelopes) return -1;
    for (int i = 0; i < set->envelopes->nItems; ++i)
        if (Items(set)[i] == envelope) return i;
    return -1;
}

} // namespace

void HvEnvelopeSet_Init(tHVENVELOPESET* set, void* owner) {
    if (!set) return;
    set->kind = HVENVELOPESET_KIND;
    set->owner = owner;
    set->envelopes = nullptr;
}

tHVENVELOPE* HvEnvelope_Create(int type, double minimum, double maximum, double neutral,
                               const tHVENVELOPE_PT* firstPoint) {
    auto* envelope = static_cast<tHVENVELOPE*>(HvMem_AllocZ(sizeof(tHVENVELOPE)));
    if (!envelope) return nullptr;
    if (FAILED(HvList_CreateExZ(&envelope->points, sizeof(tHVENVELOPE_PT), 4, 16, 0x40000000, nullptr, 0,
                                nullptr))) {
        HvMem_Free(envelope);
        return nullptr;
    }
    envelope->kind = HVENVELOPE_KIND;
    envelope->type = type;
    envelope->plugInIndex = -1;
    // The mute envelope switches; it carries enumeration information of its own.
    envelope->paramDataType = type == 31 ? 3 : 4;
    envelope->curveCaps = type == 31 ? 1 : 0;
    envelope->minimum = static_cast<float>(minimum);
    envelope->maximum = static_cast<float>(maximum);
    envelope->neutral = static_cast<float>(neutral);
    if (firstPoint && FAILED(HvList_InsertList(&envelope->points, -1, firstPoint, 1))) {
        Free(envelope);
        return nullptr;
    }
    return envelope;
}

HRESULT HvEnvelopeSet_Add(tHVENVELOPESET* set, tHVENVELOPE* envelope, int position) {
    if (!set || !envelope) return E_POINTER;
    if (HvEnvelopeSet_FindByType(set, envelope->type)) return 1;
    if (!set->envelopes) {
        set->envelopes = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        if (!set->envelopes) return E_OUTOFMEMORY;
        HRESULT hr = HvList_CreatePtrList(set->envelopes, 4, 4);
        if (FAILED(hr)) {
            HvMem_Free(set->envelopes);
            set->envelopes = nullptr;
            return hr;
        }
    }
    HRESULT hr = HvList_InsertList(set->envelopes, position, &envelope, 1);
    if (FAILED(hr)) return hr;
    envelope->set = set;
    HvEnvelopeSet_BumpChangeCount(set);
    return S_OK;
}

HRESULT HvEnvelopeSet_AddNew(tHVENVELOPESET* set, int64_t ownerStart, int64_t ownerLength, double minimum,
                             double maximum, double neutral, int type, int count,
                             const tHVENVELOPE_PT* points) {
    if (!set) return E_POINTER;
    tHVENVELOPE* envelope = HvEnvelope_Create(type, minimum, maximum, neutral, nullptr);
    if (!envelope) return E_OUTOFMEMORY;
    if (count > 0 && points && FAILED(HvList_InsertList(&envelope->points, -1, points, count))) {
        Free(envelope);
        return E_OUTOFMEMORY;
    }
    set->ownerStart = ownerStart;
    set->ownerLength = ownerLength;
    HRESULT hr = HvEnvelopeSet_Add(set, envelope, -1);
    if (hr != S_OK) Free(envelope);
    return hr;
}

tHVENVELOPE* HvEnvelopeSet_FindByType(const tHVENVELOPESET* set, int type) {
    if (!set || !set->envelopes) return nullptr;
    for (int i = 0; i < set->envelopes->nItems; ++i)
        if (Items(set)[i]->type == type) return Items(set)[i];
    return nullptr;
}

void HvEnvelope_Release(tHVENVELOPE* envelope) {
    if (!envelope) return;
    tHVENVELOPESET* set = envelope->set;
    int at = IndexOf(set, envelope);
    if (at >= 0) {
        HvList_DeleteList(set->envelopes, at, 1, 0);
        HvEnvelopeSet_BumpChangeCount(set);
    }
    Free(envelope);
}

int HvEnvelopeSet_RemoveByType(tHVENVELOPESET* set, void*, int type) {
    tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(set, type);
    if (!envelope) return 0;
    HvEnvelope_Release(envelope);
    return 1;
}

void HvEnvelopeSet_RemoveAll(tHVENVELOPESET* set) {
    if (!set || !set->envelopes) return;
    for (int i = set->envelopes->nItems - 1; i >= 0; --i) Free(Items(set)[i]);
    HvList_Destroy(set->envelopes);
    HvMem_Free(set->envelopes);
    set->envelopes = nullptr;
    HvEnvelopeSet_BumpChangeCount(set);
}

void HvEnvelopeSet_BumpChangeCount(tHVENVELOPESET* set) {
    if (!set) return;
    int32_t next = static_cast<int32_t>(static_cast<uint32_t>(set->changeCount) + 1u);
    set->changeCount = next > 1 ? next : 1;
}

void HvEnvelope_SetFxIdentity(tHVENVELOPE* envelope, uint32_t paramIndex, int32_t plugInIndex,
                              const GUID& plugInClass) {
    if (!envelope) return;
    envelope->paramIndex = paramIndex;
    envelope->plugInIndex = plugInIndex;
    envelope->plugInClass = plugInClass;
}

int HvEnvelope_InsertPointSorted(tHVENVELOPE* envelope, const tHVENVELOPE_PT& point) {
    if (!envelope) return -1;
    auto* points = reinterpret_cast<const tHVENVELOPE_PT*>(envelope->points.pItems);
    int lo = 0, hi = envelope->points.nItems;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (points[mid].time <= point.time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return SUCCEEDED(HvList_InsertList(&envelope->points, lo, &point, 1)) ? lo : -1;
}

int HvEnvelopeSet_GetCount(const tHVENVELOPESET* set) {
    return set && set->envelopes ? set->envelopes->nItems : 0;
}

double HvEnvelope_CurveValue(int curve, double from, double to, double u) {
    double d = to - from;
    switch (curve) {
        case kHvCurveHold:
            return from;
        case kHvCurveFast:
            return to - d * (1 - u) * (1 - u);
        case kHvCurveSlow:
            return from + d * u * u;
        case kHvCurveSmooth:
            return from + d * (3 * u * u - 2 * u * u * u);
        case kHvCurveSharp:
            return from + d * (3 * u - 6 * u * u + 4 * u * u * u);
        default:
            return from + d * u;
    }
}

double HvEnvelope_GetValueAt(const tHVENVELOPE* envelope, int64_t time, int64_t, int) {
    if (!envelope || envelope->points.nItems == 0) return envelope ? envelope->neutral : 0.0;
    auto* points = reinterpret_cast<const tHVENVELOPE_PT*>(envelope->points.pItems);
    int n = envelope->points.nItems;
    if (time <= points[0].time) return points[0].value;
    for (int i = 0; i + 1 < n; ++i) {
        const tHVENVELOPE_PT& a = points[i];
        const tHVENVELOPE_PT& b = points[i + 1];
        if (time < b.time) {
            double f = double(b.time - a.time);
            double u = f > 0 ? double(time - a.time) / f : 1.0;
            return HvEnvelope_CurveValue(a.curve, a.value, b.value, u);
        }
    }
    return points[n - 1].value;
}
