// Memory tokens: the 40-byte description of where a stream is to write a frame, handed by value between
// threads and processes (the core library's _hvmemorytoken). A pool buffer is handed over as its file
// mapping (kind 1, so that a reader in another process writes straight into it) or as its bits (kind 0).
#pragma once
#include "hvcore/hvfiorec.h"

class CImageBuffer;
class CImageBufferPool;
struct IHvReadVideoStream;

enum : int32_t {
    HVTOKEN_MEMORY = 0,
    HVTOKEN_SECTION = 1,
    HVTOKEN_CLIMAGE = 2,
    HVTOKEN_GLTEXTURE = 3,
};

void HvMemoryToken_InitPointer(_hvmemorytoken* token, void* pointer, int32_t size);
void HvMemoryToken_InitTexture(_hvmemorytoken* token, uint32_t texture, int32_t size);
// The token of a pool buffer's memory for size bytes; false when the buffer has no CPU memory.
bool HvMemoryToken_InitForBuffer(_hvmemorytoken* token, CImageBuffer* buffer, int32_t size);

// A raw (still encoded) frame format to read through a token: the header of the encoding and, when its
// token has a size, the place the frame goes instead of a pool buffer.
struct HvRawFrameFormat {
    BITMAPINFOHEADER header;
    _hvmemorytoken token;
    HVGETFRAMEINFO info;
    int32_t written;
};

// Reads one frame in the raw format into a raw pool buffer: 0 with the buffer, 1 with none when the stream
// cannot deliver that encoding, or a failure with none.
HRESULT HvVideoStream_ReadRawFrame(IHvReadVideoStream* stream, CImageBufferPool* pool, CImageBuffer** out,
                                   int64_t frame, uint32_t flags, HvRawFrameFormat* raw);
