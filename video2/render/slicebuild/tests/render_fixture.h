// A project rendered through the frame render driver from real media files that ffmpeg makes at test time,
// and the hand-written reference compositing the render is compared with.
#pragma once
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "project/videoformat.h"
#include "shell/services/appflags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rendertest {

constexpr int kWidth = 128, kHeight = 72;
constexpr double kFps = 25.0;
constexpr int64_t kFrame = 400000; // one frame at 25 fps in nanotime

// Bottom-up BGRA pixels of one frame.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    uint8_t* at(int x, int y) { return &px[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * width + x) * 4]; }
};

// The files every test renders from, made once per test program.
struct MediaFiles {
    std::wstring avi, avi2, mp4, png;
};
const MediaFiles& TestMedia();

class RenderTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HVMEDIA* OpenMedia(const std::wstring& path);
    HVTRACK* AddVideoTrack();
    HVEVENT* AddEvent(HVTRACK* track, HVMEDIA* media, int64_t start, int64_t length, int64_t offset = 0);
    // Builds the segment lists of every track (crossfades, fades).
    void Update();
    // Renders frame n of the project's output through the driver; false on failure.
    bool Render(int64_t frame, Picture* out);

    HVPROJECT* project = nullptr;

private:
    std::vector<HVMEDIA*> media_;
};

// Frame n of a media read straight through its reader as premultiplied BGRA (straight alpha prepared as
// the renderer prepares it).
Picture ReadSource(HVMEDIA* media, int64_t frame);
// The largest channel difference of two pictures, and where it is.
int MaxDifference(const Picture& a, const Picture& b, int* x = nullptr, int* y = nullptr);

// The reference compositing, written from the documented formulas.
uint8_t RefDiv255(uint32_t x);
void RefScale(Picture* p, double level);           // the layer weighed by its composite level
void RefOver(Picture* dst, const Picture& src);     // source alpha
void RefAdd(Picture* dst, const Picture& src);      // add
void RefMultiply(Picture* dst, const Picture& src); // multiply (a mask)
void RefFade(Picture* p, double opacity);           // towards transparent black
void RefCrossFade(Picture* dst, double dstWeight, const Picture& src, double srcWeight);

} // namespace rendertest
