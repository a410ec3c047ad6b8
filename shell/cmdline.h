// The program's command line. Options begin with "-" or "/" and take a value after ":" or in the next
// argument; "@" followed by a file name reads more arguments from that file (nested files are read relative
// to the file that names them); a bare argument opens that file.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <string>
#include <vector>

// Option flags.
enum : uint32_t {
    HVCMDLINE_NOWINDOW = 0x1,
    HVCMDLINE_NOLOGO = 0x2,
    HVCMDLINE_LOGO = 0x4,
    HVCMDLINE_REGSERVER = 0x8,
    HVCMDLINE_EXIT = 0x10,
    HVCMDLINE_ONETIMEINIT = 0x20,
    HVCMDLINE_NODXGROVEL = 0x40,
    HVCMDLINE_NOVSTGROVEL = 0x80,
    HVCMDLINE_COLORS = 0x100,
};

// The options by number, in the order of the list the program accepts.
enum : int {
    HVCMDOPT_NOWINDOW,
    HVCMDOPT_NOLOGO,
    HVCMDOPT_LOGO,
    HVCMDOPT_REGSERVER,
    HVCMDOPT_OPEN,
    HVCMDOPT_EXIT,
    HVCMDOPT_ONETIMEINIT,
    HVCMDOPT_SAVEAS,
    HVCMDOPT_RENDERAS,
    HVCMDOPT_SCRIPT,
    HVCMDOPT_RUNSCRIPT,
    HVCMDOPT_SCRIPTARGS,
    HVCMDOPT_QUESCRIPT,
    HVCMDOPT_CMDMODULE,
    HVCMDOPT_OPENPROJ,
    HVCMDOPT_SOLOTRACK,
    HVCMDOPT_TIMESELECT,
    HVCMDOPT_TIMEFORMAT,
    HVCMDOPT_NOTIFYWINDOW,
    HVCMDOPT_NODXGROVEL,
    HVCMDOPT_NOVSTGROVEL,
    HVCMDOPT_COLORS,
    HVCMDOPT_COUNT
};
#define HVCMDOPT_BIT(option) (1u << (option))
// The option's name as it is written on the command line ("" out of range).
const wchar_t* HvCmdLine_GetOptionName(int option);

// Parse flags.
enum : uint32_t {
    HVCMDLINE_PARSE_NOPROGRAM = 0x2, // the text holds no program path: the first token is already an argument
};

// Limits that keep a hostile or broken argument file from taking the program down.
#define HVCMDLINE_MAX_TEXT 65536          // characters of a command line handed over by another program
#define HVCMDLINE_MAX_FILE_BYTES 1048576  // one argument file
#define HVCMDLINE_MAX_TOTAL_BYTES 4194304 // all argument files of one command line together
#define HVCMDLINE_MAX_FILES 64            // argument files read for one command line
#define HVCMDLINE_MAX_DEPTH 8             // argument files naming argument files
#define HVCMDLINE_MAX_ARGS 4096
#define HVCMDLINE_PATH_ROOM 260 // paths are at most 259 characters
#define HVCMDLINE_RANGE_ROOM 80 // a time selection is at most 79 characters
#define HVCMDLINE_NOTIFY_INTERVAL_MS 60000

struct HvCmdLineState {
    uint32_t flags = 0;
    uint32_t given = 0;                       // HVCMDOPT_BIT of every option that appeared
    std::vector<std::wstring> openFiles;      // OPEN values and bare arguments, in order
    std::vector<bool> openIsBare;             // per entry of openFiles: a bare argument
    std::wstring openProject;                 // OPENPROJ
    std::wstring saveAs;                      // SAVEAS
    std::wstring renderAs;                    // RENDERAS: the output file
    std::wstring script;                      // SCRIPT or RUNSCRIPT
    std::wstring scriptArgs;                  // SCRIPTARGS
    std::vector<std::wstring> queuedScripts;  // QUESCRIPT
    std::vector<std::wstring> commandModules; // CMDMODULE
    int soloTrack = -1;                       // SOLOTRACK
    std::wstring timeSelect;                  // TIMESELECT: "start;length"
    std::wstring timeFormat;                  // TIMEFORMAT
    std::wstring colors;                      // COLORS value (may be empty)
    HWND notifyWindow = nullptr;              // NOTIFYWINDOW: "handle[;interval]"
    uint32_t notifyInterval = HVCMDLINE_NOTIFY_INTERVAL_MS;
};

// What went wrong: the code and the argument or file it concerns.
struct HvCmdLineError {
    HRESULT hr = S_OK;
    unsigned messageId = 0; // language string describing it
    std::wstring item;
};

// Takes a command line apart into state. S_OK, or the first error (state then holds what came before it).
HRESULT HvCmdLine_Parse(const wchar_t* text, uint32_t parseFlags, HvCmdLineState* state,
                        HvCmdLineError* error);
// Splits text into arguments: blanks separate them, double quotes group (and are removed; two of them inside
// quotes give one). At most HVCMDLINE_MAX_ARGS arguments; false when there are more.
bool HvCmdLine_Split(const wchar_t* text, size_t length, std::vector<std::wstring>* args);

// The process's command line, parsed once at start-up (the error is kept for the start-up-complete step).
HRESULT HvCmdLine_Init(const wchar_t* processCommandLine);
const HvCmdLineState& HvCmdLine_Get();
const HvCmdLineError& HvCmdLine_GetError();
// NOTIFYWINDOW: the window (null when none or no longer a window) and the interval between reports.
HWND HvCmdLine_GetNotifyWindow(uint32_t* interval);
bool HvCmdLine_HasFlag(uint32_t flag);

// Shows what is wrong with the process's command line (error box, log) and returns its HRESULT; S_OK when
// nothing is.
HRESULT HvCmdLine_ReportParseError();
// Runs the parsed command line once start-up is complete (after a parse error: shows it and runs nothing).
void HvCmdLine_RunStartup();
// How the command line's own work went, for the exit code of a run that ends after it (EXIT): 0 all done,
// 2 an action failed or an option asked for work this program cannot do.
int HvCmdLine_GetResultKind();
// A command line handed over by another program (WM_COPYDATA): parsed now (without program path), run after
// the message returns. The parse result.
HRESULT HvCmdLine_QueueRun(const wchar_t* text);
// Runs command lines queued by HvCmdLine_QueueRun (the frame on WM_HVCMDLINE_RUN).
void HvCmdLine_RunQueued();
#define WM_HVCMDLINE_RUN (WM_APP + 0x185)
// Sends the notification window a WM_COPYDATA record (no-op without one).
void HvCmdLine_Notify(ULONG_PTR code, const void* data, DWORD bytes);

// What running a command line does; later subsystems install their handlers. An option without its handler
// is reported as not carried out; a null queueExit uses the shell's exit step.
struct HvCmdLineHandlers {
    HRESULT (*openFile)(const wchar_t* path, bool asProject);
    // After OPENPROJ: the track to solo (-1 none), the time selection and its format (may be empty).
    HRESULT (*applyProjectOptions)(int soloTrack, const wchar_t* timeSelect, const wchar_t* timeFormat);
    HRESULT (*runScript)(const wchar_t* path, const wchar_t* args);
    HRESULT (*queueScript)(const wchar_t* path, const wchar_t* args);
    HRESULT(*renderAs)
    (const wchar_t* path, const wchar_t* spec, const wchar_t* range, const wchar_t* format);
    HRESULT (*saveAs)(const wchar_t* path);
    // Queues the step that ends the program after the queued work (EXIT).
    HRESULT (*queueExit)();
    // REGSERVER: registers the program's COM classes.
    HRESULT (*registerServer)();
};
// Installs handlers (null entries: none). An option whose handler is installed counts as served.
void HvCmdLine_SetHandlers(const HvCmdLineHandlers* handlers);
// The handlers installed so far, so that a subsystem can add its own beside them.
HvCmdLineHandlers HvCmdLine_GetHandlers();

// Options that a subsystem reads itself (NOLOGO and LOGO: the splash; ONETIMEINIT; CMDMODULE: the scripting
// host; NODXGROVEL and NOVSTGROVEL: the plug-in scan; COLORS: the colour scheme) are served once that
// subsystem says so. The shell serves NOWINDOW, EXIT and NOTIFYWINDOW itself.
void HvCmdLine_SetServed(uint32_t optionBits, bool served);
uint32_t HvCmdLine_GetServed();
// The options given that nothing serves: each is reported when the command line runs, not ignored.
uint32_t HvCmdLine_GetUnserved(const HvCmdLineState& state);
// REGSERVER through the installed handler; without one it is reported and E_NOTIMPL returned.
HRESULT HvCmdLine_RegisterServer();
// The shell's exit step: a modal, blocking task whose completion tells the notification window (code 2) and
// closes the frame.
HRESULT HvCmdLine_QueueExitTask();
