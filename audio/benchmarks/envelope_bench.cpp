// Envelope evaluation rate: values per second at millions of positions, as the audio engine asks per block
// (through the read proxy) and per sample, beside a plain sum over the same number of floats as the yardstick.
#include "audio/envelope_eval.h"
#include "cratest/crash_guard.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

double Seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

volatile double g_sink;

void Report(const char* name, long long count, double seconds) {
    std::printf("%-52s %8.1f M values/s %8.2f ns/value\n", name, count / seconds / 1e6, seconds / count * 1e9);
}

tHVENVELOPE* MakeEnvelope(int points) {
    std::vector<tHVENVELOPE_PT> p(static_cast<size_t>(points));
    const int curves[6] = {kHvCurveHold, kHvCurveLinear, kHvCurveFast, kHvCurveSlow, kHvCurveSmooth, kHvCurveSharp};
    for (int i = 0; i < points; ++i) {
        p[size_t(i)].time = int64_t(i) * 10000000; // a point a second
        p[size_t(i)].value = float((i * 37) % 100) / 50.0f;
        p[size_t(i)].curve = curves[i % 6];
    }
    tHVENVELOPE* e = nullptr;
    HvEnvelope_Create(&e, 0, 2, 1, 0, points, p.data());
    return e;
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    constexpr long long kPositions = 4000000;
    for (int points : {2, 100, 10000}) {
        tHVENVELOPE* e = MakeEnvelope(points);
        const int64_t span = int64_t(points) * 10000000;
        const int64_t step = span / kPositions + 1;
        char name[96];

        // Yardstick: summing as many floats as values are asked for.
        std::vector<float> plain(static_cast<size_t>(kPositions), 0.5f);
        double t0 = Seconds(), sum = 0;
        for (float v : plain) sum += v;
        g_sink = sum;
        Report("plain float sum (yardstick)", kPositions, Seconds() - t0);

        t0 = Seconds();
        sum = 0;
        for (long long i = 0; i < kPositions; ++i) sum += HvEnvelope_GetValueAt(e, i * step, -1);
        g_sink = sum;
        std::snprintf(name, sizeof name, "%d points, working list, every position", points);
        Report(name, kPositions, Seconds() - t0);

        // The engine's way: one proxy per 512-sample block at 48 kHz, a value per sample.
        constexpr int kBlock = 512;
        const int64_t sample = 208; // 100-ns units per sample at 48 kHz
        t0 = Seconds();
        sum = 0;
        long long n = 0;
        for (int64_t block = 0; n < kPositions; block += kBlock * sample) {
            HVEnvelopeReadProxy proxy(e);
            for (int s = 0; s < kBlock; ++s, ++n) sum += proxy.GetValueAt(block + s * sample, -1);
        }
        g_sink = sum;
        std::snprintf(name, sizeof name, "%d points, read proxy per 512-sample block", points);
        Report(name, n, Seconds() - t0);
        HvEnvelope_FreeNow(e);
    }
    return 0;
}
