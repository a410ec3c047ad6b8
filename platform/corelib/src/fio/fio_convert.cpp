// Conversions from the native frame formats of the readers (RGB24, BGRA32, YUY2, UYVY) to bottom-up RGB24 and
// BGRA32. YUV is taken as BT.601 with studio range.
#include "fio_internal.h"

#include <cstdlib>
#include <cstring>

namespace fio {
namespace {

enum class Pix { None, Rgb24, Bgra32, Yuy2, Uyvy };

Pix KindOf(const BITMAPINFOHEADER& b) {
    if (b.biCompression == BI_RGB && b.biBitCount == 24) return Pix::Rgb24;
    if (b.biCompression == BI_RGB && b.biBitCount == 32) return Pix::Bgra32;
    if (b.biCompression == FourCC("YUY2") || b.biCompression == FourCC("YUYV")) return Pix::Yuy2;
    if (b.biCompression == FourCC("UYVY")) return Pix::Uyvy;
    return Pix::None;
}

inline void YuvToBgr(int y, int u, int v, uint8_t* bgr) {
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    bgr[0] = ClampByte((c + 516 * d + 128) >> 8);
    bgr[1] = ClampByte((c - 100 * d - 208 * e + 128) >> 8);
    bgr[2] = ClampByte((c + 409 * e + 128) >> 8);
}

// Row r of an image in memory order, counted from the top of the picture.
inline const uint8_t* TopRow(const uint8_t* base, int r, int height, int stride, bool bottomUp) {
    return base + (size_t)(bottomUp ? height - 1 - r : r) * stride;
}

} // namespace

bool CanConvert(const BITMAPINFOHEADER& from, const BITMAPINFOHEADER& to) {
    Pix f = KindOf(from), t = KindOf(to);
    return f != Pix::None && (t == Pix::Rgb24 || t == Pix::Bgra32) && from.biWidth == to.biWidth &&
           std::abs(from.biHeight) == std::abs(to.biHeight);
}

HRESULT ConvertFrame(const BITMAPINFOHEADER& from, const uint8_t* src, const BITMAPINFOHEADER& to,
                     uint8_t* dst) {
    if (!CanConvert(from, to)) return E_INVALIDARG;
    const Pix f = KindOf(from), t = KindOf(to);
    const int w = from.biWidth, h = std::abs(from.biHeight);
    tHVYUVPITCH sp{}, dp{};
    HvFio_FrameBytes(&from, &sp);
    HvFio_FrameBytes(&to, &dp);
    // RGB with a positive height is stored bottom-up; YUV is always top-down.
    const bool srcBottomUp = (f == Pix::Rgb24 || f == Pix::Bgra32) && from.biHeight > 0;
    const bool dstBottomUp = to.biHeight > 0;
    const int outBytes = t == Pix::Bgra32 ? 4 : 3;
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = TopRow(src, r, h, sp.lPitch, srcBottomUp);
        uint8_t* d = const_cast<uint8_t*>(TopRow(dst, r, h, dp.lPitch, dstBottomUp));
        switch (f) {
            case Pix::Rgb24:
            case Pix::Bgra32: {
                const int inBytes = f == Pix::Bgra32 ? 4 : 3;
                if (inBytes == outBytes) {
                    memcpy(d, s, (size_t)w * inBytes);
                    break;
                }
                for (int x = 0; x < w; ++x, s += inBytes, d += outBytes) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    if (outBytes == 4) d[3] = 255;
                }
                break;
            }
            case Pix::Yuy2:
            case Pix::Uyvy: {
                const bool yFirst = f == Pix::Yuy2;
                for (int x = 0; x < w; x += 2, s += 4) {
                    const int y0 = yFirst ? s[0] : s[1], y1 = yFirst ? s[2] : s[3];
                    const int u = yFirst ? s[1] : s[0], v = yFirst ? s[3] : s[2];
                    YuvToBgr(y0, u, v, d);
                    if (outBytes == 4) d[3] = 255;
                    d += outBytes;
                    if (x + 1 < w) {
                        YuvToBgr(y1, u, v, d);
                        if (outBytes == 4) d[3] = 255;
                        d += outBytes;
                    }
                }
                break;
            }
            default:
                return E_INVALIDARG;
        }
    }
    return S_OK;
}

} // namespace fio
