// One chunk whose data is one serializer's record: written between riff64_PrepareChunk and
// riff64_CompleteChunk, read with the stream fenced to the chunk's data so that a serializer that reads less
// loses nothing and one that reads more gets a short read.
#pragma once
#include "project/persist/file_stream.h"

#include "hvcore/hvfilebuf.h"
#include "hvcore/hvresult.h"

#include <stdint.h>

// Chunks start on 8-byte boundaries: the room a chunk's data of this size takes.
inline uint64_t Chunk_PaddedSize(uint64_t size) {
    return (size + 7) & ~uint64_t{7};
}

using ChunkWriteFn = HRESULT (*)(IStream* stream, void* context);
using ChunkReadFn = HRESULT (*)(IStream* stream, void* context);

// Writes a chunk of the id whose data the writer produces. A failing writer leaves the chunk incomplete.
HRESULT ProjectFile_WriteChunkWith(HANDLE file, IHvFileStream* stream, const GUID& id, ChunkWriteFn write,
                                   void* context);
// With the file at a chunk's data: fences the stream to it, calls the reader, removes the fence, returns to
// the data start and skips the chunk; *padded receives the padded data size that was skipped. Returns the
// reader's result (a failed skip wins over a successful read).
HRESULT ProjectFile_ReadChunkWith(HANDLE file, IHvFileStream* stream, uint64_t dataSize, ChunkReadFn read,
                                  void* context, uint64_t* padded);

// Buffers a handle for the length of one whole read or write of a file (HvFileBuf_Attach), unless a buffer is
// attached already. Finish writes what is pending and reports a failed write; the destructor detaches anyway.
class ChunkFileBuffer {
public:
    explicit ChunkFileBuffer(HANDLE file) : file_(file), owned_(HvFileBuf_Attach(file, 0) == S_OK) {}
    ~ChunkFileBuffer() { Finish(); }
    ChunkFileBuffer(const ChunkFileBuffer&) = delete;
    ChunkFileBuffer& operator=(const ChunkFileBuffer&) = delete;

    HRESULT Finish() {
        if (!owned_) return S_OK;
        owned_ = false;
        return HvFileBuf_Detach(file_) == HV_E_WRITE ? HV_E_WRITE : S_OK;
    }

private:
    HANDLE file_;
    bool owned_;
};
