#include "hvcore/hvsmpte.h"
#include "hvcore/hvvideo.h"

#include <gtest/gtest.h>

namespace {

HVSMPTE Tc(int type, int h, int m, int s, int f) {
    return HVSMPTE{type, h, m, s, f, 0};
}

double RateOf(int type) {
    static const double rates[] = {
        0.0, 30.0, 30000.0 / 1001.0, 25.0, 24.0, 30000.0 / 1001.0, 24000.0 / 1001.0};
    return rates[type];
}

struct CountCase {
    int type, h, m, s, f;
    DWORD count;
};

// Frame counts on both sides of the minute and ten-minute boundaries where drop frame skips labels.
const CountCase kCounts[] = {
    {2, 0, 0, 0, 0, 0},           {2, 0, 0, 59, 29, 1799},      {2, 0, 1, 0, 2, 1800},
    {2, 0, 1, 0, 3, 1801},        {2, 0, 1, 59, 29, 3597},      {2, 0, 2, 0, 2, 3598},
    {2, 0, 9, 59, 29, 17981},     {2, 0, 10, 0, 0, 17982},      {2, 0, 10, 0, 1, 17983},
    {2, 0, 11, 0, 2, 19782},      {2, 0, 19, 59, 29, 35963},    {2, 0, 20, 0, 0, 35964},
    {2, 0, 59, 59, 29, 107891},   {2, 1, 0, 0, 0, 107892},      {2, 1, 1, 0, 2, 109692},
    {2, 23, 59, 59, 29, 2589407}, {1, 0, 1, 0, 0, 1800},        {1, 23, 59, 59, 29, 2591999},
    {5, 0, 1, 0, 0, 1800},        {5, 0, 10, 0, 0, 18000},      {3, 0, 0, 1, 0, 25},
    {3, 1, 0, 0, 0, 90000},       {4, 0, 1, 0, 23, 1463},       {6, 0, 1, 0, 0, 1440},
    {0, 0, 0, 1, 50, 150},        {0, 23, 59, 59, 99, 8639999},
};

TEST(HvSmpte, FrameCountsAcrossMinuteAndTenMinuteBoundaries) {
    for (const CountCase& c : kCounts) {
        HVSMPTE t = Tc(c.type, c.h, c.m, c.s, c.f);
        EXPECT_EQ(HVSMPTE_SMPTEToFrameCount(&t), c.count)
            << c.type << " " << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
        HVSMPTE back = Tc(c.type, 9, 9, 9, 9);
        back.reserved = 7;
        HVSMPTE_FrameCountToSMPTE(&back, c.count);
        EXPECT_EQ(back.hours, c.h);
        EXPECT_EQ(back.minutes, c.m);
        EXPECT_EQ(back.seconds, c.s);
        EXPECT_EQ(back.frames, c.f) << "count " << c.count;
        EXPECT_EQ(back.reserved, 0);
    }
}

TEST(HvSmpte, FrameCountRoundTripsOverAFullDayForEveryType) {
    for (int type = 0; type <= 6; ++type) {
        DWORD day = HVSMPTE_FramesPerDay(type);
        ASSERT_GT(day, 0u);
        HVSMPTE previous = Tc(type, 0, 0, 0, 0);
        for (DWORD n = 0; n < day; ++n) {
            HVSMPTE t = Tc(type, 0, 0, 0, 0);
            HVSMPTE_FrameCountToSMPTE(&t, n);
            ASSERT_EQ(HVSMPTE_SMPTEToFrameCount(&t), n) << "type " << type;
            if (type == 2 && t.seconds == 0 && t.minutes % 10 != 0) {
                ASSERT_GE(t.frames, 2) << n;
            }
            if (n > 0) { // labels only ever grow within the day
                long long a = ((previous.hours * 60LL + previous.minutes) * 60 + previous.seconds) * 100 +
                              previous.frames;
                long long b = ((t.hours * 60LL + t.minutes) * 60 + t.seconds) * 100 + t.frames;
                ASSERT_LT(a, b) << "type " << type << " count " << n;
            }
            previous = t;
        }
        EXPECT_EQ(previous.hours, 23);
        EXPECT_EQ(previous.minutes, 59);
        EXPECT_EQ(previous.seconds, 59);
        HVSMPTE wrapped = Tc(type, 0, 0, 0, 0);
        HVSMPTE_FrameCountToSMPTE(&wrapped, day);
        EXPECT_EQ(HVSMPTE_SMPTEToFrameCount(&wrapped), 0u);
    }
}

TEST(HvSmpte, NanoTimeRoundTripsEveryFrameOfTheDay) {
    for (int type = 0; type <= 6; ++type) {
        double rate = RateOf(type);
        DWORD day = HVSMPTE_FramesPerDay(type);
        LONGLONG previous = -1;
        for (DWORD n = 0; n < day; n += (type == 0 ? 7 : 1)) {
            HVSMPTE t = Tc(type, 0, 0, 0, 0);
            HVSMPTE_FrameCountToSMPTE(&t, n);
            LONGLONG time = HvHMSFToNanoTime(&t, rate);
            ASSERT_GT(time, previous);
            previous = time;
            HVSMPTE back = Tc(type, 0, 0, 0, 0);
            HvNanoTimeToHMSF(time, &back, rate);
            ASSERT_EQ(HVSMPTE_SMPTEToFrameCount(&back), n) << "type " << type;
            if (type != 0) { // the last unit before the next frame still belongs to this frame
                HVSMPTE_FrameCountToSMPTE(&t, n + 1);
                LONGLONG next = HvHMSFToNanoTime(&t, rate);
                if (n + 1 < day) {
                    HvNanoTimeToHMSF(next - 1, &back, rate);
                    ASSERT_EQ(HVSMPTE_SMPTEToFrameCount(&back), n);
                }
            }
        }
    }
}

TEST(HvSmpte, NanoTimeUsesTheRealFrameRate) {
    HVSMPTE t = Tc(2, 0, 10, 0, 0); // 17982 frames of 1001/30000 s: 599.9994 s
    EXPECT_EQ(HvHMSFToNanoTime(&t, 30000.0 / 1001.0), 5999994000LL);
    t = Tc(3, 1, 0, 0, 1);
    EXPECT_EQ(HvHMSFToNanoTime(&t, 25.0), 36000000000LL + 400000);
    t = Tc(5, 0, 0, 0, 1);
    EXPECT_EQ(HvHMSFToNanoTime(&t, 30000.0 / 1001.0), 333666); // rounded down like the timeline
    t = Tc(0, 0, 0, 2, 50);
    EXPECT_EQ(HvHMSFToNanoTime(&t, 0.0), 25000000);
    HVSMPTE back = Tc(3, 0, 0, 0, 0);
    HvNanoTimeToHMSF(-400000, &back, 25.0); // one frame before midnight
    EXPECT_EQ(back.hours, 23);
    EXPECT_EQ(back.frames, 24);
}

TEST(HvSmpte, TextParsing) {
    struct Case {
        int type;
        const wchar_t* text;
        HRESULT hr;
        int h, m, s, f;
    } cases[] = {
        {1, L"01:02:03:04", S_OK, 1, 2, 3, 4},
        {2, L"01:02:03;04", S_OK, 1, 2, 3, 4},
        {2, L"00:01:00;00", S_OK, 0, 1, 0, 2},
        {2, L"00:10:00;00", S_OK, 0, 10, 0, 0},
        {3, L" 5:24 ", S_OK, 0, 0, 5, 24},
        {3, L"00:00:00:25", HV_E_MALFORMED, 0, 0, 0, 0},
        {1, L"24:00:00:00", HV_E_MALFORMED},
        {1, L"1:2:3:4:5", HV_E_MALFORMED},
        {1, L"", HV_E_MALFORMED},
        {1, L"1::2", HV_E_MALFORMED},
        {1, L"12a", HV_E_MALFORMED},
        {1, L"1234:00", HV_E_MALFORMED},
        {0, L"00:00:01.99", S_OK, 0, 0, 1, 99},
    };
    for (const Case& c : cases) {
        HVSMPTE t = Tc(c.type, 7, 7, 7, 7);
        EXPECT_EQ(HVSMPTE_TextToSMPTE(c.text, &t), c.hr) << c.type;
        if (c.hr == S_OK) {
            EXPECT_EQ(t.hours, c.h);
            EXPECT_EQ(t.minutes, c.m);
            EXPECT_EQ(t.seconds, c.s);
            EXPECT_EQ(t.frames, c.f);
        } else {
            EXPECT_EQ(t.hours, 7); // unchanged
            EXPECT_EQ(t.frames, 7);
        }
    }
    HVSMPTE bad = Tc(9, 0, 0, 0, 0);
    EXPECT_EQ(HVSMPTE_TextToSMPTE(L"00:00:00:00", &bad), E_INVALIDARG);
    EXPECT_EQ(HVSMPTE_TextToSMPTE(nullptr, &bad), E_POINTER);
}

TEST(HvSmpte, AddAndSubtractWrapAtMidnight) {
    HVSMPTE a = Tc(2, 0, 0, 59, 29), one = Tc(2, 0, 0, 0, 1);
    HVSMPTE_AddSMPTE(&a, &one);
    EXPECT_EQ(a.minutes, 1);
    EXPECT_EQ(a.frames, 2); // skips the dropped labels
    HVSMPTE_SubtractSMPTE(&a, &one);
    EXPECT_EQ(a.seconds, 59);
    EXPECT_EQ(a.frames, 29);
    HVSMPTE zero = Tc(1, 0, 0, 0, 0), frame = Tc(1, 0, 0, 0, 1);
    HVSMPTE_SubtractSMPTE(&zero, &frame);
    EXPECT_EQ(zero.hours, 23);
    EXPECT_EQ(zero.frames, 29);
    HVSMPTE late = Tc(3, 23, 0, 0, 0), hours = Tc(3, 2, 0, 0, 0);
    HVSMPTE_AddSMPTE(&late, &hours);
    EXPECT_EQ(late.hours, 1);
    HVSMPTE many = Tc(3, 30, 0, 0, 0); // thirty hours are six hours after wrapping
    HVSMPTE base = Tc(3, 0, 0, 0, 0);
    HVSMPTE_AddSMPTE(&base, &many);
    EXPECT_EQ(base.hours, 6);
    HVSMPTE pal = Tc(3, 0, 0, 0, 0), second30 = Tc(1, 0, 0, 1, 0); // one second of 30 fps is 25 PAL frames
    HVSMPTE_AddSMPTE(&pal, &second30);
    EXPECT_EQ(pal.seconds, 1);
    EXPECT_EQ(pal.frames, 0);
}

TEST(HvVideo, SnapsToExactRatesAndAspects) {
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(29.97), 30000.0 / 1001.0);
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(23.976), 24000.0 / 1001.0);
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(59.94), 60000.0 / 1001.0);
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(25.0004), 25.0);
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(12.5), 12.5);
    EXPECT_EQ(HvVideo_ApproxFrameRateToExact(0.0), 0.0);
    EXPECT_EQ(HvVideo_ApproxPixelAspectToExact(0.9091), 10.0 / 11.0);
    EXPECT_EQ(HvVideo_ApproxPixelAspectToExact(1.2121), 40.0 / 33.0);
    EXPECT_EQ(HvVideo_ApproxPixelAspectToExact(1.0926), 59.0 / 54.0);
    EXPECT_EQ(HvVideo_ApproxPixelAspectToExact(1.7), 1.7);
    EXPECT_EQ(HvVideo_ApproxFrameRateToSmpteType(29.97), 2u);
    EXPECT_EQ(HvVideo_ApproxFrameRateToSmpteType(50.0), 3u);
    EXPECT_EQ(HvVideo_ApproxFrameRateToSmpteType(23.976), 6u);
    EXPECT_EQ(HvVideo_ApproxFrameRateToSmpteType(60.0), 1u);
    EXPECT_EQ(HvVideo_ApproxFrameRateToSmpteType(15.0), 0u);
}

TEST(HvVideo, RationalApproximation) {
    int32_t n = 0, d = 0;
    double err = 1;
    EXPECT_EQ(HvRatApprox(30000.0 / 1001.0, 100000, 0, &n, &d, &err), 1);
    EXPECT_EQ(n, 30000);
    EXPECT_EQ(d, 1001);
    HvRatApprox(24000.0 / 1001.0, 100000, 0, &n, &d, &err);
    EXPECT_EQ(n, 24000);
    EXPECT_EQ(d, 1001);
    HvRatApprox(59.0 / 54.0, 10000, 0, &n, &d, &err);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(d, 54);
    HvRatApprox(25.0, 100000, 0, &n, &d, &err);
    EXPECT_EQ(n, 25);
    EXPECT_EQ(d, 1);
    HvRatApprox(0.0, 100000, 0, &n, &d, &err);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 1);
    HvRatApprox(3.14159265358979, 100, 0, &n, &d, &err);
    EXPECT_EQ(n, 22);
    EXPECT_EQ(d, 7);
}

} // namespace
