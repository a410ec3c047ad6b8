#include "project/persist/project_file.h"

#include "project/persist/project_file_ids.h"

#include "hvcore/hvriff.h"

namespace {

using namespace projectfile;

int KindOf(const GUID& id) {
    if (IsEqualGUID(id, kFileIdKind1)) return 1;
    if (IsEqualGUID(id, kFileIdKind2a) || IsEqualGUID(id, kFileIdKind2b)) return 2;
    if (IsEqualGUID(id, kFileIdKind3)) return 3;
    return 0;
}

} // namespace

int ProjectFile_ReadFileId(HANDLE file, uint64_t* bodySize, int* kind) {
    if (bodySize) *bodySize = 0;
    if (kind) *kind = 0;
    if (!file || file == INVALID_HANDLE_VALUE) return 0;
    if (FAILED(riff64_RestoreLocation(file, 0))) return 0;
    uint64_t body = 0;
    GUID id;
    if (FAILED(riff64_ReadFileID(file, &body, &id))) return 0;
    if (bodySize) *bodySize = body;
    int k = KindOf(id);
    if (kind) *kind = k;
    return k ? 1 : 0;
}

int ProjectFile_ClassifyHandle(HANDLE file, uint64_t* bodySize, int* kind2, int* kind3) {
    int kind = 0;
    int result = ProjectFile_ReadFileId(file, bodySize, &kind);
    if (kind2) *kind2 = kind == 2;
    if (kind3) *kind3 = kind == 3;
    return result;
}

int ProjectFile_ClassifyPath(const wchar_t* path, int* kind) {
    if (kind) *kind = 0;
    if (!path) return 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    int result = ProjectFile_ReadFileId(file, nullptr, kind);
    CloseHandle(file);
    return result;
}

int ProjectFile_IsCurrentFormat(HANDLE file) {
    uint64_t keep;
    if (!file || file == INVALID_HANDLE_VALUE || FAILED(riff64_SaveLocation(file, &keep))) return 1;
    int answer = 1;
    uint64_t body, size;
    int kind;
    if (ProjectFile_ReadFileId(file, &body, &kind) && kind == 1 &&
        SUCCEEDED(riff64_FindChunkHeader(file, &kHeaderChunk, &size, &body)) && size >= 8) {
        uint32_t words[2];
        if (SUCCEEDED(riff64_ReadData(file, words, sizeof words)) && words[0] == kHeaderRecordSize &&
            words[1] == kCurrentFormatWord)
            answer = 0;
    }
    riff64_RestoreLocation(file, keep);
    return answer;
}

HRESULT ProjectFile_ReportProgress(HvTask* task, int percent) {
    const PersistHooks& hooks = Persist_Hooks();
    hooks.setProgressValue(task, percent);
    return task && hooks.isCancelled(task) ? HV_E_CANCELLED : S_OK;
}
