#include "video2/render/slicebuild/slicebuild.h"

#include "audio/automation.h"
#include "project/project.h"
#include "video2/render/renderkeys.h"
#include "video2/render/teardown.h"
#include "video2/render/temporalacc.h"
#include "video2/render/imagepool/framekey.h"

#include <cmath>

namespace {

HvRenderSlice* PlanSlice(tHVLIST* list, int i) {
    return reinterpret_cast<HvRenderSlice*>(list->pItems) + i;
}

HvRenderSlice* AppendSlice(tHVLIST* list) {
    return static_cast<HvRenderSlice*>(HvList_AllocItem(list));
}

} // namespace

int HvRenderSlice_GetMotionBlur(HVPROJECT* project, const HvRenderDescription* d, int64_t time, double* length,
                                int32_t* supersamples) {
    double l = 0;
    int32_t s = 1;
    if (d->quality >= 2 && !(d->options & HVRENDER_OPT_NOVIDEOBUS) && project && project->videoBusAutomation) {
        l = project->videoBusAutomation->GetParamValueAt(25, 0, time);
        s = int32_t(std::nearbyint(project->videoBusAutomation->GetParamValueAt(26, 0, time) + 0.000000015));
    }
    if (length) *length = l;
    if (supersamples) *supersamples = s;
    return l != 0 || s > 1;
}

HRESULT HvRenderSlice_PlanFields(tHVLIST* list, HVPROJECT* project, const HvRenderDescription* d, int64_t n,
                                 int tryDirect, int applyOutputLevel, const HvRenderSelection* selection,
                                 int fieldsSeparately, int32_t firstKind, int32_t secondKind) {
    for (int field = 0; field < (fieldsSeparately ? 2 : 1); ++field) {
        HvRenderSlice* slice = AppendSlice(list);
        if (!slice) return E_OUTOFMEMORY;
        const int32_t kind = field == 0 ? firstKind : secondKind;
        const HRESULT hr = HvRenderSlice_Build(slice, project, d, n, n, kind, field, tryDirect, applyOutputLevel,
                                               selection);
        if (FAILED(hr)) return hr;
        slice->kind = kind;
    }
    return S_OK;
}

int HvRenderSlice_SettleKinds(tHVLIST* list, int fields, int32_t firstKind, int32_t secondKind) {
    const int n = list->nItems;
    if (n == 1) return 1;
    if (fields && n == 2) {
        HvRenderSlice* a = PlanSlice(list, 0);
        HvRenderSlice* b = PlanSlice(list, 1);
        IHash* ka = HvRenderSlice_GetKey(a);
        IHash* kb = HvRenderSlice_GetKey(b);
        if (ka && kb && ka->Compare(kb) == 0 && a->timeVarying == 0 && b->timeVarying == 0) {
            a->kind = HVSLICE_WHOLE;
            b->skip = 1;
        } else {
            a->kind = firstKind;
            b->kind = secondKind;
        }
        return 1;
    }
    for (int i = 0; i < n; ++i) PlanSlice(list, i)->kind = fields ? HVSLICE_SUBFRAME : firstKind;
    return 1;
}

HRESULT HvRenderSlice_PlanFrame(HVPROJECT* project, const HvRenderDescription* description, int64_t n, tHVLIST* list,
                                HvTemporalAcc* acc0, HvTemporalAcc* acc1, int tryDirect, int applyOutputLevel,
                                const HvRenderSelection* selection) {
    HvRenderDescription d = *description;
    const double r = d.frame.frameRate;
    if (!(r > 0) || !list) return E_INVALIDARG;
    const int64_t t0 = HvFrame_ToNanotime(n, r);
    const int64_t t1 = t0 + HvFrame_ToNanotime(1, r) / 2;
    const bool rotated = d.rotation == 1 || d.rotation == 3;
    const SIZE size{rotated ? d.height : d.width, rotated ? d.width : d.height};
    for (int i = 0; i < list->nItems; ++i) HvRenderSlice_Release(PlanSlice(list, i));
    HvList_ArrayForceItemCount(list, 0, 0);
    double length = 0;
    int32_t samples = 1;
    HvRenderSlice_GetMotionBlur(project, &d, t0, &length, &samples);
    const bool fields = (d.frame.fieldOrder == 1 || d.frame.fieldOrder == 2) && d.fieldsA == 1 && d.fieldsB == 1 &&
                        d.quality >= 3;
    int32_t first, second = HVSLICE_FIELD_FIRST;
    if (fields) {
        first = d.frame.fieldOrder == 1 ? HVSLICE_FIELD_FIRST : HVSLICE_FIELD_OTHER;
        second = d.frame.fieldOrder == 1 ? HVSLICE_FIELD_OTHER : HVSLICE_FIELD_FIRST;
    } else {
        first = d.quality >= 3 ? HVSLICE_WHOLE_HQ : HVSLICE_WHOLE;
    }
    const bool accumulate = applyOutputLevel && (length != 0 || samples > 1) && (length > 1.02 / r || samples >= 2);
    if (!accumulate) {
        const HRESULT hr = HvRenderSlice_PlanFields(list, project, &d, n, tryDirect, applyOutputLevel, selection,
                                                    fields ? 1 : 0, first, second);
        if (FAILED(hr)) return hr;
        HvRenderSlice_SettleKinds(list, fields ? 1 : 0, first, second);
        return S_OK;
    }
    if (!acc0) return E_POINTER;
    const int32_t type = d.motionBlurType >= 0 && d.motionBlurType <= 5 ? d.motionBlurType : 0;
    const double window = length > 1 / r ? length : 1 / r;
    if (fields && samples < 2) samples = 2;
    double rate = r;
    int64_t s0 = n;
    if (samples > 1) {
        rate = samples * r;
        d.frame.frameRate = rate;
        s0 = HvNanotime_ToFrame(t0, rate);
    }
    int64_t lo = 0, hi = 0;
    HvTemporalAcc_Setup(acc0, type, window, rate);
    HvTemporalAcc_GetRange(acc0, t0, &lo, &hi);
    HvTemporalAcc_Prepare(acc0, size, t0);
    if (fields && acc1) {
        int64_t lo1 = 0, hi1 = 0;
        HvTemporalAcc_Setup(acc1, type, window, rate);
        HvTemporalAcc_GetRange(acc1, t1, &lo1, &hi1);
        HvTemporalAcc_Prepare(acc1, size, t1);
        hi = hi1;
    }
    for (int64_t i = std::max<int64_t>(lo, 0); i <= hi; ++i) {
        HvRenderSlice* slice = AppendSlice(list);
        if (!slice) return E_OUTOFMEMORY;
        const HRESULT hr = HvRenderSlice_Build(slice, project, &d, i, s0, HVSLICE_SUBFRAME, 0, 0, applyOutputLevel,
                                               selection);
        if (FAILED(hr)) return hr;
        slice->kind = HVSLICE_SUBFRAME;
        slice->frameNumber = i;
    }
    HvRenderSlice_SettleKinds(list, fields ? 1 : 0, first, second);
    return S_OK;
}
