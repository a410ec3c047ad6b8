#include "project/persist/paste_repeat_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

struct PasteRepeatState {
    int count;
    double intervalMs; // in milliseconds
    int even;
    int unit;
    double intervalInUnit;
    int maximum;
    PasteRepeatRuler ruler;
};

void ShowInterval(HWND dialog, double value) {
    wchar_t text[40];
    swprintf(text, 40, L"%.3f", value);
    SetDlgItemTextW(dialog, IDC_PASTEREPEAT_INTERVAL, text);
}

int ReadCount(HWND dialog, const PasteRepeatState& s) {
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, IDC_PASTEREPEAT_COUNT, text, 32);
    return PasteRepeat_ClampCount(static_cast<int>(std::wcstol(text, nullptr, 10)), s.maximum);
}

// The interval field counts once it reads as a number; it is shown again clamped, with three decimals.
void TakeInterval(HWND dialog, PasteRepeatState& s) {
    wchar_t text[40] = {};
    GetDlgItemTextW(dialog, IDC_PASTEREPEAT_INTERVAL, text, 40);
    wchar_t* end = nullptr;
    const double value = std::wcstod(text, &end);
    if (end != text) s.intervalInUnit = PasteRepeat_ClampInterval(value);
    ShowInterval(dialog, s.intervalInUnit);
}

void EnableInterval(HWND dialog, bool on) {
    for (int id : {IDC_PASTEREPEAT_INTERVAL, IDC_PASTEREPEAT_INTERVALSPIN, IDC_PASTEREPEAT_UNIT})
        EnableWindow(GetDlgItem(dialog, id), on);
}

void InitDialog(HWND dialog, PasteRepeatState& s) {
    SendDlgItemMessageW(dialog, IDC_PASTEREPEAT_COUNTSPIN, UDM_SETRANGE32, 1, s.maximum);
    SendDlgItemMessageW(dialog, IDC_PASTEREPEAT_INTERVALSPIN, UDM_SETRANGE32, 1, 100);
    HWND unit = GetDlgItem(dialog, IDC_PASTEREPEAT_UNIT);
    for (int i = 0; i < PASTEREPEAT_UNITS; ++i) {
        wchar_t name[64] = {};
        LoadStringW(GetModuleHandleW(nullptr), IDS_PASTEREPEAT_UNIT_FIRST + i, name, 64);
        const LRESULT at = SendMessageW(unit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(unit, CB_SETITEMDATA, at, i);
    }
    SendMessageW(unit, CB_SETCURSEL, s.unit, 0);
    SetDlgItemInt(dialog, IDC_PASTEREPEAT_COUNT, s.count, FALSE);
    const double unitMs = PasteRepeat_UnitMilliseconds(s.unit, s.ruler);
    s.intervalInUnit = unitMs > 0 ? s.intervalMs / unitMs : 0;
    ShowInterval(dialog, s.intervalInUnit);
    CheckRadioButton(dialog, IDC_PASTEREPEAT_ENDTOEND, IDC_PASTEREPEAT_EVEN,
                     s.even ? IDC_PASTEREPEAT_EVEN : IDC_PASTEREPEAT_ENDTOEND);
    EnableInterval(dialog, s.even != 0);
}

INT_PTR CALLBACK PasteRepeatDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<PasteRepeatState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            InitDialog(dialog, *reinterpret_cast<PasteRepeatState*>(lParam));
            return TRUE;
        case WM_VSCROLL: {
            const int code = LOWORD(wParam);
            if (!s || (code != SB_THUMBPOSITION && code != SB_ENDSCROLL)) return FALSE;
            const HWND spin = reinterpret_cast<HWND>(lParam);
            if (spin == GetDlgItem(dialog, IDC_PASTEREPEAT_COUNTSPIN)) {
                SetDlgItemInt(dialog, IDC_PASTEREPEAT_COUNT, ReadCount(dialog, *s), FALSE);
            } else if (spin == GetDlgItem(dialog, IDC_PASTEREPEAT_INTERVALSPIN)) {
                // The spinner sets the whole number and keeps the fraction.
                const int whole = static_cast<int>(SendMessageW(spin, UDM_GETPOS32, 0, 0));
                const double fraction = s->intervalInUnit - static_cast<int64_t>(s->intervalInUnit);
                s->intervalInUnit = PasteRepeat_ClampInterval(whole + fraction);
                ShowInterval(dialog, s->intervalInUnit);
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (!s) return FALSE;
            switch (LOWORD(wParam)) {
                case IDC_PASTEREPEAT_INTERVAL:
                    if (HIWORD(wParam) == EN_KILLFOCUS) TakeInterval(dialog, *s);
                    return TRUE;
                case IDC_PASTEREPEAT_ENDTOEND:
                case IDC_PASTEREPEAT_EVEN:
                    EnableInterval(dialog, IsDlgButtonChecked(dialog, IDC_PASTEREPEAT_EVEN) == BST_CHECKED);
                    return TRUE;
                case IDOK: {
                    TakeInterval(dialog, *s);
                    const LRESULT at = SendDlgItemMessageW(dialog, IDC_PASTEREPEAT_UNIT, CB_GETCURSEL, 0, 0);
                    if (at >= 0) s->unit = static_cast<int>(SendDlgItemMessageW(dialog, IDC_PASTEREPEAT_UNIT, CB_GETITEMDATA, at, 0));
                    s->intervalMs = s->intervalInUnit * PasteRepeat_UnitMilliseconds(s->unit, s->ruler);
                    s->even = IsDlgButtonChecked(dialog, IDC_PASTEREPEAT_EVEN) == BST_CHECKED;
                    s->count = ReadCount(dialog, *s);
                    EndDialog(dialog, 0);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, 1);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

} // namespace

double PasteRepeat_UnitMilliseconds(int unit, const PasteRepeatRuler& r) {
    const double quarter = r.tempo > 0 ? (r.noteValue >> 2) * 60000.0 / r.tempo : 0;
    switch (unit) {
        case 0:
            return 60000;
        case 1:
            return 1000;
        case 2:
            return 1;
        case 3:
            return r.frameRate > 0 ? 1000 / r.frameRate : 0;
        case 4:
            return r.tempo > 0 ? r.beatsPerMeasure * 60000.0 / r.tempo : 0;
        case 5:
        case 7:
        case 9:
        case 11: {
            const int halvings = (unit - 5) / 2;
            return quarter / (1 << halvings);
        }
        case 6:
        case 8:
        case 10:
        case 12: {
            const int halvings = (unit - 6) / 2;
            return quarter / (1 << halvings) * 2 / 3;
        }
        default:
            return 0;
    }
}

int PasteRepeat_ClampCount(int count, int maximum) {
    return std::clamp(count, 1, std::max(1, maximum));
}

double PasteRepeat_ClampInterval(double value) {
    return std::clamp(value, 1.0, 65536.0);
}

int PasteRepeatDlg_Run(HWND owner, int* count, int64_t* interval, int* endToEnd, int* unit, int maximumCount,
                       const PasteRepeatRuler& ruler) {
    if (!count || !interval || !endToEnd || !unit) return 1;
    PasteRepeatState s = {};
    s.maximum = maximumCount > 0 ? maximumCount : 100;
    s.count = *count ? PasteRepeat_ClampCount(*count, s.maximum) : 1;
    s.intervalMs = static_cast<double>(*interval) / 10000;
    s.even = !*endToEnd;
    s.unit = *unit >= 0 && *unit < PASTEREPEAT_UNITS ? *unit : 0;
    s.ruler = ruler;
    const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_PASTEREPEAT), owner, PasteRepeatDialogProc,
                                      reinterpret_cast<LPARAM>(&s));
    if (r != 0) return 1;
    *count = s.count;
    *interval = static_cast<int64_t>(s.intervalMs * 10000 + 0.5);
    *endToEnd = !s.even;
    *unit = s.unit;
    return 0;
}
