// Typed chunks: project file chunks whose id selects the serializer of their data. One writer and one reader
// dispatch on the id; the reader fences the stream to the chunk, so a serializer that reads less loses
// nothing and one that reads more gets a short read.
//
// The arguments after the id are the serializer's, object first:
//   marker              write (const _hvmarker*)          read (tHVLIST* list): appends
//   summary, folder     write (const HvSummary*)          read (HvSummary*)
//   project settings    write (HVPROJECT*)                read (HVPROJECT*, DWORD* format word out)
//   audio properties    write (HVPROJECTAUDIO*, int withNodes, int partial)   read (HVPROJECTAUDIO*)
//   mixer node          write (HVMIXERNODESTATE*, int trackParts, int partial) read (HVMIXERNODESTATE*)
//   track header        write (HVTRACK*)             read (HVPROJECT*, HVTRACK** out)
//   track audio, video  write (HVTRACK*)             read (HVTRACK*)
//   event               write (HVEVENT*)             read (HVPROJECT*, HVTRACK*, HVEVENT** out, int* active take)
//   take                write (HVTAKE*)              read (HVPROJECT*, HVEVENT*, int active)
//   event audio, video  write (HVEVENT*)             read (HVEVENT*)
//   envelope set        write (tHVENVELOPESET*)      read (HVPROJECT*, tHVENVELOPESET*, void* automation)
//   envelope            write (tHVENVELOPE*)         read (HVPROJECT*, tHVENVELOPESET*)
//   event group, range  write (the record)           read (HVPROJECT*)
//   smart folder        write (CSearchSmartFolder*)  read (tHVLIST* list): appends
// The serializers of other owners (plug-ins, graphs, motion, masks) join the catalogue with
// ProjectFile_RegisterTypedChunk when their code starts; their argument lists are the owners' and are
// documented with the list code that passes them (project_lists.h).
#pragma once
#include "project/persist/file_stream.h"

#include <stdarg.h>
#include <stdint.h>

// args points at the arguments that followed the id.
using TypedChunkWriteFn = HRESULT (*)(IStream* stream, va_list* args);
using TypedChunkReadFn = HRESULT (*)(IStream* stream, va_list* args);

struct TypedChunkHandler {
    GUID id;
    TypedChunkWriteFn write; // null: that direction does not exist
    TypedChunkReadFn read;
};

// Adds or replaces the serializer of an id (the built-in ids cannot be replaced: E_ACCESSDENIED).
HRESULT ProjectFile_RegisterTypedChunk(const TypedChunkHandler* handler);
void ProjectFile_UnregisterTypedChunk(const GUID& id);
// Whether an id has a writer or a reader, built in or registered.
bool ProjectFile_HasTypedChunkWriter(const GUID& id);
bool ProjectFile_HasTypedChunkReader(const GUID& id);

// Prepares a chunk of the id, runs its writer and completes the chunk. E_UNEXPECTED (after the chunk was
// prepared) for an id without a writer; a failing writer's code leaves the chunk incomplete.
HRESULT ProjectFile_WriteTypedChunk(HANDLE file, IHvFileStream* stream, GUID id, ...);
// With the file at a chunk's data: fences the stream to *size bytes, runs the reader, removes the fence,
// skips the chunk and stores the padded size in *size. The reader's result; E_UNEXPECTED for an id without
// a reader (the chunk is still skipped).
HRESULT ProjectFile_ReadTypedChunk(HANDLE file, IHvFileStream* stream, uint64_t* size, GUID id, ...);
HRESULT ProjectFile_ReadTypedChunkV(HANDLE file, IHvFileStream* stream, uint64_t* size, const GUID& id,
                                    va_list* args);

// The member loop of a list: while remaining > 0, reads a chunk header (HV_E_READ when it cannot), hands a
// chunk of the expected id to member(context, data size, &padded) which must leave the file after the chunk
// and store the padded size it took; other chunks are skipped. A failing member ends the list with its
// code. dataSize counts the list's members (after the type).
using ListMemberFn = HRESULT (*)(void* context, uint64_t dataSize, uint64_t* padded);
HRESULT ProjectFile_ForEachMember(HANDLE file, uint64_t dataSize, const GUID& id, ListMemberFn member,
                                  void* context);
