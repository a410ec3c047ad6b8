#include "qvfxengine/qvfxpropinterp.h"

#include "qvfxengine/qvfxguard.h"
#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "platform/openfx/ofxnames.h"

#include <new>

CQvfxPropertySetCustomInterpInArg::CQvfxPropertySetCustomInterpInArg(CQvfxPlugInParameter* parameter)
    : CQvfxPropertySetBase(parameter) {}

CQvfxPropertySetCustomInterpInArg::~CQvfxPropertySetCustomInterpInArg() {
    values_[0].Free();
    values_[1].Free();
    name_.Free();
}

void CQvfxPropertySetCustomInterpInArg::Fill(const QvfxKey* a, const QvfxKey* b, double time, double amount) {
    time_ = time;
    amount_ = amount;
    keyTimes_[0] = a->time;
    keyTimes_[1] = b->time;
    if (a != lastA_ || b != lastB_) {
        values_[0].Set(a->text);
        values_[1].Set(b->text);
        lastA_ = a;
        lastB_ = b;
    }
}

OfxStatus CQvfxPropertySetCustomInterpInArg::GetString(const char* name, int index, char** value) {
    if (QvfxIsName(name, kOfxPropName)) {
        auto* parameter = static_cast<CQvfxPlugInParameter*>(subject);
        return QvfxAnswerString(value, name_.Set(parameter ? parameter->name : nullptr));
    }
    if (QvfxIsName(name, kOfxParamPropCustomValue)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        return QvfxAnswerString(value, values_[index].text ? values_[index].text : "");
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetCustomInterpInArg::GetDouble(const char* name, int index, double* value) {
    if (QvfxIsName(name, kOfxPropTime)) {
        *value = time_;
    } else if (QvfxIsName(name, kOfxParamPropInterpolationTime)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = keyTimes_[index];
    } else if (QvfxIsName(name, kOfxParamPropInterpolationAmount)) {
        *value = amount_;
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetCustomInterpInArg::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxPropName) || QvfxIsName(name, kOfxPropTime) ||
        QvfxIsName(name, kOfxParamPropInterpolationAmount))
        *count = 1;
    else if (QvfxIsName(name, kOfxParamPropCustomValue) || QvfxIsName(name, kOfxParamPropInterpolationTime))
        *count = 2;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

CQvfxPropertySetCustomInterpOutArg::~CQvfxPropertySetCustomInterpOutArg() {
    QvfxFreeString(&value_);
    cache_.Free();
}

OfxStatus CQvfxPropertySetCustomInterpOutArg::SetString(const char* name, int, const char* value) {
    if (!QvfxIsName(name, kOfxParamPropCustomValue)) return kOfxStatErrUnknown;
    wchar_t* copy = QvfxStrDupUtf8(value);
    QvfxFreeString(&value_);
    value_ = copy;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetCustomInterpOutArg::GetString(const char* name, int, char** value) {
    // The stored value answers under "OfxParamPropDefault", never under the name it was set with.
    if (!QvfxIsName(name, kOfxParamPropDefault)) return kOfxStatErrUnknown;
    return QvfxAnswerString(value, cache_.Set(value_));
}

OfxStatus CQvfxPropertySetCustomInterpOutArg::GetDimension(const char* name, int* count) {
    if (!QvfxIsName(name, kOfxParamPropDefault) && !QvfxIsName(name, kOfxParamPropCustomValue))
        return kOfxStatErrUnknown;
    *count = 1;
    return kOfxStatOK;
}

const wchar_t* QvfxInterpArgs_Interpolate(QvfxKeyList* list, const QvfxKey* a, const QvfxKey* b, double time,
                                          double amount) {
    CQvfxPlugInParameter* parameter = list->parameter;
    CQvfxPlugIn* record = parameter ? parameter->owner : nullptr;
    CQvfxModule* module = record && record->binding ? record->binding->module : nullptr;
    if (!parameter || !parameter->v.interpolate || (module && module->IsFaulted())) return nullptr;
    if (!list->interpIn) list->interpIn = new (std::nothrow) CQvfxPropertySetCustomInterpInArg(parameter);
    if (!list->interpOut) list->interpOut = new (std::nothrow) CQvfxPropertySetCustomInterpOutArg();
    if (!list->interpIn || !list->interpOut) return nullptr;
    list->interpIn->Fill(a, b, time, amount);
    list->interpOut->Clear();
    OfxCustomParamInterpFuncV1* callback = parameter->v.interpolate;
    OfxParamSetHandle paramSet = record ? record->ParamSetHandle() : nullptr;
    OfxPropertySetHandle in = list->interpIn->Handle(), out = list->interpOut->Handle();
    DWORD fault = 0;
    if (!QvfxGuarded([&] { callback(paramSet, in, out); }, &fault)) {
        if (module) module->MarkFaulted(fault, "OfxParamPropCustomCallbackV1");
        return nullptr;
    }
    return list->interpOut->Value();
}

void QvfxInterpArgs_Destroy(CQvfxPropertySetCustomInterpInArg* in, CQvfxPropertySetCustomInterpOutArg* out) {
    if (in) in->Destroy();
    if (out) out->Destroy();
}
