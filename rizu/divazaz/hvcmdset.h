// The command set: the framework's table of application commands. Every command has a numeric id (the
// WM_COMMAND id of menus and toolbars), a name (automation and logs), an optional key binding of up to two
// keys, toolbar appearance, flags, and a command object that decides whether it is enabled or checked and
// carries it out with typed parameters. The set updates menus and toolbars, runs commands by id with error
// reporting, turns key presses (also two-key chords) into commands, queues commands, and hands long commands
// to a worker thread. UI thread only, except what the worker runs.
#pragma once

#include "rizu/divazaz/hvcmdresult.h"
#include "rizu/hvrefbase.h"
#include "rizu/hvtype.h"

#include "hvcore/hvlist.h"

#include <windows.h>

#include <cstdint>

class CHvCommand;
class CHvCommandData;
class CHvCommandSet;
class CHvCommandSetDispatch;
class CHvCmdSetWorkerThread;
class CHvThreadedCommandInfo;
class CHvThreadEventQueueBase;
class CHvToolBar;
struct IHvProgress;
struct HvCommandRow;

typedef CHvCommand* (*PFNHVCOMMANDFACTORY)(const HvCommandRow* row);

// Row flags.
#define HVCMD_F_NOKEYS 0x02    // not reachable by keys unless a key mask is given
#define HVCMD_F_NOTOOLBAR 0x08 // not offered on toolbars
#define HVCMD_F_THREADED 0x10  // runs on the worker thread
// Report flags.
#define HVCMD_REPORT_NEVER 0x1 // never an error box for this command
// Given as report flags: the entry's own report flags decide.
#define HVCMD_REPORT_ENTRY ((int)0x80000000)

// One command of the application's table.
struct HvCommandRow {
    const wchar_t* pszName; // automation and log name; compared exactly
    int32_t nId;
    int32_t nImage; // toolbar image index, -1 none
    uint16_t wKey;
    uint16_t wSecondKey;
    uint16_t wModifiers; // Shift 2, Ctrl 4, Alt 8
    PFNHVCOMMANDFACTORY pfnFactory;
    int32_t dwFlags;
    int32_t dwReportFlags;
    uint32_t bButtonStyle;
    int32_t nLabelString;
    int32_t dwKeyMask;
};

struct HvCommandEntry {
    HvCommandRow row;
    CHvCommand* pCommand;
};

// The state a run starts from: a kind (0: ask the set for the current one) and a value.
struct HvCommandStateSeed {
    int32_t nKind;
    intptr_t value;
};
static_assert(sizeof(HvCommandStateSeed) == 16, "the seed is 16 bytes");

// State word bits of QueryState.
#define HVCMDSTATE_ENABLED 0x1
#define HVCMDSTATE_CHECKED 0x2
#define HVCMDSTATE_REMOVE 0x4
#define HVCMDSTATE_RADIO 0x40000000
#define HVCMDSTATE_NOOPINION ((int32_t)0x80000000)
// Modes.
#define HVCMD_MODE_MENU 0
#define HVCMD_MODE_TOOLBAR 1
#define HVCMD_MODE_EXECUTE 2

// Messages of the command set to the application's main window.
#define WM_HVCMD_THREADDONE 0x611     // a threaded command finished; its info waits in the set's queue
#define WM_HVCMD_THREADPROGRESS 0x612 // lParam: percentage of the running threaded command
#define WM_HVCMD_POSTED 0x61E         // wParam: command id; lParam: the state seed block

// A caller's context of one run; the app state owns it once attached.
class CHvCommandContext {
public:
    virtual ~CHvCommandContext() = default;
};

class CHvCommandAppState {
public:
    virtual ~CHvCommandAppState() { delete m_pContext; }
    CHvCommandContext* m_pContext = nullptr;
    int32_t m_nMode = 0;
    HvCommandStateSeed m_seed = {};
};

class CHvCommandUpdateInfo {
public:
    CHvCommandUpdateInfo() { HvCommandResult_Init(&m_result); }
    virtual ~CHvCommandUpdateInfo() = default;
    int32_t m_dwReportFlags = 0;
    HvCommandResult m_result;
    int32_t m_nFollowUpId = -1;
    int32_t m_fThreaded = 0;
};

// A command's parameters: typed values (CHvType).
class CHvCommandData {
public:
    virtual ~CHvCommandData() = default;
    virtual HRESULT Init() { return S_OK; }
    virtual CHvType* GetParam(int index) { return nullptr; }
    // The parameter as logging reads it.
    virtual CHvType* GetReadParam(int index) { return GetParam(index); }
    virtual HRESULT Reserved4() { return E_NOTIMPL; }
    virtual int Reserved5() { return 0; }
    int32_t m_nParams = 0;
};

class CHvCommand {
public:
    virtual ~CHvCommand() = default;
    virtual CHvCommandData* CreateData();
    // The state word (HVCMDSTATE_*); HVCMDSTATE_NOOPINION leaves items as they are.
    virtual int32_t QueryState(CHvCommandAppState* state, const HvCommandEntry* entry, int mode);
    // 0: run; 1: do not run (the result, when set, says why); other values: report the result.
    virtual int Prepare(CHvCommandAppState* state, CHvCommandData* data, HRESULT* result);
    virtual HRESULT Execute(CHvCommandAppState* state, CHvCommandData* data, CHvCommandUpdateInfo* update);
    virtual HRESULT CreateThreadedInfo(CHvCommandAppState* state, CHvCommandData* data,
                                       CHvCommandUpdateInfo* update, CHvThreadedCommandInfo** out);
    virtual HRESULT WaitThreaded(CHvThreadedCommandInfo* info, HANDLE done);
    virtual HRESULT ExecuteThreaded(CHvThreadedCommandInfo* info, IHvProgress* progress);
    virtual HRESULT OnThreadedDone(CHvThreadedCommandInfo* info, BOOL cancelled);
    virtual void OnThreadedProgress(CHvThreadedCommandInfo* info, int percent) {}
    virtual bool CanCancel(int request) { return true; }

    int32_t m_nId = -1;
};

// A reporter of result records of kind 5: called with the main window, the result code and the message id.
// It lives in a block of the process heap that is freed after the run.
class IHvCommandReporter {
public:
    virtual void Report(HWND mainWindow, HRESULT code, UINT messageId) = 0;
};

class CHvCommandSet {
public:
    CHvCommandSet();
    virtual ~CHvCommandSet();
    CHvCommandSet(const CHvCommandSet&) = delete;
    CHvCommandSet& operator=(const CHvCommandSet&) = delete;

    virtual CHvCmdSetWorkerThread* CreateWorkerThread(CHvThreadEventQueueBase* queue);
    virtual BOOL IncludeCommand(int id) { return TRUE; }
    virtual HRESULT UpdateMenu(HMENU menu, CHvCommandAppState* state);
    virtual int Hook() { return 0; }
    // Fills a seed of the application's current state when the given seed's kind is 0.
    virtual HRESULT GetCurrentState(HvCommandStateSeed* out, const HvCommandStateSeed* seed, int mode) = 0;
    virtual CHvCommandAppState* CreateAppState(const HvCommandStateSeed* seed, int mode);
    virtual HRESULT InitAppState(CHvCommandAppState* state) { return S_OK; }
    virtual int32_t QueryState(CHvCommandAppState* state, const HvCommandEntry* entry, int mode);
    virtual CHvCommandUpdateInfo* CreateUpdateInfo();
    virtual HRESULT OnExecuted(CHvCommandUpdateInfo* update) { return S_OK; }
    virtual int Prepare(CHvCommand* command, CHvCommandAppState* state, CHvCommandData* data, HRESULT* result);
    virtual HRESULT Execute(CHvCommand* command, CHvCommandAppState* state, CHvCommandData* data,
                            CHvCommandUpdateInfo* update);

    HRESULT Init(const HvCommandRow* rows, int count);
    HRESULT Register(const HvCommandRow* rows, int count);
    void Term();

    HRESULT FindById(int id, HvCommandEntry** entry) const;
    HRESULT FindByName(const wchar_t* name, HvCommandEntry** entry) const;
    int GetIdByName(const wchar_t* name) const;
    HRESULT SetImage(int id, int image);
    int GetCommandCount() const { return HvList_IsListFast(&m_entries) ? m_entries.nItems : 0; }
    HvCommandEntry* GetEntry(int index) const { return reinterpret_cast<HvCommandEntry*>(m_entries.pItems) + index; }

    int32_t QueryStateById(CHvCommandAppState* state, int id, int mode);
    bool IsEnabled(CHvCommandAppState* state, int id);
    bool IsEnabledForSeed(int id, const HvCommandStateSeed* seed);
    HRESULT UpdateMenuForSeed(HMENU menu, const HvCommandStateSeed* seed);
    HRESULT UpdateToolbar(CHvToolBar* toolbar, const HvCommandStateSeed* seed);

    HRESULT ExecuteCommand(int id, CHvCommandContext* context, int mode, CHvCommandData* data,
                           const HvCommandStateSeed* seed);
    HRESULT ExecuteWithData(HvCommandEntry* entry, CHvCommandData* data, int flags, int reportFlags,
                            CHvCommandContext* context, const HvCommandStateSeed* seed);
    HRESULT PostCommand(const HvCommandStateSeed* seed, int id);
    // Nonzero when the key message was consumed by a command (or a chord's first key).
    int TranslateKey(UINT message, WPARAM key, LPARAM lParam, const HvCommandStateSeed* seed);
    HRESULT GetKeyBinding(int id, uint16_t binding[3]) const;
    HRESULT AppendKeyText(int id, wchar_t* text, int size) const;
    HRESULT CreateDataForName(const wchar_t* name, CHvCommandData** out);
    HRESULT CreateDataForId(int id, CHvCommandData** out);
    void DumpCommands();
    // The start and end of a run as the exception observer hears them: the parameters as text (at most
    // 260 characters).
    static void FormatParams(CHvCommandData* data, wchar_t* out, int room);

    void ReportResult(int id, const HvCommandResult* record, HRESULT result, int reportFlags);

    // Automation and worker (see hvcmdsetauto.h).
    HRESULT GetDispatch(IDispatch** out);
    bool CancelThreaded(int request);
    CHvThreadedCommandInfo* GetRunningInfo();
    HRESULT WaitForWorkerIdle(DWORD milliseconds);
    // The frame window hands the messages 0x611, 0x612 and 0x61E here; true when it was one of them.
    bool OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    HRESULT RunThreaded(HvCommandEntry* entry, CHvCommandAppState* state, CHvCommandData* data,
                        CHvCommandUpdateInfo* update);
    CHvThreadEventQueueBase* GetQueue() const { return m_pQueue; }
    CHvCmdSetWorkerThread* GetWorker() const { return m_pWorker; }

    // The pending chord (first key, second key, modifiers).
    uint16_t m_chord[3] = {};

protected:
    HRESULT RunEntry(HvCommandEntry* entry, CHvCommandAppState* state, CHvCommandData* data,
                     CHvCommandUpdateInfo* update, int contextFlags, HvCommandResult* resultOut, int* followUp);
    HRESULT MakeAppState(const HvCommandStateSeed* seed, int mode, CHvCommandContext* context,
                         CHvCommandAppState** out);
    int FindByKey(uint16_t key, uint16_t second, uint16_t modifiers, const HvCommandStateSeed* seed,
                  bool* possibleChord) const;

    tHVLIST m_entries;
    CHvThreadEventQueueBase* m_pQueue = nullptr; // held reference
    CHvCmdSetWorkerThread* m_pWorker = nullptr;
    CHvCommandSetDispatch* m_pDispatch = nullptr;
};
