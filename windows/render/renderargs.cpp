#include "windows/render/renderargs.h"

#include "hvcore/hvrender.h"
#include "project/projectaccess.h"
#include "project/projectmix.h"
#include "project/track.h"
#include "project/videoformat.h"

#include <cstdlib>
#include <cstring>

namespace {

// A track that a render hears or sees: of the kind and not switched off from renders.
constexpr uint32_t kTrackNotRendered = 0x20000;

bool HasRenderedTrack(HVPROJECT* project, int kind) {
    for (int i = 0; i < Project_GetTrackCount(project); ++i) {
        const HVTRACK* track = Project_GetTrack(project, i);
        if (track && track->mediaType == kind && !(track->flags & kTrackNotRendered)) return true;
    }
    return false;
}

void FillHeader(BITMAPINFOHEADER* h, int width, int height) {
    std::memset(h, 0, sizeof(*h));
    h->biSize = sizeof(*h);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 32;
    h->biSizeImage = DWORD(width) * DWORD(height) * 4;
}

} // namespace

HRESULT RenderArgs_DetectAudio(HVPROJECT* project, RenderArgs* args) {
    HRESULT hr = RENDER_S_NOTHING;
    args->masterActive = Project_GetMixerNodeCount(project) > 0 ? 1 : 0;
    if (args->masterActive && HasRenderedTrack(project, 2)) {
        args->streamFlags |= RENDERARGS_AUDIO;
        hr = S_OK;
    }
    args->audioStreams = args->masterActive;
    args->reserved64 = 0;
    WAVEFORMATEX own{};
    Project_GetMixFormats(project, nullptr, &own);
    if (!own.nSamplesPerSec) own.nSamplesPerSec = 48000;
    if (!own.wBitsPerSample) own.wBitsPerSample = 16;
    if (!own.wFormatTag) own.wFormatTag = WAVE_FORMAT_PCM;
    own.nChannels = Project_GetMasterMode(project) == 2 ? 6 : 2;
    own.nBlockAlign = WORD(own.nChannels * own.wBitsPerSample / 8);
    own.nAvgBytesPerSec = own.nSamplesPerSec * own.nBlockAlign;
    own.cbSize = 0;
    args->audioFormat = own;
    args->mixerType = 0;
    args->audioReserved[0] = args->audioReserved[1] = 0;
    args->unread[0] = args->unread[1] = 0;
    return hr;
}

HRESULT RenderArgs_DetectVideo(HVPROJECT* project, RenderArgs* args, int audioOnly) {
    args->videoStreams = 0;
    const int index = Project_GetVideoFormatIndex(project, 0);
    HVFRAMEINFO frame{};
    SIZE size{};
    int pixelFormat = 0;
    Project_GetVideoFormat(project, index, &pixelFormat, &frame, &size, nullptr, nullptr, nullptr, nullptr, nullptr);
    args->frameRate = Project_GetFrameRate(project, index);
    args->pixelAspect = frame.pixelAspect > 0 ? frame.pixelAspect : 1.0;
    args->fieldOrder = 0;
    args->gamma = 0;
    args->stereoscopic = 0;
    FillHeader(&args->videoHeader, size.cx, size.cy);
    FillHeader(&args->videoHeader2, size.cx, size.cy);
    if (audioOnly || !HasRenderedTrack(project, 3)) return RENDER_S_NOTHING;
    args->streamFlags |= RENDERARGS_VIDEO;
    args->videoStreams = 1;
    return S_OK;
}

HRESULT RenderArgs_Init(HVPROJECT* project, RenderArgs* args, int audioOnly) {
    if (!project || !args) return E_INVALIDARG;
    args->saveMarkers = 1;
    const HRESULT audio = RenderArgs_DetectAudio(project, args);
    args->copyMedia = args->saveAsValue2 = args->saveAsValue3 = 0;
    args->savedBefore = Project_IsUntitled(project) ? 0 : 1;
    const HRESULT video = RenderArgs_DetectVideo(project, args, audioOnly);
    if (FAILED(video)) return video;
    return audio == RENDER_S_NOTHING && video == RENDER_S_NOTHING ? RENDER_S_NOTHING : S_OK;
}

void RenderArgs_Release(RenderArgs* args) {
    if (!args) return;
    if (args->rendererClass) args->rendererClass->Release();
    args->rendererClass = nullptr;
    std::free(args->templ);
    args->templ = nullptr;
}

HRESULT RenderArgs_MakeBasicTemplate(const RenderArgs* args, tagHVTEMPLATExV2* basic) {
    return HvFio_InitBasicTemplate(basic, args->audioStreams, &args->audioFormat, args->videoStreams,
                                   &args->videoHeader, args->frameRate, args->fieldOrder, args->pixelAspect,
                                   args->gamma);
}

HRESULT RenderTemplate_MakeProjectDefault(tagHVTEMPLATExV2** out, IHvRenderFileClass* rendererClass,
                                          const RenderArgs* args) {
    if (!out) return E_POINTER;
    tagHVTEMPLATExV2 basic;
    HRESULT hr;
    if (args)
        hr = RenderArgs_MakeBasicTemplate(args, &basic);
    else
        hr = HvFio_InitBasicTemplate(&basic, 1, nullptr, 0, nullptr, 0, 0, 1.0, 0);
    if (FAILED(hr)) return hr;
    return HvFio_MakeProjectDefaultTemplate(rendererClass, &basic, out);
}
