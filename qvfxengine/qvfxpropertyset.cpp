#include "qvfxengine/qvfxpropertyset.h"

#include "qvfxengine/qvfxengine.h"
#include "platform/openfx/ofxnames.h"

#include <cstring>

OfxStatus CQvfxPropertySetBase::SetPointer(const char*, int, void*) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::SetString(const char*, int, const char*) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::SetDouble(const char*, int, double) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::SetInt(const char*, int, int) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::GetPointer(const char*, int, void**) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::GetString(const char*, int, char**) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::GetDouble(const char*, int, double*) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::GetInt(const char*, int, int*) {
    return kOfxStatErrUnknown;
}
OfxStatus CQvfxPropertySetBase::Reset(const char*) {
    return kOfxStatErrValue;
}
OfxStatus CQvfxPropertySetBase::GetDimension(const char*, int*) {
    return kOfxStatErrUnknown;
}

// The element loops pass each element to the single-value slot of the same kind and stop at the first
// status that is not kOfxStatOK.
OfxStatus CQvfxPropertySetBase::SetPointerN(const char* name, int count, void* const* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = SetPointer(name, i, values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::SetStringN(const char* name, int count, const char* const* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = SetString(name, i, values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::SetDoubleN(const char* name, int count, const double* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = SetDouble(name, i, values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::SetIntN(const char* name, int count, const int* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = SetInt(name, i, values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::GetPointerN(const char* name, int count, void** values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = GetPointer(name, i, &values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::GetStringN(const char* name, int count, char** values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = GetString(name, i, &values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::GetDoubleN(const char* name, int count, double* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = GetDouble(name, i, &values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetBase::GetIntN(const char* name, int count, int* values) {
    if (count <= 0) return kOfxStatErrValue;
    for (int i = 0; i < count; ++i)
        if (OfxStatus s = GetInt(name, i, &values[i]); s != kOfxStatOK) return s;
    return kOfxStatOK;
}

CQvfxPropertySetBase::~CQvfxPropertySetBase() = default;

const char* CQvfxPropertySetBase::GetTypeName() {
    return "Unknown";
}

void CQvfxPropertySetBase::Destroy(int flags) {
    if (flags & 1)
        delete this;
    else
        this->~CQvfxPropertySetBase();
}

namespace {

const char* const kQvfxHostComponents[] = {kOfxImageComponentNone, kOfxImageComponentRGBA,
                                           kOfxImageComponentAlpha};
const char* const kQvfxHostContexts[] = {kOfxImageEffectContextGeneral,    kOfxImageEffectContextGenerator,
                                         kOfxImageEffectContextFilter,     kOfxImageEffectContextTransition,
                                         kOfxImageEffectContextRetimer,    kOfxImageEffectContextPaint};
const char* const kQvfxHostDepths[] = {kOfxBitDepthByte, kOfxBitDepthFloat};

// The host's fixed int answers: name, dimension and value at every index.
struct QvfxHostInt {
    const char* name;
    int dimension;
    int value;
};
const QvfxHostInt kQvfxHostInts[] = {
    {kOfxImageEffectHostPropIsBackground, 1, 0},
    {kOfxImageEffectPropSupportsOverlays, 1, 0},
    {kOfxImageEffectPropSupportsMultiResolution, 1, 0},
    {kOfxImageEffectPropSupportsTiles, 1, 0},
    {kOfxImageEffectPropTemporalClipAccess, 1, 1},
    {kOfxImageEffectPropMultipleClipDepths, 1, 0},
    {kOfxImageEffectPropSupportsMultipleClipPARs, 1, 0},
    {kOfxImageEffectPropSetableFrameRate, 1, 0},
    {kOfxImageEffectPropSetableFielding, 1, 0},
    {kOfxParamHostPropSupportsCustomInteract, 1, 0},
    {kOfxParamHostPropSupportsStringAnimation, 1, 1},
    {kOfxParamHostPropSupportsChoiceAnimation, 1, 1},
    {kOfxParamHostPropSupportsBooleanAnimation, 1, 1},
    {kOfxParamHostPropSupportsCustomAnimation, 1, 0},
    {kOfxParamHostPropMaxParameters, 1, 1000},
    {kOfxParamHostPropMaxPages, 1, 0},
    {kOfxParamHostPropPageRowColumnCount, 2, 0},
    {kOfxImageEffectPropOpenCLSupported, 1, 1},
    {kOfxImageEffectPropOpenGLRenderSupported, 1, 1},
};

const QvfxHostInt* FindQvfxHostInt(const char* name) {
    for (const QvfxHostInt& row : kQvfxHostInts)
        if (QvfxIsName(name, row.name)) return &row;
    return nullptr;
}

OfxStatus QvfxAnswerTableString(const char* const* table, int count, int index, char** value) {
    if (index < 0 || index >= count) return kOfxStatErrBadIndex;
    return QvfxAnswerString(value, table[index]);
}

} // namespace

CQvfxPropertySetHost::CQvfxPropertySetHost(CQvfxEngine* engine) : CQvfxPropertySetBase(engine) {
    appDataFolder_[0] = 0;
    label_.Set(engine ? engine->hostLabel : nullptr);
}

CQvfxPropertySetHost::~CQvfxPropertySetHost() {
    label_.Free();
}

OfxStatus CQvfxPropertySetHost::GetPointer(const char* name, int, void** value) {
    CQvfxEngine* engine = Engine();
    if (QvfxIsName(name, kOfxPropHostIUnknown)) {
        *value = engine ? engine->hostUnknown : nullptr;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxPropCraleHostHWnd)) {
        *value = engine ? engine->hostWindow : nullptr;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetHost::GetString(const char* name, int index, char** value) {
    if (QvfxIsName(name, kOfxPropType)) return QvfxAnswerString(value, kOfxTypeImageEffectHost);
    if (QvfxIsName(name, kOfxPropName)) return QvfxAnswerString(value, QVFX_HOST_NAME);
    if (QvfxIsName(name, kOfxPropLabel)) {
        // The label as the engine holds it at the moment of the call.
        return QvfxAnswerString(value, label_.Set(Engine() ? Engine()->hostLabel : nullptr));
    }
    if (QvfxIsName(name, kOfxPropCraleHostAppDataDirectory)) {
        wchar_t folder[MAX_PATH] = L"";
        Qvfx_GetAppDataFolder(folder, MAX_PATH);
        WideCharToMultiByte(CP_UTF8, 0, folder, -1, appDataFolder_, sizeof(appDataFolder_), nullptr, nullptr);
        return QvfxAnswerString(value, appDataFolder_);
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedComponents))
        return QvfxAnswerTableString(kQvfxHostComponents, 3, index, value);
    if (QvfxIsName(name, kOfxImageEffectPropSupportedContexts))
        return QvfxAnswerTableString(kQvfxHostContexts, 6, index, value);
    if (QvfxIsName(name, kOfxImageEffectPropSupportedPixelDepths))
        return QvfxAnswerTableString(kQvfxHostDepths, 2, index, value);
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetHost::GetInt(const char* name, int index, int* value) {
    CQvfxEngine* engine = Engine();
    if (QvfxIsName(name, kOfxPropVersion)) {
        if (index == 0 || index == 1) *value = engine ? engine->hostVersion[index] : 0;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxPropAPIVersion)) {
        if (index == 0 || index == 1) *value = 1;
        return kOfxStatOK;
    }
    if (const QvfxHostInt* row = FindQvfxHostInt(name)) {
        *value = row->value;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetHost::GetDimension(const char* name, int* count) {
    static const struct {
        const char* name;
        int dimension;
    } kOthers[] = {
        {kOfxPropType, 1},
        {kOfxPropName, 1},
        {kOfxPropLabel, 1},
        {kOfxPropVersion, 2},
        {kOfxPropAPIVersion, 2},
        {kOfxPropHostIUnknown, 1},
        {kOfxPropCraleHostHWnd, 1},
        {kOfxImageEffectPropSupportedComponents, 3},
        {kOfxImageEffectPropSupportedContexts, 6},
        {kOfxImageEffectPropSupportedPixelDepths, 2},
    };
    for (const auto& row : kOthers) {
        if (QvfxIsName(name, row.name)) {
            *count = row.dimension;
            return kOfxStatOK;
        }
    }
    if (const QvfxHostInt* row = FindQvfxHostInt(name)) {
        *count = row->dimension;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}
