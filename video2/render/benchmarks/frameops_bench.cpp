// Frame operations on 1920 x 1080 image buffers from the pool, in megapixels per second (best round), beside
// a plain memcpy of the same bytes in the same run. Without an OpenCL device every operation runs its CPU path;
// the GPU column says so.
#include "cratest/bench_clock.h"
#include "cratest/crash_guard.h"
#include "video2/render/frameops.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

double Measure(const std::function<void()>& step) {
    step();
    double best = 1e30;
    const double end = cratest::BenchSeconds() + 0.4;
    while (cratest::BenchSeconds() < end) {
        const double t0 = cratest::BenchSeconds();
        for (int i = 0; i < 4; ++i) step();
        best = std::min(best, (cratest::BenchSeconds() - t0) / 4);
    }
    return double(kWidth) * kHeight / 1e6 / best;
}

void Fill(CImageBuffer* b) {
    auto* p = static_cast<uint8_t*>(b->LockBits(false));
    const size_t n = size_t(b->GetStride(false)) * b->GetHeight();
    if (b->GetPixelType() == HVPIXELTYPE_BGRAF) {
        auto* f = reinterpret_cast<float*>(p);
        for (size_t i = 0; i < n / 4; ++i) f[i] = float((i * 37) % 256) / 255.0f;
    } else {
        for (size_t i = 0; i < n; ++i) p[i] = uint8_t(i * 37 + (i >> 11));
    }
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    const bool gpuPath = HvGpu_PathEnabled(gpu);
    std::printf("frames of %d x %d pixels; OpenCL path: %s\n", kWidth, kHeight,
                gpuPath ? "on" : "not available (CPU paths)");
    std::printf("%-44s %10s %10s %10s\n", "operation", "CPU MP/s", "x memcpy", "GPU MP/s");
    for (int type : {HVPIXELTYPE_BGRA32, HVPIXELTYPE_BGRAF}) {
        CImageBuffer* a = pool.Acquire(kWidth, kHeight, type, 0, true);
        CImageBuffer* b = pool.Acquire(kWidth, kHeight, type, 0, true);
        CImageBuffer* m = pool.Acquire(kWidth, kHeight, HVPIXELTYPE_GRAY8, 0, true);
        CImageBuffer* r = pool.Acquire(kHeight, kWidth, type, 0, true);
        Fill(a), Fill(b), Fill(m);
        const char* kind = type == HVPIXELTYPE_BGRAF ? "float" : "8-bit";
        const tHVDIBPIXEL grey = {0.5f, 0.5f, 0.5f, 1.0f};
        const size_t bytes = size_t(a->GetStride(false)) * kHeight;
        // Each operation's share of the memcpy rate of the same bytes, measured first in the same run.
        double memcpyRate = 0;
        auto row = [&](const char* name, const std::function<void()>& step) {
            char label[96];
            std::snprintf(label, sizeof label, "%s %s", name, kind);
            const double rate = Measure(step);
            if (memcpyRate <= 0) memcpyRate = rate;
            std::printf("%-44s %10.1f %10.2f %10s\n", label, rate, rate / memcpyRate, gpuPath ? "-" : "n/a");
        };
        row("memcpy of the same bytes (memory speed)", [&] {
            std::memcpy(b->LockBits(false), a->LockBits(false), bytes);
        });
        row("HvDibCopyIB unscaled", [&] { HvDibCopyIB(&pool, gpu, &b, nullptr, a, nullptr, 3); });
        row("HvDibCopyIB 960x540 up to 1920x1080", [&] {
            const RECT half = {0, 0, kWidth / 2, kHeight / 2};
            HvDibCopyIB(&pool, gpu, &b, nullptr, a, &half, 2);
        });
        row("HvDibWeightedCrossFadeIB 0.5/0.5", [&] { HvDibWeightedCrossFadeIB(&pool, gpu, &b, 0.5f, a, 0.5f); });
        row("HvDibMaskBlendIB", [&] { HvDibMaskBlendIB(&pool, gpu, &b, a, m); });
        row("HvDibFadeToColorIB 0.3", [&] { HvDibFadeToColorIB(&pool, gpu, &b, &grey, 0.3f); });
        row("HvDibFillRectIB", [&] { HvDibFillRectIB(&pool, gpu, b, nullptr, &grey); });
        row("HvDibRotate180IB", [&] { HvDibRotate180IB(&pool, gpu, b, a); });
        row("HvDibRotate90IB", [&] { HvDibRotate90IB(&pool, gpu, r, a, 0); });
        row("HvDibResampleInterlacedFrameIB", [&] { HvDibResampleInterlacedFrameIB(&pool, gpu, &b, a, 0, 0.75f, 0); });
        for (CImageBuffer* x : {a, b, m, r}) pool.Release(x);
    }
    return 0;
}
