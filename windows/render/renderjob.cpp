#include "windows/render/renderjob.h"

#include "hvcore/hvocio.h"
#include "hvcore/hvrender.h"
#include "hvcore/hvvideo.h"
#include "media/mpool/mediapool.h"
#include "project/projectaccess.h"
#include "project/projectmix.h"
#include "project/timetext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

// Rounds to nearest with halfway cases to even, the way the range alignment takes its "floor" values.
int64_t FloorAligned(double value) {
    return static_cast<int64_t>(std::nearbyint(value - 0.499999985));
}

void SplitPath(RenderJob* job) {
    const wchar_t* path = job->targetPath;
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    const wchar_t* slash2 = std::wcsrchr(path, L'/');
    if (slash2 > slash) slash = slash2;
    const wchar_t* nameStart = slash ? slash + 1 : path;
    const wchar_t* dot = std::wcsrchr(nameStart, L'.');
    if (!dot) dot = nameStart + std::wcslen(nameStart);
    std::wcsncpy(job->folder, path, size_t(nameStart - path));
    job->folder[nameStart - path] = 0;
    std::wcsncpy(job->name, nameStart, size_t(dot - nameStart));
    job->name[dot - nameStart] = 0;
    std::wcsncpy(job->extension, dot, 259);
}

bool NamesProjectDefault(const wchar_t* name) {
    return !name || !*name || _wcsicmp(name, L"Default Template") == 0 || _wcsicmp(name, L"Project Settings") == 0;
}

} // namespace

HRESULT RenderJob_Prepare(HVPROJECT* project, RenderArgs* args, RenderJob* job) {
    if (!project || !args || !job || !args->rendererClass || !args->templ) return E_INVALIDARG;
    tagHVTEMPLATExV2 basic;
    HRESULT hr = RenderArgs_MakeBasicTemplate(args, &basic);
    if (FAILED(hr)) return hr;
    tagHVTEMPLATExV2* adapted = nullptr;
    hr = args->rendererClass->AdaptTemplate(&basic, args->templ, &adapted);
    if (FAILED(hr) && hr != E_NOTIMPL) return hr;
    if (adapted) {
        std::free(args->templ);
        args->templ = adapted;
    }
    std::wcsncpy(job->targetPath, args->targetPath, 259);
    SplitPath(job);
    job->rendererClass = args->rendererClass;
    job->templ = args->templ;
    args->rendererClass = nullptr;
    args->templ = nullptr;
    job->fileCount = 0;
    const tagHVTEMPLATExV2* t = job->templ;
    if (t->cVideoStreams > 0) {
        job->videoHeader = t->bih;
        job->videoStreams = t->cVideoStreams;
        job->fieldOrder = t->vex.eInterlace;
        job->frameRate = HvVideo_ApproxFrameRateToExact(t->vex.dFPS);
        if (job->frameRate == 0) job->frameRate = args->frameRate;
        job->pixelAspect = t->vex.dPixelAspect != 0 ? t->vex.dPixelAspect : args->pixelAspect;
        job->gamma = t->vex.dGamma;
        job->stereoMode = int32_t(t->dwStereo & 0xFF);
        // Floating-point renders leave in the configuration's reference space; without a configuration the
        // render keeps the project's colours.
        job->colorSpace[0] = 0;
        if (HvOcio_HasConfig() && t->bih.biBitCount == 128)
            HvOcio_GetColorSpaceByRole("reference", job->colorSpace, int(sizeof(job->colorSpace)));
        job->fileCount = 1;
    }
    if (t->cAudioStreams) {
        t->audio.ToWaveFormatEx(&job->audioFormat);
        std::memcpy(job->audioExtra, t->alAudioExtra, sizeof(job->audioExtra));
        job->audioStreamsPerFile = 1;
        // Several files per channel or bus are not offered by any renderer class here: one file.
        job->fileCount = 1;
    }
    job->loopRegionOnly = args->loopRegionOnly;
    job->useProjectRotation = args->useProjectRotation;
    job->stretchToFrame = args->stretchToFrame;
    job->saveMarkers = args->saveMarkers;
    job->unread[0] = args->unread[0];
    job->unread[1] = args->unread[1];
    job->channelMapping = args->channelMapping;
    job->noCompletionState = args->noCompletionState;
    job->projectDataOption = args->projectDataOption;
    if (t->cAudioStreams) {
        const WAVEFORMATEX& f = job->audioFormat.Format;
        const int bits = f.wBitsPerSample;
        if ((f.wFormatTag == WAVE_FORMAT_PCM && bits > kRenderMaxPcmBits) || int(f.nSamplesPerSec) > kRenderMaxSampleRate)
            return RENDER_E_AUDIOLIMITS;
    }
    if (t->cVideoStreams > 0 &&
        (job->videoHeader.biWidth > kRenderMaxFrameSize || std::abs(job->videoHeader.biHeight) > kRenderMaxFrameSize))
        return E_INVALIDARG;
    job->progressWindow = args->progressWindow;
    job->progressContext = args->progressContext;
    RenderFile** tail = &job->files;
    for (int i = 0; i < job->fileCount; ++i) {
        auto* file = static_cast<RenderFile*>(std::calloc(1, sizeof(RenderFile)));
        if (!file) return E_OUTOFMEMORY;
        file->index = i;
        file->channelCode = job->audioFormat.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE
                                ? job->audioFormat.dwChannelMask
                                : (job->audioFormat.Format.nChannels > 2 ? 0x100000u : 3u);
        *tail = file;
        tail = &file->next;
    }
    return S_OK;
}

HRESULT RenderJob_InitFromTemplate(RenderJob* job, HVPROJECT* project, const wchar_t* path,
                                   IHvRenderFileClass* rendererClass, const tagHVTEMPLATExV2* templ, int64_t start,
                                   int64_t length) {
    if (!job || !project || !path || !rendererClass || !templ) return E_INVALIDARG;
    std::memset(job, 0, sizeof(*job));
    RenderArgs args{};
    std::wcsncpy(args.targetPath, path, 259);
    HRESULT hr = RenderArgs_Init(project, &args, 0);
    if (FAILED(hr) || hr == RENDER_S_NOTHING) return hr;
    rendererClass->AddRef();
    args.rendererClass = rendererClass;
    args.templ = HvFio_CopyTemplate(templ);
    if (!args.templ) {
        RenderArgs_Release(&args);
        return E_OUTOFMEMORY;
    }
    uint32_t flags = 0;
    rendererClass->GetFlags(&flags);
    job->classFlags = flags & (RENDERARGS_AUDIO | RENDERARGS_VIDEO);
    hr = RenderJob_Prepare(project, &args, job);
    if (SUCCEEDED(hr)) {
        if (start > 0 || length > 0) {
            job->loopRegionOnly = 1;
            job->start = start;
            job->length = length;
            job->rangeGiven = 1;
        } else {
            job->loopRegionOnly = 0;
        }
        job->saveMarkers = 1;
        job->unread[0] = job->unread[1] = 0;
        job->addAsTracks = 0;
        job->finishAsPrerender = 0;
    }
    RenderArgs_Release(&args);
    return hr;
}

HRESULT RenderJob_InitFromNames(RenderJob* job, HVPROJECT* project, const wchar_t* path, const wchar_t* rendererName,
                                const wchar_t* templateName, int64_t start, int64_t length) {
    IHvRenderFileClass* cls = nullptr;
    HRESULT hr = HvFio_FindRenderFileClass(rendererName, path, &cls);
    if (FAILED(hr)) return hr;
    tagHVTEMPLATExV2* templ = nullptr;
    if (NamesProjectDefault(templateName)) {
        RenderArgs args{};
        hr = RenderArgs_Init(project, &args, 0);
        if (SUCCEEDED(hr)) hr = RenderTemplate_MakeProjectDefault(&templ, cls, &args);
    } else {
        templ = HvFio_GetTemplateByName(cls, templateName);
        if (!templ) hr = RENDER_E_NOTEMPLATE;
    }
    if (SUCCEEDED(hr) && templ) hr = RenderJob_InitFromTemplate(job, project, path, cls, templ, start, length);
    std::free(templ);
    cls->Release();
    return hr;
}

void RenderJob_SetRange(HVPROJECT* project, RenderJob* job) {
    if (!job->rangeGiven) {
        // The time selection is not reachable from here; a loop-only render renders the whole project too.
        job->start = 0;
        job->length = Project_GetLength(project);
    }
    RenderJob_AlignRange(job);
}

void RenderJob_AlignRange(RenderJob* job) {
    const double rate = job->frameRate;
    if (job->videoStreams > 0 && rate > 0) {
        const int64_t start = job->start, length = job->length;
        const int64_t f0 = FloorAligned(double(start) * rate / 1e7 + 0.00001);
        job->start = FloorAligned(double(f0) * 1e7 / rate + 0.00001);
        int64_t f1 = int64_t(std::nearbyint(double(start + length - 1) * rate / 1e7 + 0.499999985));
        if (f1 < f0 + 1) f1 = f0 + 1;
        job->end = FloorAligned(double(f1) * 1e7 / rate + 0.00001);
        job->length = FloorAligned(double(f1 - f0) * 1e7 / rate + 0.00001);
    } else {
        const double r = job->audioFormat.Format.nSamplesPerSec;
        if (r == 0) {
            job->start = job->end = job->length = 0;
        } else {
            // Sample positions round to the nearest sample, as the engine turns nanotime into samples:
            // truncating would drop the last sample of every project whose end lies on a sample.
            const int64_t s0 = std::llround(double(job->start) * r / 1e7);
            int64_t n = std::llround(double(job->start + job->length) * r / 1e7) - s0;
            if (n < 1) n = 1;
            job->length = int64_t(double(n) * 1e7 / r + 0.5);
            job->start = int64_t(double(s0) * 1e7 / r + 0.5);
            job->end = job->start + job->length;
        }
    }
    job->lengthSamples = int64_t(double(job->length) * job->audioFormat.Format.nSamplesPerSec / 1e7 + 0.5);
}

void RenderFile_Free(RenderFile* file) {
    if (!file) return;
    for (int i = 0; i < file->videoStreamCount; ++i)
        if (file->videoStreams && file->videoStreams[i]) file->videoStreams[i]->Release();
    for (int i = 0; i < file->audioStreamCount; ++i)
        if (file->audioStreams && file->audioStreams[i]) file->audioStreams[i]->Release();
    std::free(file->videoStreams);
    std::free(file->videoNames);
    std::free(file->audioStreams);
    std::free(file->audioNames);
    if (file->meta) file->meta->Release();
    if (file->captions) file->captions->Release();
    std::free(file);
}

void RenderJob_Release(RenderJob* job) {
    if (!job) return;
    if (job->rendererClass) job->rendererClass->Release();
    job->rendererClass = nullptr;
    std::free(job->templ);
    job->templ = nullptr;
    while (RenderFile* file = job->files) {
        job->files = file->next;
        RenderFile_Free(file);
    }
}

HRESULT Render_CheckTarget(HVPROJECT* project, const wchar_t* path) {
    if (!project || !path) return S_OK;
    wchar_t full[MAX_PATH];
    if (!GetFullPathNameW(path, MAX_PATH, full, nullptr)) return S_OK;
    HVMEDIA* media = nullptr;
    if (SUCCEEDED(MediaPool_FindByPath(Project_GetMediaPool(project), full, &media)) && media)
        return RENDER_E_TARGETINPROJECT;
    return S_OK;
}

HRESULT Render_ParseRange(const wchar_t* range, const wchar_t* timeFormat, const HVPROJECT* project, int64_t* start,
                          int64_t* length) {
    *start = 0;
    *length = -1;
    const bool formatted = timeFormat && *timeFormat;
    const CmdTimeFormat format = formatted ? CmdTime_ParseFormat(timeFormat) : CmdTimeFormat::Invalid;
    if (formatted && (format == CmdTimeFormat::Invalid || !project)) return E_INVALIDARG;
    if (!range || !*range) return S_OK;
    if (std::wcslen(range) >= 80) return E_INVALIDARG;
    const wchar_t* semi = std::wcschr(range, L';');
    auto parse = [&](const wchar_t* from, const wchar_t* to, int64_t* out) -> HRESULT {
        while (from < to && iswspace(*from)) ++from;
        while (to > from && iswspace(to[-1])) --to;
        if (from == to) return S_OK;
        if (formatted) {
            const std::wstring part(from, to);
            return CmdTime_Parse(part.c_str(), format, project, out) ? S_OK : E_INVALIDARG;
        }
        wchar_t* end = nullptr;
        const long long v = std::wcstoll(from, &end, 10);
        if (end != to || v < 0) return E_INVALIDARG;
        *out = v;
        return S_OK;
    };
    const wchar_t* endAll = range + std::wcslen(range);
    HRESULT hr = parse(range, semi ? semi : endAll, start);
    if (SUCCEEDED(hr) && semi) hr = parse(semi + 1, endAll, length);
    return hr;
}
