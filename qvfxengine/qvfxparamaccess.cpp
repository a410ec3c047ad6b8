// The host's side of OpenFX parameters: typed accessors, text forms, choice options, whole-value operations and
// the instance copy of a descriptor's parameter.
#include "qvfxengine/qvfxparam.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxowner.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxpropertyset.h"
#include "qvfxengine/qvfxstatus.h"
#include "hvcore/hvdib.h"
#include "windows/videofxowner.h"

#include <initializer_list>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

const wchar_t kQvfxEmptyText[] = L"";

// The cleared outputs of the getters: colours read as opaque red.
void QvfxClearDoubles(uint32_t type, double* out) {
    const int n = QvfxParamDimension(type);
    for (int c = 0; c < n; ++c) out[c] = 0;
    if (QvfxParamKindOf(type) == QVFX_KIND_COLOR) {
        out[0] = 1;
        if (n == 4) out[3] = 1;
    }
}

bool QvfxKeyListReady(CQvfxPlugInParameter* p) {
    if (!p->keys) p->keys = QvfxKeys_Create(p);
    return p->keys != nullptr;
}

// Bitmap copies of the image parameter.
BITMAPINFOHEADER* QvfxCopyBitmap(const BITMAPINFOHEADER* header, const void* bits, int stride) {
    BITMAPINFOHEADER* copy = nullptr;
    DWORD pixelType = HvGetPixelType(header);
    if (pixelType == HVPIXELTYPE_NONE) pixelType = HVPIXELTYPE_BGRA32;
    if (FAILED(HvDibAlloc(&copy, pixelType, header->biWidth, header->biHeight))) return nullptr;
    const uint8_t* source = static_cast<const uint8_t*>(HvDibResolveBits(header, bits));
    if (stride == 0) stride = static_cast<int>(((header->biBitCount * header->biWidth + 31) / 8) & ~3);
    auto* target = static_cast<uint8_t*>(HvDibGetBits(copy));
    const DWORD targetStride = HvDibRowBytes(copy);
    const size_t rowBytes = std::min<size_t>(targetStride, static_cast<size_t>(std::abs(stride)));
    const LONG rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    for (LONG row = 0; row < rows; ++row)
        std::memcpy(target + row * targetStride, source + static_cast<ptrdiff_t>(row) * stride, rowBytes);
    return copy;
}

// Splits a text at blanks into at most count numbers (missing ones read as 0).
void QvfxSplitNumbers(const wchar_t* text, int count, bool integers, int32_t* ints, double* doubles) {
    wchar_t work[256];
    lstrcpynW(work, text ? text : L"", 256);
    wchar_t* cursor = work;
    for (int c = 0; c < count; ++c) {
        while (*cursor == L' ' || *cursor == L'\t') ++cursor;
        wchar_t* end = cursor;
        while (*end && *end != L' ' && *end != L'\t') ++end;
        const wchar_t saved = *end;
        *end = 0;
        if (integers)
            ints[c] = static_cast<int32_t>(std::wcstol(cursor, nullptr, 10));
        else
            doubles[c] = std::wcstod(cursor, nullptr);
        *end = saved;
        cursor = end;
    }
}

} // namespace

// ---- generic typed access ----

void CQvfxPlugInParameter::IntsAt(int64_t ticks, int32_t* values) {
    const int n = QvfxParamDimension(type);
    for (int c = 0; c < n; ++c) values[c] = v.iValue[c];
    if (keys) QvfxKeys_EvalInts(keys, TicksToFrames(ticks), values);
}

void CQvfxPlugInParameter::DoublesAt(int64_t ticks, double* values) {
    const int n = QvfxParamDimension(type);
    if (type == QVFXPLUGIN_PARAMTYPE_DOUBLE && (flags & QVFX_PARAM_HOSTDRIVEN) && owner && owner->owner) {
        const QvfxOwnerServices* services = Qvfx_GetOwnerServices();
        if (services && services->transitionProgress) {
            values[0] = services->transitionProgress(owner->owner, ticks);
            return;
        }
    }
    for (int c = 0; c < n; ++c) values[c] = v.dValue[c];
    if (keys) QvfxKeys_EvalDoubles(keys, TicksToFrames(ticks), values);
}

HRESULT CQvfxPlugInParameter::SetKeyInts(int64_t ticks, const int32_t* values) {
    if (!QvfxKeyListReady(this)) return E_OUTOFMEMORY;
    int32_t clamped[3] = {values[0], QvfxParamDimension(type) > 1 ? values[1] : 0,
                          QvfxParamDimension(type) > 2 ? values[2] : 0};
    ClampInts(clamped);
    QvfxKeys_SetInts(keys, TicksToFrames(ticks), clamped);
    return S_OK;
}

HRESULT CQvfxPlugInParameter::SetKeyDoubles(int64_t ticks, const double* values) {
    if (!QvfxKeyListReady(this)) return E_OUTOFMEMORY;
    double clamped[4] = {};
    for (int c = 0; c < QvfxParamDimension(type); ++c) clamped[c] = values[c];
    ClampDoubles(clamped);
    QvfxKeys_SetDoubles(keys, TicksToFrames(ticks), clamped);
    return S_OK;
}

static HRESULT QvfxGetInts(CQvfxPlugInParameter* p, uint32_t type, const int64_t* ticks, int** out) {
    const int n = QvfxParamDimension(type);
    for (int c = 0; c < n; ++c) *out[c] = 0;
    if (p->type != type || !p->IsInstance()) return E_FAIL;
    int32_t values[3] = {p->v.iValue[0], p->v.iValue[1], p->v.iValue[2]};
    if (ticks) p->IntsAt(*ticks, values);
    for (int c = 0; c < n; ++c) *out[c] = values[c];
    return S_OK;
}

static HRESULT QvfxGetDoubles(CQvfxPlugInParameter* p, uint32_t type, const int64_t* ticks, double** out) {
    const int n = QvfxParamDimension(type);
    double cleared[4];
    QvfxClearDoubles(type, cleared);
    for (int c = 0; c < n; ++c) *out[c] = cleared[c];
    if (p->type != type || !p->IsInstance()) return E_FAIL;
    double values[4] = {p->v.dValue[0], p->v.dValue[1], p->v.dValue[2], p->v.dValue[3]};
    if (ticks) p->DoublesAt(*ticks, values);
    for (int c = 0; c < n; ++c) *out[c] = values[c];
    return S_OK;
}

HRESULT CQvfxPlugInParameter::GetBool(int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_BOOLEAN, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetBoolAt(int64_t ticks, int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_BOOLEAN, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetBool(int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_BOOLEAN || !instance) return E_FAIL;
    v.iValue[0] = value;
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetBoolKey(int64_t ticks, int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_BOOLEAN || !instance) return E_FAIL;
    const int32_t values[1] = {value};
    return SUCCEEDED(SetKeyInts(ticks, values)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT CQvfxPlugInParameter::GetChoice(int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_CHOICE, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetChoiceAt(int64_t ticks, int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_CHOICE, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetChoice(int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_CHOICE || !instance) return E_FAIL;
    const int32_t values[1] = {value};
    StoreInts(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetChoiceKey(int64_t ticks, int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_CHOICE || !instance) return E_FAIL;
    const int32_t values[1] = {value};
    return SetKeyInts(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetInt(int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetIntAt(int64_t ticks, int* value) {
    int* out[] = {value};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetInt(int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER || !instance) return E_FAIL;
    const int32_t values[1] = {value};
    StoreInts(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetIntKey(int64_t ticks, int value) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER || !instance) return E_FAIL;
    const int32_t values[1] = {value};
    return SetKeyInts(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetInt2D(int* x, int* y) {
    int* out[] = {x, y};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER2D, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetInt2DAt(int64_t ticks, int* x, int* y) {
    int* out[] = {x, y};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER2D, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetInt2D(int x, int y) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER2D || !instance) return E_FAIL;
    const int32_t values[2] = {x, y};
    StoreInts(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetInt2DKey(int64_t ticks, int x, int y) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER2D || !instance) return E_FAIL;
    const int32_t values[2] = {x, y};
    return SetKeyInts(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetInt3D(int* x, int* y, int* z) {
    int* out[] = {x, y, z};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER3D, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetInt3DAt(int64_t ticks, int* x, int* y, int* z) {
    int* out[] = {x, y, z};
    return QvfxGetInts(this, QVFXPLUGIN_PARAMTYPE_INTEGER3D, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetInt3D(int x, int y, int z) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER3D || !instance) return E_FAIL;
    const int32_t values[3] = {x, y, z};
    StoreInts(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetInt3DKey(int64_t ticks, int x, int y, int z) {
    if (type != QVFXPLUGIN_PARAMTYPE_INTEGER3D || !instance) return E_FAIL;
    const int32_t values[3] = {x, y, z};
    return SetKeyInts(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetRGB(double* r, double* g, double* b) {
    double* out[] = {r, g, b};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_RGB, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetRGBAt(int64_t ticks, double* r, double* g, double* b) {
    double* out[] = {r, g, b};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_RGB, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetRGB(double r, double g, double b) {
    if (type != QVFXPLUGIN_PARAMTYPE_RGB || !instance) return E_FAIL;
    const double values[3] = {r, g, b};
    StoreDoubles(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetRGBKey(int64_t ticks, double r, double g, double b) {
    if (type != QVFXPLUGIN_PARAMTYPE_RGB || !instance) return E_FAIL;
    const double values[3] = {r, g, b};
    return SetKeyDoubles(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetRGBA(double* r, double* g, double* b, double* a) {
    double* out[] = {r, g, b, a};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_RGBA, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetRGBAAt(int64_t ticks, double* r, double* g, double* b, double* a) {
    double* out[] = {r, g, b, a};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_RGBA, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetRGBA(double r, double g, double b, double a) {
    if (type != QVFXPLUGIN_PARAMTYPE_RGBA || !instance) return E_FAIL;
    const double values[4] = {r, g, b, a};
    StoreDoubles(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetRGBAKey(int64_t ticks, double r, double g, double b, double a) {
    if (type != QVFXPLUGIN_PARAMTYPE_RGBA || !instance) return E_FAIL;
    const double values[4] = {r, g, b, a};
    return SetKeyDoubles(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetDouble(double* value) {
    double* out[] = {value};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetDoubleAt(int64_t ticks, double* value) {
    double* out[] = {value};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetDouble(double value) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE || !instance) return E_FAIL;
    const double values[1] = {value};
    StoreDoubles(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetDoubleKey(int64_t ticks, double value) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE || !instance) return E_FAIL;
    const double values[1] = {value};
    return SetKeyDoubles(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetDouble2D(double* x, double* y) {
    double* out[] = {x, y};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE2D, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetDouble2DAt(int64_t ticks, double* x, double* y) {
    double* out[] = {x, y};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE2D, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetDouble2D(double x, double y) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE2D || !instance) return E_FAIL;
    const double values[2] = {x, y};
    StoreDoubles(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetDouble2DKey(int64_t ticks, double x, double y) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE2D || !instance) return E_FAIL;
    const double values[2] = {x, y};
    return SetKeyDoubles(ticks, values);
}

HRESULT CQvfxPlugInParameter::GetDouble3D(double* x, double* y, double* z) {
    double* out[] = {x, y, z};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE3D, nullptr, out);
}
HRESULT CQvfxPlugInParameter::GetDouble3DAt(int64_t ticks, double* x, double* y, double* z) {
    double* out[] = {x, y, z};
    return QvfxGetDoubles(this, QVFXPLUGIN_PARAMTYPE_DOUBLE3D, &ticks, out);
}
HRESULT CQvfxPlugInParameter::SetDouble3D(double x, double y, double z) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE3D || !instance) return E_FAIL;
    const double values[3] = {x, y, z};
    StoreDoubles(values);
    return S_OK;
}
HRESULT CQvfxPlugInParameter::SetDouble3DKey(int64_t ticks, double x, double y, double z) {
    if (type != QVFXPLUGIN_PARAMTYPE_DOUBLE3D || !instance) return E_FAIL;
    const double values[3] = {x, y, z};
    return SetKeyDoubles(ticks, values);
}

// ---- texts ----

static const wchar_t* QvfxTextOf(CQvfxPlugInParameter* p, uint32_t type, const int64_t* ticks) {
    if (p->type != type || !p->IsInstance()) return nullptr;
    if (ticks && p->keys && QvfxKeys_Count(p->keys) > 0) {
        const wchar_t* text = QvfxKeys_EvalText(p->keys, p->TicksToFrames(*ticks));
        return text ? text : kQvfxEmptyText;
    }
    return p->v.text ? p->v.text : kQvfxEmptyText;
}

static HRESULT QvfxCopyText(CQvfxPlugInParameter* p, uint32_t type, const int64_t* ticks, wchar_t* buffer,
                            int room) {
    if (buffer && room > 0) buffer[0] = 0;
    const wchar_t* text = QvfxTextOf(p, type, ticks);
    if (!text) return E_FAIL;
    if (buffer && room > 0) lstrcpynW(buffer, text, room);
    return S_OK;
}

static HRESULT QvfxSetText(CQvfxPlugInParameter* p, uint32_t type, const wchar_t* text) {
    if (p->type != type || !p->IsInstance()) return E_FAIL;
    wchar_t* copy = QvfxStrDup(text);
    if (text && !copy) return E_OUTOFMEMORY;
    QvfxFreeString(&p->v.text);
    p->v.text = copy;
    return S_OK;
}

static HRESULT QvfxSetTextKey(CQvfxPlugInParameter* p, uint32_t type, int64_t ticks, const wchar_t* text) {
    if (p->type != type || !p->IsInstance()) return E_FAIL;
    if (!QvfxKeyListReady(p)) return E_OUTOFMEMORY;
    return QvfxKeys_SetText(p->keys, p->TicksToFrames(ticks), text);
}

HRESULT CQvfxPlugInParameter::CopyString(wchar_t* buffer, int room) {
    return QvfxCopyText(this, QVFXPLUGIN_PARAMTYPE_STRING, nullptr, buffer, room);
}
HRESULT CQvfxPlugInParameter::CopyStringAt(int64_t ticks, wchar_t* buffer, int room) {
    return QvfxCopyText(this, QVFXPLUGIN_PARAMTYPE_STRING, &ticks, buffer, room);
}
const wchar_t* CQvfxPlugInParameter::GetString() {
    const wchar_t* text = QvfxTextOf(this, QVFXPLUGIN_PARAMTYPE_STRING, nullptr);
    return text ? text : kQvfxEmptyText;
}
const wchar_t* CQvfxPlugInParameter::GetStringAt(int64_t ticks) {
    const wchar_t* text = QvfxTextOf(this, QVFXPLUGIN_PARAMTYPE_STRING, &ticks);
    return text ? text : kQvfxEmptyText;
}
HRESULT CQvfxPlugInParameter::SetString(const wchar_t* text) {
    return QvfxSetText(this, QVFXPLUGIN_PARAMTYPE_STRING, text);
}
HRESULT CQvfxPlugInParameter::SetStringKey(int64_t ticks, const wchar_t* text) {
    return QvfxSetTextKey(this, QVFXPLUGIN_PARAMTYPE_STRING, ticks, text);
}
HRESULT CQvfxPlugInParameter::CopyCustom(wchar_t* buffer, int room) {
    return QvfxCopyText(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, nullptr, buffer, room);
}
HRESULT CQvfxPlugInParameter::CopyCustomAt(int64_t ticks, wchar_t* buffer, int room) {
    return QvfxCopyText(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, &ticks, buffer, room);
}
const wchar_t* CQvfxPlugInParameter::GetCustom() {
    const wchar_t* text = QvfxTextOf(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, nullptr);
    return text ? text : kQvfxEmptyText;
}
const wchar_t* CQvfxPlugInParameter::GetCustomAt(int64_t ticks) {
    const wchar_t* text = QvfxTextOf(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, &ticks);
    return text ? text : kQvfxEmptyText;
}
HRESULT CQvfxPlugInParameter::SetCustom(const wchar_t* text) {
    HRESULT hr = QvfxSetText(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, text);
    if (SUCCEEDED(hr)) ++v.changeCounter;
    return hr;
}
HRESULT CQvfxPlugInParameter::SetCustomKey(int64_t ticks, const wchar_t* text) {
    return QvfxSetTextKey(this, QVFXPLUGIN_PARAMTYPE_CUSTOM, ticks, text);
}

const wchar_t* QvfxParam_TextAtFrames(CQvfxPlugInParameter* p, double frames) {
    if (p->keys && QvfxKeys_Count(p->keys) > 0) {
        const wchar_t* text = QvfxKeys_EvalText(p->keys, frames);
        return text ? text : kQvfxEmptyText;
    }
    return p->v.text ? p->v.text : kQvfxEmptyText;
}

// ---- image ----

HRESULT CQvfxPlugInParameter::GetImage(BITMAPINFOHEADER** image) {
    if (image) *image = nullptr;
    if (type != QVFXPLUGIN_PARAMTYPE_IMAGE || !instance) return E_FAIL;
    if (image) *image = v.image;
    return S_OK;
}

HRESULT CQvfxPlugInParameter::SetImage(const BITMAPINFOHEADER* header, const void* bits, const RGBQUAD*, int stride) {
    if (type != QVFXPLUGIN_PARAMTYPE_IMAGE || !instance) return E_FAIL;
    StoreImage(header, bits, stride);
    return S_OK;
}

void CQvfxPlugInParameter::StoreImage(const BITMAPINFOHEADER* header, const void* bits, int stride) {
    if (v.image) HvDibFree(v.image);
    v.image = header ? QvfxCopyBitmap(header, bits, stride) : nullptr;
    ++v.changeCounter;
}

// ---- choice options ----

HRESULT CQvfxPlugInParameter::ClearChoiceOptions() {
    if (type != QVFXPLUGIN_PARAMTYPE_CHOICE || !v.list.cbItem) return E_FAIL;
    for (int i = 0; i < v.list.nItems; ++i) QvfxFree(reinterpret_cast<QvfxChoiceOption*>(v.list.pItems)[i].text);
    HvList_DeleteList(&v.list, 0, -1, 0);
    return S_OK;
}

HRESULT CQvfxPlugInParameter::AddChoiceOption(const char* utf8Label) {
    if (type != QVFXPLUGIN_PARAMTYPE_CHOICE || !v.list.cbItem) return E_FAIL;
    QvfxChoiceOption option = {this, v.list.nItems, QvfxStrDupUtf8(utf8Label)};
    if (FAILED(HvList_InsertList(&v.list, -1, &option, 1))) {
        QvfxFree(option.text);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CQvfxPlugInParameter::SetChoiceOption(int index, const char* utf8Label) {
    if (index < 0 || type != QVFXPLUGIN_PARAMTYPE_CHOICE || !v.list.cbItem) return E_FAIL;
    if (index >= v.list.nItems) return AddChoiceOption(utf8Label);
    wchar_t** text = &reinterpret_cast<QvfxChoiceOption*>(v.list.pItems)[index].text;
    wchar_t* copy = QvfxStrDupUtf8(utf8Label);
    QvfxFreeString(text);
    *text = copy;
    return S_OK;
}

// ---- whole values ----

void CQvfxPlugInParameter::RemoveAnimation() {
    QvfxKeys_Destroy(keys);
    keys = nullptr;
}

void CQvfxPlugInParameter::ResetToDefault() {
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT:
            std::memcpy(v.iValue, v.iDefault, sizeof(v.iValue));
            break;
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR:
            std::memcpy(v.dValue, v.dDefault, sizeof(v.dValue));
            break;
        case QVFX_KIND_TEXT:
            QvfxReplaceString(&v.text, v.textDefault);
            if (type == QVFXPLUGIN_PARAMTYPE_CUSTOM) ++v.changeCounter;
            break;
        default:
            break;
    }
}

bool CQvfxPlugInParameter::CopyFrom(CQvfxPlugInParameter* other, bool force) {
    if (!other || other->type != type) return false;
    bool changed = false;
    const int n = QvfxParamDimension(type);
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT:
            for (int c = 0; c < n; ++c) {
                changed |= v.iValue[c] != other->v.iValue[c];
                v.iValue[c] = other->v.iValue[c];
            }
            break;
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR:
            for (int c = 0; c < n; ++c) {
                changed |= !(v.dValue[c] == other->v.dValue[c]);
                v.dValue[c] = other->v.dValue[c];
            }
            break;
        case QVFX_KIND_TEXT:
            if (type == QVFXPLUGIN_PARAMTYPE_STRING) {
                QvfxReplaceString(&v.text, other->v.text);
            } else if (force || v.changeCounter != other->v.changeCounter) {
                changed = v.changeCounter != other->v.changeCounter;
                QvfxReplaceString(&v.text, other->v.text);
                v.changeCounter = other->v.changeCounter;
            }
            break;
        case QVFX_KIND_IMAGE:
            if (force || v.changeCounter != other->v.changeCounter) {
                changed = v.changeCounter != other->v.changeCounter;
                if (v.image) HvDibFree(v.image);
                v.image = other->v.image ? QvfxCopyBitmap(other->v.image, nullptr, 0) : nullptr;
                v.changeCounter = other->v.changeCounter;
            }
            break;
        default:
            break;
    }
    if (!keys && !other->keys) return changed;
    RemoveAnimation();
    if (other->keys) keys = QvfxKeys_Copy(other->keys, this);
    return true;
}

HRESULT CQvfxPlugInParameter::SetFromText(const wchar_t* text) {
    const int n = QvfxParamDimension(type);
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT: {
            int32_t values[3] = {};
            if (type == QVFXPLUGIN_PARAMTYPE_BOOLEAN) {
                if (!instance) return S_OK;
                values[0] = QvfxTextToBool(text);
            } else {
                QvfxSplitNumbers(text, n, true, values, nullptr);
            }
            StoreInts(values);
            break;
        }
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR: {
            double values[4] = {};
            QvfxSplitNumbers(text, n, false, nullptr, values);
            StoreDoubles(values);
            break;
        }
        case QVFX_KIND_TEXT:
            QvfxReplaceString(&v.text, text);
            if (type == QVFXPLUGIN_PARAMTYPE_CUSTOM) ++v.changeCounter;
            break;
        case QVFX_KIND_IMAGE: {
            BITMAPINFOHEADER* image = QvfxImageFromText(text);
            if (image) {
                SetImage(image, nullptr, nullptr, 0);
                HvDibFree(image);
            }
            break;
        }
        default:
            return S_OK; // Page, Group and PushButton hold no value
    }
    flags |= QVFX_PARAM_CHANGED;
    return S_OK;
}

HRESULT CQvfxPlugInParameter::SetKeyFromText(int64_t ticks, const wchar_t* text) {
    const int n = QvfxParamDimension(type);
    switch (type) {
        case QVFXPLUGIN_PARAMTYPE_BOOLEAN: return SetBoolKey(ticks, QvfxTextToBool(text));
        case QVFXPLUGIN_PARAMTYPE_STRING: return SetStringKey(ticks, text);
        case QVFXPLUGIN_PARAMTYPE_CUSTOM: return SetCustomKey(ticks, text);
        default: break;
    }
    if (!instance) return E_FAIL;
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT: {
            int32_t values[3] = {};
            QvfxSplitNumbers(text, n, true, values, nullptr);
            return SetKeyInts(ticks, values);
        }
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR: {
            double values[4] = {};
            QvfxSplitNumbers(text, n, false, nullptr, values);
            return SetKeyDoubles(ticks, values);
        }
        default:
            return S_OK;
    }
}

int CQvfxPlugInParameter::SyncToTime(int64_t ticks) {
    if (!keys) return 0;
    const int n = QvfxParamDimension(type);
    bool changed = false;
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT: {
            int32_t values[3] = {};
            IntsAt(ticks, values);
            const int32_t before[3] = {v.iValue[0], v.iValue[1], v.iValue[2]};
            StoreInts(values);
            for (int c = 0; c < n; ++c) changed |= before[c] != v.iValue[c];
            break;
        }
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR: {
            double values[4] = {};
            DoublesAt(ticks, values);
            const double before[4] = {v.dValue[0], v.dValue[1], v.dValue[2], v.dValue[3]};
            StoreDoubles(values);
            for (int c = 0; c < n; ++c) changed |= !(before[c] == v.dValue[c]);
            break;
        }
        case QVFX_KIND_TEXT: {
            const wchar_t* text = QvfxParam_TextAtFrames(this, TicksToFrames(ticks));
            wchar_t* copy = QvfxStrDup(text);
            QvfxFreeString(&v.text);
            v.text = copy;
            changed = true;
            break;
        }
        default:
            return 0;
    }
    if (!changed) return 0;
    flags |= QVFX_PARAM_CHANGED | QVFX_PARAM_KEYSCHANGED;
    return 1;
}

HRESULT CQvfxPlugInParameter::SetKeyFromValue(int64_t ticks) {
    const int n = QvfxParamDimension(type);
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT:
            if (instance) SetKeyInts(ticks, v.iValue);
            break;
        case QVFX_KIND_DOUBLE:
        case QVFX_KIND_COLOR:
            if (instance && n > 0) SetKeyDoubles(ticks, v.dValue);
            break;
        case QVFX_KIND_TEXT:
            if (instance) QvfxSetTextKey(this, type, ticks, v.text);
            break;
        default:
            break;
    }
    return S_OK;
}

CQvfxPlugInParameter* CQvfxPlugInParameter::CloneForInstance(bool reset, HRESULT* result) {
    HRESULT hr = S_OK;
    CQvfxPlugInParameter* p = Create(owner, type, name, &hr);
    if (!p) {
        *result = hr;
        return nullptr;
    }
    p->instance = 1;
    const uint32_t inherited = QVFX_PARAM_ENABLED | QVFX_PARAM_SECRET | QVFX_PARAM_SLAVED | QVFX_PARAM_ANIMATES |
                               QVFX_PARAM_PERSISTENT | QVFX_PARAM_EVALONCHANGE | QVFX_PARAM_HOSTDRIVEN |
                               QVFX_PARAM_EXPANDED | QVFX_PARAM_USEHOSTOVERLAY;
    p->flags = (p->flags & ~inherited) | (flags & inherited);
    bool ok = true;
    for (auto [field, source] : {std::pair{&p->definition, definition}, std::pair{&p->label, label},
                                 std::pair{&p->hint, hint}, std::pair{&p->scriptName, scriptName},
                                 std::pair{&p->parentName, parentName}})
        ok &= SUCCEEDED(QvfxStrDupStatus(field, source));
    // The value block, with the owned parts copied one by one.
    tHVLIST ownList = p->v.list;
    std::memcpy(&p->v, &v, sizeof(v));
    p->v.list = ownList;
    for (wchar_t*& labelText : p->v.labels) labelText = nullptr;
    p->v.text = p->v.textDefault = nullptr;
    p->v.textReturn.text = nullptr;
    p->v.image = nullptr;
    p->v.imageSet = nullptr;
    if (QvfxParamKindOf(type) == QVFX_KIND_TEXT) {
        ok &= SUCCEEDED(QvfxStrDupStatus(&p->v.text, v.text));
        ok &= SUCCEEDED(QvfxStrDupStatus(&p->v.textDefault, v.textDefault));
    }
    for (int c = 0; c < 3; ++c) ok &= SUCCEEDED(QvfxStrDupStatus(&p->v.labels[c], v.labels[c]));
    if (type == QVFXPLUGIN_PARAMTYPE_CHOICE) {
        for (int i = 0; ok && i < GetChoiceCount(); ++i) {
            QvfxChoiceOption option = {p, i, QvfxStrDup(GetChoiceText(i))};
            ok = (option.text || !GetChoiceText(i)) && SUCCEEDED(HvList_InsertList(&p->v.list, -1, &option, 1));
            if (!ok) QvfxFree(option.text);
        }
    } else if (type == QVFXPLUGIN_PARAMTYPE_PAGE && v.list.cbItem) {
        // Each child is found by name among the source record's parameters.
        for (int i = 0; ok && i < v.list.nItems; ++i) {
            const QvfxPageChild& child = reinterpret_cast<const QvfxPageChild*>(v.list.pItems)[i];
            CQvfxPlugInParameter* found = owner && child.child ? owner->FindParameterByName(child.child->name) : nullptr;
            QvfxPageChild entry = {p, child.index, found};
            ok = found && SUCCEEDED(HvList_InsertList(&p->v.list, -1, &entry, 1));
        }
        if (!ok) hr = E_FAIL;
    }
    if (ok) {
        if (reset) {
            p->ResetToDefault();
        } else if (keys) {
            p->keys = QvfxKeys_Copy(keys, p);
            ok = p->keys != nullptr;
        }
    }
    if (!ok) {
        Delete(p);
        *result = FAILED(hr) ? hr : E_OUTOFMEMORY;
        return nullptr;
    }
    *result = S_OK;
    return p;
}

// ---- properties by name ----

namespace {

bool QvfxAnsiName(const wchar_t* name, char* buffer) {
    QvfxWideToAnsi(name, buffer, 260);
    return buffer[0] != 0;
}

} // namespace

HRESULT CQvfxPlugInParameter::GetPropertyString(const wchar_t* property, int index, BSTR* value) {
    if (value) *value = nullptr;
    if (!propertySet) return E_UNEXPECTED;
    char ansi[260];
    QvfxAnsiName(property, ansi);
    char* text = nullptr;
    const OfxStatus status = propertySet->GetString(ansi, index, &text);
    if (status == kOfxStatOK && text && value) {
        const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        *value = SysAllocStringLen(nullptr, n > 0 ? n - 1 : 0);
        if (!*value) return E_OUTOFMEMORY;
        if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, *value, n);
    }
    return OfxStatusToHResult(status);
}

HRESULT CQvfxPlugInParameter::GetPropertyDouble(const wchar_t* property, int index, double* value) {
    if (!propertySet) return E_UNEXPECTED;
    char ansi[260];
    QvfxAnsiName(property, ansi);
    return OfxStatusToHResult(propertySet->GetDouble(ansi, index, value));
}

HRESULT CQvfxPlugInParameter::GetPropertyInt(const wchar_t* property, int index, int* value) {
    if (!propertySet) return E_UNEXPECTED;
    char ansi[260];
    QvfxAnsiName(property, ansi);
    return OfxStatusToHResult(propertySet->GetInt(ansi, index, value));
}

HRESULT CQvfxPlugInParameter::GetPropertyDimension(const wchar_t* property, int* count) {
    if (!propertySet) return E_UNEXPECTED;
    char ansi[260];
    QvfxAnsiName(property, ansi);
    return OfxStatusToHResult(propertySet->GetDimension(ansi, count));
}
