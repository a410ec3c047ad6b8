// Effect-parameter envelopes: binding, parameter information and value texts.
#include "audio/envelope_fx.h"
#include "audio/envelope_hooks.h"
#include "audio/envelope_types.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"

#include <medparam.h>
#include <strmif.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

constexpr UINT kIdsPlugInNotRegistered = 16882;

bool IsNullGuid(const GUID& g) {
    static const GUID none{};
    return IsEqualGUID(g, none);
}

template <class T> void ReleaseAndClear(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

void CopyText(wchar_t* dst, int room, const wchar_t* src) {
    int i = 0;
    for (; src && src[i] && i < room - 1; ++i) dst[i] = src[i];
    dst[i] = 0;
}

void FillPlugInName(tHVENVELOPE* envelope) {
    const EnvelopeHooks& h = HvEnvelope_Hooks();
    if (h.plugInName && h.plugInName(envelope->plugInName, &envelope->plugInClass, 64)) return;
    if (!HvLoadString(HvLang_GetCurrent(), kIdsPlugInNotRegistered, envelope->plugInName, 64))
        CopyText(envelope->plugInName, 64, L"");
}

// The names of an enumeration from the plug-in's text block: label, unit, then one name a value.
void ReadItemNames(tHVENVELOPE* envelope, IMediaParamInfo* info) {
    WCHAR* block = nullptr;
    if (FAILED(info->GetParamText(envelope->paramIndex, &block)) || !block) return;
    if (envelope->itemNames) {
        HvList_Destroy(envelope->itemNames);
    } else {
        envelope->itemNames = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    }
    if (envelope->itemNames &&
        SUCCEEDED(HvList_CreateExZ(envelope->itemNames, 64, 8, 8, 0x40000002, nullptr, 0, nullptr))) {
        const WCHAR* s = block;
        for (int skip = 0; skip < 2; ++skip) s += wcslen(s) + 1;
        const int count = int(envelope->maximum) - int(envelope->minimum) + 1;
        for (int i = 0; i < count && *s; ++i, s += wcslen(s) + 1) {
            wchar_t name[32] = {};
            CopyText(name, 32, s);
            for (wchar_t& c : name)
                if (c && !iswprint(c)) {
                    c = 0;
                    break;
                }
            HvList_InsertList(envelope->itemNames, -1, name, 1);
        }
    }
    CoTaskMemFree(block);
}

bool ClassIs(bool (*query)(GUID*), const GUID& cls) {
    GUID g{};
    return query && query(&g) && IsEqualGUID(g, cls);
}

} // namespace

void HvEnvelope_BindToPlugIn(tHVENVELOPE* envelope, uint32_t paramIndex, int32_t plugInIndex, const GUID& cls) {
    if (!envelope) return;
    envelope->paramIndex = paramIndex;
    envelope->plugInIndex = plugInIndex;
    envelope->plugInClass = cls;
    HvEnvelope_RefreshParamInfo(envelope);
}

void HvEnvelope_RefreshParamInfo(tHVENVELOPE* envelope) {
    if (!envelope || IsNullGuid(envelope->plugInClass)) return;
    FillPlugInName(envelope);
    IBaseFilter* filter = nullptr;
    HRESULT status = HvEnvelope_GetPlugInFilter(envelope, &filter);
    if (SUCCEEDED(status)) {
        CLSID cls{};
        status = filter->GetClassID(&cls);
        if (SUCCEEDED(status) && !IsEqualGUID(cls, envelope->plugInClass)) status = E_FAIL;
        if (SUCCEEDED(status)) {
            IMediaParamInfo* info = nullptr;
            status = filter->QueryInterface(IID_IMediaParamInfo, reinterpret_cast<void**>(&info));
            if (SUCCEEDED(status)) {
                MP_PARAMINFO pi{};
                if (SUCCEEDED(info->GetParamInfo(envelope->paramIndex, &pi))) {
                    envelope->paramDataType = int32_t(pi.mpType);
                    envelope->curveCaps = int32_t(pi.mopCaps);
                    if ((pi.mpType == MPT_BOOL || pi.mpType == MPT_ENUM) && pi.mopCaps == 1)
                        envelope->defaultCurve = kHvCurveHold;
                    CopyText(envelope->paramLabel, 32, pi.szLabel);
                    CopyText(envelope->paramUnit, 32, pi.szUnitText);
                }
                if (envelope->paramDataType == MPT_ENUM) ReadItemNames(envelope, info);
                ReleaseAndClear(info);
            }
        }
        ReleaseAndClear(filter);
        if (SUCCEEDED(status) && envelope->paramIndex == 0) {
            const EnvelopeHooks& h = HvEnvelope_Hooks();
            if (ClassIs(h.volumePlugInClass, envelope->plugInClass))
                envelope->flags |= HVENVELOPE_F_GAINLIKE;
            else if (ClassIs(h.panPlugInClass, envelope->plugInClass))
                envelope->flags |= HVENVELOPE_F_PANLIKE;
        }
    }
    envelope->paramInfoValid = status == S_OK;
}

HRESULT HvEnvelope_GetPlugInFilter(const tHVENVELOPE* envelope, IBaseFilter** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!envelope || !envelope->set || !envelope->set->owner) return E_FAIL;
    const int kind = HvEnvelopeSet_OwnerKind(envelope->set);
    if (kind != HVENVOWNER_TRACK && kind != HVENVOWNER_BUS) return E_FAIL;
    const EnvelopeHooks& h = HvEnvelope_Hooks();
    if (!h.ownerFxGraph) return E_FAIL;
    IUnknown* graphObject = nullptr;
    HRESULT hr = h.ownerFxGraph(envelope->set, &graphObject);
    if (FAILED(hr) || !graphObject) return FAILED(hr) ? hr : E_FAIL;
    IFilterGraph* graph = nullptr;
    IEnumFilters* filters = nullptr;
    hr = graphObject->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&graph));
    if (SUCCEEDED(hr)) hr = graph->EnumFilters(&filters);
    HRESULT result = E_FAIL;
    if (SUCCEEDED(hr)) {
        IBaseFilter* f = nullptr;
        for (int position = 0; filters->Next(1, &f, nullptr) == S_OK; ++position) {
            if (position == envelope->plugInIndex)
                result = f->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(out));
            ReleaseAndClear(f);
            if (position == envelope->plugInIndex) break;
        }
    } else {
        result = hr;
    }
    ReleaseAndClear(filters);
    ReleaseAndClear(graph);
    ReleaseAndClear(graphObject);
    return result;
}

void HvEnvelope_GetParamValueText(tHVENVELOPE* envelope, double value, wchar_t* text, int size) {
    if (!envelope || !text || size <= 0) return;
    if (!envelope->paramInfoValid) HvEnvelope_RefreshParamInfo(envelope);
    const wchar_t* unit = envelope->paramUnit;
    switch (envelope->paramDataType) {
        case 0:
            HvPrintF(text, size, L"%d %s", int(value), unit);
            break;
        case 1:
            HvPrintF(text, size, L"$.3f %s", value, unit);
            break;
        case 2:
            CopyText(text, size, int(value) != 0 ? L"TRUE" : L"FALSE");
            break;
        case 3: {
            const int item = int(value) - int(envelope->minimum);
            if (envelope->itemNames && item >= 0 && item < envelope->itemNames->nItems)
                HvPrintF(text, size, L"%s %s",
                         reinterpret_cast<const wchar_t*>(HvList_GetItem(envelope->itemNames, item)), unit);
            else
                HvPrintF(text, size, L"%d %s", int(value), unit);
            break;
        }
        default:
            text[0] = 0;
    }
}

HRESULT HvEnvelope_CheckTemplateCurves(const tHVENVELOPE* envelope, const tHVENVELOPE* templ) {
    if (!HvEnvelope_IsFxParam(templ->type) || templ->curveCaps != 1 || templ->paramDataType == 1) return S_OK;
    for (int i = 0; i < HvEnvelope_PointCount(envelope); ++i)
        if (HvEnvelope_Points(envelope)[i].curve != kHvCurveHold) return E_FAIL;
    return S_OK;
}

HRESULT HvEnvelope_TakeTypeAndRange(tHVENVELOPE* envelope, const tHVENVELOPE* templ) {
    if (!envelope || !templ) return E_POINTER;
    const bool fx = HvEnvelope_IsFxParam(templ->type);
    if (templ->type == envelope->type && !fx) return 1;
    if (fx) {
        HRESULT hr = HvEnvelope_CheckTemplateCurves(envelope, templ);
        if (FAILED(hr)) return hr;
    }
    const float range = envelope->maximum - envelope->minimum;
    if ((templ->minimum != envelope->minimum || templ->maximum != envelope->maximum) && range != 0) {
        const float factor = (templ->maximum - templ->minimum) / range;
        tHVENVELOPE_PT* p = HvEnvelope_Points(envelope);
        for (int i = 0; i < HvEnvelope_PointCount(envelope); ++i)
            p[i].value = std::clamp((p[i].value - envelope->minimum) * factor + templ->minimum, templ->minimum,
                                    templ->maximum);
    }
    envelope->type = templ->type;
    envelope->minimum = templ->minimum;
    envelope->maximum = templ->maximum;
    envelope->neutral = templ->neutral;
    envelope->defaultCurve = fx && templ->curveCaps == 1 && templ->paramDataType != 1
                                 ? kHvCurveHold
                                 : Envelope_DefaultCurveForType(templ->type);
    return 0;
}

void HvEnvelope_ShowPlugIn(tHVENVELOPE* envelope, int index, int64_t pixelTime, int usePointTime) {
    if (!envelope || !HvEnvelope_IsFxParam(envelope->type) || !envelope->set || !envelope->set->owner ||
        envelope->plugInIndex == -1)
        return;
    int64_t time = pixelTime;
    if (usePointTime && index >= 0 && index < HvEnvelope_PointCount(envelope))
        time = HvEnvelope_Points(envelope)[index].time + envelope->set->ownerStart;
    if (HvEnvelope_Hooks().setTimelineCursor) HvEnvelope_Hooks().setTimelineCursor(time);
    EnvelopeOwner_ShowFxChain(envelope->set->owner, envelope->plugInIndex);
}
