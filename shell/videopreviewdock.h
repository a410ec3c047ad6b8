#pragma once

// The video preview window in the frame: View > Video Preview (command 32222) opens, brings forward or closes
// it; the update broadcast and the transport drive its picture.
void Shell_InstallVideoPreview();
void Shell_UninstallVideoPreview();
// Opens the window, or closes it when close is nonzero or it floats in the foreground; 1 when a window was
// opened or already existed.
int VideoPreview_ShowOrClose(int close);
