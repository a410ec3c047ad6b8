// Command-line handlers and the hand-over of a second instance's command line to the running instance.
//
// A handler takes a command line apart into options ("/" or "-" first) and arguments with overridable
// callbacks. Tokens end at a blank outside double quotes and parentheses.
//
// The hand-over: the second instance sends the running instance's frame WM_FW_COMMANDLINE with its process id
// and the address of a block in its own memory {u32 size of the text in bytes with its terminator; i32
// result; the text}; the running instance reads the text out of the sender, handles it, and writes its
// result back into the block while the sender waits in SendMessage.
#pragma once

#include <windows.h>

#include <cstdint>

// Flags passed to the callbacks.
#define HVCLH_F_NOPROGRAM 0x2 // the text holds no program path: the first token is already an argument
#define HVCLH_F_PROCESS 0x4   // the text is a whole process command line

// Results of the hand-over.
#define HVCLH_S_PASSED ((HRESULT)0x0004E187L)     // preset by PassCommandLine
#define HVCLH_E_PENDING ((HRESULT)0x8004E005L)    // preset by the single-instance option
#define HVCLH_E_HANDEDOVER ((HRESULT)0x8004E0A9L) // the running instance handled the command line

// The largest command line handed over, in characters.
#define HVCLH_MAX_TEXT 65536

class CHvCommandLineHandler {
public:
    virtual ~CHvCommandLineHandler() = default;
    virtual HRESULT Begin(DWORD flags) { return E_NOTIMPL; }
    virtual HRESULT OnArgument(const wchar_t* text, DWORD flags) { return E_NOTIMPL; }
    virtual HRESULT Parse(const wchar_t* commandLine, DWORD flags);
    virtual HRESULT OnOption(const wchar_t* name, DWORD flags) { return E_NOTIMPL; }
    virtual HRESULT End(HRESULT result, DWORD flags) { return result; }

    // Parses the text (null: the process's command line, with HVCLH_F_PROCESS added) with the context set for
    // the call.
    HRESULT Process(const wchar_t* text, DWORD flags, void* context);
    void* GetContext() const { return m_pContext; }

protected:
    void* m_pContext = nullptr;
};

// The single-instance option ("/I..."): hands the process's command line to a running instance.
class CHvAppSingleInstanceCLH : public CHvCommandLineHandler {
public:
    HRESULT Begin(DWORD) override { return S_OK; }
    HRESULT OnArgument(const wchar_t*, DWORD) override { return S_OK; }
    HRESULT OnOption(const wchar_t* name, DWORD flags) override;
};

// Restores a minimised window, lifts it over every other window once and makes it the foreground window.
void HvWindow_BringToFront(HWND window);

// Sends the command line to a running instance's frame in a block whose result is preset. *answer is the
// message's answer (0 when it could not be delivered within the time-out), *written the block's result after
// the call. E_OUTOFMEMORY when the block cannot be made.
HRESULT HvCommandLine_Send(HWND frame, const wchar_t* commandLine, HRESULT preset, DWORD timeoutMs,
                           LRESULT* answer, HRESULT* written);

// Hands the process's command line to a running instance's frame: brings the frame to the front, asks it
// whether it runs (WM_FW_ISRUNNING; not yet: waits 250 ms) and sends the command line. false when the running
// instance took it (its result in *result), true when the caller should keep waiting or go on alone.
bool HvApp_PassCommandLineTo(HWND frame, HRESULT* result);

// The receiving side of WM_FW_COMMANDLINE: reads the sender's text (only when accept is true, the sender is
// this same program and the block is of a sane size), runs handle over it and writes its result back. The
// handler's result, or a failure when nothing was run.
typedef HRESULT (*PFNHVCOMMANDLINERECEIVED)(const wchar_t* text, void* context);
HRESULT HvCommandLine_Receive(DWORD senderProcessId, LPARAM blockAddress, bool accept,
                              PFNHVCOMMANDLINERECEIVED handle, void* context);
