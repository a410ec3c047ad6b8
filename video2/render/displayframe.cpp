#include "video2/render/displayframe.h"
#include "video2/render/memorytoken.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvreadif.h"
#include "rizu/cgraphics/hvdibcheckers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A shared section for one conversion, unmapped and closed at the end of it.
struct DisplaySection {
    HANDLE handle = nullptr;
    void* view = nullptr;
    ~DisplaySection() {
        if (view) UnmapViewOfFile(view);
        if (handle) CloseHandle(handle);
    }
};

tHVRGBAFLOAT CheckerColour(uint32_t rgb) {
    return tHVRGBAFLOAT{float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                        float(rgb & 0xFF) / 255.0f, 1.0f};
}

LONG DwordRow(LONG width, int bits) {
    return LONG(((width * bits + 31) / 32) * 4);
}

} // namespace

RECT HvDisplay_ImageRect(int w, int h, double displayAspect, double g) {
    const int ah = std::abs(h);
    if (double(w) * displayAspect / ah > g) {
        const int width = int(std::lround(ah / displayAspect * g));
        const int left = (w - width) / 2;
        return RECT{left, 0, left + width, ah};
    }
    const int height = int(std::lround(w * displayAspect / g));
    const int top = (ah - height) / 2;
    return RECT{0, top, w, top + height};
}

HRESULT HvVideo_RenderFrameToDib(IHvReadVideoStream* stream, int64_t frame, const BITMAPINFOHEADER* dib,
                                 void* dibBits, LONG dibStride, uint32_t qualityFlags, int32_t rotation,
                                 int32_t stereoLayout, int32_t stereoView, const uint8_t* background, RECT* imageRect,
                                 int checkers, const HvDisplayFrameInfo* frameInfo, double displayAspect) {
    if (!stream || !dib) return E_POINTER;
    const uint8_t black[4] = {0, 0, 0, 255};
    const uint8_t* bg = background ? background : black;
    void* bits = dibBits ? dibBits : HvDibGetBits(dib);
    const LONG stride = dibStride ? dibStride : LONG(HvDibRowBytes(dib));
    if (displayAspect == 0) displayAspect = 1.0;
    const int quality = int(qualityFlags & 0xF);
    HVGETFRAMEARGS args{};
    args.dwFlags = 16;
    args.cBitsPerPixel = 32;
    args.eQuality = quality;
    args.dScale = 1.0;
    HVGETFRAMEINFO info{};
    HRESULT hr = stream->GetFrameInfo(frame, &args, &info);
    if (FAILED(hr)) return hr;
    const double fw = info.bih.biWidth, fh = std::abs(info.bih.biHeight);
    const double dw = dib->biWidth, dh = std::abs(dib->biHeight);
    double v = quality > 2 ? std::min(fw / dw, fh / dh) : (fw / dw + fh / dh) / 2;
    if (stereoLayout == 6 && fw <= 4096 && fh <= 4096) v = 1;
    const int level = std::max(0, int(std::nearbyint(std::log2(v) - 0.499999985)));
    args.dScale = std::ldexp(1.0, -level);
    int bytes = 0;
    hr = stream->GetFrameBufferSize(frame, &args, &bytes);
    if (FAILED(hr)) return hr;
    DisplaySection section;
    section.handle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, DWORD(bytes), nullptr);
    if (section.handle) section.view = MapViewOfFile(section.handle, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!section.handle || !section.view) return E_OUTOFMEMORY;
    _hvmemorytoken token{};
    token.hSection = uint64_t(uintptr_t(section.handle));
    token.pBase = uint64_t(uintptr_t(section.view));
    token.cbSize = token.cbCapacity = bytes;
    token.eKind = HVTOKEN_SECTION;
    token.dwOwnerPid = GetCurrentProcessId();
    args.dwFlags = 0;
    hr = stream->ReadFrame(frame, &args, &token, &info, nullptr);
    if (FAILED(hr)) return hr;
    HvDisplayFrameInfo fi = frameInfo ? *frameInfo
                                      : HvDisplayFrameInfo{info.vex.dPixelAspect, info.vex.dGamma,
                                                           info.vex.Alpha.eType, info.vex.eInterlace};
    if (fi.pixelAspect < 0.01 || fi.pixelAspect > 100) fi.pixelAspect = 1;
    // The source as rows from the top.
    BITMAPINFOHEADER src = info.bih;
    const uint8_t* data = static_cast<const uint8_t*>(section.view) + info.llReserved;
    LONG srcStride = info.pitch.lPitch ? info.pitch.lPitch : DwordRow(src.biWidth, src.biBitCount);
    LONG height = std::abs(src.biHeight);
    const uint8_t* top = src.biHeight > 0 ? data + ptrdiff_t(srcStride) * (height - 1) : data;
    ptrdiff_t step = src.biHeight > 0 ? -ptrdiff_t(srcStride) : srcStride;
    LONG width = src.biWidth;
    const int bpp = src.biBitCount / 8;
    bool fieldDone = false;
    if (stereoLayout > 1) {
        if (stereoLayout == 2 || stereoLayout == 3) {
            width /= 2;
            if (stereoView == 1) top += ptrdiff_t(width) * bpp;
            if (stereoLayout == 2) fi.pixelAspect *= 2;
        } else if (stereoLayout == 4 || stereoLayout == 5) {
            height /= 2;
            if (stereoView == 1) top += step * height;
            if (stereoLayout == 4) fi.pixelAspect /= 2;
        } else if (stereoLayout == 6) {
            if (stereoView == 1) top += step;
            step *= 2;
            height /= 2;
            fi.pixelAspect /= 2;
            fieldDone = true;
        }
    }
    if (!fieldDone && (fi.fieldOrder == 1 || fi.fieldOrder == 2) && height >= 2) {
        step *= 2;
        height /= 2;
        fi.pixelAspect /= 2;
    }
    double g = double(width) * fi.pixelAspect / double(height);
    if (rotation == 1 || rotation == 3) g = 1 / g;
    const RECT rect = HvDisplay_ImageRect(dib->biWidth, dib->biHeight, displayAspect, g);
    BITMAPINFOHEADER view = src;
    view.biWidth = width;
    view.biHeight = -height;
    const tHVDIBPIXEL colour{bg[0] / 255.0f, bg[1] / 255.0f, bg[2] / 255.0f, bg[3] / 255.0f};
    HvDibFillRect(dib, bits, nullptr, stride, &colour, 3);
    if (rotation == 1 || rotation == 3) {
        // Copy into a turned picture, then turn it into the destination by a quarter turn.
        const int rw = rect.bottom - rect.top, rh = rect.right - rect.left;
        BITMAPINFOHEADER* turned = nullptr;
        hr = HvDibAlloc(&turned, HvGetPixelType(dib), rw, -rh);
        if (SUCCEEDED(hr)) hr = HvDibCopy(turned, nullptr, nullptr, 0, &view, top, nullptr, LONG(step), qualityFlags, 0, fi.gamma);
        if (SUCCEEDED(hr)) {
            const int b = dib->biBitCount / 8;
            const auto* t = static_cast<const uint8_t*>(HvDibGetBits(turned));
            const LONG tStride = LONG(HvDibRowBytes(turned));
            auto* d = static_cast<uint8_t*>(bits);
            const int dh = std::abs(dib->biHeight);
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < rw; ++x) {
                    // Rotation 1 turns clockwise: the picture's row y becomes column rh - 1 - y.
                    const int ox = rotation == 1 ? rh - 1 - y : y, oy = rotation == 1 ? x : rw - 1 - x;
                    const int dx = rect.left + ox, dy = rect.top + oy;
                    const int memRow = dib->biHeight > 0 ? dh - 1 - dy : dy;
                    std::memcpy(d + ptrdiff_t(memRow) * stride + ptrdiff_t(dx) * b, t + ptrdiff_t(y) * tStride + ptrdiff_t(x) * b, size_t(b));
                }
        }
        HvDibFree(turned);
    } else {
        hr = HvDibCopy(dib, bits, &rect, stride, &view, top, nullptr, LONG(step), qualityFlags, 0, fi.gamma);
        if (SUCCEEDED(hr) && rotation == 2) {
            // A half turn in place: the whole bitmap reversed.
            auto* d = static_cast<uint8_t*>(bits);
            const int b = dib->biBitCount / 8, dh = std::abs(dib->biHeight);
            std::vector<uint8_t> row(size_t(dib->biWidth) * b);
            for (int y = 0; y < (dh + 1) / 2; ++y) {
                uint8_t* a = d + ptrdiff_t(y) * stride;
                uint8_t* z = d + ptrdiff_t(dh - 1 - y) * stride;
                for (int x = 0; x < dib->biWidth; ++x) std::memcpy(&row[size_t(dib->biWidth - 1 - x) * b], z + x * b, size_t(b));
                if (a != z) {
                    for (int x = 0; x < dib->biWidth; ++x) std::memcpy(z + ptrdiff_t(dib->biWidth - 1 - x) * b, a + x * b, size_t(b));
                }
                std::memcpy(a, row.data(), row.size());
            }
        }
    }
    const DWORD type = HvGetPixelType(dib);
    if (SUCCEEDED(hr) && checkers && (type == 28 || type == 29 || type == 31 || type == 32) && fi.alphaType != 0 &&
        fi.alphaType != -1) {
        const tHVDIBPIXEL first = CheckerColour(g_AppPrefs.rgbChecker1),
                          second = CheckerColour(g_AppPrefs.rgbChecker2);
        HvDibAlphaToCheckers(dib, bits, nullptr, stride, nullptr, nullptr, 0, 8, 8, &first, &second,
                             fi.alphaType == 1 ? TRUE : FALSE, 0, 0, TRUE);
    }
    if (imageRect) *imageRect = rect;
    return hr;
}
