// The engine's mix of 256 stereo tracks with volume and pan envelopes and faded events at 48 kHz, in buffers
// of 256 samples over a minute of audio, driven the way the device thread drives it:
// - in real time: the track render workers read, convert and render ahead while the mix callback is called
//   once every 256 samples (5.33 ms); the mix's own time per buffer is the share of the buffer it needs,
//   the worst buffer is the one that counts for dropouts, and the workers' CPU time is given per buffer too;
// - offline: the same minute rendered as fast as one thread can, every track rendered inline by the mix;
// - the baseline: a plain loop that adds 256 stereo blocks of 256 samples, timed in the same run.
#include "audio/engine/engine.h"
#include "audio/engine/enginehost.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/trackmixer.h"
#include "audio/envelope.h"
#include "hvcore/hvmixsetup.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/event.h"
#include "project/events.h"
#include "project/project.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
int kTracks = 256;
constexpr int kBuffer = 256;
// A minute of 256 tracks; CRALE_BENCH_SECONDS and CRALE_BENCH_TRACKS change them for a quick look.
int kSeconds = 60;
int64_t kBuffers = 0;
constexpr int kMediaFiles = 16;
constexpr int kMediaSeconds = 2;
constexpr int64_t kSecond = 10000000;
constexpr double kBufferSeconds = double(kBuffer) / kRate;

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

double CpuSeconds(HANDLE process, bool thread) {
    FILETIME created, exited, kernel, user;
    const BOOL ok = thread ? GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)
                           : GetProcessTimes(process, &created, &exited, &kernel, &user);
    if (!ok) return 0;
    auto seconds = [](FILETIME f) { return (double(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) * 1e-7; };
    return seconds(kernel) + seconds(user);
}

void Put(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 16-bit stereo WAV of a few partials, different per file.
bool WriteMedia(const std::wstring& path, int seed) {
    const uint32_t frames = kRate * kMediaSeconds;
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    Put(b, 36 + frames * 4, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(b, 16, 4);
    Put(b, 1, 2);
    Put(b, 2, 2);
    Put(b, kRate, 4);
    Put(b, kRate * 4, 4);
    Put(b, 4, 2);
    Put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put(b, frames * 4, 4);
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = double(f) / kRate;
        const double l = 0.3 * std::sin(2 * 3.14159265 * (110.0 + 17 * seed) * t) + 0.1 * std::sin(2 * 3.14159265 * 1000.0 * t);
        const double r = 0.3 * std::sin(2 * 3.14159265 * (165.0 + 13 * seed) * t);
        Put(b, static_cast<uint16_t>(static_cast<int16_t>(l * 32767)), 2);
        Put(b, static_cast<uint16_t>(static_cast<int16_t>(r * 32767)), 2);
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, b.data(), static_cast<DWORD>(b.size()), &written, nullptr) && written == b.size();
    CloseHandle(file);
    return ok;
}

// The project: each track a minute of 2-second events with 10 ms fades, a volume envelope with a point every
// half second and a pan envelope with a point every second.
HVPROJECT* BuildProject(const std::vector<HVMEDIA*>& media) {
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    for (HVMEDIA* m : media) MediaPool_InsertMedia(&project->mediaPool, m);
    for (int t = 0; t < kTracks; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, 2, -1, nullptr, 0);
        for (int e = 0; e * kMediaSeconds < kSeconds + kMediaSeconds; ++e) {
            HVEVENT* event = nullptr;
            Project_AddEventToTrack(&event, project, track, int64_t{e} * kMediaSeconds * kSecond,
                                    int64_t{kMediaSeconds} * kSecond);
            HVTAKE take{};
            take.length = int64_t{kMediaSeconds} * kSecond;
            Project_AddTake(project, event, media[(t + e) % media.size()], &take, 1, 1);
            event->fades.fadeInLength = event->fades.fadeOutLength = kSecond / 100;
            event->fades.fadeInCurve = event->fades.fadeOutCurve = 4;
        }
        std::vector<tHVENVELOPE_PT> volume, pan;
        for (int i = 0; i <= 2 * (kSeconds + 1); ++i) {
            tHVENVELOPE_PT p{};
            p.time = int64_t{i} * kSecond / 2;
            p.value = 0.25f + 0.5f * float((i + t) % 3) / 2.0f;
            p.curve = (i % 2) ? 1 : 4;
            volume.push_back(p);
            if (i % 2 == 0) {
                p.value = float(((i / 2 + t) % 5) - 2) / 2.0f;
                p.curve = 1;
                pan.push_back(p);
            }
        }
        HvEnvelopeSet_AddNew(&track->envelopes, 0, 0x2000000000000000LL, 0.0, 4.0, 1.0, 0,
                             static_cast<int>(volume.size()), volume.data());
        HvEnvelopeSet_AddNew(&track->envelopes, 0, 0x2000000000000000LL, -1.0, 1.0, 0.0, 1,
                             static_cast<int>(pan.size()), pan.data());
    }
    Project_UpdateLength(project, 1, 0);
    return project;
}

WAVEFORMATEX MixFormat() {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    f.nChannels = 2;
    f.nSamplesPerSec = kRate;
    f.wBitsPerSample = 32;
    f.nBlockAlign = 8;
    f.nAvgBytesPerSec = kRate * 8;
    return f;
}

struct Stats {
    double total = 0, worst = 0;
    int64_t count = 0, silent = 0;
    std::vector<double> all;
    void Add(double seconds) {
        total += seconds;
        worst = std::max(worst, seconds);
        ++count;
        all.push_back(seconds);
    }
    double Percentile(double p) {
        if (all.empty()) return 0;
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * double(sorted.size())))];
    }
};

bool Silent(const std::vector<float>& block) {
    return std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; });
}

// One minute through the mix callback, either paced in real time with the workers rendering ahead, or offline.
Stats RunMix(HVPROJECT* project, bool realTime, double* workerCpu) {
    HVMIXERCALLCONTEXT context{};
    context.format = MixFormat();
    context.rate = 1.0;
    HVENGINECONTEXT* engine = HvEngineHost_GetContext();
    engine->project = project;
    std::vector<float> out(kBuffer * 2);
    Stats stats;
    const HANDLE process = GetCurrentProcess();
    // The device thread runs at the highest priority there is; so does the mix here.
    SetThreadPriority(GetCurrentThread(), realTime ? THREAD_PRIORITY_TIME_CRITICAL : THREAD_PRIORITY_NORMAL);
    const double cpuBefore = CpuSeconds(process, false), ownBefore = CpuSeconds(process, true);
    context.position = 0;
    HvAudioStream_RenderBlock(&context, realTime ? HVMIXMSG_START : HVMIXMSG_BEGINRENDER, engine, 0, nullptr, 0,
                              nullptr, 0);
    const double start = Now();
    for (int64_t i = 0; i < kBuffers; ++i) {
        context.position = i * kBuffer;
        if (realTime) {
            // The device asks for the next buffer when its time has come.
            const double due = start + double(i) * kBufferSeconds;
            while (Now() < due) {
                if (due - Now() > 0.0015)
                    Sleep(1);
                else
                    SwitchToThread();
            }
            HvAudioStream_RenderBlock(&context, HVMIXMSG_POSITION, engine, 0, nullptr, 0, nullptr, 0);
        }
        const double t0 = Now();
        const int64_t r = HvAudioStream_RenderBlock(&context, HVMIXMSG_BUSBLOCK, engine, 0, out.data(), kBuffer, nullptr, 0);
        stats.Add(Now() - t0);
        if (r <= 0 || Silent(out)) ++stats.silent;
    }
    HvAudioStream_RenderBlock(&context, realTime ? HVMIXMSG_STOP : HVMIXMSG_ENDRENDER, engine, 0, nullptr, 0, nullptr, 0);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    const double cpu = CpuSeconds(process, false) - cpuBefore, own = CpuSeconds(process, true) - ownBefore;
    if (workerCpu) *workerCpu = cpu - own;
    return stats;
}

// The baseline: a plain loop of adds over 256 stereo blocks of 256 samples.
Stats RunBaseline() {
    std::vector<std::vector<float>> tracks(kTracks, std::vector<float>(kBuffer * 2));
    for (int t = 0; t < kTracks; ++t)
        for (int i = 0; i < kBuffer * 2; ++i) tracks[t][i] = float((t * 31 + i) % 97) / 97.0f;
    std::vector<float> out(kBuffer * 2);
    Stats stats;
    float check = 0;
    for (int64_t b = 0; b < kBuffers; ++b) {
        const double t0 = Now();
        std::fill(out.begin(), out.end(), 0.0f);
        for (int t = 0; t < kTracks; ++t) {
            const float* in = tracks[t].data();
            for (int i = 0; i < kBuffer * 2; ++i) out[i] += in[i];
        }
        stats.Add(Now() - t0);
        check += out[b % (kBuffer * 2)];
    }
    if (check == -1.0f) std::printf("?");
    return stats;
}

void Print(const char* label, Stats& s) {
    const double mean = s.total / double(s.count);
    const double p999 = s.Percentile(0.999);
    std::printf("  %-36s %7.1f us/buffer %6.2f %%   99.9th %7.1f us %6.2f %%   worst %8.1f us %7.2f %%\n", label,
                mean * 1e6, 100.0 * mean / kBufferSeconds, p999 * 1e6, 100.0 * p999 / kBufferSeconds, s.worst * 1e6,
                100.0 * s.worst / kBufferSeconds);
}

} // namespace

int main() {
    timeBeginPeriod(1);
    if (const char* seconds = std::getenv("CRALE_BENCH_SECONDS")) kSeconds = std::max(1, std::atoi(seconds));
    kBuffers = int64_t{kSeconds} * kRate / kBuffer;
    if (const char* tracks = std::getenv("CRALE_BENCH_TRACKS")) kTracks = std::max(1, std::atoi(tracks));
    HvApp_SetUIThreadId(GetCurrentThreadId());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"crale_mix_bench\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<HVMEDIA*> media;
    for (int i = 0; i < kMediaFiles; ++i) {
        const std::wstring path = folder + L"media" + std::to_wstring(i) + L".wav";
        HVMEDIA* m = nullptr;
        if (!WriteMedia(path, i) || FAILED(HVMEDIA::Create(path.c_str(), nullptr, &m, nullptr, 0)) || !m) {
            std::printf("cannot make the media files\n");
            return 1;
        }
        MediaPool_InsertMedia(MediaPool_GetGlobal(), m);
        media.push_back(m);
    }
    if (FAILED(HvEngineHost_Create())) {
        std::printf("the audio engine did not start\n");
        return 1;
    }
    double t0 = Now();
    HVPROJECT* project = BuildProject(media);
    std::printf("(project built in %.1f s)\n", Now() - t0);
    std::fflush(stdout);
    const WAVEFORMATEX format = MixFormat();
    HvAudioEngine_Get()->SetCurrentProject(project, &format);

    std::printf("shares are of the buffer's 5.33 ms\n");
    std::printf("mix of %d stereo tracks with volume and pan envelopes, %d Hz, %d-sample buffers, %d s (%lld buffers)\n",
                kTracks, kRate, kBuffer, kSeconds, static_cast<long long>(kBuffers));
    double workers = 0;
    Stats realTime = RunMix(project, true, &workers);
    Print("real time: mix callback", realTime);
    std::fflush(stdout);
    std::printf("  %-36s %7.1f us/buffer %6.2f %%   (all worker threads together)\n",
                "real time: track render workers", workers / double(kBuffers) * 1e6,
                100.0 * workers / double(kBuffers) / kBufferSeconds);
    std::printf("  %-36s %lld\n", "real time: buffers that came out silent", static_cast<long long>(realTime.silent));
    Stats offline = RunMix(project, false, nullptr);
    Print("offline: all on one thread", offline);
    Stats baseline = RunBaseline();
    Print("baseline: plain loop of adds", baseline);
    std::printf("  the real-time mix callback takes %.1fx the plain adds; the whole render on one thread %.1fx\n",
                realTime.total / baseline.total, offline.total / baseline.total);

    App_SetCurrentProject(nullptr);
    HvEngineHost_GetContext()->project = nullptr;
    Project_Close(project, 0, 1);
    HvEngineHost_Destroy();
    for (HVMEDIA* m : media) HVMEDIA::Release(m);
    timeEndPeriod(1);
    return 0;
}
