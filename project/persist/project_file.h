// The project file (".crp"): a RIFF-64 file whose body holds the project settings chunk followed by the
// top-level lists in a fixed order. Writing emits them in that order with progress and cancellation; reading
// accepts them in any order, hands each list to its reader and skips what it does not know.
#pragma once
#include "project/persist/file_stream.h"
#include "project/persist/persist_hooks.h"

#include <stdint.h>

struct MediaPool;

// Writes the whole project at the file's position 0. file is open for writing, stream is an IHvFileStream on
// the same handle, mode is the task's mode word (0, 1 or 4; anything else E_INVALIDARG), task carries
// cancellation (HV_E_CANCELLED at the next progress point; the partial file is the caller's to discard).
HRESULT ProjectFile_Write(HANDLE file, IHvFileStream* stream, HVPROJECT* project, int mode, HvTask* task);

// Reads a project file into project. The caller holds the project's edit lock on this thread. task may be
// null (nested projects); path is the full path the file was opened from and replaces the project's path
// afterwards; trackDropped (optional) receives 1 when a track was skipped; formatWord (optional) receives the
// header's format word (0 until known); skipMedia leaves the media pool alone. HV_E_READ when the file is not
// a project file; E_FAIL when the chunk sizes do not add up; a list reader's failure ends the read with it.
HRESULT ProjectFile_Read(HANDLE file, IHvFileStream* stream, HVPROJECT* project, int mode, HvTask* task,
                         const wchar_t* path, int* trackDropped, DWORD* formatWord, BOOL skipMedia);

// 1 when the file id at offset 0 is a project file id, else 0; leaves the position after the file header.
// bodySize (optional) receives the announced body size also for other ids; kind (optional) 1, 2, 3 or 0.
int ProjectFile_ReadFileId(HANDLE file, uint64_t* bodySize, int* kind);
// 1 for a project file; fills the kind-2 and kind-3 flags.
int ProjectFile_ClassifyHandle(HANDLE file, uint64_t* bodySize, int* kind2, int* kind3);
// ProjectFile_ReadFileId on the file opened read-only with read sharing; 0 for a null or unopenable path.
int ProjectFile_ClassifyPath(const wchar_t* path, int* kind);
// 0 only for a file of this program in the current format (kind 1, header record size 136, format word
// 0x000C0000); 1 otherwise, also when the file cannot be read. The file position is kept.
int ProjectFile_IsCurrentFormat(HANDLE file);

// Sets the shared progress value; HV_E_CANCELLED when the task's cancel bit is set, else 0.
HRESULT ProjectFile_ReportProgress(HvTask* task, int percent);

// Read only the media lists into a pool, or only the media bin lists into the project's root bin. HV_E_READ
// when the file is not a project file or its body is too small; sizes that do not add up end the walk
// quietly.
HRESULT ProjectFile_ReadMediaOnly(HANDLE file, const wchar_t* path, IHvFileStream* stream, MediaPool* pool,
                                  int mode, HvTask* task);
HRESULT ProjectFile_ReadMediaBinsOnly(HANDLE file, const wchar_t* path, IHvFileStream* stream,
                                      HVPROJECT* project, int mode, HvTask* task);
