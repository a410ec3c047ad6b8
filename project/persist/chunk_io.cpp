#include "project/persist/chunk_io.h"

#include "hvcore/hvriff.h"

HRESULT ProjectFile_WriteChunkWith(HANDLE file, IHvFileStream* stream, const GUID& id, ChunkWriteFn write,
                                   void* context) {
    if (!stream || !write) return E_INVALIDARG;
    uint64_t location;
    HRESULT hr = riff64_PrepareChunk(file, &id, &location);
    if (FAILED(hr)) return hr;
    hr = write(stream, context);
    if (FAILED(hr)) return hr;
    return riff64_CompleteChunk(file, location);
}

HRESULT ProjectFile_ReadChunkWith(HANDLE file, IHvFileStream* stream, uint64_t dataSize, ChunkReadFn read,
                                  void* context, uint64_t* padded) {
    if (padded) *padded = 0;
    if (!stream || !read) return E_INVALIDARG;
    if (dataSize > static_cast<uint64_t>(INT64_MAX)) return E_INVALIDARG;
    uint64_t start;
    HRESULT hr = riff64_SaveLocation(file, &start);
    if (FAILED(hr)) return hr;
    hr = stream->SetWindow(TRUE, TRUE, static_cast<int64_t>(start), static_cast<int64_t>(dataSize));
    if (FAILED(hr)) return hr;
    HRESULT result = read(stream, context);
    stream->SetWindow(FALSE, FALSE, 0, 0);
    hr = riff64_RestoreLocation(file, start);
    if (FAILED(hr)) return hr;
    int64_t skipped = riff64_SkipChunk(file, dataSize);
    if (skipped < 0) return static_cast<HRESULT>(skipped);
    if (padded) *padded = static_cast<uint64_t>(skipped);
    return result;
}
