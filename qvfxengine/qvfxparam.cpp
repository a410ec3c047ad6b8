#include "qvfxengine/qvfxparam.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropertyset.h"
#include "qvfxengine/qvfxpropimagevalue.h"
#include "qvfxengine/qvfxpropparam.h"
#include "hvcore/hvdib.h"

#include <initializer_list>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

struct QvfxParamTypeRow {
    const char* name;
    const char* enumName;
    QvfxParamKind kind;
    int dimension;
};
const QvfxParamTypeRow kQvfxParamTypes[] = {
    {"OfxParamTypePage", "PAGE", QVFX_KIND_NONE, 0},
    {"OfxParamTypeGroup", "GROUP", QVFX_KIND_NONE, 0},
    {"OfxParamTypePushButton", "PUSHBUTTON", QVFX_KIND_NONE, 0},
    {"OfxParamTypeBoolean", "BOOLEAN", QVFX_KIND_INT, 1},
    {"OfxParamTypeChoice", "CHOICE", QVFX_KIND_INT, 1},
    {"OfxParamTypeRGB", "RGB", QVFX_KIND_COLOR, 3},
    {"OfxParamTypeRGBA", "RGBA", QVFX_KIND_COLOR, 4},
    {"OfxParamTypeInteger", "INTEGER", QVFX_KIND_INT, 1},
    {"OfxParamTypeInteger2D", "INTEGER2D", QVFX_KIND_INT, 2},
    {"OfxParamTypeInteger3D", "INTEGER3D", QVFX_KIND_INT, 3},
    {"OfxParamTypeDouble", "DOUBLE", QVFX_KIND_DOUBLE, 1},
    {"OfxParamTypeDouble2D", "DOUBLE2D", QVFX_KIND_DOUBLE, 2},
    {"OfxParamTypeDouble3D", "DOUBLE3D", QVFX_KIND_DOUBLE, 3},
    {"OfxParamTypeString", "STRING", QVFX_KIND_TEXT, 0},
    {"OfxParamTypeCustom", "CUSTOM", QVFX_KIND_TEXT, 0},
    {"OfxParamTypeImage", "IMAGE", QVFX_KIND_IMAGE, 0},
};

const QvfxParamTypeRow* QvfxTypeRow(uint32_t type) {
    return type >= 1 && type <= 16 ? &kQvfxParamTypes[type - 1] : nullptr;
}

void QvfxSetParamDefaults(CQvfxPlugInParameter* p) {
    QvfxParamValues& v = p->v;
    p->flags = QVFX_PARAM_ENABLED | QVFX_PARAM_CHANGED | QVFX_PARAM_ANIMATES | QVFX_PARAM_PERSISTENT |
               QVFX_PARAM_EVALONCHANGE;
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON:
            p->flags &= ~QVFX_PARAM_PERSISTENT;
            break;
        case QVFXPLUGIN_PARAMTYPE_IMAGE:
            p->flags &= ~QVFX_PARAM_ANIMATES;
            break;
        case QVFXPLUGIN_PARAMTYPE_CUSTOM:
            p->flags |= QVFX_PARAM_SECRET;
            break;
        case QVFXPLUGIN_PARAMTYPE_DOUBLE2D:
        case QVFXPLUGIN_PARAMTYPE_DOUBLE3D:
            p->flags |= QVFX_PARAM_USEHOSTOVERLAY;
            break;
        default:
            break;
    }
    for (int c = 0; c < 3; ++c) {
        v.iMin[c] = INT_MIN;
        v.iMax[c] = INT_MAX;
        v.iDisplayMin[c] = 0;
        v.iDisplayMax[c] = 100;
        v.dMin[c] = -DBL_MAX;
        v.dMax[c] = DBL_MAX;
        v.dDisplayMin[c] = 0;
        v.dDisplayMax[c] = 1;
    }
    v.increment = 0.1;
    v.digits = 2;
    v.wheelLevel = p->type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D ? 0.75 : 0;
    v.colorSpace = 2;
    v.filePathExists = 1;
}

void QvfxFreeValueBlock(CQvfxPlugInParameter* p) {
    QvfxParamValues& v = p->v;
    if (p->type == QVFXPLUGIN_PARAMTYPE_CHOICE && v.list.cbItem) {
        for (int i = 0; i < v.list.nItems; ++i)
            QvfxFree(reinterpret_cast<QvfxChoiceOption*>(v.list.pItems)[i].text);
    }
    if (v.list.cbItem) HvList_Destroy(&v.list);
    for (wchar_t*& label : v.labels) QvfxFreeString(&label);
    QvfxFreeString(&v.text);
    QvfxFreeString(&v.textDefault);
    v.textReturn.Free();
    if (v.image) HvDibFree(v.image);
    v.image = nullptr;
    if (v.imageSet) v.imageSet->Destroy();
    v.imageSet = nullptr;
}

} // namespace

const char* QvfxParamTypeName(uint32_t type) {
    const QvfxParamTypeRow* row = QvfxTypeRow(type);
    return row ? row->name : nullptr;
}

uint32_t QvfxParamTypeFromName(const char* name) {
    if (!name) return 0;
    for (uint32_t t = 1; t <= 16; ++t)
        if (std::strcmp(name, kQvfxParamTypes[t - 1].name) == 0) return t;
    return 0;
}

const char* QvfxParamTypeEnumName(uint32_t type) {
    const QvfxParamTypeRow* row = QvfxTypeRow(type);
    return row ? row->enumName : nullptr;
}

QvfxParamKind QvfxParamKindOf(uint32_t type) {
    const QvfxParamTypeRow* row = QvfxTypeRow(type);
    return row ? row->kind : QVFX_KIND_NONE;
}

int QvfxParamDimension(uint32_t type) {
    const QvfxParamTypeRow* row = QvfxTypeRow(type);
    return row ? row->dimension : 0;
}

CQvfxPlugInParameter* CQvfxPlugInParameter::Create(CQvfxPlugIn* owner, uint32_t type, const wchar_t* name,
                                                   HRESULT* hr) {
    *hr = S_OK;
    if (!QvfxTypeRow(type)) {
        *hr = E_INVALIDARG;
        return nullptr;
    }
    auto* p = new (std::nothrow) CQvfxPlugInParameter();
    if (!p) {
        *hr = E_OUTOFMEMORY;
        return nullptr;
    }
    p->owner = owner;
    p->type = type;
    QvfxSetParamDefaults(p);
    *hr = QvfxStrDupStatus(&p->name, name);
    if (SUCCEEDED(*hr) && (type == QVFXPLUGIN_PARAMTYPE_PAGE || type == QVFXPLUGIN_PARAMTYPE_CHOICE)) {
        const int item = type == QVFXPLUGIN_PARAMTYPE_PAGE ? sizeof(QvfxPageChild) : sizeof(QvfxChoiceOption);
        *hr = HvList_CreateExZ(&p->v.list, item, 8, 8, 0, nullptr, 0, nullptr);
    }
    if (SUCCEEDED(*hr)) {
        p->propertySet = QvfxParamPropertySet_Create(p);
        if (!p->propertySet) *hr = E_OUTOFMEMORY;
    }
    if (FAILED(*hr)) {
        Delete(p);
        return nullptr;
    }
    return p;
}

void CQvfxPlugInParameter::Delete(CQvfxPlugInParameter* p) {
    if (!p) return;
    QvfxFreeValueBlock(p);
    for (wchar_t** text : {&p->name, &p->definition, &p->label, &p->hint, &p->scriptName, &p->parentName})
        QvfxFreeString(text);
    if (p->propertySet) p->propertySet->Destroy();
    QvfxKeys_Destroy(p->keys);
    delete p;
}

double CQvfxPlugInParameter::FrameRate() const {
    return owner ? owner->frameRate : 0;
}

// A record whose frame rate is not known yet counts one frame per second, so frame times still round-trip.
int64_t CQvfxPlugInParameter::FramesToTicks(double frames) const {
    if (frames == 0) return 0;
    const double rate = FrameRate() > 0 ? FrameRate() : 1.0;
    return static_cast<int64_t>(std::trunc(frames * 10000000.0 / rate));
}

double CQvfxPlugInParameter::TicksToFrames(int64_t ticks) const {
    const double rate = FrameRate() > 0 ? FrameRate() : 1.0;
    return static_cast<double>(ticks) / 10000000.0 * rate;
}

void CQvfxPlugInParameter::ClampInts(int32_t* values) const {
    const int n = QvfxParamDimension(type);
    if (type == QVFXPLUGIN_PARAMTYPE_CHOICE) {
        const int count = v.list.cbItem ? v.list.nItems : 0;
        values[0] = count == 0 ? -1 : (values[0] < 0 ? 0 : (values[0] > count - 1 ? count - 1 : values[0]));
        return;
    }
    if (type == QVFXPLUGIN_PARAMTYPE_BOOLEAN) return;
    for (int c = 0; c < n; ++c) {
        if (values[c] < v.iMin[c]) values[c] = v.iMin[c];
        if (values[c] > v.iMax[c]) values[c] = v.iMax[c];
    }
}

void CQvfxPlugInParameter::ClampDoubles(double* values) const {
    const int n = QvfxParamDimension(type);
    const bool colour = QvfxParamKindOf(type) == QVFX_KIND_COLOR;
    for (int c = 0; c < n; ++c) {
        const double low = colour ? 0.0 : v.dMin[c], high = colour ? 1.0 : v.dMax[c];
        if (values[c] < low) values[c] = low;
        if (values[c] > high) values[c] = high;
    }
}

void CQvfxPlugInParameter::StoreInts(const int32_t* values) {
    const int n = QvfxParamDimension(type);
    if (type == QVFXPLUGIN_PARAMTYPE_BOOLEAN) {
        v.iValue[0] = values[0];
        return;
    }
    if (!instance) return;
    int32_t clamped[3] = {};
    for (int c = 0; c < n; ++c) clamped[c] = values[c];
    ClampInts(clamped);
    for (int c = 0; c < n; ++c) v.iValue[c] = clamped[c];
}

void CQvfxPlugInParameter::StoreDoubles(const double* values) {
    if (!instance) return;
    const int n = QvfxParamDimension(type);
    double clamped[4] = {};
    for (int c = 0; c < n; ++c) clamped[c] = values[c];
    ClampDoubles(clamped);
    for (int c = 0; c < n; ++c) v.dValue[c] = clamped[c];
}

void CQvfxPlugInParameter::SetLabelText(const wchar_t* text) {
    QvfxReplaceString(&label, text);
}

void CQvfxPlugInParameter::SetHintText(const wchar_t* text) {
    QvfxReplaceString(&hint, text);
}

void CQvfxPlugInParameter::SetChoiceOptionText(int index, const wchar_t* text) {
    if (type != QVFXPLUGIN_PARAMTYPE_CHOICE || !v.list.cbItem || index < 0 || index >= v.list.nItems) return;
    QvfxReplaceString(&reinterpret_cast<QvfxChoiceOption*>(v.list.pItems)[index].text, text);
}

int CQvfxPlugInParameter::GetChoiceCount() const {
    return type == QVFXPLUGIN_PARAMTYPE_CHOICE && v.list.cbItem ? v.list.nItems : 0;
}

const wchar_t* CQvfxPlugInParameter::GetChoiceText(int index) const {
    if (index < 0 || index >= GetChoiceCount()) return nullptr;
    return reinterpret_cast<const QvfxChoiceOption*>(v.list.pItems)[index].text;
}
