#include "qvfxengine/qvfxpropparam.h"

#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "platform/openfx/ofxnames.h"

#include <initializer_list>
#include <cstring>
#include <new>

namespace {

bool QvfxAnyName(const char* name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (QvfxIsName(name, n)) return true;
    return false;
}

OfxStatus QvfxDimensionOf(int* count, int dimension) {
    *count = dimension;
    return kOfxStatOK;
}

// Replaces a wide text of the parameter with the UTF-8 value converted.
void QvfxReplaceFromUtf8(wchar_t** field, const char* value) {
    wchar_t* copy = QvfxStrDupUtf8(value);
    QvfxFreeString(field);
    *field = copy;
}

void QvfxReplaceUtf8(char** field, const char* value) {
    char* copy = QvfxStrDupA(value);
    QvfxFree(*field);
    *field = copy;
}

const char* const kQvfxStringModes[] = {kOfxParamStringIsSingleLine,   kOfxParamStringIsMultiLine,
                                        kOfxParamStringIsFilePath,     kOfxParamStringIsDirectoryPath,
                                        kOfxParamStringIsLabel,        kOfxParamStringIsRichTextFormat};
const char* const kQvfxColorSpaces[] = {"OfxParamColorColorspaceRGB", "OfxParamColorColorspaceHSL",
                                        "OfxParamColorColorspaceHSV", "OfxParamColorColorspaceLab"};

int QvfxTextIndex(const char* const* table, int count, const char* text) {
    for (int i = 0; i < count; ++i)
        if (QvfxIsName(text, table[i])) return i;
    return -1;
}

// The five limit arrays of the integer and double types, by property name.
int32_t* QvfxIntArray(CQvfxPlugInParameter* p, const char* name) {
    if (QvfxIsName(name, kOfxParamPropDefault)) return p->v.iDefault;
    if (QvfxIsName(name, kOfxParamPropMin)) return p->v.iMin;
    if (QvfxIsName(name, kOfxParamPropMax)) return p->v.iMax;
    if (QvfxIsName(name, kOfxParamPropDisplayMin)) return p->v.iDisplayMin;
    if (QvfxIsName(name, kOfxParamPropDisplayMax)) return p->v.iDisplayMax;
    return nullptr;
}

double* QvfxDoubleArray(CQvfxPlugInParameter* p, const char* name) {
    if (QvfxIsName(name, kOfxParamPropDefault)) return p->v.dDefault;
    if (QvfxIsName(name, kOfxParamPropMin)) return p->v.dMin;
    if (QvfxIsName(name, kOfxParamPropMax)) return p->v.dMax;
    if (QvfxIsName(name, kOfxParamPropDisplayMin)) return p->v.dDisplayMin;
    if (QvfxIsName(name, kOfxParamPropDisplayMax)) return p->v.dDisplayMax;
    return nullptr;
}

// The component an index names: the index itself for 2D and 3D types, 0 for one component (index ignored);
// -1 outside the dimension.
int QvfxComponent(const CQvfxPlugInParameter* p, int index) {
    const int n = QvfxParamDimension(p->type);
    if (n <= 1) return 0;
    return index >= 0 && index < n ? index : -1;
}

} // namespace

// ---- every parameter ----

CQvfxPropertySetParam::~CQvfxPropertySetParam() {
    for (QvfxUtf8Cache& cache : caches_) cache.Free();
    QvfxFree(shortLabel_);
    QvfxFree(longLabel_);
}

void CQvfxPropertySetParam::Mark(uint32_t flags) {
    Param()->flags |= flags;
}

const char* CQvfxPropertySetParam::GetTypeName() {
    char name[256];
    QvfxWideToAnsi(Param()->name, name, 256);
    lstrcpynA(typeName_, "Parameter ", 256);
    lstrcpynA(typeName_ + 10, name, 256 - 10);
    return typeName_;
}

OfxStatus CQvfxPropertySetParam::SetPointer(const char* name, int, void* value) {
    if (!QvfxIsName(name, kOfxParamPropDataPtr)) return kOfxStatErrUnknown;
    dataPtr_ = value;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParam::GetPointer(const char* name, int, void** value) {
    if (!QvfxIsName(name, kOfxParamPropDataPtr)) return kOfxStatErrUnknown;
    *value = dataPtr_;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParam::SetString(const char* name, int, const char* value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxPropName)) {
        QvfxReplaceFromUtf8(&p->name, value);
        Mark(QVFX_PARAM_CHANGED | QVFX_PARAM_DESCCHANGED);
    } else if (QvfxIsName(name, kOfxPropLabel)) {
        QvfxReplaceFromUtf8(&p->label, value);
        Mark(QVFX_PARAM_DESCCHANGED);
    } else if (QvfxIsName(name, kOfxPropShortLabel)) {
        QvfxReplaceUtf8(&shortLabel_, value);
    } else if (QvfxIsName(name, kOfxPropLongLabel)) {
        QvfxReplaceUtf8(&longLabel_, value);
    } else if (QvfxIsName(name, kOfxParamPropHint)) {
        QvfxReplaceFromUtf8(&p->hint, value);
        Mark(QVFX_PARAM_DESCCHANGED);
    } else if (QvfxIsName(name, kOfxParamPropParent)) {
        QvfxReplaceFromUtf8(&p->parentName, value);
        Mark(QVFX_PARAM_DESCCHANGED);
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParam::GetString(const char* name, int, char** value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxPropType)) return QvfxAnswerString(value, kOfxTypeParameter);
    if (QvfxIsName(name, kOfxPropName)) return QvfxAnswerString(value, caches_[kName].Set(p->name));
    if (QvfxIsName(name, kOfxPropLabel)) return QvfxAnswerString(value, caches_[kLabel].Set(p->label));
    if (QvfxIsName(name, kOfxPropShortLabel)) return QvfxAnswerString(value, shortLabel_ ? shortLabel_ : "");
    if (QvfxIsName(name, kOfxPropLongLabel)) return QvfxAnswerString(value, longLabel_ ? longLabel_ : "");
    if (QvfxIsName(name, kOfxParamPropHint)) return QvfxAnswerString(value, caches_[kHint].Set(p->hint));
    if (QvfxIsName(name, kOfxParamPropParent))
        return QvfxAnswerString(value, caches_[kParent].Set(p->parentName));
    if (QvfxIsName(name, kOfxParamPropType)) {
        const char* text = QvfxParamTypeName(p->type);
        return text ? QvfxAnswerString(value, text) : kOfxStatErrValue;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetParam::SetInt(const char* name, int, int value) {
    CQvfxPlugInParameter* p = Param();
    const bool secret = QvfxIsName(name, kOfxParamPropSecret);
    if (secret || QvfxIsName(name, kOfxParamPropEnabled)) {
        // Only a value that changes the flag sets or clears it, and marks the parameter.
        const uint32_t bit = secret ? QVFX_PARAM_SECRET : QVFX_PARAM_ENABLED;
        const bool on = value != 0;
        if (on == ((p->flags & bit) != 0)) return kOfxStatOK;
        if (on)
            p->flags |= bit;
        else
            p->flags &= ~bit;
        Mark(QVFX_PARAM_CHANGED | (secret ? QVFX_PARAM_SECRETCHANGED : 0));
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxParamPropCanUndo)) return kOfxStatOK;
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetParam::GetInt(const char* name, int, int* value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxParamPropSecret))
        *value = (p->flags & QVFX_PARAM_SECRET) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropEnabled))
        *value = (p->flags & QVFX_PARAM_ENABLED) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropCanUndo))
        *value = 0;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParam::GetDimension(const char* name, int* count) {
    if (QvfxAnyName(name, {kOfxPropType, kOfxParamPropDataPtr, kOfxPropName, kOfxPropLabel, kOfxPropShortLabel,
                           kOfxPropLongLabel, kOfxParamPropHint, kOfxParamPropParent, kOfxParamPropType,
                           kOfxParamPropSecret, kOfxParamPropEnabled, kOfxParamPropCanUndo}))
        return QvfxDimensionOf(count, 1);
    return kOfxStatErrUnknown;
}

// ---- every parameter with a value ----

OfxStatus CQvfxPropertySetParamValue::SetInt(const char* name, int index, int value) {
    CQvfxPlugInParameter* p = Param();
    Mark(QVFX_PARAM_CHANGED);
    const bool animates = QvfxIsName(name, kOfxParamPropAnimates);
    const bool persistent = QvfxIsName(name, kOfxParamPropPersistant);
    if ((animates || persistent) && p->IsInstance()) return CQvfxPropertySetParam::SetInt(name, index, value);
    uint32_t bit = 0;
    if (QvfxIsName(name, kOfxParamPropEvaluateOnChange))
        bit = QVFX_PARAM_EVALONCHANGE;
    else if (QvfxIsName(name, kOfxParamPropUseHostOverlayHandle))
        bit = QVFX_PARAM_USEHOSTOVERLAY;
    else if (animates)
        bit = QVFX_PARAM_ANIMATES;
    else if (persistent)
        bit = QVFX_PARAM_PERSISTENT;
    if (bit) {
        if (value)
            p->flags |= bit;
        else
            p->flags &= ~bit;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxParamPropParameterExpanded)) {
        if (value & 1)
            p->flags |= QVFX_PARAM_EXPANDED;
        else
            p->flags &= ~QVFX_PARAM_EXPANDED;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxParamPropPluginMayWrite)) return kOfxStatOK;
    return CQvfxPropertySetParam::SetInt(name, index, value);
}

OfxStatus CQvfxPropertySetParamValue::GetInt(const char* name, int index, int* value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxParamPropEvaluateOnChange))
        *value = (p->flags & QVFX_PARAM_EVALONCHANGE) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropPluginMayWrite) || QvfxIsName(name, kOfxParamPropHasHostOverlayHandle) ||
             QvfxIsName(name, kOfxParamPropIsAutoKeying))
        *value = 0;
    else if (QvfxIsName(name, kOfxParamPropParameterExpanded))
        *value = (p->flags & QVFX_PARAM_EXPANDED) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropUseHostOverlayHandle))
        *value = (p->flags & QVFX_PARAM_USEHOSTOVERLAY) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropAnimates))
        *value = (p->flags & QVFX_PARAM_ANIMATES) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropPersistant))
        *value = (p->flags & QVFX_PARAM_PERSISTENT) ? 1 : 0;
    else if (QvfxIsName(name, kOfxParamPropIsAnimating))
        *value = p->HasKeys() ? 1 : 0;
    else
        return CQvfxPropertySetParam::GetInt(name, index, value);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamValue::GetDimension(const char* name, int* count) {
    const bool instanceOnlyBase = QvfxAnyName(name, {kOfxParamPropAnimates, kOfxParamPropPersistant,
                                                     kOfxParamPropIsAnimating, kOfxParamPropIsAutoKeying});
    if (instanceOnlyBase && Param()->IsInstance()) return CQvfxPropertySetParam::GetDimension(name, count);
    if (instanceOnlyBase ||
        QvfxAnyName(name, {kOfxParamPropEvaluateOnChange, kOfxParamPropPluginMayWrite,
                           kOfxParamPropParameterExpanded, kOfxParamPropHasHostOverlayHandle,
                           kOfxParamPropUseHostOverlayHandle}))
        return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParam::GetDimension(name, count);
}

// ---- page and group ----

OfxStatus CQvfxPropertySetParamPage::SetString(const char* name, int index, const char* value) {
    Mark(QVFX_PARAM_CHANGED);
    if (!QvfxIsName(name, kOfxParamPropPageChild)) return CQvfxPropertySetParam::SetString(name, index, value);
    CQvfxPlugInParameter* p = Param();
    wchar_t childName[260];
    if (!p->v.list.cbItem || !p->owner || !QvfxAnsiToWide(value, childName, 260)) return kOfxStatOK;
    if (CQvfxPlugInParameter* child = p->owner->FindParameterByName(childName)) {
        QvfxPageChild entry = {p, index, child};
        HvList_InsertList(&p->v.list, -1, &entry, 1);
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamPage::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxParamPropPageChild)) return QvfxDimensionOf(count, 0);
    return CQvfxPropertySetParam::GetDimension(name, count);
}

OfxStatus CQvfxPropertySetParamGroup::SetInt(const char* name, int index, int value) {
    Mark(QVFX_PARAM_CHANGED);
    if (!QvfxIsName(name, kOfxParamPropGroupOpen)) return CQvfxPropertySetParam::SetInt(name, index, value);
    Param()->v.iValue[0] = value;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamGroup::GetInt(const char* name, int index, int* value) {
    if (!QvfxIsName(name, kOfxParamPropGroupOpen)) return CQvfxPropertySetParam::GetInt(name, index, value);
    *value = Param()->v.iValue[0];
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamGroup::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxParamPropGroupOpen)) return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParam::GetDimension(name, count);
}

// ---- boolean ----

OfxStatus CQvfxPropertySetParamBoolean::SetInt(const char* name, int index, int value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::SetInt(name, index, value);
    Param()->v.iDefault[0] = value;
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamBoolean::GetInt(const char* name, int index, int* value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::GetInt(name, index, value);
    *value = Param()->v.iDefault[0];
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamBoolean::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxParamPropDefault)) return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- choice ----

OfxStatus CQvfxPropertySetParamChoice::SetString(const char* name, int index, const char* value) {
    if (!QvfxIsName(name, kOfxParamPropChoiceOption)) return CQvfxPropertySetParamValue::SetString(name, index, value);
    CQvfxPlugInParameter* p = Param();
    Mark(QVFX_PARAM_DESCCHANGED);
    if (index < 0) return kOfxStatOK;
    // An index below the count replaces that option; any other index appends at the end.
    p->SetChoiceOption(index, value);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamChoice::SetInt(const char* name, int index, int value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::SetInt(name, index, value);
    Param()->v.iDefault[0] = value;
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamChoice::GetString(const char* name, int index, char** value) {
    if (!QvfxIsName(name, kOfxParamPropChoiceOption)) return CQvfxPropertySetParamValue::GetString(name, index, value);
    CQvfxPlugInParameter* p = Param();
    if (index < 0 || index >= p->GetChoiceCount()) return kOfxStatErrBadIndex;
    return QvfxAnswerString(value, caches_[kExtra].Set(p->GetChoiceText(index)));
}

OfxStatus CQvfxPropertySetParamChoice::GetInt(const char* name, int index, int* value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::GetInt(name, index, value);
    *value = Param()->v.iDefault[0];
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamChoice::Reset(const char* name) {
    if (!QvfxIsName(name, kOfxParamPropChoiceOption)) return kOfxStatErrValue;
    Param()->ClearChoiceOptions();
    Mark(QVFX_PARAM_CHANGED | QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamChoice::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxParamPropDefault)) return QvfxDimensionOf(count, 1);
    if (QvfxIsName(name, kOfxParamPropChoiceOption)) return QvfxDimensionOf(count, Param()->GetChoiceCount());
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- string ----

OfxStatus CQvfxPropertySetParamString::SetString(const char* name, int index, const char* value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxParamPropDefault)) {
        QvfxReplaceFromUtf8(&p->v.textDefault, value);
        Mark(QVFX_PARAM_DESCCHANGED);
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxParamPropStringMode)) {
        Mark(QVFX_PARAM_DESCCHANGED);
        const int mode = QvfxTextIndex(kQvfxStringModes, 6, value);
        if (mode >= 0) p->v.stringMode = mode;
        return kOfxStatOK;
    }
    return CQvfxPropertySetParamValue::SetString(name, index, value);
}

OfxStatus CQvfxPropertySetParamString::SetInt(const char* name, int index, int value) {
    if (!QvfxIsName(name, kOfxParamPropStringFilePathExists))
        return CQvfxPropertySetParamValue::SetInt(name, index, value);
    Param()->v.filePathExists = value ? 1 : 0;
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamString::GetString(const char* name, int index, char** value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxParamPropDefault)) return QvfxAnswerString(value, caches_[kExtra].Set(p->v.textDefault));
    if (QvfxIsName(name, kOfxParamPropStringMode)) {
        const int mode = p->v.stringMode;
        return QvfxAnswerString(value, mode >= 0 && mode < 6 ? kQvfxStringModes[mode] : "Unknown");
    }
    return CQvfxPropertySetParamValue::GetString(name, index, value);
}

OfxStatus CQvfxPropertySetParamString::GetInt(const char* name, int index, int* value) {
    if (!QvfxIsName(name, kOfxParamPropStringFilePathExists))
        return CQvfxPropertySetParamValue::GetInt(name, index, value);
    *value = Param()->v.filePathExists ? 1 : 0;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamString::GetDimension(const char* name, int* count) {
    if (QvfxAnyName(name, {kOfxParamPropDefault, kOfxParamPropStringMode, kOfxParamPropStringFilePathExists}))
        return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- custom ----

OfxStatus CQvfxPropertySetParamCustom::SetPointer(const char* name, int index, void* value) {
    if (!QvfxIsName(name, kOfxParamPropCustomCallbackV1))
        return CQvfxPropertySetParamValue::SetPointer(name, index, value);
    Param()->v.interpolate = reinterpret_cast<OfxCustomParamInterpFuncV1*>(value);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamCustom::SetString(const char* name, int index, const char* value) {
    Mark(QVFX_PARAM_CHANGED);
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::SetString(name, index, value);
    QvfxReplaceFromUtf8(&Param()->v.textDefault, value);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamCustom::GetPointer(const char* name, int index, void** value) {
    if (!QvfxIsName(name, kOfxParamPropCustomCallbackV1))
        return CQvfxPropertySetParamValue::GetPointer(name, index, value);
    *value = reinterpret_cast<void*>(Param()->v.interpolate);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamCustom::GetString(const char* name, int index, char** value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::GetString(name, index, value);
    return QvfxAnswerString(value, caches_[kExtra].Set(Param()->v.textDefault));
}

OfxStatus CQvfxPropertySetParamCustom::GetDimension(const char* name, int* count) {
    if (QvfxAnyName(name, {kOfxParamPropDefault, kOfxParamPropCustomCallbackV1})) return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- integer types ----

OfxStatus CQvfxPropertySetParamInt::SetString(const char* name, int index, const char* value) {
    CQvfxPlugInParameter* p = Param();
    if (!QvfxIsName(name, kOfxParamPropDimensionLabel) || QvfxParamDimension(p->type) < 2)
        return CQvfxPropertySetParamValue::SetString(name, index, value);
    Mark(QVFX_PARAM_DESCCHANGED);
    if (index >= 0 && index < QvfxParamDimension(p->type)) QvfxReplaceFromUtf8(&p->v.labels[index], value);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamInt::SetInt(const char* name, int index, int value) {
    CQvfxPlugInParameter* p = Param();
    int32_t* values = QvfxIntArray(p, name);
    if (!values) return CQvfxPropertySetParamValue::SetInt(name, index, value);
    const int c = QvfxComponent(p, index);
    if (c < 0) return kOfxStatErrBadIndex;
    values[c] = value;
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamInt::GetInt(const char* name, int index, int* value) {
    CQvfxPlugInParameter* p = Param();
    int32_t* values = QvfxIntArray(p, name);
    if (!values) return CQvfxPropertySetParamValue::GetInt(name, index, value);
    const int c = QvfxComponent(p, index);
    if (c < 0) return kOfxStatErrBadIndex;
    *value = values[c];
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamInt::GetDimension(const char* name, int* count) {
    CQvfxPlugInParameter* p = Param();
    const int n = QvfxParamDimension(p->type);
    if (QvfxIntArray(p, name)) return QvfxDimensionOf(count, n);
    if (n >= 2 && QvfxIsName(name, kOfxParamPropDimensionLabel)) return QvfxDimensionOf(count, n);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- double types ----

OfxStatus CQvfxPropertySetParamDouble::SetString(const char* name, int index, const char* value) {
    CQvfxPlugInParameter* p = Param();
    const int n = QvfxParamDimension(p->type);
    if (n >= 2 && QvfxIsName(name, kOfxParamPropDimensionLabel)) {
        Mark(QVFX_PARAM_DESCCHANGED);
        if (index >= 0 && index < n) QvfxReplaceFromUtf8(&p->v.labels[index], value);
        return kOfxStatOK;
    }
    if (n <= 2 && QvfxIsName(name, kOfxParamPropDoubleType)) {
        Mark(QVFX_PARAM_DESCCHANGED);
        static const char* const kOneD[] = {
            kOfxParamDoubleTypePlain,          kOfxParamDoubleTypeAngle,
            kOfxParamDoubleTypeScale,          kOfxParamDoubleTypeTime,
            kOfxParamDoubleTypeAbsoluteTime,   kOfxParamDoubleTypeNormalisedX,
            kOfxParamDoubleTypeNormalisedXAbsolute, kOfxParamDoubleTypeNormalisedY,
            kOfxParamDoubleTypeNormalisedYAbsolute};
        static const char* const kTwoD[] = {kOfxParamDoubleTypePlain,        kOfxParamDoubleTypeScale,
                                            kOfxParamDoubleTypeNormalisedXY, kOfxParamDoubleTypeNormalisedXYAbsolute,
                                            kOfxParamDoubleTypePolar,        kOfxParamDoubleTypeChrominance};
        const int bit = n == 1 ? QvfxTextIndex(kOneD, 9, value) : QvfxTextIndex(kTwoD, 6, value);
        if (bit >= 0) p->v.doubleType |= 1u << bit;
        return kOfxStatOK;
    }
    return CQvfxPropertySetParamValue::SetString(name, index, value);
}

OfxStatus CQvfxPropertySetParamDouble::SetDouble(const char* name, int index, double value) {
    CQvfxPlugInParameter* p = Param();
    if (double* values = QvfxDoubleArray(p, name)) {
        const int c = QvfxComponent(p, index);
        if (c < 0) return kOfxStatErrBadIndex;
        values[c] = value;
    } else if (QvfxIsName(name, kOfxParamPropIncrement)) {
        p->v.increment = value;
    } else if (p->type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D && QvfxIsName(name, kOfxParamPropColorWheelLevel)) {
        p->v.wheelLevel = value;
    } else {
        return CQvfxPropertySetParamValue::SetDouble(name, index, value);
    }
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamDouble::SetInt(const char* name, int index, int value) {
    if (!QvfxIsName(name, kOfxParamPropDigits)) return CQvfxPropertySetParamValue::SetInt(name, index, value);
    Param()->v.digits = value;
    Mark(QVFX_PARAM_DESCCHANGED);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamDouble::GetDouble(const char* name, int index, double* value) {
    CQvfxPlugInParameter* p = Param();
    if (double* values = QvfxDoubleArray(p, name)) {
        const int c = QvfxComponent(p, index);
        if (c < 0) return kOfxStatErrBadIndex;
        *value = values[c];
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxParamPropIncrement)) {
        *value = p->v.increment;
        return kOfxStatOK;
    }
    return CQvfxPropertySetParamValue::GetDouble(name, index, value);
}

OfxStatus CQvfxPropertySetParamDouble::GetInt(const char* name, int index, int* value) {
    CQvfxPlugInParameter* p = Param();
    if (QvfxIsName(name, kOfxParamPropDigits)) {
        *value = p->v.digits;
        return kOfxStatOK;
    }
    if (p->type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D && QvfxIsName(name, kOfxParamPropHasHostOverlayHandle)) {
        *value = 1;
        return kOfxStatOK;
    }
    return CQvfxPropertySetParamValue::GetInt(name, index, value);
}

OfxStatus CQvfxPropertySetParamDouble::GetDimension(const char* name, int* count) {
    CQvfxPlugInParameter* p = Param();
    const int n = QvfxParamDimension(p->type);
    if (QvfxDoubleArray(p, name)) return QvfxDimensionOf(count, n);
    if (QvfxAnyName(name, {kOfxParamPropIncrement, kOfxParamPropDigits})) return QvfxDimensionOf(count, 1);
    if (n >= 2 && QvfxIsName(name, kOfxParamPropDimensionLabel)) return QvfxDimensionOf(count, n);
    if (n <= 2 && QvfxIsName(name, kOfxParamPropDoubleType)) return QvfxDimensionOf(count, 1);
    if (n == 2 && QvfxIsName(name, kOfxParamPropColorWheelLevel)) return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- colours ----

OfxStatus CQvfxPropertySetParamColor::SetString(const char* name, int index, const char* value) {
    if (!QvfxIsName(name, kOfxParamColorDefaultColorspace))
        return CQvfxPropertySetParamValue::SetString(name, index, value);
    Mark(QVFX_PARAM_DESCCHANGED);
    const int space = QvfxTextIndex(kQvfxColorSpaces, 4, value);
    if (space >= 0) Param()->v.colorSpace = space;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamColor::SetDouble(const char* name, int index, double value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::SetDouble(name, index, value);
    CQvfxPlugInParameter* p = Param();
    Mark(QVFX_PARAM_DESCCHANGED);
    if (index >= 0 && index < QvfxParamDimension(p->type)) p->v.dDefault[index] = value;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamColor::GetString(const char* name, int index, char** value) {
    if (!QvfxIsName(name, kOfxParamColorDefaultColorspace))
        return CQvfxPropertySetParamValue::GetString(name, index, value);
    const int space = Param()->v.colorSpace;
    if (space >= 0 && space < 4) *value = const_cast<char*>(kQvfxColorSpaces[space]);
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamColor::GetDouble(const char* name, int index, double* value) {
    if (!QvfxIsName(name, kOfxParamPropDefault)) return CQvfxPropertySetParamValue::GetDouble(name, index, value);
    CQvfxPlugInParameter* p = Param();
    if (index >= 0 && index < QvfxParamDimension(p->type)) *value = p->v.dDefault[index];
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamColor::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxParamPropDefault)) return QvfxDimensionOf(count, QvfxParamDimension(Param()->type));
    if (QvfxIsName(name, kOfxParamColorDefaultColorspace)) return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

// ---- image ----

OfxStatus CQvfxPropertySetParamImage::SetString(const char* name, int index, const char* value) {
    Mark(QVFX_PARAM_CHANGED);
    return CQvfxPropertySetParamValue::SetString(name, index, value);
}

OfxStatus CQvfxPropertySetParamImage::SetInt(const char* name, int index, int value) {
    Mark(QVFX_PARAM_DESCCHANGED);
    uint32_t bit = 0;
    if (QvfxIsName(name, kOfxParamImageHideGrabFromPreview))
        bit = 1;
    else if (QvfxIsName(name, kOfxParamImageHideGrabControls))
        bit = 2;
    if (!bit) return CQvfxPropertySetParamValue::SetInt(name, index, value);
    if (value & 1)
        Param()->v.grabFlags |= bit;
    else
        Param()->v.grabFlags &= ~bit;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamImage::GetInt(const char* name, int index, int* value) {
    uint32_t bit = 0;
    if (QvfxIsName(name, kOfxParamImageHideGrabFromPreview))
        bit = 1;
    else if (QvfxIsName(name, kOfxParamImageHideGrabControls))
        bit = 2;
    // Names it does not know go past the value class to the parameter class.
    if (!bit) return CQvfxPropertySetParam::GetInt(name, index, value);
    *value = (Param()->v.grabFlags & bit) ? 1 : 0;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetParamImage::GetDimension(const char* name, int* count) {
    if (QvfxAnyName(name, {kOfxParamImageHideGrabFromPreview, kOfxParamImageHideGrabControls}))
        return QvfxDimensionOf(count, 1);
    return CQvfxPropertySetParamValue::GetDimension(name, count);
}

CQvfxPropertySetBase* QvfxParamPropertySet_Create(CQvfxPlugInParameter* p) {
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE: return new (std::nothrow) CQvfxPropertySetParamPage(p);
        case QVFXPLUGIN_PARAMTYPE_GROUP: return new (std::nothrow) CQvfxPropertySetParamGroup(p);
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON: return new (std::nothrow) CQvfxPropertySetParam(p);
        case QVFXPLUGIN_PARAMTYPE_BOOLEAN: return new (std::nothrow) CQvfxPropertySetParamBoolean(p);
        case QVFXPLUGIN_PARAMTYPE_CHOICE: return new (std::nothrow) CQvfxPropertySetParamChoice(p);
        case QVFXPLUGIN_PARAMTYPE_RGB: return new (std::nothrow) CQvfxPropertySetParamRGB(p);
        case QVFXPLUGIN_PARAMTYPE_RGBA: return new (std::nothrow) CQvfxPropertySetParamRGBA(p);
        case QVFXPLUGIN_PARAMTYPE_INTEGER: return new (std::nothrow) CQvfxPropertySetParamInt1D(p);
        case QVFXPLUGIN_PARAMTYPE_INTEGER2D: return new (std::nothrow) CQvfxPropertySetParamInt2D(p);
        case QVFXPLUGIN_PARAMTYPE_INTEGER3D: return new (std::nothrow) CQvfxPropertySetParamInt3D(p);
        case QVFXPLUGIN_PARAMTYPE_DOUBLE: return new (std::nothrow) CQvfxPropertySetParamDouble1D(p);
        case QVFXPLUGIN_PARAMTYPE_DOUBLE2D: return new (std::nothrow) CQvfxPropertySetParamDouble2D(p);
        case QVFXPLUGIN_PARAMTYPE_DOUBLE3D: return new (std::nothrow) CQvfxPropertySetParamDouble3D(p);
        case QVFXPLUGIN_PARAMTYPE_STRING: return new (std::nothrow) CQvfxPropertySetParamString(p);
        case QVFXPLUGIN_PARAMTYPE_CUSTOM: return new (std::nothrow) CQvfxPropertySetParamCustom(p);
        case QVFXPLUGIN_PARAMTYPE_IMAGE: return new (std::nothrow) CQvfxPropertySetParamImage(p);
        default: return nullptr;
    }
}
