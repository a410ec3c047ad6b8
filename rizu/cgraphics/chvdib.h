// CHvDib: the framework's reference-counted device-independent bitmap. It holds either a packed DIB (a
// BITMAPINFOHEADER block with its pixels behind the header and colour table) or a GDI DIB section (its own
// header block, the section's pixels and bitmap handle). Pixel types are the core library's (hvcore/hvdib.h).
#pragma once

#include "hvcore/hvdib.h"
#include "rizu/hvrefbase.h"

#include <vfw.h>

// How DrawToDC puts a scaled picture on a device context.
enum HVDIBDRAWMETHOD {
    HVDIBDRAW_DIRECT = 0,     // StretchDIBits (SRCCOPY): an unscaled copy, or plain scaling
    HVDIBDRAW_DRAWDIB = 1,    // DrawDibDraw with halftoning
    HVDIBDRAW_SCALEDCOPY = 2, // a smooth copy into a scratch bitmap of the target size, then drawn unscaled
};

class CHvDib : public CHvRefBase {
public:
    CHvDib() = default;
    ~CHvDib() override;

    // Frees everything: the bitmap handle, the header block or the pixel memory; the DIB is empty again.
    void Destroy();

    // Allocates header and pixels for a pixel type (27 24-bit, 28 32-bit BGRA, ...); the sign of the height
    // stays (negative: top-down rows). With a device context the pixels are a DIB section (types 27, 28 and
    // 29 only) whose bitmap handle the DIB keeps. Replaces the current contents.
    HRESULT Create(DWORD pixelType, LONG width, LONG height, HDC hdc = nullptr);
    // A DIB section from a header (32 bits, BI_RGB) on a device context, DIB_RGB_COLORS, no file mapping.
    HRESULT Create(HDC hdc, const BITMAPINFOHEADER* header);
    // Takes over a packed DIB block from HvDibAlloc (pixels included) and frees it when destroyed.
    void AttachHeader(BITMAPINFOHEADER* block);
    // Hands the packed block out (the caller frees it with HvDibFree) and leaves the DIB empty; null for an
    // empty DIB and for a DIB section, whose header cannot leave its bitmap.
    BITMAPINFOHEADER* DetachHeader();

    // Multiplies the colour channels by alpha: pixel types 28, 29 and 32; E_INVALIDARG for others.
    HRESULT Premultiply();

    // Alpha-blends (AC_SRC_OVER with per-pixel alpha and the constant alpha) a rectangle of the DIB section
    // onto a device context. Negative sizes mean the whole DIB. E_INVALIDARG without a bitmap handle, E_FAIL
    // when the memory DC or the selection cannot be made or AlphaBlend fails.
    HRESULT AlphaBlendToDC(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                           BYTE constantAlpha);
    // Draws a rectangle of a 24- or 32-bit DIB scaled onto a device context, by the method ChooseDrawMethod
    // gives for the process-wide drawing mode (HvDib_SetDrawMode). Negative sizes mean the whole DIB. A null
    // DrawDib handle, or a DrawDib or scratch bitmap failure, falls back to StretchDIBits with halftoning.
    void DrawToDC(HDRAWDIB hdd, HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh,
                  void* reserved = nullptr);
    // The method DrawToDC takes. Mode 0 chooses by size: an unscaled draw is copied directly, a scaled 32-bit
    // picture of at most kScaledCopyMaxPixels target pixels is smoothed through a scratch bitmap, larger or
    // 24-bit ones go through DrawDib; for 32-bit pictures mode 1 always takes DrawDib and mode 2 always the
    // scaled copy.
    static HVDIBDRAWMETHOD ChooseDrawMethod(int mode, DWORD pixelType, int dw, int dh, int sw, int sh,
                                            bool haveDrawDib);
    static constexpr long kScaledCopyMaxPixels = 2 * 1024 * 1024;

    // Copies the source into the destination. E_FAIL when either has no header. Both rectangles null and
    // equal headers (width, height, planes, bit count, compression, size): all pixel bytes are copied;
    // otherwise HvDibCopy scales the source rectangle into the destination rectangle with the copy mode
    // (0x6000004 smooth, 35 plain) and its result is returned.
    static HRESULT CopyRect(CHvDib* dst, const CHvDib* src, const RECT* dstRect, const RECT* srcRect,
                            DWORD copyMode);

    // Fields and row addressing.
    BITMAPINFOHEADER* GetHeader() const { return m_pbih; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    bool OwnsHeader() const { return m_fOwnsHeader != 0; }
    size_t GetAllocSize() const { return m_cbAlloc; }
    bool IsEmpty() const { return m_pbih == nullptr; }
    // The pixels: the section's or the packed block's (after header and colour table).
    void* GetBits() const { return m_pBits ? m_pBits : (m_pbih ? HvDibGetBits(m_pbih) : nullptr); }
    LONG GetWidth() const { return m_pbih ? m_pbih->biWidth : 0; }
    LONG GetHeight() const {
        return m_pbih ? (m_pbih->biHeight < 0 ? -m_pbih->biHeight : m_pbih->biHeight) : 0;
    }
    DWORD GetPixelType() const { return HvGetPixelType(m_pbih); }
    bool IsTopDown() const { return m_pbih && m_pbih->biHeight < 0; }
    // ((bit count x width + 31) / 32) x 4, negated on request.
    LONG GetStride(bool negate = false) const {
        const LONG s = static_cast<LONG>(HvDibRowBytes(m_pbih));
        return negate ? -s : s;
    }
    // The step from one displayed row to the next: positive for top-down DIBs, negative for bottom-up.
    LONG GetSignedStride() const { return IsTopDown() ? GetStride() : -GetStride(); }
    // The address of the displayed top row.
    BYTE* GetTopRow() const;
    // The pixel at (x, y), y counted from the top; (0, 0, 0, 0) outside the image or for depths other than
    // 24 and 32 bits; 24-bit pixels read with alpha 255.
    tHVRGBA GetPixel(int x, int y) const;

private:
    // A BITMAPINFO for GDI: the header with the core library's alpha marker replaced by BI_RGB.
    void GdiHeader(BITMAPINFOHEADER* out) const;
    HRESULT DrawScaledCopy(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh);
    void DrawDirect(HDC hdc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, bool halftone);

    BITMAPINFOHEADER* m_pbih = nullptr; // header; owned when m_fOwnsHeader
    HBITMAP m_hBitmap = nullptr;        // the DIB section, when made on a device context
    void* m_pBits = nullptr;            // the section's pixels; null when they follow the header
    BOOL m_fOwnsHeader = FALSE;
    size_t m_cbAlloc = 0;           // bytes of the header block (packed) or of the section's pixels
    HDC m_hdcCache = nullptr;       // memory DC kept for AlphaBlendToDC
    HDC m_hdcCacheTarget = nullptr; // the DC it was made compatible with
};
