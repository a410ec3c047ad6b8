// The audio engine tests' rig: the engine host and the transport with its host mixer, started once for the
// test program as start-up starts them; a current project per test with audio tracks on float WAV files; and
// the mix read back through the engine mixer's own offline render path.
#pragma once
#include "project/project.h"
#include "project/track.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct HVMEDIA;
struct HVEVENT;

namespace engine_rig {

constexpr int kRate = 48000;
constexpr int64_t kSecond = 10000000;

// The nanotime of a sample position at 48 kHz; the engine rounds it back to the same sample.
inline int64_t SampleTime(int64_t sample) {
    return sample * kSecond / kRate;
}

// A fresh folder for one test's files under the temporary folder.
std::wstring TestFolder(const wchar_t* name);
// Writes an IEEE float WAV of interleaved samples.
bool WriteFloatWav(const std::wstring& path, int rate, int channels, const std::vector<float>& samples);

// The engine host, the transport and the host mixer of the test program (started on first use, stopped at
// exit), with the device of the default driver opened and started.
void StartEngine();
bool EngineStarted();

class EngineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An audio track (appended).
    HVTRACK* AddAudioTrack();
    // A media file of interleaved stereo (or mono) float samples at 48 kHz.
    HVMEDIA* AddMedia(const std::vector<float>& samples, int channels = 2);
    // An event at a sample position for a number of samples, playing its media from a sample offset.
    HVEVENT* AddEvent(HVTRACK* track, HVMEDIA* media, int64_t startSample, int64_t lengthSamples,
                      int64_t offsetSample = 0);
    // Segments and the project's length, as the edit that made the events leaves them.
    void Update();
    // The mix from a sample position, as the engine renders it offline: interleaved stereo floats; reads of
    // `block` frames at a time.
    std::vector<float> Render(int64_t startSample, int64_t frames, int block = 256);

    HVPROJECT* project = nullptr;
    std::wstring folder;

private:
    std::vector<HVMEDIA*> media_;
    int files_ = 0;
};

// Stereo frames where every left sample is l(f) and every right r(f).
template <typename L, typename R>
std::vector<float> Stereo(int64_t frames, L l, R r) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int64_t f = 0; f < frames; ++f) {
        out[2 * f] = l(f);
        out[2 * f + 1] = r(f);
    }
    return out;
}

} // namespace engine_rig
