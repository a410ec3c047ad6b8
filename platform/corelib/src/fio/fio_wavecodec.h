// Coded audio of wave files that the reader decodes itself into 16-bit PCM: G.711 A-law and µ-law, and IMA
// ADPCM.
#pragma once
#include "fio_internal.h"

namespace fio {

constexpr int kImaMaxChannels = 8;

struct WaveCoding {
    enum Kind { None, ALaw, MuLaw, ImaAdpcm } kind = None;
    const wchar_t* name = L"";
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;      // bytes of one coded block
    int samplesPerBlock = 0; // frames one full block holds
};

// The coding of a wave format chunk: S_OK for one decoded here, HV_E_NOCODEC for any other coding,
// HV_E_MALFORMED for a damaged chunk of a coding decoded here.
HRESULT WaveCoding_Check(const std::vector<uint8_t>& fmt, WaveCoding* coding);
// The frames the data holds, cut to the fact chunk's count when it has one (factFrames -1: none).
int64_t WaveCoding_Frames(const WaveCoding& coding, uint64_t dataBytes, int64_t factFrames);
// A source of 16-bit PCM frames over the coded data at offset.
SampleSource* WaveCoding_MakeSource(const WaveCoding& coding, std::shared_ptr<File> file, uint64_t offset,
                                    uint64_t bytes);
// Frames in an IMA ADPCM block of that many bytes (0 when it cannot hold the channels' headers).
int ImaAdpcm_FramesInBlock(int bytes, int channels);

} // namespace fio
