// Throughput of the image kernels on 1920 x 1080 frames, in megapixels per second (best of several runs),
// with a plain memcpy of the same frame as the memory-speed yardstick. Beside it, the processor time a frame
// took on all threads together: on a busy machine the rates drift with the load, the work a frame costs does
// not.
#include "cratest/crash_guard.h"
#include "hvcore/hvdib.h"
#include "rizu/cgraphics/hvdibadjust.h"
#include "rizu/cgraphics/hvdibcheckers.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr LONG kWidth = 1920, kHeight = 1080;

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

// Processor time of the whole process so far, all threads.
double ProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& f) {
        return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// The memcpy of a 32-bit frame from memory, the yardstick every kernel is printed beside (0 until measured).
double g_memcpyRate = 0;

// Runs the step until about half a second has passed, in rounds; reports the best round and its share of
// the memcpy rate.
double Measure(const char* name, const std::function<void()>& step) {
    step(); // warm the caches and page in the buffers
    double best = 1e30;
    int frames = 0;
    const double end = Seconds() + 0.5, cpu0 = ProcessorSeconds();
    while (Seconds() < end) {
        const double t0 = Seconds();
        for (int i = 0; i < 4; ++i) step();
        best = std::min(best, (Seconds() - t0) / 4);
        frames += 4;
    }
    const double cpu = (ProcessorSeconds() - cpu0) / frames * 1e3;
    const double mp = double(kWidth) * kHeight / 1e6;
    const double rate = mp / best;
    if (g_memcpyRate > 0)
        std::printf("%-44s %9.1f MP/s %8.2f ms/frame %6.2f x memcpy %8.2f cpu ms/frame\n", name, rate,
                    best * 1e3, rate / g_memcpyRate, cpu);
    else
        std::printf("%-44s %9.1f MP/s %8.2f ms/frame %24.2f cpu ms/frame\n", name, rate, best * 1e3, cpu);
    return rate;
}

BITMAPINFOHEADER* Frame(DWORD type) {
    BITMAPINFOHEADER* h = nullptr;
    if (FAILED(HvDibAlloc(&h, type, kWidth, kHeight))) {
        std::fprintf(stderr, "allocation failed\n");
        ExitProcess(1);
    }
    auto* p = static_cast<BYTE*>(HvDibGetBits(h));
    if (type == HVPIXELTYPE_BGRAF) {
        auto* f = reinterpret_cast<float*>(p);
        for (size_t i = 0; i < size_t(kWidth) * kHeight * 4; ++i) f[i] = float((i * 37) % 256) / 255.0f;
    } else {
        for (size_t i = 0; i < h->biSizeImage; ++i) p[i] = BYTE(i * 37 + (i >> 11));
    }
    return h;
}

} // namespace

// A set of distinct frames larger than any processor cache: cycling through it measures the kernels at
// main-memory speed, while repeating one frame measures them on data in cache.
struct Frames {
    static constexpr int kCount = 12;
    BITMAPINFOHEADER* frame[kCount];
    explicit Frames(DWORD type) {
        for (auto& f : frame) f = Frame(type);
    }
    ~Frames() {
        for (auto* f : frame) HvDibFree(f);
    }
};

int g_next = 0;

// Measures a kernel of one or two frames both ways.
// Returns the rate from memory.
double Both(const char* name, Frames& x, Frames& y,
            const std::function<void(BITMAPINFOHEADER*, BITMAPINFOHEADER*)>& f) {
    char label[96];
    std::snprintf(label, sizeof label, "%s, in cache", name);
    Measure(label, [&] { f(x.frame[0], y.frame[1]); });
    std::snprintf(label, sizeof label, "%s, from memory", name);
    return Measure(label, [&] {
        const int i = g_next++ % Frames::kCount;
        f(x.frame[i], y.frame[(i + 5) % Frames::kCount]);
    });
}

int main() {
    cratest::InstallCrashGuard();
    std::printf("frames of %ld x %ld pixels\n", kWidth, kHeight);
    Frames bytes(HVPIXELTYPE_BGRA32), bytes2(HVPIXELTYPE_BGRA32);
    Frames floats(HVPIXELTYPE_BGRAF), floats2(HVPIXELTYPE_BGRAF);
    BITMAPINFOHEADER* rgb = Frame(HVPIXELTYPE_BGR24);
    BITMAPINFOHEADER* thumb = nullptr;
    HvDibAlloc(&thumb, HVPIXELTYPE_BGRA32, 320, 180);

    g_memcpyRate =
        Both("memcpy 32-bit (memory speed)", bytes, bytes2, [](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
            std::memcpy(HvDibGetBits(b), HvDibGetBits(a), a->biSizeImage);
        });
    Both("HvDibPremultiply 32-bit", bytes, bytes2,
         [](BITMAPINFOHEADER* a, BITMAPINFOHEADER*) { HvDibPremultiply(a, nullptr, nullptr, 0); });
    Both("HvDibOver 32-bit premultiplied", bytes, bytes2, [](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
        HvDibOver(b, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 0);
    });
    Both("HvDibOver 32-bit straight", bytes, bytes2, [](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
        HvDibOver(b, nullptr, nullptr, 0, a, nullptr, nullptr, 0, HVDIBOVER_TOP_STRAIGHT);
    });
    const tHVRGBAFLOAT grey1 = {0.6f, 0.6f, 0.6f, 1.0f}, grey2 = {0.8f, 0.8f, 0.8f, 1.0f};
    Both("HvDibAlphaToCheckers 32-bit in place", bytes, bytes2, [&](BITMAPINFOHEADER* a, BITMAPINFOHEADER*) {
        HvDibAlphaToCheckers(a, nullptr, nullptr, 0, nullptr, nullptr, 0, 8, 8, &grey1, &grey2, TRUE, 0, 0,
                             TRUE);
    });
    Both("HvDibAlphaToCheckers 32-bit to a destination", bytes, bytes2,
         [&](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
             HvDibAlphaToCheckers(a, nullptr, nullptr, 0, b, nullptr, 0, 8, 8, &grey1, &grey2, TRUE, 0, 0,
                                  TRUE);
         });
    Both("memcpy float (memory speed)", floats, floats2, [](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
        std::memcpy(HvDibGetBits(b), HvDibGetBits(a), a->biSizeImage);
    });
    Both("HvDibPremultiply float", floats, floats2,
         [](BITMAPINFOHEADER* a, BITMAPINFOHEADER*) { HvDibPremultiply(a, nullptr, nullptr, 0); });
    Both("HvDibOver float premultiplied", floats, floats2, [](BITMAPINFOHEADER* a, BITMAPINFOHEADER* b) {
        HvDibOver(b, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 0);
    });

    BITMAPINFOHEADER* a = bytes.frame[0];
    BITMAPINFOHEADER* b = bytes2.frame[0];
    Measure("HvDibCopy 32-bit unscaled",
            [&] { HvDibCopy(b, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 3, 0, 0); });
    Measure("HvDibCopy 24-bit to 32-bit unscaled",
            [&] { HvDibCopy(b, nullptr, nullptr, 0, rgb, nullptr, nullptr, 0, 3, 0, 0); });
    Measure("HvDibCopy 32-bit to float unscaled",
            [&] { HvDibCopy(floats.frame[0], nullptr, nullptr, 0, a, nullptr, nullptr, 0, 3, 0, 0); });
    Measure("HvDibCopy to 320x180 nearest (source MP/s)",
            [&] { HvDibCopy(thumb, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 0, 0, 0); });
    Measure("HvDibCopy to 320x180 area (source MP/s)",
            [&] { HvDibCopy(thumb, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 3, 0, 0); });
    Measure("HvDibCopy to 320x180 smooth 0x6000004",
            [&] { HvDibCopy(thumb, nullptr, nullptr, 0, a, nullptr, nullptr, 0, 0x6000004, 0, 0); });
    Measure("HvDibCopy 960x540 up to 1920x1080 bilinear", [&] {
        const RECT half = {0, 0, kWidth / 2, kHeight / 2};
        HvDibCopy(b, nullptr, nullptr, 0, a, nullptr, &half, 0, 2, 0, 0);
    });

    tHVDIBADJUST colorize{};
    colorize.bColorize = 1;
    colorize.bSourcePremultiplied = 1;
    for (int i = 0; i < 4; ++i) colorize.dBrightness[i] = colorize.dContrast[i] = colorize.dGamma[i] = 0.5;
    colorize.rgbaColor = {0.2f, 0.4f, 0.9f, 1.0f};
    colorize.dColorizeAmount = 1.0;
    Measure("HvDibAdjust colourise in place",
            [&] { HvDibAdjust(b, nullptr, nullptr, 0, b, nullptr, nullptr, 0, &colorize); });

    HvDibFree(rgb);
    HvDibFree(thumb);
    return 0;
}
