// What the pages of the project properties sheet share: the record kept in the dialog's user data, marking a
// change, and the messages every page answers the same way.
#pragma once
#include "dialogs/projprops/projprops.h"

#include <commctrl.h>

// Dialogs of the pages, and the check box that every page shows.
enum : int {
    IDD_PROJPROPS_VIDEO = 206,
    IDD_PROJPROPS_AUDIO = 263,
    IDD_PROJPROPS_RULER = 195,
    IDD_PROJPROPS_SUMMARY = 177,
    IDD_PROJPROPS_AUDIOCD = 189,
    IDC_PROJPROPS_STARTNEW = 1062,
};

// The common first step of every page's WM_INITDIALOG: keeps the record in the page's user data; the first
// page to initialise centres the sheet on its owner.
tHVPROJPROPSDATA* ProjProps_InitPage(HWND page, LPARAM creationParameter);
tHVPROJPROPSDATA* ProjProps_PageRecord(HWND page);
// A change the page accepted: sets changed and, unless Apply is hidden, tells the sheet.
void ProjProps_MarkPage(HWND page, tHVPROJPROPSDATA* record);
// Answers PSN_SETACTIVE, PSN_RESET, the start-new-projects box and the help requests. For PSN_APPLY it sets the
// pending part, runs read (may be null), calls the apply callback and answers PSNRET_NOERROR. TRUE when the
// message was handled.
BOOL ProjProps_PageCommon(HWND page, UINT message, WPARAM wparam, LPARAM lparam, int part,
                          void (*read)(HWND page, tHVPROJPROPSDATA* record), DWORD helpTopic);

// Small control helpers of the pages.
void ProjProps_AddListItem(HWND page, int control, const wchar_t* text, LPARAM data);
void ProjProps_AddListString(HWND page, int control, unsigned stringId, LPARAM data);
// Selects the first item whose data equals value; false when none does.
bool ProjProps_SelectListData(HWND page, int control, LPARAM value);
// The selected item's data, or fallback when nothing is selected.
LPARAM ProjProps_SelectedData(HWND page, int control, LPARAM fallback);
int ProjProps_LoadText(unsigned id, wchar_t* buffer, int room);
void ProjProps_SetDouble(HWND page, int control, double value, int decimals);
// The control's text as a number; false when it holds none.
bool ProjProps_GetDouble(HWND page, int control, double* value);
bool ProjProps_GetInt(HWND page, int control, long long* value);

// Shows one summary item in an edit limited to the item's length (1,024 for the comments, else 260).
void Summary_ShowItem(const HvSummary* summary, uint32_t id, HWND dialog, int control);

// The Video page's template toolbar: saves the values under the typed name, or deletes the chosen stored
// template; 1 when done, 0 when refused or cancelled.
int VideoPage_SaveTemplate(HWND page, tHVPROJPROPSDATA* record);
int VideoPage_DeleteTemplate(HWND page, tHVPROJPROPSDATA* record);

INT_PTR CALLBACK VideoPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AudioPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK RulerPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SummaryPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CdPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
