#include "video2/render/imagepool/framekey.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

uint32_t Sha1Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

constexpr uint32_t kSha1Initial[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

} // namespace

CSHA1::CSHA1() {
    std::memcpy(state_, kSha1Initial, sizeof(state_));
}

HRESULT CSHA1::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHash)) {
        *out = static_cast<IHash*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CSHA1::AddRef() {
    return ULONG(InterlockedIncrement(&refs_));
}

ULONG CSHA1::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return ULONG(n);
}

void CSHA1::Block(const uint8_t* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    for (int i = 16; i < 80; ++i) w[i] = Sha1Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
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
        const uint32_t t = Sha1Rotl(a, 5) + f + e + k + w[i];
        e = d, d = c, c = Sha1Rotl(b, 30), b = a, a = t;
    }
    state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d, state_[4] += e;
}

void CSHA1::CopyFrom(IHash* other) {
    if (!other) {
        std::memcpy(state_, kSha1Initial, sizeof(state_));
        bitsLow_ = bitsHigh_ = 0;
        buffered_ = 0;
        std::memset(buffer_, 0, sizeof(buffer_));
        finalised_ = corrupted_ = 0;
        return;
    }
    // Keys of this program are all CSHA1; another implementation is taken over through its digest.
    if (auto* sha = dynamic_cast<CSHA1*>(other)) {
        if (sha == this) return;
        std::memcpy(state_, sha->state_, sizeof(state_));
        bitsLow_ = sha->bitsLow_, bitsHigh_ = sha->bitsHigh_;
        buffered_ = sha->buffered_;
        std::memcpy(buffer_, sha->buffer_, sizeof(buffer_));
        finalised_ = sha->finalised_, corrupted_ = sha->corrupted_;
        return;
    }
    CopyFrom(nullptr);
    UpdateFromHash(other);
}

void CSHA1::Update(const void* data, int32_t length) {
    if (length <= 0 || !data || corrupted_) return;
    if (finalised_) {
        corrupted_ = 1;
        return;
    }
    const uint32_t addLow = uint32_t(length) << 3;
    const uint32_t before = bitsLow_;
    bitsLow_ += addLow;
    const uint32_t carry = (bitsLow_ < before ? 1u : 0u) + (uint32_t(length) >> 29);
    if (bitsHigh_ + carry < bitsHigh_) {
        corrupted_ = 1;
        return;
    }
    bitsHigh_ += carry;
    const auto* p = static_cast<const uint8_t*>(data);
    while (length > 0) {
        const int32_t n = length < 64 - buffered_ ? length : 64 - buffered_;
        std::memcpy(buffer_ + buffered_, p, size_t(n));
        buffered_ += n, p += n, length -= n;
        if (buffered_ == 64) Block(buffer_), buffered_ = 0;
    }
}

void CSHA1::Finalise() {
    uint8_t tail[8];
    for (int i = 0; i < 4; ++i) tail[i] = uint8_t(bitsHigh_ >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) tail[4 + i] = uint8_t(bitsLow_ >> (24 - 8 * i));
    buffer_[buffered_++] = 0x80;
    if (buffered_ > 56) {
        std::memset(buffer_ + buffered_, 0, size_t(64 - buffered_));
        Block(buffer_);
        buffered_ = 0;
    }
    std::memset(buffer_ + buffered_, 0, size_t(56 - buffered_));
    std::memcpy(buffer_ + 56, tail, 8);
    Block(buffer_);
    buffered_ = 0;
    std::memset(buffer_, 0, sizeof(buffer_));
    // The digest is the chaining words in SHA-1's byte order; keep them so in memory.
    for (uint32_t& w : state_)
        w = (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
    finalised_ = 1;
}

int32_t CSHA1::IsOpen() {
    return finalised_ ? 0 : 1;
}

const uint8_t* CSHA1::GetDigest(int32_t* length) {
    if (!finalised_ && !corrupted_) Finalise();
    if (length) *length = 20;
    return reinterpret_cast<const uint8_t*>(state_);
}

void CSHA1::Reopen() {
    if (!finalised_) return;
    // Go on from the digest as the chaining value: the words back into their working order.
    for (uint32_t& w : state_)
        w = (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24);
    finalised_ = 0;
}

void CSHA1::UpdateFromHash(IHash* other) {
    if (!other) return;
    int32_t n = 0;
    const uint8_t* digest = other->GetDigest(&n);
    if (digest && n > 0) Update(digest, n);
}

int32_t CSHA1::Compare(IHash* other) {
    if (!other) return 1;
    int32_t n = 0;
    const uint8_t* digest = other->GetDigest(&n);
    if (!digest || n != 20) return 1;
    return std::memcmp(digest, state_, 20) == 0 ? 0 : 1;
}

void CSHA1::Format(wchar_t* text) {
    if (!text) return;
    uint32_t sum = 0;
    for (int32_t i = 0; i < buffered_; ++i) sum += buffer_[i];
    std::swprintf(text, 64, L"[%08x][%08x][%08x][%08x][%08x]<%08x>", state_[0], state_[1], state_[2], state_[3],
                  state_[4], sum);
}

IHash* HvHash_CreateSHA1() {
    return new (std::nothrow) CSHA1;
}
