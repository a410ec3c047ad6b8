#include "media/qmlayout.h"

#include "hvcore/hvvideo.h"

#include <stdlib.h>

namespace Quenmark {

namespace {

constexpr PixelFormatRow kRgb[] = {
    {FOURCC_BGRA, 0, 0, 32, 0, 0, 1, 1, 1, 2, 0, 0},
    {FOURCC_BGR, 0, 0, 24, 0, 0, 1, 1, 1, 2, 0, 0},
    {FOURCC_BGRF, 0, 0, 128, 0, 0, 1, 1, 1, 2, 0, 0},
    {0},
};
constexpr PixelFormatRow kYuv[] = {
    {FOURCC_YUY2, 0, 0, 16, 0, 0, 2, 1, 2, 2, 1, 0},
    {FOURCC_UYVY, 0, 0, 16, 0, 0, 2, 1, 2, 2, 1, 0},
    {FOURCC_v210, 0, 0, 20, 0, 0, 2, 1, 2, 2, 1, 0},
    {0},
};
constexpr PixelFormatRow kDv[] = {
    {FOURCC_dvsd, 720, 480, 24, 120000, 0, 0, 0, 3, 1, 0, 0},
    {FOURCC_dvsd, 720, 576, 24, 144000, 0, 0, 0, 3, 1, 0, 0},
    {MakeFourCC('_', 'd', 'v', 'n'), 720, 480, 24, 120000, 0, 0, 0, 3, 1, 0, 0},
    {MakeFourCC('w', 'd', 'v', 'n'), 720, 480, 24, 120000, 0, 0, 0, 3, 1, 0, 0},
    {MakeFourCC('_', 'd', 'v', 'p'), 720, 576, 24, 144000, 0, 0, 0, 3, 1, 0, 0},
    {MakeFourCC('w', 'd', 'v', 'p'), 720, 576, 24, 144000, 0, 0, 0, 3, 1, 0, 0},
    {0},
};
constexpr PixelFormatRow kMjpeg[] = {
    {FOURCC_MJPG, 0, 0, 24, 0, 0, 2, 1, 4, 1, 1, 0},
    {0},
};
constexpr const PixelFormatRow* kTables[] = {kRgb, kYuv, kDv, kMjpeg, nullptr};

// |v| without the overflow of abs(INT_MIN) (which stays INT_MIN, as in 32-bit arithmetic).
int32_t Abs32(int32_t v) {
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

// A 32-bit product as the raster arithmetic forms it (wrapping rather than overflowing).
int32_t Mul32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

bool Aligned(int32_t value, int32_t align) {
    if (!align) return true;
    return value == static_cast<int32_t>((static_cast<uint32_t>(value) + align - 1) &
                                         ~static_cast<uint32_t>(align - 1));
}

bool FitsRow(const PixelFormatRow& row, int32_t width, int32_t height) {
    if (row.width && row.width != width) return false;
    if (row.height && row.height != height) return false;
    return Aligned(width, row.widthAlign) && Aligned(height, row.heightAlign);
}

int64_t RowStride(const PixelFormatRow& row, int32_t width, int32_t height) {
    if (row.kind != 2 || !FitsRow(row, width, height)) return 0;
    int64_t bytes;
    if (row.fourcc == FOURCC_v210)
        bytes = (llabs(static_cast<int64_t>(Mul32(width, 16) / 6)) + 15) & ~int64_t(15);
    else if (row.fourcc == FOURCC_YUY2 || row.fourcc == FOURCC_UYVY)
        bytes = (llabs(static_cast<int64_t>(Mul32(width, 2))) + 3) & ~int64_t(3);
    else
        bytes =
            ((static_cast<uint32_t>(width) * static_cast<uint32_t>(row.bitsPerPixel)) / 8 + 3) & ~uint32_t(3);
    if (!row.topDown) bytes = -bytes;
    if (height < 0) bytes = -bytes;
    return bytes;
}

int64_t RowImageSize(const PixelFormatRow& row, int32_t width, int32_t height) {
    if (row.fixedSize && width == row.width && height == row.height) return row.fixedSize;
    if (row.kind != 2) return 0;
    return llabs(static_cast<int64_t>(height) * RowStride(row, width, height));
}

bool IsRasterType(const GUID* formatType) {
    return formatType && *formatType == FORMATTYPE_RasterVideo;
}

} // namespace

const PixelFormatRow* FindPixelFormat(int32_t fourcc) {
    for (const PixelFormatRow* const* table = kTables; *table; ++table)
        for (const PixelFormatRow* row = *table; row->fourcc; ++row)
            if (row->fourcc == fourcc) return row;
    return nullptr;
}

const PixelFormatRow* FindPixelFormatFor(int32_t fourcc, int32_t width, int32_t height) {
    for (const PixelFormatRow* const* table = kTables; *table; ++table)
        for (const PixelFormatRow* row = *table; row->fourcc; ++row)
            if (row->fourcc == fourcc && (!row->width || row->width == width) &&
                (!row->height || row->height == height))
                return row;
    return nullptr;
}

HRESULT CheckDimensions(int32_t fourcc, int32_t width, int32_t height, int64_t) {
    const PixelFormatRow* row = FindPixelFormatFor(fourcc, width, height);
    if (!row) return S_OK;
    return FitsRow(*row, width, height) ? S_OK : S_FALSE;
}

HRESULT IsKnownSubtype(int32_t fourcc) {
    return FindPixelFormat(fourcc) ? S_OK : S_FALSE;
}

HRESULT IsUncompressedSubtype(int32_t fourcc) {
    const PixelFormatRow* row = FindPixelFormat(fourcc);
    return row && row->kind == 2 ? S_OK : S_FALSE;
}

int32_t GetBitsPerPixelOf(int32_t fourcc) {
    const PixelFormatRow* row = FindPixelFormat(fourcc);
    return row ? row->bitsPerPixel : 0;
}

int64_t GetStrideOf(int32_t fourcc, int32_t width, int32_t height) {
    const PixelFormatRow* row = FindPixelFormatFor(fourcc, width, height);
    return row ? RowStride(*row, width, height) : 0;
}

int64_t GetImageSizeOf(int32_t fourcc, int32_t width, int32_t height) {
    if (!width || !height) return 0;
    width = Abs32(width), height = Abs32(height);
    const PixelFormatRow* row = FindPixelFormatFor(fourcc, width, height);
    return row ? RowImageSize(*row, width, height) : 0;
}

HRESULT GetLayout(int32_t fourcc, int32_t width, int32_t height, int32_t* uncompressed, int32_t* bitsPerPixel,
                  int64_t* stride, int64_t* size) {
    width = Abs32(width), height = Abs32(height);
    const PixelFormatRow* row =
        (width && height) ? FindPixelFormatFor(fourcc, width, height) : FindPixelFormat(fourcc);
    if (!row) return S_FALSE;
    bool raw = row->kind == 2;
    int64_t rowStride = raw ? RowStride(*row, width, height) : 0;
    int64_t bytes;
    if (row->fixedSize && width == row->width && height == row->height)
        bytes = row->fixedSize;
    else
        bytes = raw ? llabs(rowStride * height) : 0;
    if (uncompressed) *uncompressed = raw ? 1 : 0;
    if (bitsPerPixel) *bitsPerPixel = row->bitsPerPixel;
    if (stride) *stride = rowStride;
    if (size) *size = bytes;
    return S_OK;
}

int32_t SubtypeFromCompression(uint32_t compression, int32_t bitCount) {
    if (compression == 0 || compression == static_cast<uint32_t>(FOURCC_DIB)) {
        if (bitCount == 24) return FOURCC_BGR;
        if (bitCount == 32) return FOURCC_BGRA;
        return 0;
    }
    if (static_cast<int32_t>(compression) == FOURCC_dvsd || IsDVSubtype(static_cast<int32_t>(compression)))
        return FOURCC_dvsd;
    return static_cast<int32_t>(compression);
}

double ApproxFrameRateToExact(double rate) {
    return HvVideo_ApproxFrameRateToExact(rate);
}

double ApproxPixelAspectToExact(double aspect) {
    return HvVideo_ApproxPixelAspectToExact(aspect);
}

namespace {
void ExactRateFraction(double exact, int32_t* num, int32_t* den) {
    if (exact == 30000.0 / 1001.0) {
        *num = 30000, *den = 1001;
        return;
    }
    double error = 0;
    HvRatApprox(exact, 100000, 0, num, den, &error);
}
} // namespace

HRESULT FrameRateToRatio(double rate, int32_t* num, int32_t* den) {
    if (num) *num = 0;
    if (den) *den = 1;
    if (!num || !den) return E_POINTER;
    double exact = HvVideo_ApproxFrameRateToExact(rate);
    ExactRateFraction(exact, num, den);
    return exact != rate ? S_FALSE : S_OK;
}

int64_t FrameRateToDuration(double rate) {
    int32_t num = 0, den = 1;
    ExactRateFraction(HvVideo_ApproxFrameRateToExact(rate), &num, &den);
    if (num == 0) return 0;
    return static_cast<int64_t>(den) * 10000000 / num;
}

HRESULT PixelAspectToRatio(double aspect, int32_t width, int32_t height, int32_t* num, int32_t* den) {
    if (num) *num = 0;
    if (den) *den = 0;
    if (!num || !den) return E_POINTER;
    if (!width || !height) return E_INVALIDARG;
    double exact = HvVideo_ApproxPixelAspectToExact(aspect);
    double error = 0;
    HvRatApprox(exact, 10000, 0, num, den, &error);
    return exact != aspect ? S_FALSE : S_OK;
}

double PixelAspectFromDisplayAspect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!x || !width) return 0.0;
    x = Abs32(x), y = Abs32(y), width = Abs32(width), height = Abs32(height);
    if (x == 4 && y == 3) {
        if (width == 720 && height == 576) return 59.0 / 54.0;
        if (width == 720 && height == 480) return 10.0 / 11.0;
        return (height * 4.0) / (width * 3.0);
    }
    if (x == 16 && y == 9) {
        if (width == 720 && height == 576) return 118.0 / 81.0;
        if (width == 720 && height == 480) return 40.0 / 33.0;
        return (height * 16.0) / (width * 9.0);
    }
    uint32_t top = static_cast<uint32_t>(y) * static_cast<uint32_t>(height);
    uint32_t bottom = static_cast<uint32_t>(x) * static_cast<uint32_t>(width);
    // The 32-bit product can wrap to 0 for huge values: no aspect rather than a NaN.
    if (bottom == 0) return 0.0;
    return static_cast<double>(top) / static_cast<double>(bottom);
}

int32_t NormalizeFieldOrder(int32_t order) {
    return order >= 0 && order <= 2 ? order : 0;
}

int32_t FieldOrderOrUnknown(int32_t order) {
    return order >= 0 && order <= 2 ? order : -1;
}

bool IsDVSubtype(int32_t fourcc) {
    for (const PixelFormatRow* row = kDv; row->fourcc; ++row)
        if (row->fourcc == fourcc) return true;
    return false;
}

HRESULT CheckDimensionsOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                              int64_t size) {
    return IsRasterType(formatType) ? CheckDimensions(fourcc, width, height, size) : S_FALSE;
}

HRESULT IsKnownSubtypeOfType(const GUID* formatType, int32_t fourcc) {
    return IsRasterType(formatType) ? IsKnownSubtype(fourcc) : S_FALSE;
}

HRESULT IsUncompressedSubtypeOfType(const GUID* formatType, int32_t fourcc) {
    return IsRasterType(formatType) ? IsUncompressedSubtype(fourcc) : S_FALSE;
}

int64_t GetStrideOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height) {
    return IsRasterType(formatType) ? GetStrideOf(fourcc, width, height) : 0;
}

int32_t GetBitsPerPixelOfType(const GUID* formatType, int32_t fourcc) {
    return IsRasterType(formatType) ? GetBitsPerPixelOf(fourcc) : 0;
}

int64_t GetImageSizeOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height) {
    return IsRasterType(formatType) ? GetImageSizeOf(fourcc, width, height) : 0;
}

HRESULT GetLayoutOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                        int32_t* uncompressed, int32_t* bitsPerPixel, int64_t* stride, int64_t* size) {
    if (!IsRasterType(formatType)) {
        if (uncompressed) *uncompressed = 0;
        if (bitsPerPixel) *bitsPerPixel = 0;
        if (stride) *stride = 0;
        if (size) *size = 0;
        return E_UNEXPECTED;
    }
    return GetLayout(fourcc, width, height, uncompressed, bitsPerPixel, stride, size);
}

} // namespace Quenmark
