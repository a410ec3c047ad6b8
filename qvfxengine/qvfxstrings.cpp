#include "qvfxengine/qvfxstrings.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvresult.h"

#include <cwchar>
#include <cstring>
#include <vector>

namespace {

HANDLE g_qvfxHeap = nullptr;
size_t g_qvfxHeapTally = 0;

HANDLE QvfxEngineHeap() {
    HANDLE heap = g_qvfxHeap;
    if (heap) return heap;
    HANDLE made = HeapCreate(0, 0, 0);
    if (!made) return nullptr;
    if (InterlockedCompareExchangePointer(&g_qvfxHeap, made, nullptr) != nullptr) {
        HeapDestroy(made);
        return g_qvfxHeap;
    }
    return made;
}

int QvfxBase64Value(wchar_t c) {
    if (c >= L'A' && c <= L'Z') return c - L'A';
    if (c >= L'a' && c <= L'z') return c - L'a' + 26;
    if (c >= L'0' && c <= L'9') return c - L'0' + 52;
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return -1;
}

} // namespace

void* QvfxAlloc(size_t bytes) {
    HANDLE heap = QvfxEngineHeap();
    if (!heap) return nullptr;
    void* block = HeapAlloc(heap, HEAP_ZERO_MEMORY, bytes ? bytes : 1);
    if (block) g_qvfxHeapTally += bytes;
    return block;
}

void QvfxFree(void* block) {
    if (block && g_qvfxHeap) HeapFree(g_qvfxHeap, 0, block);
}

void QvfxHeap_Destroy() {
    HANDLE heap = InterlockedExchangePointer(&g_qvfxHeap, nullptr);
    if (heap) HeapDestroy(heap);
    g_qvfxHeapTally = 0;
}

size_t QvfxHeap_Tally() {
    return g_qvfxHeapTally;
}

wchar_t* QvfxStrDup(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(QvfxAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

char* QvfxStrDupA(const char* text) {
    if (!text) return nullptr;
    const size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(QvfxAlloc(bytes));
    if (copy) std::memcpy(copy, text, bytes);
    return copy;
}

HRESULT QvfxStrDupStatus(wchar_t** out, const wchar_t* text) {
    *out = QvfxStrDup(text);
    return (text && !*out) ? E_OUTOFMEMORY : S_OK;
}

void QvfxHeap_Free(void** block) {
    if (!block || !*block) return;
    QvfxFree(*block);
    *block = nullptr;
}

void QvfxFreeString(wchar_t** field) {
    if (!field) return;
    void* block = *field;
    QvfxHeap_Free(&block);
    *field = nullptr;
}

bool QvfxReplaceString(wchar_t** field, const wchar_t* text) {
    wchar_t* copy = QvfxStrDup(text);
    QvfxFreeString(field);
    *field = copy;
    return copy || !text;
}

static wchar_t* QvfxDupFromCodePage(UINT codePage, const char* text, int maxChars) {
    if (!text) return nullptr;
    const int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    std::vector<wchar_t> wide(n);
    MultiByteToWideChar(codePage, 0, text, -1, wide.data(), n);
    if (maxChars >= 0 && n - 1 > maxChars) wide[maxChars] = 0;
    return QvfxStrDup(wide.data());
}

wchar_t* QvfxStrDupUtf8(const char* text) {
    return QvfxDupFromCodePage(CP_UTF8, text, -1);
}

wchar_t* QvfxStrDupAnsi(const char* text, int maxChars) {
    return QvfxDupFromCodePage(CP_ACP, text, maxChars);
}

bool QvfxAnsiToWide(const char* text, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return false;
    buffer[0] = 0;
    if (!text || !*text) return false;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, room);
    if (n <= 0) {
        // Longer than the buffer: keep what fits.
        std::vector<wchar_t> wide(MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) + 1);
        if (wide.size() <= 1) return false;
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), static_cast<int>(wide.size()));
        lstrcpynW(buffer, wide.data(), room);
    }
    buffer[room - 1] = 0;
    return buffer[0] != 0;
}

void QvfxWideToAnsi(const wchar_t* text, char* buffer, int room) {
    if (!buffer || room <= 0) return;
    buffer[0] = 0;
    if (!text) return;
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, room, nullptr, nullptr);
    if (n <= 0) {
        std::vector<char> all(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr) + 1);
        WideCharToMultiByte(CP_ACP, 0, text, -1, all.data(), static_cast<int>(all.size()), nullptr, nullptr);
        lstrcpynA(buffer, all.data(), room);
    }
    buffer[room - 1] = 0;
}

const char* QvfxUtf8Cache::Set(const wchar_t* wide) {
    Free();
    if (!wide) return "";
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return "";
    text = static_cast<char*>(QvfxAlloc(n));
    if (!text) return "";
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, n, nullptr, nullptr);
    return text;
}

void QvfxUtf8Cache::Free() {
    QvfxFree(text);
    text = nullptr;
}

uint32_t QvfxStringFieldSize(const wchar_t* text) {
    return text ? static_cast<uint32_t>(std::wcslen(text)) * 2 + 6 : 4;
}

HRESULT QvfxWriteExact(IStream* stream, const void* data, ULONG size) {
    ULONG done = 0;
    const HRESULT hr = stream->Write(data, size, &done);
    if (FAILED(hr)) return hr;
    return done == size ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT QvfxReadExact(IStream* stream, void* data, ULONG size) {
    ULONG got = 0;
    const HRESULT hr = stream->Read(data, size, &got);
    if (FAILED(hr)) return hr;
    return got == size ? S_OK : HV_E_READ;
}

HRESULT QvfxWriteString(IStream* stream, const wchar_t* text) {
    const uint32_t count = text ? static_cast<uint32_t>(std::wcslen(text)) * 2 + 2 : 0;
    ULONG done = 0;
    stream->Write(&count, 4, &done);
    if (count) stream->Write(text, count, &done);
    return S_OK;
}

HRESULT QvfxReadString(IStream* stream, wchar_t** out, uint32_t* fieldSize, uint32_t limit) {
    *out = nullptr;
    uint32_t count = 0;
    ULONG got = 0;
    HRESULT hr = stream->Read(&count, 4, &got);
    if (FAILED(hr)) return hr;
    if (got != 4) return HV_E_READ;
    if (count > limit) return E_FAIL;
    if (fieldSize) *fieldSize = count + 4;
    if (count == 0) return S_OK;
    wchar_t small[128];
    std::vector<wchar_t> large;
    wchar_t* scratch = small;
    if (count > sizeof(small)) {
        large.resize(count / 2 + 1);
        scratch = large.data();
    }
    hr = stream->Read(scratch, count, &got);
    if (FAILED(hr)) return hr;
    if (got != count) return HV_E_READ;
    if (count < 2 || (count & 1) || scratch[count / 2 - 1] != 0) return E_FAIL;
    return QvfxStrDupStatus(out, scratch);
}

int QvfxTextToBool(const wchar_t* text) {
    if (!text) return 0;
    return (!lstrcmpiW(text, L"true") || !lstrcmpiW(text, L"t") || !lstrcmpiW(text, L"1")) ? 1 : 0;
}

HRESULT QvfxDecodeBase64(const wchar_t* text, int length, uint8_t* buffer, int* size) {
    const int capacity = *size;
    *size = 0;
    if (capacity < length * 3 / 4) return HV_E_PATHTOOLONG;
    uint32_t bits = 0;
    int held = 0, produced = 0;
    for (int i = 0; i < length; ++i) {
        const int v = QvfxBase64Value(text[i]);
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            if (produced < capacity) buffer[produced++] = static_cast<uint8_t>(bits >> held);
        }
    }
    *size = produced;
    return S_OK;
}

BITMAPINFOHEADER* QvfxImageFromText(const wchar_t* text) {
    if (!text) return nullptr;
    const int length = static_cast<int>(std::wcslen(text));
    int size = length * 3 / 4;
    if (size < 12) return nullptr;
    std::vector<uint8_t> block(size);
    if (FAILED(QvfxDecodeBase64(text, length, block.data(), &size)) || size < 12) return nullptr;
    int32_t head[3];
    std::memcpy(head, block.data(), 12);
    const int64_t width = head[1], height = head[2];
    if (head[0] != 0 || width <= 0 || height <= 0) return nullptr;
    if (12 + width * height * 4 > size) return nullptr;
    BITMAPINFOHEADER* image = nullptr;
    if (FAILED(HvDibAlloc(&image, HVPIXELTYPE_BGRA32, static_cast<LONG>(width), static_cast<LONG>(height))))
        return nullptr;
    auto* bits = static_cast<uint8_t*>(HvDibGetBits(image));
    const DWORD stride = HvDibRowBytes(image);
    for (int64_t row = 0; row < height; ++row)
        std::memcpy(bits + row * stride, block.data() + 12 + row * width * 4, static_cast<size_t>(width * 4));
    return image;
}
