// The point commands of the envelope menu, their labels, value texts and the view's pixel mapping.
#include "audio/envelope_edit.h"
#include "audio/envelope_eval.h"
#include "audio/envelope_fx.h"
#include "audio/envelope_hooks.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace {

enum : UINT {
    IDS_ENV_RIGHT = 1680,
    IDS_ENV_LEFT = 1681,
    IDS_ENV_CENTER = 1682,
    IDS_ENV_REAR = 1683,
    IDS_ENV_FRONT = 1684,
    IDS_ENV_SURROUND_CENTER = 1685,
    IDS_ENV_COMPOSITE_0 = 1686,
    IDS_ENV_COMPOSITE_100 = 1687,
    IDS_ENV_FADE_BOTTOM = 1688,
    IDS_ENV_FADE_TOP = 1689,
    IDS_ENV_FADE_NONE = 1690,
    IDS_ENV_TRANSITION_0 = 1691,
    IDS_ENV_TRANSITION_100 = 1692,
    IDS_ENV_TRANSITION_50 = 1693,
    IDS_ENV_VELOCITY_REVERSE = 1694,
    IDS_ENV_VELOCITY_300 = 1695,
    IDS_ENV_VELOCITY_NORMAL = 1696,
    IDS_ENV_NONE = 1697,
    IDS_ENV_MAXIMUM = 1698,
    IDS_ENV_MUTED = 1699,
    IDS_ENV_NOT_MUTED = 1700,
    IDS_ENV_MINUS_INF = 1701,
    IDS_ENV_PLUS_6DB = 1702,
    IDS_ENV_ZERO_DB = 1703,
    IDS_ENV_SET_TO = 1704,
    IDS_ENV_VELOCITY_200 = 1708,
    IDS_ENV_VELOCITY_50 = 1709,
    IDS_ENV_VELOCITY_0 = 1710,
};

void LoadText(UINT id, wchar_t* out, int size) {
    if (size <= 0) return;
    if (!HvLoadString(HvLang_GetCurrent(), id, out, size)) out[0] = 0;
}

int SetCurve(tHVENVELOPE* envelope, int index, int curve) {
    int& c = HvEnvelope_Points(envelope)[index].curve;
    if (c == curve) return 0;
    c = curve;
    return 1;
}

int SetValue(tHVENVELOPE* envelope, int index, float value) {
    float& v = HvEnvelope_Points(envelope)[index].value;
    if (v == value) return 0;
    v = value;
    return 1;
}

void Invalidate(tHVENVELOPESET* set) {
    if (HvEnvelope_Hooks().invalidateSet) HvEnvelope_Hooks().invalidateSet(set);
}

// "Set to (edit)": an edit box beside the point holding its value.
int EditValueInPlace(tHVENVELOPESET* set, tHVENVELOPE* envelope, int index) {
    const EnvelopeHooks& h = HvEnvelope_Hooks();
    if (!h.editLabelInPlace) return 0;
    const tHVENVELOPE_PT& point = HvEnvelope_Points(envelope)[index];
    wchar_t text[81];
    HvEnvelope_FormatValue(envelope, point.value, text, 81);
    const int x = HvEnvelopeSet_TimeToPixel(set, point.time);
    const int range = set->viewRect[3] - set->viewRect[1];
    const float span = envelope->maximum - envelope->minimum;
    const int y = set->viewRect[3] - (span != 0 ? int((point.value - envelope->minimum) / span * range) : 0);
    SIZE character{8, 16};
    if (HDC dc = GetDC(nullptr)) {
        GetTextExtentPoint32W(dc, L"0", 1, &character);
        ReleaseDC(nullptr, dc);
    }
    RECT box{x + 2, 0, x + 2 + 10 * character.cx, y + 2};
    box.top = box.bottom - (character.cy + 3);
    if (!h.editLabelInPlace(HvEnvelopeSet_GetView(set), &box, text, 81) || !text[0]) return 0;
    float value = 0;
    if (!HvEnvelope_ParseValue(envelope, text, &value)) return 0;
    return SetValue(envelope, index, value);
}

} // namespace

int HvEnvelopeSet_DoPointCommand(tHVENVELOPESET* set, int command, tHVENVELOPE* envelope, int index,
                                 POINT position, int mode) {
    if (!envelope || index < 0 || index >= HvEnvelope_PointCount(envelope)) return 0;
    const bool velocity = envelope->type == HVENV_VELOCITY;
    switch (command) {
        case HVENVCMD_PROPERTIES:
            HvEnvelope_ShowPlugIn(envelope, index,
                                  set ? HvEnvelopeSet_PixelToTime(set, position.x) : 0, mode != 0);
            return 0;
        case HVENVCMD_LINEAR:
            return SetCurve(envelope, index, kHvCurveLinear);
        case HVENVCMD_FAST:
            return SetCurve(envelope, index, kHvCurveFast);
        case HVENVCMD_SLOW:
            return SetCurve(envelope, index, kHvCurveSlow);
        case HVENVCMD_SMOOTH:
            return SetCurve(envelope, index, kHvCurveSmooth);
        case HVENVCMD_SHARP:
            return SetCurve(envelope, index, kHvCurveSharp);
        case HVENVCMD_HOLD:
            return SetCurve(envelope, index, kHvCurveHold);
        case HVENVCMD_MAXIMUM:
        case 32407:
        case 32408:
        case 32412:
        case 32414:
        case 32422:
            return SetValue(envelope, index, envelope->maximum);
        case HVENVCMD_DEFAULT:
        case 32409:
        case 32415:
        case 32423:
            return SetValue(envelope, index, envelope->neutral);
        case HVENVCMD_MINIMUM:
        case 32410:
        case 32411:
        case 32413:
        case 32416:
        case 32424:
            return SetValue(envelope, index, envelope->minimum);
        case HVENVCMD_HIGH1:
            return velocity ? SetValue(envelope, index, 2.0f) : 0;
        case HVENVCMD_LOW1:
            return velocity ? SetValue(envelope, index, 0.5f) : 0;
        case HVENVCMD_LOW2:
            return velocity ? SetValue(envelope, index, 0.0f) : 0;
        case HVENVCMD_DELETE:
            if (!HvEnvelope_IsPointSelected(index, envelope, set)) return HvEnvelopeSet_DeletePoint(set, envelope, index);
            HvEnvelopeSet_DeleteSelectedPoints(set, envelope);
            Invalidate(set);
            return 1;
        case HVENVCMD_ADD:
            return set && HvEnvelopeSet_InsertPointAtPixel(set, envelope, position) >= 0 ? 1 : 0;
        case HVENVCMD_SELECTALL:
            if (!set) return 0;
            if (set->selectionCount) {
                set->selectionCount = 0;
            } else {
                set->selectionStart = 0;
                set->selectionCount = HvEnvelope_PointCount(envelope);
            }
            return 0;
        case HVENVCMD_RESET:
            if (set) set->selectionStart = -1, set->selectionCount = 0;
            HvEnvelope_ResetPoints(envelope);
            return 1;
        case HVENVCMD_SETTO:
            return set ? EditValueInPlace(set, envelope, index) : 0;
        case HVENVCMD_FLIP:
            return HvEnvelope_FlipPoint(envelope, index);
        default:
            return 0;
    }
}

void HvEnvelope_GetLimitLabels(tHVENVELOPE* envelope, wchar_t* minimum, wchar_t* maximum, wchar_t* neutral,
                               int size) {
    if (!envelope) return;
    auto labels = [&](UINT lo, UINT hi, UINT mid) {
        LoadText(lo, minimum, size);
        LoadText(hi, maximum, size);
        LoadText(mid, neutral, size);
    };
    const int t = envelope->type;
    const bool fx = HvEnvelope_IsFxParam(t);
    if (t == HVENV_PAN || (fx && (envelope->flags & HVENVELOPE_F_PANLIKE)))
        labels(IDS_ENV_RIGHT, IDS_ENV_LEFT, IDS_ENV_CENTER);
    else if (t == HVENV_SURROUND_FRONTBACK)
        labels(IDS_ENV_REAR, IDS_ENV_FRONT, IDS_ENV_SURROUND_CENTER);
    else if (fx && !(envelope->flags & HVENVELOPE_F_GAINLIKE)) {
        HvEnvelope_GetParamValueText(envelope, envelope->minimum, minimum, size);
        HvEnvelope_GetParamValueText(envelope, envelope->maximum, maximum, size);
        HvEnvelope_GetParamValueText(envelope, envelope->neutral, neutral, size);
    } else if (t == HVENV_COMPOSITE)
        labels(IDS_ENV_COMPOSITE_0, IDS_ENV_COMPOSITE_100, IDS_ENV_COMPOSITE_100);
    else if (t == HVENV_FADETOCOLOR)
        labels(IDS_ENV_FADE_BOTTOM, IDS_ENV_FADE_TOP, IDS_ENV_FADE_NONE);
    else if (t == HVENV_MUTE)
        labels(IDS_ENV_MUTED, IDS_ENV_NOT_MUTED, IDS_ENV_NOT_MUTED);
    else if (t == HVENV_MOTIONBLUR || t == HVENV_SUPERSAMPLE)
        labels(IDS_ENV_NONE, IDS_ENV_MAXIMUM, IDS_ENV_NONE);
    else if (t == HVENV_TRANSITION)
        labels(IDS_ENV_TRANSITION_0, IDS_ENV_TRANSITION_100, IDS_ENV_TRANSITION_50);
    else if (t == HVENV_VELOCITY)
        labels(IDS_ENV_VELOCITY_REVERSE, IDS_ENV_VELOCITY_300, IDS_ENV_VELOCITY_NORMAL);
    else
        labels(IDS_ENV_MINUS_INF, IDS_ENV_PLUS_6DB, IDS_ENV_ZERO_DB);
}

void HvEnvelope_PrepareLimitMenu(tHVENVELOPE* envelope, HMENU menu) {
    if (!envelope || !menu) return;
    wchar_t lo[64], hi[64], mid[64], pattern[64], text[128];
    HvEnvelope_GetLimitLabels(envelope, lo, hi, mid, 64);
    LoadText(IDS_ENV_SET_TO, pattern, 64);
    auto label = [&](UINT item, const wchar_t* what) {
        HvPrintF(text, 128, pattern, what);
        ModifyMenuW(menu, item, MF_BYCOMMAND | MF_STRING, item, text);
    };
    if (envelope->minimum != envelope->neutral)
        label(HVENVCMD_MINIMUM, lo);
    else
        DeleteMenu(menu, HVENVCMD_MINIMUM, MF_BYCOMMAND);
    if (envelope->maximum != envelope->neutral)
        label(HVENVCMD_MAXIMUM, hi);
    else
        DeleteMenu(menu, HVENVCMD_MAXIMUM, MF_BYCOMMAND);
    label(HVENVCMD_DEFAULT, mid);
    SetMenuDefaultItem(menu, HVENVCMD_DEFAULT, FALSE);
    if (envelope->type == HVENV_VELOCITY) {
        const int items[3] = {HVENVCMD_HIGH1, HVENVCMD_LOW1, HVENVCMD_LOW2};
        const UINT texts[3] = {IDS_ENV_VELOCITY_200, IDS_ENV_VELOCITY_50, IDS_ENV_VELOCITY_0};
        for (int i = 0; i < 3; ++i) {
            wchar_t preset[64];
            LoadText(texts[i], preset, 64);
            label(items[i], preset);
        }
    } else {
        for (int item : {HVENVCMD_HIGH1, HVENVCMD_LOW1, HVENVCMD_LOW2}) DeleteMenu(menu, item, MF_BYCOMMAND);
    }
    DeleteMenu(menu, HVENVCMD_HIGH2, MF_BYCOMMAND);
}

int HvEnvelope_GetVelocityPreset(const tHVENVELOPE* envelope, int preset, float* value, wchar_t* text,
                                 int size) {
    if (!envelope || envelope->type != HVENV_VELOCITY) return 0;
    float v;
    UINT id;
    switch (preset) {
        case -2:
            v = 0.0f, id = IDS_ENV_VELOCITY_0;
            break;
        case -1:
            v = 0.5f, id = IDS_ENV_VELOCITY_50;
            break;
        case 1:
            v = 2.0f, id = IDS_ENV_VELOCITY_200;
            break;
        default:
            return 0;
    }
    if (value) *value = v;
    if (text) LoadText(id, text, size);
    return 1;
}

void HvEnvelope_FormatValue(tHVENVELOPE* envelope, double value, wchar_t* text, int size) {
    if (!envelope || !text || size <= 0) return;
    if (HvEnvelope_IsGainLike(envelope)) {
        const int tenths = HvEnvelope_GainToDbTenths(value, -600);
        if (tenths <= -600)
            HvPrintF(text, size, L"-Inf dB");
        else
            HvPrintF(text, size, L"$.1f dB", tenths / 10.0);
    } else if (HvEnvelope_IsFxParam(envelope->type) && !(envelope->flags & HVENVELOPE_F_PANLIKE)) {
        HvEnvelope_GetParamValueText(envelope, value, text, size);
    } else {
        HvPrintF(text, size, L"$.1f %%", value * 100.0);
    }
}

bool HvEnvelope_ParseValue(tHVENVELOPE* envelope, const wchar_t* text, float* value) {
    if (!envelope || !text || !value) return false;
    wchar_t* end = nullptr;
    const double number = std::wcstod(text, &end);
    const bool minusInf = std::wcsstr(text, L"Inf") || std::wcsstr(text, L"inf");
    if (end == text && !minusInf) return false;
    double v;
    if (HvEnvelope_IsGainLike(envelope)) {
        const int tenths = minusInf ? -601 : int(std::floor(number * 10.0 + 0.5));
        v = tenths == 0 ? 1.0 : tenths < -599 ? 0.0 : HvEnvelope_DbTenthsToGain(tenths, -600);
    } else if (HvEnvelope_IsFxParam(envelope->type) && !(envelope->flags & HVENVELOPE_F_PANLIKE)) {
        v = number;
    } else {
        v = number / 100.0;
    }
    *value = std::clamp(float(v), envelope->minimum, envelope->maximum);
    return true;
}

int64_t HvEnvelopeSet_LocalToTimeline(const tHVENVELOPESET* set, int64_t local) {
    if (set->displaySpan && set->ownerLength)
        return int64_t((double(set->displaySpan) * double(local) + double(set->ownerLength / 2)) /
                       double(set->ownerLength)) +
               set->ownerStart;
    return local + set->ownerStart;
}

int64_t HvEnvelopeSet_TimelineToLocal(const tHVENVELOPESET* set, int64_t timeline) {
    const int64_t t = timeline - set->ownerStart;
    if (set->displaySpan && set->ownerLength)
        return int64_t(double(t) * double(set->ownerLength) / double(set->displaySpan) + 0.5);
    return t;
}

int64_t HvEnvelopeSet_PixelToTime(const tHVENVELOPESET* set, int x) {
    const int width = set->viewRect[2] - set->viewRect[0];
    if (width <= 0) return set->viewStart;
    return set->viewStart + int64_t(double(x - set->viewRect[0]) * double(set->viewSpan) / width);
}

int HvEnvelopeSet_TimeToPixel(const tHVENVELOPESET* set, int64_t localTime) {
    const int width = set->viewRect[2] - set->viewRect[0];
    if (set->viewSpan <= 0) return set->viewRect[0];
    const double t = double(HvEnvelopeSet_LocalToTimeline(set, localTime) - set->viewStart);
    return set->viewRect[0] + int(std::floor(t * width / double(set->viewSpan) + 0.5));
}
