// The Ruler page: the ruler's time format, where the ruler starts, and the measures-and-beats settings.
#include "dialogs/projprops/projprops_page.h"

#include "project/persist/insert_time_dialog.h"

#include <algorithm>
#include <iterator>

namespace rulerpage {

enum : int {
    kFormatList = 1230,
    kStartEdit = 1442,
    kTempoEdit = 1421,
    kTempoSpin = 1305,
    kBeatsEdit = 1256,
    kBeatsSpin = 1302,
    kNoteList = 1214,
};
constexpr DWORD kHelp = 99068;
constexpr int kCdTimeFormat = 17;

struct Row {
    unsigned text;
    int value;
};
const Row kFormats[] = {{17075, 0}, {17076, 1}, {17077, 2},  {17078, 3},  {17079, 4},  {17080, 5},  {17086, 15},
                        {17087, 16}, {17857, 18}, {17085, 10}, {17084, 9}, {17081, 6}, {17083, 8}, {17082, 7}};
const Row kNotes[] = {{17069, 1}, {17070, 2}, {17071, 4}, {17072, 8}, {17073, 16}, {17074, 32}};

int BeatsOf(uint32_t signature) {
    return static_cast<int>(signature >> 16);
}
int NoteOf(uint32_t signature) {
    return static_cast<int>(signature & 0xFFFF);
}
uint32_t Signature(int beats, int note) {
    return (static_cast<uint32_t>(beats) << 16) | static_cast<uint32_t>(note & 0xFFFF);
}

void ShowStart(HWND page, const tHVPROJPROPSDATA* record) {
    wchar_t text[64];
    InsertTime_FormatAmount(-record->ruler.startOffset, text, 64);
    SetDlgItemTextW(page, kStartEdit, text);
}

int ReadBeats(HWND page) {
    long long beats = 0;
    ProjProps_GetInt(page, kBeatsEdit, &beats);
    return static_cast<int>(std::clamp<long long>(beats, 1, 64));
}

double ReadTempo(HWND page) {
    double tempo = 0;
    if (!ProjProps_GetDouble(page, kTempoEdit, &tempo)) return 1.0;
    return std::clamp(tempo, 1.0, 240.0);
}

void Read(HWND page, tHVPROJPROPSDATA* record) {
    const int note = static_cast<int>(ProjProps_SelectedData(page, kNoteList, NoteOf(record->ruler.timeSignature)));
    record->ruler.timeSignature = Signature(ReadBeats(page), note);
    record->ruler.timeFormat = static_cast<int32_t>(ProjProps_SelectedData(page, kFormatList, record->ruler.timeFormat));
    wchar_t text[64] = {};
    GetDlgItemTextW(page, kStartEdit, text, 64);
    int64_t start = 0;
    if (text[0] && InsertTime_ParseAmount(text, &start)) record->ruler.startOffset = -start;
    record->ruler.tempo = ReadTempo(page);
}

void Show(HWND page, tHVPROJPROPSDATA* record) {
    SendDlgItemMessageW(page, kBeatsSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, kBeatsEdit)), 0);
    SendDlgItemMessageW(page, kBeatsSpin, UDM_SETRANGE32, 1, 64);
    SendDlgItemMessageW(page, kTempoSpin, UDM_SETRANGE32, 1, 240);
    SetDlgItemInt(page, kBeatsEdit, BeatsOf(record->ruler.timeSignature), FALSE);
    ProjProps_SetDouble(page, kTempoEdit, record->ruler.tempo, 3);
    for (const Row& row : kNotes) ProjProps_AddListString(page, kNoteList, row.text, row.value);
    if (!ProjProps_SelectListData(page, kNoteList, NoteOf(record->ruler.timeSignature)))
        SendDlgItemMessageW(page, kNoteList, CB_SETCURSEL, 0, 0);
    for (const Row& row : kFormats) ProjProps_AddListString(page, kFormatList, row.text, row.value);
    if (record->ruler.timeFormat == kCdTimeFormat) ProjProps_AddListString(page, kFormatList, 1593, kCdTimeFormat);
    if (!ProjProps_SelectListData(page, kFormatList, record->ruler.timeFormat))
        SendDlgItemMessageW(page, kFormatList, CB_SETCURSEL, 0, 0);
    ShowStart(page, record);
    EnableWindow(GetDlgItem(page, kStartEdit), record->ruler.timeFormat != kCdTimeFormat);
}

BOOL OnCommand(HWND page, tHVPROJPROPSDATA* record, int control, int code) {
    switch (control) {
        case kFormatList:
            if (code == CBN_SELCHANGE) {
                const int format = static_cast<int>(ProjProps_SelectedData(page, kFormatList, record->ruler.timeFormat));
                if (format != record->ruler.timeFormat) {
                    record->ruler.timeFormat = format;
                    EnableWindow(GetDlgItem(page, kStartEdit), format != kCdTimeFormat);
                    ProjProps_MarkPage(page, record);
                }
            }
            return TRUE;
        case kNoteList:
            if (code == CBN_SELCHANGE) {
                const int note = static_cast<int>(ProjProps_SelectedData(page, kNoteList, 4));
                if (note != NoteOf(record->ruler.timeSignature)) {
                    record->ruler.timeSignature = Signature(BeatsOf(record->ruler.timeSignature), note);
                    ProjProps_MarkPage(page, record);
                }
            }
            return TRUE;
        case kBeatsEdit: {
            long long beats = 0;
            ProjProps_GetInt(page, kBeatsEdit, &beats);
            if (beats != BeatsOf(record->ruler.timeSignature)) {
                record->ruler.timeSignature = Signature(ReadBeats(page), NoteOf(record->ruler.timeSignature));
                if (!record->initialising) ProjProps_MarkPage(page, record);
            }
            if (code == EN_KILLFOCUS) SetDlgItemInt(page, kBeatsEdit, BeatsOf(record->ruler.timeSignature), FALSE);
            return TRUE;
        }
        case kTempoEdit: {
            double tempo = 0;
            ProjProps_GetDouble(page, kTempoEdit, &tempo);
            if (tempo != record->ruler.tempo) {
                record->ruler.tempo = std::clamp(tempo, 1.0, 240.0);
                if (!record->initialising) ProjProps_MarkPage(page, record);
            }
            if (code == EN_KILLFOCUS) ProjProps_SetDouble(page, kTempoEdit, record->ruler.tempo, 3);
            return TRUE;
        }
        case kStartEdit: {
            wchar_t text[64] = {};
            GetDlgItemTextW(page, kStartEdit, text, 64);
            int64_t start = 0;
            if (!text[0] || InsertTime_ParseAmount(text, &start)) {
                if (-start != record->ruler.startOffset) {
                    record->ruler.startOffset = -start;
                    if (!record->initialising) ProjProps_MarkPage(page, record);
                }
            }
            if (code == EN_KILLFOCUS) ShowStart(page, record);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

void OnTempoSpin(HWND page, tHVPROJPROPSDATA* record, const NMUPDOWN* change) {
    // The arrows step the whole beats; the fraction typed stays.
    const double tempo = std::clamp(record->ruler.tempo + change->iDelta, 1.0, 240.0);
    if (tempo == record->ruler.tempo) return;
    record->ruler.tempo = tempo;
    ProjProps_SetDouble(page, kTempoEdit, tempo, 3);
    ProjProps_MarkPage(page, record);
}

} // namespace rulerpage

INT_PTR CALLBACK RulerPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace rulerpage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        Show(page, record);
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (record && message == WM_COMMAND && OnCommand(page, record, LOWORD(wparam), HIWORD(wparam))) return TRUE;
    if (record && message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == kTempoSpin && header->code == UDN_DELTAPOS) {
            OnTempoSpin(page, record, reinterpret_cast<const NMUPDOWN*>(lparam));
            SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
            return TRUE;
        }
    }
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_RULER, Read, kHelp);
}
