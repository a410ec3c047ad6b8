#include "fio_mp3info.h"

#include "fio_internal.h"

#include <cstring>

namespace fio {
namespace {

// Where the first frame starts: after an ID3v2 tag, if any.
uint64_t FirstFrame(const File& f) {
    uint8_t h[10];
    size_t got = 0;
    if (FAILED(f.ReadSome(0, h, sizeof h, &got)) || got < 10 || memcmp(h, "ID3", 3) != 0) return 0;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return 0; // not a sync-safe size
    const uint64_t size = uint64_t(h[6]) << 21 | uint64_t(h[7]) << 14 | uint64_t(h[8]) << 7 | h[9];
    return 10 + size + ((h[5] & 0x10) ? 10 : 0); // a footer follows the tag when flagged
}

} // namespace

bool ReadMp3Gapless(const File& file, Mp3Gapless* out) {
    *out = Mp3Gapless{};
    const uint64_t at = FirstFrame(file);
    uint8_t b[4 + 32 + 120 + 36];
    size_t got = 0;
    if (FAILED(file.ReadSome(at, b, sizeof b, &got)) || got < 4) return false;
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0) return false;
    const int version = (b[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (b[1] >> 1) & 3;   // 1 Layer III
    if (version == 1 || layer != 1) return false;
    const bool mono = ((b[3] >> 6) & 3) == 3;
    // The tag sits where the side information of the frame would be.
    const size_t tag = 4 + (version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (got < tag + 8) return false;
    if (memcmp(b + tag, "Xing", 4) != 0 && memcmp(b + tag, "Info", 4) != 0) return false;
    const uint32_t flags = Be32(b + tag + 4);
    size_t p = tag + 8;
    if (!(flags & 1) || got < p + 4) return false; // no frame count: the length cannot be known from here
    out->frames = Be32(b + p);
    out->frameSamples = version == 3 ? 1152 : 576;
    p += 4;
    if (flags & 2) p += 4;   // byte count
    if (flags & 4) p += 100; // seek table
    if (flags & 8) p += 4;   // quality
    // The LAME extension: a 9-byte encoder name, then the delay and padding as two 12-bit numbers at +21.
    if (got >= p + 24) {
        const uint8_t* d = b + p + 21;
        out->delay = uint32_t(d[0]) << 4 | d[1] >> 4;
        out->padding = uint32_t(d[1] & 0x0F) << 8 | d[2];
        const int64_t total = out->frames * out->frameSamples;
        out->hasDelay = (out->delay || out->padding) && int64_t(out->delay) + out->padding < total;
        if (!out->hasDelay) out->delay = out->padding = 0;
    }
    return out->frames > 0;
}

} // namespace fio
