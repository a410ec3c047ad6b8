// Media frames drawn into bitmaps of other sizes: a reduced read, letterboxing in the background colour, an
// event without a take, and the error colour.
#include "render_fixture.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvreadif.h"
#include "video2/render/displayframe.h"
#include "video2/render/slicebuild/mediaframe.h"


namespace rendertest {
namespace mediaframe_test {

struct Dib {
    BITMAPINFOHEADER* header = nullptr;
    Dib(int w, int h) { HvDibAlloc(&header, 28, w, h); }
    ~Dib() { HvDibFree(header); }
    uint8_t* At(int x, int yFromTop) {
        auto* bits = static_cast<uint8_t*>(HvDibGetBits(header));
        return bits + ptrdiff_t(header->biHeight - 1 - yFromTop) * HvDibRowBytes(header) + x * 4;
    }
};

TEST(DisplayImageRect, LetterboxAndPillarbox) {
    const RECT wide = HvDisplay_ImageRect(160, 160, 1.0, 16.0 / 9.0);
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.top, 35);
    EXPECT_EQ(wide.bottom, 125);
    const RECT narrow = HvDisplay_ImageRect(1920, 1080, 1.0, 4.0 / 3.0);
    EXPECT_EQ(narrow.left, 240);
    EXPECT_EQ(narrow.right, 1680);
}

class MediaFrames : public RenderTest {};

TEST_F(MediaFrames, AFrameLetterboxedIntoASquareBitmap) {
    HVMEDIA* bars = OpenMedia(TestMedia().avi2);
    ASSERT_NE(bars, nullptr);
    HVEVENT* event = AddEvent(AddVideoTrack(), bars, 0, 10 * kFrame);
    Dib dib(64, 64);
    ASSERT_EQ(HvVideo_DrawMediaFrameToDib(event, 2, dib.header, nullptr, 1.0, -1, 3, 0), 0);
    EXPECT_EQ(dib.At(32, 2)[0], 0) << "the black band above";
    EXPECT_EQ(dib.At(32, 2)[3], 255);
    const Picture source = ReadSource(bars, 2);
    const uint8_t* mid = dib.At(2, 32);
    const uint8_t* expected = source.at(4, source.height / 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(mid[c], expected[c], 24) << "the picture at half size";
    EXPECT_EQ(HvVideo_DrawMediaFrameToDib(event, -1, dib.header, nullptr, 1.0, -1, 3, 0), 1) << "error colour";
    EXPECT_EQ(HvVideo_DrawMediaFrameToDib(event, 2, dib.header, nullptr, 1.0, 0, 3, 0), E_NOTIMPL);
    HVEVENT* empty = nullptr;
    ASSERT_EQ(Project_AddEventToTrack(&empty, project, AddVideoTrack(), 0, kFrame), S_OK);
    empty->video.colors[0][0] = 1.0f, empty->video.colors[0][3] = 1.0f; // red
    EXPECT_EQ(HvVideo_DrawMediaFrameToDib(empty, 0, dib.header, nullptr, 1.0, -1, 3, 0), 0);
    EXPECT_EQ(dib.At(10, 10)[2], 255) << "the event's own colour";
}

} // namespace mediaframe_test
} // namespace rendertest
