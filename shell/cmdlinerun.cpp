// Running the command line once start-up is complete, and command lines that other programs hand over.
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/shelltext.h"
#include "shell/task.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvresult.h"

#include <deque>

namespace {

enum : unsigned {
    IDS_CMDLINE_NO_OPENER = 34108,
    IDS_CMDLINE_NO_SCRIPTS = 34109,
};

HvCmdLineState g_state;
HvCmdLineError g_error;
std::deque<HvCmdLineState> g_queued;

void ShowError(unsigned id, const wchar_t* item, HRESULT hr) {
    wchar_t text[1024];
    Shell_FormatString(text, 1024, id, item ? item : L"");
    HvLog_Write(L"command line: %s (0x%08X)", text, static_cast<unsigned>(hr));
    HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, text, 0);
}

HRESULT NoOpener(const wchar_t* path) {
    ShowError(IDS_CMDLINE_NO_OPENER, path, E_NOTIMPL);
    return E_NOTIMPL;
}

HRESULT DefaultOpen(const wchar_t* path, bool) {
    return NoOpener(path);
}
HRESULT DefaultProjectOptions(int, const wchar_t*, const wchar_t*) {
    return S_OK; // nothing to apply them to before a project opener exists
}
HRESULT DefaultScript(const wchar_t* path, const wchar_t*) {
    ShowError(IDS_CMDLINE_NO_SCRIPTS, path, E_NOTIMPL);
    return E_NOTIMPL;
}
HRESULT DefaultRender(const wchar_t* path, const wchar_t*, const wchar_t*, const wchar_t*) {
    return NoOpener(path);
}
HRESULT DefaultSave(const wchar_t* path) {
    return NoOpener(path);
}
HRESULT DefaultRegister() {
    return S_OK; // the program has no COM classes of its own to register yet
}

HvCmdLineHandlers g_handlers = {
    DefaultOpen,   DefaultProjectOptions, DefaultScript,           DefaultScript,
    DefaultRender, DefaultSave,           HvCmdLine_QueueExitTask, DefaultRegister};

// The exit step runs when the work queued before it is done.
HRESULT ExitTaskRun(HvTask* task, int phase) {
    if (phase == 0) return S_OK;
    if (task->flags & HVTASK_F_CANCEL) return HV_E_CANCELLED;
    HvCmdLine_Notify(2, nullptr, 0);
    if (HWND frame = HvFrame_GetWindow())
        PostMessageW(frame, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(HvProgress_GetResultKind());
    return S_OK;
}

void Run(const HvCmdLineState& s) {
    const HvCmdLineHandlers& h = g_handlers;
    for (const std::wstring& path : s.openFiles) h.openFile(path.c_str(), false);
    if (!s.openProject.empty() && SUCCEEDED(h.openFile(s.openProject.c_str(), true)))
        h.applyProjectOptions(s.soloTrack, s.timeSelect.c_str(), s.timeFormat.c_str());
    if (!s.script.empty()) h.runScript(s.script.c_str(), s.scriptArgs.c_str());
    for (const std::wstring& path : s.queuedScripts) h.queueScript(path.c_str(), s.scriptArgs.c_str());
    if (!s.renderAs.empty()) h.renderAs(s.renderAs.c_str(), L"", s.timeSelect.c_str(), s.timeFormat.c_str());
    if (!s.saveAs.empty()) h.saveAs(s.saveAs.c_str());
    if (s.flags & HVCMDLINE_EXIT) h.queueExit();
}

} // namespace

HRESULT HvCmdLine_Init(const wchar_t* processCommandLine) {
    g_state = HvCmdLineState{};
    return HvCmdLine_Parse(processCommandLine, 0, &g_state, &g_error);
}

const HvCmdLineState& HvCmdLine_Get() {
    return g_state;
}

const HvCmdLineError& HvCmdLine_GetError() {
    return g_error;
}

bool HvCmdLine_HasFlag(uint32_t flag) {
    return (g_state.flags & flag) != 0;
}

HWND HvCmdLine_GetNotifyWindow(uint32_t* interval) {
    if (interval) *interval = g_state.notifyInterval;
    HWND window = g_state.notifyWindow;
    return window && IsWindow(window) ? window : nullptr;
}

void HvCmdLine_Notify(ULONG_PTR code, const void* data, DWORD bytes) {
    HWND target = HvCmdLine_GetNotifyWindow(nullptr);
    if (!target) return;
    COPYDATASTRUCT copy = {code, bytes, const_cast<void*>(data)};
    DWORD_PTR answer;
    SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(HvFrame_GetWindow()),
                        reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 2000, &answer);
}

void HvCmdLine_RunStartup() {
    if (FAILED(g_error.hr)) {
        ShowError(g_error.messageId, g_error.item.c_str(), g_error.hr);
        return;
    }
    Run(g_state);
}

HRESULT HvCmdLine_QueueRun(const wchar_t* text) {
    HvCmdLineState state;
    HvCmdLineError error;
    HRESULT hr = HvCmdLine_Parse(text, HVCMDLINE_PARSE_NOPROGRAM, &state, &error);
    if (FAILED(hr)) {
        HvLog_Write(L"handed-over command line refused: 0x%08X %s", static_cast<unsigned>(hr),
                    error.item.c_str());
        return hr;
    }
    try {
        g_queued.push_back(std::move(state));
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    if (HWND frame = HvFrame_GetWindow()) PostMessageW(frame, WM_HVCMDLINE_RUN, 0, 0);
    return S_OK;
}

void HvCmdLine_RunQueued() {
    while (!g_queued.empty()) {
        HvCmdLineState state = std::move(g_queued.front());
        g_queued.pop_front();
        Run(state);
    }
}

void HvCmdLine_SetHandlers(const HvCmdLineHandlers* handlers) {
    HvCmdLineHandlers h = handlers ? *handlers : HvCmdLineHandlers{};
    g_handlers.openFile = h.openFile ? h.openFile : DefaultOpen;
    g_handlers.applyProjectOptions = h.applyProjectOptions ? h.applyProjectOptions : DefaultProjectOptions;
    g_handlers.runScript = h.runScript ? h.runScript : DefaultScript;
    g_handlers.queueScript = h.queueScript ? h.queueScript : DefaultScript;
    g_handlers.renderAs = h.renderAs ? h.renderAs : DefaultRender;
    g_handlers.saveAs = h.saveAs ? h.saveAs : DefaultSave;
    g_handlers.queueExit = h.queueExit ? h.queueExit : HvCmdLine_QueueExitTask;
    g_handlers.registerServer = h.registerServer ? h.registerServer : DefaultRegister;
}

HRESULT HvCmdLine_RegisterServer() {
    return g_handlers.registerServer();
}

HRESULT HvCmdLine_QueueExitTask() {
    HvTask* task = HvTask_Alloc(sizeof(HvTask));
    if (!task) return E_OUTOFMEMORY;
    task->flags = HVTASK_F_MODAL | HVTASK_F_BLOCKING;
    task->run = ExitTaskRun;
    return HvTask_Queue(task);
}
