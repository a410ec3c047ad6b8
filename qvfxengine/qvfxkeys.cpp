#include "qvfxengine/qvfxkeys.h"

#include "audio/envelope_eval.h"

#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxpropinterp.h"
#include "qvfxengine/qvfxstrings.h"

#include <cmath>
#include <cstring>

namespace {

const char* const kQvfxInterpolationNames[] = {
    "OfxCraleKeyframeInterpolationUnknown", "OfxCraleKeyframeInterpolationLinear",
    "OfxCraleKeyframeInterpolationFast",    "OfxCraleKeyframeInterpolationSlow",
    "OfxCraleKeyframeInterpolationSmooth",  "OfxCraleKeyframeInterpolationSharp",
    "OfxCraleKeyframeInterpolationHold",    "OfxCraleKeyframeInterpolationManual",
    "OfxCraleKeyframeInterpolationSplit",
};

bool QvfxIsDoubleKeyType(uint32_t type) {
    return type == QVFXPLUGIN_PARAMTYPE_DOUBLE || type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D ||
           type == QVFXPLUGIN_PARAMTYPE_DOUBLE3D;
}

bool QvfxIsManualKind(int kind) {
    return kind == QVFX_INTERP_MANUAL || kind == QVFX_INTERP_SPLIT;
}

// Shifts the handle times of a Manual or Split double key.
void QvfxShiftHandles(QvfxKey* key, uint32_t type, double offset) {
    if (!QvfxIsDoubleKeyType(type) || !QvfxIsManualKind(key->kind)) return;
    const int n = QvfxParamDimension(type);
    for (int c = 0; c < n; ++c) {
        QvfxKeyInTime(key, n, c) += offset;
        QvfxKeyOutTime(key, n, c) += offset;
    }
}

QvfxKey* QvfxCopyKey(const QvfxKey* source, int32_t id) {
    auto* key = static_cast<QvfxKey*>(QvfxAlloc(sizeof(QvfxKey)));
    if (!key) return nullptr;
    std::memcpy(key, source, sizeof(QvfxKey));
    key->id = id;
    key->text = QvfxStrDup(source->text);
    if (source->text && !key->text) {
        QvfxFree(key);
        return nullptr;
    }
    return key;
}

// The segment that covers a time: A is the last key at or before t + e, B the key after it. e is one frame
// from 1000 frames per second up, else a hundredth of a frame, so that a key counts from just before its time.
struct QvfxSegment {
    const QvfxKey* a = nullptr;
    const QvfxKey* b = nullptr;
    double u = 0;
};

QvfxSegment QvfxFindSegment(const QvfxKeyList* list, double t) {
    QvfxSegment s;
    const int count = list->keys.Count();
    if (count == 0) return s;
    const double rate = list->parameter ? list->parameter->FrameRate() : 0;
    const double tPrime = t + (rate >= 1000 ? 1.0 : 0.01);
    const QvfxKey* first = list->keys.At(0);
    if (first->time > tPrime) {
        s.a = first;
        return s;
    }
    int ia = 0;
    for (int i = 1; i < count; ++i) {
        if (list->keys.At(i)->time <= tPrime)
            ia = i;
        else
            break;
    }
    s.a = list->keys.At(ia);
    if (ia + 1 < count) {
        s.b = list->keys.At(ia + 1);
        double u = (t - s.a->time) / (s.b->time - s.a->time);
        s.u = u < 0 ? 0 : (u > 1 ? 1 : u);
    }
    return s;
}

// The envelope model's curve code of a keyframe kind; 0 for kinds that are no shared shape.
int QvfxEnvelopeCurve(int kind) {
    switch (kind) {
        case QVFX_INTERP_LINEAR: return 1;
        case QVFX_INTERP_FAST: return 2;
        case QVFX_INTERP_SLOW: return -2;
        case QVFX_INTERP_SMOOTH: return 4;
        case QVFX_INTERP_SHARP: return -4;
        default: return 0;
    }
}

// A component's segment as a cubic c3 u^3 + c2 u^2 + c1 u + c0 over u in [0, 1]. False for a kind that has
// no curve (Unknown and other values).
bool QvfxSegmentCubic(int kind, double a, double b, double m0, double m1, double c[4]) {
    if (kind == QVFX_INTERP_HOLD) {
        c[3] = c[2] = c[1] = 0, c[0] = a;
        return true;
    }
    if (QvfxIsManualKind(kind)) {
        c[3] = m0 + m1 - 2 * b + 2 * a;
        c[2] = 3 * b - 3 * a - m1 - 2 * m0;
        c[1] = m0;
        c[0] = a;
        return true;
    }
    double t0, t1;
    // Linear to Sharp are the envelope model's shapes.
    if (kind < QVFX_INTERP_LINEAR || kind > QVFX_INTERP_SHARP ||
        !HvEnvelope_CurveTangents(QvfxEnvelopeCurve(kind), &t0, &t1))
        return false;
    // a + (b - a) H(u; t0, t1) with the normalised Hermite basis.
    const double d = b - a;
    c[3] = d * (t0 + t1 - 2);
    c[2] = d * (3 - 2 * t0 - t1);
    c[1] = d * t0;
    c[0] = a;
    return true;
}

double QvfxCubicValue(const double c[4], double u) {
    return ((c[3] * u + c[2]) * u + c[1]) * u + c[0];
}
double QvfxCubicSlope(const double c[4], double u) {
    return (3 * c[3] * u + 2 * c[2]) * u + c[1];
}
double QvfxCubicIntegral(const double c[4], double u) {
    return (((c[3] / 4 * u + c[2] / 3) * u + c[1] / 2) * u + c[0]) * u;
}

double QvfxSlope(double dv, double dt) {
    return dt != 0 ? dv / dt : 0;
}

// Whether a double component wraps round the circle: Angle doubles, and x of Polar or Chrominance Double2Ds.
bool QvfxWraps(const QvfxKeyList* list, int component) {
    const uint32_t bits = list->parameter ? list->parameter->v.doubleType : 0;
    if (list->type == QVFXPLUGIN_PARAMTYPE_DOUBLE) return (bits & QVFX_DOUBLE_ANGLE) != 0;
    if (list->type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D)
        return component == 0 && (bits & (QVFX_DOUBLE2D_POLAR | QVFX_DOUBLE2D_CHROMINANCE)) != 0;
    return false;
}

// The shorter way round: at exactly half a turn apart it goes through 360.
void QvfxUnwrap(double* a, double* b) {
    if (*a < *b) {
        if (!((*a + 360) - *b > *b - *a)) *a += 360;
    } else if (!((*b + 360) - *a > *a - *b)) {
        *b += 360;
    }
}

// The cubic of component c of a segment of a colour or double list.
bool QvfxComponentCubic(const QvfxKeyList* list, const QvfxSegment& s, int c, double cubic[4], bool* wrapped) {
    *wrapped = false;
    const bool colour = list->type == QVFXPLUGIN_PARAMTYPE_RGB || list->type == QVFXPLUGIN_PARAMTYPE_RGBA;
    const int n = QvfxParamDimension(list->type);
    auto* a = const_cast<QvfxKey*>(s.a);
    auto* b = const_cast<QvfxKey*>(s.b);
    double va = colour ? a->d[c] : QvfxKeyValue(a, n, c);
    double vb = colour ? b->d[c] : QvfxKeyValue(b, n, c);
    if (QvfxWraps(list, c)) {
        QvfxUnwrap(&va, &vb);
        *wrapped = true;
    }
    double m0 = 1, m1 = 1;
    if (!colour && QvfxIsManualKind(a->kind)) {
        m0 = QvfxSlope(QvfxKeyOutValue(a, n, c) - QvfxKeyValue(a, n, c), QvfxKeyOutTime(a, n, c) - a->time);
        m1 = QvfxSlope(QvfxKeyValue(b, n, c) - QvfxKeyInValue(b, n, c), b->time - QvfxKeyInTime(b, n, c));
    }
    if (QvfxSegmentCubic(a->kind, va, vb, m0, m1, cubic)) return true;
    if (!colour) return false;
    // A colour segment that starts at a key without a curve holds its value.
    cubic[3] = cubic[2] = cubic[1] = 0, cubic[0] = va;
    return true;
}

// Component c of a key's value: it sits first in the colour and the double layouts alike.
double QvfxComponentAt(const QvfxKey* key, uint32_t, int c) {
    return key->d[c];
}

} // namespace

const char* QvfxInterpolationName(int kind) {
    return kind >= 1 && kind <= 8 ? kQvfxInterpolationNames[kind] : kQvfxInterpolationNames[0];
}

int QvfxInterpolationFromName(const char* name) {
    if (!name) return -1;
    for (int i = 0; i <= 8; ++i)
        if (std::strcmp(name, kQvfxInterpolationNames[i]) == 0) return i;
    return -1;
}

QvfxKeyList* QvfxKeys_Create(CQvfxPlugInParameter* parameter) {
    auto* list = static_cast<QvfxKeyList*>(QvfxAlloc(sizeof(QvfxKeyList)));
    if (!list) return nullptr;
    if (FAILED(list->keys.Create())) {
        QvfxFree(list);
        return nullptr;
    }
    list->parameter = parameter;
    list->type = parameter ? parameter->type : 0;
    return list;
}

void QvfxKeys_FreeKey(QvfxKey* key) {
    if (!key) return;
    QvfxFree(key->text);
    QvfxFree(key);
}

void QvfxKeys_Destroy(QvfxKeyList* list) {
    if (!list) return;
    for (int i = 0; i < list->keys.Count(); ++i) QvfxKeys_FreeKey(list->keys.At(i));
    list->keys.Destroy();
    QvfxInterpArgs_Destroy(list->interpIn, list->interpOut);
    QvfxFree(list);
}

QvfxKeyList* QvfxKeys_Copy(const QvfxKeyList* source, CQvfxPlugInParameter* parameter) {
    QvfxKeyList* list = QvfxKeys_Create(parameter);
    if (!list || !source) return list;
    list->type = source->type;
    for (int i = 0; i < source->keys.Count(); ++i) {
        QvfxKey* key = QvfxCopyKey(source->keys.At(i), InterlockedIncrement(&list->idCounter));
        if (!key || FAILED(list->keys.Append(key))) {
            QvfxKeys_FreeKey(key);
            QvfxKeys_Destroy(list);
            return nullptr;
        }
    }
    return list;
}

int QvfxKeys_Count(const QvfxKeyList* list) {
    return list ? list->keys.Count() : 0;
}

QvfxKey* QvfxKeys_At(const QvfxKeyList* list, int index) {
    return list ? list->keys.At(index) : nullptr;
}

int QvfxKeys_IndexAt(const QvfxKeyList* list, double time) {
    for (int i = 0; i < QvfxKeys_Count(list); ++i)
        if (std::fabs(list->keys.At(i)->time - time) < QVFX_KEY_TOLERANCE) return i;
    return -1;
}

QvfxKey* QvfxKeys_FindAt(const QvfxKeyList* list, double time) {
    return QvfxKeys_At(list, QvfxKeys_IndexAt(list, time));
}

QvfxKey* QvfxKeys_NewKey(QvfxKeyList* list, double time) {
    auto* key = static_cast<QvfxKey*>(QvfxAlloc(sizeof(QvfxKey)));
    if (!key) return nullptr;
    key->id = InterlockedIncrement(&list->idCounter);
    key->time = time;
    if (QvfxIsDoubleKeyType(list->type)) {
        const int n = QvfxParamDimension(list->type);
        key->kind = QVFX_INTERP_LINEAR;
        for (int c = 0; c < n; ++c) {
            QvfxKeyInTime(key, n, c) = time - QVFX_KEY_HANDLE_OFFSET;
            QvfxKeyOutTime(key, n, c) = time + QVFX_KEY_HANDLE_OFFSET;
        }
    } else {
        key->kind = list->type == QVFXPLUGIN_PARAMTYPE_CUSTOM ? QVFX_INTERP_LINEAR : QVFX_INTERP_UNKNOWN;
    }
    return key;
}

HRESULT QvfxKeys_InsertSorted(QvfxKeyList* list, QvfxKey* key) {
    const int count = list->keys.Count();
    int index = count;
    if (count > 0 && key->time < list->keys.At(0)->time) {
        index = 0;
    } else {
        for (int i = 1; i < count; ++i) {
            if (list->keys.At(i)->time >= key->time) {
                index = i;
                break;
            }
        }
    }
    return list->keys.Insert(index, key);
}

QvfxKey* QvfxKeys_FindOrCreate(QvfxKeyList* list, double time) {
    if (QvfxKey* key = QvfxKeys_FindAt(list, time)) return key;
    QvfxKey* key = QvfxKeys_NewKey(list, time);
    if (key && FAILED(QvfxKeys_InsertSorted(list, key))) {
        QvfxKeys_FreeKey(key);
        return nullptr;
    }
    return key;
}

HRESULT QvfxKeys_SetInts(QvfxKeyList* list, double time, const int32_t* values) {
    QvfxKey* key = QvfxKeys_FindOrCreate(list, time);
    if (!key) return E_OUTOFMEMORY;
    const int n = QvfxParamDimension(list->type);
    for (int c = 0; c < n && c < 3; ++c) key->i[c] = values[c];
    return S_OK;
}

HRESULT QvfxKeys_SetDoubles(QvfxKeyList* list, double time, const double* values) {
    QvfxKey* key = QvfxKeys_FindOrCreate(list, time);
    if (!key) return E_OUTOFMEMORY;
    const int n = QvfxParamDimension(list->type);
    if (list->type == QVFXPLUGIN_PARAMTYPE_RGB || list->type == QVFXPLUGIN_PARAMTYPE_RGBA) {
        for (int c = 0; c < n; ++c) key->d[c] = values[c];
        key->kind = QVFX_INTERP_LINEAR;
        return S_OK;
    }
    for (int c = 0; c < n; ++c) {
        // The handles move with the value, so they keep their offsets.
        const double change = values[c] - QvfxKeyValue(key, n, c);
        QvfxKeyValue(key, n, c) = values[c];
        QvfxKeyInValue(key, n, c) += change;
        QvfxKeyOutValue(key, n, c) += change;
    }
    return S_OK;
}

HRESULT QvfxKeys_SetText(QvfxKeyList* list, double time, const wchar_t* text) {
    QvfxKey* key = QvfxKeys_FindOrCreate(list, time);
    if (!key) return E_OUTOFMEMORY;
    wchar_t* copy = QvfxStrDup(text);
    if (text && !copy) return E_OUTOFMEMORY;
    QvfxFree(key->text);
    key->text = copy;
    return S_OK;
}

void QvfxKeys_DeleteIndex(QvfxKeyList* list, int index) {
    QvfxKey* key = QvfxKeys_At(list, index);
    if (!key) return;
    list->keys.RemoveAt(index);
    QvfxKeys_FreeKey(key);
}

bool QvfxKeys_DeleteAt(QvfxKeyList* list, double time) {
    const int index = QvfxKeys_IndexAt(list, time);
    QvfxKeys_DeleteIndex(list, index);
    return index >= 0;
}

void QvfxKeys_DeleteOutside(QvfxKeyList* list, double start, double end) {
    for (int i = QvfxKeys_Count(list) - 1; i >= 0; --i) {
        const double t = list->keys.At(i)->time;
        if (t < start || t > end) QvfxKeys_DeleteIndex(list, i);
    }
}

int QvfxKeys_IndexById(const QvfxKeyList* list, int32_t id) {
    for (int i = 0; i < QvfxKeys_Count(list); ++i)
        if (list->keys.At(i)->id == id) return i;
    return -1;
}

int QvfxKeys_FirstAtOrAfter(const QvfxKeyList* list, double time) {
    for (int i = 0; i < QvfxKeys_Count(list); ++i)
        if (list->keys.At(i)->time >= time) return i;
    return -1;
}

int QvfxKeys_IndexByTime(const QvfxKeyList* list, double time, int direction) {
    const int count = QvfxKeys_Count(list);
    if (direction == 0) return QvfxKeys_IndexAt(list, time);
    if (direction > 0) {
        for (int i = 0; i < count; ++i)
            if (list->keys.At(i)->time > time) return i;
        return -1;
    }
    for (int i = count - 1; i >= 0; --i)
        if (list->keys.At(i)->time < time) return i;
    return -1;
}

void QvfxKeys_MoveKey(QvfxKeyList* list, int index, double time) {
    QvfxKey* key = QvfxKeys_At(list, index);
    if (!key) return;
    list->keys.RemoveAt(index);
    for (int i = list->keys.Count() - 1; i >= 0; --i)
        if (std::fabs(list->keys.At(i)->time - time) < QVFX_KEY_TOLERANCE) QvfxKeys_DeleteIndex(list, i);
    QvfxShiftHandles(key, list->type, time - key->time);
    key->time = time;
    if (FAILED(QvfxKeys_InsertSorted(list, key))) QvfxKeys_FreeKey(key);
}

HRESULT QvfxKeys_DuplicateKey(QvfxKeyList* list, int index, double time) {
    const QvfxKey* source = QvfxKeys_At(list, index);
    if (!source) return E_INVALIDARG;
    QvfxKey* key = QvfxCopyKey(source, InterlockedIncrement(&list->idCounter));
    if (!key) return E_OUTOFMEMORY;
    QvfxShiftHandles(key, list->type, time - key->time);
    key->time = time;
    HRESULT hr = QvfxKeys_InsertSorted(list, key);
    if (FAILED(hr)) QvfxKeys_FreeKey(key);
    return hr;
}

void QvfxKeys_ShiftAll(QvfxKeyList* list, double offset) {
    for (int i = 0; i < QvfxKeys_Count(list); ++i) {
        QvfxKey* key = list->keys.At(i);
        key->time += offset;
        QvfxShiftHandles(key, list->type, offset);
    }
}

void QvfxKeys_ScaleAll(QvfxKeyList* list, double newRate, double oldRate) {
    if (oldRate == 0) return;
    const int n = QvfxParamDimension(list->type);
    for (int i = 0; i < QvfxKeys_Count(list); ++i) {
        QvfxKey* key = list->keys.At(i);
        key->time = newRate * key->time / oldRate;
        // Handles scale with their key, so that a manual curve keeps its shape in time.
        if (QvfxIsDoubleKeyType(list->type) && QvfxIsManualKind(key->kind)) {
            for (int c = 0; c < n; ++c) {
                QvfxKeyInTime(key, n, c) = newRate * QvfxKeyInTime(key, n, c) / oldRate;
                QvfxKeyOutTime(key, n, c) = newRate * QvfxKeyOutTime(key, n, c) / oldRate;
            }
        }
    }
}

void QvfxKeys_SetKind(QvfxKeyList* list, int index, int kind) {
    QvfxKey* key = QvfxKeys_At(list, index);
    if (!key) return;
    if (QvfxIsDoubleKeyType(list->type) && QvfxIsManualKind(kind) && !QvfxIsManualKind(key->kind)) {
        const QvfxKey* previous = QvfxKeys_At(list, index - 1);
        const QvfxKey* next = QvfxKeys_At(list, index + 1);
        double d = 0.5;
        if (previous || next) {
            const double before = previous ? (key->time - previous->time) / 3 : 1000;
            const double after = next ? (next->time - key->time) / 3 : 1000;
            d = before < after ? before : after;
        }
        const int n = QvfxParamDimension(list->type);
        for (int c = 0; c < n; ++c) {
            QvfxKeyInTime(key, n, c) = key->time - d;
            QvfxKeyOutTime(key, n, c) = key->time + d;
            QvfxKeyInValue(key, n, c) = QvfxKeyValue(key, n, c);
            QvfxKeyOutValue(key, n, c) = QvfxKeyValue(key, n, c);
        }
    }
    key->kind = kind;
}

void QvfxKeys_SetHandle(QvfxKeyList* list, int index, int component, bool out, double time, double value) {
    QvfxKey* key = QvfxKeys_At(list, index);
    const int n = QvfxParamDimension(list->type);
    if (!key || !QvfxIsDoubleKeyType(list->type) || !QvfxIsManualKind(key->kind) || component < 0 ||
        component >= n)
        return;
    (out ? QvfxKeyOutTime(key, n, component) : QvfxKeyInTime(key, n, component)) = time;
    (out ? QvfxKeyOutValue(key, n, component) : QvfxKeyInValue(key, n, component)) = value;
    if (key->kind == QVFX_INTERP_MANUAL) {
        const double kt = key->time, kv = QvfxKeyValue(key, n, component);
        (out ? QvfxKeyInTime(key, n, component) : QvfxKeyOutTime(key, n, component)) = 2 * kt - time;
        (out ? QvfxKeyInValue(key, n, component) : QvfxKeyOutValue(key, n, component)) = 2 * kv - value;
    }
}

bool QvfxKeys_EvalInts(const QvfxKeyList* list, double time, int32_t* values) {
    const QvfxSegment s = QvfxFindSegment(list, time);
    if (!s.a) return false;
    const int n = QvfxParamDimension(list->type);
    for (int c = 0; c < n && c < 3; ++c) values[c] = s.a->i[c];
    return true;
}

bool QvfxKeys_EvalDoubles(const QvfxKeyList* list, double time, double* values) {
    const QvfxSegment s = QvfxFindSegment(list, time);
    if (!s.a) return false;
    const int n = QvfxParamDimension(list->type);
    const bool colour = list->type == QVFXPLUGIN_PARAMTYPE_RGB || list->type == QVFXPLUGIN_PARAMTYPE_RGBA;
    for (int c = 0; c < n; ++c) {
        double v = QvfxComponentAt(s.a, list->type, c);
        if (s.b) {
            double cubic[4];
            bool wrapped = false;
            if (QvfxComponentCubic(list, s, c, cubic, &wrapped)) {
                v = QvfxCubicValue(cubic, s.u);
                if (wrapped && v > 360) v -= 360;
            } else {
                v = 0; // a double segment from a key without a curve
            }
        }
        if (colour) v = v < 0 ? 0 : (v > 1 ? 1 : v);
        values[c] = v;
    }
    return true;
}

const wchar_t* QvfxKeys_EvalText(QvfxKeyList* list, double time) {
    const QvfxSegment s = QvfxFindSegment(list, time);
    if (!s.a) return nullptr;
    CQvfxPlugInParameter* parameter = list->parameter;
    if (list->type != QVFXPLUGIN_PARAMTYPE_CUSTOM || !parameter || !parameter->v.interpolate || !s.b ||
        s.a->kind == QVFX_INTERP_HOLD)
        return s.a->text;
    double amount = s.u;
    double cubic[4];
    if (QvfxSegmentCubic(s.a->kind, 0, 1, 1, 1, cubic)) amount = QvfxCubicValue(cubic, s.u);
    return QvfxInterpArgs_Interpolate(list, s.a, s.b, time, amount);
}

void QvfxKeys_Derivative(const QvfxKeyList* list, double time, double* values) {
    const int n = QvfxParamDimension(list->type);
    for (int c = 0; c < n; ++c) values[c] = 0;
    const QvfxSegment s = QvfxFindSegment(list, time);
    if (!s.a || !s.b) return;
    const double length = s.b->time - s.a->time;
    for (int c = 0; c < n; ++c) {
        double cubic[4];
        bool wrapped = false;
        if (length > 0 && QvfxComponentCubic(list, s, c, cubic, &wrapped))
            values[c] = QvfxCubicSlope(cubic, s.u) / length;
    }
}

void QvfxKeys_Integral(const QvfxKeyList* list, double t1, double t2, double* values) {
    const int n = QvfxParamDimension(list->type);
    for (int c = 0; c < n; ++c) values[c] = 0;
    const int count = QvfxKeys_Count(list);
    if (count == 0) return;
    double sign = 1;
    if (t2 < t1) {
        const double swap = t1;
        t1 = t2, t2 = swap, sign = -1;
    }
    const QvfxKey* first = list->keys.At(0);
    const QvfxKey* last = list->keys.At(count - 1);
    for (int c = 0; c < n; ++c) {
        double sum = 0;
        if (t1 < first->time) sum += QvfxComponentAt(first, list->type, c) * ((t2 < first->time ? t2 : first->time) - t1);
        if (t2 > last->time) sum += QvfxComponentAt(last, list->type, c) * (t2 - (t1 > last->time ? t1 : last->time));
        for (int i = 0; i + 1 < count; ++i) {
            QvfxSegment s;
            s.a = list->keys.At(i);
            s.b = list->keys.At(i + 1);
            const double length = s.b->time - s.a->time;
            const double from = t1 > s.a->time ? t1 : s.a->time;
            const double to = t2 < s.b->time ? t2 : s.b->time;
            if (length <= 0 || to <= from) continue;
            double cubic[4];
            bool wrapped = false;
            if (!QvfxComponentCubic(list, s, c, cubic, &wrapped)) continue;
            const double u1 = (from - s.a->time) / length, u2 = (to - s.a->time) / length;
            sum += length * (QvfxCubicIntegral(cubic, u2) - QvfxCubicIntegral(cubic, u1));
        }
        values[c] = sign * sum;
    }
}
