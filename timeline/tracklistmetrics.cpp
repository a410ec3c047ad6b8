#include "timeline/tracklistmetrics.h"

#include "hvcore/hvuifont.h"

namespace {

// The smallest header the group header's own layout (name, mute and solo buttons) needs.
constexpr uint32_t kHeaderLayoutMinimum = 16;
constexpr uint32_t kLeast = 23;

} // namespace

uint32_t TrackList_GetGroupHeaderHeight(uint32_t desired) {
    uint32_t height = desired;
    SIZE font = {};
    if (HvGetUIFontSize(HVUIFONT_STANDARD, &font) && font.cy > 0 && static_cast<uint32_t>(font.cy) + 8 > height)
        height = static_cast<uint32_t>(font.cy) + 8;
    if (kHeaderLayoutMinimum + 6 > height) height = kHeaderLayoutMinimum + 6;
    return height < kLeast ? kLeast : height;
}
