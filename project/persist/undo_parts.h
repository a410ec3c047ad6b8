// The handlers of the undo part tags: for each four-character tag, the writer that serialises the part of
// the project it stands for and the reader that restores it. The owners of the parts register them once at
// start-up; a tag without a handler is refused with E_UNEXPECTED.
#pragma once
#include "project/persist/undo_log.h"

// Writes the payload of the part described by the header (and may store counts in its words); reports the
// bytes written.
using UndoPartWriteFn = HRESULT (*)(UndoLog* log, UndoPartHeader* part, IStream* stream, ULONG* bytes);
// Restores the part from its payload; reports the bytes consumed.
using UndoPartReadFn = HRESULT (*)(UndoLog* log, const UndoPartHeader* part, IStream* stream, ULONG* bytes);

struct UndoPartHandler {
    uint32_t tag;
    UndoPartWriteFn write;
    UndoPartReadFn read;
};

// Adds or replaces the handler of a tag. E_OUTOFMEMORY when the table is full.
HRESULT UndoParts_Register(const UndoPartHandler* handler);
void UndoParts_Unregister(uint32_t tag);
// The handler of a tag, or null; valid while the table is unchanged (handlers are registered at start-up).
const UndoPartHandler* UndoParts_Find(uint32_t tag);
