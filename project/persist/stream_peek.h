// A look at the next word of a stream without consuming it: record readers choose their layout by the size
// word that starts every record.
#pragma once
#include <windows.h>
#include <objidl.h>

#include <stdint.h>

// The unsigned 32-bit value at the stream's position; the position is restored. 0 on any error, also at the
// end of the stream.
uint32_t IStream_PeekUInt32(IStream* stream);
