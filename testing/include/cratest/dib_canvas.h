// A 32-bit top-down memory surface for pixel tests of drawing code: every pixel starts at a known background
// colour, and pixels read back as 0xRRGGBB.
#pragma once

#include <windows.h>

#include <cstdint>

namespace cratest {

class DibCanvas {
public:
    static constexpr uint32_t kBack = 0x00123456;

    DibCanvas(int width, int height) : dc(CreateCompatibleDC(nullptr)), w(width), h(height) {
        BITMAPINFO bi = {};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        bitmap_ = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc, bitmap_);
        GdiFlush();
        for (int i = 0; i < w * h; ++i) bits_[i] = kBack;
    }
    ~DibCanvas() {
        SelectObject(dc, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    DibCanvas(const DibCanvas&) = delete;
    DibCanvas& operator=(const DibCanvas&) = delete;

    uint32_t At(int x, int y) const {
        GdiFlush();
        return bits_[y * w + x] & 0xFFFFFF;
    }
    // A GDI colour as At reads it.
    static uint32_t FromColorRef(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

    HDC dc;
    int w, h;

private:
    uint32_t* bits_ = nullptr;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

} // namespace cratest
