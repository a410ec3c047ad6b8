#include "project/persist/project_file.h"

#include "project/persist/chunk_io.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_file_lists.h"

#include "hvcore/hvriff.h"

namespace {

HRESULT WriteSettings(IStream* stream, void* project) {
    return Persist_Hooks().writeSettings(static_cast<HVPROJECT*>(project), stream, 0);
}

// Cuts a list that failed half way, so that the file stays well formed without it.
HRESULT CutBackTo(HANDLE file, uint64_t location) {
    HRESULT hr = riff64_RestoreLocation(file, location);
    if (FAILED(hr)) return hr;
    return HvFileBuf_SetEndOfFile(file) ? S_OK : HV_E_WRITE;
}

HRESULT WriteBuffered(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HvTask* task) {
    HRESULT hr;

    hr = riff64_WriteFileID(file, &projectfile::kFileIdKind1, 0);
    if (FAILED(hr)) return hr;
    hr = ProjectFile_WriteChunkWith(file, stream, projectfile::kHeaderChunk, WriteSettings, project);
    if (FAILED(hr)) return hr;
    hr = ProjectFile_ReportProgress(task, 6);
    if (FAILED(hr)) return hr;

    int count = 0;
    const TopLevelList* lists = ProjectFile_TopLevelLists(&count);
    for (int i = 0; i < count; ++i) {
        const TopLevelList& list = lists[i];
        if (list.write) {
            uint64_t start;
            hr = riff64_SaveLocation(file, &start);
            if (SUCCEEDED(hr)) hr = list.write(file, stream, project);
            if (FAILED(hr)) {
                if (!list.ignoreWriteFailure) return hr;
                hr = CutBackTo(file, start);
                if (FAILED(hr)) return hr;
            }
        }
        if (list.progress >= 0) {
            hr = ProjectFile_ReportProgress(task, list.progress);
            if (FAILED(hr)) return hr;
        }
    }

    return riff64_CompleteChunk(file, 0);
}

} // namespace

HRESULT ProjectFile_Write(HANDLE file, IHvFileStream* stream, HVPROJECT* project, int mode, HvTask* task) {
    HRESULT hr = ProjectFile_ReportProgress(task, 0);
    if (FAILED(hr)) return hr;
    if (mode != 0 && mode != 1 && mode != 4) return E_INVALIDARG;
    if (!file || file == INVALID_HANDLE_VALUE || !stream || !project) return E_INVALIDARG;
    // Thousands of small records: without a buffer each field, header and size patch is a system call.
    ChunkFileBuffer buffer(file);
    hr = WriteBuffered(file, stream, project, task);
    HRESULT flushed = buffer.Finish();
    if (FAILED(hr)) return hr;
    if (FAILED(flushed)) return flushed;
    return ProjectFile_ReportProgress(task, 100);
}
