#include "project/persist/undo_log.h"

#include "project/persist/undo_step_name.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"

#include <string>

namespace undolog {
HRESULT ClearFile(UndoLogFile* file, bool force);
}

namespace {

constexpr UINT kStringUndoPrefix = 17247;
constexpr UINT kStringRedoPrefix = 17248;
constexpr UINT kStringExtension = 17249;
constexpr uint32_t kCompressionStart = 4096;

// Texts of the language module, with the English ones when the module lacks them.
std::wstring Text(UINT id, const wchar_t* fallback) {
    const wchar_t* text = HvGetString(HvLang_GetCurrent(), id);
    if (!text || !text[0]) text = fallback;
    wchar_t formatted[MAX_PATH];
    HvPrintF(formatted, MAX_PATH, text);
    return formatted;
}

std::wstring Prefix(UINT id) {
    return Text(id, id == kStringUndoPrefix ? L"$(AppName.ForPaths) undo buffer"
                                            : L"$(AppName.ForPaths) redo buffer");
}

std::wstring Extension() {
    return Text(kStringExtension, L".tmp");
}

std::wstring WithSlash(const wchar_t* folder) {
    std::wstring f(folder);
    if (!f.empty() && f.back() != L'\\' && f.back() != L'/') f += L'\\';
    return f;
}

tHVLIST* KeyLists(UndoLog* log, int* count) {
    *count = 8;
    return &log->savedTracks;
}

int KeySize(int list) {
    return list == 0 || list >= 6 ? 4 : 8;
}

void EmptyKeyLists(UndoLog* log) {
    int count;
    tHVLIST* lists = KeyLists(log, &count);
    for (int i = 0; i < count; ++i)
        if (lists[i].nItems) HvList_DeleteList(&lists[i], 0, -1, 0);
    log->audioPropertiesSaved = log->mediaPoolSaved = log->structuralSaved = log->eventGroupsSaved = 0;
}

// The undo-changed notification: the Undo and Redo controls refresh at the next update, and a disc-at-once
// pre-render no longer matches the project.
void Notify() {
    const PersistHooks& hooks = Persist_Hooks();
    hooks.raiseUpdateBits(2, 0x208);
    hooks.deleteDaoTempFile();
}

void CloseFile(UndoLogFile* file) {
    if (file->stream) file->stream->Release();
    file->stream = nullptr;
    if (file->file && file->file != INVALID_HANDLE_VALUE) CloseHandle(file->file);
    file->file = nullptr;
    if (file->path[0]) DeleteFileW(file->path);
    file->path[0] = 0;
    file->flags = 0;
}

void FreeLog(UndoLog* log) {
    CloseFile(&log->undo);
    CloseFile(&log->redo);
    if (log->staging) log->staging->Release();
    if (log->compression) GlobalFree(log->compression);
    int count;
    tHVLIST* lists = KeyLists(log, &count);
    for (int i = 0; i < count; ++i) HvList_Destroy(&lists[i]);
    if (log->snapshot) log->snapshot->Release();
    HvMem_Free(log);
}

void InitFile(UndoLog* log, UndoLogFile* file, HVPROJECT* project, int32_t kind) {
    file->project = project;
    file->kind = kind;
    file->log = log;
    file->writePosition = UNDO_FILE_HEADER_SIZE;
    file->lastRecordStart = UNDO_FILE_HEADER_SIZE;
}

HRESULT OpenFile(UndoLogFile* file, const std::wstring& folder, UINT prefixId) {
    std::wstring prefix = folder + Prefix(prefixId);
    // Created open: a second instance starting up sweeps stale undo files from the same folder, and a file
    // closed between its creation and its opening would be swept from under this project.
    HANDLE h;
    HRESULT hr = HvCreateTempFileOpen(prefix.c_str(), Extension().c_str(), file->path, MAX_PATH,
                                      GENERIC_READ | GENERIC_WRITE, &h);
    if (FAILED(hr)) {
        file->path[0] = 0;
        return hr;
    }
    file->file = h;
    file->stream = new IHvFileStream(h);
    if (!file->stream) return E_OUTOFMEMORY;
    file->flags |= UNDOFILE_F_OPEN;
    return undolog::ClearFile(file, true);
}

} // namespace

HRESULT UndoLog_Create(HVPROJECT* project, const wchar_t* folder) {
    if (!project || !folder || !folder[0]) return E_INVALIDARG;
    Project_SetUndoLog(project, nullptr);
    auto* log = static_cast<UndoLog*>(HvMem_AllocZ(sizeof(UndoLog)));
    if (!log) return E_OUTOFMEMORY;
    InitFile(log, &log->undo, project, 1);
    InitFile(log, &log->redo, project, 2);
    log->snapshotSelector = log->snapshotBus = log->snapshotPlugin = -2;
    log->project = project;

    HRESULT hr = S_OK;
    log->staging = new IHvMemoryBufferStream();
    log->compression = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, kCompressionStart));
    if (!log->staging || !log->compression) hr = E_OUTOFMEMORY;
    log->compressionSize = log->compression ? kCompressionStart : 0;
    int count;
    tHVLIST* lists = KeyLists(log, &count);
    for (int i = 0; i < count && SUCCEEDED(hr); ++i)
        hr = HvList_CreateExZ(&lists[i], KeySize(i), -1, -1, 0, nullptr, 0, nullptr);
    if (SUCCEEDED(hr)) {
        Project_SetUndoLog(project, log);
        std::wstring where = WithSlash(folder);
        hr = OpenFile(&log->undo, where, kStringUndoPrefix);
        if (SUCCEEDED(hr)) hr = OpenFile(&log->redo, where, kStringRedoPrefix);
    }
    if (FAILED(hr)) {
        FreeLog(log);
        Project_SetUndoLog(project, nullptr);
        return hr;
    }
    log->unsavedChanges = 0;
    log->undo.current.operationId = 0;
    Notify();
    return S_OK;
}

HRESULT UndoLog_Destroy(HVPROJECT* project) {
    if (!project) return E_INVALIDARG;
    UndoLog* log = Project_GetUndoLog(project);
    if (log) FreeLog(log);
    Project_SetUndoLog(project, nullptr);
    Persist_Hooks().deleteDaoTempFile();
    return S_OK;
}

HRESULT UndoLog_DeleteStaleTempFiles(const wchar_t* folder) {
    if (!folder || !folder[0]) return E_INVALIDARG;
    std::wstring where = WithSlash(folder);
    HRESULT first = S_OK;
    for (UINT id : {kStringUndoPrefix, kStringRedoPrefix}) {
        std::wstring prefix = Prefix(id);
        // An empty prefix would make the pattern match every temporary file of the folder.
        if (prefix.find_first_not_of(L" ") == std::wstring::npos) return E_UNEXPECTED;
        HRESULT hr = HvDeleteFiles((where + prefix + L"*" + Extension()).c_str());
        if (FAILED(hr) && first == S_OK) first = hr;
    }
    return first;
}

HRESULT UndoLog_BeginRecord(UndoLog* log, int32_t operationId, int32_t value, const wchar_t* name,
                            BOOL compact) {
    if (!log) return E_INVALIDARG;
    if (log->undo.recordOpen) return E_FAIL;
    wchar_t built[128];
    UndoName_Build(operationId, name, compact, built);
    return UndoLogFile_BeginRecord(&log->undo, operationId, value, built);
}

HRESULT UndoLog_AddPart(UndoLog* log, UndoPartHeader* part) {
    if (!log || !part) return E_INVALIDARG;
    UndoLogFile* file = &log->undo;
    if (!file->recordOpen) return E_FAIL;
    if (!(file->flags & UNDOFILE_F_OPEN) || !file->stream) return HV_E_OPENFILE;
    uint32_t bytes = 0;
    Project_Lock(log->project, 0);
    HRESULT hr = UndoLogFile_WritePart(file, part, &bytes);
    Project_Unlock(log->project, 0);
    if (FAILED(hr)) return hr;
    file->current.partCount++;
    file->payloadBytes += static_cast<int32_t>(bytes);
    return S_OK;
}

HRESULT UndoLog_EndRecord(UndoLog* log) {
    if (!log) return E_INVALIDARG;
    return UndoLogFile_EndRecord(&log->undo, log->undo.payloadBytes, log->undo.current.partCount);
}

HRESULT UndoLog_DiscardRecord(UndoLog* log) {
    if (!log) return E_INVALIDARG;
    HRESULT hr = UndoLogFile_StepBack(&log->undo);
    if (FAILED(hr)) return hr;
    return UndoLogFile_DropLast(&log->undo);
}

HRESULT UndoLog_ClearHistory(UndoLog* log) {
    if (!log) return E_INVALIDARG;
    HRESULT hr = undolog::ClearFile(&log->undo, false);
    HRESULT hrRedo = undolog::ClearFile(&log->redo, false);
    log->unsavedChanges = 0;
    log->undo.current.operationId = 0;
    Notify();
    log->savedSequence = log->stepSequence;
    EmptyKeyLists(log);
    return FAILED(hr) ? hr : hrRedo;
}

void UndoLog_DropStateSnapshot(UndoLog* log) {
    if (!log) return;
    if (log->snapshot) log->snapshot->Release();
    log->snapshot = nullptr;
    log->snapshotRecording = 0;
    log->snapshotSelector = log->snapshotBus = log->snapshotPlugin = -2;
    log->snapshotTrack = nullptr;
    log->snapshotEventFx = nullptr;
}

void UndoLog_ResetSavedParts(UndoLog* log) {
    if (!log) return;
    log->modified = 0;
    EmptyKeyLists(log);
    UndoLog_DropStateSnapshot(log);
}

int32_t UndoLog_GetRecordCount(UndoLog* log) {
    return log ? log->undo.recordCount + log->redo.recordCount : 0;
}

int32_t UndoLog_HasRecords(UndoLogFile* file) {
    return file ? file->recordCount : 0;
}

HRESULT Project_AddChanges(HVPROJECT* project, int32_t n) {
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (!log) return E_INVALIDARG;
    if (n) {
        log->unsavedChanges += n;
        log->changed = 1;
    } else {
        log->unsavedChanges = 0;
        log->undo.current.operationId = 0;
    }
    Notify();
    return S_OK;
}

void Project_NotifyUndoStateIfClean(HVPROJECT* project) {
    UndoLog* log = project ? Project_GetUndoLog(project) : nullptr;
    if (log && log->unsavedChanges == 0) Notify();
}
