// The status bar's recording-time pane: how long the armed tracks can record on the recording disk.
#include "project/currentproject.h"
#include "shell/services/shelltext.h"
#include "shell/statusbar.h"

#include "audio/transport.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include "hvcore/hvfolder.h"

#include <shlobj.h>

namespace {

enum : unsigned {
    IDS_PANE_RECORDTEXT = 16302,
};

constexpr DWORD kCacheMs = 5000;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kYellow = 0x00FFFF;

bool DiskFreeFromCore(const wchar_t* folder, uint64_t* freeBytes) {
    return HvGetDiskFreeSpace(folder, freeBytes) != FALSE;
}

PFNHVDISKFREE g_diskFree = DiskFreeFromCore;

struct Cache {
    bool valid;
    DWORD tick;
    int channels;
    int64_t seconds;
    bool armed;
};
Cache g_cache;

bool IsFolder(const wchar_t* path) {
    if (!path || !*path) return false;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CountChannels(HVPROJECT* project) {
    int channels = 0;
    const int count = Project_GetTrackCount(project);
    for (int i = 0; i < count; ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        // An armed track records a stereo pair unless its input selector picks one channel of the port.
        if (track && track->mediaType == 2 && (track->flags & HVTRACK_F_ARMED))
            channels += track->typePart.recordChannel != 0 ? 1 : 2;
    }
    return channels ? channels : 2;
}

} // namespace

PFNHVDISKFREE HvStatusBar_SetDiskFreeQuery(PFNHVDISKFREE query) {
    PFNHVDISKFREE previous = g_diskFree;
    g_diskFree = query ? query : DiskFreeFromCore;
    g_cache.valid = false;
    return previous;
}

void HvStatusBar_RecordHighlight(int64_t seconds, bool armedOrRecording, int* fillPercent, COLORREF* fill) {
    int percent = 0;
    COLORREF colour = 0;
    if (armedOrRecording && seconds < 3600) {
        const int64_t minutes = seconds / 60;
        if (minutes < 15) {
            percent = 100;
            colour = kRed;
        } else if (minutes < 30) {
            percent = 100;
            colour = kYellow;
        }
    }
    if (fillPercent) *fillPercent = percent;
    if (fill) *fill = colour;
}

void HvStatusBar_GetRecordFolder(const HVPROJECT* project, wchar_t* out, int room) {
    if (!out || room <= 0) return;
    out[0] = 0;
    if (project && IsFolder(project->recordFolder)) {
        lstrcpynW(out, project->recordFolder, room);
        return;
    }
    if (project && project->title[0] && !project->untitled) {
        // The root of the project file's path: "C:\" or "\\server\share\".
        wchar_t root[MAX_PATH];
        lstrcpynW(root, project->title, MAX_PATH);
        int slashes = 0;
        const bool unc = root[0] == L'\\' && root[1] == L'\\';
        for (int i = 0; root[i]; ++i) {
            if (root[i] != L'\\' && root[i] != L'/') continue;
            ++slashes;
            if ((!unc && slashes == 1) || (unc && slashes == 4)) {
                root[i + 1] = 0;
                break;
            }
        }
        if (IsFolder(root)) {
            lstrcpynW(out, root, room);
            return;
        }
    }
    wchar_t documents[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents)))
        lstrcpynW(out, documents, room);
}

void HvStatusBar_Update(int useCache) {
    HVPROJECT* project = App_GetCurrentProject();
    if (!project) return;
    const DWORD now = GetTickCount();
    if (!(useCache && g_cache.valid && now >= g_cache.tick && now - g_cache.tick <= kCacheMs)) {
        Cache fresh = {};
        fresh.channels = CountChannels(project);
        wchar_t folder[MAX_PATH];
        HvStatusBar_GetRecordFolder(project, folder, MAX_PATH);
        uint64_t freeBytes = 0;
        g_diskFree(folder, &freeBytes);
        const int rate = project->audio.sampleRate > 0 ? project->audio.sampleRate : 48000;
        const int bits = project->audio.bitDepth > 0 ? project->audio.bitDepth : 16;
        // Five seconds of audio is the unit, so that the figure does not flicker by single seconds.
        const uint64_t unit = static_cast<uint64_t>(rate) * (bits / 8 ? bits / 8 : 1) * fresh.channels * 5;
        fresh.seconds = unit ? static_cast<int64_t>(5 * (freeBytes / unit)) : 0;
        fresh.armed = (HvTransport_GetStatus() & (HVTRANSPORT_S_ARMED | HVTRANSPORT_S_RECORDING)) != 0;
        fresh.tick = now;
        fresh.valid = true;
        g_cache = fresh;
    }
    int fill;
    COLORREF colour;
    HvStatusBar_RecordHighlight(g_cache.seconds, g_cache.armed, &fill, &colour);
    wchar_t format[128];
    if (!Shell_LoadString(IDS_PANE_RECORDTEXT, format, 128)) return;
    const int64_t s = g_cache.seconds;
    HvStatusBar_SetPane(0, fill, colour, format, g_cache.channels, static_cast<int>(s / 3600),
                        static_cast<int>((s / 60) % 60), static_cast<int>(s % 60));
}
