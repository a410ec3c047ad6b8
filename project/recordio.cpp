#include "project/recordio.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

HRESULT Stream_ReadExact(IStream* stream, void* buffer, uint32_t size) {
    if (!stream) return E_POINTER;
    if (size == 0) return S_OK;
    ULONG read = 0;
    HRESULT hr = stream->Read(buffer, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : HV_E_READ;
}

HRESULT Stream_WriteExact(IStream* stream, const void* buffer, uint32_t size) {
    if (!stream) return E_POINTER;
    if (size == 0) return S_OK;
    ULONG written = 0;
    HRESULT hr = stream->Write(buffer, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : HV_E_WRITE;
}

HRESULT Stream_ReadInt32(IStream* stream, int32_t* value) {
    return Stream_ReadExact(stream, value, sizeof *value);
}

HRESULT Stream_WriteInt32(IStream* stream, int32_t value) {
    return Stream_WriteExact(stream, &value, sizeof value);
}

HRESULT Stream_Skip(IStream* stream, uint64_t count) {
    uint8_t scratch[512];
    while (count > 0) {
        uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(count, sizeof scratch));
        HRESULT hr = Stream_ReadExact(stream, scratch, step);
        if (FAILED(hr)) return hr;
        count -= step;
    }
    return S_OK;
}

HRESULT Stream_Tell(IStream* stream, uint64_t* position) {
    if (!stream || !position) return E_POINTER;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    HRESULT hr = stream->Seek(zero, STREAM_SEEK_CUR, &at);
    if (SUCCEEDED(hr)) *position = at.QuadPart;
    return hr;
}

uint32_t Text_ByteSize(const wchar_t* text) {
    return text ? static_cast<uint32_t>(2 * (wcslen(text) + 1)) : 0;
}

HRESULT Stream_WriteText(IStream* stream, const wchar_t* text, uint32_t byteSize) {
    if (byteSize == 0) return S_OK;
    uint32_t own = text ? std::min<uint32_t>(Text_ByteSize(text), byteSize) : 0;
    HRESULT hr = Stream_WriteExact(stream, text, own);
    static const uint8_t zeros[64] = {};
    for (uint32_t left = byteSize - own; SUCCEEDED(hr) && left > 0;) {
        uint32_t step = std::min<uint32_t>(left, sizeof zeros);
        hr = Stream_WriteExact(stream, zeros, step);
        left -= step;
    }
    return hr;
}

HRESULT Stream_ReadText(IStream* stream, wchar_t* destination, int capacity, uint32_t byteSize) {
    if (byteSize < 2 || !destination || capacity <= 0) return Stream_Skip(stream, byteSize);
    uint32_t room = static_cast<uint32_t>(capacity) * 2;
    uint32_t take = std::min(byteSize, room) & ~1u;
    HRESULT hr = Stream_ReadExact(stream, destination, take);
    if (SUCCEEDED(hr)) hr = Stream_Skip(stream, byteSize - take);
    if (FAILED(hr)) {
        destination[0] = 0;
        return hr;
    }
    // The stored text may lack its terminator; it is cut at the last character that fits.
    size_t chars = std::min<size_t>(take / 2, static_cast<size_t>(capacity) - 1);
    destination[chars] = 0;
    return S_OK;
}

HRESULT Stream_ReadTextBounded(IStream* stream, wchar_t* destination, int capacity, uint32_t byteSize) {
    if (!destination || capacity <= 0) return Stream_Skip(stream, byteSize);
    uint32_t room = static_cast<uint32_t>(capacity) * 2;
    uint32_t take = std::min(byteSize, room);
    HRESULT hr = Stream_ReadExact(stream, destination, take);
    if (SUCCEEDED(hr) && take < byteSize) {
        hr = Stream_Skip(stream, byteSize - take);
        destination[capacity - 1] = 0;
    }
    // A stored text without its terminator is terminated where it ends.
    if (SUCCEEDED(hr)) destination[std::min<uint32_t>(take / 2, capacity - 1)] = 0;
    if (FAILED(hr)) destination[0] = 0;
    return hr;
}

HRESULT Stream_ReadTextCopy(IStream* stream, uint32_t byteSize, int maxLength, wchar_t** text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    if (byteSize == 0) return S_OK;
    int capacity = static_cast<int>(std::min<uint32_t>(byteSize / 2, static_cast<uint32_t>(maxLength)) + 1);
    auto* copy = static_cast<wchar_t*>(HvMem_AllocZ(static_cast<size_t>(capacity) * sizeof(wchar_t)));
    if (!copy) return E_OUTOFMEMORY;
    HRESULT hr = Stream_ReadText(stream, copy, capacity, byteSize);
    if (FAILED(hr)) {
        HvMem_Free(copy);
        return hr;
    }
    *text = copy;
    return S_OK;
}

HRESULT Record_ReadHeader(IStream* stream, void* buffer, uint32_t room, uint32_t storedSize) {
    uint32_t take = std::min(room, storedSize);
    HRESULT hr = Stream_ReadExact(stream, buffer, take);
    if (SUCCEEDED(hr) && storedSize > take) hr = Stream_Skip(stream, storedSize - take);
    return hr;
}

bool Record_IsListedSize(uint32_t size, const uint32_t* sizes, int count) {
    return std::find(sizes, sizes + count, size) != sizes + count;
}
