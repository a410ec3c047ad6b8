#include "project/envelopeio.h"

#include "audio/envelope_fx.h"
#include "hvcore/hvresult.h"
#include "project/persist/stream_text.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kSetSize = sizeof(HVENVSETRECORD);
constexpr uint32_t kSetSizeOld = 64;
constexpr uint32_t kEnvelopeSize = sizeof(HVENVELOPERECORD);
constexpr uint32_t kOldEnvelopeSize = sizeof(HVENVELOPERECORDOLD);
constexpr int kPointBatch = 128;

// Adds a freshly read envelope: the set keeps one envelope per type, and the one it keeps takes the stored
// effect-parameter identity.
HRESULT AddToSet(tHVENVELOPESET* set, tHVENVELOPE* envelope, uint32_t paramIndex, int32_t plugInIndex,
                 const GUID& plugInClass, bool withIdentity) {
    HRESULT hr = HvEnvelopeSet_Insert(set, envelope, -1);
    if (withIdentity)
        if (tHVENVELOPE* kept = HvEnvelopeSet_FindByType(set, envelope->type))
            HvEnvelope_BindToPlugIn(kept, paramIndex, plugInIndex, plugInClass);
    if (hr != S_OK) HvEnvelope_FreeNow(envelope);
    return hr;
}

// An envelope of the points read, in time order (points of equal time keep their stored order).
HRESULT CreateWith(int type, uint32_t flags, float minimum, float maximum, float neutral,
                   std::vector<tHVENVELOPE_PT>* points, tHVENVELOPE** out) {
    std::stable_sort(points->begin(), points->end(),
                     [](const tHVENVELOPE_PT& a, const tHVENVELOPE_PT& b) { return a.time < b.time; });
    HRESULT hr = HvEnvelope_Create(out, minimum, maximum, neutral, type, int(points->size()), points->data());
    if (FAILED(hr)) return hr;
    (*out)->flags = flags;
    return S_OK;
}

// Reads count points in batches: a hostile count costs only the bytes that are really there.
template <class Record>
HRESULT ReadPoints(IStream* stream, int32_t count, std::vector<tHVENVELOPE_PT>* points, bool withFlags) {
    Record batch[kPointBatch];
    for (int32_t i = 0; i < count;) {
        int n = std::min(count - i, kPointBatch);
        HRESULT hr = IStream_ReadExact(stream, batch, static_cast<uint32_t>(n * sizeof(Record)));
        if (FAILED(hr)) return hr;
        try {
            for (int k = 0; k < n; ++k) {
                tHVENVELOPE_PT point{};
                point.time = batch[k].time;
                point.value = batch[k].value;
                point.curve = batch[k].curve;
                if constexpr (sizeof(Record) == sizeof(HVENVPOINTRECORD))
                    if (withFlags) point.flags = batch[k].flags & HVENVPT_F_PINNED;
                points->push_back(point);
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        i += n;
    }
    return S_OK;
}

} // namespace

HRESULT HvEnvelopeSet_Write(const tHVENVELOPESET* set, IStream* stream, uint32_t deep) {
    if (!set) return E_POINTER;
    HVENVSETRECORD header{};
    header.size = kSetSize;
    header.ownerStart = set->ownerStart;
    header.ownerLength = set->ownerLength;
    std::copy(set->viewRect, set->viewRect + 4, header.viewRect);
    header.viewStart = set->viewStart;
    header.viewSpan = set->viewSpan;
    header.selectedEnvelope = set->selectedEnvelope;
    header.hotEnvelope = set->hotEnvelope;
    header.changeCount = set->changeCount;
    header.fxFilter = set->fxFilter;
    HRESULT hr = IStream_WriteExact(stream, &header, sizeof header);
    if (FAILED(hr) || !deep) return hr;
    int count = HvEnvelopeSet_GetCount(set);
    hr = Stream_WriteInt32(stream, count);
    for (int i = 0; i < count && SUCCEEDED(hr); ++i)
        hr = HvEnvelope_Write(reinterpret_cast<tHVENVELOPE**>(set->envelopes->pItems)[i], stream, deep);
    return hr;
}

HRESULT HvEnvelopeSet_Read(IStream* stream, uint32_t deep, HVPROJECT* project, tHVENVELOPESET* set,
                           void* owner) {
    if (!set) return E_POINTER;
    HvEnvelopeSet_RemoveAll(set);
    HvEnvelopeSet_Init(set, owner);
    uint32_t size = IStream_PeekUInt32(stream);
    if (size != kSetSize && size != kSetSizeOld) return S_OK;
    HVENVSETRECORD header{};
    HRESULT hr = IStream_ReadExact(stream, &header, size);
    if (FAILED(hr)) return hr;
    set->changeCount = 1;
    set->ownerStart = header.ownerStart;
    set->ownerLength = header.ownerLength;
    std::copy(header.viewRect, header.viewRect + 4, set->viewRect);
    set->viewStart = header.viewStart;
    set->viewSpan = header.viewSpan;
    set->selectedEnvelope = header.selectedEnvelope;
    set->hotEnvelope = header.hotEnvelope;
    set->fxFilter = header.fxFilter;
    if (deep) {
        int32_t count = 0;
        hr = Stream_ReadInt32(stream, &count);
        for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i) hr = HvEnvelope_Read(stream, deep, project, set);
    }
    // The count of the stored set, whatever the additions made of it (0 for the 64-byte form).
    set->changeCount = size == kSetSize ? header.changeCount : 0;
    return FAILED(hr) ? hr : S_OK;
}

HRESULT HvEnvelope_Write(const tHVENVELOPE* envelope, IStream* stream, uint32_t) {
    if (!envelope) return E_POINTER;
    int count = HvEnvelope_PointCount(envelope);
    if (count < 1) return E_UNEXPECTED;
    HVENVELOPERECORD header{};
    header.size = kEnvelopeSize;
    header.flags = envelope->flags;
    header.type = envelope->type;
    header.minimum = envelope->minimum;
    header.maximum = envelope->maximum;
    header.neutral = envelope->neutral;
    header.pointCount = count;
    header.paramIndex = envelope->paramIndex;
    header.plugInIndex = envelope->plugInIndex;
    header.plugInClass = envelope->plugInClass;
    header.pointSize = sizeof(HVENVPOINTRECORD);
    HRESULT hr = IStream_WriteExact(stream, &header, sizeof header);
    HVENVPOINTRECORD batch[kPointBatch];
    for (int i = 0; i < count && SUCCEEDED(hr);) {
        int n = std::min(count - i, kPointBatch);
        for (int k = 0; k < n; ++k) {
            const tHVENVELOPE_PT& p = HvEnvelope_Points(envelope)[i + k];
            batch[k] = HVENVPOINTRECORD{p.time, p.value, p.curve, p.flags & HVENVPT_F_PINNED, 0};
        }
        hr = IStream_WriteExact(stream, batch, static_cast<uint32_t>(n * sizeof(HVENVPOINTRECORD)));
        i += n;
    }
    return hr;
}

HRESULT HvEnvelope_Read(IStream* stream, uint32_t, HVPROJECT* project, tHVENVELOPESET* set) {
    if (!set) return E_POINTER;
    uint32_t size = IStream_PeekUInt32(stream);
    if (size <= kOldEnvelopeSize) return HvEnvelope_ReadOld(stream, project, set);
    HVENVELOPERECORD header{};
    HRESULT hr = Record_ReadHeader(stream, &header, sizeof header, size);
    if (FAILED(hr)) return hr;
    // No writer stores an envelope without points.
    if (header.pointCount < 1) return HV_E_READ;

    std::vector<tHVENVELOPE_PT> points;
    hr = ReadPoints<HVENVPOINTRECORD>(stream, header.pointCount, &points, true);
    tHVENVELOPE* envelope = nullptr;
    if (SUCCEEDED(hr))
        hr = CreateWith(header.type, header.flags, header.minimum, header.maximum, header.neutral, &points, &envelope);
    if (FAILED(hr)) return hr;
    return AddToSet(set, envelope, header.paramIndex, header.plugInIndex, header.plugInClass, true);
}

HRESULT HvEnvelope_ReadOld(IStream* stream, HVPROJECT*, tHVENVELOPESET* set) {
    if (!set) return E_POINTER;
    HVENVELOPERECORDOLD header{};
    HRESULT hr = IStream_ReadExact(stream, &header, sizeof header);
    if (FAILED(hr)) return hr;
    if (header.pointCount < 1) return HV_E_READ;
    std::vector<tHVENVELOPE_PT> points(1);
    points[0].time = header.firstTime;
    points[0].value = header.firstValue;
    points[0].curve = header.firstCurve;
    hr = ReadPoints<HVENVPOINTRECORDOLD>(stream, header.pointCount - 1, &points, false);
    tHVENVELOPE* envelope = nullptr;
    if (SUCCEEDED(hr))
        hr = CreateWith(header.type, header.flags, header.minimum, header.maximum, header.neutral, &points, &envelope);
    if (FAILED(hr)) return hr;
    return AddToSet(set, envelope, 0, -1, GUID{}, false);
}
