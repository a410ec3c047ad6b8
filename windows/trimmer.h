// What the model asks of the preview windows: the Trimmer's private tracks, the Trimmer-monitor condition
// and the video preview's relayout.
#pragma once

struct HVTRACK;

// True when the track is one of the Trimmer window's private tracks (their takes hold media in the
// program-wide pool).
bool TrimmerWindow_OwnsTrack(const HVTRACK* track);
// The Trimmer registers and unregisters its private tracks.
void TrimmerWindow_AddPrivateTrack(HVTRACK* track);
void TrimmerWindow_RemovePrivateTrack(HVTRACK* track);
// The Trimmer's switch that shows its own video monitor (command 33077).
void TrimmerWindow_SetOwnMonitor(bool on);
// True while the frame has its docked Trimmer and video preview windows and the Trimmer's own-monitor
// switch is on.
bool TrimmerMonitor_IsActive();
// Recomputes the preview layout and redraws it.
void VideoPreview_Relayout(int a, int b);
