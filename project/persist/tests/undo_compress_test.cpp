#include "project/persist/undo_compress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

enum class Kind { Zeros, OneByte, Text, Records, Dictionary, Random };

const char* Name(Kind k) {
    switch (k) {
        case Kind::Zeros:
            return "zeros";
        case Kind::OneByte:
            return "one byte";
        case Kind::Text:
            return "text";
        case Kind::Records:
            return "records";
        case Kind::Dictionary:
            return "dictionary";
        default:
            return "random";
    }
}

Bytes Payload(Kind kind, size_t size, unsigned seed) {
    Bytes b(size);
    std::mt19937 random(seed);
    const std::string text = "Track 1 event at 00:00:01.000, take \"Guitar\", gain 0.0 dB, pan centre. ";
    Bytes words[8];
    for (Bytes& w : words) {
        w.resize(5 + random() % 40);
        for (uint8_t& c : w) c = static_cast<uint8_t>(random());
    }
    for (size_t i = 0; i < size;) {
        switch (kind) {
            case Kind::Zeros:
                b[i++] = 0;
                break;
            case Kind::OneByte:
                b[i++] = 0xA7;
                break;
            case Kind::Text:
                b[i] = static_cast<uint8_t>(text[i % text.size()]), ++i;
                break;
            case Kind::Records: {
                // 32-byte event records whose fields count up.
                uint32_t record[8] = {32, 37,         static_cast<uint32_t>(i / 32),
                                      0,  0x3F800000, 1000u * (uint32_t)(i / 32),
                                      0,  0xFFFFFFFF};
                for (size_t k = 0; k < 32 && i < size; ++k, ++i) b[i] = reinterpret_cast<uint8_t*>(record)[k];
                break;
            }
            case Kind::Dictionary: {
                const Bytes& w = words[random() % 8];
                for (size_t k = 0; k < w.size() && i < size; ++k, ++i) b[i] = w[k];
                break;
            }
            default:
                b[i++] = static_cast<uint8_t>(random());
                break;
        }
    }
    return b;
}

const Kind kKinds[] = {Kind::Zeros, Kind::OneByte, Kind::Text, Kind::Records, Kind::Dictionary, Kind::Random};
const size_t kSizes[] = {1,    2,     3,     15,    16,    17,    18,    19,    100,    4095,   4096,
                         4097, 16383, 16384, 16385, 32768, 32769, 50000, 65536, 200000, 1000003};

// Compresses and expands; E_FAIL (payload does not shrink) is an answer, never a wrong result.
HRESULT RoundTrip(const Bytes& in, Bytes* compressed) {
    compressed->assign(UndoCompress_Bound(in.data(), static_cast<uint32_t>(in.size())), 0);
    uint32_t n = 0;
    HRESULT hr = UndoCompress_Buffer(in.data(), static_cast<uint32_t>(in.size()), compressed->data(),
                                     static_cast<uint32_t>(compressed->size()), &n);
    if (FAILED(hr)) return hr;
    compressed->resize(n);
    Bytes out(in.size() + 64, 0xCC);
    uint32_t got = 0;
    EXPECT_EQ(
        UndoDecompress_Buffer(compressed->data(), n, out.data(), static_cast<uint32_t>(in.size()), &got),
        S_OK);
    EXPECT_EQ(got, in.size());
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    EXPECT_EQ(out[in.size()], 0xCC) << "nothing past the output";
    return hr;
}

TEST(UndoCompress, EveryKindAndSizeRoundTrips) {
    for (Kind kind : kKinds) {
        for (size_t size : kSizes) {
            SCOPED_TRACE(testing::Message() << Name(kind) << " " << size);
            Bytes in = Payload(kind, size, static_cast<unsigned>(size));
            Bytes compressed;
            HRESULT hr = RoundTrip(in, &compressed);
            if (kind == Kind::Random) {
                EXPECT_EQ(hr, E_FAIL) << "random bytes never shrink";
            } else if (size >= 4095) {
                ASSERT_EQ(hr, S_OK);
                EXPECT_LT(compressed.size(), in.size() / 2);
            }
        }
    }
}

TEST(UndoCompress, EveryBlockRoundTripsOnItsOwn) {
    std::vector<uint8_t> encoded(UNDO_COMPRESS_BLOCK + 16), decoded(UNDO_COMPRESS_BLOCK);
    for (Kind kind : kKinds) {
        for (size_t size : kSizes) {
            if (size > UNDO_COMPRESS_BLOCK) continue;
            Bytes in = Payload(kind, size, 7);
            uint16_t n = UndoCompress_Block(in.data(), encoded.data(), static_cast<uint16_t>(size));
            ASSERT_GT(n, 0) << Name(kind) << " " << size;
            EXPECT_LE(n, size + 1);
            if (kind == Kind::Random) {
                EXPECT_EQ(encoded[0], 0x80) << size;
            }
            uint16_t m = UndoDecompress_Block(encoded.data(), decoded.data(), n, UNDO_COMPRESS_BLOCK);
            ASSERT_EQ(m, size) << Name(kind) << " " << size;
            EXPECT_TRUE(std::equal(in.begin(), in.end(), decoded.begin()));
        }
    }
}

Bytes Encode(const std::string& text) {
    Bytes out(text.size() + 16);
    uint16_t n = UndoCompress_Block(text.data(), out.data(), static_cast<uint16_t>(text.size()));
    out.resize(n);
    return out;
}

TEST(UndoCompress, BlockBytesOfRunsCopiesAndStores) {
    // 20 equal bytes: one run item (0, 20 - 16 as big-endian, the byte) under control word 0x8000.
    EXPECT_EQ(Encode(std::string(20, 'A')), (Bytes{0x40, 0x00, 0x80, 0x00, 0x00, 0x00, 0x04, 0x41}));
    // Three literals, then a copy of 6 bytes from 3 back: v = 3 << 4 | (6 - 3).
    EXPECT_EQ(Encode("abcabcabc"), (Bytes{0x40, 0x00, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33}));
    // An overlapping copy from 1 back repeats the byte as it is written.
    EXPECT_EQ(Encode("abbbbbbbbbb"), (Bytes{0x40, 0x00, 0x20, 0x00, 'a', 'b', 0x00, 0x16}));
    // Too short to shrink: stored.
    EXPECT_EQ(Encode("abc"), (Bytes{0x80, 'a', 'b', 'c'}));
    // 4095 is the longest run; one more byte starts a new item.
    Bytes longRun = Encode(std::string(4096, 'z'));
    EXPECT_EQ(Bytes(longRun.begin(), longRun.begin() + 8),
              (Bytes{0x40, 0x00, 0x80, 0x00, 0x00, 0x0F, 0xEF, 'z'}));

    uint8_t out[32];
    Bytes overlap = {0x40, 0x00, 0x20, 0x00, 'a', 'b', 0x00, 0x16};
    ASSERT_EQ(UndoDecompress_Block(overlap.data(), out, 8, 32), 11);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 11), "abbbbbbbbbb");
}

TEST(UndoCompress, BuffersAreCutIntoBlocksOf16K) {
    for (size_t size : {size_t{16384}, size_t{16385}}) {
        Bytes in(size, 0);
        Bytes out(size + 256);
        uint32_t n = 0;
        ASSERT_EQ(UndoCompress_Buffer(in.data(), static_cast<uint32_t>(size), out.data(),
                                      static_cast<uint32_t>(out.size()), &n),
                  S_OK);
        uint32_t first = out[0] | (out[1] << 8);
        ASSERT_LE(2 + first, n);
        if (size == 16384) {
            EXPECT_EQ(n, 2 + first) << "one block";
        } else {
            ASSERT_EQ(n, 2 + first + 2 + 2) << "a second block of one stored byte";
            EXPECT_EQ(out[2 + first], 2);
            EXPECT_EQ(out[2 + first + 1], 0);
            EXPECT_EQ(out[2 + first + 2], 0x80);
            EXPECT_EQ(out[2 + first + 3], 0x00);
        }
    }
}

TEST(UndoCompress, ArgumentsAndEmptyInput) {
    uint8_t in[4] = {}, out[300];
    uint32_t n = 99;
    EXPECT_EQ(UndoCompress_Bound(in, 1000), 1256u);
    EXPECT_EQ(UndoCompress_Buffer(in, 0, out, 256, &n), S_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(UndoCompress_Buffer(in, 4, out, 259, &n), E_INVALIDARG) << "room below length + 256";
    EXPECT_EQ(UndoCompress_Buffer(nullptr, 4, out, 300, &n), E_INVALIDARG);
    EXPECT_EQ(UndoCompress_Buffer(in, 4, nullptr, 300, &n), E_INVALIDARG);
    EXPECT_EQ(UndoCompress_Buffer(in, 4, out, 300, nullptr), E_INVALIDARG);
    EXPECT_EQ(UndoDecompress_Buffer(nullptr, 4, out, 300, &n), E_INVALIDARG);
    EXPECT_EQ(UndoDecompress_Buffer(in, 0, out, 300, &n), S_OK);
    EXPECT_EQ(n, 0u);
}

TEST(UndoCompress, DamagedPayloadsAreRefused) {
    Bytes in = Payload(Kind::Records, 40000, 3);
    Bytes good;
    ASSERT_EQ(RoundTrip(in, &good), S_OK);
    uint32_t first = good[0] | (good[1] << 8);

    struct Case {
        const char* name;
        Bytes payload;
        uint32_t capacity;
    };
    auto edit = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    std::vector<Case> cases = {
        {"cut inside a length", Bytes(good.begin(), good.begin() + 1), 40000},
        {"cut inside a block", Bytes(good.begin(), good.begin() + 2 + first / 2), 40000},
        {"block length zero", edit(0, 0), 40000},
        {"block length past the end", edit(1, 0xFF), 40000},
        {"unknown flag", edit(2, 0x41), 40000},
        {"output larger than the room", good, 39999},
        {"no room at all", good, 0},
        {"stored block without bytes", Bytes{1, 0, 0x80}, 100},
        {"copy from before the output", Bytes{6, 0, 0x40, 0, 0x80, 0x00, 0x01, 0x00}, 100},
        {"run longer than a block allows", Bytes{8, 0, 0x40, 0, 0x80, 0x00, 0x00, 0x0F, 0xFF, 'x'}, 100000},
        {"run item cut", Bytes{7, 0, 0x40, 0, 0x80, 0x00, 0x00, 0x00, 0x04}, 100},
        {"copy item cut", Bytes{5, 0, 0x40, 0, 0x80, 0x00, 0x10}, 100},
        {"compressed block too short", Bytes{4, 0, 0x40, 0, 0, 0}, 100},
    };
    for (const Case& c : cases) {
        Bytes out(c.capacity + 64, 0xCC);
        uint32_t n = 77;
        EXPECT_EQ(UndoDecompress_Buffer(c.payload.data(), static_cast<uint32_t>(c.payload.size()), out.data(),
                                        c.capacity, &n),
                  E_FAIL)
            << c.name;
        EXPECT_EQ(n, 0u) << c.name;
        for (size_t i = c.capacity; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xCC) << c.name << ": wrote past the room";
    }

    // Random damage: any answer but a write past the room or a crash.
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        Bytes b = good;
        for (int e = 0; e < 1 + round % 5; ++e) b[random() % b.size()] = static_cast<uint8_t>(random());
        Bytes out(in.size() + 64, 0xCC);
        uint32_t n;
        UndoDecompress_Buffer(b.data(), static_cast<uint32_t>(b.size()), out.data(),
                              static_cast<uint32_t>(in.size()), &n);
        for (size_t i = in.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << "round " << round;
    }
}

} // namespace
