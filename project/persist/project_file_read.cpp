#include "project/persist/project_file.h"

#include "project/persist/chunk_io.h"
#include "project/persist/media_bins.h"
#include "project/persist/media_list.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_file_lists.h"

#include "project/project.h"

#include "hvcore/hvriff.h"

namespace {

using namespace projectfile;

int Percent(uint64_t part, uint64_t total) {
    if (!total) return 100;
    unsigned __int128 p = static_cast<unsigned __int128>(part) * 100 / total;
    return p > 100 ? 100 : static_cast<int>(p);
}

struct SettingsRead {
    HVPROJECT* project;
    DWORD formatWord;
};

HRESULT ReadSettings(IStream* stream, void* context) {
    auto* read = static_cast<SettingsRead*>(context);
    return Persist_Hooks().readSettings(stream, 0, read->project, &read->formatWord);
}

// Called for each top-level list with the file after its type; returns the list's result.
using ListVisitor = HRESULT (*)(void* context, const GUID& type, uint64_t dataSize);

enum class SizeFault { Fail, EndWalk };

// Walks the top-level chunks after the file id. A list goes to the visitor, whose failure ends the walk; the
// file is then put back at the list's start and the whole list skipped by its header's size, whatever the
// visitor read. after(context, remaining, skipped) runs after each chunk (progress and cancellation).
HRESULT WalkTopLevel(HANDLE file, uint64_t* remaining, SizeFault fault, ListVisitor visit,
                     HRESULT (*after)(void*, uint64_t remaining, uint64_t skipped), void* context,
                     HRESULT* lastResult) {
    while (*remaining >= HVRIFF64_CHUNK_HEADER_SIZE) {
        GUID id;
        uint64_t size;
        HRESULT hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) return fault == SizeFault::Fail ? hr : S_OK;
        *remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        int64_t skipped;
        if (!IsEqualGUID(id, HVRIFF64_ID_LIST)) {
            skipped = riff64_SkipChunk(file, size);
        } else {
            if (size < HVRIFF64_LIST_TYPE_SIZE) return fault == SizeFault::Fail ? E_FAIL : S_OK;
            // A list that claims more than the body holds is refused before any reader sees it.
            if (Chunk_PaddedSize(size) > Chunk_PaddedSize(*remaining))
                return fault == SizeFault::Fail ? E_FAIL : S_OK;
            GUID type;
            hr = riff64_ReadData(file, &type, sizeof type);
            if (FAILED(hr)) return HV_E_READ;
            uint64_t start;
            hr = riff64_SaveLocation(file, &start);
            if (FAILED(hr)) return hr;
            hr = visit(context, type, size - HVRIFF64_LIST_TYPE_SIZE);
            if (FAILED(hr)) return hr;
            if (lastResult) *lastResult = hr;
            hr = riff64_RestoreLocation(file, start - HVRIFF64_LIST_TYPE_SIZE);
            if (FAILED(hr)) return hr;
            skipped = riff64_SkipChunk(file, size);
        }
        if (skipped < 0) return static_cast<HRESULT>(skipped);
        uint64_t taken = static_cast<uint64_t>(skipped);
        if (*remaining < taken) {
            // A file may end without the padding of its last chunk.
            *remaining = Chunk_PaddedSize(*remaining);
            if (*remaining != taken) return fault == SizeFault::Fail ? E_FAIL : S_OK;
        }
        if (after) {
            hr = after(context, *remaining, taken);
            if (FAILED(hr)) return hr;
        }
        *remaining -= taken;
    }
    return S_OK;
}

HRESULT VisitFull(void* context, const GUID& type, uint64_t dataSize) {
    auto* state = static_cast<ProjectFileReadState*>(context);
    const TopLevelList* list = ProjectFile_FindTopLevelList(type);
    if (!list || !list->read) return S_OK;
    return list->read(*state, dataSize);
}

HRESULT AfterFull(void* context, uint64_t remaining, uint64_t skipped) {
    auto* state = static_cast<ProjectFileReadState*>(context);
    if (!state->task) return S_OK;
    return ProjectFile_ReportProgress(state->task, Percent(state->total - remaining + skipped, state->total));
}

// The partial readers open only the media lists or only the media bin lists.
struct Partial {
    HANDLE file;
    IHvFileStream* stream;
    HvTask* task;
    MediaPool* mediaInto; // the media-only reader
    HVPROJECT* binsInto;  // the bins-only reader
};

HRESULT VisitPartial(void* context, const GUID& type, uint64_t dataSize) {
    auto* partial = static_cast<Partial*>(context);
    if (partial->binsInto && IsEqualGUID(type, kMediaBinList) && partial->binsInto->rootMediaBin)
        return ProjectFile_ReadMediaBins(partial->file, partial->stream, partial->binsInto,
                                         partial->binsInto->rootMediaBin, dataSize);
    if (partial->mediaInto && IsEqualGUID(type, kMediaList)) {
        HRESULT hr = ProjectFile_ReadMediaList(partial->file, partial->mediaInto, partial->stream, dataSize,
                                               partial->task, 0, 100, nullptr, nullptr, nullptr, 0);
        if (hr != PERSIST_S_MEDIAOFFLINE) return hr;
        if (partial->task) Persist_Hooks().setMediaOffline(partial->task);
        return S_OK;
    }
    return S_OK;
}

HRESULT AfterPartial(void* context, uint64_t, uint64_t) {
    auto* task = static_cast<Partial*>(context)->task;
    return task && Persist_Hooks().isCancelled(task) ? HV_E_CANCELLED : S_OK;
}

HRESULT ReadPartial(HANDLE file, IHvFileStream* stream, HvTask* task, MediaPool* mediaInto,
                    HVPROJECT* binsInto, int endProgress) {
    if (!file || file == INVALID_HANDLE_VALUE || !stream) return E_INVALIDARG;
    ChunkFileBuffer buffer(file);
    uint64_t body = 0;
    if (!ProjectFile_ReadFileId(file, &body, nullptr) || body < HVRIFF64_CHUNK_HEADER_SIZE) return HV_E_READ;
    Partial partial{file, stream, task, mediaInto, binsInto};
    HRESULT hr = WalkTopLevel(file, &body, SizeFault::EndWalk, VisitPartial, AfterPartial, &partial, nullptr);
    if (FAILED(hr)) return hr;
    return ProjectFile_ReportProgress(task, endProgress);
}

} // namespace

HRESULT ProjectFile_Read(HANDLE file, IHvFileStream* stream, HVPROJECT* project, int, HvTask* task,
                         const wchar_t* path, int* trackDropped, DWORD* formatWord, BOOL skipMedia) {
    if (formatWord) *formatWord = 0;
    if (!file || file == INVALID_HANDLE_VALUE || !stream || !project) return E_INVALIDARG;
    const PersistHooks& hooks = Persist_Hooks();
    // Thousands of small records: without a buffer each field and header read is a system call.
    ChunkFileBuffer buffer(file);

    uint64_t total = 0;
    int kind = 0;
    if (!ProjectFile_ReadFileId(file, &total, &kind)) return HV_E_READ;
    hooks.setOpenedKind(project, kind == 2, kind == 3);
    HRESULT hr;
    if (task) {
        hr = ProjectFile_ReportProgress(task, 0);
        if (FAILED(hr)) return hr;
    }

    uint64_t afterId;
    hr = riff64_SaveLocation(file, &afterId);
    if (FAILED(hr)) return hr;
    uint64_t limit = total, size = 0;
    hr = riff64_FindChunkHeader(file, &kHeaderChunk, &size, &limit);
    if (FAILED(hr)) return hr;
    SettingsRead settings{project, 0};
    hr = ProjectFile_ReadChunkWith(file, stream, size, ReadSettings, &settings, nullptr);
    if (formatWord) *formatWord = settings.formatWord;
    if (FAILED(hr)) return hr;
    if (task) {
        hr = ProjectFile_ReportProgress(task, Percent(total - limit, total));
        if (FAILED(hr)) return hr;
    }
    hr = riff64_RestoreLocation(file, afterId);
    if (FAILED(hr)) return hr;

    ProjectFileReadState state{file,  stream, project,  task, path, trackDropped, settings.formatWord,
                               total, total,  skipMedia};
    HRESULT result = S_OK;
    hr = WalkTopLevel(file, &state.remaining, SizeFault::Fail, VisitFull, AfterFull, &state, &result);
    if (FAILED(hr)) return hr;

    hr = riff64_RestoreLocation(file, afterId);
    if (FAILED(hr)) return hr;
    if (task) {
        hr = ProjectFile_ReportProgress(task, 100);
        if (FAILED(hr)) return hr;
    }
    if (path) {
        lstrcpynW(project->title, path, HVPROJECT_TEXT);
        project->untitled = 0;
    }
    return result;
}

HRESULT ProjectFile_ReadMediaOnly(HANDLE file, const wchar_t*, IHvFileStream* stream, MediaPool* pool, int,
                                  HvTask* task) {
    if (!pool) return E_INVALIDARG;
    int end = task && Persist_Hooks().wantsHalfProgress(task) ? 50 : 100;
    return ReadPartial(file, stream, task, pool, nullptr, end);
}

HRESULT ProjectFile_ReadMediaBinsOnly(HANDLE file, const wchar_t*, IHvFileStream* stream, HVPROJECT* project,
                                      int, HvTask* task) {
    if (!project) return E_INVALIDARG;
    return ReadPartial(file, stream, task, nullptr, project, 100);
}
