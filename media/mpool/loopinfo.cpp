#include "media/mpool/loopinfo.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"

#include <cmath>
#include <cwchar>

int LoopInfo_GetType(const HvLoopInfo* r) {
    if (!r) return LOOPTYPE_ONESHOT;
    if ((r->flags & LOOPF_ONESHOT) ||
        ((r->flags & LOOPF_ONESHOT_UNLESS_BEATMAPPED) && !(r->flags & LOOPF_BEATMAPPED)))
        return LOOPTYPE_ONESHOT;
    if (r->flags & LOOPF_THIRDKIND) return LOOPTYPE_THIRDKIND;
    if (r->flags & LOOPF_BEATMAPPED) return LOOPTYPE_BEATMAPPED;
    return r->beats ? LOOPTYPE_LOOP : LOOPTYPE_ONESHOT;
}

uint32_t LoopInfo_ComputeBeats(const HvLoopInfo* r, int64_t samples, int rate) {
    if (!r || samples <= 0 || rate <= 0 || r->beatUnit == 0) return 0;
    const double seconds = static_cast<double>(samples) / rate;
    uint32_t beats = r->beatUnit;
    // Each doubling doubles the tempo; the limit only guards against absurd lengths.
    for (int i = 0; i < 32 && beats / seconds * 60 < 75; ++i) beats *= 2;
    return beats;
}

void LoopInfo_Normalize(HvLoopInfo* r, int64_t samples, int rate, int markOneShot) {
    if (!r) return;
    if (r->beatUnit == 0) r->beatUnit = 4;
    if (r->beatsPerBar == 0 || r->beatsPerBar > 128) r->beatsPerBar = 4;
    if (!(r->flags & LOOPF_NORMALIZED) && r->beats == 0) {
        r->beats = samples < 1 || rate < 1 ? r->beatUnit : LoopInfo_ComputeBeats(r, samples, rate);
        if ((r->flags & (LOOPF_ONESHOT_UNLESS_BEATMAPPED | LOOPF_BEATMAPPED)) !=
            (LOOPF_ONESHOT_UNLESS_BEATMAPPED | LOOPF_BEATMAPPED))
            r->flags |= LOOPF_ONESHOT;
    }
    if (!(r->tempo >= 20 && r->tempo <= 300)) {
        r->tempo = 120;
        r->flags &= ~LOOPF_BEATMAPPED;
        if (markOneShot) r->flags |= LOOPF_ONESHOT;
    }
    if ((r->flags & LOOPF_BEATMAPPED) && !(r->flags & LOOPF_NORMALIZED)) {
        r->beats = 0;
        r->flags |= LOOPF_NORMALIZED;
    }
}

HRESULT LoopInfo_GetTempo(const HvLoopInfo* r, int64_t samples, int rate, double* bpm) {
    if (!bpm) return E_POINTER;
    *bpm = 0;
    if (!r) return 1;
    if (r->flags & LOOPF_BEATMAPPED)
        *bpm = r->tempo;
    else if (samples > 0 && rate > 0)
        *bpm = r->beats / (static_cast<double>(samples) / rate) * 60;
    return S_OK;
}

int LoopInfo_SetDefaults(HvLoopInfo* r) {
    if (!r) return 4;
    *r = HvLoopInfo{};
    r->rootNote = 60;
    r->marker = 0x8000;
    r->beatUnit = 4;
    r->beatsPerBar = 4;
    return r->beatUnit;
}

HRESULT NoteName_Format(wchar_t* text, int note, int withOctave, int flats) {
    if (!text) return E_POINTER;
    text[0] = 0;
    HHVLANG lang = HvLang_GetCurrent();
    if (note >= 128 || note < 0) {
        lstrcpynW(text, HvGetString(lang, IDS_NOTE_ERROR), 32);
        return E_FAIL;
    }
    if (note == 0) {
        lstrcpynW(text, HvGetString(lang, IDS_NOTE_NONE), 32);
        return S_OK;
    }
    static const wchar_t* const kSharps[12] = {L"C",  L"C#", L"D",  L"D#", L"E",  L"F",
                                               L"F#", L"G",  L"G#", L"A",  L"A#", L"B"};
    static const wchar_t* const kFlats[12] = {L"C",  L"Db", L"D",  L"Eb", L"E",  L"F",
                                              L"Gb", L"G",  L"Ab", L"A",  L"Bb", L"B"};
    wchar_t abbrev[8] = {};
    if (lang) HvLang_GetLangAbbrev(HvLang_GetLCID(lang), abbrev, 8);
    const bool german = _wcsicmp(abbrev, L"deu") == 0;
    const wchar_t* name = (flats ? kFlats : kSharps)[note % 12];
    if (german && note % 12 == 11) name = L"H";
    if (withOctave)
        HvPrintF(text, 32, L"%s%d", name, note / 12 - 1);
    else
        lstrcpynW(text, name, 32);
    return S_OK;
}

void TimeFormat_PickForFrameRate(HvTimeFormatRecord* record) {
    if (!record || record->format != -1) return;
    const double fps = record->frameRate;
    if (fps == std::floor(fps)) {
        record->format = fps == 24 ? 10 : fps == 25 || fps == 50 ? 9 : fps == 30 ? 7 : fps == 75 ? 17 : 3;
        return;
    }
    if (std::fabs(fps - 29.97002997002997) < 0.005 || std::fabs(fps - 59.94005994005994) < 0.005)
        record->format = 8;
    else if (std::fabs(fps - 23.976023976023978) < 0.005)
        record->format = 18;
    else
        record->format = 1;
}
