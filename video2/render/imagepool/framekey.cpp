#include "video2/render/imagepool/framekey.h"

#include <cstring>

namespace {

uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

CSHA1::CSHA1() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void CSHA1::Block(const uint8_t* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i) w[i] = uint32_t(p[4 * i]) << 24 | p[4 * i + 1] << 16 | p[4 * i + 2] << 8 | p[4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20)
            f = (b & c) | (~b & d), k = 0x5A827999;
        else if (i < 40)
            f = b ^ c ^ d, k = 0x6ED9EBA1;
        else if (i < 60)
            f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
        else
            f = b ^ c ^ d, k = 0xCA62C1D6;
        const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d, d = c, c = Rotl(b, 30), b = a, a = t;
    }
    state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d, state_[4] += e;
}

void CSHA1::Update(const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    size_t used = size_t(length_ % 64);
    length_ += length;
    while (length) {
        const size_t n = length < 64 - used ? length : 64 - used;
        std::memcpy(buffer_ + used, p, n);
        used += n, p += n, length -= n;
        if (used == 64) Block(buffer_), used = 0;
    }
}

void CSHA1::GetDigest(uint8_t digest[20]) const {
    CSHA1 copy = *this;
    const uint64_t bits = length_ * 8;
    const uint8_t one = 0x80, zero = 0;
    copy.Update(&one, 1);
    while (copy.length_ % 64 != 56) copy.Update(&zero, 1);
    uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (56 - 8 * i));
    copy.Update(tail, 8);
    for (int i = 0; i < 20; ++i) digest[i] = uint8_t(copy.state_[i / 4] >> (24 - 8 * (i % 4)));
}

bool CSHA1::IsEqual(const IHash* other) const {
    if (!other) return false;
    uint8_t a[20], b[20];
    GetDigest(a);
    other->GetDigest(b);
    return std::memcmp(a, b, 20) == 0;
}

void CSHA1::CopyFrom(const IHash* other) {
    if (const auto* sha = dynamic_cast<const CSHA1*>(other)) *this = *sha;
}
