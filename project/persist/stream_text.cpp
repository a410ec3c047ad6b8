#include "project/persist/stream_text.h"

#include "hvcore/hvresult.h"

HRESULT IStream_WriteWideText(IStream* stream, const wchar_t* text, uint32_t byteCount) {
    if (!stream || (!text && byteCount)) return E_INVALIDARG;
    return IStream_WriteExact(stream, text, byteCount);
}

HRESULT IStream_ReadWideText(IStream* stream, wchar_t* out, uint32_t byteCount) {
    if (!stream || !out || byteCount < 2) return E_INVALIDARG;
    HRESULT hr = IStream_ReadExact(stream, out, byteCount);
    if (FAILED(hr)) {
        out[0] = 0;
        return hr;
    }
    out[byteCount / 2 - 1] = 0;
    return S_OK;
}

HRESULT IStream_ReadExact(IStream* stream, void* out, ULONG count) {
    if (!count) return S_OK;
    ULONG n = 0;
    HRESULT hr = stream->Read(out, count, &n);
    if (FAILED(hr)) return hr;
    return n == count ? S_OK : HV_E_READ;
}

HRESULT IStream_WriteExact(IStream* stream, const void* data, ULONG count) {
    if (!count) return S_OK;
    ULONG n = 0;
    HRESULT hr = stream->Write(data, count, &n);
    if (FAILED(hr)) return hr;
    return n == count ? S_OK : HV_E_WRITE;
}

HRESULT IStream_SkipBytes(IStream* stream, int64_t delta) {
    LARGE_INTEGER move;
    move.QuadPart = delta;
    return stream->Seek(move, STREAM_SEEK_CUR, nullptr);
}

HRESULT IStream_Tell(IStream* stream, uint64_t* position) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    HRESULT hr = stream->Seek(zero, STREAM_SEEK_CUR, &at);
    *position = SUCCEEDED(hr) ? at.QuadPart : 0;
    return hr;
}

HRESULT IStream_SeekTo(IStream* stream, uint64_t position) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(position);
    return stream->Seek(to, STREAM_SEEK_SET, nullptr);
}
