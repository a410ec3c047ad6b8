// A small AVI for the tests: kFrames frames of kW x kH 24-bit pictures at kFps and 16-bit mono audio at
// kRate, interleaved, with an idx1 index. Every byte of a picture and every sample is known.
#pragma once
#include <cstdint>
#include <vector>

namespace testavi {

constexpr int kW = 8, kH = 8, kFrames = 5, kFps = 25, kRate = 8000, kSamplesPerFrame = kRate / kFps;

inline uint8_t Pixel(int frame, int i) {
    return static_cast<uint8_t>(frame * 31 + i * 7);
}
inline int16_t Sample(int i) {
    return static_cast<int16_t>(i * 37 - 20000);
}

std::vector<uint8_t> MakeAvi();

} // namespace testavi
