// What the first frame of an MPEG audio file says about its length: the frame count of a Xing or Info tag,
// and the encoder delay and padding of its LAME extension, so that decoded audio lines up with its source.
#pragma once
#include <cstdint>

namespace fio {

class File;

struct Mp3Gapless {
    int64_t frames = 0;        // audio frames after the tag frame
    uint32_t frameSamples = 0; // samples per frame: 1152 or 576
    uint32_t delay = 0;        // samples the encoder put before the audio
    uint32_t padding = 0;      // samples the encoder put after it
    bool hasDelay = false;     // the LAME extension was there
};

// False when the file has no such tag (then nothing is trimmed).
bool ReadMp3Gapless(const File& file, Mp3Gapless* out);

// Samples a decoder puts before the first encoded one.
constexpr uint32_t kMp3DecoderDelay = 529;

} // namespace fio
