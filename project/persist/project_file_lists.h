// The top-level lists of the project file: their order, the progress reported after each while writing, and
// the writer and reader of each. A list whose writer is not there yet is not written; a list whose reader is
// not there yet is skipped like an unknown list.
#pragma once
#include "project/persist/file_stream.h"
#include "project/persist/persist_hooks.h"

#include <stdint.h>

// What the list readers of one ProjectFile_Read share.
struct ProjectFileReadState {
    HANDLE file;
    IHvFileStream* stream;
    HVPROJECT* project;
    HvTask* task;        // null for nested projects
    const wchar_t* path; // the path the file was opened from
    int* trackDropped;   // optional
    DWORD formatWord;    // from the header record
    uint64_t total;      // body bytes after the file id
    uint64_t remaining;  // body bytes not yet walked (the current list's header already counted)
    BOOL skipMedia;
};

using TopLevelWriteFn = HRESULT (*)(HANDLE file, IHvFileStream* stream, HVPROJECT* project);
// Called with the file after the list type; dataSize counts the members.
using TopLevelReadFn = HRESULT (*)(ProjectFileReadState& state, uint64_t dataSize);

struct TopLevelList {
    const GUID* type;
    int progress;            // reported after the list while writing; -1 for none
    bool ignoreWriteFailure; // a failing writer does not fail the save (its partial list is cut off)
    TopLevelWriteFn write;
    TopLevelReadFn read;
};

// The lists after the header chunk, in the order the writer emits them.
const TopLevelList* ProjectFile_TopLevelLists(int* count);
// The entry of a list type, or null for a type this program does not know.
const TopLevelList* ProjectFile_FindTopLevelList(const GUID& type);
// Clears the project's rebasing texts and, when the path stored in the header differs from the opening path,
// sets them to the base-folder pair of the two paths.
void ProjectFile_RebaseMediaPaths(HVPROJECT* project, const wchar_t* openingPath);
