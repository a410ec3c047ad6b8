// The Summary page (title, artist, engineer, copyright, comments) and the Audio CD page (the disc's UPC/EAN
// code and the number of its first track).
#include "dialogs/projprops/projprops_page.h"

#include <cwchar>

namespace summarypage {

struct SummaryRow {
    int control;
    uint32_t id;
};
const SummaryRow kRows[] = {{1322, HVSUMMARY_ID('I', 'N', 'A', 'M')},
                            {1324, HVSUMMARY_ID('I', 'A', 'R', 'T')},
                            {1325, HVSUMMARY_ID('I', 'E', 'N', 'G')},
                            {1327, HVSUMMARY_ID('I', 'C', 'O', 'P')},
                            {1329, HVSUMMARY_ID('I', 'C', 'M', 'T')}};
constexpr int kComments = 1329;
constexpr int kCommentsLimit = 1024;
constexpr int kItemLimit = 260;

enum : int { kCodeEdit = 1355, kTrackEdit = 1725, kTrackSpin = 1728 };
constexpr DWORD kSummaryHelp = 99069, kCdHelp = 99070;

void SummaryRead(HWND page, tHVPROJPROPSDATA* record) {
    wchar_t text[kCommentsLimit + 1];
    for (const SummaryRow& row : kRows) {
        GetDlgItemTextW(page, row.control, text, kCommentsLimit + 1);
        HvSummary_SetItem(&record->summary, row.id, text);
    }
}

// 0 and anything from 100 on are no track number.
int ReadTrackNumber(HWND page) {
    long long value = 0;
    ProjProps_GetInt(page, kTrackEdit, &value);
    return value < 1 || value > 99 ? 1 : static_cast<int>(value);
}

void ShowCode(HWND page, const wchar_t* stored) {
    wchar_t display[20];
    DiscCode_Format(stored, display, 1);
    SetDlgItemTextW(page, kCodeEdit, display);
}

void CdRead(HWND page, tHVPROJPROPSDATA* record) {
    wchar_t text[PROJPROPS_TEXT];
    GetDlgItemTextW(page, kCodeEdit, text, PROJPROPS_TEXT);
    DiscCode_Format(text, record->discCode, 0);
    record->firstTrackNumber = ReadTrackNumber(page);
}

} // namespace summarypage

void Summary_ShowItem(const HvSummary* summary, uint32_t id, HWND dialog, int control) {
    SendDlgItemMessageW(dialog, control, EM_LIMITTEXT,
                        control == summarypage::kComments ? summarypage::kCommentsLimit : summarypage::kItemLimit, 0);
    const wchar_t* text = HvSummary_GetItemText(summary, id);
    SetDlgItemTextW(dialog, control, text ? text : L"");
}

INT_PTR CALLBACK SummaryPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace summarypage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        for (const SummaryRow& row : kRows) Summary_ShowItem(&record->summary, row.id, page, row.control);
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (record && message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE && !record->initialising) {
        ProjProps_MarkPage(page, record);
        return TRUE;
    }
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_SUMMARY, SummaryRead, kSummaryHelp);
}

INT_PTR CALLBACK CdPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace summarypage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        ShowCode(page, record->discCode);
        SendDlgItemMessageW(page, kCodeEdit, EM_LIMITTEXT, 20, 0);
        SendDlgItemMessageW(page, kTrackEdit, EM_LIMITTEXT, 5, 0);
        SendDlgItemMessageW(page, kTrackSpin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(page, kTrackEdit)), 0);
        SendDlgItemMessageW(page, kTrackSpin, UDM_SETRANGE32, 1, 99);
        SetDlgItemInt(page, kTrackEdit, record->firstTrackNumber, FALSE);
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (record && message == WM_COMMAND && LOWORD(wparam) == kCodeEdit) {
        wchar_t text[PROJPROPS_TEXT], stored[PROJPROPS_TEXT];
        GetDlgItemTextW(page, kCodeEdit, text, PROJPROPS_TEXT);
        DiscCode_Format(text, stored, 0);
        if (std::wcscmp(stored, record->discCode) != 0) {
            wcscpy(record->discCode, stored);
            if (!record->initialising) ProjProps_MarkPage(page, record);
        }
        if (HIWORD(wparam) == EN_KILLFOCUS) {
            record->initialising = 1;
            ShowCode(page, record->discCode);
            record->initialising = 0;
        }
        return TRUE;
    }
    if (record && message == WM_COMMAND && LOWORD(wparam) == kTrackEdit) {
        long long value = 0;
        ProjProps_GetInt(page, kTrackEdit, &value);
        const int track = value < 1 ? 1 : value > 99 ? 99 : static_cast<int>(value);
        if (value != record->firstTrackNumber && track != record->firstTrackNumber) {
            record->firstTrackNumber = track;
            if (!record->initialising) ProjProps_MarkPage(page, record);
        }
        if (HIWORD(wparam) == EN_KILLFOCUS) {
            record->initialising = 1;
            SetDlgItemInt(page, kTrackEdit, record->firstTrackNumber, FALSE);
            record->initialising = 0;
        }
        return TRUE;
    }
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_AUDIOCD, CdRead, kCdHelp);
}

void DiscCode_Format(const wchar_t* text, wchar_t* result, int display) {
    static const wchar_t kDisplay[] = L"0-0-0000-00000-0-0";
    static const wchar_t kStored[] = L"0000000000000";
    if (!result) return;
    if (!text || !*text) {
        result[0] = 0;
        return;
    }
    wcscpy(result, display ? kDisplay : kStored);
    // Digits are taken from the input's end, so a short code fills the right-hand places.
    const wchar_t* in = text + std::wcslen(text);
    for (wchar_t* out = result + std::wcslen(result); out-- > result;) {
        if (*out != L'0') continue;
        while (in > text && !(in[-1] >= L'0' && in[-1] <= L'9')) --in;
        if (in == text) break;
        *out = *--in;
    }
}
