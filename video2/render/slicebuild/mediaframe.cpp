#include "video2/render/slicebuild/mediaframe.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvreadif.h"
#include "media/mpool/media.h"
#include "project/event.h"
#include "project/projectaccess.h"
#include "video2/render/displayframe.h"

HRESULT HvVideo_DrawMediaFrameToDib(HVEVENT* event, int64_t frame, const BITMAPINFOHEADER* dib, void* dibBits,
                                    double displayAspect, int32_t view, uint32_t quality, int32_t reserved) {
    if (view != -1 || reserved != 0) return E_NOTIMPL;
    if (!event || !dib) return E_POINTER;
    void* bits = dibBits ? dibBits : HvDibGetBits(dib);
    const float err[4] = {g_AppPrefs.defVidErrRed, g_AppPrefs.defVidErrGreen, g_AppPrefs.defVidErrBlue,
                         g_AppPrefs.defVidErrAlpha};
    const tHVDIBPIXEL errorColour{err[0], err[1], err[2], 0};
    if (frame < 0) {
        HvDibFillRect(dib, bits, nullptr, 0, &errorColour, 3);
        return 1;
    }
    if (!event->activeTake) {
        // The event's own (background) colour, kept red, green, blue, alpha.
        const float* c = event->video.colors[0];
        const tHVDIBPIXEL own{c[2], c[1], c[0], c[3]};
        HvDibFillRect(dib, bits, nullptr, 0, &own, 3);
        return 0;
    }
    HVMEDIASTREAM* stream = Take_GetMediaStream(event->activeTake);
    IHvReadVideoStream* reader = nullptr;
    if (stream && SUCCEEDED(MediaStream_GetVideoReader(stream, &reader))) {
        const uint8_t black[4] = {0, 0, 0, 255};
        const HRESULT hr = HvVideo_RenderFrameToDib(reader, frame, dib, bits, 0, quality, stream->orientation,
                                                    stream->stereoMode, 0, black, nullptr, 1, nullptr,
                                                    displayAspect != 0 ? displayAspect : 1.0);
        reader->Release();
        if (SUCCEEDED(hr) && hr != 1) return hr;
    }
    HvDibFillRect(dib, bits, nullptr, 0, &errorColour, 3);
    return 1;
}
