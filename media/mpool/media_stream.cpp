// Stream records: describing a stream from its reader and opening its typed readers on demand.
#include "audio/streamcaches.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/loopinfo.h"
#include "media/mpool/media.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

bool DeliverableSampleType(int type) {
    return (type >= 16 && type <= 19) || (type >= 64 && type <= 66);
}

int PickTimeFormat(double fps) {
    HvTimeFormatRecord record{-1, fps};
    TimeFormat_PickForFrameRate(&record);
    return record.format;
}

void AttachAudio(HVMEDIASTREAM* s, IHvReadStream* opened, const _HVFILESTREAMFORMATINFOv2& file,
                 const _HVFILESTREAMFORMATINFOv2& negotiated) {
    int hint = 0;
    if (SUCCEEDED(opened->GetStreamFlags(&hint)))
        s->flags = (s->flags & ~STREAMF_PROXY_HINT) | ((hint & 3) << 5);
    opened->GetDuration(&s->length);
    IHvReadAudioStream* audio = nullptr;
    if (SUCCEEDED(opened->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(&audio))) &&
        audio) {
        audio->GetLength(&s->sampleCount);
        if (s->typedReader) s->typedReader->Release();
        s->typedReader = audio;
    }
    negotiated.wfx.ToWaveFormatEx(&s->waveFormat);
    s->channels = negotiated.wfx.nChannels;
    s->sampleRate = negotiated.wfx.nSamplesPerSec;
    std::memset(s->audioExtension, 0, sizeof s->audioExtension);
    if (file.aex.cbSize == 32) std::memcpy(s->audioExtension, &file.aex, 32);
    int32_t size = 32;
    std::memcpy(s->audioExtension, &size, 4);
    bool hinted = (s->flags & STREAMF_PROXY_HINT) != 0;
    if ((s->flags & STREAMF_PROXY) || !hinted || ((s->flags & 0x40) && (s->flags & STREAMF_PROXY_CANCELLED)))
        s->flags &= ~(STREAMF_DONE | STREAMF_FAILED);
}

void AttachVideo(HVMEDIASTREAM* s, HVMEDIA* media, IHvReadStream* opened,
                 const _HVFILESTREAMFORMATINFOv2& file) {
    opened->GetDuration(&s->length);
    IHvReadVideoStream* video = nullptr;
    double fps = 0;
    if (SUCCEEDED(opened->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(&video))) &&
        video) {
        video->GetLength(&s->frameCount);
        video->GetFrameRate(&fps);
        if (s->typedReader) s->typedReader->Release();
        s->typedReader = video;
    }
    if (!std::isfinite(fps) || fps < 0) fps = 0;
    s->bitmapHeader = file.bih;
    s->width = file.bih.biWidth;
    s->height = file.bih.biHeight < 0 ? -file.bih.biHeight : file.bih.biHeight;
    s->hasVideoFormat = 1;
    if (s->flags & STREAMF_NEW) {
        if (file.vex.cbSize == 64)
            s->videoExtension = file.vex;
        else
            HvFio_InitVideoExtension(&s->videoExtension, fps, -1, 1.0);
        if (s->videoExtension.eInterlace == -1) s->videoExtension.eInterlace = 0;
    }
    s->videoExtension.dFPS = fps;
    s->frameRate = fps;
    s->pixelAspect = s->videoExtension.dPixelAspect > 0 ? s->videoExtension.dPixelAspect : 1.0;
    if (!(media->flags & MEDIAF_TC_OVERRIDE) && fps > 0) media->timeFormat = PickTimeFormat(fps);
    s->flags &= ~(STREAMF_DONE | STREAMF_FAILED);
}

} // namespace

HRESULT MediaStream_Describe(HVMEDIASTREAM* s, HVMEDIA* media, IHvReadFile* reader,
                             _HVFILESTREAMFORMATINFOv2* record, int* messageId) {
    if (!s || !media || !reader || !record) return E_POINTER;
    int message = 0;
    s->flags |= STREAMF_DONE;
    s->media = media;
    IHvReadStream* opened = nullptr;
    HRESULT hr = S_OK;
    if (s->type == MEDIASTREAM_AUDIO) {
        _HVFILESTREAMFORMATINFOv2 wanted = *record;
        s->bitsPerSample = record->wfx.BitsPerSample();
        s->compressed = record->wfx.IsCompressed() ? 1 : 0;
        if (s->compressed || !DeliverableSampleType(record->wfx.eSampleType))
            wanted.wfx.InitAsWfx(WAVE_FORMAT_PCM, record->wfx.nSamplesPerSec, 16, record->wfx.nChannels, 0,
                                 16);
        hr = reader->NegotiateStreamFormat(s->readerIndex, 0, &wanted);
        if (FAILED(hr)) {
            message = hr == HV_E_STREAM_UNDESCRIBED ? IDS_STREAM_NO_AUDIO_CODEC : IDS_STREAM_UNKNOWN_ERROR;
        } else {
            hr = reader->OpenStream(&opened, -1, s->readerIndex, 0, &wanted);
            if (SUCCEEDED(hr) && opened) {
                opened->GetStart(&s->start);
                AttachAudio(s, opened, *record, wanted);
                if (!s->streamReader) {
                    s->streamReader = opened;
                    opened = nullptr;
                }
            } else {
                if (SUCCEEDED(hr)) hr = E_UNEXPECTED;
                message = IDS_STREAM_UNKNOWN_ERROR;
            }
        }
    } else if (s->type == MEDIASTREAM_VIDEO) {
        hr = reader->OpenStream(&opened, -1, s->readerIndex, 0, nullptr);
        if (SUCCEEDED(hr) && opened) {
            opened->GetStart(&s->start);
            AttachVideo(s, media, opened, *record);
            if (!s->streamReader) {
                s->streamReader = opened;
                opened = nullptr;
            }
        } else {
            if (SUCCEEDED(hr)) hr = E_UNEXPECTED;
            message = hr == HV_E_STREAM_UNDESCRIBED ? IDS_STREAM_NO_VIDEO_CODEC : IDS_STREAM_UNKNOWN_ERROR;
        }
    } else if (s->type == MEDIASTREAM_CAPTION) {
        hr = reader->OpenStream(&opened, -1, s->readerIndex, 0, nullptr);
        if (SUCCEEDED(hr) && opened)
            opened->GetStart(&s->start);
        else
            message = IDS_STREAM_UNKNOWN_ERROR;
    } else {
        message = IDS_STREAM_BAD_FORMAT;
        hr = HV_E_UNKNOWN_STREAM_KIND;
    }
    if (opened) opened->Release();
    if (FAILED(hr)) s->flags |= STREAMF_FAILED;
    if (messageId) *messageId = message;
    return hr;
}

void MediaStream_ReleaseSourceReaders(HVMEDIASTREAM* s) {
    if (!s) return;
    // The engine lets go of what it reads of the stream before the readers go.
    if (s->type == MEDIASTREAM_AUDIO) AudioEngine_ReleaseStreamCaches(s);
    if (s->typedReader) s->typedReader->Release();
    if (s->streamReader) s->streamReader->Release();
    s->typedReader = nullptr;
    s->streamReader = nullptr;
}

void MediaStream_ReleaseReaders(HVMEDIASTREAM* s) {
    if (!s) return;
    MediaStream_ReleaseSourceReaders(s);
    if (s->proxyVideoStream) s->proxyVideoStream->Release();
    if (s->proxyStream) s->proxyStream->Release();
    if (s->proxyFile) s->proxyFile->Release();
    s->proxyVideoStream = nullptr;
    s->proxyStream = nullptr;
    s->proxyFile = nullptr;
    s->flags &= ~STREAMF_PROXY;
}

HRESULT MediaStream_CloseProxyFile(HVMEDIASTREAM* s) {
    if (!s || !(s->flags & STREAMF_PROXY) || !s->proxyFile) return E_FAIL;
    return s->proxyFile->Close();
}

HRESULT MediaStream_GetProxyPath(HVMEDIASTREAM* s, wchar_t* text, int cch) {
    if (!s || !(s->flags & STREAMF_PROXY) || !s->proxyFile) return E_FAIL;
    if (!text || cch < 1) return E_INVALIDARG;
    return s->proxyFile->GetPath(text, cch);
}

HRESULT MediaStream_GetStreamReader(HVMEDIASTREAM* s, IHvReadStream** out) {
    if (!s || !out) return E_POINTER;
    *out = nullptr;
    if (!s->streamReader) {
        IHvReadFile* reader = nullptr;
        HRESULT hr = HVMEDIA::OpenReader(s->media, &reader);
        if (FAILED(hr)) return hr;
        int index = -1;
        hr = reader->FindNthStreamOfType(s->index, MediaStream_TypeBitsFromKind(s->type), &index);
        _HVFILESTREAMFORMATINFOv2 record{};
        record.cbSize = sizeof record;
        if (SUCCEEDED(hr)) {
            s->readerIndex = index;
            hr = reader->GetStreamFormatInfo(&record, index, 1);
        }
        if (SUCCEEDED(hr)) hr = HvFio_ConvertToV2ifV1(reader, index, &record, sizeof record);
        if (SUCCEEDED(hr)) {
            if (s->type == MEDIASTREAM_AUDIO) {
                if (!DeliverableSampleType(record.wfx.eSampleType))
                    record.wfx.InitAsWfx(WAVE_FORMAT_PCM, record.wfx.nSamplesPerSec, 16, record.wfx.nChannels,
                                         0, 16);
                hr = reader->OpenStream(&s->streamReader, -1, index, 0, &record);
            } else {
                hr = reader->OpenStream(&s->streamReader, -1, index, 0, nullptr);
            }
            if (SUCCEEDED(hr) && !s->streamReader) hr = E_UNEXPECTED;
        }
        reader->Release();
        if (FAILED(hr)) return hr;
    }
    s->streamReader->AddRef();
    *out = s->streamReader;
    return S_OK;
}

HRESULT MediaStream_GetAudioReader(HVMEDIASTREAM* s, IHvReadAudioStream** out) {
    if (!s || !out) return E_POINTER;
    *out = nullptr;
    if (s->type != MEDIASTREAM_AUDIO) return HV_E_WRONG_STREAM_KIND;
    if (!s->typedReader) {
        IHvReadStream* stream = nullptr;
        HRESULT hr = MediaStream_GetStreamReader(s, &stream);
        if (FAILED(hr)) return hr;
        hr = stream->QueryInterface(IID_IHvReadAudioStream, reinterpret_cast<void**>(&s->typedReader));
        stream->Release();
        if (FAILED(hr)) return hr;
    }
    s->typedReader->AddRef();
    *out = static_cast<IHvReadAudioStream*>(s->typedReader);
    return S_OK;
}

HRESULT MediaStream_GetVideoReader(HVMEDIASTREAM* s, IHvReadVideoStream** out) {
    if (!s || !out) return E_POINTER;
    *out = nullptr;
    if (s->type != MEDIASTREAM_VIDEO) return HV_E_WRONG_STREAM_KIND;
    if (!s->typedReader) {
        IHvReadStream* stream = nullptr;
        HRESULT hr = MediaStream_GetStreamReader(s, &stream);
        if (FAILED(hr)) return hr;
        hr = stream->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(&s->typedReader));
        stream->Release();
        if (FAILED(hr)) return hr;
    }
    s->typedReader->AddRef();
    *out = static_cast<IHvReadVideoStream*>(s->typedReader);
    return S_OK;
}

HRESULT MediaStream_GetFrameInfoCached(HVMEDIASTREAM* s, int64_t frame, const HVGETFRAMEARGS* request, int,
                                       HVGETFRAMEINFO* out) {
    if (!s || !request || !out) return E_INVALIDARG;
    if (!s->frameInfoStale && std::memcmp(&s->frameInfoKey, request, sizeof *request) == 0) {
        *out = s->frameInfo;
        return S_OK;
    }
    s->frameInfoStale = 1;
    IHvReadVideoStream* video = nullptr;
    HRESULT hr = MediaStream_GetVideoReader(s, &video);
    if (FAILED(hr)) return hr;
    HVGETFRAMEINFO info{};
    int bytes = 0;
    hr = video->GetFrameInfo(frame, request, &info);
    if (SUCCEEDED(hr)) hr = video->GetFrameBufferSize(frame, request, &bytes);
    video->Release();
    if (FAILED(hr)) return hr;
    s->frameInfoKey = *request;
    s->frameInfo = info;
    s->frameInfoBytes = bytes;
    s->frameInfoStale = 0;
    *out = info;
    return hr;
}

void MediaStream_InvalidateFrameInfo(HVMEDIASTREAM* s) {
    if (s) s->frameInfoStale = 1;
}

HRESULT MediaStream_GetDataRate(HVMEDIASTREAM* s, int64_t* out) {
    if (!s || !out) return E_INVALIDARG;
    *out = 0;
    IHvReadFile* reader = nullptr;
    HRESULT hr = HVMEDIA::OpenReader(s->media, &reader);
    if (FAILED(hr)) return hr;
    hr = reader->GetStreamInfo(out, 8, s->readerIndex, HVSTREAMINFO_DATARATE);
    reader->Release();
    return hr;
}

HRESULT MediaStream_SetFrameRate(HVMEDIASTREAM* s, double fps) {
    if (!s || s->type != MEDIASTREAM_VIDEO) return 1;
    // The reader's interface that changes the rate at which its frames are played.
    static const GUID kSetFrameRate = {
        0xC8807BE5, 0x8A49, 0x42CB, {0xB7, 0xFB, 0xFB, 0x07, 0x18, 0x8C, 0x34, 0xAF}};
    struct ISetFrameRate : IUnknown {
        virtual HRESULT STDMETHODCALLTYPE SetFrameRate(double fps) = 0;
    };
    if (!(fps > 0)) return E_INVALIDARG;
    IHvReadVideoStream* video = nullptr;
    HRESULT hr = MediaStream_GetVideoReader(s, &video);
    if (FAILED(hr)) return hr;
    ISetFrameRate* setter = nullptr;
    hr = video->QueryInterface(kSetFrameRate, reinterpret_cast<void**>(&setter));
    video->Release();
    if (FAILED(hr)) return hr;
    hr = setter->SetFrameRate(fps);
    setter->Release();
    if (FAILED(hr)) return hr;
    s->frameRate = fps;
    s->videoExtension.dFPS = fps;
    s->length = static_cast<int64_t>(std::floor(static_cast<double>(s->frameCount) * 1e7 / fps + 1e-5));
    return hr;
}

HRESULT MediaStream_GetAttribsText(HVMEDIASTREAM* s, wchar_t* text, int cch, int withChannelSummary) {
    if (!s || !text || cch < 1) return E_INVALIDARG;
    text[0] = 0;
    IHvReadFile* reader = nullptr;
    if (FAILED(HVMEDIA::OpenReader(s->media, &reader))) reader = nullptr;
    if (!reader || FAILED(reader->GetStreamText(text, cch, s->readerIndex, HVSTREAMTEXT_ATTRIBUTES)) ||
        !text[0]) {
        if (s->type == MEDIASTREAM_AUDIO)
            HvAudio_GetAttribsText(&s->waveFormat.Format, text, cch);
        else if (s->type == MEDIASTREAM_VIDEO)
            HvVideo_GetAttribsText(&s->bitmapHeader, text, cch);
    }
    if (withChannelSummary && reader && s->type == MEDIASTREAM_AUDIO) {
        int count = 0, audioStreams = 0, channels = 0;
        bool separate = false;
        reader->GetStreamCount(&count);
        for (int i = 0; i < count && i < 4096; ++i) {
            _HVFILESTREAMFORMATINFOv2 record{};
            record.cbSize = sizeof record;
            if (FAILED(reader->GetStreamFormatInfo(&record, i, 1)) || record.eStreamType != HVSTREAM_AUDIO)
                continue;
            ++audioStreams;
            channels += record.wfx.nChannels;
            int64_t value = 0;
            if (reader->GetStreamInfo(&value, 8, i, 4) == S_OK && (value >> 32) == 0) separate = true;
        }
        if (audioStreams > 1) {
            const wchar_t* format =
                HvGetString(HvLang_GetCurrent(), separate ? IDS_STREAM_TOTAL : IDS_CHANNEL_TOTAL);
            size_t n = wcslen(text);
            if (format[0] && n + 1 < static_cast<size_t>(cch))
                HvPrintF(text + n, cch - static_cast<int>(n), format, separate ? audioStreams : channels);
        }
    }
    if (reader) reader->Release();
    return S_OK;
}
