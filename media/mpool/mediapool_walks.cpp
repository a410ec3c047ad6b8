// Searches and walks over a pool, the program-wide pool's shut-down and the pool's performance log.
#include "audio/streamcaches.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/generatorprivate.h"
#include "media/mpool/mediapool_internal.h"
#include "shell/services/appupdate.h"
#include "shell/services/appframe.h"

#include <shlobj.h>

#include <cmath>
#include <cwchar>

namespace {

template <typename Visit> void ForEachMedia(MediaPool* pool, Visit visit) {
    if (!pool || !pool->valid) return;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n))
        visit(n->media);
}


// The performance log: made on first use, serialised by a mutex made when the program starts.
struct PerfLog {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE file = INVALID_HANDLE_VALUE;
    bool tried = false;
    int line = 0;
};

// Made when the program starts; never destroyed, since background threads may log during static destruction.
PerfLog* const g_perfLog = new PerfLog;

PerfLog& ThePerfLog() {
    return *g_perfLog;
}

void WriteLogLine(PerfLog& log, const wchar_t* text, int sourceLine) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t head[96];
    int n =
        HvPrintF(head, 96, L"%04d-%02d-%02d %02d:%02d:%02d.%03d [4] media\\mpool(%d): ", now.wYear,
                 now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, sourceLine);
    char bytes[4096];
    int a = WideCharToMultiByte(CP_UTF8, 0, head, n, bytes, sizeof bytes, nullptr, nullptr);
    int b = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes + a, sizeof bytes - a - 3, nullptr, nullptr);
    int total = a + (b > 0 ? b - 1 : 0);
    bytes[total++] = '\r';
    bytes[total++] = '\n';
    DWORD put = 0;
    WriteFile(log.file, bytes, total, &put, nullptr);
}

void OpenPerfLog(PerfLog& log) {
    log.tried = true;
    wchar_t folder[MAX_PATH];
    DWORD version = HvKernel_GetVersion();
    if (FAILED(HvGetSpecialFolderVer(folder, MAX_PATH, CSIDL_LOCAL_APPDATA, L"$(AppName)", HIWORD(version),
                                     LOWORD(version))))
        return;
    wchar_t path[MAX_PATH];
    if (HvPrintF(path, MAX_PATH, L"%s\\MediaPoolPerf.log", folder) >= MAX_PATH - 1) return;
    DeleteFileW(path);
    log.file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (log.file == INVALID_HANDLE_VALUE) return;
    WriteLogLine(log, L"*** Media Pool Performance Log ***", __LINE__);
    wchar_t nameAndBuild[128];
    HvLog_FormatNameAndBuild(nameAndBuild, 128);
    WriteLogLine(log, nameAndBuild, __LINE__);
    WriteLogLine(log, L"Version 12.0 (Build 726) 64-bit", __LINE__);
    WriteLogLine(log, L"", __LINE__);
}

} // namespace

HRESULT MediaPool_FindMediaById(MediaPool* pool, int32_t id, HVMEDIA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!pool || !pool->valid) return E_FAIL;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n))
        if (n->media->mediaId == id) {
            *out = n->media;
            return S_OK;
        }
    return HV_E_NOTFOUND;
}

HRESULT MediaPool_FindMedia(MediaPool* pool, PFNMEDIATEST test, void* user, HVMEDIA** out) {
    if (!out || !test) return E_POINTER;
    *out = nullptr;
    if (!pool || !pool->valid) return E_FAIL;
    HRESULT hr = HV_E_NOTFOUND;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        hr = test(n->media, user);
        if (hr == S_OK) {
            *out = n->media;
            return S_OK;
        }
        if (FAILED(hr)) return hr;
    }
    return hr;
}

HRESULT MediaPool_FindSubclip(MediaPool* pool, const wchar_t* sources, int64_t start, int64_t length,
                              int64_t tolerance, int reversed, HVMEDIA** out, int mode) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (mode != 0 && !(mode & 1)) return E_NOTIMPL;
    if (!pool || !pool->valid || !sources) return E_FAIL;
    wchar_t prefix[600];
    int prefixLength = HvPrintF(prefix, 600, L"META:\\SubClip\\{%s}", sources);
    int sourceCount = 1;
    for (const wchar_t* p = sources; *p; ++p)
        if (*p == L'|') ++sourceCount;
    // Walk from the first key at or after the prefix while keys begin with it.
    MediaPoolNode* n = pool->root;
    MediaPoolNode* first = nullptr;
    while (!MediaPoolNode_IsNil(n)) {
        if (HvPath_Compare(n->key, prefix) >= 0) {
            first = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    for (n = first; !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        if (HvPath_CompareN(n->key, prefix, static_cast<size_t>(prefixLength)) != 0) break;
        if (!(mode & 1)) continue;
        const HVMEDIA* m = n->media;
        bool rangeOk = !(mode & 2) ||
                       (m->sourceCount == sourceCount && std::llabs(m->sourceStart[0] - start) <= tolerance &&
                        std::llabs(m->subclipLength - length) <= tolerance);
        bool directionOk = !(mode & 4) || m->reversed == reversed;
        if (rangeOk && directionOk) {
            *out = n->media;
            return S_OK;
        }
    }
    return HV_E_NOTFOUND;
}

int MediaPool_ForEachSubclipOfSource(MediaPool* pool, const wchar_t* path, PFNSUBCLIPVISIT callback,
                                     void* user) {
    if (!pool || !pool->valid || !path || !callback) return 0;
    wchar_t source[584];
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        if (!MetaPath_IsSubclipPath(n->key)) continue;
        for (int i = 0; i < 2 && MetaPath_GetSubclipSource(n->key, i, source, 584); ++i)
            if (HvPath_Compare(source, path) == 0)
                if (int answer = callback(n->media, user)) return answer;
    }
    return 0;
}

HRESULT MediaPool_CollectSubclipsOfSource(MediaPool* pool, tHVLIST* list, const wchar_t* path, int unique) {
    if (!list) return E_POINTER;
    struct Collect {
        tHVLIST* list;
        int unique;
        HRESULT hr;
    } c{list, unique, S_OK};
    MediaPool_ForEachSubclipOfSource(
        pool, path,
        [](HVMEDIA* media, void* user) -> int {
            auto* c = static_cast<Collect*>(user);
            if (c->unique && HvList_FindSpecificItemRange(c->list, &media, 0, -1) >= 0) return 0;
            c->hr = HvList_InsertList(c->list, -1, &media, 1);
            return FAILED(c->hr) ? 1 : 0;
        },
        &c);
    return c.hr;
}

HRESULT MediaPool_ReopenOffline(MediaPool* pool) {
    if (!pool || !pool->valid) return E_FAIL;
    bool warned = false, failed = false;
    const bool markersShown = g_AppPrefs.showMediaMarkers != 0;
    ForEachMedia(pool, [&](HVMEDIA* media) {
        if (!(media->flags & MEDIAF_OFFLINE) || media->useCount <= 0) return;
        HRESULT hr = HVMEDIA::Reopen(media, 0);
        if (hr == HV_S_SOME_STREAMS_FAILED) warned = true;
        // The timeline snaps to the markers of the file as it is now.
        if (SUCCEEDED(hr) && markersShown) HVMEDIA::GetSnapList(media);
        if (FAILED(hr) && hr != HV_E_MEDIA_LOCKED && !(media->flags & MEDIAF_KEEP_OFFLINE)) failed = true;
        // The engine reads the stream afresh.
        if (HVMEDIASTREAM* audio = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO))
            AudioEngine_ReleaseStreamCaches(audio);
    });
    if (MediaPool_IsProjectPool(pool)) HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_PROJECTMEDIA);
    if (warned) HvErrorHandler_MsgBox(HvApp_GetFrameWindow(), 48, 4, HV_S_SOME_STREAMS_FAILED, nullptr, 1);
    return failed ? HV_S_SOME_MEDIA_NOT_REOPENED : S_OK;
}

void MediaPool_CloseAll(MediaPool* pool) {
    ForEachMedia(pool, [](HVMEDIA* media) { HVMEDIA::CloseReader(media, 0); });
    if (pool && pool->valid && MediaPool_IsProjectPool(pool)) HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_PROJECTMEDIA);
}

void MediaPool_ClearChangeFlags(MediaPool* pool) {
    ForEachMedia(pool, [](HVMEDIA* media) { media->flags &= ~(MEDIAF_CHANGED | MEDIAF_STREAMS_CHANGED); });
}

void MediaPool_ClearUsedRanges(MediaPool* pool) {
    ForEachMedia(pool, [](HVMEDIA* media) {
        for (int i = 0; i < media->streams.nItems; ++i) {
            HVMEDIASTREAM* s = HVMEDIA::GetStream(media, i);
            UsedRanges_Destroy(&s->usedRanges);
        }
        UsedRanges_Destroy(&media->usedRanges);
    });
}

void MediaPool_ResetGeneratorCaches(MediaPool* pool) {
    ForEachMedia(pool, [](HVMEDIA* media) {
        if (!(media->flags & MEDIAF_GENERATED)) return;
        media->flags |= MEDIAF_STREAMS_CHANGED;
        HVMEDIASTREAM* video = HVMEDIA::FindStreamOfType(media, MEDIASTREAM_VIDEO);
        IHvReadVideoStream* reader = nullptr;
        if (!video || FAILED(MediaStream_GetVideoReader(video, &reader)) || !reader) return;
        IHvVideoGeneratorPrivate* generator = nullptr;
        if (SUCCEEDED(reader->QueryInterface(IID_IHvVideoGeneratorPrivate, reinterpret_cast<void**>(&generator))) &&
            generator) {
            generator->ResetLastKey();
            generator->Release();
        }
        reader->Release();
        MediaStream_InvalidateFrameInfo(video);
    });
}

void MediaPool_Shutdown() {
    if (MediaPool* global = MediaPool_GetGlobal()) {
        MediaPool_RemoveUnused(global);
        PerfLog& log = ThePerfLog();
        WaitForSingleObject(log.mutex, INFINITE);
        if (log.file != INVALID_HANDLE_VALUE) CloseHandle(log.file);
        log.file = INVALID_HANDLE_VALUE;
        log.tried = false;
        ReleaseMutex(log.mutex);
        MediaPool_DestroyAndFree(global, 1);
    }
}

void MediaPool_PerfLog(MediaPool*, const wchar_t* text) {
    PerfLog& log = ThePerfLog();
    if (!log.mutex || WaitForSingleObject(log.mutex, INFINITE) != WAIT_OBJECT_0) return;
    if (!log.tried) OpenPerfLog(log);
    if (log.file != INVALID_HANDLE_VALUE) WriteLogLine(log, text ? text : L"", __LINE__);
    ReleaseMutex(log.mutex);
}
