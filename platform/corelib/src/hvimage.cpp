#include "hvcore/hvimage.h"
#include "hvcore/hvdib.h"

#include <objbase.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>

namespace {

template <class T> struct Com {
    T* p = nullptr;
    ~Com() {
        if (p) p->Release();
    }
    T** Out() { return &p; }
    T* operator->() const { return p; }
};

BITMAPINFOHEADER* LoadResource(HHVLANG lang, UINT id, const wchar_t* type, int* width, int* height) {
    HINSTANCE module = HvLang_GetModule(lang);
    HRSRC found = module ? FindResourceW(module, MAKEINTRESOURCEW(id), type) : nullptr;
    if (!found) {
        module = GetModuleHandleW(nullptr);
        found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    }
    if (!found) return nullptr;
    HGLOBAL loaded = ::LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return nullptr;
    return HvLoadImageDibFromMemory(data, SizeofResource(module, found), width, height);
}

} // namespace

struct tHVGDIDIBDRAW {
    BITMAPINFOHEADER* dib;
    HDC dc;
    HBITMAP section;
    HGDIOBJ old;
    uint32_t* pixels; // top-down copy that GDI draws on
    uint32_t* before; // the copy as it was handed to GDI
};

HVCORE_FN(BITMAPINFOHEADER*) HvLoadImageDibFromMemory(const void* data, DWORD size, int* width, int* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (!data || !size) return nullptr;
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BITMAPINFOHEADER* dib = nullptr;
    {
        Com<IWICImagingFactory> factory;
        Com<IStream> stream;
        Com<IWICBitmapDecoder> decoder;
        Com<IWICBitmapFrameDecode> frame;
        Com<IWICFormatConverter> converter;
        UINT w = 0, h = 0;
        stream.p = SHCreateMemStream(static_cast<const BYTE*>(data), size);
        if (stream.p &&
            SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Out()))) &&
            SUCCEEDED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                       decoder.Out())) &&
            SUCCEEDED(decoder->GetFrame(0, frame.Out())) && SUCCEEDED(frame->GetSize(&w, &h)) && w && h &&
            w <= 16384 && h <= 16384 && SUCCEEDED(factory->CreateFormatConverter(converter.Out())) &&
            SUCCEEDED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                            nullptr, 0, WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(HvDibAlloc(&dib, HVPIXELTYPE_BGRA32, static_cast<LONG>(w), static_cast<LONG>(h)))) {
            // The imaging component gives the top row first; the DIB keeps its rows bottom-up.
            const UINT stride = w * 4;
            auto* bits = static_cast<BYTE*>(HvDibGetBits(dib));
            bool ok = true;
            for (UINT y = 0; y < h && ok; ++y) {
                WICRect row = {0, static_cast<INT>(y), static_cast<INT>(w), 1};
                ok = SUCCEEDED(converter->CopyPixels(&row, stride, stride, bits + (h - 1 - y) * stride));
            }
            if (!ok) {
                HvDibFree(dib);
                dib = nullptr;
            } else {
                if (width) *width = static_cast<int>(w);
                if (height) *height = static_cast<int>(h);
            }
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return dib;
}

HVCORE_FN(BITMAPINFOHEADER*) HvLoadPngDib(HHVLANG lang, UINT id, int* width, int* height) {
    return LoadResource(lang, id, L"PNG", width, height);
}

HVCORE_FN(BITMAPINFOHEADER*) HvLoadJpegDib(HHVLANG lang, UINT id, int* width, int* height) {
    return LoadResource(lang, id, L"JPEG", width, height);
}

HVCORE_FN(HDC) HvSkin_GDIDrawToDIB_Start(BITMAPINFOHEADER* dib, tHVGDIDIBDRAW** state) {
    if (state) *state = nullptr;
    if (!dib || !state || HvGetPixelType(dib) != HVPIXELTYPE_BGRA32) return nullptr;
    const LONG w = dib->biWidth, h = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
    if (w <= 0 || h <= 0) return nullptr;
    auto* s = static_cast<tHVGDIDIBDRAW*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(tHVGDIDIBDRAW)));
    if (!s) return nullptr;
    s->dib = dib;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s->dc = CreateCompatibleDC(nullptr);
    s->section = s->dc ? CreateDIBSection(s->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    s->before = static_cast<uint32_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    if (!s->section || !s->before) {
        HvSkin_GDIDrawToDIB_End(s);
        return nullptr;
    }
    s->pixels = static_cast<uint32_t*>(bits);
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    HvDibRowAccess(dib, nullptr, 0, &top, &step);
    for (LONG y = 0; y < h; ++y) std::memcpy(s->pixels + y * w, top + y * step, static_cast<size_t>(w) * 4);
    std::memcpy(s->before, s->pixels, bytes);
    s->old = SelectObject(s->dc, s->section);
    *state = s;
    return s->dc;
}

HVCORE_FN(void) HvSkin_GDIDrawToDIB_End(tHVGDIDIBDRAW* s) {
    if (!s) return;
    if (s->dc && s->section && s->pixels && s->before) {
        GdiFlush();
        const LONG w = s->dib->biWidth, h = s->dib->biHeight < 0 ? -s->dib->biHeight : s->dib->biHeight;
        BYTE* top = nullptr;
        ptrdiff_t step = 0;
        HvDibRowAccess(s->dib, nullptr, 0, &top, &step);
        for (LONG y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(top + y * step);
            const uint32_t* drawn = s->pixels + y * w;
            const uint32_t* was = s->before + y * w;
            for (LONG x = 0; x < w; ++x)
                if ((drawn[x] & 0x00FFFFFF) != (was[x] & 0x00FFFFFF)) row[x] = drawn[x] | 0xFF000000u;
        }
    }
    if (s->dc && s->old) SelectObject(s->dc, s->old);
    if (s->section) DeleteObject(s->section);
    if (s->dc) DeleteDC(s->dc);
    if (s->before) HeapFree(GetProcessHeap(), 0, s->before);
    HeapFree(GetProcessHeap(), 0, s);
}
