#include "fixture.h"

namespace updatepass_flags_test {

class UpdatePassFlags : public modeltest::ProjectTest {};

// The pass consumes the edit marks that the moves and trims before it left on each event; a mark left behind
// would make the next pass treat an untouched event as just edited.
TEST_F(UpdatePassFlags, ThePassClearsEachEditMarkAndKeepsTheUserFlags) {
    struct Case {
        uint32_t flag;
        bool cleared;
    };
    const Case cases[] = {
        {0x20, true},   // start moved
        {0x40, true},   // end moved
        {0x100, true},  // changed
        {0x10, false},  // no automatic crossfade: the user's choice
        {0x200, false}, // trim mark
    };
    HVTRACK* track = AddTrack(2);
    HVEVENT* e = AddEvent(track, 0, 10 * modeltest::kSecond);
    for (const Case& c : cases) {
        e->fades.fadeFlags = c.flag;
        ASSERT_EQ(Track_UpdateSegments(track, 0, 0), S_OK);
        EXPECT_EQ(e->fades.fadeFlags & c.flag, c.cleared ? 0u : c.flag) << std::hex << "flag 0x" << c.flag;
    }
    e->fades.fadeFlags = 0x20 | 0x40 | 0x100 | 0x10;
    ASSERT_EQ(Track_UpdateSegments(track, 0, 0), S_OK);
    EXPECT_EQ(e->fades.fadeFlags & 0x170u, 0x10u);
}

} // namespace updatepass_flags_test
