// The report of an exception caught in a guarded region.
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hverror.h"
#include "hvcore/hvexception.h"
#include "hvcore/hvresult.h"

LONG CHvApp::ReportException(EXCEPTION_POINTERS* exception, const char* regionName) {
    if (m_pExceptionObserver) m_pExceptionObserver->OnException(exception, __FILE__);
    if (exception && exception->ExceptionRecord &&
        exception->ExceptionRecord->ExceptionCode == EXCEPTION_DATATYPE_MISALIGNMENT)
        return EXCEPTION_CONTINUE_SEARCH;
    char dump[4096];
    HvErrorHandler_DumpExceptionRecord(exception, regionName, dump, sizeof dump);
    wchar_t text[4096];
    int n = MultiByteToWideChar(CP_ACP, 0, dump, -1, text, 4095);
    text[n > 0 ? (n < 4096 ? n : 4095) : 0] = 0;
    text[4095] = 0;
    HvErrorHandler_DetailsInit();
    HvErrorHandler_DetailsAddString(HV_E_EXCEPTION, L"%s", m_szAppText[HVAPP_TEXT_PLAIN]);
    HvErrorHandler_DetailsAddString(HV_E_EXCEPTION, L"%s", m_szAppText[HVAPP_TEXT_VERSION]);
    HvErrorHandler_DetailsAddString(HV_E_EXCEPTION, L"%s", text);
    HWND owner = GetCurrentThreadId() == m_dwUIThreadId ? GetMainWnd() : reinterpret_cast<HWND>(-1);
    HvErrorHandler_MsgBox(owner, MB_ICONWARNING, 0, HV_E_EXCEPTION, nullptr, 0);
    return EXCEPTION_EXECUTE_HANDLER;
}
