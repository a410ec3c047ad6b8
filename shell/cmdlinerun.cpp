// Running the command line once start-up is complete, and command lines that other programs hand over. An
// option is carried out by the part of the program that serves it; an option that nothing serves is reported,
// never silently dropped.
#include "shell/cmdline.h"
#include "shell/frame.h"
#include "shell/services/appflags.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvresult.h"

#include <deque>
#include <string>

namespace {

enum : unsigned {
    IDS_CMDLINE_NO_OPENER = 34108,
    IDS_CMDLINE_NOT_CARRIED_OUT = 34110,
    IDS_CMDLINE_NO_SPLASH = 34111,
    IDS_CMDLINE_NO_REGISTRATION = 34112,
    IDS_CMDLINE_NO_OPENING = 34113,
    IDS_CMDLINE_NO_ONETIMEINIT = 34114,
    IDS_CMDLINE_NO_SAVING = 34115,
    IDS_CMDLINE_NO_RENDERING = 34116,
    IDS_CMDLINE_NO_SCRIPTING = 34117,
    IDS_CMDLINE_NO_PLUGINSCAN = 34118,
    IDS_CMDLINE_NO_COLORSCHEME = 34119,
    IDS_CMDLINE_NEEDS_PROJECT = 34123,
};

// Why an option can go unserved, and whether that leaves work undone (a cosmetic option does not).
struct Need {
    int option;
    unsigned reasonId;
    bool work;
};
const Need kNeeds[] = {
    {HVCMDOPT_NOLOGO, IDS_CMDLINE_NO_SPLASH, false},
    {HVCMDOPT_LOGO, IDS_CMDLINE_NO_SPLASH, false},
    {HVCMDOPT_REGSERVER, IDS_CMDLINE_NO_REGISTRATION, true},
    {HVCMDOPT_OPEN, IDS_CMDLINE_NO_OPENING, true},
    {HVCMDOPT_ONETIMEINIT, IDS_CMDLINE_NO_ONETIMEINIT, true},
    {HVCMDOPT_SAVEAS, IDS_CMDLINE_NO_SAVING, true},
    {HVCMDOPT_RENDERAS, IDS_CMDLINE_NO_RENDERING, true},
    {HVCMDOPT_SCRIPT, IDS_CMDLINE_NO_SCRIPTING, true},
    {HVCMDOPT_RUNSCRIPT, IDS_CMDLINE_NO_SCRIPTING, true},
    {HVCMDOPT_SCRIPTARGS, IDS_CMDLINE_NO_SCRIPTING, true},
    {HVCMDOPT_QUESCRIPT, IDS_CMDLINE_NO_SCRIPTING, true},
    {HVCMDOPT_CMDMODULE, IDS_CMDLINE_NO_SCRIPTING, true},
    {HVCMDOPT_OPENPROJ, IDS_CMDLINE_NO_OPENING, true},
    {HVCMDOPT_SOLOTRACK, IDS_CMDLINE_NO_OPENING, true},
    {HVCMDOPT_TIMESELECT, IDS_CMDLINE_NO_RENDERING, true},
    {HVCMDOPT_TIMEFORMAT, IDS_CMDLINE_NO_RENDERING, true},
    {HVCMDOPT_NODXGROVEL, IDS_CMDLINE_NO_PLUGINSCAN, false},
    {HVCMDOPT_NOVSTGROVEL, IDS_CMDLINE_NO_PLUGINSCAN, false},
    {HVCMDOPT_COLORS, IDS_CMDLINE_NO_COLORSCHEME, false},
};

// The shell carries these out itself.
constexpr uint32_t kShellServed =
    HVCMDOPT_BIT(HVCMDOPT_NOWINDOW) | HVCMDOPT_BIT(HVCMDOPT_EXIT) | HVCMDOPT_BIT(HVCMDOPT_NOTIFYWINDOW);

HvCmdLineState g_cmdLineState;
HvCmdLineError g_error;
std::deque<HvCmdLineState> g_queued;
HvCmdLineHandlers g_handlers = {};
uint32_t g_servedBySubsystems = 0;
int g_resultKind = 0;

void NoteFailure() {
    g_resultKind = 2;
}

void RecordKind(int kind) {
    if (kind > g_resultKind) g_resultKind = kind;
}

void ShowError(unsigned id, const wchar_t* item, HRESULT hr) {
    wchar_t text[1024];
    Shell_FormatString(text, 1024, id, item ? item : L"");
    HvLog_Write(L"command line: %s (0x%08X)", text, static_cast<unsigned>(hr));
    HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, text, 0);
}

uint32_t ServedByHandlers() {
    const HvCmdLineHandlers& h = g_handlers;
    uint32_t served = 0;
    if (h.openFile) served |= HVCMDOPT_BIT(HVCMDOPT_OPEN) | HVCMDOPT_BIT(HVCMDOPT_OPENPROJ);
    if (h.openFile && h.applyProjectOptions)
        served |= HVCMDOPT_BIT(HVCMDOPT_SOLOTRACK) | HVCMDOPT_BIT(HVCMDOPT_TIMESELECT) |
                  HVCMDOPT_BIT(HVCMDOPT_TIMEFORMAT);
    if (h.runScript) served |= HVCMDOPT_BIT(HVCMDOPT_SCRIPT) | HVCMDOPT_BIT(HVCMDOPT_RUNSCRIPT);
    if (h.queueScript) served |= HVCMDOPT_BIT(HVCMDOPT_QUESCRIPT);
    if (h.runScript || h.queueScript) served |= HVCMDOPT_BIT(HVCMDOPT_SCRIPTARGS);
    if (h.renderAs)
        served |= HVCMDOPT_BIT(HVCMDOPT_RENDERAS) | HVCMDOPT_BIT(HVCMDOPT_TIMESELECT) |
                  HVCMDOPT_BIT(HVCMDOPT_TIMEFORMAT);
    if (h.saveAs) served |= HVCMDOPT_BIT(HVCMDOPT_SAVEAS);
    if (h.registerServer) served |= HVCMDOPT_BIT(HVCMDOPT_REGSERVER);
    return served;
}

// One box for every option that nothing serves; each line goes to the log as well.
void ReportUnserved(uint32_t unserved) {
    std::wstring all;
    bool work = false;
    for (const Need& n : kNeeds) {
        if (!(unserved & HVCMDOPT_BIT(n.option))) continue;
        wchar_t reason[256], line[512];
        Shell_LoadString(n.reasonId, reason, 256);
        Shell_FormatString(line, 512, IDS_CMDLINE_NOT_CARRIED_OUT, HvCmdLine_GetOptionName(n.option), reason);
        HvLog_Write(L"command line: %s", line);
        if (!all.empty()) all += L"\n";
        all += line;
        work |= n.work;
    }
    if (all.empty()) return;
    if (work) NoteFailure();
    HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, S_OK, all.c_str(), 0);
}

// The exit step runs when the work queued before it is done. A run asked to end after its work ends also when
// that work failed or was cancelled (this step was then held back and is finished as cancelled): the exit
// code tells which.
HRESULT ExitTaskRun(HvTask* task, int phase) {
    if (phase == 0) return S_OK;
    if (task->flags & HVTASK_F_CANCEL) {
        const int kind = HvProgress_GetResultKind();
        RecordKind(kind ? kind : 1);
    }
    HvCmdLine_Notify(2, nullptr, 0);
    if (HWND frame = HvFrame_GetWindow())
        PostMessageW(frame, WM_CLOSE, 0, 0);
    else
        PostQuitMessage(HvProgress_GetResultKind());
    return S_OK;
}

// A check behind one piece of queued command-line work: it finishes right after that work (the work's tasks
// are blocking), while the queue's last result is still the work's own, and keeps the worst kind seen. Held
// back and cancelled after a failed work phase, it keeps that failure as well.
HRESULT ResultCheckRun(HvTask* task, int phase) {
    if (phase == 0) return S_OK;
    const int kind = HvProgress_GetResultKind();
    RecordKind(kind ? kind : (task->flags & HVTASK_F_CANCEL) ? 1 : 0);
    return S_OK;
}

// Work a handler queued is only known to have failed once its tasks end; that matters to a run that ends with
// its work.
void Track(HRESULT hr) {
    if (FAILED(hr)) {
        NoteFailure();
        return;
    }
    if (!(g_cmdLineState.flags & HVCMDLINE_EXIT)) return;
    HvTask* check = HvTask_Alloc(sizeof(HvTask));
    if (!check) {
        NoteFailure();
        return;
    }
    check->flags = HVTASK_F_BLOCKING;
    check->run = ResultCheckRun;
    HvTask_Queue(check);
}

void Run(const HvCmdLineState& s) {
    const HvCmdLineHandlers& h = g_handlers;
    HvApp_SetExitsAfterWork((s.flags & HVCMDLINE_EXIT) != 0);
    const uint32_t unserved = HvCmdLine_GetUnserved(s);
    ReportUnserved(unserved);
    for (size_t i = 0; i < s.openFiles.size(); ++i) {
        const wchar_t* path = s.openFiles[i].c_str();
        if (h.openFile) {
            Track(h.openFile(path, false));
        } else if (i < s.openIsBare.size() && s.openIsBare[i]) {
            // A bare argument has no option to be reported under.
            ShowError(IDS_CMDLINE_NO_OPENER, path, E_NOTIMPL);
            NoteFailure();
        }
    }
    const uint32_t projectOptions = HVCMDOPT_BIT(HVCMDOPT_SOLOTRACK) | HVCMDOPT_BIT(HVCMDOPT_TIMESELECT) |
                                    HVCMDOPT_BIT(HVCMDOPT_TIMEFORMAT);
    if ((s.given & projectOptions & ~unserved) && s.openProject.empty() && s.renderAs.empty()) {
        // The options name a project's track and time: without OPENPROJ there is none to apply them to.
        ShowError(IDS_CMDLINE_NEEDS_PROJECT, L"/OPENPROJ", E_INVALIDARG);
        NoteFailure();
    }
    if (!s.openProject.empty() && h.openFile) {
        HRESULT hr = h.openFile(s.openProject.c_str(), true);
        Track(hr);
        if (SUCCEEDED(hr) && h.applyProjectOptions)
            Track(h.applyProjectOptions(s.soloTrack, s.timeSelect.c_str(), s.timeFormat.c_str()));
    }
    if (!s.script.empty() && h.runScript) Track(h.runScript(s.script.c_str(), s.scriptArgs.c_str()));
    if (h.queueScript)
        for (const std::wstring& path : s.queuedScripts)
            Track(h.queueScript(path.c_str(), s.scriptArgs.c_str()));
    if (!s.renderAs.empty() && h.renderAs)
        Track(h.renderAs(s.renderAs.c_str(), L"", s.timeSelect.c_str(), s.timeFormat.c_str()));
    if (!s.saveAs.empty() && h.saveAs) Track(h.saveAs(s.saveAs.c_str()));
    if (s.flags & HVCMDLINE_EXIT) {
        const HRESULT exit = h.queueExit ? h.queueExit() : HvCmdLine_QueueExitTask();
        if (FAILED(exit)) NoteFailure();
    }
}

} // namespace

HRESULT HvCmdLine_Init(const wchar_t* processCommandLine) {
    g_cmdLineState = HvCmdLineState{};
    g_resultKind = 0;
    return HvCmdLine_Parse(processCommandLine, 0, &g_cmdLineState, &g_error);
}

const HvCmdLineState& HvCmdLine_Get() {
    return g_cmdLineState;
}

const HvCmdLineError& HvCmdLine_GetError() {
    return g_error;
}

bool HvCmdLine_HasFlag(uint32_t flag) {
    return (g_cmdLineState.flags & flag) != 0;
}

HWND HvCmdLine_GetNotifyWindow(uint32_t* interval) {
    if (interval) *interval = g_cmdLineState.notifyInterval;
    HWND window = g_cmdLineState.notifyWindow;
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

HRESULT HvCmdLine_ReportParseError() {
    if (SUCCEEDED(g_error.hr)) return S_OK;
    ShowError(g_error.messageId, g_error.item.c_str(), g_error.hr);
    return g_error.hr;
}

void HvCmdLine_RunStartup() {
    if (FAILED(HvCmdLine_ReportParseError())) {
        NoteFailure();
        return;
    }
    Run(g_cmdLineState);
}

int HvCmdLine_GetResultKind() {
    if (HvApp_HasCommandLineFailure()) return 2;
    return g_resultKind;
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
    g_handlers = handlers ? *handlers : HvCmdLineHandlers{};
}

HvCmdLineHandlers HvCmdLine_GetHandlers() {
    return g_handlers;
}

void HvCmdLine_SetServed(uint32_t optionBits, bool served) {
    if (served)
        g_servedBySubsystems |= optionBits;
    else
        g_servedBySubsystems &= ~optionBits;
}

uint32_t HvCmdLine_GetServed() {
    return kShellServed | g_servedBySubsystems | ServedByHandlers();
}

uint32_t HvCmdLine_GetUnserved(const HvCmdLineState& state) {
    return state.given & ~HvCmdLine_GetServed();
}

HRESULT HvCmdLine_RegisterServer() {
    if (!g_handlers.registerServer) {
        ReportUnserved(HVCMDOPT_BIT(HVCMDOPT_REGSERVER));
        return E_NOTIMPL;
    }
    return g_handlers.registerServer();
}

HRESULT HvCmdLine_QueueExitTask() {
    HvTask* task = HvTask_Alloc(sizeof(HvTask));
    if (!task) return E_OUTOFMEMORY;
    task->flags = HVTASK_F_MODAL | HVTASK_F_BLOCKING;
    task->run = ExitTaskRun;
    return HvTask_Queue(task);
}
