// The render-arguments record every render request fills before a render job is prepared: the target, which
// kinds of streams the project has, the renderer class and template, the render options and a snapshot of the
// project's audio and video formats from which default templates are built.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVPROJECT;
struct IHvRenderFileClass;
struct tagHVTEMPLATExV2;

// Stream flags.
enum : uint32_t {
    RENDERARGS_AUDIO = 0x1,
    RENDERARGS_VIDEO = 0x2,
};

// 0x0004E001: nothing of that kind to do.
#define RENDER_S_NOTHING ((HRESULT)0x0004E001L)

typedef void (*PFNRENDERPROGRESSWINDOW)(void* context, int code, int value);

struct RenderArgs {
    wchar_t targetPath[260];
    int64_t reserved64;
    uint32_t streamFlags;
    uint32_t templateStreamFlags;
    IHvRenderFileClass* rendererClass; // one reference
    tagHVTEMPLATExV2* templ;           // freed with free()
    // Options, in order.
    int32_t saveMarkers;
    int32_t projectDataOption; // 0 none, 1 path reference, 2 embedded project
    int32_t loopRegionOnly;
    int32_t stretchToFrame;
    int32_t unread[2];
    int32_t reserved;
    int32_t channelMapping;
    int32_t unused;
    int32_t useProjectRotation;
    int32_t copyMedia;
    int32_t saveAsValue2;
    int32_t saveAsValue3;
    int32_t savedBefore;
    int32_t noCompletionState;
    int32_t stereoscopic;
    // The project's audio.
    WAVEFORMATEX audioFormat;
    int32_t masterActive;
    int32_t audioStreams;
    int32_t mixerType;
    int32_t audioReserved[2];
    // The project's video.
    BITMAPINFOHEADER videoHeader;
    uint8_t videoHeaderRoom[1064 - sizeof(BITMAPINFOHEADER)];
    BITMAPINFOHEADER videoHeader2;
    uint8_t videoHeader2Room[1064 - sizeof(BITMAPINFOHEADER)];
    int32_t fieldOrder;
    double frameRate;
    double pixelAspect;
    double gamma;
    int32_t videoStreams;
    PFNRENDERPROGRESSWINDOW progressWindow;
    void* progressContext;
};

// 0 when the project has audio or video, RENDER_S_NOTHING when it has neither.
HRESULT RenderArgs_Init(HVPROJECT* project, RenderArgs* args, int audioOnly);
void RenderArgs_Release(RenderArgs* args);
HRESULT RenderArgs_DetectAudio(HVPROJECT* project, RenderArgs* args);
HRESULT RenderArgs_DetectVideo(HVPROJECT* project, RenderArgs* args, int audioOnly);
// The class's template fitted to the project's formats.
HRESULT RenderTemplate_MakeProjectDefault(tagHVTEMPLATExV2** out, IHvRenderFileClass* rendererClass,
                                          const RenderArgs* args);
// Fills a basic template from the arguments' project formats.
HRESULT RenderArgs_MakeBasicTemplate(const RenderArgs* args, tagHVTEMPLATExV2* basic);
