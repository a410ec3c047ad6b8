// The render task: a prepared job rendered file by file on the task thread, with its set-up (command-line
// renders) and each file's finishing on the UI thread; the progress object writers report to; and the
// command-line renders and saves.
#include "windows/render/renderjob.h"
#include "windows/render/renderprogress.h"

#include "audio/engine/engine.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvrender.h"
#include "project/currentproject.h"
#include "project/persist/project_file_save.h"
#include "project/projectaccess.h"
#include "project/timetext.h"
#include "shell/services/appbusy.h"
#include "shell/services/appflags.h"
#include "shell/services/task.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

enum : unsigned {
    IDS_RENDER_DESCRIBE = 16156,  // the file being rendered
    IDS_SAVE_DESCRIBE = 16043,    // the project being saved
};

// The renderer name of a command-line project save.
constexpr wchar_t kProjectSaveRenderer[] = L"crp";

struct RenderTask {
    HvTask base;
    wchar_t fileName[260]; // the task's file name lives right after the base record
    HVPROJECT* project;
    RenderJob job;
    int32_t filesDone;
    wchar_t rendererName[260];
    wchar_t templateName[260];
    int64_t cmdStart, cmdLength;
    // A range in a time format is counted once the project it renders is there.
    wchar_t cmdRange[80];
    wchar_t cmdTimeFormat[64];
    int32_t fromCommandLine;
    int32_t busy; // a long operation was begun for the task
    int32_t keepsDialog; // the progress dialog stays in a completion state after the render
};

class CHvRenderProgress final : public IHvProgress {
public:
    explicit CHvRenderProgress(RenderTask* task) : task_(task) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IHvProgress)) return E_NOINTERFACE;
        *out = static_cast<IHvProgress*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return ULONG(n);
    }
    HRESULT STDMETHODCALLTYPE Begin(LPCWSTR, int64_t total) override {
        total_ = total;
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetText(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetRange(int64_t total) override {
        total_ = total;
        if (position_ > total_) position_ = total_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPosition(int64_t position) override {
        position_ = position < total_ ? position : total_;
        const double filePercent = total_ != 0 ? std::round(double(position_) / double(total_) * 100.0) : 100.0;
        const int files = task_->job.fileCount > 0 ? task_->job.fileCount : 1;
        const int overall = int(std::lround(task_->filesDone * 100.0 / files + filePercent / files));
        HvApp_SetProgressValue(&task_->base, overall);
        return TestCancel();
    }
    HRESULT STDMETHODCALLTYPE TestCancel() override {
        return HvTask_IsCancelRequested(&task_->base) ? RENDER_E_CANCELLED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Finish() override { return S_OK; }

private:
    volatile LONG refs_ = 1;
    RenderTask* task_;
    int64_t total_ = 1;
    int64_t position_ = 0;
};

int DescribeTask(HvTask* base, wchar_t* buffer, int size) {
    auto* task = reinterpret_cast<RenderTask*>(base);
    const wchar_t* path = task->job.files ? task->job.files->path : task->fileName;
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    const int n = _snwprintf(buffer, size_t(size), L"%s", slash ? slash + 1 : path);
    return n < 0 ? 0 : n;
}

void DestroyTask(HvTask* base) {
    auto* task = reinterpret_cast<RenderTask*>(base);
    RenderJob_Release(&task->job);
}

// What ends the task on the UI thread, whatever its result.
void FinishTask(RenderTask* task) {
    RenderJob_Release(&task->job);
    if (task->busy) {
        HvApp_EndBusyOperation();
        task->busy = 0;
    }
}

HRESULT SaveProject(RenderTask* task) {
    HVPROJECT* project = task->project;
    if (!project) return E_UNEXPECTED;
    return ProjectFile_SaveToTempAndMove(task->fileName, project, 0, &task->base);
}

// The UI step of a command-line task: the current project becomes the task's, and its job is made.
HRESULT SetUpFromCommandLine(RenderTask* task) {
    task->filesDone = 0;
    task->project = App_GetCurrentProject();
    if (!task->project) return E_UNEXPECTED;
    if (_wcsicmp(task->rendererName, kProjectSaveRenderer) == 0) return S_OK;
    HRESULT hr = Render_CheckTarget(task->project, task->fileName);
    if (FAILED(hr)) return hr;
    if (task->cmdTimeFormat[0]) {
        hr = Render_ParseRange(task->cmdRange, task->cmdTimeFormat, task->project, &task->cmdStart, &task->cmdLength);
        if (FAILED(hr)) return hr;
    }
    hr = RenderJob_InitFromNames(&task->job, task->project, task->fileName, task->rendererName, task->templateName,
                                 task->cmdStart, task->cmdLength > 0 ? task->cmdLength : 0);
    // A project with nothing to render gives a file of nothing: refused.
    if (hr == RENDER_S_NOTHING) return RENDER_E_NOFILES;
    if (FAILED(hr)) return hr;
    // Without a range the whole project renders, as every other render path does.
    RenderJob_SetRange(task->project, &task->job);
    hr = RenderJob_BuildFiles(task->project, &task->job);
    if (SUCCEEDED(hr) && task->job.fileCount == 0) hr = E_UNEXPECTED;
    return hr;
}

HRESULT RenderTaskCallback(HvTask* base, int phase) {
    auto* task = reinterpret_cast<RenderTask*>(base);
    if (phase == 0) {
        if (HvTask_IsCancelRequested(base)) return RENDER_E_CANCELLED;
        if (!task->project) return HV_S_TASKINTERRUPT;
        if (_wcsicmp(task->rendererName, kProjectSaveRenderer) == 0) return SaveProject(task);
        RenderFile* file = task->job.files;
        if (!file) return task->filesDone ? S_OK : RENDER_E_NOFILES;
        auto* progress = new (std::nothrow) CHvRenderProgress(task);
        if (!progress) return E_OUTOFMEMORY;
        const DWORD began = GetTickCount();
        HRESULT hr = RenderJob_RenderFile(task->project, &task->job, file, progress);
        progress->Release();
        HvTask_SetFileName(base, file->path);
        if (FAILED(hr)) return hr;
        ++task->filesDone;
        task->job.files = file->next;
        RenderFile_Free(file);
        HvLog_Write(L"render: %s done in %lu ms", task->fileName, static_cast<unsigned long>(GetTickCount() - began));
        return task->job.files ? HV_S_TASKINTERRUPT : S_OK;
    }
    // The UI thread.
    HRESULT hr = base->result;
    if (hr == HV_S_TASKINTERRUPT) {
        const bool save = _wcsicmp(task->rendererName, kProjectSaveRenderer) == 0;
        if (HvTask_IsCancelRequested(base))
            hr = RENDER_E_CANCELLED;
        else if (task->fromCommandLine && task->filesDone == 0 && !task->job.rendererClass && !save)
            hr = SetUpFromCommandLine(task);
        else if (!task->project)
            hr = (task->project = App_GetCurrentProject()) != nullptr ? S_OK : E_UNEXPECTED;
        else
            hr = S_OK;
        if (SUCCEEDED(hr)) return hr;
    }
    FinishTask(task);
    if (FAILED(hr) && task->fromCommandLine) HvApp_NoteCommandLineFailure();
    if (SUCCEEDED(hr) && task->filesDone > 0) RenderProgressDlg_Complete();
    return hr;
}

RenderTask* AllocTask(const wchar_t* path, unsigned textId) {
    auto* task = reinterpret_cast<RenderTask*>(HvTask_Alloc(sizeof(RenderTask)));
    if (!task) return nullptr;
    task->base.run = RenderTaskCallback;
    task->base.describe = DescribeTask;
    task->base.destroy = DestroyTask;
    task->base.textId = textId;
    // A refused render must not hold back the work queued after it (the exit step of a scripted run).
    task->base.flags = HVTASK_F_MODAL | HVTASK_F_BLOCKING | HVTASK_F_NOHOLDONFAIL;
    task->base.errorKind = 0;
    if (!(HvApp_GetFlags() & HVAPPF_NOWINDOWS)) task->base.modal = RenderProgressDlg_Callback;
    HvTask_SetFileName(&task->base, path);
    return task;
}

HRESULT QueueTask(RenderTask* task) {
    HvApp_BeginBusyOperation();
    task->busy = 1;
    return HvTask_Queue(&task->base);
}

} // namespace

bool RenderTask_GetDialogInfo(HvTask* base, RenderDialogInfo* info) {
    *info = RenderDialogInfo{};
    if (!base || base->run != RenderTaskCallback) return false;
    auto* task = reinterpret_cast<RenderTask*>(base);
    const bool save = _wcsicmp(task->rendererName, kProjectSaveRenderer) == 0;
    info->keepsDialog = task->keepsDialog != 0 && !save;
    info->fileCount = task->filesDone > 0 && !task->job.files ? task->filesDone : task->job.fileCount;
    info->path = task->job.targetPath[0] ? task->job.targetPath : task->fileName;
    return true;
}

HRESULT RenderJob_RenderFile(HVPROJECT* project, RenderJob* job, RenderFile* file, IHvProgress* progress) {
    _fpreset();
    if (!file) return E_UNEXPECTED;
    if (!job->rendererClass || file->skip) return S_OK;
    const bool audio = job->audioStreamsPerFile > 0;
    if (audio) HvAudioEngine_SetRenderMode(1);
    IHvRenderFile* writer = nullptr;
    HRESULT hr = job->rendererClass->CreateRenderFile(job->templ, &writer);
    if (SUCCEEDED(hr)) {
        int index = 0;
        for (int i = 0; i < file->videoStreamCount; ++i) hr = writer->AddStream(file->videoStreams[i], index++);
        for (int i = 0; i < file->audioStreamCount; ++i) hr = writer->AddStream(file->audioStreams[i], index++);
        if (SUCCEEDED(hr)) hr = writer->SetMeta(file->meta);
        if (SUCCEEDED(hr)) hr = writer->SetFileName(file->path);
        if (SUCCEEDED(hr)) {
            hr = writer->Render(progress);
            if (SUCCEEDED(hr)) {
                wchar_t name[260] = {};
                if (SUCCEEDED(writer->GetFileName(name, 260)) && name[0]) {
                    std::wcsncpy(file->path, name, 259);
                    std::wcsncpy(job->targetPath, name, 259);
                }
            } else if (hr == RENDER_E_CANCELLED) {
                DeleteFileW(file->path);
            }
        }
        writer->Close();
        writer->Release();
    }
    if (audio) HvAudioEngine_SetRenderMode(0);
    (void)project;
    return hr;
}

HRESULT RenderJob_Run(HVPROJECT* project, RenderJob* job) {
    if (!project || !job) return E_INVALIDARG;
    RenderTask* task = AllocTask(job->targetPath, IDS_RENDER_DESCRIBE);
    if (!task) {
        RenderJob_Release(job);
        return E_OUTOFMEMORY;
    }
    RenderJob_SetRange(project, job);
    task->project = project;
    task->job = *job;
    task->keepsDialog = !job->addAsTracks && !job->noCompletionState;
    std::memset(job, 0, sizeof(*job));
    HRESULT hr = RenderJob_BuildFiles(project, &task->job);
    if (FAILED(hr)) {
        HvTask_Free(&task->base);
        return hr;
    }
    return QueueTask(task);
}

HRESULT Render_RunWithArgs(HVPROJECT* project, RenderArgs* args) {
    RenderJob job{};
    HRESULT hr = RenderJob_Prepare(project, args, &job);
    job.classFlags = args->templateStreamFlags;
    if (SUCCEEDED(hr)) return RenderJob_Run(project, &job);
    RenderJob_Release(&job);
    return hr;
}

HRESULT Render_QueueFromCommandLine(const wchar_t* path, const wchar_t* spec, const wchar_t* range,
                                    const wchar_t* timeFormat) {
    if (!path || !*path) return E_INVALIDARG;
    RenderTask* task = AllocTask(path, IDS_RENDER_DESCRIBE);
    if (!task) return E_OUTOFMEMORY;
    task->fromCommandLine = 1;
    // A run that ends after its command line has nobody to close the finished dialog.
    task->keepsDialog = HvApp_ExitsAfterWork() ? 0 : 1;
    if (spec) {
        while (iswspace(*spec)) ++spec;
        if (*spec == L'.') ++spec;
        const wchar_t* semi = std::wcschr(spec, L';');
        const size_t nameLength = semi ? size_t(semi - spec) : std::wcslen(spec);
        std::wcsncpy(task->rendererName, spec, nameLength < 259 ? nameLength : 259);
        if (semi) std::wcsncpy(task->templateName, semi + 1, 259);
    }
    HRESULT hr = S_OK;
    if (timeFormat && *timeFormat) {
        // Samples and frames count at the rates of a project that may not be open yet: only what can be
        // refused now is.
        if (CmdTime_ParseFormat(timeFormat) == CmdTimeFormat::Invalid || std::wcslen(timeFormat) >= 64 ||
            (range && std::wcslen(range) >= 80))
            hr = E_INVALIDARG;
        else {
            std::wcscpy(task->cmdTimeFormat, timeFormat);
            std::wcscpy(task->cmdRange, range ? range : L"");
        }
    } else {
        hr = Render_ParseRange(range, nullptr, nullptr, &task->cmdStart, &task->cmdLength);
    }
    if (FAILED(hr)) {
        HvTask_Free(&task->base);
        return hr;
    }
    return QueueTask(task);
}

HRESULT Render_QueueProjectSaveFromCommandLine(const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    RenderTask* task = AllocTask(path, IDS_SAVE_DESCRIBE);
    if (!task) return E_OUTOFMEMORY;
    task->fromCommandLine = 1;
    std::wcscpy(task->rendererName, kProjectSaveRenderer);
    return QueueTask(task);
}
