// The envelope record: creation, the two point buffers, batches and sorting.
#include "audio/envelope.h"
#include "audio/envelope_fx.h"
#include "audio/envelope_types.h"

#include "hvcore/hvmem.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kStep = 1024;
constexpr uint32_t kPointListFlags = 0x40000004;

uint32_t RoundedCapacity(int64_t points) {
    return static_cast<uint32_t>((points / kStep + 1) * kStep);
}

HRESULT CreatePointList(tHVLIST** out, int capacity) {
    auto* list = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!list) return E_OUTOFMEMORY;
    HRESULT hr = HvList_CreateExZ(list, sizeof(tHVENVELOPE_PT), capacity, kStep, kPointListFlags, nullptr, 0,
                                  nullptr);
    if (SUCCEEDED(hr)) hr = HvList_ReserveItems(list, capacity);
    if (FAILED(hr)) {
        HvList_Destroy(list);
        HvMem_Free(list);
        return hr;
    }
    *out = list;
    return S_OK;
}

tHVENVELOPE_PT DefaultPoint(const tHVENVELOPE* envelope) {
    tHVENVELOPE_PT point{};
    point.value = envelope->neutral;
    point.curve = envelope->defaultCurve;
    return point;
}

// Makes the other buffer the working one with room for the read list and `added` more points, and copies the
// read list into it.
HRESULT SwitchBuffers(tHVENVELOPE* envelope, int added) {
    const int other = 1 - envelope->workingIndex;
    tHVLIST* buffer = envelope->buffers[other];
    const int count = envelope->read->nItems;
    const uint32_t capacity = RoundedCapacity(int64_t(added) + count);
    HvList_DeleteList(buffer, 0, -1, 0);
    HRESULT hr = HvList_ArrayForceItemCount(buffer, int(capacity), 0);
    if (SUCCEEDED(hr)) hr = HvList_ArrayForceItemCount(buffer, 0, 0);
    if (SUCCEEDED(hr)) hr = HvList_InsertList(buffer, 0, envelope->read->pItems, count);
    if (FAILED(hr)) return hr;
    envelope->capacity[other] = capacity;
    envelope->workingIndex = other;
    envelope->working = buffer;
    return S_OK;
}

void PartitionSort(tHVENVELOPE_PT* p, int lo, int hi) {
    while (lo < hi) {
        const int64_t pivot = p[hi].time;
        int i = lo;
        for (int j = lo; j < hi; ++j)
            if (p[j].time < pivot) std::swap(p[i++], p[j]);
        std::swap(p[i], p[hi]);
        // Recurse into the smaller side so that the stack stays logarithmic.
        if (i - lo < hi - i) {
            PartitionSort(p, lo, i - 1);
            lo = i + 1;
        } else {
            PartitionSort(p, i + 1, hi);
            hi = i - 1;
        }
    }
}

} // namespace

HRESULT HvEnvelope_Create(tHVENVELOPE** out, double minimum, double maximum, double neutral, int type, int count,
                          const tHVENVELOPE_PT* points) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* envelope = static_cast<tHVENVELOPE*>(HvMem_AllocZ(sizeof(tHVENVELOPE)));
    if (!envelope) return E_OUTOFMEMORY;
    InitializeCriticalSection(&envelope->lock);
    HRESULT hr = CreatePointList(&envelope->buffers[0], std::max(count, kStep));
    if (SUCCEEDED(hr)) hr = CreatePointList(&envelope->buffers[1], kStep);
    if (FAILED(hr)) {
        HvEnvelope_FreeNow(envelope);
        return hr;
    }
    // Both recorded capacities start at one step, also when the first buffer was made larger.
    envelope->capacity[0] = envelope->capacity[1] = kStep;
    envelope->working = envelope->read = envelope->buffers[0];
    envelope->kind = HVENVELOPE_KIND;
    envelope->minimum = static_cast<float>(minimum);
    envelope->maximum = static_cast<float>(maximum);
    envelope->neutral = static_cast<float>(neutral);
    envelope->type = type;
    envelope->plugInIndex = -1;
    // The mute envelope switches: enumeration information of its own, jumps only.
    envelope->paramDataType = type == HVENV_MUTE ? 3 : 4;
    envelope->curveCaps = type == HVENV_MUTE ? 1 : 0;
    envelope->defaultCurve = Envelope_DefaultCurveForType(type);
    envelope->midiNextTime = INT64_MAX;
    if (points && count > 0)
        hr = HvList_InsertList(envelope->working, 0, points, count);
    else
        HvEnvelope_ResetPoints(envelope);
    if (FAILED(hr) || HvEnvelope_PointCount(envelope) < 1) {
        HvEnvelope_FreeNow(envelope);
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    }
    *out = envelope;
    return S_OK;
}

void HvEnvelope_ResetPoints(tHVENVELOPE* envelope) {
    if (!envelope) return;
    const int spare = 1 - envelope->workingIndex;
    tHVLIST* buffer = envelope->buffers[spare];
    HvList_DeleteList(buffer, 0, -1, 0);
    const tHVENVELOPE_PT point = DefaultPoint(envelope);
    // The spare buffer always has room for one step of points, so this insertion cannot fail.
    HvList_InsertList(buffer, 0, &point, 1);
    envelope->capacity[spare] = kStep;
    envelope->working = buffer;
    envelope->workingIndex = envelope->readIndex = spare;
    EnterCriticalSection(&envelope->lock);
    envelope->read = buffer;
    LeaveCriticalSection(&envelope->lock);
}

void HvEnvelope_BeginBatch(tHVENVELOPE* envelope) {
    if (!envelope) return;
    if (envelope->batchDepth == 0) envelope->batchSwitched = 0;
    envelope->batchDepth = envelope->batchDepth == INT32_MAX ? 1 : envelope->batchDepth + 1;
}

void HvEnvelope_EndBatch(tHVENVELOPE* envelope) {
    if (!envelope || envelope->batchDepth <= 0) return;
    if (--envelope->batchDepth == 0) HvEnvelope_Publish(envelope);
}

void HvEnvelopeSet_BeginBatch(tHVENVELOPESET* set) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) HvEnvelope_BeginBatch(HvEnvelopeSet_GetAt(set, i));
}

void HvEnvelopeSet_EndBatch(tHVENVELOPESET* set) {
    for (int i = 0; i < HvEnvelopeSet_GetCount(set); ++i) HvEnvelope_EndBatch(HvEnvelopeSet_GetAt(set, i));
}

bool HvEnvelope_NeedsGrowth(const tHVENVELOPE* envelope, int added) {
    const int64_t needed = int64_t(HvEnvelope_PointCount(envelope)) + added;
    return envelope->capacity[envelope->workingIndex] < RoundedCapacity(needed);
}

bool HvEnvelope_PrepareGrowth(tHVENVELOPE* envelope, int added) {
    if (!envelope || !HvEnvelope_NeedsGrowth(envelope, added)) return false;
    if (envelope->batchDepth <= 0 || !envelope->batchSwitched) {
        if (FAILED(SwitchBuffers(envelope, added))) return false;
        if (envelope->batchDepth > 0) envelope->batchSwitched = 1;
        return true;
    }
    // The batch already works in the unpublished buffer: it may grow in place.
    const int64_t needed = int64_t(HvEnvelope_PointCount(envelope)) + added;
    uint32_t& capacity = envelope->capacity[envelope->workingIndex];
    const int64_t grow = (needed + kStep) / kStep * kStep - capacity + kStep;
    if (SUCCEEDED(HvList_ReserveItems(envelope->working, int(capacity + grow)))) capacity += uint32_t(grow);
    return true;
}

void HvEnvelope_Publish(tHVENVELOPE* envelope) {
    envelope->readIndex = envelope->workingIndex;
    EnterCriticalSection(&envelope->lock);
    envelope->read = envelope->buffers[envelope->readIndex];
    LeaveCriticalSection(&envelope->lock);
}

void HvEnvelope_PublishIfSwitched(tHVENVELOPE* envelope, bool switched) {
    if (switched && envelope->batchDepth <= 0) HvEnvelope_Publish(envelope);
}

void HvEnvelope_SortPoints(tHVENVELOPE* envelope) {
    if (!envelope) return;
    tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
    const int n = HvEnvelope_PointCount(envelope);
    // A run of equal times becomes consecutive times: 5, 5, 5 gives 5, 6, 7.
    int64_t previous = n ? p[0].time : 0;
    for (int i = 1; i < n; ++i) {
        const int64_t original = p[i].time;
        if (original == previous) p[i].time = p[i - 1].time + 1;
        previous = original;
    }
    PartitionSort(p, 0, n - 1);
}

bool HvEnvelope_IsDiscrete(tHVENVELOPE* envelope) {
    if (!envelope) return false;
    if (envelope->type == HVENV_MUTE) return true;
    if (!HvEnvelope_IsFxParam(envelope->type)) return false;
    if (!envelope->paramInfoValid) HvEnvelope_RefreshParamInfo(envelope);
    return (envelope->paramDataType == 2 || envelope->paramDataType == 3) && envelope->curveCaps == 1;
}

bool HvEnvelope_IsPanFamily(int type) {
    return type == HVENV_PAN || type == HVENV_SURROUND_FRONTBACK || type == HVENV_SURROUND_SMOOTHNESS ||
           type == HVENV_SURROUND_CENTER;
}

bool HvEnvelope_IsFxParam(int type) {
    return type >= HVENV_FXPARAM_FIRST && type <= HVENV_FXPARAM_LAST;
}

bool HvEnvelope_IsGainLike(const tHVENVELOPE* envelope) {
    const int t = envelope->type;
    if (t == HVENV_VOLUME || (t >= HVENV_BUSSEND_FIRST && t <= HVENV_BUSSEND_LAST) ||
        (t >= HVENV_FXSEND_FIRST && t <= HVENV_FXSEND_LAST))
        return true;
    return HvEnvelope_IsFxParam(t) && (envelope->flags & HVENVELOPE_F_GAINLIKE);
}

uint8_t HvEnvelope_GetPointMark(const tHVENVELOPE* envelope, int index) {
    return envelope && envelope->pointMarks && index >= 0 ? envelope->pointMarks[index] : 0;
}
