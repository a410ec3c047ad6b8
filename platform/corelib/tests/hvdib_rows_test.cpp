// The SSE2 and AVX2 builds of the 8-bit row kernels against a plain reference, on random pixels and every
// row length up to a few vector steps. Both builds are compiled into this test from their sources, so the
// build the processor would not pick is tested too.
#include "../src/hvdib_rows_sse2.cpp"
#include "../src/hvdib_rows_avx2.cpp"

#include <cpuid.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

uint8_t RoundDiv255(uint32_t x) {
    return uint8_t((x * 2 + 255) / 510);
}

void ReferencePremultiply(uint8_t* p, int n) {
    for (int i = 0; i < n; ++i, p += 4)
        for (int c = 0; c < 3; ++c) p[c] = RoundDiv255(p[c] * p[3]);
}

void ReferenceOver(int variant, uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n) {
    const bool straight = variant & 2, keep = variant & 1;
    for (int i = 0; i < n; ++i, out += 4, top += 4, bottom += 4) {
        const uint32_t a = top[3];
        uint8_t r[4];
        for (int c = 0; c < 4; ++c) {
            const uint32_t v = straight ? RoundDiv255(top[c] * (c == 3 ? 255 : a) + bottom[c] * (255 - a))
                                        : top[c] + RoundDiv255(bottom[c] * (255 - a));
            r[c] = uint8_t(v > 255 ? 255 : v);
        }
        if (keep) r[3] = out[3];
        std::copy(r, r + 4, out);
    }
}

bool HasAvx2() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27)) || !(c & (1u << 28))) return false;
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (lo & 6) == 6 && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 5));
}

void CheckKernels(const hvdib::RowKernels& k) {
    std::mt19937 random(7);
    for (int n = 0; n <= 35; ++n) {
        std::vector<uint8_t> px(size_t(n) * 4 + 4), ref, top(size_t(n) * 4 + 4), bottom(size_t(n) * 4 + 4);
        for (auto& v : px) v = uint8_t(random());
        ref = px;
        k.premultiply(px.data(), n);
        ReferencePremultiply(ref.data(), n);
        ASSERT_EQ(px, ref) << "premultiply, n = " << n;

        for (int variant = 0; variant < 4; ++variant) {
            for (auto& v : top) v = uint8_t(random());
            for (auto& v : bottom) v = uint8_t(random());
            // Valid premultiplied tops (colour at most alpha) and some extremes of alpha.
            for (int i = 0; i < n; ++i) {
                uint8_t* t = &top[size_t(i) * 4];
                if (i % 5 == 0) t[3] = 0;
                if (i % 7 == 0) t[3] = 255;
                if (!(variant & 2))
                    for (int c = 0; c < 3; ++c) t[c] = uint8_t(t[c] * t[3] / 255);
            }
            std::vector<uint8_t> out = bottom, expect = bottom;
            k.over[variant](out.data(), top.data(), out.data(), n);
            ReferenceOver(variant, expect.data(), top.data(), expect.data(), n);
            ASSERT_EQ(out, expect) << "over variant " << variant << ", n = " << n;
            // The destination as the top layer.
            out = top, expect = top;
            k.over[variant](out.data(), out.data(), bottom.data(), n);
            ReferenceOver(variant, expect.data(), expect.data(), bottom.data(), n);
            ASSERT_EQ(out, expect) << "under variant " << variant << ", n = " << n;
        }
    }
}

TEST(DibRowKernels, Sse2MatchesTheReference) {
    CheckKernels(hvdib::kRowKernelsSse2);
}

TEST(DibRowKernels, Avx2MatchesTheReference) {
    if (!HasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    CheckKernels(hvdib::kRowKernelsAvx2);
}

} // namespace
