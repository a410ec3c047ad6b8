#include "media/mpool/peaks.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool.h"
#include "shell/services/appupdate.h"
#include "shell/services/task.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

struct PeakBuildTask {
    HvTask base;
    HVMEDIA* media;                 // an object reference of the task's
    HVMEDIASTREAM* volatile stream; // null once a reset took the record away
    IHvAudioPeakObject* peak;
    int completed;
};

namespace {

// The peak object of a stream as the preferences ask for it: E_ABORT while they turn peak files off,
// E_NOTIMPL for a media without a path to name the peak file by.
HRESULT MakePeakObject(HVMEDIASTREAM* s, IHvAudioPeakObject** out) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    if (prefs->normalPeakRatio < 0) return E_ABORT;
    wchar_t path[MAX_PATH];
    HVMEDIA::GetSourcePath(s->media, path, MAX_PATH, 3, 0);
    if (!path[0]) return E_NOTIMPL;
    const int flags = Media_IsXdsUdfVolume(path) ? 3 : 1;
    return HvAudioPeak_CreateInstance(out, s, path, 0, prefs->normalPeakRatio,
                                      prefs->superPeakRatio, flags);
}

// Reports the build's percentage to the task queue; answers stop when the task or all work is cancelled.
class PeakProgress final : public CHvPeakBuildProgress {
public:
    explicit PeakProgress(PeakBuildTask* task) : task_(task) {}
    int Begin(int, int64_t total) override {
        last_ = 0;
        if (total) scale_ = 100.0 / static_cast<double>(total);
        return GoOn();
    }
    int Progress(int64_t done) override {
        int percent = static_cast<int>(static_cast<double>(done) * scale_);
        if (percent != last_) {
            last_ = percent;
            HvApp_SetProgressValue(&task_->base, percent);
        }
        return GoOn();
    }
    void End(HRESULT result) override {
        if (SUCCEEDED(result)) last_ = 100;
    }

private:
    int GoOn() const { return HvTask_IsCancelRequested(&task_->base) || HvProgress_IsCancelled() ? 0 : 1; }
    PeakBuildTask* task_;
    double scale_ = 100.0;
    int last_ = 0;
};

HVMEDIASTREAM* TaskStream(PeakBuildTask* task) {
    return static_cast<HVMEDIASTREAM*>(InterlockedCompareExchangePointer(
        reinterpret_cast<PVOID volatile*>(&task->stream), nullptr, nullptr));
}

void CompletePeakTask(PeakBuildTask* task) {
    if (task->completed) return;
    task->completed = 1;
    if (FAILED(task->base.result) && task->peak) {
        task->peak->DiscardFile();
        task->peak->Release();
        task->peak = nullptr;
    }
    HVMEDIASTREAM* s = TaskStream(task);
    if (!s) {
        if (task->peak) task->peak->Release();
        task->peak = nullptr;
        return;
    }
    s->peakTask = nullptr;
    s->peakObject = task->peak;
    s->peaks = task->peak;
    s->peaksFailed = task->peak ? 0 : 1;
    task->peak = nullptr;
    MediaPool_ReleaseMedia(MediaPool_GetGlobal(), task->media, 0, nullptr, 0);
    HvApp_OrUpdateWord(HVUPDATE_PROJECT, HVUPD2_PEAKS);
}

HRESULT PeakBuildTask_Step(HvTask* base, int complete) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (complete) {
        CompletePeakTask(task);
        return base->result;
    }
    PeakProgress progress(task);
    const int mode = (g_AppPrefs.build8BitPeakFiles ? 0 : HVPEAK_MODE_16BIT) |
                     (task->media->frameChaseState == 1 ? HVPEAK_MODE_GROWING : 0);
    HRESULT hr = task->peak->Build(mode, &progress);
    return TaskStream(task) ? hr : 1;
}

int PeakBuildTask_Describe(HvTask* base, wchar_t* text, int size) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (!text || size < 1) return 0;
    const wchar_t* path = task->media->path;
    HHVLANG lang = HvLang_GetCurrent();
    if (FAILED(base->result)) {
        const wchar_t* format = HvGetString(lang, IDS_PEAKS_FAILED);
        return HvPrintF(text, size, format[0] ? format : L"Error 0x%08X while building peaks for %s",
                        static_cast<unsigned>(base->result), path);
    }
    const wchar_t* format = HvGetString(lang, IDS_PEAKS_BUILDING);
    return HvPrintF(text, size, format[0] ? format : L"Building peaks for %s", path);
}

// A task that the queue frees without its completion (no frame, shut-down) still settles its stream.
void PeakBuildTask_Destroy(HvTask* base) {
    auto* task = reinterpret_cast<PeakBuildTask*>(base);
    if (!task->completed) {
        if (!FAILED(base->result)) base->result = HV_E_CANCELLED;
        CompletePeakTask(task);
    }
    HVMEDIA::Release(task->media);
}

} // namespace

HRESULT MediaStream_StartPeakBuild(HVMEDIASTREAM* s) {
    if (!s || s->type != MEDIASTREAM_AUDIO || !s->media) return E_UNEXPECTED;
    if (s->peakObject || s->peakTask) return S_OK;
    if ((s->flags & STREAMF_PROXY_HINT) && !(s->flags & STREAMF_PROXY_CANCELLED)) return S_OK;
    if (s->peaksFailed || s->media->frameChaseState == 1) return 1;
    IHvAudioPeakObject* peak = nullptr;
    HRESULT hr = MakePeakObject(s, &peak);
    if (FAILED(hr)) {
        s->peaksFailed = 1;
        return hr;
    }
    s->peaksFailed = 0;
    auto* task = reinterpret_cast<PeakBuildTask*>(HvTask_Alloc(sizeof(PeakBuildTask)));
    if (!task) {
        peak->Release();
        s->peaksFailed = 1;
        return E_OUTOFMEMORY;
    }
    task->base.run = PeakBuildTask_Step;
    task->base.describe = PeakBuildTask_Describe;
    task->base.destroy = PeakBuildTask_Destroy;
    task->base.flags = HVTASK_F_NOHOLDONFAIL;
    task->media = s->media;
    task->stream = s;
    task->peak = peak;
    HVMEDIA::AddRef(s->media);
    s->peakTask = task;
    // The program-wide pool keeps the media while the task runs; a task that cannot be queued gives that
    // reference back at once.
    MediaPool* global = MediaPool_GetGlobal();
    MediaPool_AddRefMedia(global, s->media, 0);
    if (!HvTask_IsStarted()) {
        s->peakTask = nullptr;
        s->peaksFailed = 1;
        task->completed = 1;
        peak->Release();
        task->peak = nullptr;
        MediaPool_ReleaseMedia(global, task->media, 0, nullptr, 0);
        HvTask_Free(&task->base);
        return HV_E_NOTINITIALIZED;
    }
    return HvTask_Queue(&task->base);
}

bool Media_IsXdsUdfVolume(const wchar_t* path) {
    if (!path || !path[0]) return false;
    wchar_t root[MAX_PATH];
    if (!GetVolumePathNameW(path, root, MAX_PATH)) return false;
    wchar_t system[MAX_PATH + 1] = {};
    if (!GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1))
        return false;
    return wcscmp(system, L"XdsUDF") == 0;
}

HRESULT MediaStream_ResetPeaks(HVMEDIASTREAM* s, int failedValue, int force) {
    if (!s || s->type != MEDIASTREAM_AUDIO) return E_UNEXPECTED;
    if (PeakBuildTask* task = s->peakTask) {
        __atomic_or_fetch(&task->base.flags, HVTASK_F_CANCEL, __ATOMIC_RELEASE);
        InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&task->stream), nullptr);
        s->peakTask = nullptr;
        MediaPool_ReleaseMedia(MediaPool_GetGlobal(), s->media, 0, nullptr, 0);
        Sleep(10);
    }
    if (s->peakObject) {
        wchar_t path[MAX_PATH];
        bool keep = !force && SUCCEEDED(s->peakObject->GetPeakFilePath(path, MAX_PATH)) &&
                    GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
        if (keep) {
            s->peakObject->Refresh(0, 1);
        } else {
            if (s->peaks == s->peakObject) s->peaks = nullptr;
            s->peakObject->Release();
            s->peakObject = nullptr;
        }
    }
    s->peaksFailed = failedValue;
    return S_OK;
}

void HVMEDIA::BuildMissingPeaks(HVMEDIA* media) {
    if (!media || (media->flags & MEDIAF_OFFLINE)) return;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type == MEDIASTREAM_AUDIO && !s->peakObject && !(s->flags & STREAMF_DONE))
            MediaStream_StartPeakBuild(s);
    }
}

HRESULT HVMEDIA::ResetPeakState(HVMEDIA* media, int failedValue, int discard) {
    if (!media) return E_POINTER;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO) continue;
        HRESULT hr = MediaStream_ResetPeaks(s, failedValue, discard);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

int HVMEDIA::AreAudioPeaksReady(const HVMEDIA* media) {
    if (!media) return 1;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO) continue;
        if (!s->peakObject) return 0;
        if (!s->peakObject->IsReady()) return 0;
    }
    return 1;
}

HRESULT HVMEDIA::DeletePeakFiles(HVMEDIA* media) {
    if (!media) return E_POINTER;
    HRESULT hr = S_OK;
    for (int i = 0; i < media->streams.nItems; ++i) {
        auto* s = reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
        if (s->type != MEDIASTREAM_AUDIO || s->peakTask) continue;
        if (s->peakObject) {
            wchar_t path[MAX_PATH];
            hr = s->peakObject->GetPeakFilePath(path, MAX_PATH);
            if (s->peaks == s->peakObject) s->peaks = nullptr;
            s->peakObject->Release();
            s->peakObject = nullptr;
            if (SUCCEEDED(hr) && !DeleteFileW(path)) hr = HV_HRESULT_FROM_WIN32(::GetLastError());
        }
        s->peaksFailed = 0;
    }
    return hr;
}
