#include "media/mpool/tests/wav_writer.h"

#include <windows.h>

#include <cmath>
#include <cstring>

namespace {
void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutId(std::vector<uint8_t>& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}
} // namespace

int16_t ToneSample(int64_t frame, int channel, int rate) {
    double freq = 440.0 * (channel + 1);
    double amplitude = 0.5 + 0.1 * channel;
    return static_cast<int16_t>(
        std::lround(32767.0 * amplitude * std::sin(2 * 3.14159265358979 * freq * frame / rate)));
}

std::vector<uint8_t> MakeToneWav(int rate, int channels, int64_t frames, const std::vector<WavCue>& cues) {
    std::vector<uint8_t> b;
    PutId(b, "RIFF");
    PutLe32(b, 0);
    PutId(b, "WAVE");
    PutId(b, "fmt ");
    PutLe32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(channels));
    PutLe32(b, rate);
    PutLe32(b, rate * channels * 2);
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    PutId(b, "data");
    PutLe32(b, static_cast<uint32_t>(frames * channels * 2));
    b.reserve(b.size() + frames * channels * 2 + 1024);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) Put16(b, static_cast<uint16_t>(ToneSample(f, c, rate)));
    if (!cues.empty()) {
        PutId(b, "cue ");
        PutLe32(b, static_cast<uint32_t>(4 + 24 * cues.size()));
        PutLe32(b, static_cast<uint32_t>(cues.size()));
        for (size_t i = 0; i < cues.size(); ++i) {
            PutLe32(b, static_cast<uint32_t>(i + 1));
            PutLe32(b, cues[i].sample);
            PutId(b, "data");
            PutLe32(b, 0);
            PutLe32(b, 0);
            PutLe32(b, cues[i].sample);
        }
        std::vector<uint8_t> adtl;
        PutId(adtl, "adtl");
        for (size_t i = 0; i < cues.size(); ++i) {
            std::string name;
            for (wchar_t ch : cues[i].name) name.push_back(static_cast<char>(ch));
            name.push_back(0);
            PutId(adtl, "labl");
            PutLe32(adtl, static_cast<uint32_t>(4 + name.size()));
            PutLe32(adtl, static_cast<uint32_t>(i + 1));
            adtl.insert(adtl.end(), name.begin(), name.end());
            if (name.size() & 1) adtl.push_back(0);
            if (cues[i].length) {
                PutId(adtl, "ltxt");
                PutLe32(adtl, 20);
                PutLe32(adtl, static_cast<uint32_t>(i + 1));
                PutLe32(adtl, cues[i].length);
                PutId(adtl, "rgn ");
                PutLe32(adtl, 0);
                PutLe32(adtl, 0);
            }
        }
        PutId(b, "LIST");
        PutLe32(b, static_cast<uint32_t>(adtl.size()));
        b.insert(b.end(), adtl.begin(), adtl.end());
    }
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

bool WriteBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(file);
    return ok;
}

std::wstring TestFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder =
        std::wstring(temp) + L"mpool_" + name + L"_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}
