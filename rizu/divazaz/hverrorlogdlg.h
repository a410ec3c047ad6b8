// The error-log dialog: the entries of an error log in a log control, with a caption, a message line and
// OK/Cancel buttons whose meaning depends on a button mode. The skin manager shows it for the problems found
// while loading a skin.
#pragma once

#include "rizu/divazaz/hvlogctl.h"

#define IDD_HVERRORLOG 17015
#define IDC_HVERRORLOG_PLACEHOLDER 17012
#define IDC_HVERRORLOG_MESSAGE 17014
#define IDS_HVERRORLOG_CONTINUE 33057

struct HvErrorLogConfig {
    int32_t nCaptionId;
    int32_t nMessageNoErrorsId;
    int32_t nMessageErrorsId;
    int32_t nButtonMode;
    uint32_t dwFlags; // bit 0 hides the message line; bit 1 the reduced log-control flags
    int32_t nLogValue;
};

void InitLogConfigConfirm(HvErrorLogConfig* config);
void InitLogConfigSkinLoad(HvErrorLogConfig* config);
void InitLogConfigPlain(HvErrorLogConfig* config);
void InitLogConfig(HvErrorLogConfig* config, int caption, int messageErrors, int messageNoErrors, int buttonMode,
                   uint32_t flags, int value);

class CHvErrorLogDlg : public CHvDialog {
public:
    CHvErrorLogDlg(CHvErrorLog* log, const HvErrorLogConfig& config);
    ~CHvErrorLogDlg() override { DestroyLogControl(); }

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void OnInitDialog(HWND hwnd, WPARAM wParam, LPARAM lParam);
    virtual void DestroyLogControl();

    INT_PTR DoModal(HWND owner, const HvLogCtlConfig* config);
    HRESULT Create(HWND owner, const HvLogCtlConfig* config);
    CHvLogCtl* GetLogControl() const { return m_pLogCtl; }

    CHvLogCtl* m_pLogCtl = nullptr;
    CHvErrorLog* m_pLog;
    HvLogCtlConfig m_logConfig = {};
    HvErrorLogConfig m_config;
    uint32_t m_dwLogFlags;
};
