// Peak building rate: one hour of 48 kHz stereo 16-bit audio, written once, then peaks built from it.
#include "media/mpool/media.h"
#include "media/mpool/peaks.h"
#include "media/mpool/tests/wav_writer.h"

#include <windows.h>

#include <cstdio>

int main() {
    const int rate = 48000;
    const int64_t frames = int64_t(rate) * 3600;
    std::wstring path = TestFolder(L"bench") + L"hour.wav";
    std::vector<uint8_t> bytes = MakeToneWav(rate, 2, frames);
    if (!WriteBytes(path, bytes)) return 1;
    bytes.clear();
    bytes.shrink_to_fit();
    HVMEDIA* media = nullptr;
    if (FAILED(HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0))) return 2;
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    IHvAudioPeakObject* peak = nullptr;
    if (FAILED(HvAudioPeak_CreateInstance(&peak, s, path.c_str(), 0, 0, 0, 1))) return 3;
    FILETIME c0, e0, k0, u0, c1, e1, k1, u1;
    GetProcessTimes(GetCurrentProcess(), &c0, &e0, &k0, &u0);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    HRESULT hr = peak->Build(1, nullptr);
    QueryPerformanceCounter(&t1);
    GetProcessTimes(GetCurrentProcess(), &c1, &e1, &k1, &u1);
    auto ticks = [](FILETIME a) { return (int64_t(a.dwHighDateTime) << 32) | a.dwLowDateTime; };
    double cpu = (ticks(u1) - ticks(u0) + ticks(k1) - ticks(k0)) / 1e7;
    double wall = double(t1.QuadPart - t0.QuadPart) / f.QuadPart;
    std::printf("peaks for 1 h of 48 kHz stereo: hr=0x%08lx wall %.3f s, cpu %.3f s, %.1f x real time\n",
                static_cast<unsigned long>(hr), wall, cpu, 3600.0 / wall);
    peak->DiscardFile();
    peak->Release();
    HVMEDIA::Release(media);
    DeleteFileW(path.c_str());
    return SUCCEEDED(hr) ? 0 : 4;
}
