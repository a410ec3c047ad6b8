// Device-independent bitmaps and the CPU pixel kernels: pixel types, packed DIB allocation, copy with
// format conversion and scaling, premultiplication and alpha compositing.
//
// A DIB is a BITMAPINFOHEADER and its pixels. Rows take ((bit count x width + 31) / 32) x 4 bytes; a positive
// height stores the rows bottom-up, a negative one top-down. Kernels take (header, bits, rectangle, stride):
// - bits null: the pixels follow the header and its colour table (a packed DIB, see HvDibGetBits);
// - stride 0: the DWORD-aligned row size of the header;
// - stride > 0: bits is the first row in memory and rows are that far apart in memory; the height's sign
//   says where the image's top row is;
// - stride < 0: bits is the image's top row and each next image row lies stride bytes further (so a
//   bottom-up DIB is walked top-down with its top row and the negated row size).
// Rectangles are in image coordinates, top row first: left, top, right and bottom, right and bottom
// exclusive; a null rectangle is the whole DIB.
#pragma once
#include "hvcore.h"

#include <stddef.h>

// Pixel types (HVPIXELTYPE). 8-bit channels are stored B, G, R, A; 16-bit and float channels in the same
// order. 0 is no known type.
enum HVPIXELTYPE {
    HVPIXELTYPE_NONE = 0,
    HVPIXELTYPE_GRAY8 = 20,     // 8 bits of grey, compression "HVGS"
    HVPIXELTYPE_BGR24 = 27,     // 24-bit B, G, R, compression BI_RGB
    HVPIXELTYPE_BGRA32 = 28,    // 32-bit B, G, R, A, compression BI_RGB
    HVPIXELTYPE_BGRA32_HV = 29, // 32-bit B, G, R, A with the alpha marker, compression "HVDB"
    HVPIXELTYPE_BGRA64 = 31,    // four 16-bit channels, compression "HVDB", 64 bits
    HVPIXELTYPE_BGRAF = 32,     // four 32-bit floats 0..1, compression "HVDB", 128 bits
};

// The core library's own compression codes.
#define HVDIB_COMPRESSION_HVDB MAKEFOURCC('H', 'V', 'D', 'B')
#define HVDIB_COMPRESSION_HVGS MAKEFOURCC('H', 'V', 'G', 'S')

// A colour or pixel of four bytes in memory order blue, green, red, alpha; dw reads the same four bytes as
// one little-endian word (alpha in the top byte).
typedef union tHVRGBA {
    struct {
        BYTE b, g, r, a;
    };
    DWORD dw;
} tHVRGBA;

// A colour of four floats (0..1) in memory order blue, green, red, alpha: the pixel layout of type 32.
typedef struct tHVRGBAFLOAT {
    float b, g, r, a;
} tHVRGBAFLOAT;
typedef tHVRGBAFLOAT tHVDIBPIXEL;

#ifdef __cplusplus
static_assert(sizeof(tHVRGBA) == 4, "four bytes");
static_assert(sizeof(tHVRGBAFLOAT) == 16, "four floats");
#endif

// HvDibCopy flags. The low four bits are the resampling quality: 0 and 1 nearest pixel, 2 bilinear (two
// taps even when reducing), 3 and above area-correct: reductions average the source area each destination
// pixel covers (with FILTER2: a bicubic kernel widened by the reduction), enlargements are bilinear.
#define HVDIBCOPY_QUALITY_MASK 0x0000000Fu
#define HVDIBCOPY_FIXED14 0x01000000u // rectangles are in 18.14 fixed point (1/16384 pixel)
#define HVDIBCOPY_FILTER2 0x04000000u // the second filter: bicubic (Catmull-Rom) instead of linear/area

// HvDibOver flags. The top layer is the source unless HVDIBOVER_UNDER is set.
#define HVDIBOVER_TOP_STRAIGHT 0x1u // the top layer's colours are not premultiplied by its alpha
#define HVDIBOVER_UNDER 0x2u        // the destination is the top layer; the source goes beneath it
#define HVDIBOVER_KEEP_ALPHA 0x4u   // the destination keeps its own alpha channel

// Whether the processor and the system run AVX2 code (the system saves the YMM registers): vector kernels of
// the library and its callers pick their AVX2 build by it.
HVCORE_FN(BOOL) HvCpuHasAvx2(void);

// The pixel type of a header, HVPIXELTYPE_NONE when the library does not handle it.
HVCORE_FN(DWORD) HvGetPixelType(const BITMAPINFOHEADER* header);
// Bits per pixel of a pixel type, 0 for an unknown type.
HVCORE_FN(DWORD) HvPixelTypeBitCount(DWORD pixelType);
// Bytes of one row: ((bit count x width + 31) / 32) x 4.
HVCORE_FN(DWORD) HvDibRowBytes(const BITMAPINFOHEADER* header);
// Bytes of the colour table that follows the header: 12 for BI_BITFIELDS, else 4 per used colour (biClrUsed,
// or 2 to the bit count for 8 bits or fewer when biClrUsed is 0).
HVCORE_FN(DWORD) HvDibColorTableBytes(const BITMAPINFOHEADER* header);
// The pixels of a packed DIB: right after the header and its colour table.
HVCORE_FN(void*) HvDibGetBits(const BITMAPINFOHEADER* header);

// The address of the image's top row and the signed step from one image row to the next, from the kernel
// arguments (header, bits, stride) as described above. E_POINTER, E_INVALIDARG for a header without a size.
HVCORE_FN(HRESULT)
HvDibRowAccess(const BITMAPINFOHEADER* header, const void* bits, LONG stride, BYTE** topRow, ptrdiff_t* step);

// Fills a bottom-up (positive height) or top-down header of the pixel type and size; imageBytes (may be null)
// receives the image size. E_POINTER, E_INVALIDARG (unknown type, zero or absurd size), E_OUTOFMEMORY (larger
// than the library handles).
HVCORE_FN(HRESULT)
HvVideo_InitBitmapInfo(BITMAPINFOHEADER* header, DWORD pixelType, LONG width, LONG height, DWORD* imageBytes);

// Allocates a zero-filled packed DIB of the pixel type and size (a negative height makes top-down rows).
// E_POINTER, E_INVALIDARG (unknown type, zero or absurd size), E_OUTOFMEMORY. Free with HvDibFree.
HVCORE_FN(HRESULT) HvDibAlloc(BITMAPINFOHEADER** out, DWORD pixelType, LONG width, LONG height);
HVCORE_FN(void) HvDibFree(BITMAPINFOHEADER* header);

// Multiplies the colour channels of the rectangle by their alpha (rounded to nearest for bytes).
// Pixel types 28, 29 and 32; E_NOTIMPL for others.
HVCORE_FN(HRESULT)
HvDibPremultiply(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride);

// Composites two equal-sized rectangles into the destination: result = top + bottom x (1 - top alpha), with
// premultiplied colours, rounded to nearest. Both DIBs of pixel types 28/29 or both of type 32; E_NOTIMPL
// for others, E_INVALIDARG when the rectangles differ in size or leave their DIBs.
HVCORE_FN(HRESULT)
HvDibOver(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
          const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
          DWORD flags);

// The properties of a composite: how a layer is laid over what lies below it.
typedef struct tHVOVERLAY tHVOVERLAY;
typedef struct tCOMPOSITEPROPS {
    int32_t cbSize; // 24
    int32_t mode;   // HVCOMPOSITE_*
    float level;    // 0..1: the layer is weighed by it first
    int32_t reserved;
    tHVOVERLAY* overlay; // the overlay compositor of mode -1, or null
} tCOMPOSITEPROPS;
#ifdef __cplusplus
static_assert(sizeof(tCOMPOSITEPROPS) == 24, "composite properties are 24 bytes");
#endif

// Composite modes. Colours are premultiplied by alpha; s is the source weighed by the level, d the destination:
// source alpha (0 and 4; 12, the 3D mode, composites as 4): s + d x (1 - s.alpha) in all four channels;
// add: colours d + s clamped, alpha as source alpha; subtract: colours d - s clamped at 0, alpha as source
// alpha; multiply (a mask): colours d x (s + 1 - s.alpha), alpha d's. For 8-bit pixels the level is the
// weight W = round(level x 256) (0..256) and s = (source x W + 128) >> 8; divisions by 255 round to nearest.
#define HVCOMPOSITE_NONE 0
#define HVCOMPOSITE_ADD 1
#define HVCOMPOSITE_SUBTRACT 2
#define HVCOMPOSITE_MULTIPLY 3
#define HVCOMPOSITE_SRCALPHA 4
#define HVCOMPOSITE_3D 12

// Composites the source rectangle onto the destination rectangle with the properties; a source of another
// size is first scaled to the destination's with the quality of the flags (HvDibCopy). Rectangles in whole
// pixels, or 1/16384 pixel with HVDIBCOPY_FIXED14 (rounded to whole pixels). Pixel types 28/29 or 32 on
// both sides; E_NOTIMPL for others and for overlay compositors, E_INVALIDARG for empty rectangles.
HVCORE_FN(HRESULT)
HvDibComposite(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
               const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
               const tCOMPOSITEPROPS* props, DWORD flags);

// Copies the source rectangle into the destination rectangle, converting the pixel type and scaling with
// the quality and filter of the flags. Equal sizes at whole-pixel positions copy without resampling. The
// gammas are the buffers' transfer exponents: 0 means the video gamma (20/9); colours are converted when
// they differ. A source rectangle reaching past its DIB repeats the edge pixels; the destination rectangle
// is clipped to its DIB. E_POINTER, E_INVALIDARG (empty or disjoint source rectangle), E_NOTIMPL (pixel
// type), E_OUTOFMEMORY.
HVCORE_FN(HRESULT)
HvDibCopy(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
          const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
          DWORD flags, double dstGamma, double srcGamma);

// Fills the rectangle with a colour (B, G, R, A floats 0..1). Mode 3 writes all four channels, mode 1 the
// colour channels only. Pixel types 20, 27, 28, 29, 31 and 32; E_NOTIMPL for others.
HVCORE_FN(HRESULT)
HvDibFillRect(const BITMAPINFOHEADER* header, void* bits, const RECT* rect, LONG stride, const tHVDIBPIXEL* colour,
              int mode);

// The common region of two rectangles of equal size in two DIBs: its width and height and the address of its
// first (top) row in each, with each DIB's signed step to the next image row. E_INVALIDARG when the rectangles
// leave their DIBs or differ in size.
struct HVDIBREGION {
    int width, height;
    BYTE* dstTop;
    ptrdiff_t dstStep;
    const BYTE* srcTop;
    ptrdiff_t srcStep;
};
HVCORE_FN(HRESULT)
HvDibPrepareCopy(const BITMAPINFOHEADER* dstHeader, void* dstBits, const RECT* dstRect, LONG dstStride,
                 const BITMAPINFOHEADER* srcHeader, const void* srcBits, const RECT* srcRect, LONG srcStride,
                 HVDIBREGION* region);
