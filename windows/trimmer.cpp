#include "windows/trimmer.h"

#include "shell/services/dockkinds.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex g_lock;
std::vector<const HVTRACK*> g_tracks;
bool g_ownMonitor = false;

constexpr int kTrimmerKind = 2;
constexpr int kVideoPreviewKind = 4;

} // namespace

bool TrimmerWindow_OwnsTrack(const HVTRACK* track) {
    std::lock_guard guard(g_lock);
    return track && std::find(g_tracks.begin(), g_tracks.end(), track) != g_tracks.end();
}

void TrimmerWindow_AddPrivateTrack(HVTRACK* track) {
    std::lock_guard guard(g_lock);
    if (track && std::find(g_tracks.begin(), g_tracks.end(), track) == g_tracks.end())
        g_tracks.push_back(track);
}

void TrimmerWindow_RemovePrivateTrack(HVTRACK* track) {
    std::lock_guard guard(g_lock);
    g_tracks.erase(std::remove(g_tracks.begin(), g_tracks.end(), track), g_tracks.end());
}

void TrimmerWindow_SetOwnMonitor(bool on) {
    g_ownMonitor = on;
}

bool TrimmerMonitor_IsActive() {
    return g_ownMonitor && HvFrame_GetDockWindowOfKind(kTrimmerKind) &&
           HvFrame_GetDockWindowOfKind(kVideoPreviewKind);
}

// The preview window lays itself out on its private message (1838), so the model can ask without knowing it.
void VideoPreview_Relayout(int chooseSize, int force) {
    if (HWND preview = HvFrame_GetDockWindowOfKind(kVideoPreviewKind)) SendMessageW(preview, 1838, chooseSize, force);
}
