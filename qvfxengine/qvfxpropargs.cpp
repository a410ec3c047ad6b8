#include "qvfxengine/qvfxpropargs.h"

#include "qvfxengine/qvfxplugin.h"
#include "platform/openfx/ofxnames.h"

#include <initializer_list>

const char* QvfxFieldToRenderName(int field) {
    static const char* const kNames[] = {kOfxImageFieldNone, kOfxImageFieldBoth, kOfxImageFieldLower,
                                         kOfxImageFieldUpper};
    return field >= 0 && field <= 3 ? kNames[field] : nullptr;
}

const char* QvfxRenderQualityName(int quality) {
    static const char* const kNames[] = {kOfxImageEffectPropRenderQualityDraft, kOfxImageEffectPropRenderQualityPreview,
                                         kOfxImageEffectPropRenderQualityGood, kOfxImageEffectPropRenderQualityBest};
    const int q = quality & 0xF;
    return q >= 1 && q <= 4 ? kNames[q - 1] : nullptr;
}

namespace {

bool QvfxIsOneOf(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (QvfxIsName(name, n)) return true;
    return false;
}

} // namespace

// ---- instance changed ----

CQvfxPropertySetInstanceChangedInArg::CQvfxPropertySetInstanceChangedInArg(const wchar_t* name)
    : CQvfxPropertySetBase(nullptr) {
    Rename(name);
}

CQvfxPropertySetInstanceChangedInArg::~CQvfxPropertySetInstanceChangedInArg() {
    QvfxFree(name_);
}

void CQvfxPropertySetInstanceChangedInArg::Rename(const wchar_t* name) {
    QvfxFree(name_);
    name_ = nullptr;
    if (!name) return;
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return;
    name_ = static_cast<char*>(QvfxAlloc(size_t(n)));
    if (name_) WideCharToMultiByte(CP_UTF8, 0, name, -1, name_, n, nullptr, nullptr);
}

OfxStatus CQvfxPropertySetInstanceChangedInArg::GetString(const char* name, int, char** value) {
    if (QvfxIsName(name, kOfxPropType)) {
        if (kind != 0 && kind != 1) return kOfxStatErrValue;
        return QvfxAnswerString(value, kind == 0 ? kOfxTypeClip : kOfxTypeParameter);
    }
    if (QvfxIsName(name, kOfxPropName)) return QvfxAnswerString(value, name_ ? name_ : "");
    if (QvfxIsName(name, kOfxPropChangeReason)) {
        static const char* const kReasons[] = {kOfxChangeUserEdited, kOfxChangePluginEdited, kOfxChangeTime};
        if (reason < 0 || reason > 2) return kOfxStatErrValue;
        return QvfxAnswerString(value, kReasons[reason]);
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetInstanceChangedInArg::GetDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxPropTime)) {
        *value = time;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropRenderScale)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = renderScale[index];
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetInstanceChangedInArg::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxImageEffectPropRenderScale))
        *count = 2;
    else if (QvfxIsOneOf(name, {kOfxPropType, kOfxPropName, kOfxPropChangeReason, kOfxPropTime}))
        *count = 1;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

// ---- clip preferences ----

namespace {

uint32_t QvfxPreferenceBit(const char* name) {
    if (QvfxIsName(name, kOfxImageClipPropContinuousSamples)) return QVFX_EFFECT_CONTINUOUSSAMPLES;
    if (QvfxIsName(name, kOfxImageEffectFrameVarying)) return QVFX_EFFECT_FRAMEVARYING;
    return 0;
}

} // namespace

OfxStatus CQvfxPropertySetClipPreferencesOutArg::SetInt(const char* name, int, int value) {
    const uint32_t bit = QvfxPreferenceBit(name);
    auto* record = static_cast<CQvfxPlugIn*>(subject);
    if (!bit || !record) return kOfxStatErrUnknown;
    record->effectFlags = value ? (record->effectFlags | bit) : (record->effectFlags & ~bit);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetClipPreferencesOutArg::GetInt(const char* name, int, int* value) {
    const uint32_t bit = QvfxPreferenceBit(name);
    auto* record = static_cast<CQvfxPlugIn*>(subject);
    if (!bit || !record) return kOfxStatErrUnknown;
    *value = (record->effectFlags & bit) ? 1 : 0;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetClipPreferencesOutArg::GetDimension(const char* name, int* count) {
    if (!QvfxPreferenceBit(name) && !QvfxIsName(name, kOfxPropType)) return kOfxStatErrUnknown;
    *count = 1;
    return kOfxStatOK;
}

// ---- the render request ----

OfxStatus CQvfxPropertySetRenderRequest::RequestString(const char* name, char** value) {
    if (QvfxIsName(name, kOfxImageEffectPropFieldToRender)) {
        const char* text = QvfxFieldToRenderName(request->fieldToRender);
        return text ? QvfxAnswerString(value, text) : kOfxStatErrValue;
    }
    if (QvfxIsName(name, kOfxImageEffectPropRenderQuality)) {
        const char* text = QvfxRenderQualityName(request->quality);
        return text ? QvfxAnswerString(value, text) : kOfxStatErrValue;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetRenderRequest::RequestDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxPropCraleTimeCode)) {
        *value = request->timelineTime;
    } else if (QvfxIsName(name, kOfxImageEffectPropRenderScale)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = request->renderScale[index];
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetRenderRequest::RequestInt(const char* name, int index, int* value) {
    if (QvfxIsName(name, kOfxImageEffectPropRenderWindow)) {
        if (index < 0 || index > 3) return kOfxStatErrBadIndex;
        *value = request->renderWindow[index];
    } else if (QvfxIsName(name, kOfxImageEffectPropViewsToRender)) {
        *value = request->viewsToRender;
    } else if (QvfxIsName(name, kOfxImageEffectPropRenderView)) {
        *value = request->renderView;
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetRenderRequest::RequestPointer(const char* name, void** value) {
    if (QvfxIsName(name, kOfxImageEffectPropOpenCLPlatform))
        *value = request->openCLPlatform;
    else if (QvfxIsName(name, kOfxImageEffectPropOpenCLContext))
        *value = request->openCLContext;
    else if (QvfxIsName(name, kOfxImageEffectPropOpenCLDeviceID))
        *value = request->openCLDevice;
    else if (QvfxIsName(name, kOfxImageEffectPropOpenCLCommandQueue))
        *value = request->openCLQueue;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

bool CQvfxPropertySetRenderRequest::RequestDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxImageEffectPropRenderScale))
        *count = 2;
    else if (QvfxIsName(name, kOfxImageEffectPropRenderWindow))
        *count = 4;
    else if (QvfxIsOneOf(name, {kOfxPropCraleTimeCode, kOfxImageEffectPropFieldToRender,
                                kOfxImageEffectPropRenderQuality, kOfxImageEffectPropViewsToRender,
                                kOfxImageEffectPropRenderView}))
        *count = 1;
    else
        return false;
    return true;
}

namespace {

bool QvfxIsGpuName(const char* name) {
    return QvfxIsOneOf(name, {kOfxImageEffectPropOpenCLEnabled, kOfxImageEffectPropOpenGLEnabled,
                              kOfxImageEffectPropOpenCLPlatform, kOfxImageEffectPropOpenCLContext,
                              kOfxImageEffectPropOpenCLDeviceID, kOfxImageEffectPropOpenCLCommandQueue});
}

OfxStatus QvfxGpuInt(const CQvfxRenderArgs* request, const char* name, int* value) {
    if (QvfxIsName(name, kOfxImageEffectPropOpenCLEnabled))
        *value = request->openCLEnabled ? 1 : 0;
    else if (QvfxIsName(name, kOfxImageEffectPropOpenGLEnabled))
        *value = request->openGLEnabled ? 1 : 0;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

} // namespace

// ---- render ----

OfxStatus CQvfxPropertySetRenderInArg::GetPointer(const char* name, int, void** value) {
    return RequestPointer(name, value);
}

OfxStatus CQvfxPropertySetRenderInArg::GetString(const char* name, int, char** value) {
    return RequestString(name, value);
}

OfxStatus CQvfxPropertySetRenderInArg::GetDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxPropTime)) {
        *value = request->time;
        return kOfxStatOK;
    }
    return RequestDouble(name, index, value);
}

OfxStatus CQvfxPropertySetRenderInArg::GetInt(const char* name, int index, int* value) {
    const OfxStatus status = QvfxGpuInt(request, name, value);
    return status == kOfxStatErrUnknown ? RequestInt(name, index, value) : status;
}

OfxStatus CQvfxPropertySetRenderInArg::GetDimension(const char* name, int* count) {
    if (RequestDimension(name, count)) return kOfxStatOK;
    if (!QvfxIsName(name, kOfxPropTime) && !QvfxIsGpuName(name)) return kOfxStatErrUnknown;
    *count = 1;
    return kOfxStatOK;
}

// ---- identity ----

CQvfxPropertySetIsIdentityInOutArg::CQvfxPropertySetIsIdentityInOutArg(const CQvfxRenderArgs* request)
    : CQvfxPropertySetRenderRequest(request), identityTime(request ? request->time : 0) {}

CQvfxPropertySetIsIdentityInOutArg::~CQvfxPropertySetIsIdentityInOutArg() {
    QvfxFreeString(&identityClip);
    cache_.Free();
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::SetString(const char* name, int, const char* value) {
    if (!QvfxIsName(name, kOfxPropName)) return kOfxStatErrUnknown;
    wchar_t* copy = QvfxStrDupUtf8(value);
    QvfxFreeString(&identityClip);
    identityClip = copy;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::SetDouble(const char* name, int, double value) {
    if (!QvfxIsName(name, kOfxPropTime)) return kOfxStatErrUnknown;
    identityTime = value;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::GetString(const char* name, int, char** value) {
    if (QvfxIsName(name, kOfxPropName)) return QvfxAnswerString(value, cache_.Set(identityClip));
    return RequestString(name, value);
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::GetDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxPropTime)) {
        *value = identityTime;
        return kOfxStatOK;
    }
    return RequestDouble(name, index, value);
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::GetInt(const char* name, int index, int* value) {
    return RequestInt(name, index, value);
}

OfxStatus CQvfxPropertySetIsIdentityInOutArg::GetDimension(const char* name, int* count) {
    if (RequestDimension(name, count)) return kOfxStatOK;
    if (!QvfxIsName(name, kOfxPropTime) && !QvfxIsName(name, kOfxPropName)) return kOfxStatErrUnknown;
    *count = 1;
    return kOfxStatOK;
}

// ---- sequence ----

OfxStatus CQvfxPropertySetBeginEndSequenceRenderInArg::GetPointer(const char* name, int, void** value) {
    return RequestPointer(name, value);
}

OfxStatus CQvfxPropertySetBeginEndSequenceRenderInArg::GetDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxImageEffectPropFrameStep)) {
        *value = request->frameStep;
    } else if (QvfxIsName(name, kOfxImageEffectPropRenderScale)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = request->renderScale[index];
    } else if (QvfxIsName(name, kOfxImageEffectPropFrameRange)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = frameRange[index];
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBeginEndSequenceRenderInArg::GetInt(const char* name, int, int* value) {
    if (QvfxIsName(name, kOfxPropIsInteractive)) {
        *value = interactive;
        return kOfxStatOK;
    }
    return QvfxGpuInt(request, name, value);
}

OfxStatus CQvfxPropertySetBeginEndSequenceRenderInArg::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxImageEffectPropRenderScale) || QvfxIsName(name, kOfxImageEffectPropFrameRange))
        *count = 2;
    else if (QvfxIsName(name, kOfxImageEffectPropFrameStep) || QvfxIsName(name, kOfxPropIsInteractive) ||
             QvfxIsGpuName(name))
        *count = 1;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}
