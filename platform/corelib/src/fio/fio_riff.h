// Walking the chunks of RIFF-style files with bounds taken from the file, never from the chunk sizes alone.
#pragma once
#include "fio_internal.h"

#include <functional>

namespace fio {

struct RiffChunk {
    uint32_t id;
    uint64_t header;  // offset of the chunk header
    uint64_t data;    // offset of the chunk data
    uint64_t size;    // declared data size
    uint64_t present; // bytes of the data that the file really holds
    uint64_t next;    // offset of the following chunk (data padded to even)
};

// Resolves a 32-bit size of 0xFFFFFFFF (RF64); returns false when it cannot.
using RiffSizeLookup = std::function<bool(uint32_t id, uint64_t* size)>;

// Calls visit for each chunk header that fits in [begin, end). visit returns false to stop. Fails with
// HV_E_MALFORMED after an absurd number of chunks.
HRESULT WalkRiff(const File& file, uint64_t begin, uint64_t end, const RiffSizeLookup& lookup,
                 const std::function<bool(const RiffChunk&)>& visit);

// The same over the chunks of a Wave64 file: 16-byte GUID identities and 64-bit sizes that count the 24-byte
// header, data padded to 8 bytes. Chunks of the wave family ("fmt ", "data", "fact", "cue ", "bext", "list",
// ...) get the four-character id their GUID begins with; any other chunk id 0.
HRESULT WalkWave64(const File& file, uint64_t begin, uint64_t end,
                   const std::function<bool(const RiffChunk&)>& visit);
// True when the leading bytes are those of a Wave64 file.
bool IsWave64(const uint8_t* head, size_t bytes);

// Reads a whole chunk of at most limit bytes; HV_E_MALFORMED when it is larger or not all there.
HRESULT ReadChunk(const File& file, const RiffChunk& c, uint64_t limit, std::vector<uint8_t>* out);

// Checks a wave format chunk of uncompressed audio: HV_E_NOCODEC for a coded format, HV_E_MALFORMED for
// a damaged one.
HRESULT CheckPcmFormat(const std::vector<uint8_t>& fmt, _hvwaveformat* w);

} // namespace fio
