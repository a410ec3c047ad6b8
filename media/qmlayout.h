// Raster layout and timing rules: the table of known pixel formats and what follows from it (dimension
// checks, row stride, image size), frame-rate and pixel-aspect snapping and fractions, frame durations.
#pragma once
#include "media/qmcom.h"

namespace Quenmark {

// {AB540342-8C92-11D3-9627-00C04F68BE42}: format type of raster video descriptions.
inline constexpr GUID FORMATTYPE_RasterVideo = {
    0xAB540342, 0x8C92, 0x11D3, {0x96, 0x27, 0x00, 0xC0, 0x4F, 0x68, 0xBE, 0x42}};

constexpr int32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(a)) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24));
}
inline constexpr int32_t FOURCC_BGRA = MakeFourCC('B', 'G', 'R', 'A');
inline constexpr int32_t FOURCC_BGR = MakeFourCC('B', 'G', 'R', ' ');
inline constexpr int32_t FOURCC_BGRF = MakeFourCC('B', 'G', 'R', 'F');
inline constexpr int32_t FOURCC_YUY2 = MakeFourCC('Y', 'U', 'Y', '2');
inline constexpr int32_t FOURCC_UYVY = MakeFourCC('U', 'Y', 'V', 'Y');
inline constexpr int32_t FOURCC_v210 = MakeFourCC('v', '2', '1', '0');
inline constexpr int32_t FOURCC_dvsd = MakeFourCC('d', 'v', 's', 'd');
inline constexpr int32_t FOURCC_MJPG = MakeFourCC('M', 'J', 'P', 'G');
inline constexpr int32_t FOURCC_HVDB = MakeFourCC('H', 'V', 'D', 'B');
inline constexpr int32_t FOURCC_DIB = MakeFourCC('D', 'I', 'B', ' ');

struct PixelFormatRow {
    int32_t fourcc;
    int32_t width;  // 0 = any
    int32_t height; // 0 = any
    int32_t bitsPerPixel;
    int32_t fixedSize; // 0 = computed
    int32_t reserved1;
    int32_t widthAlign;  // 0 = none
    int32_t heightAlign; // 0 = none
    int32_t family;      // 1 RGB, 2 YUV, 3 DV, 4 Motion JPEG
    int32_t kind;        // 2 uncompressed, 1 compressed
    int32_t topDown;
    int32_t reserved2;
};
static_assert(sizeof(PixelFormatRow) == 48, "a pixel-format row has twelve 32-bit columns");

const PixelFormatRow* FindPixelFormat(int32_t fourcc);
const PixelFormatRow* FindPixelFormatFor(int32_t fourcc, int32_t width, int32_t height);

HRESULT CheckDimensions(int32_t fourcc, int32_t width, int32_t height, int64_t size);
HRESULT IsKnownSubtype(int32_t fourcc);
// S_OK uncompressed, S_FALSE compressed or unknown.
HRESULT IsUncompressedSubtype(int32_t fourcc);
int32_t GetBitsPerPixelOf(int32_t fourcc);
int64_t GetStrideOf(int32_t fourcc, int32_t width, int32_t height);
int64_t GetImageSizeOf(int32_t fourcc, int32_t width, int32_t height);
HRESULT GetLayout(int32_t fourcc, int32_t width, int32_t height, int32_t* uncompressed, int32_t* bitsPerPixel,
                  int64_t* stride, int64_t* size);
int32_t SubtypeFromCompression(uint32_t compression, int32_t bitCount);
double ApproxFrameRateToExact(double rate);
double ApproxPixelAspectToExact(double aspect);
HRESULT FrameRateToRatio(double rate, int32_t* num, int32_t* den);
// 0 for a rate with no frames (numerator 0).
int64_t FrameRateToDuration(double rate);
HRESULT PixelAspectToRatio(double aspect, int32_t width, int32_t height, int32_t* num, int32_t* den);
double PixelAspectFromDisplayAspect(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t NormalizeFieldOrder(int32_t order);
int32_t FieldOrderOrUnknown(int32_t order);
bool IsDVSubtype(int32_t fourcc);

HRESULT CheckDimensionsOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                              int64_t size);
HRESULT IsKnownSubtypeOfType(const GUID* formatType, int32_t fourcc);
HRESULT IsUncompressedSubtypeOfType(const GUID* formatType, int32_t fourcc);
int64_t GetStrideOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height);
int32_t GetBitsPerPixelOfType(const GUID* formatType, int32_t fourcc);
int64_t GetImageSizeOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height);
HRESULT GetLayoutOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                        int32_t* uncompressed, int32_t* bitsPerPixel, int64_t* stride, int64_t* size);

} // namespace Quenmark
