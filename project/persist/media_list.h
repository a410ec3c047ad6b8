// The media list of the project file: one media record per media of the project's pool, the media that are
// not subclips first and the subclips after them (so that a subclip's source is known when it is read), each
// group in the pool's key order (its paths, compared without regard to case).
#pragma once
#include "project/persist/file_stream.h"

#include <stdint.h>

struct MediaPool;
struct HvTask;

// Writes the media list; nothing for an empty pool. The first record that cannot be written ends the list
// (left incomplete) with its code.
HRESULT ProjectFile_WriteMediaList(HANDLE file, IHvFileStream* stream, HvTask* task, MediaPool* pool);
// The records without the surrounding list, in one pass over the pool: all media when both flags are set,
// else only the chosen group, nothing when neither is.
HRESULT ProjectFile_WriteMediaRecords(HANDLE file, IHvFileStream* stream, MediaPool* pool, BOOL nonSubclips,
                                      BOOL subclips);
// Reads the list's media records into the pool (dataSize counts the bytes after the list type). Media whose
// files are missing come in offline with their stored properties. Progress runs from progressStart to
// progressEnd with a task, which can also cancel (HV_E_CANCELLED). The project path and rebasing texts are
// handed to the records (the open path looks offline media up with them afterwards). S_OK,
// PERSIST_S_MEDIAOFFLINE when some media are offline, or the first record's failure.
HRESULT ProjectFile_ReadMediaList(HANDLE file, MediaPool* pool, IHvFileStream* stream, uint64_t dataSize,
                                  HvTask* task, int progressStart, int progressEnd,
                                  const wchar_t* projectPath, const wchar_t* oldBase, const wchar_t* newBase,
                                  int nestingDepth);
// Whether a media is a subclip (a META path of the subclip kind).
bool Media_IsSubclipPath(const wchar_t* path);
