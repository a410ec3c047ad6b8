// Rendering a 1080p project of four layers (a moving picture under three half-transparent stills) for 10 s at
// 25 fps to an uncompressed AVI, in frames per second, beside the frame renderer alone on the same frames and a
// plain write of the same bytes to a file, in the same run.
#include "cratest/bench_clock.h"
#include "cratest/crash_guard.h"
#include "hvcore/hvrender.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "project/videoformat.h"
#include "shell/services/appflags.h"
#include "video2/render/imagepool/imagebuffer.h"
#include "video2/render/slicebuild/renderdriver.h"
#include "video2/render/videoservices.h"
#include "windows/render/renderjob.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 250;
constexpr double kFps = 25.0;
constexpr int64_t kSecond = 10000000;

std::string UnixPath(const std::wstring& path) {
    using Fn = char*(CDECL*)(LPCWSTR);
    static Fn fn = reinterpret_cast<Fn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    if (!fn) return {};
    char* s = fn(path.c_str());
    if (!s) return {};
    std::string out = s;
    HeapFree(GetProcessHeap(), 0, s);
    return out;
}

// Runs ffmpeg through the Unix shell and waits for the file it leaves when done.
bool Ffmpeg(const std::string& args, const std::wstring& done) {
    DeleteFileW(done.c_str());
    const std::string line = "Z:\\bin\\sh -c \"/usr/bin/ffmpeg -hide_banner -loglevel error -nostdin -y " + args +
                             " >/dev/null 2>&1; touch '" + UnixPath(done) + "'\"";
    std::wstring cmd(line.begin(), line.end());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 3600 && GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES;
}

HVMEDIA* Open(HVPROJECT* project, const std::wstring& path) {
    HVMEDIA* media = nullptr;
    if (HVMEDIA::Create(path.c_str(), nullptr, &media, nullptr, 0) != S_OK) return nullptr;
    MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
    MediaPool_InsertMedia(&project->mediaPool, media);
    return media;
}

void AddLayer(HVPROJECT* project, HVMEDIA* media) {
    HVTRACK* track = nullptr;
    Project_InsertTrack(&track, project, 3, -1, nullptr, 0);
    HVEVENT* event = nullptr;
    Project_AddEventToTrack(&event, project, track, 0, 10 * kSecond);
    HVTAKE templ{};
    templ.length = 10 * kSecond;
    Project_AddTake(project, event, media, &templ, 1, 1);
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    HvApp_SetUIThreadId(GetCurrentThreadId());
    if (VideoServices_Startup() != S_OK) return 1;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"render_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring moving = folder + L"moving.mp4", still = folder + L"still.png", done = folder + L"done";
    if (!Ffmpeg("-f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" +
                    UnixPath(moving) + "'",
                done) ||
        !Ffmpeg("-f lavfi -i rgbtestsrc=size=1920x1080:rate=1:duration=1 -vf \\\"format=rgba,geq=r='r(X,Y)':g='g(X,Y)':"
                "b='b(X,Y)':a='128'\\\" -frames:v 1 '" + UnixPath(still) + "'",
                done)) {
        std::printf("ffmpeg could not make the media\n");
        return 1;
    }
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    HVFRAMEINFO info{};
    info.size = 64;
    info.field1 = -1;
    info.frameRate = kFps;
    info.pixelAspect = 1.0;
    const SIZE size{kWidth, kHeight};
    const int progressive = 0;
    Project_SetVideoFormat(project, Project_GetVideoFormatIndex(project, 0), 28, &info, &size, nullptr, &progressive,
                           nullptr, kFps, nullptr, nullptr);
    HVMEDIA* base = Open(project, moving);
    HVMEDIA* layer = Open(project, still);
    if (!base || !layer) return 1;
    for (int i = 0; i < 3; ++i) AddLayer(project, layer);
    AddLayer(project, base);
    Project_UpdateLength(project, 1, 0);

    // The render to an uncompressed AVI, as the render task runs it.
    const std::wstring movie = folder + L"render.avi";
    RenderJob job{};
    double t0 = cratest::BenchSeconds();
    HRESULT hr = RenderJob_InitFromNames(&job, project, movie.c_str(), L"", L"Project Settings, Video Only", 0, 0);
    if (hr == S_OK) {
        RenderJob_SetRange(project, &job);
        hr = RenderJob_BuildFiles(project, &job);
    }
    if (hr == S_OK) hr = RenderJob_RenderFile(project, &job, job.files, nullptr);
    const double renderSeconds = cratest::BenchSeconds() - t0;
    RenderJob_Release(&job);
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    GetFileAttributesExW(movie.c_str(), GetFileExInfoStandard, &attributes);
    const double fileBytes = double(attributes.nFileSizeLow) + double(attributes.nFileSizeHigh) * 4294967296.0;
    DeleteFileW(movie.c_str());
    if (hr != S_OK) {
        std::printf("the render failed: 0x%08lX\n", static_cast<unsigned long>(hr));
        return 1;
    }

    // The frame renderer alone, on the same frames of a project whose cache was filled by nothing else.
    Project_BumpRenderGeneration(project, 1);
    const HvRenderOutput output{project, Project_GetVideoFormatIndex(project, 0)};
    t0 = cratest::BenchSeconds();
    for (int n = 0; n < kFrames; ++n) {
        CImageBuffer* buffer = nullptr;
        HvRender_RenderFrame(n, &output, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer, nullptr, nullptr, 0,
                             nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
        if (buffer) HvVideo_ReleaseFrameBuffer(buffer);
    }
    const double rendererSeconds = cratest::BenchSeconds() - t0;

    // The same with the pixels brought to the CPU and read, as a writer takes them: what the render adds to the
    // renderer before any file is written.
    Project_BumpRenderGeneration(project, 1);
    t0 = cratest::BenchSeconds();
    uint64_t checksum = 0;
    for (int n = 0; n < kFrames; ++n) {
        CImageBuffer* buffer = nullptr;
        HvRender_RenderFrame(n, &output, nullptr, nullptr, nullptr, nullptr, nullptr, &buffer, nullptr, nullptr, 0,
                             nullptr, 1, 0, -1, nullptr, 0, 1, 0, 0, 0, nullptr);
        if (!buffer) continue;
        if (const auto* bits = static_cast<const uint8_t*>(buffer->LockBits(false))) {
            const LONG stride = buffer->GetStride(false);
            for (int y = 0; y < buffer->GetHeight(); y += 8) checksum += bits[ptrdiff_t(stride) * y];
        }
        HvVideo_ReleaseFrameBuffer(buffer);
    }
    const double cpuPixelsSeconds = cratest::BenchSeconds() - t0;

    // A plain write of the same number of bytes, a frame at a time.
    const std::wstring plain = folder + L"plain.bin";
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 3, 0x5A);
    HANDLE file = CreateFileW(plain.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    t0 = cratest::BenchSeconds();
    for (double written = 0; written < fileBytes; written += double(frame.size())) {
        DWORD wrote = 0;
        WriteFile(file, frame.data(), DWORD(frame.size()), &wrote, nullptr);
    }
    CloseHandle(file);
    const double writeSeconds = cratest::BenchSeconds() - t0;
    DeleteFileW(plain.c_str());

    std::printf("render of %d frames of 1920 x 1080, 4 layers, to an uncompressed AVI (%.0f MB)\n", kFrames,
                fileBytes / 1048576.0);
    std::printf("  render to AVI        %8.1f frames/s\n", kFrames / renderSeconds);
    std::printf("  frame renderer alone %8.1f frames/s\n", kFrames / rendererSeconds);
    std::printf("  renderer, CPU pixels %8.1f frames/s (checksum %llu)\n", kFrames / cpuPixelsSeconds,
                static_cast<unsigned long long>(checksum & 0xFF));
    std::printf("  plain file write     %8.1f frames/s (%.0f MB/s)\n", kFrames / writeSeconds,
                fileBytes / 1048576.0 / writeSeconds);
    std::fflush(stdout);
    // Everything goes down in order, as the program's shut-down takes it: no worker or reader thread may
    // still be busy with the project when it closes.
    App_SetCurrentProject(nullptr);
    VideoServices_Quiesce();
    Project_Close(project, 0, 1);
    HVMEDIA::Release(base);
    HVMEDIA::Release(layer);
    VideoServices_Stop();
    MediaPool_Shutdown();
    DeleteFileW(moving.c_str());
    DeleteFileW(still.c_str());
    DeleteFileW(done.c_str());
    RemoveDirectoryW(folder.c_str());
    return 0;
}
