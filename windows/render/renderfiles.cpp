// The streams every output file's writer reads: the project's mix as an audio read stream of the engine's
// mixer, and one video render stream per view.
#include "windows/render/renderjob.h"
#include "windows/render/renderstream.h"

#include "audio/engine/host_mixer.h"
#include "hvcore/hvmixer.h"
#include "hvcore/hvrender.h"
#include "project/projectaccess.h"
#include "project/videoformat.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <new>

namespace {

int64_t FrameOf(int64_t time, double rate) {
    return static_cast<int64_t>(std::floor(double(time) * rate / 1e7 + 0.00001));
}

} // namespace

HRESULT RenderFile_CreateAudioStreams(HVPROJECT* project, RenderJob* job, RenderFile* file) {
    if (job->audioStreamsPerFile <= 0) return RENDER_S_NOTHING;
    CHostMixer* host = HvHostMixer_Get();
    if (!host || !host->mixer) return E_UNEXPECTED;
    file->audioStreams = static_cast<IUnknown**>(std::calloc(1, sizeof(IUnknown*)));
    file->audioNames = static_cast<wchar_t(*)[260]>(std::calloc(1, sizeof(wchar_t[260])));
    if (!file->audioStreams || !file->audioNames) return E_OUTOFMEMORY;
    // The mix reads the project named in the engine's context, as playback does.
    HvEngineHost_GetContext()->project = project;
    IUnknown* stream = nullptr;
    const HRESULT hr = host->mixer->OpenMixReadStream(&job->audioFormat.Format, job->start, job->length, nullptr, &stream);
    if (FAILED(hr)) return hr;
    file->audioStreams[0] = stream;
    file->audioStreamCount = 1;
    file->busMask = 0xFFFFFFFFu;
    file->format = job->audioFormat.Format;
    std::wcsncpy(file->audioNames[0], L"Master", 259);
    return S_OK;
}

HRESULT RenderFile_CreateVideoStreams(HVPROJECT* project, RenderJob* job, RenderFile* file) {
    if (job->videoStreams <= 0) return RENDER_S_NOTHING;
    file->videoStreams = static_cast<IUnknown**>(std::calloc(1, sizeof(IUnknown*)));
    file->videoNames = static_cast<wchar_t(*)[260]>(std::calloc(1, sizeof(wchar_t[260])));
    if (!file->videoStreams || !file->videoNames) return E_OUTOFMEMORY;
    auto* stream = new (std::nothrow) CRenderStream(job->scalingAllowed, nullptr, job->stereoMode, job->stereoValues);
    if (!stream) return E_OUTOFMEMORY;
    const int index = Project_GetVideoFormatIndex(project, 0);
    tHVVIDEOEXTENSION vex{};
    HvFio_InitVideoExtension(&vex, job->frameRate, job->fieldOrder, job->pixelAspect);
    vex.dGamma = job->gamma;
    HRESULT hr = stream->Init(project, index, &job->videoHeader, &vex, FrameOf(job->start, job->frameRate),
                              FrameOf(job->length, job->frameRate), 0, job->start - Project_GetRulerOffset(project),
                              job->useProjectRotation);
    if (FAILED(hr)) {
        stream->Release();
        return hr;
    }
    file->videoStreams[0] = static_cast<IHvReadVideoRenderStream*>(stream);
    file->videoStreamCount = 1;
    _snwprintf(file->videoNames[0], 259, L"Video %d", index + 1);
    return S_OK;
}

HRESULT RenderJob_BuildFiles(HVPROJECT* project, RenderJob* job) {
    job->lengthSamples = int64_t(double(job->length) * job->audioFormat.Format.nSamplesPerSec / 1e7 + 0.5);
    HRESULT result = S_OK;
    for (RenderFile* file = job->files; file && SUCCEEDED(result); file = file->next) {
        std::wcsncpy(file->path, job->targetPath, 259);
        HRESULT hr = S_OK;
        if (job->audioStreamsPerFile > 0) hr = RenderFile_CreateAudioStreams(project, job, file);
        if (SUCCEEDED(hr) && job->videoStreams > 0) hr = RenderFile_CreateVideoStreams(project, job, file);
        if (FAILED(hr)) result = hr;
    }
    for (RenderFile** at = &job->files; *at;) {
        RenderFile* file = *at;
        if (file->skip) {
            *at = file->next;
            --job->fileCount;
            RenderFile_Free(file);
        } else {
            at = &file->next;
        }
    }
    return result;
}
