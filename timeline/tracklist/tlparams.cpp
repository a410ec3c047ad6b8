// Header slider parameters: what each parameter code names in a track's automation interface, its label and
// value text, and the conversions between slider positions and values.
#include "timeline/tracklist/trackheader.h"

#include "audio/automation.h"
#include "audio/envelope_eval.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvnumtext.h"
#include "project/track.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace tlparams {

const wchar_t* Text(UINT id) {
    const wchar_t* text = HvGetString(HvLang_GetCurrent(), id);
    return text ? text : L"";
}

int PercentOf(double value) {
    return static_cast<int>(std::floor(value * 100.0 + 0.5 + 1.5e-8));
}

} // namespace tlparams

bool TrackHeader_IsLevelParam(int code) {
    return code == TLPARAM_VOLUME || (code >= TLPARAM_BUSSEND && code < TLPARAM_BUSSEND + 256) ||
           (code >= TLPARAM_FXSEND && code < TLPARAM_FXSEND + 256);
}

bool TrackHeader_IsPanParam(int code) {
    return code == TLPARAM_PAN || (code >= TLPARAM_BUSSENDPAN && code < TLPARAM_BUSSENDPAN + 128);
}

int TrackHeader_ShowsAutomation(HVTRACK* track) {
    return track && (track->flags & HVTRACK_F_SHOWAUTOMATION) ? 1 : 0;
}

// The stored (static) values are the ids the project file and the mixer read: volume 1, pan 3, FX sends 10,
// bus sends 14; the value written while automation controls are shown is the id after each.
bool TrackHeader_MapParam(int code, int automated, int* param, int* instance) {
    int id = 0, n = 0;
    if (code == TLPARAM_VOLUME) id = 1;
    else if (code == TLPARAM_PAN) id = 3;
    else if (code >= TLPARAM_BUSSEND && code < TLPARAM_BUSSEND + 26) id = 14, n = code - TLPARAM_BUSSEND;
    else if (code >= TLPARAM_FXSEND && code < TLPARAM_FXSEND + 32) id = 10, n = code - TLPARAM_FXSEND;
    else if (code >= TLPARAM_BUSSENDPAN && code < TLPARAM_BUSSENDPAN + 26) id = 16, n = code - TLPARAM_BUSSENDPAN;
    else if (code >= TLPARAM_FXSENDPAN && code < TLPARAM_FXSENDPAN + 32) id = 12, n = code - TLPARAM_FXSENDPAN;
    else return false;
    if (automated) ++id;
    *param = id;
    *instance = n;
    return true;
}

double TrackHeader_TenthsToGain(int tenths, int automated) {
    if (tenths < -601) tenths = -601;
    tenths = std::min(tenths, automated ? 60 : 120);
    if (tenths == 0) return 1.0;
    if (tenths <= -600) return 0.0;
    return std::pow(10.0, tenths / 200.0);
}

int TrackHeader_GainToTenths(double gain) {
    return HvEnvelope_GainToDbTenths(gain, -600);
}

int AudioHeader_GetParamSliderValue(HVTRACK* track, int code) {
    if (!track || !track->automation) return 0;
    const int automated = TrackHeader_ShowsAutomation(track);
    int param, instance;
    if (!TrackHeader_MapParam(code, automated, &param, &instance)) return 0;
    const double value = track->automation->GetParamValue(param, instance);
    if (TrackHeader_IsLevelParam(code)) return TrackHeader_GainToTenths(value);
    return tlparams::PercentOf(value);
}

int AudioHeader_SetParamFromSlider(HVTRACK* track, int code, int position) {
    if (!track || !track->automation) return 0;
    const int automated = TrackHeader_ShowsAutomation(track);
    int param, instance;
    if (!TrackHeader_MapParam(code, automated, &param, &instance)) return 0;
    double value;
    if (TrackHeader_IsLevelParam(code))
        value = TrackHeader_TenthsToGain(position, automated);
    else
        value = std::clamp(position, -100, 100) / 100.0;
    track->automation->SetParamValue(param, instance, 2, static_cast<float>(value));
    return 1;
}

int AudioHeader_GetParamName(HVTRACK*, int code, wchar_t* buffer, int capacity) {
    UINT id = 0;
    int n = -1;
    if (code == TLPARAM_VOLUME) id = 16157;
    else if (code == TLPARAM_PAN) id = 16158;
    else if (code >= TLPARAM_BUSSEND && code < TLPARAM_BUSSEND + 256) id = 17647, n = code - TLPARAM_BUSSEND;
    else if (code >= TLPARAM_FXSEND && code < TLPARAM_FXSEND + 256) id = 16159, n = code - TLPARAM_FXSEND;
    else if (code >= TLPARAM_BUSSENDPAN && code < TLPARAM_BUSSENDPAN + 64) id = 152, n = code - TLPARAM_BUSSENDPAN;
    else if (code >= TLPARAM_FXSENDPAN && code < TLPARAM_FXSENDPAN + 64) id = 151, n = code - TLPARAM_FXSENDPAN;
    if (!id || capacity <= 0) {
        if (capacity > 0) buffer[0] = 0;
        return 0;
    }
    // Bus sends are named by their bus letter, FX sends by their number.
    const bool bus = (code >= TLPARAM_BUSSEND && code < TLPARAM_BUSSEND + 256) ||
                     (code >= TLPARAM_BUSSENDPAN && code < TLPARAM_BUSSENDPAN + 64);
    if (n >= 0 && bus)
        swprintf(buffer, capacity, tlparams::Text(id), static_cast<wchar_t>(L'A' + n % 26));
    else if (n >= 0)
        swprintf(buffer, capacity, tlparams::Text(id), n + 1);
    else
        swprintf(buffer, capacity, L"%ls", tlparams::Text(id));
    return static_cast<int>(wcslen(buffer));
}

int AudioHeader_FormatParamValue(HVTRACK* track, int automated, int code, wchar_t* buffer, int capacity) {
    if (capacity <= 0) return 0;
    buffer[0] = 0;
    int param = 0, instance = 0;
    if (!TrackHeader_MapParam(code, automated, &param, &instance)) return 0;
    const double value = track && track->automation ? track->automation->GetParamValue(param, instance)
                                                    : (TrackHeader_IsLevelParam(code) ? 1.0 : 0.0);
    if (TrackHeader_IsLevelParam(code)) {
        const int tenths = TrackHeader_GainToTenths(value);
        if (tenths <= -600)
            swprintf(buffer, capacity, L"-Inf. dB");
        else
            swprintf(buffer, capacity, L"%.1f dB", tenths / 10.0);
    } else {
        const int percent = tlparams::PercentOf(value);
        if (percent == 0)
            swprintf(buffer, capacity, L"%ls", tlparams::Text(16037));
        else if (percent > 0)
            swprintf(buffer, capacity, tlparams::Text(16038), percent);
        else
            swprintf(buffer, capacity, tlparams::Text(16036), -percent);
    }
    return static_cast<int>(wcslen(buffer));
}

bool TrackHeader_ParseLevelText(const wchar_t* text, int automated, int currentTenths, int* outTenths) {
    if (!text) return false;
    wchar_t copy[64];
    lstrcpynW(copy, text, 64);
    // A trailing unit is welcome: "-6 dB" reads as -6.
    size_t length = wcslen(copy);
    while (length && iswspace(copy[length - 1])) copy[--length] = 0;
    if (length >= 2 && towlower(copy[length - 1]) == L'b' && towlower(copy[length - 2]) == L'd') copy[length -= 2] = 0;
    const double maximum = automated ? 6.0 : 12.0;
    const double sentinel = 1e300;
    const double db = HvTextToDoubleTokenEx(copy, sentinel, 1.0, -1.0);
    if (db == sentinel) return false;
    (void)currentTenths;
    if (db < -60.1) {
        *outTenths = -601;
        return true;
    }
    const int tenths = static_cast<int>(std::floor(std::min(db, maximum) * 10.0 + 0.5));
    *outTenths = tenths;
    return true;
}
