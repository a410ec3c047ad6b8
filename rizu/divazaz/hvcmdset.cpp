#include "rizu/divazaz/hvcmdset.h"
#include "rizu/divazaz/hvcmdsetauto.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvfwprefs.h"

#include "hvcore/hverror.h"
#include "hvcore/hvhotkey.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvmenu.h"
#include "hvcore/hvresult.h"

#include <cstdio>
#include <cwchar>
#include <new>

namespace {

constexpr uint32_t kEntryListFlags = 4;
constexpr int kParamTextRoom = 260;
constexpr int kParamValueLimit = 1040;
constexpr UINT kCommandFailedMessage = 45;

int CompareIds(void*, const void* key, const void* item) {
    return *static_cast<const int32_t*>(key) - static_cast<const HvCommandEntry*>(item)->row.nId;
}

uint16_t HeldModifiers() {
    uint16_t m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= 0x2;
    if (GetKeyState(VK_CONTROL) < 0) m |= 0x4;
    if (GetKeyState(VK_MENU) < 0) m |= 0x8;
    return m;
}

HWND MainWindow() {
    CHvApp* app = HvGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

bool ShowCommandErrors() {
    CHvApp* app = HvGetApp();
    CHvFRMWRKPrefs* prefs = app ? app->GetFrameworkPrefs() : nullptr;
    return !prefs || !prefs->GetPrefs() || prefs->GetPrefs()->fShowCmdErrors;
}

// The type name of a typed value's kind, or null for kinds without a name.
const wchar_t* KindName(const GUID& kind) {
    static const struct {
        const GUID* kind;
        const wchar_t* name;
    } kNames[] = {
        {&HVTYPE_KIND_DOUBLE, L"DOUBLE"}, {&HVTYPE_KIND_ENUM, L"ENUM"},       {&HVTYPE_KIND_INT32, L"INT32"},
        {&HVTYPE_KIND_BOOL, L"BOOL"},     {&HVTYPE_KIND_STRING, L"STRING"},   {&HVTYPE_KIND_BINARY, L"BINARY"},
        {&HVTYPE_KIND_BINARY2, L"VARLIST"}, {&HVTYPE_KIND_INT64, L"INT64"},   {&HVTYPE_KIND_COLOR, L"COLOR"},
    };
    for (const auto& n : kNames)
        if (IsEqualGUID(*n.kind, kind)) return n.name;
    return nullptr;
}

void Observe(const wchar_t* name, const wchar_t* params, HRESULT* result) {
    CHvApp* app = HvGetApp();
    CHvExceptionObserver* observer = app ? app->GetExceptionObserver() : nullptr;
    if (!observer) return;
    if (result)
        observer->OnCommandEnd(name ? name : L"", params, *result);
    else
        observer->OnCommandStart(name ? name : L"", params);
}

} // namespace

// ---- CHvCommand ----

CHvCommandData* CHvCommand::CreateData() {
    return new (std::nothrow) CHvCommandData;
}

int32_t CHvCommand::QueryState(CHvCommandAppState*, const HvCommandEntry*, int) {
    return HVCMDSTATE_NOOPINION;
}

int CHvCommand::Prepare(CHvCommandAppState*, CHvCommandData*, HRESULT* result) {
    if (result) *result = S_OK;
    return 1;
}

HRESULT CHvCommand::Execute(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*) {
    return HV_S_NOTHINGDONE;
}

HRESULT CHvCommand::CreateThreadedInfo(CHvCommandAppState*, CHvCommandData*, CHvCommandUpdateInfo*,
                                       CHvThreadedCommandInfo** out) {
    if (out) *out = nullptr;
    return HV_S_NOTHINGDONE;
}

HRESULT CHvCommand::WaitThreaded(CHvThreadedCommandInfo*, HANDLE) {
    return HV_S_NOTHINGDONE;
}

HRESULT CHvCommand::ExecuteThreaded(CHvThreadedCommandInfo*, IHvProgress*) {
    return E_NOTIMPL;
}

HRESULT CHvCommand::OnThreadedDone(CHvThreadedCommandInfo*, BOOL) {
    return HV_S_NOTHINGDONE;
}

// ---- CHvCommandSet ----

CHvCommandSet::CHvCommandSet() {
    std::memset(&m_entries, 0, sizeof m_entries);
}

CHvCommandSet::~CHvCommandSet() {
    Term();
}

CHvCmdSetWorkerThread* CHvCommandSet::CreateWorkerThread(CHvThreadEventQueueBase* queue) {
    return new (std::nothrow) CHvCmdSetWorkerThread(queue);
}

CHvCommandAppState* CHvCommandSet::CreateAppState(const HvCommandStateSeed* seed, int mode) {
    auto* state = new (std::nothrow) CHvCommandAppState;
    if (!state) return nullptr;
    state->m_nMode = mode;
    if (seed) state->m_seed = *seed;
    return state;
}

int32_t CHvCommandSet::QueryState(CHvCommandAppState* state, const HvCommandEntry* entry, int mode) {
    return entry && entry->pCommand ? entry->pCommand->QueryState(state, entry, mode) : 0;
}

CHvCommandUpdateInfo* CHvCommandSet::CreateUpdateInfo() {
    return new (std::nothrow) CHvCommandUpdateInfo;
}

int CHvCommandSet::Prepare(CHvCommand* command, CHvCommandAppState* state, CHvCommandData* data,
                           HRESULT* result) {
    return command->Prepare(state, data, result);
}

HRESULT CHvCommandSet::Execute(CHvCommand* command, CHvCommandAppState* state, CHvCommandData* data,
                               CHvCommandUpdateInfo* update) {
    return command->Execute(state, data, update);
}

HRESULT CHvCommandSet::Init(const HvCommandRow* rows, int count) {
    Term();
    auto* queue = new (std::nothrow) CHvThreadEventQueue;
    HRESULT hr = queue ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        queue->AddRef();
        m_pQueue = queue;
        hr = queue->Init();
    }
    if (SUCCEEDED(hr)) {
        m_pWorker = CreateWorkerThread(m_pQueue);
        hr = m_pWorker ? S_OK : E_OUTOFMEMORY;
    }
    if (SUCCEEDED(hr)) hr = m_pWorker->CreateDoneEvent();
    if (SUCCEEDED(hr)) hr = m_pWorker->StartWithNewQueue();
    if (SUCCEEDED(hr))
        hr = HvList_CreateExZ(&m_entries, sizeof(HvCommandEntry), 16, 16, kEntryListFlags, nullptr, 0, nullptr);
    if (SUCCEEDED(hr)) hr = Register(rows, count);
    if (FAILED(hr)) Term();
    return hr;
}

HRESULT CHvCommandSet::Register(const HvCommandRow* rows, int count) {
    if (count > 0 && !rows) return E_POINTER;
    if (!HvList_IsListFast(&m_entries)) return E_UNEXPECTED;
    for (int i = 0; i < count; ++i) {
        const HvCommandRow& row = rows[i];
        if (!IncludeCommand(row.nId)) continue;
        CHvCommand* command = row.pfnFactory ? row.pfnFactory(&row) : new (std::nothrow) CHvCommand;
        if (!command) return E_OUTOFMEMORY;
        command->m_nId = row.nId;
        HvCommandEntry entry = {row, command};
        // Rows with equal ids go next to each other.
        const int at = HvList_FindSortedInsertIndexRange(&m_entries, &row.nId, 0, -1, CompareIds, nullptr);
        HRESULT hr = HvList_InsertList(&m_entries, at < 0 ? -1 : at, &entry, 1);
        if (FAILED(hr)) {
            delete command;
            return hr;
        }
    }
    return S_OK;
}

void CHvCommandSet::Term() {
    if (m_pDispatch) {
        m_pDispatch->Unbind();
        m_pDispatch->Release();
        m_pDispatch = nullptr;
    }
    if (HvList_IsListFast(&m_entries)) {
        for (int i = 0; i < m_entries.nItems; ++i) delete GetEntry(i)->pCommand;
        HvList_Destroy(&m_entries);
    }
    std::memset(&m_entries, 0, sizeof m_entries);
    if (m_pWorker) {
        m_pWorker->Stop();
        delete m_pWorker;
        m_pWorker = nullptr;
    }
    if (m_pQueue) {
        m_pQueue->ClearAll();
        m_pQueue->Release();
        m_pQueue = nullptr;
    }
    m_chord[0] = m_chord[1] = m_chord[2] = 0;
}

HRESULT CHvCommandSet::FindById(int id, HvCommandEntry** entry) const {
    if (entry) *entry = nullptr;
    if (!HvList_IsListFast(&m_entries)) return HV_E_NOTFOUND;
    int at = HvList_FindSortedItemRange(&m_entries, &id, 0, -1, CompareIds, nullptr);
    if (at < 0) return HV_E_NOTFOUND;
    // The first of several rows with the id.
    while (at > 0 && GetEntry(at - 1)->row.nId == id) --at;
    if (entry) *entry = GetEntry(at);
    return S_OK;
}

HRESULT CHvCommandSet::FindByName(const wchar_t* name, HvCommandEntry** entry) const {
    if (entry) *entry = nullptr;
    if (!name) return E_POINTER;
    for (int i = 0; i < GetCommandCount(); ++i) {
        HvCommandEntry* e = GetEntry(i);
        if (e->row.pszName && std::wcscmp(e->row.pszName, name) == 0) {
            if (entry) *entry = e;
            return S_OK;
        }
    }
    return HV_E_NOTFOUND;
}

int CHvCommandSet::GetIdByName(const wchar_t* name) const {
    HvCommandEntry* e = nullptr;
    return SUCCEEDED(FindByName(name, &e)) ? e->row.nId : -1;
}

HRESULT CHvCommandSet::SetImage(int id, int image) {
    HvCommandEntry* e = nullptr;
    HRESULT hr = FindById(id, &e);
    if (SUCCEEDED(hr)) e->row.nImage = image;
    return hr;
}

int32_t CHvCommandSet::QueryStateById(CHvCommandAppState* state, int id, int mode) {
    HvCommandEntry* e = nullptr;
    if (FAILED(FindById(id, &e))) return HVCMDSTATE_NOOPINION;
    return QueryState(state, e, mode);
}

bool CHvCommandSet::IsEnabled(CHvCommandAppState* state, int id) {
    const int32_t s = QueryStateById(state, id, HVCMD_MODE_EXECUTE);
    return (s & HVCMDSTATE_ENABLED) || s < 0;
}

HRESULT CHvCommandSet::MakeAppState(const HvCommandStateSeed* seed, int mode, CHvCommandContext* context,
                                    CHvCommandAppState** out) {
    *out = nullptr;
    HvCommandStateSeed current = seed ? *seed : HvCommandStateSeed{};
    if (current.nKind == 0) {
        HRESULT hr = GetCurrentState(&current, seed ? seed : &current, mode);
        if (FAILED(hr)) {
            delete context;
            return hr;
        }
    }
    CHvCommandAppState* state = CreateAppState(&current, mode);
    if (!state) {
        delete context;
        return E_OUTOFMEMORY;
    }
    state->m_pContext = context;
    HRESULT hr = InitAppState(state);
    if (FAILED(hr)) {
        delete state;
        return hr;
    }
    *out = state;
    return S_OK;
}

bool CHvCommandSet::IsEnabledForSeed(int id, const HvCommandStateSeed* seed) {
    CHvCommandAppState* state = nullptr;
    if (FAILED(MakeAppState(seed, HVCMD_MODE_EXECUTE, nullptr, &state))) return false;
    const bool enabled = IsEnabled(state, id);
    delete state;
    return enabled;
}

HRESULT CHvCommandSet::UpdateMenuForSeed(HMENU menu, const HvCommandStateSeed* seed) {
    CHvCommandAppState* state = nullptr;
    HRESULT hr = MakeAppState(seed, HVCMD_MODE_MENU, nullptr, &state);
    if (FAILED(hr)) return hr;
    hr = UpdateMenu(menu, state);
    delete state;
    return hr;
}

HRESULT CHvCommandSet::UpdateMenu(HMENU menu, CHvCommandAppState* state) {
    if (!menu) return E_INVALIDARG;
    bool removed = false;
    for (int i = 0; i < GetMenuItemCount(menu);) {
        MENUITEMINFOW mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STATE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) {
            ++i;
            continue;
        }
        if (mii.hSubMenu) {
            HRESULT hr = UpdateMenu(mii.hSubMenu, state);
            if (FAILED(hr)) return hr;
            ++i;
            continue;
        }
        if (mii.fType & MFT_SEPARATOR) {
            ++i;
            continue;
        }
        const int32_t s = QueryStateById(state, static_cast<int>(mii.wID), HVCMD_MODE_MENU);
        if (s >= 0 && (s & HVCMDSTATE_REMOVE)) {
            DeleteMenu(menu, mii.wID, MF_BYCOMMAND);
            removed = true;
            continue;
        }
        if (s >= 0) {
            MENUITEMINFOW set = {};
            set.cbSize = sizeof set;
            set.fMask = MIIM_STATE | MIIM_FTYPE;
            set.fType = mii.fType & ~MFT_RADIOCHECK;
            set.fState = mii.fState & ~(MFS_CHECKED | MFS_DISABLED);
            if (s & HVCMDSTATE_CHECKED) {
                set.fState |= MFS_CHECKED;
                if (!(s & HVCMDSTATE_ENABLED)) set.fState |= MFS_DISABLED;
                if (s & HVCMDSTATE_RADIO) set.fType |= MFT_RADIOCHECK;
            } else if (!(s & HVCMDSTATE_ENABLED)) {
                set.fState |= MFS_DISABLED;
            }
            SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &set);
        }
        ++i;
    }
    if (removed) HvCleanMenu(menu, 0, -1);
    return S_OK;
}

void CHvCommandSet::FormatParams(CHvCommandData* data, wchar_t* out, int room) {
    if (!out || room <= 0) return;
    out[0] = 0;
    if (!data) return;
    int used = 0;
    for (int i = 0; i < data->m_nParams && used < room - 1; ++i) {
        CHvType* param = data->GetReadParam(i);
        if (!param) continue;
        HVTYPEDESCRIPTION d = {};
        int size = 0;
        if (FAILED(param->GetDescription(&d)) || FAILED(param->GetValueSize(&size)) || size <= 0 ||
            size >= kParamValueLimit)
            continue;
        alignas(8) unsigned char value[kParamValueLimit] = {};
        int got = 0;
        if (FAILED(param->GetValue(value, size, &got))) continue;
        const wchar_t separator = i + 1 < data->m_nParams ? L',' : L' ';
        const wchar_t* kind = KindName(d.kind);
        int n = 0;
        if (!kind) continue;
        if (std::wcscmp(kind, L"DOUBLE") == 0)
            n = _snwprintf(out + used, static_cast<size_t>(room - used), L"%f%c", *reinterpret_cast<double*>(value),
                           separator);
        else if (std::wcscmp(kind, L"STRING") == 0)
            n = _snwprintf(out + used, static_cast<size_t>(room - used), L"\"%ls\"%c",
                           reinterpret_cast<const wchar_t*>(value), separator);
        else if (std::wcscmp(kind, L"BOOL") == 0 || std::wcscmp(kind, L"ENUM") == 0 ||
                 std::wcscmp(kind, L"INT32") == 0)
            n = _snwprintf(out + used, static_cast<size_t>(room - used), L"%d%c", *reinterpret_cast<int32_t*>(value),
                           separator);
        else if (std::wcscmp(kind, L"INT64") == 0)
            n = _snwprintf(out + used, static_cast<size_t>(room - used), L"%lld%c",
                           static_cast<long long>(*reinterpret_cast<int64_t*>(value)), separator);
        if (n < 0) {
            out[room - 1] = 0;
            return;
        }
        used += n;
    }
    out[room - 1] = 0;
}

HRESULT CHvCommandSet::RunEntry(HvCommandEntry* entry, CHvCommandAppState* state, CHvCommandData* data,
                                CHvCommandUpdateInfo* update, int contextFlags, HvCommandResult* resultOut,
                                int* followUp) {
    HRESULT hr = Execute(entry->pCommand, state, data, update);
    if (SUCCEEDED(hr) && update->m_fThreaded) hr = RunThreaded(entry, state, data, update);
    wchar_t params[kParamTextRoom];
    FormatParams(data, params, kParamTextRoom);
    Observe(entry->row.pszName, params, &hr);
    if (SUCCEEDED(hr) && followUp) *followUp = update->m_nFollowUpId;
    if (resultOut) {
        *resultOut = update->m_result;
        update->m_result.pReporter = nullptr;
    }
    if (SUCCEEDED(hr) && !(contextFlags & 1)) {
        HRESULT after = OnExecuted(update);
        if (FAILED(after)) hr = after;
    }
    return hr;
}

HRESULT CHvCommandSet::ExecuteCommand(int id, CHvCommandContext* context, int mode, CHvCommandData* data,
                                      const HvCommandStateSeed* seed) {
    HvCommandResult record;
    HvCommandResult_Init(&record);
    HvCommandEntry* entry = nullptr;
    if (FAILED(FindById(id, &entry))) {
        delete context;
        return HV_E_NOTFOUND;
    }
    // Preparation: the state, the enabled test and the update record.
    CHvCommandAppState* state = nullptr;
    CHvCommandUpdateInfo* update = nullptr;
    HRESULT hr = MakeAppState(seed, mode, context, &state);
    if (SUCCEEDED(hr)) {
        const int32_t s = QueryState(state, entry, HVCMD_MODE_EXECUTE);
        if (!(s & HVCMDSTATE_ENABLED) && s >= 0) {
            hr = HV_S_NOTHINGDONE;
        } else {
            update = CreateUpdateInfo();
            if (!update) {
                hr = E_OUTOFMEMORY;
            } else {
                update->m_fThreaded = (entry->row.dwFlags & HVCMD_F_THREADED) ? 1 : 0;
                update->m_dwReportFlags = entry->row.dwReportFlags;
            }
        }
    }
    bool report = true;
    int followUp = -1;
    CHvCommandData* created = nullptr;
    if (SUCCEEDED(hr) && hr != HV_S_NOTHINGDONE) {
        if (!data) {
            created = entry->pCommand->CreateData();
            if (created) {
                hr = created->Init();
                data = created;
            }
        }
        if (!data) {
            hr = S_OK; // nothing to run with
            report = false;
        } else if (SUCCEEDED(hr)) {
            wchar_t params[kParamTextRoom];
            FormatParams(data, params, kParamTextRoom);
            Observe(entry->row.pszName, params, nullptr);
            HRESULT prepared = S_OK;
            const int decision = Prepare(entry->pCommand, state, data, &prepared);
            if (decision == 0) {
                hr = RunEntry(entry, state, data, update, 0, &record, &followUp);
            } else if (decision == 1) {
                hr = FAILED(prepared) ? prepared : HV_S_NOTHINGDONE;
                report = false;
            } else {
                hr = prepared;
            }
        }
    }
    delete update;
    delete state;
    if (report) ReportResult(id, &record, hr, HVCMD_REPORT_ENTRY);
    if (SUCCEEDED(hr) && followUp >= 0)
        if (HWND main = MainWindow()) PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(followUp & 0xFFFF), 0);
    delete created;
    if (record.pReporter) HvMem_Free(record.pReporter);
    return hr;
}

HRESULT CHvCommandSet::ExecuteWithData(HvCommandEntry* entry, CHvCommandData* data, int flags, int reportFlags,
                                       CHvCommandContext* context, const HvCommandStateSeed* seed) {
    if (!entry) {
        delete context;
        return E_POINTER;
    }
    HvCommandResult record;
    HvCommandResult_Init(&record);
    CHvCommandAppState* state = nullptr;
    CHvCommandUpdateInfo* update = nullptr;
    HRESULT hr = MakeAppState(seed, HVCMD_MODE_EXECUTE, context, &state);
    if (SUCCEEDED(hr)) {
        const int32_t s = QueryState(state, entry, HVCMD_MODE_EXECUTE);
        if (!(s & HVCMDSTATE_ENABLED) && s >= 0) {
            hr = HV_S_NOTHINGDONE;
        } else if (!(update = CreateUpdateInfo())) {
            hr = E_OUTOFMEMORY;
        } else {
            update->m_fThreaded = (entry->row.dwFlags & HVCMD_F_THREADED) ? 1 : 0;
            update->m_dwReportFlags = reportFlags < 0 ? entry->row.dwReportFlags : reportFlags;
        }
    }
    int followUp = -1;
    if (SUCCEEDED(hr) && hr != HV_S_NOTHINGDONE) hr = RunEntry(entry, state, data, update, flags, &record, &followUp);
    delete update;
    delete state;
    ReportResult(entry->row.nId, &record, hr, reportFlags);
    if (SUCCEEDED(hr) && followUp >= 0)
        if (HWND main = MainWindow()) PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(followUp & 0xFFFF), 0);
    if (record.pReporter) HvMem_Free(record.pReporter);
    return hr;
}

void CHvCommandSet::ReportResult(int id, const HvCommandResult* record, HRESULT result, int reportFlags) {
    if (!record || !record->fReportEnabled) return;
    if (reportFlags < 0 && !(reportFlags & 1)) {
        HvCommandEntry* e = nullptr;
        if (SUCCEEDED(FindById(id, &e))) reportFlags = e->row.dwReportFlags;
    }
    if (!ShowCommandErrors() || (reportFlags & HVCMD_REPORT_NEVER)) return;
    HWND owner = MainWindow();
    switch (record->nReportKind) {
        case 0:
            if (FAILED(result)) {
                wchar_t text[32];
                _snwprintf(text, 32, L"Id: %d", id);
                text[31] = 0;
                HvErrorHandler_MsgBox(owner, 48, kCommandFailedMessage, result, text, 0);
            }
            break;
        case 1:
            HvErrorHandler_MsgBoxText(record->uBoxStyle, record->strMessage, record->nBoxValue2);
            break;
        case 2: {
            HvErrorHandler_DetailsInit();
            wchar_t text[512];
            HvErrorHandler_GetHresultString(record->hrResult, text, 512);
            HvErrorHandler_DetailsAddString(record->hrResult, L"%s", text);
            HvErrorHandler_MsgBoxText(record->uBoxStyle, record->strMessage, record->nBoxValue2);
            break;
        }
        case 3:
            HvErrorHandler_MsgBox(owner, record->uBoxStyle, record->nMessageId, record->hrResult,
                                  record->strMessage.IsEmpty() ? nullptr : static_cast<const wchar_t*>(record->strMessage),
                                  record->nBoxValue2);
            break;
        case 4:
            HvErrorHandler_DetailsInit();
            HvErrorHandler_DetailsSetHyperlink(record->strText3, record->strText4);
            HvErrorHandler_MsgBoxText(record->uBoxStyle, record->strMessage, record->nBoxValue2);
            break;
        case 5:
            if (record->pReporter) record->pReporter->Report(owner, record->hrResult, record->nMessageId);
            break;
        default:
            break;
    }
}

HRESULT CHvCommandSet::PostCommand(const HvCommandStateSeed* seed, int id) {
    if (!seed || seed->nKind == 0) return E_OUTOFMEMORY;
    auto* block = static_cast<HvCommandStateSeed*>(HvMem_AllocZ(sizeof(HvCommandStateSeed)));
    if (!block) return E_OUTOFMEMORY;
    *block = *seed;
    HWND main = MainWindow();
    if (!main || !PostMessageW(main, WM_HVCMD_POSTED, static_cast<WPARAM>(id & 0xFFFF), reinterpret_cast<LPARAM>(block))) {
        HvMem_Free(block);
        return HV_E_TIMEOUT;
    }
    return S_OK;
}

int CHvCommandSet::FindByKey(uint16_t key, uint16_t second, uint16_t modifiers, const HvCommandStateSeed* seed,
                             bool* possibleChord) const {
    *possibleChord = false;
    const int32_t kind = seed ? seed->nKind : 0;
    for (int i = 0; i < GetCommandCount(); ++i) {
        const HvCommandRow& row = GetEntry(i)->row;
        const bool takesPart = kind != 0 ? (kind & row.dwKeyMask) != 0 : !(row.dwFlags & HVCMD_F_NOKEYS);
        if (!takesPart || row.wKey == 0) continue;
        if (row.wKey == key && row.wModifiers == modifiers) {
            if (row.wSecondKey == second) return row.nId;
            *possibleChord = true;
        }
    }
    return -1;
}

int CHvCommandSet::TranslateKey(UINT message, WPARAM key, LPARAM, const HvCommandStateSeed* seed) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return 0;
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU) return 0;
    const uint16_t modifiers = HeldModifiers();
    const bool pending = m_chord[0] != 0;
    uint16_t first = static_cast<uint16_t>(key), second = 0, wanted = modifiers;
    if (pending) {
        first = m_chord[0];
        second = static_cast<uint16_t>(key);
        wanted = m_chord[2];
    }
    bool possible = false;
    const int id = FindByKey(first, second, wanted, seed, &possible);
    if (id >= 0) {
        m_chord[0] = m_chord[1] = m_chord[2] = 0;
        return ExecuteCommand(id, nullptr, HVCMD_MODE_TOOLBAR, nullptr, seed) != HV_E_NOTFOUND ? 1 : 0;
    }
    if (pending) {
        m_chord[0] = m_chord[1] = m_chord[2] = 0;
        return 1;
    }
    if (modifiers && possible) {
        m_chord[0] = static_cast<uint16_t>(key);
        m_chord[1] = 0;
        m_chord[2] = modifiers;
        return 1;
    }
    return 0;
}

HRESULT CHvCommandSet::GetKeyBinding(int id, uint16_t binding[3]) const {
    if (binding) binding[0] = binding[1] = binding[2] = 0;
    HvCommandEntry* e = nullptr;
    HRESULT hr = FindById(id, &e);
    if (SUCCEEDED(hr) && binding) {
        binding[0] = e->row.wKey;
        binding[1] = e->row.wSecondKey;
        binding[2] = e->row.wModifiers;
    }
    return hr;
}

HRESULT CHvCommandSet::AppendKeyText(int id, wchar_t* text, int size) const {
    if (!text || size <= 0) return E_INVALIDARG;
    uint16_t b[3];
    HRESULT hr = GetKeyBinding(id, b);
    if (FAILED(hr) || !b[0]) return hr;
    wchar_t name[64];
    Hotkey2_GetKeyName(name, 64, b[0], b[1], b[2]);
    const size_t used = std::wcslen(text);
    if (used < static_cast<size_t>(size) - 1) {
        _snwprintf(text + used, static_cast<size_t>(size) - used, L" (%ls)", name);
        text[size - 1] = 0;
    }
    return S_OK;
}

HRESULT CHvCommandSet::CreateDataForName(const wchar_t* name, CHvCommandData** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CHvApp* app = HvGetApp();
    CHvCommandSet* set = app && app->GetCommandSet() ? app->GetCommandSet() : this;
    HvCommandEntry* e = nullptr;
    if (FAILED(set->FindByName(name, &e))) return HV_E_NOTFOUND;
    if (!e->pCommand) return E_INVALIDARG;
    *out = e->pCommand->CreateData();
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CHvCommandSet::CreateDataForId(int id, CHvCommandData** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    CHvApp* app = HvGetApp();
    CHvCommandSet* set = app && app->GetCommandSet() ? app->GetCommandSet() : this;
    HvCommandEntry* e = nullptr;
    if (FAILED(set->FindById(id, &e))) return HV_E_NOTFOUND;
    if (!e->pCommand) return E_INVALIDARG;
    *out = e->pCommand->CreateData();
    return *out ? S_OK : E_OUTOFMEMORY;
}

void CHvCommandSet::DumpCommands() {
    for (int i = 0; i < GetCommandCount(); ++i) {
        HvCommandEntry* e = GetEntry(i);
        CHvCommandData* data = e->pCommand ? e->pCommand->CreateData() : nullptr;
        if (data) data->Init();
        std::wprintf(L"%ls( ", e->row.pszName ? e->row.pszName : L"");
        const int n = data ? data->m_nParams : 0;
        for (int p = 0; p < n; ++p) {
            HVTYPEDESCRIPTION d = {};
            CHvType* param = data->GetParam(p);
            const wchar_t* kind = param && SUCCEEDED(param->GetDescription(&d)) ? KindName(d.kind) : nullptr;
            std::wprintf(L"%ls%ls", p ? L", " : L"", kind ? kind : L"?");
        }
        std::wprintf(L" )\n");
        for (int p = 0; p < n; ++p) {
            HVTYPEDESCRIPTION d = {};
            CHvType* param = data->GetParam(p);
            if (param && SUCCEEDED(param->GetDescription(&d)))
                std::wprintf(L"%ls: %ls\n", d.szLabel, d.szDescription);
        }
        std::wprintf(L"\n");
        delete data;
    }
    std::fflush(stdout);
}
