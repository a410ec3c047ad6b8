#include "project/persist/undo_compress.h"

#include <cstring>
#include <mutex>

namespace {

constexpr uint8_t kCompressed = 0x40;
constexpr uint8_t kStored = 0x80;
constexpr uint32_t kMaxRun = 4095;
constexpr uint32_t kMaxMatch = 18;
constexpr uint32_t kMaxDistance = 4095;

// The encoder's position table and the totals of what was compressed, one for the whole program.
std::mutex g_compressLock;
int16_t g_positions[4096];
uint64_t g_bytesIn = 0;
uint64_t g_bytesSaved = 0;

uint32_t Hash(const uint8_t* p) {
    uint32_t mixed = ((((uint32_t{p[0]} << 4) ^ p[1]) << 4) ^ p[2]);
    return ((40543u * mixed) >> 4) & 0xFFF;
}

// Caller holds g_compressLock.
uint16_t EncodeBlock(const uint8_t* in, uint8_t* out, uint32_t length) {
    for (int16_t& p : g_positions) p = -1;
    out[0] = kCompressed;
    out[1] = 0;
    uint32_t control = 0, controlAt = 2, items = 0;
    uint32_t x = 0, y = 4;
    while (x < length && y <= length) {
        if (items == 16) {
            out[controlAt] = static_cast<uint8_t>(control >> 8);
            out[controlAt + 1] = static_cast<uint8_t>(control);
            controlAt = y;
            y += 2;
            control = 0;
            items = 0;
        }
        uint32_t run = 1;
        while (x + run < length && run < kMaxRun && in[x + run] == in[x]) ++run;
        if (run >= 16) {
            out[y] = 0;
            out[y + 1] = static_cast<uint8_t>((run - 16) >> 8);
            out[y + 2] = static_cast<uint8_t>(run - 16);
            out[y + 3] = in[x];
            y += 4;
            x += run;
            control = (control << 1) | 1;
        } else {
            uint32_t match = 0, distance = 0;
            if (x + 2 < length) {
                uint32_t h = Hash(in + x);
                int32_t earlier = g_positions[h];
                g_positions[h] = static_cast<int16_t>(x);
                if (earlier >= 0 && x - static_cast<uint32_t>(earlier) <= kMaxDistance) {
                    distance = x - static_cast<uint32_t>(earlier);
                    while (match < kMaxMatch && x + match < length && in[x + match] == in[earlier + match])
                        ++match;
                }
            }
            if (match >= 3) {
                uint32_t v = (distance << 4) | (match - 3);
                out[y] = static_cast<uint8_t>(v >> 8);
                out[y + 1] = static_cast<uint8_t>(v);
                y += 2;
                x += match;
                control = (control << 1) | 1;
            } else {
                out[y++] = in[x++];
                control <<= 1;
            }
        }
        ++items;
    }
    control <<= 16 - items;
    out[controlAt] = static_cast<uint8_t>(control >> 8);
    out[controlAt + 1] = static_cast<uint8_t>(control);
    if (y > length) {
        out[0] = kStored;
        std::memcpy(out + 1, in, length);
        return static_cast<uint16_t>(length + 1);
    }
    return static_cast<uint16_t>(y);
}

uint32_t DecodeBlock(const uint8_t* in, uint8_t* out, uint32_t length, uint32_t capacity) {
    uint32_t limit = capacity < UNDO_COMPRESS_BLOCK ? capacity : UNDO_COMPRESS_BLOCK;
    if (length < 2) return 0;
    if (in[0] == kStored) {
        uint32_t n = length - 1;
        if (n > limit) return 0;
        std::memcpy(out, in + 1, n);
        return n;
    }
    if (in[0] != kCompressed || length < 5) return 0;
    uint32_t control = (uint32_t{in[2]} << 8) | in[3];
    uint32_t bits = 16, x = 4, y = 0;
    while (x < length) {
        if (bits == 0) {
            // A control word is only written when an item follows it.
            if (x + 3 > length) return 0;
            control = (uint32_t{in[x]} << 8) | in[x + 1];
            x += 2;
            bits = 16;
        }
        bool copy = control & 0x8000;
        control <<= 1;
        --bits;
        if (!copy) {
            if (y >= limit) return 0;
            out[y++] = in[x++];
            continue;
        }
        if (x + 2 > length) return 0;
        uint32_t offset = (uint32_t{in[x]} << 4) | (in[x + 1] >> 4);
        if (offset == 0) {
            if (x + 4 > length) return 0;
            uint32_t run = ((uint32_t{in[x + 1]} << 8) | in[x + 2]) + 16;
            if (run > kMaxRun || run > limit - y) return 0;
            std::memset(out + y, in[x + 3], run);
            y += run;
            x += 4;
        } else {
            uint32_t size = (in[x + 1] & 15u) + 3;
            if (offset > y || size > limit - y) return 0;
            // One byte at a time: the source may overlap the bytes being written.
            for (uint32_t k = 0; k < size; ++k) out[y + k] = out[y - offset + k];
            y += size;
            x += 2;
        }
    }
    return y;
}

} // namespace

uint32_t UndoCompress_Bound(const void*, uint32_t length) {
    return length + 256;
}

HRESULT UndoCompress_Buffer(const void* input, uint32_t length, void* output, uint32_t capacity,
                            uint32_t* outputLength) {
    if (!input || !output || !outputLength) return E_INVALIDARG;
    *outputLength = 0;
    if (length > UINT32_MAX - 256 || capacity < length + 256) return E_INVALIDARG;
    if (!length) return S_OK;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    std::lock_guard guard(g_compressLock);
    uint32_t consumed = 0, written = 0;
    while (consumed < length) {
        uint32_t n = length - consumed < UNDO_COMPRESS_BLOCK ? length - consumed : UNDO_COMPRESS_BLOCK;
        uint16_t encoded = EncodeBlock(in + consumed, out + written + 2, n);
        out[written] = static_cast<uint8_t>(encoded);
        out[written + 1] = static_cast<uint8_t>(encoded >> 8);
        written += 2 + encoded;
        consumed += n;
        if (written > consumed) return E_FAIL;
    }
    g_bytesIn += length;
    g_bytesSaved += length - written;
    *outputLength = written;
    return S_OK;
}

HRESULT UndoDecompress_Buffer(const void* input, uint32_t length, void* output, uint32_t capacity,
                              uint32_t* outputLength) {
    if (!input || !output || !outputLength) return E_INVALIDARG;
    *outputLength = 0;
    const uint8_t* in = static_cast<const uint8_t*>(input);
    uint8_t* out = static_cast<uint8_t*>(output);
    uint32_t x = 0, y = 0;
    while (x < length) {
        if (length - x < 2) return E_FAIL;
        uint32_t block = uint32_t{in[x]} | (uint32_t{in[x + 1]} << 8);
        x += 2;
        if (!block || block > length - x) return E_FAIL;
        uint32_t n = DecodeBlock(in + x, out + y, block, capacity - y);
        if (!n) return E_FAIL;
        x += block;
        y += n;
    }
    *outputLength = y;
    return S_OK;
}

uint16_t UndoCompress_Block(const void* input, void* output, uint16_t length) {
    if (!input || !output || !length || length > UNDO_COMPRESS_BLOCK) return 0;
    std::lock_guard guard(g_compressLock);
    return EncodeBlock(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), length);
}

uint16_t UndoDecompress_Block(const void* input, void* output, uint16_t length, uint32_t capacity) {
    if (!input || !output) return 0;
    return static_cast<uint16_t>(
        DecodeBlock(static_cast<const uint8_t*>(input), static_cast<uint8_t*>(output), length, capacity));
}
