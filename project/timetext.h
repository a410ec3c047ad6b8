// Times typed on the command line (TIMESELECT and the range of RENDERAS) in the format TIMEFORMAT names:
// SECONDS, MILLISECONDS, SAMPLES (at the project's sample rate), FRAMES (at its ruler frame rate) or SMPTE.
#pragma once
#include <stdint.h>

struct HVPROJECT;

enum class CmdTimeFormat { Seconds, Milliseconds, Samples, Frames, Smpte, Invalid };

// An empty or missing name is SECONDS; an unknown one Invalid. Names compare without case.
CmdTimeFormat CmdTime_ParseFormat(const wchar_t* name);
// A non-negative time without trailing text, in nanotime; false when the text is none.
bool CmdTime_Parse(const wchar_t* text, CmdTimeFormat format, const HVPROJECT* project, int64_t* out);
