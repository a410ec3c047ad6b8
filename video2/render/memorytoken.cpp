#include "video2/render/memorytoken.h"

#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <cstring>

void HvMemoryToken_InitPointer(_hvmemorytoken* token, void* pointer, int32_t size) {
    std::memset(token, 0, sizeof(*token));
    token->hSection = uint64_t(uintptr_t(pointer));
    token->cbSize = token->cbCapacity = size;
    token->eKind = HVTOKEN_CLIMAGE;
    token->dwOwnerPid = GetCurrentProcessId();
}

void HvMemoryToken_InitTexture(_hvmemorytoken* token, uint32_t texture, int32_t size) {
    std::memset(token, 0, sizeof(*token));
    token->hSection = texture;
    token->cbSize = token->cbCapacity = size;
    token->eKind = HVTOKEN_GLTEXTURE;
    token->dwOwnerPid = GetCurrentProcessId();
}

bool HvMemoryToken_InitForBuffer(_hvmemorytoken* token, CImageBuffer* buffer, int32_t size) {
    std::memset(token, 0, sizeof(*token));
    const HANDLE mapping = buffer->GetFileMapping();
    void* bits = buffer->LockBits(false);
    if (!bits) return false;
    if (mapping && mapping != INVALID_HANDLE_VALUE) {
        token->hSection = uint64_t(uintptr_t(mapping));
        token->eKind = HVTOKEN_SECTION;
    } else {
        token->eKind = HVTOKEN_MEMORY;
    }
    token->pBase = uint64_t(uintptr_t(bits));
    token->cbSize = token->cbCapacity = size;
    token->dwOwnerPid = GetCurrentProcessId();
    return true;
}

HRESULT HvVideoStream_ReadRawFrame(IHvReadVideoStream* stream, CImageBufferPool* pool, CImageBuffer** out,
                                   int64_t frame, uint32_t flags, HvRawFrameFormat* raw) {
    if (out) *out = nullptr;
    if (!stream || !pool || !raw) return E_POINTER;
    HVGETFRAMEARGS args{};
    args.dwFlags = flags | 0x10;
    args.fccPixelType = raw->header.biCompression;
    args.cBitsPerPixel = raw->header.biBitCount;
    args.dScale = 1.0;
    HVGETFRAMEINFO info{};
    HRESULT hr = stream->GetFrameInfo(frame, &args, &info);
    if (FAILED(hr)) return hr;
    if (info.bih.biCompression != raw->header.biCompression) return 1;
    CImageBuffer* buffer = nullptr;
    _hvmemorytoken token = raw->token;
    if (raw->token.cbSize == 0) {
        int bytes = 0;
        hr = stream->GetFrameBufferSize(frame, &args, &bytes);
        if (FAILED(hr)) return hr;
        buffer = pool->AcquireRaw(bytes, &raw->header);
        if (!buffer) return E_OUTOFMEMORY;
        const int32_t size = int32_t(raw->header.biSizeImage ? raw->header.biSizeImage : DWORD(bytes));
        if (!HvMemoryToken_InitForBuffer(&token, buffer, size)) {
            pool->Release(buffer);
            return E_OUTOFMEMORY;
        }
    }
    args.dwFlags = flags & ~0x10u;
    hr = stream->ReadFrame(frame, &args, &token, &raw->info, &raw->written);
    if (hr != S_OK && buffer) {
        pool->Release(buffer);
        buffer = nullptr;
    }
    if (out) *out = buffer;
    else if (buffer) pool->Release(buffer);
    return FAILED(hr) ? hr : (buffer || raw->token.cbSize ? S_OK : 1);
}
