// Compositing of four 1920 x 1080 RGBA layers onto a frame (source alpha, the track default, at full and at
// partial composite level, and the add mode), in milliseconds per composited frame (best round), beside a plain
// memcpy of the same bytes (four layers read, the frame read and written each time) in the same run.
#include "cratest/bench_clock.h"
#include "cratest/crash_guard.h"
#include "video2/render/frameops.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLayers = 4;

// Milliseconds of the best of several rounds.
double BestMilliseconds(const std::function<void()>& step) {
    step();
    double best = 1e30;
    const double end = cratest::BenchSeconds() + 1.0;
    while (cratest::BenchSeconds() < end) {
        const double t0 = cratest::BenchSeconds();
        for (int i = 0; i < 4; ++i) step();
        best = std::min(best, (cratest::BenchSeconds() - t0) / 4);
    }
    return best * 1000.0;
}

// Premultiplied pixels with every alpha from transparent to opaque.
void FillLayer(CImageBuffer* b, int seed) {
    auto* p = static_cast<uint8_t*>(b->LockBits(false));
    const size_t n = size_t(b->GetStride(false)) * b->GetHeight();
    for (size_t i = 0; i < n; i += 4) {
        const uint8_t a = uint8_t((i / 4 + seed * 97) % 256);
        for (int c = 0; c < 3; ++c) p[i + c] = uint8_t(((i * 31 + c * 7 + seed) % 256) * a / 255);
        p[i + 3] = a;
    }
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    CImageBuffer* frame = pool.Acquire(kWidth, kHeight, 28, 0.0, false);
    CImageBuffer* layers[kLayers];
    for (int i = 0; i < kLayers; ++i) {
        layers[i] = pool.Acquire(kWidth, kHeight, 28, 0.0, false);
        if (!layers[i] || !frame) {
            std::printf("no memory for the frames\n");
            return 1;
        }
        FillLayer(layers[i], i);
    }
    FillLayer(frame, 9);
    const size_t bytes = size_t(frame->GetStride(false)) * kHeight;
    std::vector<uint8_t> copyFrom(bytes * kLayers), copyTo(bytes);
    std::memset(copyFrom.data(), 1, copyFrom.size());
    const double memcpyMs = BestMilliseconds([&] {
        for (int i = 0; i < kLayers; ++i) std::memcpy(copyTo.data(), copyFrom.data() + bytes * i, bytes);
    });
    auto composite = [&](int mode, float level) {
        tCOMPOSITEPROPS props{};
        props.cbSize = sizeof(props);
        props.mode = mode;
        props.level = level;
        return BestMilliseconds([&] {
            for (int i = 0; i < kLayers; ++i)
                HvDibCompositeIB(&pool, gpu, &frame, nullptr, layers[i], nullptr, &props, 0, 3);
        });
    };
    const double over = composite(HVCOMPOSITE_SRCALPHA, 1.0f);
    const double overLevel = composite(HVCOMPOSITE_SRCALPHA, 0.8f);
    const double add = composite(HVCOMPOSITE_ADD, 1.0f);
    std::printf("%d layers of %d x %d RGBA composited onto one frame (%.1f MB read per frame)\n", kLayers, kWidth,
                kHeight, double(bytes) * kLayers / 1e6);
    std::printf("%-34s %8.2f ms per frame  (%.2f x memcpy)\n", "memcpy of the same bytes", memcpyMs, 1.0);
    std::printf("%-34s %8.2f ms per frame  (%.2f x memcpy)\n", "source alpha, level 1.0", over, over / memcpyMs);
    std::printf("%-34s %8.2f ms per frame  (%.2f x memcpy)\n", "source alpha, level 0.8", overLevel,
                overLevel / memcpyMs);
    std::printf("%-34s %8.2f ms per frame  (%.2f x memcpy)\n", "add, level 1.0", add, add / memcpyMs);
    for (CImageBuffer* b : layers) pool.Release(b);
    pool.Release(frame);
    return 0;
}
