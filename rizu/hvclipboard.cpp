#include "rizu/hvclipboard.h"

CHvClipboard::CHvClipboard(HWND owner, DWORD flags) : m_open(0), m_owner(owner), m_flags(flags) {
    if (flags & HVCLIPBOARD_OPEN) m_open = OpenClipboard(owner) ? 1 : 0;
}

CHvClipboard::~CHvClipboard() {
    if (m_open && CloseClipboard()) m_open = 0;
}

HRESULT CHvClipboard::Open(HWND owner) {
    if (m_open) return S_OK;
    if (!OpenClipboard(owner)) return E_FAIL;
    m_open = 1;
    return S_OK;
}

HRESULT CHvClipboard::Close() {
    if (!m_open) return S_OK;
    if (!CloseClipboard()) return E_FAIL;
    m_open = 0;
    return S_OK;
}

HRESULT CHvClipboard::Empty() {
    if (!m_open) return E_FAIL;
    return EmptyClipboard() ? S_OK : E_FAIL;
}

HRESULT CHvClipboard::GetData(HANDLE* out, UINT format) {
    HANDLE data = m_open ? GetClipboardData(format) : nullptr;
    if (out) *out = data;
    return data ? S_OK : E_FAIL;
}

HRESULT CHvClipboard::SetData(HANDLE data, UINT format) {
    if (!m_open) return E_FAIL;
    return SetClipboardData(format, data) ? S_OK : E_FAIL;
}

BOOL CHvClipboard::FormatAvailable(UINT format) {
    return m_open ? IsClipboardFormatAvailable(format) : FALSE;
}

HRESULT CHvClipboard::RegisterFormat(const wchar_t* name, UINT* id) {
    UINT format = RegisterClipboardFormatW(name);
    if (id) *id = format;
    return format ? S_OK : E_FAIL;
}
