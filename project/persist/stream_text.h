// Small stream helpers of the record serializers: a look at the next 32-bit value and UTF-16 texts stored
// with their byte counts.
#pragma once
#include "project/persist/stream_peek.h"

#include <windows.h>
#include <objidl.h>

#include <stdint.h>

// Writes byteCount bytes of text: the text with its NUL.
HRESULT IStream_WriteWideText(IStream* stream, const wchar_t* text, uint32_t byteCount);
// Reads byteCount bytes and keeps them in out as a terminated text of at most byteCount / 2 - 1 characters
// (an early NUL ends it). out holds at least byteCount bytes. HV_E_READ for a short read.
HRESULT IStream_ReadWideText(IStream* stream, wchar_t* out, uint32_t byteCount);
// Reads exactly count bytes: the stream's failure, or HV_E_READ for fewer bytes.
HRESULT IStream_ReadExact(IStream* stream, void* out, ULONG count);
// Writes exactly count bytes: the stream's failure, or HV_E_WRITE for fewer bytes.
HRESULT IStream_WriteExact(IStream* stream, const void* data, ULONG count);
// Moves the position by delta bytes from where it is.
HRESULT IStream_SkipBytes(IStream* stream, int64_t delta);
// The current position.
HRESULT IStream_Tell(IStream* stream, uint64_t* position);
HRESULT IStream_SeekTo(IStream* stream, uint64_t position);
