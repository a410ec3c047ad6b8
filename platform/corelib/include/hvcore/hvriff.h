// Chunked RIFF files on Win32 handles: the 64-bit form (Wave64 layout) and the classic 32-bit form.
//
// RIFF-64 layout (every integer little-endian, every GUID in its in-memory layout):
//   file header, 40 bytes: the riff GUID, a 64-bit size of the whole riff chunk (these 40 bytes included),
//     then the 16-byte file id;
//   chunk header, 24 bytes: the chunk's GUID and a 64-bit size that counts the header itself; the data
//     follows and is padded with zero bytes to a multiple of 8 (the padding is not counted);
//   a list is a chunk with the list GUID whose data starts with a 16-byte list type.
// A "location" is the absolute file offset of a chunk header; location 0 is the file header, so completing it
// sets the file's riff size. Data sizes reported to callers never include the 24-byte header.
//
// Every function goes through the handle's buffer when one is attached (hvfilebuf.h).
//
// Reading never trusts a size: a header whose size is below its own 24 bytes or beyond 2^62 is malformed,
// and searches stop at their byte limit. A file may lack the padding of its last chunk.
#pragma once
#include "hvcore.h"
#include "hvfilebuf.h"

#ifdef __cplusplus
#define HVRIFF_INLINE inline
#else
#define HVRIFF_INLINE static
#endif

// {66666972-912E-11CF-A5D6-28DB04C10000}
HVRIFF_INLINE const GUID HVRIFF64_ID_RIFF = {
    0x66666972, 0x912E, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
// {7473696C-912F-11CF-A5D6-28DB04C10000}
HVRIFF_INLINE const GUID HVRIFF64_ID_LIST = {
    0x7473696C, 0x912F, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};

#define HVRIFF64_FILE_HEADER_SIZE 40
#define HVRIFF64_CHUNK_HEADER_SIZE 24
#define HVRIFF64_LIST_TYPE_SIZE 16
// Largest chunk size a reader accepts.
#define HVRIFF64_MAX_SIZE (1ull << 62)

// Writes the file header at the current position: riff GUID, size 40 + bodySize, file id. Pass 0 when the
// body is completed later with riff64_CompleteChunk(file, 0).
HVCORE_FN(HRESULT) riff64_WriteFileID(HANDLE file, const GUID* fileId, uint64_t bodySize);
// Reads the file header at the current position. bodySize (optional) receives the bytes announced after the
// header, fileId (optional) the id. HV_E_READ when short, HV_E_MALFORMED when it is not a RIFF-64 header.
HVCORE_FN(HRESULT) riff64_ReadFileID(HANDLE file, uint64_t* bodySize, GUID* fileId);

// Starts a chunk or a list (header with size 0, and for a list its type) at the current position and returns
// its location for riff64_CompleteChunk.
HVCORE_FN(HRESULT) riff64_PrepareChunk(HANDLE file, const GUID* id, uint64_t* location);
HVCORE_FN(HRESULT) riff64_PrepareList(HANDLE file, const GUID* listType, uint64_t* location);
// Completes the chunk at location: its size runs to the current position, which is then padded to 8 bytes.
HVCORE_FN(HRESULT) riff64_CompleteChunk(HANDLE file, uint64_t location);
// Writes a whole chunk (header, data, padding) at the current position; location (optional) receives its
// start.
HVCORE_FN(HRESULT)
riff64_WriteChunk(HANDLE file, const GUID* id, const void* data, uint64_t size, uint64_t* location);
// Sets the size of the chunk at location to the end of the file (after appending chunks to a finished file).
// The position is kept.
HVCORE_FN(HRESULT) riff64_UpdateRIFFSize(HANDLE file, uint64_t location);

// Reads a chunk header at the current position; leaves the position at its data.
HVCORE_FN(HRESULT) riff64_ReadChunkHeader(HANDLE file, GUID* id, uint64_t* dataSize);
// Reads a list header and its type; dataSize receives the bytes of the members (after the type).
// HV_E_MALFORMED when the chunk is not a list.
HVCORE_FN(HRESULT) riff64_ReadListHeader(HANDLE file, GUID* listType, uint64_t* dataSize);
// Walks the chunks from the current position within *limit bytes until one has the id; leaves the position at
// its data, stores its data size and lowers *limit by the bytes passed, that chunk's header included.
// HV_E_NOTFOUND when the limit runs out, HV_E_MALFORMED when a size runs past it.
HVCORE_FN(HRESULT) riff64_FindChunkHeader(HANDLE file, const GUID* id, uint64_t* dataSize, uint64_t* limit);
// The same for the next list of a type; leaves the position after the list type and reports the members'
// size.
HVCORE_FN(HRESULT)
riff64_FindListChunk(HANDLE file, const GUID* listType, uint64_t* dataSize, uint64_t* limit);
// Skips dataSize bytes of chunk data and their padding from the current position. Returns the padded size, or
// a negative HRESULT.
HVCORE_FN(int64_t) riff64_SkipChunk(HANDLE file, uint64_t dataSize);
// Reads exactly size bytes; HV_E_READ when short.
HVCORE_FN(HRESULT) riff64_ReadData(HANDLE file, void* buffer, uint32_t size);
// Counts the chunks in the next dataSize bytes without moving the position.
HVCORE_FN(HRESULT) riff64_GetNumListEntries(HANDLE file, uint64_t dataSize, int32_t* count);

HVCORE_FN(HRESULT) riff64_SaveLocation(HANDLE file, uint64_t* location);
HVCORE_FN(HRESULT) riff64_RestoreLocation(HANDLE file, uint64_t location);

// 32-bit RIFF: "RIFF", a 32-bit size of what follows, a four-character form type, then chunks.
#define HV_FOURCC(a, b, c, d)                                                                                \
    ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) |               \
     ((uint32_t)(uint8_t)(d) << 24))

// Writes "RIFF", size 4 and the form type at the current position.
HVCORE_FN(HRESULT) riff_WriteFileID(HANDLE file, uint32_t formType);
// Adds a signed delta to the RIFF size at offset 4 of the file; the position is kept.
HVCORE_FN(HRESULT) riff_UpdateRIFFSize(HANDLE file, int32_t delta);
// 32-bit positions; E_UNEXPECTED when the position does not fit.
HVCORE_FN(HRESULT) riff_SaveLocation(HANDLE file, uint32_t* location);
HVCORE_FN(HRESULT) riff_RestoreLocation(HANDLE file, uint32_t location);
