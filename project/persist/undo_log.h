// The undo store of a project: two append-only temporary RIFF files ("RIFF" size "UEDL"), the undo file and
// the redo file, each a stack of records. A record is a LIST "edit" chunk whose 300-byte header names the
// step (operation id, sequence value, part count, name) and links to the record before it; the saved parts
// of the step follow, each a 32-byte part header and its payload, compressed when that makes it shorter.
#pragma once
#include "project/persist/file_stream.h"
#include "project/persist/memory_stream.h"
#include "project/persist/persist_hooks.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvriff.h"

#include <stddef.h>
#include <stdint.h>

#define UNDO_TAG(a, b, c, d) HV_FOURCC(a, b, c, d)

// Status flags of an undo file.
#define UNDOFILE_F_OPEN 0x1u     // the file stream is open
#define UNDOFILE_F_WRITTEN 0x20u // a record was begun since the last clear
// Hand-shake bits of an undo or redo step, set by the store and cleared by the shell's undo task.
#define UNDOFILE_F_RECORDING 0x4u
#define UNDOFILE_F_STOPMIXER 0x8u
#define UNDOFILE_F_MIXERSTOPPED 0x10u
#define UNDOFILE_F_SUSPENDVIDEO 0x40u
#define UNDOFILE_F_VIDEOSUSPENDED 0x80u
#define UNDOFILE_F_APPLYMIXER 0x100u

#define UNDO_FILE_HEADER_SIZE 12u // "RIFF", size, "UEDL": the first record starts here
#define UNDO_RECORD_HEADER_SIZE 300u
#define UNDO_PART_HEADER_SIZE 32u
#define UNDO_NAME_LENGTH 127 // characters of a step name, terminator not counted
#define UNDO_RAW_COMPRESSED 0x80000000u

// The header of one record, as it lies in the file.
struct UndoRecordHeader {
    uint32_t list;       // "LIST"
    uint32_t listSize;   // 292 + payload bytes of the record
    uint32_t listType;   // "edit"
    uint32_t fmt;        // "fmt "
    uint32_t fmtSize;    // 280
    uint32_t headerSize; // 300
    int32_t operationId;
    int32_t value; // the step sequence number, kept when a step moves between the files
    int32_t partCount;
    wchar_t name[128];       // UTF-16, terminated, at most 127 characters
    uint32_t previousRecord; // file offset of the record before (12 for the first)
    uint32_t endOfRecord;    // file offset where the next record starts; 0 while open
};
static_assert(sizeof(wchar_t) == 2);
static_assert(sizeof(UndoRecordHeader) == 300);
static_assert(offsetof(UndoRecordHeader, operationId) == 24);
static_assert(offsetof(UndoRecordHeader, name) == 36);
static_assert(offsetof(UndoRecordHeader, previousRecord) == 292);
static_assert(offsetof(UndoRecordHeader, endOfRecord) == 296);

// The framing of one saved part; its payload follows, then one zero byte when header + payload is odd.
struct UndoPartHeader {
    uint32_t tag;       // four characters in file order (UNDO_TAG)
    uint32_t chunkSize; // stored payload bytes + 24
    uint32_t
        rawSize;     // raw payload bytes, UNDO_RAW_COMPRESSED when stored compressed; 0 when written straight
    int32_t variant; // 0 state, 1 recreate from the payload, 2 delete
    int32_t index;
    int32_t subIndex;
    int32_t extra;
    int32_t reserved; // 0, except where a tag keeps more words in the header
};
static_assert(sizeof(UndoPartHeader) == 32);
static_assert(offsetof(UndoPartHeader, variant) == 12);
static_assert(offsetof(UndoPartHeader, extra) == 24);

struct UndoLog;

struct UndoLogFile {
    uint32_t flags;
    int32_t payloadBytes; // of the record being written
    HVPROJECT* project;
    int32_t kind; // 1 undo file, 2 redo file
    wchar_t path[260];
    IHvFileStream* stream;
    HANDLE file;
    UndoRecordHeader current; // the open record's header, or the last record's between operations
    uint32_t writePosition;   // where the next record starts (12 when empty)
    int32_t recordCount;
    uint8_t recordOpen;
    uint32_t lastRecordStart; // 12 when empty
    UndoLog* log;
};

struct UndoLog {
    UndoLogFile undo;
    UndoLogFile redo;
    IHvMemoryBufferStream* staging; // parts are serialised here before they reach the file
    uint8_t* compression;           // global-heap block; only grows
    uint32_t compressionSize;
    HVPROJECT* project;
    int32_t modified; // UndoMarkModified was called inside the open bracket
    // What was saved in the current step, so that a part is saved at most once: keys of tracks (4 bytes:
    // track index in the low 24 bits, part number in the top 8), then events, busses, bus FX, track and event
    // FX, track parts (8-byte key pairs), then project parts and marker parts (4 bytes: the part number).
    tHVLIST savedTracks;
    tHVLIST savedEvents;
    tHVLIST savedBusses;
    tHVLIST savedBusFx;
    tHVLIST savedTrackEventFx;
    tHVLIST savedTrackParts;
    tHVLIST savedProjectParts;
    tHVLIST savedMarkerParts;
    int32_t audioPropertiesSaved;
    int32_t mediaPoolSaved;
    int32_t structuralSaved;
    int32_t eventGroupsSaved;
    int32_t depth;          // nesting of the bracket API
    int32_t unsavedChanges; // +1 per committed step and redo, -1 per undo, 0 after a save or a clear
    int32_t changed;        // set whenever unsavedChanges moves
    // State snapshot of a live plug-in edit.
    IStream* snapshot;
    int32_t snapshotRecording;
    int32_t snapshotSelector; // bus kind or 0; -2 without a snapshot
    int32_t snapshotBus;      // -2 without a snapshot
    int32_t snapshotPlugin;   // -2 without a snapshot
    void* snapshotTrack;
    void* snapshotEventFx;
    int32_t stepSequence;  // incremented by each step that begins
    int32_t savedSequence; // stepSequence at the last clear
};

// Creates the log of a new project with its two temporary files in folder (the application's temporary
// files folder) and points the project at it. On failure nothing is left: no files, no log.
HRESULT UndoLog_Create(HVPROJECT* project, const wchar_t* folder);
// Closes and deletes both files, frees the log and clears the project's pointer.
HRESULT UndoLog_Destroy(HVPROJECT* project);
// Deletes undo and redo files that earlier runs left in folder.
HRESULT UndoLog_DeleteStaleTempFiles(const wchar_t* folder);

// The bracket side: a record of the undo file opened, filled with parts, closed or discarded.
HRESULT UndoLog_BeginRecord(UndoLog* log, int32_t operationId, int32_t value, const wchar_t* name,
                            BOOL compact);
// Writes one part (the caller fills tag, variant, index, sub-index and extra). E_FAIL without an open
// record, HV_E_OPENFILE when the file is not open, E_UNEXPECTED for a tag without a handler.
HRESULT UndoLog_AddPart(UndoLog* log, UndoPartHeader* part);
HRESULT UndoLog_EndRecord(UndoLog* log);
// Removes the last record of the undo file without restoring anything.
HRESULT UndoLog_DiscardRecord(UndoLog* log);
// Empties both files and forgets the history.
HRESULT UndoLog_ClearHistory(UndoLog* log);
// Clears the modified flag, the saved-in-this-step sets and the state snapshot.
void UndoLog_ResetSavedParts(UndoLog* log);
// Drops a held plug-in state snapshot.
void UndoLog_DropStateSnapshot(UndoLog* log);

int32_t UndoLog_GetRecordCount(UndoLog* log); // records of both files
int32_t UndoLog_HasRecords(UndoLogFile* file);

// n-th record from the end (0 the last, answered from memory also when the file is empty).
HRESULT UndoLogFile_GetRecordHeader(UndoLogFile* file, int32_t n, UndoRecordHeader* header);
HRESULT UndoLogFile_GetRecordName(UndoLogFile* file, int32_t n, wchar_t* name, int capacity);

// n != 0 adds n to the unsaved change count; 0 resets it (after saving or loading). Raises the undo-changed
// notification either way.
HRESULT Project_AddChanges(HVPROJECT* project, int32_t n);
// Raises the undo-changed notification when the project has no unsaved changes.
void Project_NotifyUndoStateIfClean(HVPROJECT* project);

// The file-level operations the undo and redo steps are built from.
HRESULT UndoLogFile_BeginRecord(UndoLogFile* file, int32_t operationId, int32_t value, const wchar_t* name);
HRESULT UndoLogFile_EndRecord(UndoLogFile* file, int32_t payloadBytes, int32_t partCount);
// Writes one part at the file position; *bytes receives what it took (header, payload, pad byte).
HRESULT UndoLogFile_WritePart(UndoLogFile* file, UndoPartHeader* part, uint32_t* bytes);
// Reads and restores the part at the file position, which must lie in the current record; leaves the
// position after it. HV_E_READ for a short read or a part running past its record, E_FAIL for a compressed
// payload that does not expand to its raw size, E_UNEXPECTED for a tag without a handler.
HRESULT UndoLogFile_ReadPart(UndoLogFile* file, uint32_t* bytes);
// Makes the last record the current one again: the write position goes back to its start.
HRESULT UndoLogFile_StepBack(UndoLogFile* file);
// After a step back: removes that record; the one before becomes the last.
HRESULT UndoLogFile_DropLast(UndoLogFile* file);
