#include "media/qmlayout.h"

#include <gtest/gtest.h>

using namespace Quenmark;

namespace {

TEST(RasterLayout, StrideAndImageSizeTable) {
    struct Case {
        int32_t fourcc, width, height;
        int64_t stride, size;
    } cases[] = {
        {FOURCC_BGRA, 720, 480, -2880, 1382400},
        {FOURCC_BGRA, 720, -480, 2880, 1382400},
        {FOURCC_BGR, 721, 10, -2164, 21640},
        {FOURCC_BGRF, 2, 2, -32, 64},
        {FOURCC_v210, 1920, 1080, 5120, 5529600},
        {FOURCC_UYVY, 1920, 1080, 3840, 4147200},
        {FOURCC_YUY2, 720, -480, -1440, 691200},
        {FOURCC_dvsd, 720, 576, 0, 144000},
        {FOURCC_dvsd, 1920, 1080, 0, 0},
        {FOURCC_MJPG, 640, 480, 0, 0},
        {MakeFourCC('x', 'x', 'x', 'x'), 64, 64, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetStrideOf(c.fourcc, c.width, c.height), c.stride) << c.width;
        EXPECT_EQ(GetImageSizeOf(c.fourcc, c.width, c.height), c.size) << c.width;
    }
    EXPECT_EQ(GetImageSizeOf(FOURCC_BGRA, 0, 480), 0);
}

TEST(RasterLayout, DimensionCheck) {
    EXPECT_EQ(CheckDimensions(FOURCC_YUY2, 721, 480, 0), S_FALSE);
    EXPECT_EQ(CheckDimensions(FOURCC_YUY2, 720, 481, 0), S_OK);
    EXPECT_EQ(CheckDimensions(FOURCC_dvsd, 1920, 1080, 0), S_OK); // no row: nothing to break
    EXPECT_EQ(CheckDimensions(FOURCC_MJPG, 641, 480, 0), S_FALSE);
    EXPECT_EQ(GetStrideOf(FOURCC_YUY2, 721, 480), 0);
}

TEST(RasterLayout, LayoutOfAFormat) {
    int32_t raw = -1, bits = -1;
    int64_t stride = -1, size = -1;
    EXPECT_EQ(GetLayout(FOURCC_dvsd, 720, 576, &raw, &bits, &stride, &size), S_OK);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(stride, 0);
    EXPECT_EQ(size, 144000);
    EXPECT_EQ(GetLayout(FOURCC_BGRA, 720, -480, &raw, &bits, &stride, &size), S_OK);
    EXPECT_EQ(raw, 1);
    EXPECT_EQ(stride, -2880);
    EXPECT_EQ(size, 1382400);
    raw = bits = 7;
    stride = size = 7;
    EXPECT_EQ(GetLayout(MakeFourCC('n', 'o', 'n', 'e'), 10, 10, &raw, &bits, &stride, &size), S_FALSE);
    EXPECT_EQ(raw, 7);
    EXPECT_EQ(size, 7);
    const GUID other = GUID_NULL;
    EXPECT_EQ(GetLayoutOfType(&other, FOURCC_BGRA, 10, 10, &raw, &bits, &stride, &size), E_UNEXPECTED);
    EXPECT_EQ(raw, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(GetStrideOfType(&other, FOURCC_BGRA, 720, 480), 0);
    EXPECT_EQ(GetStrideOfType(&FORMATTYPE_RasterVideo, FOURCC_BGRA, 720, 480), -2880);
    EXPECT_EQ(IsKnownSubtypeOfType(&other, FOURCC_BGRA), S_FALSE);
}

TEST(RasterLayout, Subtypes) {
    EXPECT_EQ(SubtypeFromCompression(0, 24), FOURCC_BGR);
    EXPECT_EQ(SubtypeFromCompression(0, 32), FOURCC_BGRA);
    EXPECT_EQ(SubtypeFromCompression(0, 16), 0);
    EXPECT_EQ(SubtypeFromCompression(MakeFourCC('w', 'd', 'v', 'p'), 24), FOURCC_dvsd);
    EXPECT_EQ(SubtypeFromCompression(FOURCC_MJPG, 24), FOURCC_MJPG);
    EXPECT_EQ(IsUncompressedSubtype(FOURCC_v210), S_OK);
    EXPECT_EQ(IsUncompressedSubtype(FOURCC_dvsd), S_FALSE);
    EXPECT_EQ(IsKnownSubtype(MakeFourCC('_', 'd', 'v', 'n')), S_OK);
    EXPECT_TRUE(IsDVSubtype(MakeFourCC('w', 'd', 'v', 'n')));
    EXPECT_FALSE(IsDVSubtype(FOURCC_MJPG));
    EXPECT_EQ(GetBitsPerPixelOf(FOURCC_BGRF), 128);
}

TEST(RasterLayout, TimingRules) {
    int32_t num = -1, den = -1;
    EXPECT_EQ(FrameRateToRatio(29.97002997002997, &num, &den), S_OK);
    EXPECT_EQ(num, 30000);
    EXPECT_EQ(den, 1001);
    EXPECT_EQ(FrameRateToRatio(29.97, &num, &den), S_FALSE); // snapped
    EXPECT_EQ(num, 30000);
    EXPECT_EQ(FrameRateToRatio(25, nullptr, &den), E_POINTER);
    EXPECT_EQ(den, 1);
    EXPECT_EQ(FrameRateToDuration(30000.0 / 1001.0), 333666);
    EXPECT_EQ(FrameRateToDuration(25.0), 400000);
    EXPECT_EQ(FrameRateToDuration(0.0), 0);
    EXPECT_EQ(PixelAspectToRatio(10.0 / 11.0, 0, 480, &num, &den), E_INVALIDARG);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(den, 0);
    EXPECT_EQ(PixelAspectToRatio(10.0 / 11.0, 720, 480, &num, &den), S_OK);
    EXPECT_EQ(num, 10);
    EXPECT_EQ(den, 11);
    EXPECT_EQ(PixelAspectFromDisplayAspect(4, 3, 720, 480), 10.0 / 11.0);
    EXPECT_EQ(PixelAspectFromDisplayAspect(4, 3, 720, 576), 59.0 / 54.0);
    EXPECT_EQ(PixelAspectFromDisplayAspect(16, 9, 720, 576), 118.0 / 81.0);
    EXPECT_EQ(PixelAspectFromDisplayAspect(-16, 9, 720, -480), 40.0 / 33.0);
    EXPECT_EQ(PixelAspectFromDisplayAspect(4, 3, 704, 480), (480 * 4.0) / (704 * 3.0));
    EXPECT_EQ(PixelAspectFromDisplayAspect(0, 3, 720, 480), 0.0);
    EXPECT_EQ(PixelAspectFromDisplayAspect(2, 1, 100, 100), 0.5);
    EXPECT_EQ(NormalizeFieldOrder(7), 0);
    EXPECT_EQ(FieldOrderOrUnknown(7), -1);
    EXPECT_EQ(FieldOrderOrUnknown(2), 2);
}

TEST(RasterLayout, HostileDimensionsGiveAnswersNotCrashes) {
    const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
    for (int32_t fourcc : {FOURCC_BGRA, FOURCC_BGRF, FOURCC_v210, FOURCC_YUY2, FOURCC_dvsd, FOURCC_MJPG})
        for (int32_t w : extremes)
            for (int32_t h : extremes) {
                int32_t raw = 0, bits = 0;
                int64_t stride = 0, size = 0;
                GetStrideOf(fourcc, w, h);
                EXPECT_GE(GetImageSizeOf(fourcc, w, h), 0);
                HRESULT check = CheckDimensions(fourcc, w, h, 0);
                EXPECT_TRUE(check == S_OK || check == S_FALSE);
                if (GetLayout(fourcc, w, h, &raw, &bits, &stride, &size) == S_OK) EXPECT_GE(size, 0);
                EXPECT_GE(PixelAspectFromDisplayAspect(w, h, w, h), 0.0);
            }
}

} // namespace
