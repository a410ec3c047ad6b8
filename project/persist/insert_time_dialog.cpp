#include "project/persist/insert_time_dialog.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

constexpr int64_t kSecond = 10000000;

// The amount inserted last, shown the next time the dialog opens.
int64_t g_lastAmount = 0;

void ShowAmount(HWND dialog, int64_t t) {
    wchar_t text[40];
    InsertTime_FormatAmount(t, text, 40);
    SetDlgItemTextW(dialog, IDC_INSERTTIME_AMOUNT, text);
}

// Takes the field's text when it reads as a time; the field shows the amount again either way.
void TakeField(HWND dialog) {
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, IDC_INSERTTIME_AMOUNT, text, 64);
    int64_t t = 0;
    if (InsertTime_ParseAmount(text, &t)) g_lastAmount = t;
    ShowAmount(dialog, g_lastAmount);
}

INT_PTR CALLBACK InsertTimeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            ShowAmount(dialog, g_lastAmount);
            RECT r, owner;
            GetWindowRect(dialog, &r);
            HWND parent = GetWindow(dialog, GW_OWNER);
            if (!parent || !GetWindowRect(parent, &owner)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &owner, 0);
            SetWindowPos(dialog, nullptr, (owner.left + owner.right - (r.right - r.left)) / 2,
                         (owner.top + owner.bottom - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_INSERTTIME_AMOUNT && HIWORD(wParam) == EN_KILLFOCUS) {
                TakeField(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                TakeField(dialog);
                *reinterpret_cast<int64_t*>(GetWindowLongPtrW(dialog, DWLP_USER)) = g_lastAmount;
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

} // namespace

void InsertTime_FormatAmount(int64_t t, wchar_t* text, int room) {
    if (t < 0) t = 0;
    const int64_t ms = (t + 5000) / 10000;
    swprintf(text, room, L"%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
             static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
             static_cast<long long>(ms % 1000));
}

bool InsertTime_ParseAmount(const wchar_t* text, int64_t* t) {
    if (!text) return false;
    while (std::iswspace(*text)) ++text;
    double parts[3] = {};
    int count = 0;
    const wchar_t* p = text;
    for (;;) {
        if (count == 3 || !(std::iswdigit(*p) || *p == L'.')) return false;
        wchar_t* end = nullptr;
        const double value = std::wcstod(p, &end);
        if (end == p || value < 0) return false;
        parts[count++] = value;
        p = end;
        if (*p != L':') break;
        // Only the seconds may have a fraction.
        if (value != std::floor(value)) return false;
        ++p;
    }
    while (std::iswspace(*p)) ++p;
    if (*p) return false;
    double seconds = 0;
    for (int i = 0; i < count; ++i) seconds = seconds * 60 + parts[i];
    if (seconds > 1e9) return false;
    *t = std::llround(seconds * kSecond);
    return true;
}

int InsertTimeDlg_Run(HWND owner, int64_t* amount) {
    if (!amount) return 1;
    int64_t result = g_lastAmount;
    const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_INSERTTIME), owner, InsertTimeDialogProc,
                                      reinterpret_cast<LPARAM>(&result));
    if (r != 0) return 1;
    *amount = result;
    return 0;
}
