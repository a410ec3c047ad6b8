// The Audio page: master bus mode, stereo busses, sample rate, bit depth, resample quality, the LFE lowpass
// of surround projects, and the folder of recorded files.
#include "dialogs/projprops/projprops_page.h"

#include "dialogs/prefs/prefs.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iterator>

namespace audiopage {

enum : int {
    kMasterMode = 1345,
    kBusEdit = 1350,
    kBusSpin = 1352,
    kSampleRate = 1341,
    kBitDepth = 1342,
    kResample = 1343,
    kLfeOn = 1001,
    kLfeCutoff = 1117,
    kLfeCutoffLabel = 1654,
    kLfeQuality = 1078,
    kLfeQualityLabel = 1690,
    kRecordFolder = 1317,
};
constexpr DWORD kHelp = 99064;
constexpr int kStereo = 1, kSurround = 2;
constexpr int kMaxBusses = 26;
constexpr int kMinRate = 2000, kMaxRate = 192000;
const int kRates[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
const int kDepths[] = {8, 16, 24};
const unsigned kQualityText[] = {17182, 17183, 17184};

struct Cutoff {
    int hertz;
    unsigned name;
};
const Cutoff kCutoffs[] = {{80, 1574}, {116, 1575}, {120, 1576}, {180, 0}};

void EnableLfe(HWND page, const tHVPROJPROPSDATA* record) {
    const bool surround = record->audio.masterMode == kSurround;
    EnableWindow(GetDlgItem(page, kLfeOn), surround);
    for (int control : {kLfeCutoff, kLfeCutoffLabel, kLfeQuality, kLfeQualityLabel})
        EnableWindow(GetDlgItem(page, control), surround && record->lfeLowpassOn);
}

void AddRate(HWND page, int rate) {
    wchar_t text[32];
    swprintf(text, 32, L"%d", rate);
    ProjProps_AddListItem(page, kSampleRate, text, rate);
}

// The standard rates, with the current and the loaded rate placed in order when they are not standard.
void FillRates(HWND page, const tHVPROJPROPSDATA* record) {
    int extra[2] = {record->audio.sampleRate, record->loadedAudio.sampleRate};
    if (extra[1] == extra[0]) extra[1] = 0;
    for (int& rate : extra)
        if (std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates)) rate = 0;
    if (extra[0] && extra[1] && extra[1] < extra[0]) std::swap(extra[0], extra[1]);
    int next = 0;
    for (int rate : kRates) {
        while (next < 2 && (!extra[next] || extra[next] < rate)) {
            if (extra[next]) AddRate(page, extra[next]);
            ++next;
        }
        AddRate(page, rate);
    }
    for (; next < 2; ++next)
        if (extra[next]) AddRate(page, extra[next]);
    if (!ProjProps_SelectListData(page, kSampleRate, record->audio.sampleRate)) {
        wchar_t text[32];
        swprintf(text, 32, L"%d", record->audio.sampleRate);
        SetDlgItemTextW(page, kSampleRate, text);
    }
}

void FillCutoffs(HWND page, const tHVPROJPROPSDATA* record) {
    bool listed = false;
    for (const Cutoff& row : kCutoffs) {
        wchar_t name[128] = {}, text[160];
        if (row.name && ProjProps_LoadText(row.name, name, 128)) swprintf(text, 160, L"%d (%ls)", row.hertz, name);
        else swprintf(text, 160, L"%d", row.hertz);
        ProjProps_AddListItem(page, kLfeCutoff, text, row.hertz);
        listed = listed || row.hertz == record->lfeCutoff;
    }
    if (!listed) {
        wchar_t format[128] = {}, text[160];
        if (!ProjProps_LoadText(1577, format, 128)) wcscpy(format, L"%d");
        swprintf(text, 160, format, record->lfeCutoff);
        ProjProps_AddListItem(page, kLfeCutoff, text, record->lfeCutoff);
    }
    ProjProps_SelectListData(page, kLfeCutoff, record->lfeCutoff);
}

void Init(HWND page, tHVPROJPROPSDATA* record) {
    SetDlgItemTextW(page, kRecordFolder, record->szRecordingsPath);
    EnableWindow(GetDlgItem(page, kRecordFolder), g_AppPrefs.legacyArvexPathBehaviorInEffect != 0);
    ProjProps_AddListString(page, kMasterMode, 17062, kStereo);
    ProjProps_AddListString(page, kMasterMode, 17064, kSurround);
    if (!ProjProps_SelectListData(page, kMasterMode, record->audio.masterMode))
        SendDlgItemMessageW(page, kMasterMode, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(page, kBusSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, kBusEdit)), 0);
    SendDlgItemMessageW(page, kBusSpin, UDM_SETRANGE32, 0, kMaxBusses);
    SetDlgItemInt(page, kBusEdit, std::clamp(record->audio.busCount, 0, kMaxBusses), FALSE);
    // The mixer's busses are made with the project; this build changes their number only there.
    EnableWindow(GetDlgItem(page, kBusEdit), FALSE);
    EnableWindow(GetDlgItem(page, kBusSpin), FALSE);
    FillRates(page, record);
    for (int depth : kDepths) {
        wchar_t text[8];
        swprintf(text, 8, L"%d", depth);
        ProjProps_AddListItem(page, kBitDepth, text, depth);
    }
    if (!ProjProps_SelectListData(page, kBitDepth, record->audio.bitDepth))
        SendDlgItemMessageW(page, kBitDepth, CB_SETCURSEL, 0, 0);
    for (int i = 0; i < 3; ++i) {
        ProjProps_AddListString(page, kResample, kQualityText[i], i);
        ProjProps_AddListString(page, kLfeQuality, kQualityText[i], i);
    }
    ProjProps_SelectListData(page, kResample, record->resampleQuality);
    CheckDlgButton(page, kLfeOn, record->lfeLowpassOn ? BST_CHECKED : BST_UNCHECKED);
    FillCutoffs(page, record);
    ProjProps_SelectListData(page, kLfeQuality, record->lfeQuality);
    EnableLfe(page, record);
}

int ReadRate(HWND page, int fallback) {
    const LRESULT index = SendDlgItemMessageW(page, kSampleRate, CB_GETCURSEL, 0, 0);
    if (index >= 0) return static_cast<int>(SendDlgItemMessageW(page, kSampleRate, CB_GETITEMDATA, index, 0));
    long long rate = 0;
    if (!ProjProps_GetInt(page, kSampleRate, &rate)) return fallback;
    return static_cast<int>(std::clamp<long long>(rate, kMinRate, kMaxRate));
}

int ReadCutoff(HWND page, int fallback) {
    const LRESULT index = SendDlgItemMessageW(page, kLfeCutoff, CB_GETCURSEL, 0, 0);
    if (index >= 0) return static_cast<int>(SendDlgItemMessageW(page, kLfeCutoff, CB_GETITEMDATA, index, 0));
    long long hertz = 0;
    if (!ProjProps_GetInt(page, kLfeCutoff, &hertz)) return fallback;
    return static_cast<int>(std::clamp<long long>(hertz, 20, 240));
}

void Read(HWND page, tHVPROJPROPSDATA* record) {
    record->audio.sampleRate = ReadRate(page, record->audio.sampleRate);
    record->lfeCutoff = ReadCutoff(page, record->lfeCutoff);
    if (g_AppPrefs.legacyArvexPathBehaviorInEffect)
        GetDlgItemTextW(page, kRecordFolder, record->szRecordingsPath, PROJPROPS_TEXT);
}

BOOL OnCommand(HWND page, tHVPROJPROPSDATA* record, int control, int code) {
    const bool choice = code == CBN_SELCHANGE;
    switch (control) {
        case kMasterMode:
            if (choice) {
                const int mode = static_cast<int>(ProjProps_SelectedData(page, kMasterMode, kStereo));
                if (mode != record->audio.masterMode) ProjProps_MarkPage(page, record);
                record->audio.masterMode = mode;
                record->audio.channelCount = mode == kSurround ? 6 : 2;
                EnableLfe(page, record);
            }
            return TRUE;
        case kSampleRate:
            if (choice || code == CBN_EDITCHANGE || code == CBN_KILLFOCUS) {
                const int rate = choice ? static_cast<int>(ProjProps_SelectedData(page, kSampleRate, 0))
                                        : ReadRate(page, record->audio.sampleRate);
                if (rate && rate != record->audio.sampleRate) {
                    record->audio.sampleRate = rate;
                    ProjProps_MarkPage(page, record);
                }
            }
            return TRUE;
        case kBitDepth:
        case kResample:
        case kLfeQuality:
            if (choice) {
                int32_t& field = control == kBitDepth ? record->audio.bitDepth
                                 : control == kResample ? record->resampleQuality
                                                        : record->lfeQuality;
                field = static_cast<int32_t>(ProjProps_SelectedData(page, control, field));
                ProjProps_MarkPage(page, record);
            }
            return TRUE;
        case kLfeCutoff:
            if (choice || code == CBN_EDITCHANGE) {
                record->lfeCutoff = ReadCutoff(page, record->lfeCutoff);
                ProjProps_MarkPage(page, record);
            }
            return TRUE;
        case kLfeOn:
            if (code == BN_CLICKED) {
                record->lfeLowpassOn = IsDlgButtonChecked(page, kLfeOn) == BST_CHECKED;
                EnableLfe(page, record);
                ProjProps_MarkPage(page, record);
            }
            return TRUE;
        case kRecordFolder:
            if (code == EN_CHANGE && !record->initialising) ProjProps_MarkPage(page, record);
            return TRUE;
        default:
            return FALSE;
    }
}

} // namespace audiopage

INT_PTR CALLBACK AudioPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace audiopage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        Init(page, record);
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (record && message == WM_COMMAND && OnCommand(page, record, LOWORD(wparam), HIWORD(wparam))) return TRUE;
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_AUDIO, Read, kHelp);
}
