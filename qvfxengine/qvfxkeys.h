// The keyframe list of an animated OpenFX parameter: keys in time order (OpenFX frames), each with a value of
// the parameter's type and an interpolation kind that shapes the segment to the next key; evaluation of the
// value, its derivative and its integral; and the list operations of the host.
#pragma once
#include <windows.h>

#include "qvfxengine/qvfxlist.h"

#include <stdint.h>

class CQvfxPlugInParameter;
class CQvfxPropertySetCustomInterpInArg;
class CQvfxPropertySetCustomInterpOutArg;

enum QvfxInterpolation : int32_t {
    QVFX_INTERP_UNKNOWN = 0,
    QVFX_INTERP_LINEAR = 1,
    QVFX_INTERP_FAST = 2,
    QVFX_INTERP_SLOW = 3,
    QVFX_INTERP_SMOOTH = 4,
    QVFX_INTERP_SHARP = 5,
    QVFX_INTERP_HOLD = 6,
    QVFX_INTERP_MANUAL = 7,
    QVFX_INTERP_SPLIT = 8,
};
// "OfxCraleKeyframeInterpolation..." of a kind; the Unknown name outside 1..8.
const char* QvfxInterpolationName(int kind);
// The kind of a name (exact comparison of the nine names); -1 for any other text.
int QvfxInterpolationFromName(const char* name);

// Key times match within this many frames.
#define QVFX_KEY_TOLERANCE 0.0001
// New double keys get their handles this far from the key.
#define QVFX_KEY_HANDLE_OFFSET 0.1

struct QvfxKey {
    int32_t id;
    double time; // frames
    int32_t kind;
    // Boolean, Choice and Integer types: i. RGB and RGBA: d[0..3]. Double types with n components: d[c] the
    // value, d[n + c] the in-handle time, d[2n + c] its value, d[3n + c] the out-handle time, d[4n + c] its
    // value. String and Custom: an owned text.
    union {
        int32_t i[3];
        double d[15];
    };
    wchar_t* text;
};

struct QvfxKeyList {
    QvfxPtrList<QvfxKey> keys; // sorted by time, ascending
    volatile LONG idCounter;
    CQvfxPropertySetCustomInterpInArg* interpIn;
    CQvfxPropertySetCustomInterpOutArg* interpOut;
    uint32_t type;
    CQvfxPlugInParameter* parameter;
};

// Value offsets of a double key component.
inline double& QvfxKeyValue(QvfxKey* key, int n, int c) { return key->d[c]; }
inline double& QvfxKeyInTime(QvfxKey* key, int n, int c) { return key->d[n + c]; }
inline double& QvfxKeyInValue(QvfxKey* key, int n, int c) { return key->d[2 * n + c]; }
inline double& QvfxKeyOutTime(QvfxKey* key, int n, int c) { return key->d[3 * n + c]; }
inline double& QvfxKeyOutValue(QvfxKey* key, int n, int c) { return key->d[4 * n + c]; }

// List lifetime.
QvfxKeyList* QvfxKeys_Create(CQvfxPlugInParameter* parameter);
void QvfxKeys_Destroy(QvfxKeyList* list);
// A copy for another parameter: every key with a new id from the new list, texts duplicated.
QvfxKeyList* QvfxKeys_Copy(const QvfxKeyList* source, CQvfxPlugInParameter* parameter);

int QvfxKeys_Count(const QvfxKeyList* list);
QvfxKey* QvfxKeys_At(const QvfxKeyList* list, int index);
// The first key within the tolerance of the time, or -1.
int QvfxKeys_IndexAt(const QvfxKeyList* list, double time);
QvfxKey* QvfxKeys_FindAt(const QvfxKeyList* list, double time);
// The key at the time, else a new key inserted in order; null when memory runs out.
QvfxKey* QvfxKeys_FindOrCreate(QvfxKeyList* list, double time);
// A new key (next id, the time, the type's initial kind and handles) that is in no list yet.
QvfxKey* QvfxKeys_NewKey(QvfxKeyList* list, double time);
void QvfxKeys_FreeKey(QvfxKey* key);
// Inserts a key in order: before the first key from the second on whose time is at or after its time.
HRESULT QvfxKeys_InsertSorted(QvfxKeyList* list, QvfxKey* key);

// Key values at a time (find or create). Colour keys become Linear; double handles keep their offsets.
HRESULT QvfxKeys_SetInts(QvfxKeyList* list, double time, const int32_t* values);
HRESULT QvfxKeys_SetDoubles(QvfxKeyList* list, double time, const double* values);
HRESULT QvfxKeys_SetText(QvfxKeyList* list, double time, const wchar_t* text);

void QvfxKeys_DeleteIndex(QvfxKeyList* list, int index);
bool QvfxKeys_DeleteAt(QvfxKeyList* list, double time);
// Deletes every key earlier than start or later than end.
void QvfxKeys_DeleteOutside(QvfxKeyList* list, double start, double end);
int QvfxKeys_IndexById(const QvfxKeyList* list, int32_t id);
// The first key whose time is at or after the time, or -1.
int QvfxKeys_FirstAtOrAfter(const QvfxKeyList* list, double time);
// direction > 0: the first key later than the time; < 0: the last key earlier; 0: the key at the time. -1.
int QvfxKeys_IndexByTime(const QvfxKeyList* list, double time, int direction);
void QvfxKeys_MoveKey(QvfxKeyList* list, int index, double time);
HRESULT QvfxKeys_DuplicateKey(QvfxKeyList* list, int index, double time);
void QvfxKeys_ShiftAll(QvfxKeyList* list, double offset);
void QvfxKeys_ScaleAll(QvfxKeyList* list, double newRate, double oldRate);
// Changing a double key into Manual or Split first places its handles symmetrically with flat tangents.
void QvfxKeys_SetKind(QvfxKeyList* list, int index, int kind);
// One handle of a Manual or Split double key; Manual mirrors the opposite handle through the key.
void QvfxKeys_SetHandle(QvfxKeyList* list, int index, int component, bool out, double time, double value);

// Evaluation at a time in frames (the parameter's frame rate decides the tolerance of the segment search).
// False when the list has no key (the caller keeps the static value).
bool QvfxKeys_EvalInts(const QvfxKeyList* list, double time, int32_t* values);
bool QvfxKeys_EvalDoubles(const QvfxKeyList* list, double time, double* values);
// String: the text of the key that holds; Custom: through the plug-in's interpolation callback when there is
// one. Null when there is no key (or the callback gave nothing).
const wchar_t* QvfxKeys_EvalText(QvfxKeyList* list, double time);
// RGB, RGBA and Double: value units per frame, and the integral over [t1, t2].
void QvfxKeys_Derivative(const QvfxKeyList* list, double time, double* values);
void QvfxKeys_Integral(const QvfxKeyList* list, double t1, double t2, double* values);
