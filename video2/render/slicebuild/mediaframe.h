// An event's media frame drawn into a device-independent bitmap: the frame of its active take, the event's
// own colour when it has no take, or the error colour when the frame cannot be read.
#pragma once
#include <windows.h>
#include <stdint.h>

struct HVEVENT;

// 0 when a frame or the event's own colour was drawn, 1 when the error colour was drawn, E_NOTIMPL for a view
// other than -1 or a non-zero reserved argument.
HRESULT HvVideo_DrawMediaFrameToDib(HVEVENT* event, int64_t frame, const BITMAPINFOHEADER* dib, void* dibBits,
                                    double displayAspect, int32_t view, uint32_t quality, int32_t reserved);
