// Included by hvdib_rows_sse2.cpp and hvdib_rows_avx2.cpp after each defined, for its vector type V of
// kLanes 32-bit pixels: Load, Store, And, AndNot, Or, Add16, Sub16, MulLo16, MulHi16, Srl32, Sll32, Sll16,
// AddsU8, SubsU8, Min16, Srl16, Splat32. Pixels are worked on in place as 32-bit words B | G << 8 | R << 16 | A << 24: the
// B/R and G/A byte pairs are spread into 16-bit lanes, multiplied, divided by 255 and merged back.
//
// Division by 255 with rounding to nearest: for x <= 65025, (x + 128) x 257 >> 16 equals the exact rounded
// x / 255, one add and one high multiply.

inline V Div255(V x) {
    return MulHi16(Add16(x, Splat32(0x00800080)), Splat32(0x01010101));
}

inline uint32_t Div255s(uint32_t x) {
    return ((x + 128) * 257) >> 16;
}

void PremultiplyRow(uint8_t* p, int n) {
    const V lowBytes = Splat32(0x00FF00FF);
    const V alpha255 = Splat32(0x00FF0000);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes, p += kLanes * 4) {
        const V px = Load(p);
        const V a = Srl32(px, 24);
        const V rb = Div255(MulLo16(And(px, lowBytes), Or(a, Sll32(a, 16))));
        // The alpha lane is multiplied by 255 so that it comes out unchanged.
        const V ga = Div255(MulLo16(And(Srl32(px, 8), lowBytes), Or(a, alpha255)));
        Store(p, Or(rb, Sll16(ga, 8)));
    }
    for (; i < n; ++i, p += 4) {
        const uint32_t a = p[3];
        p[0] = uint8_t(Div255s(p[0] * a));
        p[1] = uint8_t(Div255s(p[1] * a));
        p[2] = uint8_t(Div255s(p[2] * a));
    }
}

template <bool Straight, bool KeepAlpha>
void OverRow(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int n) {
    const V lowBytes = Splat32(0x00FF00FF);
    const V alpha255 = Splat32(0x00FF0000);
    const V alphaMask = Splat32(static_cast<int>(0xFF000000u));
    const V all255 = Splat32(0x00FF00FF);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes, out += kLanes * 4, top += kLanes * 4, bottom += kLanes * 4) {
        const V t = Load(top), b = Load(bottom);
        const V a = Srl32(t, 24);
        const V a16 = Or(a, Sll32(a, 16));
        const V ia16 = Sub16(all255, a16);
        V rb = MulLo16(And(b, lowBytes), ia16);
        V ga = MulLo16(And(Srl32(b, 8), lowBytes), ia16);
        V r;
        if (Straight) {
            // Colour lanes weigh the top by its alpha, the alpha lane by 255: one rounding for the sum.
            rb = Div255(Add16(rb, MulLo16(And(t, lowBytes), a16)));
            ga = Div255(Add16(ga, MulLo16(And(Srl32(t, 8), lowBytes), Or(a, alpha255))));
            r = Or(rb, Sll16(ga, 8));
        } else {
            r = AddsU8(t, Or(Div255(rb), Sll16(Div255(ga), 8)));
        }
        if (KeepAlpha) r = Or(AndNot(alphaMask, r), And(alphaMask, Load(out)));
        Store(out, r);
    }
    for (; i < n; ++i, out += 4, top += 4, bottom += 4) {
        const uint32_t a = top[3], ia = 255 - a;
        const uint8_t keep = out[3];
        uint8_t r[4];
        for (int c = 0; c < 4; ++c) {
            uint32_t v;
            if (Straight)
                v = Div255s(top[c] * (c == 3 ? 255 : a) + bottom[c] * ia);
            else
                v = top[c] + Div255s(bottom[c] * ia);
            r[c] = uint8_t(v > 255 ? 255 : v);
        }
        if (KeepAlpha) r[3] = keep;
        out[0] = r[0], out[1] = r[1], out[2] = r[2], out[3] = r[3];
    }
}

// One pixel of CompositeRow, the reference of the vector lanes.
template <int Op> inline void CompositePixel(uint8_t* d, const uint8_t* s, int weight) {
    uint32_t t[4];
    for (int c = 0; c < 4; ++c) t[c] = weight == 256 ? s[c] : (s[c] * uint32_t(weight) + 128) >> 8;
    const uint32_t ia = 255 - t[3];
    const uint32_t alpha = t[3] + Div255s(d[3] * ia);
    for (int c = 0; c < 3; ++c) {
        uint32_t v;
        if (Op == 0) {
            v = t[c] + Div255s(d[c] * ia);
        } else if (Op == 1) {
            v = d[c] + t[c];
        } else if (Op == 2) {
            v = d[c] > t[c] ? d[c] - t[c] : 0;
        } else {
            const uint32_t m = t[c] + ia;
            v = Div255s(d[c] * (m > 255 ? 255 : m));
        }
        d[c] = uint8_t(v > 255 ? 255 : v);
    }
    d[3] = Op == 3 ? d[3] : uint8_t(alpha > 255 ? 255 : alpha);
}

template <int Op> void CompositeRow(uint8_t* d, const uint8_t* s, int n, int weight) {
    const V lowBytes = Splat32(0x00FF00FF);
    const V all255 = Splat32(0x00FF00FF);
    const V alphaMask = Splat32(static_cast<int>(0xFF000000u));
    const V w16 = Splat32(weight | weight << 16);
    const V half = Splat32(0x00800080);
    int i = 0;
    for (; i + kLanes <= n; i += kLanes, d += kLanes * 4, s += kLanes * 4) {
        V t = Load(s);
        const V b = Load(d);
        if (weight != 256) {
            const V trb = Srl16(Add16(MulLo16(And(t, lowBytes), w16), half), 8);
            const V tga = Srl16(Add16(MulLo16(And(Srl32(t, 8), lowBytes), w16), half), 8);
            t = Or(trb, Sll16(tga, 8));
        }
        const V a = Srl32(t, 24);
        const V ia16 = Sub16(all255, Or(a, Sll32(a, 16)));
        const V brb = And(b, lowBytes), bga = And(Srl32(b, 8), lowBytes);
        V r;
        if (Op == 3) {
            const V mrb = Min16(Add16(And(t, lowBytes), ia16), all255);
            const V mga = Min16(Add16(And(Srl32(t, 8), lowBytes), ia16), all255);
            r = Or(Div255(MulLo16(brb, mrb)), Sll16(Div255(MulLo16(bga, mga)), 8));
        } else {
            const V over = AddsU8(t, Or(Div255(MulLo16(brb, ia16)), Sll16(Div255(MulLo16(bga, ia16)), 8)));
            if (Op == 0)
                r = over;
            else if (Op == 1)
                r = Or(AndNot(alphaMask, AddsU8(b, t)), And(alphaMask, over));
            else
                r = Or(AndNot(alphaMask, SubsU8(b, t)), And(alphaMask, over));
        }
        Store(d, r);
    }
    for (; i < n; ++i, d += 4, s += 4) CompositePixel<Op>(d, s, weight);
}
