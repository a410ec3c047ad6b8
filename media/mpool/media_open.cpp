// Opening, checking, describing, reopening and closing a media object's reader.
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metapath.h"
#include "media/mpool/peaks.h"
#include "media/mpool/pseudoreaders.h"

#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

IHvFileIOMgrForApp* g_fio = nullptr;
INIT_ONCE g_fioOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK MakeFio(PINIT_ONCE, PVOID, PVOID*) {
    IHvFileIOMgrForApp* manager = nullptr;
    if (SUCCEEDED(HVFileIO_CreateInstance(&manager, 0, nullptr))) g_fio = manager;
    return TRUE;
}


// The message of a language-table id, formatted with an optional stream number.
void StoreError(HVMEDIA* media, HRESULT code, UINT messageId, int streamNumber = -1) {
    const wchar_t* format = HvGetString(HvLang_GetCurrent(), messageId);
    wchar_t text[600];
    if (!format || !format[0]) {
        HVMEDIA::SetLastError(media, code, nullptr);
        return;
    }
    if (streamNumber >= 0)
        HvPrintF(text, 600, format, streamNumber);
    else
        HvPrintF(text, 600, format, media->path);
    HVMEDIA::SetLastError(media, code, text);
}

UINT OpenFailureMessage(HRESULT hr) {
    if (hr == HV_E_NOTFOUND) return IDS_MEDIA_NOT_FOUND;
    if (hr == HV_E_MEDIA_MISMATCH) return IDS_MEDIA_MISMATCH;
    return IDS_MEDIA_OPEN_ERROR;
}

HVMEDIASTREAM* NewStreamRecord(HVMEDIA* media) {
    auto* stream = static_cast<HVMEDIASTREAM*>(HvMem_AllocZ(sizeof(HVMEDIASTREAM)));
    if (!stream) return nullptr;
    MediaStream_Init(stream);
    if (FAILED(HvList_InsertList(&media->streams, -1, &stream, 1))) {
        HvMem_Free(stream);
        return nullptr;
    }
    return stream;
}

const GUID kFrameChase = {0x1AC964B0, 0x9E3D, 0x4511, {0x8A, 0xF1, 0x26, 0x1F, 0xF8, 0x51, 0x34, 0x66}};
// The reader's interface for files that grow while they are read.
struct IFrameChase : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetState(int* state) = 0;
    virtual HRESULT STDMETHODCALLTYPE Refresh(int* state) = 0;
};

void UpdateFrameChaseState(HVMEDIA* media) {
    media->frameChaseState = 0;
    IFrameChase* chase = nullptr;
    if (!media->reader ||
        FAILED(media->reader->QueryInterface(kFrameChase, reinterpret_cast<void**>(&chase))) || !chase)
        return;
    int state = 0;
    if (chase->GetState(&state) == S_OK && (state == 1 || state == 2)) media->frameChaseState = state;
    chase->Release();
}

HvPseudoReaderFactories g_pseudo{};

bool IsSubclip(const HVMEDIA* media) {
    return (media->flags & MEDIAF_SUBCLIP) || MetaPath_IsSubclipPath(media->path);
}

// The generators that older projects name by their titles.
void MapGeneratorName(MetaPathInfo* info) {
    if (_wcsicmp(info->name, L"Text Surface") == 0)
        wcscpy(info->name, L"{B95592D6-8A2E-11d2-95F4-00C04F8EDC2D}");
    else if (_wcsicmp(info->name, L"Test Pattern Surface") == 0)
        wcscpy(info->name, L"{6D45EE23-8B30-11d2-95F5-00C04F8EDC2D}");
}

// Opens the reader of a pseudo media from its parsed META path. A subclip whose source is missing keeps its
// reader and answers HV_E_NOTFOUND.
HRESULT OpenPseudoReader(HVMEDIA* media, MetaPathInfo* info, MediaPool* pool) {
    IHvReadFile* reader = nullptr;
    HRESULT hr = E_NOTIMPL;
    switch (info->kind) {
        case METAPATH_GENERATED:
            MapGeneratorName(info);
            if (g_pseudo.generatorCreate)
                hr = g_pseudo.generatorCreate(media->path, info, &reader, &media->canWrite, pool);
            break;
        case METAPATH_IMAGESEQUENCE:
            if (g_pseudo.imageSequenceCreate)
                hr = g_pseudo.imageSequenceCreate(media->path, info, &reader, &media->canWrite);
            break;
        case METAPATH_SUBCLIP:
            media->flags |= MEDIAF_SUBCLIP;
            media->reversed = info->reversed;
            media->sourceCount = info->sourceCount;
            if (g_pseudo.subclipCreate)
                hr = g_pseudo.subclipCreate(media->path, info, &reader, &media->canWrite, &media->classHasWriter,
                                            media->sourceStart, &media->subclipLength, pool);
            break;
        default:
            hr = E_INVALIDARG;
            break;
    }
    if (reader && (SUCCEEDED(hr) || hr == HV_E_NOTFOUND)) {
        if (media->reader) media->reader->Release();
        media->reader = reader;
    } else if (reader) {
        reader->Release();
    }
    return hr;
}

// A subclip's file is its first source's: changed when the source's file changed.
HRESULT CheckSubclipSource(HVMEDIA* media) {
    HVMEDIA* source = nullptr;
    if (FAILED(HVMEDIA::GetSubclipSource(media, nullptr, &source, nullptr, nullptr, nullptr)) || !source) return 1;
    if (source->flags & MEDIAF_OFFLINE) HVMEDIA::Reopen(source, 0);
    media->canWrite = source->canWrite;
    if (CompareFileTime(&source->lastWriteTime, &media->lastWriteTime) == 0) return 1;
    media->lastWriteTime = source->lastWriteTime;
    return 0;
}

} // namespace

void Media_SetPseudoReaders(const HvPseudoReaderFactories* factories) {
    g_pseudo = factories ? *factories : HvPseudoReaderFactories{};
}

const HvPseudoReaderFactories& Media_GetPseudoReaders() {
    return g_pseudo;
}

bool MetaPath_IsMetaPath(const wchar_t* path) {
    return path && wcsncmp(path, L"META:\\", 6) == 0;
}

IHvFileIOMgrForApp* Media_GetFileIOManager() {
    InitOnceExecuteOnce(&g_fioOnce, MakeFio, nullptr, nullptr);
    return g_fio;
}

HRESULT HVMEDIA::Create(const wchar_t* path, const GUID* preferredClass, HVMEDIA** out, MediaPool* pool,
                        int nestingDepth) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!path || !path[0]) return E_INVALIDARG;
    HVMEDIA* media = Create(path);
    if (!media) return E_OUTOFMEMORY;
    media->nestingDepth = nestingDepth;
    HRESULT hr = S_OK;
    if (MetaPath_IsMetaPath(path)) {
        // A pseudo media reads through the reader its META path describes.
        MetaPathInfo info;
        hr = MetaPath_Parse(path, &info);
        if (SUCCEEDED(hr)) hr = OpenPseudoReader(media, &info, pool);
        if (SUCCEEDED(hr)) hr = fillMediaStreams(media);
        if (SUCCEEDED(hr) && info.kind == METAPATH_GENERATED) media->flags |= MEDIAF_GENERATED;
        if (SUCCEEDED(hr) && info.kind == METAPATH_IMAGESEQUENCE) media->flags |= MEDIAF_IMAGESEQ;
    } else {
        if (preferredClass) media->readerClassId = *preferredClass;
        hr = CheckFileChanged(media);
        if (SUCCEEDED(hr)) hr = fillMediaStreams(media);
    }
    if (FAILED(hr)) {
        // The media stays, offline, with its precise error: projects keep their references to it.
        StoreError(media, hr, OpenFailureMessage(hr));
        media->flags |= MEDIAF_OFFLINE;
        *out = media;
        return hr == HV_E_NOTFOUND ? HV_E_NOTFOUND : HV_E_MEDIA_OPEN;
    }
    if (hr != S_OK) SetLastError(media, hr, nullptr);
    *out = media;
    return hr;
}

namespace {

// A file that no reader class takes may be a project placed as media.
HRESULT OpenNestedProject(HVMEDIA* media, HRESULT managerFailure) {
    if (MetaPath_IsMetaPath(media->path)) return managerFailure;
    if (!g_pseudo.nestedProjectOpen) {
        const wchar_t* dot = wcsrchr(media->path, L'.');
        return dot && _wcsicmp(dot, L".crp") == 0 ? E_NOTIMPL : managerFailure;
    }
    IHvReadFile* reader = nullptr;
    HRESULT hr =
        g_pseudo.nestedProjectOpen(media->path, &reader, &media->canWrite, &media->classHasWriter, media->nestingDepth);
    if (hr == S_FALSE) return managerFailure;
    if (FAILED(hr)) return hr;
    if (!reader) return E_UNEXPECTED;
    media->classHasWriter = 0;
    media->reader = reader;
    return S_OK;
}

} // namespace

HRESULT HVMEDIA::OpenReader(HVMEDIA* media, IHvReadFile** out) {
    if (!media || !out) return E_POINTER;
    *out = nullptr;
    if (!media->reader && MetaPath_IsMetaPath(media->path)) {
        // Pseudo media get their readers when they are created or reopened, from their META path.
        return HV_E_NOTFOUND;
    }
    if (!media->reader) {
        IHvFileIOMgrForApp* manager = Media_GetFileIOManager();
        if (!manager) return E_OUTOFMEMORY;
        IHvReadFile* reader = nullptr;
        HRESULT hr = manager->OpenReadFileEx(media->path, &reader, &media->readerClassId, 0);
        if (FAILED(hr)) {
            hr = OpenNestedProject(media, hr);
            if (FAILED(hr)) return hr;
        } else {
            if (!reader) return E_UNEXPECTED;
            IHvReadFileClass* cls = nullptr;
            media->classHasWriter = 0;
            if (SUCCEEDED(reader->GetFileClass(&cls)) && cls) {
                cls->GetClassRecord(&media->readerClassId);
                IUnknown* writer = nullptr;
                if (SUCCEEDED(cls->GetMetaWriterClass(&writer))) {
                    media->classHasWriter = 1;
                    if (writer) writer->Release();
                }
                cls->Release();
            }
            media->reader = reader;
        }
    }
    media->reader->AddRef();
    *out = media->reader;
    return S_OK;
}

HRESULT HVMEDIA::CheckFileChanged(HVMEDIA* media) {
    if (!media) return E_POINTER;
    if (media->flags & MEDIAF_GENERATED) return 1;
    if ((media->flags & MEDIAF_IMAGESEQ) == MEDIAF_IMAGESEQ) return 0;
    if (IsSubclip(media)) return CheckSubclipSource(media);
    UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
    HANDLE file =
        CreateFileW(media->path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    media->canWrite = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        file = CreateFileW(media->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    SetErrorMode(previous);
    if (file == INVALID_HANDLE_VALUE) return HV_E_NOTFOUND;
    FILETIME written{};
    BOOL ok = GetFileTime(file, nullptr, nullptr, &written);
    CloseHandle(file);
    if (!ok) return E_FAIL;
    bool same = CompareFileTime(&written, &media->lastWriteTime) == 0;
    media->lastWriteTime = written;
    return same ? 1 : 0;
}

HRESULT HVMEDIA::VerifyStreams(HVMEDIA* media) {
    if (!media->reader || media->streams.nItems == 0) return E_UNEXPECTED;
    int count = 0;
    HRESULT hr = media->reader->GetStreamCount(&count);
    if (FAILED(hr)) return hr;
    if (count != media->streams.nItems) return HV_E_MEDIA_MISMATCH;
    for (int i = 0; i < media->streams.nItems; ++i) {
        HVMEDIASTREAM* stream = Media_StreamArray(media)[i];
        if (!stream) return E_POINTER;
        int bits = 0, nth = 0;
        hr = media->reader->GetStreamType(stream->readerIndex, &bits, &nth);
        if (FAILED(hr)) {
            if (stream->type == MEDIASTREAM_UNDESCRIBED) continue;
            return hr;
        }
        if (MediaStream_KindFromTypeBits(bits) != stream->type) return HV_E_MEDIA_MISMATCH;
    }
    return S_OK;
}

HRESULT HVMEDIA::fillMediaStreams(HVMEDIA* media) {
    if (!media) return E_POINTER;
    IHvReadFile* reader = nullptr;
    HRESULT hr = OpenReader(media, &reader);
    if (FAILED(hr)) return hr;
    int count = 0;
    hr = reader->GetStreamCount(&count);
    if (SUCCEEDED(hr) && (count < 0 || count > 4096)) hr = HV_E_MALFORMED;
    if (SUCCEEDED(hr) && media->streams.nItems > 0) hr = VerifyStreams(media);
    bool partial = false;
    int undescribed = 0;
    for (int j = 0; SUCCEEDED(hr) && j < count; ++j) {
        int bits = 0, nth = 0;
        if (FAILED(reader->GetStreamType(j, &bits, &nth))) {
            HVMEDIASTREAM* stream =
                HVMEDIA::FindNthStreamOfType(media, MEDIASTREAM_UNDESCRIBED, undescribed++);
            if (!stream && !(stream = NewStreamRecord(media))) {
                hr = E_OUTOFMEMORY;
                break;
            }
            stream->flags |= STREAMF_DONE;
            stream->media = media;
            stream->readerIndex = j;
            continue;
        }
        int kind = MediaStream_KindFromTypeBits(bits);
        _HVFILESTREAMFORMATINFOv2 record{};
        record.cbSize = sizeof record;
        bool readable = SUCCEEDED(reader->GetStreamFormatInfo(&record, j, 1));
        if (readable) {
            hr = HvFio_ConvertToV2ifV1(reader, j, &record, sizeof record);
            if (FAILED(hr)) break;
        }
        HVMEDIASTREAM* stream = nullptr;
        for (int i = 0; i < media->streams.nItems && !stream; ++i)
            if (Media_StreamArray(media)[i]->type == kind && Media_StreamArray(media)[i]->index == nth)
                stream = Media_StreamArray(media)[i];
        if (stream && kind == MEDIASTREAM_AUDIO) MediaStream_ReleaseReaders(stream);
        if (!stream && !(stream = NewStreamRecord(media))) {
            hr = E_OUTOFMEMORY;
            break;
        }
        stream->type = kind;
        stream->readerIndex = j;
        stream->index = nth;
        if (readable) {
            stream->extraSize = 96;
            stream->format = record;
        }
        if (kind == MEDIASTREAM_VIDEO) {
            double degrees = 0;
            if (SUCCEEDED(reader->GetStreamInfo(&degrees, 8, j, HVSTREAMINFO_ROTATION)) &&
                std::isfinite(degrees))
                stream->orientation = (static_cast<int>(std::nearbyint(degrees / 90 + 1.5e-8)) % 4 + 4) % 4;
            int32_t layout = 0;
            if (SUCCEEDED(reader->GetStreamInfo(&layout, 4, j, HVSTREAMINFO_STEREO3D)) && layout >= 2 &&
                layout <= 6) {
                stream->stereoMode = layout;
                stream->stereoLayoutExtra = 0;
            }
        }
        if (readable) {
            int message = 0;
            HRESULT dr = MediaStream_Describe(stream, media, reader, &record, &message);
            if (FAILED(dr)) {
                partial = true;
                StoreError(media, dr, message ? message : IDS_STREAM_UNKNOWN_ERROR, j);
            }
        } else {
            stream->media = media;
            stream->flags |= STREAMF_DONE | STREAMF_FAILED;
            partial = true;
            StoreError(media, HV_E_STREAM_UNDESCRIBED,
                       kind == MEDIASTREAM_AUDIO ? IDS_STREAM_NO_AUDIO_CODEC : IDS_STREAM_NO_VIDEO_CODEC, j);
        }
    }
    reader->Release();
    if (FAILED(hr)) return hr;
    media->flags &= ~MEDIAF_OFFLINE;
    ReadFileAttributes(media);
    AlignAudioToVideo(media);
    return partial ? HV_S_SOME_STREAMS_FAILED : S_OK;
}

HRESULT HVMEDIA::Reopen(HVMEDIA* media, int force) {
    if (!media) return E_POINTER;
    if (media->flags & MEDIAF_LOCKED) return HV_E_MEDIA_LOCKED;
    Media_EnterBusy();
    HRESULT hr = CheckFileChanged(media);
    bool refill = false;
    if (FAILED(hr)) {
        ResetPeakState(media, 0, 1);
        media->flags |= MEDIAF_STREAMS_CHANGED;
    } else {
        if (hr == 0 || force) {
            DropSnapList(media);
            refill = true;
        }
        hr = S_OK;
        if (MetaPath_IsMetaPath(media->path) && (!media->reader || (media->flags & MEDIAF_OFFLINE))) {
            // A pseudo media reads its sources afresh through a new reader (a source may have come back).
            MetaPathInfo info;
            hr = MetaPath_Parse(media->path, &info);
            if (SUCCEEDED(hr)) hr = OpenPseudoReader(media, &info, MediaPool_GetGlobal());
            refill = true;
        }
        IHvReadFile* reader = nullptr;
        if (SUCCEEDED(hr)) hr = OpenReader(media, &reader);
        if (SUCCEEDED(hr)) {
            ResetPeakState(media, 0, refill ? 1 : 0);
            if (refill) media->flags |= MEDIAF_STREAMS_CHANGED;
            if (reader->IsOpen() == S_FALSE) hr = reader->Open(12, 32);
            reader->Release();
            UpdateFrameChaseState(media);
            if (SUCCEEDED(hr) && refill) hr = fillMediaStreams(media);
        }
    }
    if (SUCCEEDED(hr)) {
        media->flags &= ~(MEDIAF_OFFLINE | MEDIAF_KEEP_OFFLINE);
        media->flags |= MEDIAF_CHANGED;
        SetLastError(media, hr, nullptr);
    } else {
        StoreError(media, hr, OpenFailureMessage(hr));
        media->lastWriteTime = FILETIME{};
    }
    Media_LeaveBusy();
    return hr;
}

HRESULT HVMEDIA::CloseReader(HVMEDIA* media, int closeProxies) {
    if (!media) return E_POINTER;
    if (media->flags & MEDIAF_LOCKED) return HV_E_MEDIA_LOCKED;
    Media_EnterBusy();
    HRESULT hr = S_OK;
    if (media->streams.nItems > 0) {
        if (IsBusy(media)) {
            Media_LeaveBusy();
            return HV_E_MEDIA_BUSY;
        }
        for (int i = 0; i < media->streams.nItems; ++i) {
            HVMEDIASTREAM* s = Media_StreamArray(media)[i];
            if (s->type == MEDIASTREAM_AUDIO && s->peakObject) s->peakObject->Refresh(0, 0);
            if (closeProxies && (s->type == MEDIASTREAM_AUDIO || s->type == MEDIASTREAM_VIDEO) &&
                (s->flags & STREAMF_PROXY))
                MediaStream_CloseProxyFile(s);
            // An offline media holds no file of its source: stream readers are opened again on demand. A
            // proxy file stays open unless asked, so that playback through proxies goes on.
            MediaStream_ReleaseSourceReaders(s);
            if (media->useCount == 0 && (s->flags & STREAMF_PROXY_CANCELLED))
                s->flags &= ~(STREAMF_DONE | STREAMF_FAILED | STREAMF_PROXY_CANCELLED);
        }
    }
    media->flags |= MEDIAF_CHANGED | MEDIAF_OFFLINE;
    if (media->reader) {
        hr = media->reader->Close();
        if (FAILED(hr)) media->flags &= ~(MEDIAF_CHANGED | MEDIAF_OFFLINE);
    }
    Media_LeaveBusy();
    return hr;
}

int HVMEDIA::refreshFrameChaseState(HVMEDIA* media) {
    if (!media || !media->reader) return 0;
    IFrameChase* chase = nullptr;
    if (FAILED(media->reader->QueryInterface(kFrameChase, reinterpret_cast<void**>(&chase))) || !chase)
        return 0;
    int state = 0;
    HRESULT hr = chase->Refresh(&state);
    chase->Release();
    if (hr != S_OK) return 0;
    HRESULT filled = fillMediaStreams(media);
    if (FAILED(filled)) {
        wchar_t text[128];
        HvPrintF(text, 128,
                 L"HVMEDIA::refreshFrameChaseState() call to fillMediaStreams() failed (hr=0x%08X)\n",
                 static_cast<unsigned>(filled));
        OutputDebugStringW(text);
    }
    return state == 1 || state == 2 ? state : 0;
}

HRESULT HVMEDIA::GetMetaWriterClass(HVMEDIA* media, IUnknown** out, wchar_t* path, int capacity) {
    if (!media || !out) return E_INVALIDARG;
    *out = nullptr;
    IHvReadFile* reader = nullptr;
    HRESULT hr = OpenReader(media, &reader);
    if (FAILED(hr)) return hr;
    IHvReadFileClass* cls = nullptr;
    hr = reader->GetFileClass(&cls);
    if (SUCCEEDED(hr) && path && capacity > 0) hr = reader->GetPath(path, capacity);
    if (SUCCEEDED(hr) && cls) hr = cls->GetMetaWriterClass(out);
    if (cls) cls->Release();
    reader->Release();
    return hr;
}
