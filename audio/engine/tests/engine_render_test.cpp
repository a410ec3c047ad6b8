// The mix as the engine renders it, read back through the engine mixer's offline render path and compared
// sample by sample with what the project's tracks, events, gains and pans make of known media samples.
#include "audio/engine/tests/engine_rig.h"

#include <cmath>

namespace engine_render_test {

using engine_rig::EngineTest;
using engine_rig::Stereo;

// A ramp that tells every frame apart: left (f + 1) / 65536, right -(f + 1) / 131072.
std::vector<float> Ramp(int64_t frames) {
    return Stereo(
        frames, [](int64_t f) { return static_cast<float>(f + 1) / 65536.0f; },
        [](int64_t f) { return -static_cast<float>(f + 1) / 131072.0f; });
}

class EngineRender : public EngineTest {};

TEST_F(EngineRender, OneEventPlaysItsMediaFromItsStartToItsEnd) {
    HVTRACK* track = AddAudioTrack();
    HVMEDIA* media = AddMedia(Ramp(4800));
    AddEvent(track, media, 1000, 2000);
    Update();
    const std::vector<float> mix = Render(0, 4096);
    for (int64_t f = 0; f < 4096; ++f) {
        const bool inside = f >= 1000 && f < 3000;
        const float l = inside ? static_cast<float>(f - 1000 + 1) / 65536.0f : 0.0f;
        const float r = inside ? -static_cast<float>(f - 1000 + 1) / 131072.0f : 0.0f;
        ASSERT_EQ(mix[2 * f], l) << "left at " << f;
        ASSERT_EQ(mix[2 * f + 1], r) << "right at " << f;
    }
}

} // namespace engine_render_test
