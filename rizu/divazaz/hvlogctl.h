// The log control: a child dialog that lists the entries of an error log with an icon per kind, filters them by
// kind and offers buttons to copy the log, open the help of the selected entries and clear it.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include <commctrl.h>

class CHvErrorLog;

// Control flags.
#define HVLOGCTL_FILTER 0x1
#define HVLOGCTL_HELP 0x2
#define HVLOGCTL_COPY 0x4
#define HVLOGCTL_CLEAR 0x8
// Refresh bits.
#define HVLOGCTL_REFRESH_LIST 0x1
#define HVLOGCTL_REFRESH_HELP 0x2
#define HVLOGCTL_REFRESH_GROUP 0x4

#define IDD_HVLOGCTL 17007
#define IDC_HVLOGCTL_LIST 17008
#define IDC_HVLOGCTL_FILTERLABEL 17009
#define IDC_HVLOGCTL_FILTER 17010
#define IDC_HVLOGCTL_TOOLBAR 17011
#define IDB_HVLOGCTL_ICONS 17013
#define HVCMD_LOG_COPY 33051
#define HVCMD_LOG_HELP 33052
#define HVCMD_LOG_CLEAR 32053
#define IDS_HVLOGCTL_COLUMN 33048
#define IDS_HVLOGCTL_NOTHING 33049
#define IDS_HVLOGCTL_ALL 33054

struct HvLogCtlConfig {
    HIMAGELIST hNormal;
    HIMAGELIST hHot;
    HIMAGELIST hDisabled;
    int32_t nCopyImage;
    int32_t nHelpImage;
    int32_t nClearImage;
    int32_t nIconStripId; // 0: 17013
};

class CHvLogCtl : public CHvDialog {
public:
    CHvLogCtl(uint32_t flags, int32_t value);
    ~CHvLogCtl() override;

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    HRESULT Create(HWND parent, const HvLogCtlConfig* config, DWORD creationFlags);
    // 0x0004E001 for the same log again; the log is used, not owned.
    HRESULT SetLog(CHvErrorLog* log);
    HRESULT CreateLog(CHvErrorLog** log);
    HRESULT Refresh(uint32_t what);
    CHvErrorLog* GetLog() const { return m_pLog; }
    HWND GetList() const { return m_hWnd ? GetDlgItem(m_hWnd, IDC_HVLOGCTL_LIST) : nullptr; }
    HWND GetToolbar() const { return m_hwndToolbar; }
    uint32_t GetMask() const;

    CHvErrorLog* m_pLog = nullptr;
    int32_t m_fOwnsLog = 0;
    wchar_t m_szText[1040] = {};
    int32_t m_nValue;
    uint32_t m_dwFlags;
    HWND m_hwndToolbar = nullptr;
    HvLogCtlConfig m_config = {};

private:
    void ReleaseLog();
    void OnInit(HWND hwnd);
    HRESULT Fill(uint32_t mask, bool grouped);
    void PlaceControls();
    void OnCommand(UINT id, UINT code);
};
