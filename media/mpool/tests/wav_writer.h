// Writes small WAV files for the tests: tones with known samples, optional cue markers and regions, and
// damaged variants.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WavCue {
    uint32_t sample;
    uint32_t length; // 0: a marker; else a region of that many samples
    std::wstring name;
};

// 16-bit PCM: sample of frame f, channel c.
int16_t ToneSample(int64_t frame, int channel, int rate);
// The bytes of a WAV file of `frames` tone frames.
std::vector<uint8_t> MakeToneWav(int rate, int channels, int64_t frames,
                                 const std::vector<WavCue>& cues = {});
bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
// A fresh folder for one test's files.
std::wstring TestFolder(const wchar_t* name);
