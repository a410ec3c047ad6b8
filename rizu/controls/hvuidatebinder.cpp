#include "rizu/controls/hvuidatebinder.h"

#include "rizu/hvtimeconst.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstring>
#include <cwchar>

namespace hvuidatebinder {

SYSTEMTIME ToSystem(int64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(fileTime);
    ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(fileTime) >> 32);
    SYSTEMTIME st = {};
    FileTimeToSystemTime(&ft, &st);
    return st;
}

int64_t FromSystem(const SYSTEMTIME& st) {
    FILETIME ft = {};
    SystemTimeToFileTime(&st, &ft);
    return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

const char kEmptyRtf[] = "{\\rtf1 }";

struct StreamBuffer {
    const char* in;
    size_t left;
    std::vector<char>* out;
    size_t room;
};

DWORD CALLBACK ReadIn(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* s = reinterpret_cast<StreamBuffer*>(cookie);
    const size_t n = s->left < static_cast<size_t>(size) ? s->left : static_cast<size_t>(size);
    std::memcpy(buffer, s->in, n);
    s->in += n;
    s->left -= n;
    *done = static_cast<LONG>(n);
    return 0;
}

// Takes at most the room; the rest of the control's text is dropped.
DWORD CALLBACK WriteOut(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* done) {
    auto* s = reinterpret_cast<StreamBuffer*>(cookie);
    const size_t have = s->out->size();
    const size_t n = have + static_cast<size_t>(size) <= s->room ? static_cast<size_t>(size)
                                                                  : (s->room > have ? s->room - have : 0);
    s->out->insert(s->out->end(), buffer, buffer + n);
    *done = size;
    return 0;
}

} // namespace hvuidatebinder

// ---- CHvUIDateControl ----

void CHvUIDateControl::Init(int64_t fileTime, int formatMode) {
    if (fileTime == HVTIME_NONE) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        fileTime = hvuidatebinder::FromSystem(now);
    }
    m_value = fileTime;
    m_szFormat[0] = 0;
    if (formatMode == 1)
        lstrcpynW(m_szFormat, L"yyyy", 80);
    else if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, m_szFormat, 80))
        m_szFormat[0] = 0;
}

void CHvUIDateControl::SetValue(int64_t fileTime) {
    m_value = fileTime;
    m_fNone = 0;
    SetIndeterminate(0);
}

BOOL CHvUIDateControl::ReadControl(HWND dialog) {
    HWND picker = GetDlgItem(dialog, m_nId);
    if (!m_nId || !picker) return FALSE;
    SYSTEMTIME st = {};
    const LRESULT got = SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
    if (got == GDT_NONE) {
        const BOOL changed = !m_fNone;
        m_fNone = 1;
        return changed;
    }
    if (got != GDT_VALID) return FALSE;
    const int64_t value = hvuidatebinder::FromSystem(st);
    const BOOL changed = m_fNone || value != m_value;
    m_value = value;
    m_fNone = 0;
    SetIndeterminate(0);
    return changed;
}

void CHvUIDateControl::UpdateControl(HWND dialog, BOOL initial) {
    HWND picker = GetDlgItem(dialog, m_nId);
    if (!m_nId || !picker) return;
    if (initial && m_szFormat[0]) SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(m_szFormat));
    if (!initial && m_shownValue == m_value && m_fShownNone == m_fNone) return;
    SYSTEMTIME st = hvuidatebinder::ToSystem(m_value);
    // The date goes in first even for "none", so the picker keeps it for when the user checks it again.
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    // Some pickers refuse "none" without a date beside it; the date is ignored otherwise.
    if (m_fNone) SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&st));
    m_shownValue = m_value;
    m_fShownNone = m_fNone;
}

int CHvUIDateControl::HandleMessage(HWND dialog, UINT message, WPARAM, LPARAM lParam, LRESULT*, int* change) {
    *change = 0;
    if (message != WM_NOTIFY || !lParam) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom != m_nId) return 0;
    switch (header->code) {
        case DTN_DATETIMECHANGE: {
            const auto* nm = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
            if (nm->dwFlags == GDT_NONE) {
                m_fNone = 1;
            } else {
                m_value = hvuidatebinder::FromSystem(nm->st);
                m_fNone = 0;
            }
            SetIndeterminate(0);
            m_fChanged = 1;
            m_shownValue = m_value;
            m_fShownNone = m_fNone;
            *change = HVUIC_CHANGE_COMMITTED;
            return 1;
        }
        case NM_SETFOCUS:
            m_fChanged = 0;
            return 1;
        case NM_KILLFOCUS:
            if (!m_fChanged) *change = HVUIC_CHANGE_LEFT;
            return 1;
        default:
            (void)dialog;
            return 0;
    }
}

// ---- CHvUIRichEditControl ----

HRESULT CHvUIRichEditControl::Init(int textCapacity, BOOL reportText, int rtfCapacity, BOOL reportRtf) {
    m_text.clear();
    m_rtf.clear();
    m_shownRtf.clear();
    if (textCapacity <= 0 || rtfCapacity <= 0) return E_INVALIDARG;
    try {
        m_text.assign(static_cast<size_t>(textCapacity), L'\0');
        m_rtf.assign(static_cast<size_t>(rtfCapacity), '\0');
        m_shownRtf.assign(static_cast<size_t>(rtfCapacity), '\0');
    } catch (const std::bad_alloc&) {
        m_text.clear();
        m_rtf.clear();
        m_shownRtf.clear();
        return E_OUTOFMEMORY;
    }
    m_fReportText = reportText ? 1 : 0;
    m_fReportRtf = reportRtf ? 1 : 0;
    SetRtf(hvuidatebinder::kEmptyRtf);
    return S_OK;
}

void CHvUIRichEditControl::SetRtf(const char* rtf) {
    if (m_rtf.empty()) return;
    lstrcpynA(m_rtf.data(), rtf ? rtf : "", static_cast<int>(m_rtf.size()));
    SetIndeterminate(0);
}

void CHvUIRichEditControl::StreamOut(HWND edit, UINT format, std::vector<char>* into) const {
    into->clear();
    hvuidatebinder::StreamBuffer s = {nullptr, 0, into, format == SF_RTF ? m_rtf.size() - 1 : (m_text.size() - 1) * 2};
    EDITSTREAM es = {reinterpret_cast<DWORD_PTR>(&s), 0, hvuidatebinder::WriteOut};
    SendMessageW(edit, EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&es));
}

void CHvUIRichEditControl::UpdateControl(HWND dialog, BOOL initial) {
    HWND edit = GetDlgItem(dialog, m_nId);
    if (!m_nId || !edit || m_rtf.empty()) return;
    if (initial) {
        SendMessageW(edit, EM_SETEVENTMASK, 0, (m_fReportText || m_fReportRtf) ? (ENM_CHANGE | ENM_KEYEVENTS) : 0);
        SendMessageW(edit, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(m_text.size() - 1));
    }
    if (IsIndeterminate()) lstrcpynA(m_rtf.data(), hvuidatebinder::kEmptyRtf, static_cast<int>(m_rtf.size()));
    if (!initial && std::strcmp(m_rtf.data(), m_shownRtf.data()) == 0) return;
    SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&m_selection));
    m_fUpdating = 1;
    hvuidatebinder::StreamBuffer in = {m_rtf.data(), std::strlen(m_rtf.data()), nullptr, 0};
    EDITSTREAM es = {reinterpret_cast<DWORD_PTR>(&in), 0, hvuidatebinder::ReadIn};
    SendMessageW(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    // The value takes the control's own form of the RTF, so comparing it with what the control gives later
    // sees only the user's edits.
    std::vector<char> own;
    StreamOut(edit, SF_RTF, &own);
    if (own.empty()) own.assign(hvuidatebinder::kEmptyRtf, hvuidatebinder::kEmptyRtf + 8);
    own.push_back('\0');
    lstrcpynA(m_rtf.data(), own.data(), static_cast<int>(m_rtf.size()));
    lstrcpynA(m_shownRtf.data(), m_rtf.data(), static_cast<int>(m_shownRtf.size()));
    m_fUpdating = 0;
    SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&m_selection));
}

int CHvUIRichEditControl::HandleMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                                        int* change) {
    *change = 0;
    if (message == WM_COMMAND && LOWORD(wParam) == m_nId && HIWORD(wParam) == EN_CHANGE) {
        HWND edit = reinterpret_cast<HWND>(lParam);
        if (m_fUpdating || m_rtf.empty() || SendMessageW(edit, EM_GETIMECOMPMODE, 0, 0) != 0) return 1;
        std::vector<char> rtf, text;
        StreamOut(edit, SF_RTF, &rtf);
        StreamOut(edit, SF_TEXT | SF_UNICODE, &text);
        rtf.push_back('\0');
        text.push_back('\0');
        text.push_back('\0');
        const auto* plain = reinterpret_cast<const wchar_t*>(text.data());
        const bool rtfChanged = std::strcmp(rtf.data(), m_rtf.data()) != 0;
        const bool textChanged = std::wcscmp(plain, m_text.data()) != 0;
        if ((m_fReportRtf && rtfChanged) || (m_fReportText && textChanged)) *change = HVUIC_CHANGE_EDITING;
        lstrcpynA(m_rtf.data(), rtf.data(), static_cast<int>(m_rtf.size()));
        lstrcpynW(m_text.data(), plain, static_cast<int>(m_text.size()));
        lstrcpynA(m_shownRtf.data(), m_rtf.data(), static_cast<int>(m_shownRtf.size()));
        SetIndeterminate(0);
        return 1;
    }
    if (message == WM_NOTIFY && lParam) {
        const auto* filter = reinterpret_cast<const MSGFILTER*>(lParam);
        if (filter->nmhdr.idFrom != m_nId || filter->nmhdr.code != EN_MSGFILTER) return 0;
        const LONG_PTR style = GetWindowLongPtrW(filter->nmhdr.hwndFrom, GWL_STYLE);
        if (filter->msg == WM_KEYDOWN && filter->wParam == VK_RETURN && (style & ES_MULTILINE) &&
            !(style & ES_WANTRETURN)) {
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            if (result) *result = 1;
        }
        return 1;
    }
    return 0;
}
