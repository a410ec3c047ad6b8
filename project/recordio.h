// Stream helpers of the object records. Every record begins with the byte size of its fixed header, which is
// its version: a newer version only appends fields, so a reader zero-fills a buffer of the newest layout,
// presets the defaults of the fields that older versions lack and reads exactly the stored size over it.
// Texts are UTF-16LE with their terminator; their byte size (2 × (length + 1), 0 for no text) stands in the
// header and the text bytes follow it.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

// Reads exactly size bytes: HV_E_READ when fewer come, the stream's own failure unchanged.
HRESULT Stream_ReadExact(IStream* stream, void* buffer, uint32_t size);
// Writes exactly size bytes: HV_E_WRITE when fewer go, the stream's own failure unchanged.
HRESULT Stream_WriteExact(IStream* stream, const void* buffer, uint32_t size);
HRESULT Stream_ReadInt32(IStream* stream, int32_t* value);
HRESULT Stream_WriteInt32(IStream* stream, int32_t value);
// Consumes count bytes by reading them (a cut stream is a short read, never a seek past the end); no
// allocation however large the count.
HRESULT Stream_Skip(IStream* stream, uint64_t count);
// The stream's position.
HRESULT Stream_Tell(IStream* stream, uint64_t* position);

// The stored byte size of a text: 0 for no text, else 2 × (length + 1).
uint32_t Text_ByteSize(const wchar_t* text);
// Writes exactly byteSize bytes of the text (zeros past its terminator).
HRESULT Stream_WriteText(IStream* stream, const wchar_t* text, uint32_t byteSize);
// Reads exactly byteSize bytes and copies the text into destination, cut to capacity characters and always
// terminated. A byte size below 2 consumes what it names and copies nothing.
HRESULT Stream_ReadText(IStream* stream, wchar_t* destination, int capacity, uint32_t byteSize);
// Reads min(byteSize, 2 × capacity) bytes straight into destination; when that is less than byteSize it
// skips the rest and terminates the destination at character capacity − 1.
HRESULT Stream_ReadTextBounded(IStream* stream, wchar_t* destination, int capacity, uint32_t byteSize);
// Reads a stored text into a fresh global-heap copy cut to maxLength characters (null for byte size 0, an
// empty text for byte size 2). E_OUTOFMEMORY when the copy cannot be had.
HRESULT Stream_ReadTextCopy(IStream* stream, uint32_t byteSize, int maxLength, wchar_t** text);

// Reads the header whose stored size the caller checked into buffer (room bytes, defaults preset): the first
// min(stored, room) bytes over the buffer, then the rest of a larger stored header skipped.
HRESULT Record_ReadHeader(IStream* stream, void* buffer, uint32_t room, uint32_t storedSize);
// True when size is one of the count sizes listed.
bool Record_IsListedSize(uint32_t size, const uint32_t* sizes, int count);
