#include "qvfxengine/videoplugininstanceqvfx.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfximage.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "qvfxengine/qvfxstrings.h"
#include "qvfxengine/videopluginregistry.h"
#include "video2/render/renderdesc.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvresult.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr uint32_t kFloatDepths = QVFX_DEPTH_BGRA_FLOAT | QVFX_DEPTH_BGRA_DOUBLE | QVFX_DEPTH_RGBA_FLOAT |
                                  QVFX_DEPTH_RGBA_DOUBLE;

// Reads a UTF-16 text of the byte count into the buffer, kept up to its first zero and cut to room - 1.
HRESULT QvfxGetText(IStream* stream, uint32_t bytes, wchar_t* buffer, int room) {
    buffer[0] = 0;
    if (bytes > 0x100000) return HV_E_READ;
    wchar_t* scratch = static_cast<wchar_t*>(QvfxAlloc(bytes + 2));
    if (!scratch) return E_OUTOFMEMORY;
    HRESULT hr = QvfxReadExact(stream, scratch, bytes);
    if (SUCCEEDED(hr)) lstrcpynW(buffer, scratch, room);
    QvfxFree(scratch);
    return hr;
}

// The cooked, render-ready form of an OpenFX instance for one render.
class CVideoPluginCookedQvfx final : public CVideoPluginCookedInfo {
public:
    ~CVideoPluginCookedQvfx() override {
        if (record && record->renderClone) CQvfxPlugIn::ReleaseRenderClone(record);
    }
    int RendersView(int view, int count) override {
        return !(count > 1 && view >= 0 && view < 8 && viewBypass[view]);
    }
    HRESULT RenderTransitionCPU(const HvPluginFrame& out, const HvPluginFrame& from, const HvPluginFrame& to,
                                const HvPluginRenderArgs& args) override;
    HRESULT RenderTransitionOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderTransitionOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginFrame&,
                                   const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectCPU(const HvPluginFrame& out, const HvPluginFrame& in, const HvPluginRenderArgs& args) override;
    HRESULT RenderEffectOpenCL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    HRESULT RenderEffectOpenGL(const HvPluginFrame&, const HvPluginFrame&, const HvPluginRenderArgs&) override {
        return E_NOTIMPL;
    }
    void FeedKey(IHash*) override {}

    HvVideoPluginValue owner{};
    CQvfxPlugIn* record = nullptr;
    CVideoPluginInstanceQvfx* instance = nullptr;
    double framePosition = 0;
    double progress = 0;
    int32_t viewBypass[8] = {};
    int32_t instanceId = 0;
    int64_t start = 0, timeOffset = 0, length = 0;

private:
    void Report(HRESULT hr);
};

// The render scale of a frame: its width against the project width that the first render set up.
double QvfxRenderScale(const CQvfxPlugIn* record, const BITMAPINFOHEADER* frame) {
    const CQvfxPropertySetEffectDescriptor* set = record->effectSet;
    if (!set || set->projectSize[0] <= 0 || set->pixelAspectRatio <= 0) return 1.0;
    return frame->biWidth * set->pixelAspectRatio / set->projectSize[0];
}

QvfxRenderFrame QvfxFrameOf(const HvPluginFrame& f, const HvPluginRenderArgs& args, bool readOnly) {
    const auto* d = static_cast<const HvFrameDescription*>(args.renderParams);
    return QvfxRenderFrame{f.info, f.bits, f.stride, d ? d->frameRate : 0, d ? d->pixelAspect : 0,
                           readOnly || f.cached ? 1 : 0};
}

int QvfxFieldModeOf(const HvPluginRenderArgs& args) {
    const auto* d = static_cast<const HvFrameDescription*>(args.renderParams);
    return d && d->fieldOrder != 0 ? 0 : 1;
}

void CVideoPluginCookedQvfx::Report(HRESULT hr) {
    // The frame goes on without this effect; the failure is written where the user's support can find it.
    const wchar_t* id = record ? record->GetIdentifier() : nullptr;
    HvLog_Write(L"video plug-in %s failed to render (0x%08X); the frame is rendered without it", id ? id : L"?",
                static_cast<unsigned>(hr));
    if (record) QVFX_LOG(record->ownLog, L"    **** Render failed (0x%08X)", static_cast<unsigned>(hr));
}

HRESULT CVideoPluginCookedQvfx::RenderEffectCPU(const HvPluginFrame& out, const HvPluginFrame& in,
                                                const HvPluginRenderArgs& args) {
    if (!record || !out.info || !out.bits) return E_POINTER;
    if (!RendersView(args.viewIndex, args.viewCount)) {
        if (!in.bits) return S_OK;
        const RECT all{0, 0, out.info->biWidth, std::abs(out.info->biHeight)};
        return HvDibCopy(out.info, out.bits, &all, out.stride, in.info, in.bits, &all, in.stride, 3, 0, 0);
    }
    const QvfxRenderFrame output = QvfxFrameOf(out, args, false);
    const double scale = QvfxRenderScale(record, out.info);
    HRESULT hr;
    if (record->contextKind == QVFX_CONTEXT_GENERATOR) {
        hr = record->RenderFilter(output, nullptr, args.time, args.time, uint32_t(args.quality), QvfxFieldModeOf(args),
                                  args.viewIndex, args.viewCount, 0, args.time + start, scale, scale);
    } else {
        BITMAPINFOHEADER* copy = nullptr;
        QvfxRenderFrame source = QvfxFrameOf(in, args, true);
        if (!in.bits) {
            // Rendering in place: the plug-in reads a copy of what the frame held.
            hr = HvDibAlloc(&copy, HvGetPixelType(out.info), out.info->biWidth, std::abs(out.info->biHeight));
            if (FAILED(hr)) return hr;
            const RECT all{0, 0, out.info->biWidth, std::abs(out.info->biHeight)};
            HvDibCopy(copy, HvDibGetBits(copy), &all, 0, out.info, out.bits, &all, out.stride, 3, 0, 0);
            source = QvfxRenderFrame{copy, HvDibGetBits(copy), 0, output.frameRate, output.pixelAspect, 0};
        }
        hr = record->RenderFilter(output, &source, args.time, args.time, uint32_t(args.quality), QvfxFieldModeOf(args),
                                  args.viewIndex, args.viewCount, 0, args.time + start, scale, scale);
        if (copy) HvDibFree(copy);
    }
    if (FAILED(hr)) Report(hr);
    return hr;
}

HRESULT CVideoPluginCookedQvfx::RenderTransitionCPU(const HvPluginFrame& out, const HvPluginFrame& from,
                                                    const HvPluginFrame& to, const HvPluginRenderArgs& args) {
    if (!record || !out.info || !out.bits || !from.bits || !to.bits) return E_POINTER;
    const double scale = QvfxRenderScale(record, out.info);
    const double at = length > 0 ? double(args.time) / double(length) : progress;
    const HRESULT hr = record->RenderTwoInput(QvfxFrameOf(out, args, false), QvfxFrameOf(from, args, true),
                                              QvfxFrameOf(to, args, true), args.time, args.time,
                                              at < 0 ? 0 : (at > 1 ? 1 : at), uint32_t(args.quality),
                                              QvfxFieldModeOf(args), args.viewIndex, args.viewCount,
                                              args.time + start, scale, scale);
    if (FAILED(hr)) Report(hr);
    return hr;
}

} // namespace

CVideoPluginInstanceQvfx::CVideoPluginInstanceQvfx(CVideoPluginDescriptor* d, HRESULT* status) {
    descriptor = d;
    HRESULT hr = E_FAIL;
    CQvfxPlugIn* source = d ? d->PlugIn() : nullptr;
    if (source) plugInRecord = CQvfxPlugIn::CreateInstance(source, &hr, 0);
    if (plugInRecord && (plugInRecord->bitDepths & kFloatDepths)) switches |= QVFX_SWITCH_FLOAT;
    if (status) *status = plugInRecord ? hr : (FAILED(hr) ? hr : E_OUTOFMEMORY);
}

CVideoPluginInstanceQvfx::~CVideoPluginInstanceQvfx() {
    CQvfxPlugIn::Release(plugInRecord);
}

bool CVideoPluginInstanceQvfx::GetThreadSafety() const {
    return plugInRecord && plugInRecord->threadSafety != QVFX_THREAD_UNSAFE;
}

uint32_t CVideoPluginInstanceQvfx::GetCapabilities() {
    uint32_t caps = HVFX_CAP_TIMEVARYING;
    if (GetThreadSafety()) caps |= HVFX_CAP_THREADSAFE;
    if (switches & QVFX_SWITCH_FLOAT) caps |= HVFX_CAP_FLOAT;
    return caps;
}

void CVideoPluginInstanceQvfx::SetBypass(bool on) {
    switches = on ? (switches | QVFX_SWITCH_BYPASS) : (switches & ~QVFX_SWITCH_BYPASS);
}

void CVideoPluginInstanceQvfx::SetViewBypass(bool on, int view) {
    if (view < 0 || view > 7) return;
    const uint32_t bit = QVFX_SWITCH_VIEWBYPASS0 << view;
    switches = (on ? (switches | bit) : (switches & ~bit)) & ~QVFX_SWITCH_BYPASS;
}

bool CVideoPluginInstanceQvfx::IsBypassedForView(int view) {
    if (switches & QVFX_SWITCH_BYPASS) return true;
    return view >= 0 && view <= 7 && (switches & (QVFX_SWITCH_VIEWBYPASS0 << view));
}

void CVideoPluginInstanceQvfx::SetPinFront(bool on) {
    switches = on ? (switches | QVFX_SWITCH_PINFRONT) : (switches & ~QVFX_SWITCH_PINFRONT);
}

void CVideoPluginInstanceQvfx::SetPinBack(bool on) {
    switches = on ? (switches | QVFX_SWITCH_PINBACK) : (switches & ~QVFX_SWITCH_PINBACK);
}

int CVideoPluginInstanceQvfx::GetDisplayName(wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    const wchar_t* label = plugInRecord ? plugInRecord->GetName() : nullptr;
    lstrcpynW(buffer, label ? label : L"", room);
    return 1;
}

void CVideoPluginInstanceQvfx::Bind(void* ownerObject, int ownerKind, int64_t placement) {
    CVideoPluginInstance::Bind(ownerObject, ownerKind, placement);
    if (plugInRecord) plugInRecord->owner = &owner;
}

CVideoPluginInstance* CVideoPluginInstanceQvfx::Clone(HRESULT* status) {
    HRESULT hr = E_FAIL;
    auto* copy = new (std::nothrow) CVideoPluginInstanceQvfx(descriptor, &hr);
    if (!copy) hr = E_OUTOFMEMORY;
    if (copy && SUCCEEDED(hr)) {
        lstrcpynW(copy->presetName, presetName, 260);
        copy->variant = variant;
        copy->switches = (switches & ~QVFX_SWITCH_FLOAT) | (copy->switches & QVFX_SWITCH_FLOAT);
        copy->plugInRecord->SetFrameRate(plugInRecord->frameRate);
        copy->plugInRecord->SyncParameterValues(plugInRecord);
    } else if (copy) {
        delete copy;
        copy = nullptr;
    }
    if (status) *status = hr;
    return copy;
}

HRESULT CVideoPluginInstanceQvfx::Save(IStream* stream, uint32_t) {
    if (!stream || !plugInRecord) return E_POINTER;
    wchar_t classId[300];
    if (descriptor)
        descriptor->GetClassIdText(classId, 300);
    else
        classId[0] = 0;
    int major = 0, minor = 0;
    plugInRecord->GetVersion(&major, &minor);
    BYTE header[QVFX_SAVED_HEADER_SIZE] = {};
    const int32_t fields[] = {QVFX_SAVED_HEADER_SIZE};
    std::memcpy(header, fields, 4);
    std::memcpy(header + 4, &CLSID_QvfxInstanceFormat, 16);
    const int32_t rest[] = {VideoPlugInInfo_GetKind(descriptor),
                            major,
                            minor,
                            static_cast<int32_t>(switches),
                            variant,
                            static_cast<int32_t>(std::wcslen(classId) * 2 + 2),
                            static_cast<int32_t>(std::wcslen(presetName) * 2 + 2)};
    std::memcpy(header + 20, rest, sizeof rest);
    HRESULT hr = QvfxWriteExact(stream, header, sizeof header);
    if (SUCCEEDED(hr)) hr = QvfxWriteExact(stream, classId, ULONG(rest[5]));
    if (SUCCEEDED(hr)) hr = QvfxWriteExact(stream, presetName, ULONG(rest[6]));
    if (SUCCEEDED(hr)) hr = plugInRecord->SaveParameters(stream);
    return hr;
}

CVideoPluginInstanceQvfx* CVideoPluginInstanceQvfx::Load(IStream* stream, HRESULT* status, wchar_t* errorText,
                                                         int errorRoom) {
    HRESULT ignored = S_OK;
    if (!status) status = &ignored;
    if (errorText && errorRoom > 0) lstrcpynW(errorText, L"Unknown", errorRoom);
    BYTE header[QVFX_SAVED_HEADER_SIZE];
    if (!stream || FAILED(QvfxReadExact(stream, header, sizeof header))) {
        *status = HV_E_READ;
        return nullptr;
    }
    int32_t f[7];
    std::memcpy(f, header + 20, sizeof f);
    const int32_t kind = f[0], savedSwitches = f[3], savedVariant = f[4], c = f[5], p = f[6];
    wchar_t classId[260] = {};
    if (c > 0) {
        *status = QvfxGetText(stream, uint32_t(c), classId, 260);
        if (FAILED(*status)) return nullptr;
    }
    CVideoPluginDescriptor* d = HvVideoPlugin_FindByClassId(HvVideoPluginRegistry_Get(), classId, kind, 0);
    wchar_t preset[260] = {};
    if (!d) {
        if (errorText && errorRoom > 0 && classId[0]) lstrcpynW(errorText, classId, errorRoom);
        if (p > 0) QvfxGetText(stream, uint32_t(p), preset, 260);
        CQvfxPlugIn::SkipSavedParameters(stream);
        *status = REGDB_E_CLASSNOTREG;
        return nullptr;
    }
    HRESULT hr = E_FAIL;
    auto* instance = new (std::nothrow) CVideoPluginInstanceQvfx(d, &hr);
    if (!instance) {
        *status = E_OUTOFMEMORY;
        return nullptr;
    }
    if (FAILED(hr)) {
        delete instance;
        *status = hr;
        return nullptr;
    }
    instance->switches = uint32_t(savedSwitches);
    instance->variant = savedVariant;
    if (p > 0) hr = QvfxGetText(stream, uint32_t(p), instance->presetName, 260);
    if (SUCCEEDED(hr)) hr = instance->plugInRecord->LoadParameters(stream);
    *status = hr;
    return instance;
}

CVideoPluginCookedInfo* CVideoPluginInstanceQvfx::Cook(int64_t time, int64_t ownerStart, int64_t ownerLength,
                                                       int64_t position) {
    if (!plugInRecord) return nullptr;
    auto* cooked = new (std::nothrow) CVideoPluginCookedQvfx();
    if (!cooked) return nullptr;
    cooked->owner = owner;
    cooked->instance = this;
    cooked->record = plugInRecord;
    if (GetThreadSafety()) {
        CQvfxPlugIn* clone = nullptr;
        if (FAILED(plugInRecord->AcquireRenderClone(&clone))) {
            cooked->record = nullptr;
            delete cooked;
            return nullptr;
        }
        clone->owner = &owner;
        cooked->record = clone;
    }
    CQvfxPlugIn* record = cooked->record;
    if (record->frameRate == 0) record->SetFrameRate(30.0);
    record->SetDuration(ownerLength);
    cooked->framePosition = double(time - ownerStart) / 10000000.0 * record->frameRate;
    cooked->progress = ownerLength > 0 ? double(time - ownerStart) / double(ownerLength) : 0;
    for (int v = 0; v < 8; ++v) cooked->viewBypass[v] = IsBypassedForView(v) ? 1 : 0;
    cooked->instanceId = instanceId;
    cooked->start = ownerStart;
    cooked->timeOffset = position;
    cooked->length = ownerLength;
    return cooked;
}
