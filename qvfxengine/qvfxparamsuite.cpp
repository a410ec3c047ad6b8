// "OfxParameterSuite" version 1: plug-ins define their parameters and read and write values and keys. The
// parameter set handle is the plug-in record, a parameter handle the CQvfxPlugInParameter.
#include "qvfxengine/qvfxsuites.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxowner.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropeffect.h"
#include "qvfxengine/qvfxpropimagevalue.h"
#include "qvfxengine/qvfxstatus.h"
#include "hvcore/hvdib.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <new>

namespace {

// Holds the owning record's parameter lock for one suite call.
class QvfxParamLock {
public:
    explicit QvfxParamLock(CQvfxPlugInParameter* p) : record_(p ? p->owner : nullptr) {
        if (record_) record_->LockParameters();
    }
    ~QvfxParamLock() {
        if (record_) record_->UnlockParameters();
    }
    QvfxParamLock(const QvfxParamLock&) = delete;
    QvfxParamLock& operator=(const QvfxParamLock&) = delete;

private:
    CQvfxPlugIn* record_;
};

CQvfxPlugInParameter* QvfxParamOf(OfxParamHandle handle) {
    return CQvfxPlugInParameter::FromHandle(handle);
}

// Suite times are frames; keys sit at the round trip through timeline ticks.
double QvfxRoundTrip(const CQvfxPlugInParameter* p, double frames) {
    return p->TicksToFrames(p->FramesToTicks(frames));
}

const char* QvfxReturnText(CQvfxPlugInParameter* p, const wchar_t* text) {
    return p->v.textReturn.Set(text ? text : L"");
}

// Writes a value through the caller's pointers. values: ints or doubles by the type's kind.
void QvfxPutInts(va_list args, int n, const int32_t* values) {
    for (int c = 0; c < n; ++c) *va_arg(args, int*) = values[c];
}
void QvfxPutDoubles(va_list args, int n, const double* values) {
    for (int c = 0; c < n; ++c) *va_arg(args, double*) = values[c];
}

OfxPropertySetHandle QvfxImageValueHandle(CQvfxPlugInParameter* p) {
    if (!p->v.imageSet) p->v.imageSet = new (std::nothrow) CQvfxPropertySetImageValue();
    if (!p->v.imageSet) return nullptr;
    p->v.imageSet->Rebuild(p->v.image);
    return p->v.imageSet->Handle();
}

OfxStatus paramDefine(OfxParamSetHandle paramSet, const char* typeName, const char* name,
                      OfxPropertySetHandle* propertySet) {
    if (propertySet) *propertySet = nullptr;
    if (!typeName || !name || !propertySet || !paramSet) return kOfxStatErrBadHandle;
    const uint32_t type = QvfxParamTypeFromName(typeName);
    if (type == 0) return kOfxStatErrUnknown;
    if (type > QVFXPLUGIN_PARAMTYPE_IMAGE) return kOfxStatErrUnsupported;
    CQvfxPlugIn* record = CQvfxPlugIn::FromHandle(paramSet);
    wchar_t wide[260];
    QvfxAnsiToWide(name, wide, 260);
    if (record->FindParameterByName(wide)) return kOfxStatErrExists;
    HRESULT hr = S_OK;
    CQvfxPlugInParameter* parameter = CQvfxPlugInParameter::Create(record, type, wide, &hr);
    if (parameter) hr = record->parameters.Append(parameter);
    if (FAILED(hr)) {
        CQvfxPlugInParameter::Delete(parameter);
        return HResultToOfxStatus(hr);
    }
    *propertySet = parameter->propertySet->Handle();
    return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle paramSet, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* propertySet) {
    if (!param) return kOfxStatErrBadHandle;
    *param = nullptr;
    if (propertySet) *propertySet = nullptr;
    if (!name || !paramSet) return kOfxStatErrBadHandle;
    wchar_t wide[260];
    QvfxAnsiToWide(name, wide, 260);
    CQvfxPlugInParameter* parameter = CQvfxPlugIn::FromHandle(paramSet)->FindParameterByName(wide);
    if (!parameter) return kOfxStatErrUnknown;
    *param = parameter->Handle();
    if (propertySet) *propertySet = parameter->propertySet->Handle();
    return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle paramSet, OfxPropertySetHandle* propHandle) {
    if (!propHandle) return kOfxStatErrUnknown;
    if (!paramSet) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = CQvfxPlugIn::FromHandle(paramSet);
    *propHandle = record->effectSet ? reinterpret_cast<CQvfxPropertySetBase*>(record->effectSet)->Handle() : nullptr;
    return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* propHandle) {
    if (propHandle) *propHandle = param ? QvfxParamOf(param)->propertySet->Handle() : nullptr;
    return kOfxStatOK;
}

OfxStatus QvfxGetValue(CQvfxPlugInParameter* p, const double* frames, va_list args) {
    const int n = QvfxParamDimension(p->type);
    const bool descriptorAtTime = frames && !p->IsInstance();
    switch (QvfxParamKindOf(p->type)) {
        case QVFX_KIND_INT: {
            int32_t values[3] = {p->v.iValue[0], p->v.iValue[1], p->v.iValue[2]};
            if (descriptorAtTime)
                values[0] = values[1] = values[2] = 0;
            else if (frames)
                p->IntsAt(p->FramesToTicks(*frames), values);
            QvfxPutInts(args, n, values);
            return kOfxStatOK;
        }
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR: {
            double values[4] = {p->v.dValue[0], p->v.dValue[1], p->v.dValue[2], p->v.dValue[3]};
            if (descriptorAtTime) {
                const bool colour = QvfxParamKindOf(p->type) == QVFX_KIND_COLOR;
                values[0] = colour ? 1 : 0;
                values[1] = values[2] = 0;
                values[3] = colour && n == 4 ? 1 : 0;
            } else if (frames) {
                p->DoublesAt(p->FramesToTicks(*frames), values);
            }
            QvfxPutDoubles(args, n, values);
            return kOfxStatOK;
        }
        case QVFX_KIND_TEXT: {
            const wchar_t* text = p->v.text;
            if (descriptorAtTime)
                text = nullptr;
            else if (frames)
                text = QvfxParam_TextAtFrames(p, p->TicksToFrames(p->FramesToTicks(*frames)));
            *va_arg(args, const char**) = QvfxReturnText(p, text);
            return kOfxStatOK;
        }
        case QVFX_KIND_IMAGE:
            *va_arg(args, OfxPropertySetHandle*) = QvfxImageValueHandle(p);
            return kOfxStatOK;
        default:
            return frames ? kOfxStatErrUnknown : kOfxStatErrUnsupported;
    }
}

OfxStatus paramGetValue(OfxParamHandle param, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    va_list args;
    va_start(args, param);
    const OfxStatus status = QvfxGetValue(p, nullptr, args);
    va_end(args);
    return status;
}

OfxStatus paramGetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    va_list args;
    va_start(args, time);
    const OfxStatus status = QvfxGetValue(p, &time, args);
    va_end(args);
    return status;
}

bool QvfxHasCurve(const CQvfxPlugInParameter* p) {
    return p->type == QVFXPLUGIN_PARAMTYPE_RGB || p->type == QVFXPLUGIN_PARAMTYPE_RGBA ||
           p->type == QVFXPLUGIN_PARAMTYPE_DOUBLE;
}

OfxStatus paramGetDerivative(OfxParamHandle param, OfxTime time, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    if (!QvfxHasCurve(p)) return kOfxStatErrUnknown;
    QvfxParamLock lock(p);
    double values[4] = {};
    if (p->keys) QvfxKeys_Derivative(p->keys, time, values);
    va_list args;
    va_start(args, time);
    QvfxPutDoubles(args, QvfxParamDimension(p->type), values);
    va_end(args);
    return kOfxStatOK;
}

OfxStatus paramGetIntegral(OfxParamHandle param, OfxTime time1, OfxTime time2, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    if (!QvfxHasCurve(p)) return kOfxStatErrUnknown;
    QvfxParamLock lock(p);
    const int n = QvfxParamDimension(p->type);
    double values[4] = {};
    if (p->keys && QvfxKeys_Count(p->keys) > 0)
        QvfxKeys_Integral(p->keys, time1, time2, values);
    else
        for (int c = 0; c < n; ++c) values[c] = (time2 - time1) * p->v.dValue[c];
    va_list args;
    va_start(args, time2);
    QvfxPutDoubles(args, n, values);
    va_end(args);
    return kOfxStatOK;
}

// The image of paramSetValue: (ignored, width, height, row bytes, 32-bit pixels).
bool QvfxSetImageValue(CQvfxPlugInParameter* p, va_list args) {
    va_arg(args, void*);
    const int width = va_arg(args, int);
    const int height = va_arg(args, int);
    int stride = va_arg(args, int);
    const void* pixels = va_arg(args, const void*);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = 32;
    header.biPlanes = 0;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
    if (width <= 0 || height <= 0 || !pixels) return false;
    // The same image again marks nothing.
    if (stride == width * 4 && p->IsInstance() && p->v.image &&
        std::memcmp(p->v.image, &header, sizeof(header)) == 0 &&
        std::memcmp(HvDibGetBits(p->v.image), pixels, header.biSizeImage) == 0)
        return false;
    p->StoreImage(&header, pixels, stride);
    // The stored header is the one built here, so that the same image compares equal next time.
    if (p->v.image) std::memcpy(p->v.image, &header, sizeof(header));
    return true;
}

OfxStatus paramSetValue(OfxParamHandle param, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    const int n = QvfxParamDimension(p->type);
    bool changed = false;
    va_list args;
    va_start(args, param);
    switch (QvfxParamKindOf(p->type)) {
        case QVFX_KIND_INT: {
            int32_t values[3] = {};
            for (int c = 0; c < n; ++c) {
                values[c] = va_arg(args, int);
                changed |= values[c] != p->v.iValue[c];
            }
            p->StoreInts(values);
            break;
        }
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR: {
            double values[4] = {};
            for (int c = 0; c < n; ++c) {
                values[c] = va_arg(args, double);
                changed |= std::fabs(values[c] - p->v.dValue[c]) > 1e-11;
            }
            p->StoreDoubles(values);
            break;
        }
        case QVFX_KIND_TEXT: {
            wchar_t* text = QvfxStrDupUtf8(va_arg(args, const char*));
            QvfxFreeString(&p->v.text);
            p->v.text = text;
            if (p->type == QVFXPLUGIN_PARAMTYPE_CUSTOM) ++p->v.changeCounter;
            changed = true;
            break;
        }
        case QVFX_KIND_IMAGE:
            changed = QvfxSetImageValue(p, args);
            break;
        default:
            va_end(args);
            return kOfxStatErrUnsupported;
    }
    va_end(args);
    if (changed) p->flags |= QVFX_PARAM_CHANGED;
    return kOfxStatOK;
}

OfxStatus paramSetValueAtTime(OfxParamHandle param, OfxTime time, ...) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    p->flags |= QVFX_PARAM_CHANGED | QVFX_PARAM_KEYSCHANGED;
    const QvfxParamKind kind = QvfxParamKindOf(p->type);
    if (kind == QVFX_KIND_NONE || kind == QVFX_KIND_IMAGE) return kOfxStatErrUnsupported;
    if (!p->keys) p->keys = QvfxKeys_Create(p);
    if (!p->keys) return kOfxStatErrMemory;
    const double frames = QvfxRoundTrip(p, time);
    const int n = QvfxParamDimension(p->type);
    HRESULT hr = S_OK;
    va_list args;
    va_start(args, time);
    if (kind == QVFX_KIND_INT) {
        int32_t values[3] = {};
        for (int c = 0; c < n; ++c) values[c] = va_arg(args, int);
        p->ClampInts(values);
        hr = QvfxKeys_SetInts(p->keys, frames, values);
    } else if (kind == QVFX_KIND_TEXT) {
        wchar_t* text = QvfxStrDupUtf8(va_arg(args, const char*));
        hr = QvfxKeys_SetText(p->keys, frames, text);
        QvfxFree(text);
    } else {
        double values[4] = {};
        for (int c = 0; c < n; ++c) values[c] = va_arg(args, double);
        p->ClampDoubles(values);
        hr = QvfxKeys_SetDoubles(p->keys, frames, values);
    }
    va_end(args);
    return SUCCEEDED(hr) ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus paramGetNumKeys(OfxParamHandle param, unsigned int* numberOfKeys) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    *numberOfKeys = static_cast<unsigned int>(QvfxKeys_Count(p->keys));
    return kOfxStatOK;
}

OfxStatus paramGetKeyTime(OfxParamHandle param, unsigned int nthKey, OfxTime* time) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    if (!p->keys || nthKey >= static_cast<unsigned int>(QvfxKeys_Count(p->keys))) return kOfxStatErrBadIndex;
    *time = QvfxKeys_At(p->keys, static_cast<int>(nthKey))->time;
    return kOfxStatOK;
}

OfxStatus paramGetKeyIndex(OfxParamHandle param, OfxTime time, int direction, int* index) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    const int found = p->keys ? QvfxKeys_IndexByTime(p->keys, time, direction) : -1;
    if (found < 0) return kOfxStatFailed;
    *index = found;
    return kOfxStatOK;
}

OfxStatus paramDeleteKey(OfxParamHandle param, OfxTime time) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    if (!p->keys) return kOfxStatErrBadIndex;
    p->flags |= QVFX_PARAM_KEYSCHANGED;
    return QvfxKeys_DeleteAt(p->keys, time) ? kOfxStatOK : kOfxStatErrBadIndex;
}

OfxStatus paramDeleteAllKeys(OfxParamHandle param) {
    if (!param) return kOfxStatErrBadHandle;
    CQvfxPlugInParameter* p = QvfxParamOf(param);
    QvfxParamLock lock(p);
    p->RemoveAnimation();
    p->flags |= QVFX_PARAM_KEYSCHANGED;
    return kOfxStatOK;
}

OfxStatus paramCopy(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) {
    return kOfxStatErrUnknown;
}

OfxStatus paramEditBegin(OfxParamSetHandle paramSet, const char*) {
    if (!paramSet) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = CQvfxPlugIn::FromHandle(paramSet);
    const QvfxOwnerServices* services = Qvfx_GetOwnerServices();
    if (record->owner && services && services->beginEdit) services->beginEdit(record->owner);
    return kOfxStatOK;
}

OfxStatus paramEditEnd(OfxParamSetHandle paramSet) {
    if (!paramSet) return kOfxStatErrBadHandle;
    CQvfxPlugIn* record = CQvfxPlugIn::FromHandle(paramSet);
    const QvfxOwnerServices* services = Qvfx_GetOwnerServices();
    if (record->owner && services && services->endEdit) services->endEdit(record->owner);
    return kOfxStatOK;
}

const OfxParameterSuiteV1 kQvfxParameterSuiteV1 = {
    paramDefine,         paramGetHandle,     paramSetGetPropertySet, paramGetPropertySet, paramGetValue,
    paramGetValueAtTime, paramGetDerivative, paramGetIntegral,       paramSetValue,       paramSetValueAtTime,
    paramGetNumKeys,     paramGetKeyTime,    paramGetKeyIndex,       paramDeleteKey,      paramDeleteAllKeys,
    paramCopy,           paramEditBegin,     paramEditEnd,
};

} // namespace

const OfxParameterSuiteV1* Qvfx_ParameterSuiteV1() {
    return &kQvfxParameterSuiteV1;
}
