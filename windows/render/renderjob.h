// A render job: a project, or a range of it, turned into media files by a renderer class's writer. It is
// prepared on the UI thread, run as one background task, and rendered file by file on the task thread; each
// file's writer gets the video render streams, the mix and a metadata object.
#pragma once
#include "windows/render/renderargs.h"

#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVPROJECT;
struct IHvRenderFileClass;
struct IHvProgress;
struct tagHVTEMPLATExV2;
struct IUnknown;

// Render and save failure codes.
#define RENDER_E_AUDIOLIMITS ((HRESULT)0x8004E02AL) // audio format beyond the render limits
#define RENDER_E_NOFILES ((HRESULT)0x8004E03BL)     // render task without output files
#define RENDER_E_TARGETINPROJECT ((HRESULT)0x8004E051L)
#define RENDER_E_NOTEMPLATE ((HRESULT)0x8004E00AL)
#define RENDER_E_CANCELLED ((HRESULT)0x8004E00CL)

// Render limits.
constexpr int kRenderMaxSampleRate = 192000;
constexpr int kRenderMaxPcmBits = 24;
constexpr int kRenderMaxFrameSize = 4096;

// One output file and what its writer reads.
struct RenderFile {
    int32_t index;
    RenderFile* next;
    uint32_t busMask;
    int32_t skip;
    wchar_t path[260];
    IUnknown* meta;
    IUnknown* captions;
    int32_t audioStreamCount;
    uint32_t channelCode;
    IUnknown** audioStreams;
    wchar_t (*audioNames)[260];
    IUnknown** videoStreams;
    wchar_t (*videoNames)[260];
    int32_t videoStreamCount;
    WAVEFORMATEX format;
};

struct RenderJob {
    uint32_t classFlags; // bit 0 audio, bit 1 video
    IHvRenderFileClass* rendererClass;
    tagHVTEMPLATExV2* templ;
    wchar_t targetPath[260];
    wchar_t folder[260];
    wchar_t name[260];
    wchar_t extension[260];
    int32_t fileCount;
    WAVEFORMATEXTENSIBLE audioFormat;
    int32_t audioExtra[8];
    int32_t audioStreamsPerFile;
    BITMAPINFOHEADER videoHeader;
    int32_t fieldOrder;
    double frameRate;
    double pixelAspect;
    double gamma;
    int32_t videoStreams;
    RenderFile* files;
    int64_t start, end, length;
    int64_t lengthSamples;
    // Options.
    int32_t loopRegionOnly;
    int32_t stretchToFrame;
    int32_t saveMarkers;
    int32_t unread[2];
    int32_t channelMapping;
    int32_t useProjectRotation;
    int32_t addAsTracks;
    int32_t finishAsPrerender;
    int32_t reopenTrimmer;
    int32_t registerPrerender;
    int32_t openWithPlayer;
    int32_t rangeGiven;
    int32_t noCompletionState;
    int32_t scalingAllowed;
    int32_t infoValues[2];
    int32_t projectDataOption;
    PFNRENDERPROGRESSWINDOW progressWindow;
    void* progressContext;
    int32_t stereoMode;
    int32_t stereoValues[3];
    int32_t videoApplied; // render-format switches of the project still to undo
    char colorSpace[64];  // the render's output colour space; empty when colour management does not apply
};

HRESULT RenderJob_Prepare(HVPROJECT* project, RenderArgs* args, RenderJob* job);
HRESULT RenderJob_InitFromTemplate(RenderJob* job, HVPROJECT* project, const wchar_t* path,
                                   IHvRenderFileClass* rendererClass, const tagHVTEMPLATExV2* templ, int64_t start,
                                   int64_t length);
// An empty renderer name takes the class whose file type the path's extension names; an empty template name,
// "Default Template" and "Project Settings" the class's project-default template.
HRESULT RenderJob_InitFromNames(RenderJob* job, HVPROJECT* project, const wchar_t* path, const wchar_t* rendererName,
                                const wchar_t* templateName, int64_t start, int64_t length);
void RenderJob_SetRange(HVPROJECT* project, RenderJob* job);
void RenderJob_AlignRange(RenderJob* job);
void RenderJob_Release(RenderJob* job);
void RenderFile_Free(RenderFile* file);
// Streams of every file; files marked skipped leave the list.
HRESULT RenderJob_BuildFiles(HVPROJECT* project, RenderJob* job);
HRESULT RenderFile_CreateAudioStreams(HVPROJECT* project, RenderJob* job, RenderFile* file);
HRESULT RenderFile_CreateVideoStreams(HVPROJECT* project, RenderJob* job, RenderFile* file);
// Renders one file with its writer (task thread). A cancelled render deletes the file.
HRESULT RenderJob_RenderFile(HVPROJECT* project, RenderJob* job, RenderFile* file, IHvProgress* progress);
// RENDER_E_TARGETINPROJECT when the path is a media file of the project.
HRESULT Render_CheckTarget(HVPROJECT* project, const wchar_t* path);

// Queues the render (the job is taken over: the caller's record is zeroed).
HRESULT RenderJob_Run(HVPROJECT* project, RenderJob* job);
HRESULT Render_RunWithArgs(HVPROJECT* project, RenderArgs* args);
// Command-line renders and saves of the current project, queued to run in order with the exit step.
HRESULT Render_QueueFromCommandLine(const wchar_t* path, const wchar_t* spec, const wchar_t* range,
                                    const wchar_t* timeFormat);
HRESULT Render_QueueProjectSaveFromCommandLine(const wchar_t* path);
// Parses "start;length", each part optional (start 0, length -1 when left out). Without a time format the
// parts are nanotime integers, the form the program writes itself; with one they are times in the format
// TIMEFORMAT names (CmdTime_Parse), counted at the project's rates. E_INVALIDARG for an unknown format or a
// part that does not parse.
HRESULT Render_ParseRange(const wchar_t* range, const wchar_t* timeFormat, const HVPROJECT* project, int64_t* start,
                          int64_t* length);
