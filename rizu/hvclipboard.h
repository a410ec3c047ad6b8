// CHvClipboard: a guard on the stack that opens the system clipboard and closes it again when it goes out of
// scope, so that every exit of a copy or paste routine leaves the clipboard closed.
#pragma once

#include <windows.h>

#define HVCLIPBOARD_OPEN 1u // open at construction

class CHvClipboard {
public:
    explicit CHvClipboard(HWND owner = nullptr, DWORD flags = 0);
    ~CHvClipboard();
    CHvClipboard(const CHvClipboard&) = delete;
    CHvClipboard& operator=(const CHvClipboard&) = delete;

    HRESULT Open(HWND owner);
    HRESULT Close();
    HRESULT Empty();
    // The clipboard's handle for the format (owned by the clipboard); E_FAIL when there is none.
    HRESULT GetData(HANDLE* out, UINT format);
    // Hands the handle to the clipboard, which owns it after S_OK; on E_FAIL the caller still owns it.
    HRESULT SetData(HANDLE data, UINT format);
    BOOL FormatAvailable(UINT format);
    HRESULT RegisterFormat(const wchar_t* name, UINT* id);

    bool IsOpen() const { return m_open != 0; }

private:
    DWORD m_open;
    HWND m_owner;
    DWORD m_flags;
};
