#include "project/timetext.h"

#include "project/project.h"

#include "hvcore/hvsmpte.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr double kTimeTextSecond = 10000000.0;

// A non-negative number without trailing text.
bool ParseTimeNumber(const wchar_t* p, double* out) {
    while (*p == L' ') ++p;
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    if (end == p) return false;
    while (*end == L' ') ++end;
    if (*end || !std::isfinite(v) || v < 0) return false;
    *out = v;
    return true;
}

} // namespace

CmdTimeFormat CmdTime_ParseFormat(const wchar_t* name) {
    if (!name || !name[0] || _wcsicmp(name, L"SECONDS") == 0) return CmdTimeFormat::Seconds;
    if (_wcsicmp(name, L"MILLISECONDS") == 0) return CmdTimeFormat::Milliseconds;
    if (_wcsicmp(name, L"SAMPLES") == 0) return CmdTimeFormat::Samples;
    if (_wcsicmp(name, L"FRAMES") == 0) return CmdTimeFormat::Frames;
    if (_wcsicmp(name, L"SMPTE") == 0) return CmdTimeFormat::Smpte;
    return CmdTimeFormat::Invalid;
}

bool CmdTime_Parse(const wchar_t* text, CmdTimeFormat format, const HVPROJECT* project, int64_t* out) {
    if (!text || !project || !out) return false;
    const double frameRate = project->rulerFrameRate > 0 ? project->rulerFrameRate : 30.0;
    if (format == CmdTimeFormat::Smpte) {
        // The fields are parsed under the hundredths type, which takes any frame field below 100, and counted
        // at the project's own rate: under a time-code type of another rate one second would count the
        // type's frames at the project's rate. Non-drop labels, as for whole frames at 29.97.
        HVSMPTE record = {};
        record.type = 0;
        if (FAILED(HVSMPTE_TextToSMPTE(text, &record))) return false;
        const double perSecond = std::ceil(frameRate);
        if (record.frames >= perSecond) return false;
        const double seconds = (double(record.hours) * 60 + record.minutes) * 60 + record.seconds;
        *out = static_cast<int64_t>((seconds * perSecond + record.frames) * kTimeTextSecond / frameRate + 0.5);
        return true;
    }
    double v = 0;
    if (!ParseTimeNumber(text, &v)) return false;
    double units = 0;
    switch (format) {
        case CmdTimeFormat::Seconds:
            units = v * kTimeTextSecond;
            break;
        case CmdTimeFormat::Milliseconds:
            units = v * (kTimeTextSecond / 1000);
            break;
        case CmdTimeFormat::Samples:
            units = project->audio.sampleRate > 0 ? v * kTimeTextSecond / project->audio.sampleRate : -1;
            break;
        case CmdTimeFormat::Frames:
            units = v * kTimeTextSecond / frameRate;
            break;
        default:
            return false;
    }
    if (!(units >= 0) || units > 9.2e18) return false;
    *out = static_cast<int64_t>(units + 0.5);
    return true;
}
