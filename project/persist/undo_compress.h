// The codec of undo part payloads: the input is cut into blocks of at most 16384 bytes, each stored as a
// little-endian uint16 byte length followed by the block in the LZRW1-KH format:
//   byte 0 0x80: a stored block, the input bytes follow as they are;
//   byte 0 0x40: a compressed block; byte 1 is reserved, bytes 2-3 hold the first control word, items follow.
//   Control words are big-endian and govern the next 16 items, most significant bit first: 0 a literal byte;
//   1 a copy item, big-endian v, copying (v & 15) + 3 bytes from (v >> 4) bytes back in the output, or, when
//   that offset is 0, a run item of four bytes: 0, run length - 16 (big-endian uint16), the byte.
#pragma once
#include <windows.h>

#include <stdint.h>

#define UNDO_COMPRESS_BLOCK 16384u

// The output room UndoCompress_Buffer needs: length + 256.
uint32_t UndoCompress_Bound(const void* input, uint32_t length);
// Compresses length bytes. E_INVALIDARG for a null pointer or a capacity below length + 256; S_OK with
// output length 0 for an empty input; E_FAIL when the output would grow past the input (keep it raw then).
HRESULT UndoCompress_Buffer(const void* input, uint32_t length, void* output, uint32_t capacity,
                            uint32_t* outputLength);
// Decodes a compressed payload into at most capacity bytes. E_INVALIDARG for a null pointer; E_FAIL for a
// damaged payload (a block that is cut, malformed, or would write outside the output).
HRESULT UndoDecompress_Buffer(const void* input, uint32_t length, void* output, uint32_t capacity,
                              uint32_t* outputLength);

// One block each way. The encoder takes 1 to 16384 bytes, needs length + 16 bytes of output room and returns
// the encoded length. The decoder returns the decoded length, or 0 for a damaged block or one that would
// write more than capacity (or 16384) bytes.
uint16_t UndoCompress_Block(const void* input, void* output, uint16_t length);
uint16_t UndoDecompress_Block(const void* input, void* output, uint16_t length, uint32_t capacity);
