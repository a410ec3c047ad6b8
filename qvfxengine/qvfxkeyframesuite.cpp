// "OfxCraleKeyframeSuite" version 1: a plug-in reads and changes the interpolation kind and the tangent
// slopes of its keys.
#include "qvfxengine/qvfxsuites.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"

namespace {

struct QvfxKeyAccess {
    CQvfxPlugInParameter* parameter;
    QvfxKey* key;
    int n;
};

// Under the parameter lock: the key within the tolerance of the time, as given (no tick round trip).
class QvfxLockedKey {
public:
    QvfxLockedKey(OfxParamHandle handle, double time) : p_(CQvfxPlugInParameter::FromHandle(handle)) {
        if (!p_) return;
        if (p_->owner) p_->owner->LockParameters();
        key_ = p_->keys ? QvfxKeys_FindAt(p_->keys, time) : nullptr;
    }
    ~QvfxLockedKey() {
        if (p_ && p_->owner) p_->owner->UnlockParameters();
    }
    QvfxLockedKey(const QvfxLockedKey&) = delete;
    QvfxLockedKey& operator=(const QvfxLockedKey&) = delete;

    OfxStatus Status() const { return !p_ ? kOfxStatErrBadHandle : (key_ ? kOfxStatOK : kOfxStatErrBadIndex); }
    CQvfxPlugInParameter* Param() const { return p_; }
    QvfxKey* Key() const { return key_; }
    // A Manual or Split key of a double parameter: its slopes can be read and set.
    bool HasSlopes() const {
        return key_ && (key_->kind == QVFX_INTERP_MANUAL || key_->kind == QVFX_INTERP_SPLIT) &&
               (p_->type == QVFXPLUGIN_PARAMTYPE_DOUBLE || p_->type == QVFXPLUGIN_PARAMTYPE_DOUBLE2D ||
                p_->type == QVFXPLUGIN_PARAMTYPE_DOUBLE3D);
    }

private:
    CQvfxPlugInParameter* p_;
    QvfxKey* key_ = nullptr;
};

double QvfxInSlope(QvfxKey* key, int n, int c) {
    const double dt = key->time - QvfxKeyInTime(key, n, c);
    return dt != 0 ? (QvfxKeyValue(key, n, c) - QvfxKeyInValue(key, n, c)) / dt : 0;
}

double QvfxOutSlope(QvfxKey* key, int n, int c) {
    const double dt = QvfxKeyOutTime(key, n, c) - key->time;
    return dt != 0 ? (QvfxKeyOutValue(key, n, c) - QvfxKeyValue(key, n, c)) / dt : 0;
}

OfxStatus paramGetKeyInterpolation(OfxParamHandle param, OfxTime time, const char** interpolation) {
    QvfxLockedKey k(param, time);
    if (k.Status() != kOfxStatOK) return k.Status();
    *interpolation = QvfxInterpolationName(k.Key()->kind);
    return kOfxStatOK;
}

OfxStatus paramGetKeySlopes(OfxParamHandle param, OfxTime time, double* a, double* b, double* c, double* d,
                            double* e, double* f) {
    QvfxLockedKey k(param, time);
    if (k.Status() != kOfxStatOK) return k.Status();
    if (!k.HasSlopes()) return kOfxStatOK;
    QvfxKey* key = k.Key();
    const int n = QvfxParamDimension(k.Param()->type);
    // Per component: in-slope, out-slope.
    double* outs[6] = {a, b, c, d, e, f};
    for (int comp = 0; comp < n; ++comp) {
        if (outs[2 * comp]) *outs[2 * comp] = QvfxInSlope(key, n, comp);
        if (outs[2 * comp + 1]) *outs[2 * comp + 1] = QvfxOutSlope(key, n, comp);
    }
    return kOfxStatOK;
}

OfxStatus paramSetKeyInterpolation(OfxParamHandle param, OfxTime time, const char* interpolation) {
    QvfxLockedKey k(param, time);
    if (k.Status() != kOfxStatOK) return k.Status();
    const int kind = QvfxInterpolationFromName(interpolation);
    if (kind >= 0) k.Key()->kind = kind;
    k.Param()->flags |= QVFX_PARAM_KEYSCHANGED;
    return kOfxStatOK;
}

OfxStatus paramSetKeySlopes(OfxParamHandle param, OfxTime time, double a, double b, double c, double d, double e,
                            double f) {
    QvfxLockedKey k(param, time);
    if (k.Status() != kOfxStatOK) return k.Status();
    if (k.HasSlopes()) {
        QvfxKey* key = k.Key();
        const int n = QvfxParamDimension(k.Param()->type);
        const double args[6] = {a, b, c, d, e, f};
        const bool split = key->kind == QVFX_INTERP_SPLIT;
        for (int comp = 0; comp < n; ++comp) {
            // Manual takes one slope per component (a, b, c); Split an in and an out slope (a b, c d, e f).
            const double inSlope = split ? args[2 * comp] : args[comp];
            const double outSlope = split ? args[2 * comp + 1] : args[comp];
            const double value = QvfxKeyValue(key, n, comp);
            QvfxKeyInTime(key, n, comp) = key->time - QVFX_KEY_HANDLE_OFFSET;
            QvfxKeyOutTime(key, n, comp) = key->time + QVFX_KEY_HANDLE_OFFSET;
            QvfxKeyInValue(key, n, comp) = value - QVFX_KEY_HANDLE_OFFSET * inSlope;
            QvfxKeyOutValue(key, n, comp) = value + QVFX_KEY_HANDLE_OFFSET * outSlope;
        }
    }
    k.Param()->flags |= QVFX_PARAM_KEYSCHANGED;
    return kOfxStatOK;
}

const OfxCraleKeyframeSuiteV1 kQvfxKeyframeSuiteV1 = {paramGetKeyInterpolation, paramGetKeySlopes,
                                                      paramSetKeyInterpolation, paramSetKeySlopes};

} // namespace

const OfxCraleKeyframeSuiteV1* Qvfx_KeyframeSuiteV1() {
    return &kQvfxKeyframeSuiteV1;
}
