// Included by hvdibadjust_sse2.cpp and hvdibadjust_avx2.cpp after each defined, for its vectors VI (kLanes
// 32-bit integers) and VF (kLanes floats): LoadI, StoreI, AndI, OrI, SrlI, SllI, SplatI, ToF, TruncI, SplatF,
// Add, Sub, Mul, Div, Min, Max, LessEq, Equal, Select, Gather. The kLanes pixels are taken apart into one
// vector per channel, so every lane runs AdjustPixel's operations in its order.

inline VF Level(const float* table, VF v) {
    if (!table) return v;
    const VF x = Mul(Min(Max(v, SplatF(0.0f)), SplatF(1.0f)), SplatF(float(cgraphics::kAdjustSteps)));
    // x is at most kAdjustSteps, so taking the minimum before truncating gives min(int(x), steps - 1).
    const VI i = TruncI(Min(x, SplatF(float(cgraphics::kAdjustSteps - 1))));
    const VF t0 = Gather(table, i), t1 = Gather(table + 1, i);
    return Add(t0, Mul(Sub(t1, t0), Sub(x, ToF(i))));
}

inline VI ToByteLanes(VF v) {
    v = Add(Mul(v, SplatF(255.0f)), SplatF(0.5f));
    return TruncI(Min(Max(v, SplatF(0.0f)), SplatF(255.0f)));
}

void AdjustRowVector(BYTE* dst, const BYTE* src, int n, const cgraphics::AdjustPlan& p) {
    const VI byteMask = SplatI(0xFF);
    const VF k255 = SplatF(255.0f), one = SplatF(1.0f), zero = SplatF(0.0f);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes, src += kLanes * 4, dst += kLanes * 4) {
        const VI px = LoadI(src);
        const VF alpha = ToF(SrlI(px, 24));
        VF c[4];
        for (int k = 0; k < 3; ++k) {
            const VF v = ToF(AndI(SrlI(px, 8 * k), byteMask));
            c[k] = p.premultiplied ? Select(Equal(alpha, zero), zero, Min(Div(v, alpha), one)) : Div(v, k255);
        }
        c[3] = Div(alpha, k255);
        for (int k = 0; k < 4; ++k) c[k] = Level(p.levels[k], c[k]);
        if (p.colorize) {
            const VF luma =
                Add(Add(Mul(SplatF(0.114f), c[0]), Mul(SplatF(0.587f), c[1])), Mul(SplatF(0.299f), c[2]));
            const VF dark = LessEq(luma, SplatF(0.5f));
            const VF above = Sub(Mul(SplatF(2.0f), luma), one);
            for (int k = 0; k < 3; ++k) {
                const VF target =
                    Select(dark, Mul(SplatF(p.tint2[k]), luma), Add(SplatF(p.tint[k]), Mul(SplatF(p.tintRest[k]), above)));
                c[k] = Add(c[k], Mul(Sub(target, c[k]), SplatF(p.amount)));
            }
            c[3] = Mul(c[3], SplatF(p.alphaScale));
        }
        StoreI(dst, OrI(OrI(ToByteLanes(c[0]), SllI(ToByteLanes(c[1]), 8)),
                        OrI(SllI(ToByteLanes(c[2]), 16), SllI(ToByteLanes(c[3]), 24))));
    }
    for (; i < n; ++i, src += 4, dst += 4) cgraphics::AdjustPixel(dst, src, 4, p);
}
