#include "windows/preview/previewrenderer_internal.h"

#include "shell/services/appupdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

const IID IID_IHvAXVideoPreview = {0x27CB5D09, 0xF8D4, 0x465F, {0xAE, 0xF0, 0xD0, 0x49, 0x51, 0xC2, 0x11, 0x6A}};

volatile LONG PreviewFramesPending = 0;

int64_t HvPreview_FrameIndex(int64_t time, double rate) {
    return static_cast<int64_t>(std::floor(static_cast<double>(time) * rate / 10000000.0 + 0.00001));
}

int64_t HvPreview_FrameTime(int64_t frame, double rate) {
    if (rate <= 0) return 0;
    return static_cast<int64_t>(std::floor(static_cast<double>(frame) * 10000000.0 / rate + 0.00001));
}

int64_t HvPreview_FrameDuration(double rate) {
    if (rate <= 0) return 10000000;
    return 1 + static_cast<int64_t>(10000000.0 / rate);
}

extern "C" HRESULT HvAXFunc_GetVideoPreviewClass2(IHvAXVideoPreview** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CHvAXVideoPreview2();
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT HvPreview_GetStats(IHvAXVideoPreview* renderer, HvPreviewStats* stats) {
    if (!renderer || !stats) return E_POINTER;
    *stats = static_cast<CHvAXVideoPreview2*>(renderer)->Stats();
    return S_OK;
}

CHvAXVideoPreview2::CHvAXVideoPreview2() {
    InitializeCriticalSection(&listLock_);
    InitializeCriticalSection(&stateLock_);
    InitializeCriticalSection(&outputLock_);
}

CHvAXVideoPreview2::~CHvAXVideoPreview2() {
    Teardown();
    DeleteCriticalSection(&outputLock_);
    DeleteCriticalSection(&stateLock_);
    DeleteCriticalSection(&listLock_);
}

// Ends the thread (the exit command goes first, also while held) and undoes what Start took over.
void CHvAXVideoPreview2::Teardown() {
    if (thread_) {
        Queue(tHVPREVIEWCMD{HVPREVIEW_EXIT, 0, 0, 0}, false, true);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    commands_.clear();
    for (HANDLE* h : {&commandEvent_, &wakeEvent_, &doneEvent_, &clockMutex_}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
    if (projectClock_) projectClock_->Release();
    if (mediaClock_) mediaClock_->Release();
    if (mediaSource_) mediaSource_->Release();
    projectClock_ = mediaClock_ = nullptr;
    mediaSource_ = nullptr;
    initialised_ = started_ = false;
}

HRESULT CHvAXVideoPreview2::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IHvAXVideoPreview)) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG CHvAXVideoPreview2::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

ULONG CHvAXVideoPreview2::Release() {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
}

HRESULT CHvAXVideoPreview2::Start(HWND window, const tHVPREVIEWINIT* init, IHvPreviewClock* clock) {
    if (!init) return E_POINTER;
    started_ = false;
    if (!commandEvent_) commandEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!wakeEvent_) wakeEvent_ = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    if (!doneEvent_) doneEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!commandEvent_ || !wakeEvent_ || !doneEvent_) {
        Teardown();
        return E_OUTOFMEMORY;
    }
    SetWindow(window);
    if (initialised_) return E_INVALIDARG;
    clockMutex_ = CreateMutexW(nullptr, TRUE, nullptr);
    if (!clockMutex_) {
        Teardown();
        return E_FAIL;
    }
    projectClock_ = clock ? clock : init->projectClock;
    mediaClock_ = init->mediaClock;
    if (projectClock_) projectClock_->AddRef();
    if (mediaClock_) mediaClock_->AddRef();
    ReleaseMutex(clockMutex_);
    rate_ = init->frameRate;
    if (init->description) std::memcpy(description_, init->description, sizeof(description_));
    if (init->format) format_ = init->format->bmiHeader;
    rotation_ = init->rotation;
    display_ = init->display;
    view_ = init->view;
    render_ = init->render;
    release_ = init->release;
    prefetch_ = init->prefetch;
    background_ = init->background;
    context_ = init->context;
    initialised_ = true;
    thread_ = CreateThread(nullptr, 0, VideoPreviewRenderer_ThreadProc, this, 0, nullptr);
    if (!thread_) {
        Teardown();
        return E_OUTOFMEMORY;
    }
    started_ = true;
    return S_OK;
}

void CHvAXVideoPreview2::Queue(const tHVPREVIEWCMD& command, bool coalesce, bool atHead) {
    EnterCriticalSection(&listLock_);
    if (coalesce) {
        for (auto it = commands_.begin(); it != commands_.end();) {
            if (it->code != command.code) {
                ++it;
                continue;
            }
            // A replaced show-frame request will never be shown.
            if (command.code == HVPREVIEW_SHOWFRAME) InterlockedDecrement(&PreviewFramesPending);
            it = commands_.erase(it);
        }
    }
    if (atHead)
        commands_.push_front(command);
    else
        commands_.push_back(command);
    LeaveCriticalSection(&listLock_);
    if (commandEvent_) SetEvent(commandEvent_);
    if (wakeEvent_) SetEvent(wakeEvent_);
}

void CHvAXVideoPreview2::QueueAndWait(const tHVPREVIEWCMD& command) {
    if (!thread_) return;
    ResetEvent(doneEvent_);
    Queue(command, false);
    WaitForSingleObject(doneEvent_, INFINITE);
}

// While held only the last request survives, replayed by Resume.
void CHvAXVideoPreview2::HoldCommand(const tHVPREVIEWCMD& command) {
    EnterCriticalSection(&listLock_);
    pending_ = command;
    LeaveCriticalSection(&listLock_);
}

bool CHvAXVideoPreview2::CommandQueued() {
    EnterCriticalSection(&listLock_);
    const bool queued = !commands_.empty();
    LeaveCriticalSection(&listLock_);
    return queued;
}

bool CHvAXVideoPreview2::TakeCommand(tHVPREVIEWCMD* out) {
    EnterCriticalSection(&listLock_);
    const bool any = !commands_.empty();
    if (any) {
        *out = commands_.front();
        commands_.pop_front();
        ResetEvent(commandEvent_);
        // Commands behind the one taken keep the thread from waiting again.
        if (!commands_.empty()) SetEvent(commandEvent_);
    }
    LeaveCriticalSection(&listLock_);
    return any;
}

HRESULT CHvAXVideoPreview2::Play() {
    SetSourceMode(1);
    const tHVPREVIEWCMD command{HVPREVIEW_PLAY, 0, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    Queue(command, true);
    // The play request pulses the wake event: a wait between frames ends once, not for good.
    if (wakeEvent_) ResetEvent(wakeEvent_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::PlayMedia() {
    SetSourceMode(0);
    const tHVPREVIEWCMD command{HVPREVIEW_PLAYMEDIA, 0, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    Queue(command, true);
    if (wakeEvent_) ResetEvent(wakeEvent_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::Stop() {
    const tHVPREVIEWCMD command{HVPREVIEW_STOP, 0, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    QueueAndWait(command);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::StopMedia() {
    const tHVPREVIEWCMD command{HVPREVIEW_STOPMEDIA, 0, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    QueueAndWait(command);
    SetSourceMode(1);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::Halt() {
    if (!started_) return E_FAIL;
    if (IsHeld()) return S_FALSE;
    QueueAndWait(tHVPREVIEWCMD{HVPREVIEW_HALT, 0, 0, 0});
    return S_OK;
}

HRESULT CHvAXVideoPreview2::HaltMedia() {
    if (!started_) return E_FAIL;
    if (IsHeld()) return S_FALSE;
    QueueAndWait(tHVPREVIEWCMD{HVPREVIEW_HALTMEDIA, 0, 0, 0});
    return S_OK;
}

HRESULT CHvAXVideoPreview2::ShowFrameAt(int64_t time) {
    if (!started_) return E_FAIL;
    const tHVPREVIEWCMD command{HVPREVIEW_SHOWFRAME, time, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    InterlockedIncrement(&PreviewFramesPending);
    Queue(command, true);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetPosition(int64_t time) {
    if (!started_) return E_FAIL;
    const tHVPREVIEWCMD command{HVPREVIEW_SETPOSITION, time, 0, 0};
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    Queue(command, true);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::Hold() {
    if (!started_) return E_FAIL;
    if (IsHeld()) {
        HoldCommand(tHVPREVIEWCMD{HVPREVIEW_HOLD, 0, 0, 0});
        return S_OK;
    }
    QueueAndWait(tHVPREVIEWCMD{HVPREVIEW_HOLD, 0, 0, 0});
    return S_OK;
}

HRESULT CHvAXVideoPreview2::Resume() {
    if (!started_) return E_FAIL;
    EnterCriticalSection(&listLock_);
    const tHVPREVIEWCMD command = pending_;
    pending_ = tHVPREVIEWCMD{};
    InterlockedExchange(&state_, HVPREVIEW_RESUMED);
    LeaveCriticalSection(&listLock_);
    switch (command.code) {
        case HVPREVIEW_PLAY:
            return Play();
        case HVPREVIEW_SHOWFRAME:
            return ShowFrameAt(command.arg1);
        case HVPREVIEW_STOP:
            return Stop();
        case HVPREVIEW_PLAYMEDIA:
            return PlayMedia();
        case HVPREVIEW_SETPOSITION:
            return SetPosition(command.arg1);
        case HVPREVIEW_STOPMEDIA:
            return StopMedia();
        default:
            return S_OK;
    }
}

HRESULT CHvAXVideoPreview2::RenderRange(int64_t start, int64_t length, double rate) {
    SetSourceMode(1);
    tHVPREVIEWCMD command{HVPREVIEW_RENDERRANGE, start, length, 0};
    std::memcpy(&command.arg3, &rate, sizeof(rate));
    if (IsHeld()) {
        HoldCommand(command);
        return S_OK;
    }
    Queue(command, true);
    if (wakeEvent_) ResetEvent(wakeEvent_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetMediaSource(IUnknown* media, const int64_t* description) {
    if (!media) {
        SetSourceMode(1);
        EnterCriticalSection(&stateLock_);
        std::memset(mediaDescription_, 0, sizeof(mediaDescription_));
        if (mediaSource_) mediaSource_->Release();
        mediaSource_ = nullptr;
        LeaveCriticalSection(&stateLock_);
        return S_OK;
    }
    // No media frame source is served here yet: a media object is refused and none is kept.
    EnterCriticalSection(&stateLock_);
    if (mediaSource_) mediaSource_->Release();
    mediaSource_ = nullptr;
    if (description)
        std::memcpy(mediaDescription_, description, sizeof(mediaDescription_));
    else
        std::memset(mediaDescription_, 0, sizeof(mediaDescription_));
    LeaveCriticalSection(&stateLock_);
    return E_NOINTERFACE;
}

HRESULT CHvAXVideoPreview2::SetMediaClock(IHvPreviewClock* clock) {
    if (clockMutex_) WaitForSingleObject(clockMutex_, INFINITE);
    if (mediaClock_) mediaClock_->Release();
    mediaClock_ = clock;
    if (clock) clock->AddRef();
    if (clockMutex_) ReleaseMutex(clockMutex_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetProjectClock(IHvPreviewClock* clock) {
    if (clockMutex_) WaitForSingleObject(clockMutex_, INFINITE);
    if (projectClock_) projectClock_->Release();
    projectClock_ = clock;
    if (clock) clock->AddRef();
    if (clockMutex_) ReleaseMutex(clockMutex_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetFormat(const BITMAPINFOHEADER* header, const int64_t* description) {
    const HRESULT hr = sourceMode_ ? Halt() : HaltMedia();
    EnterCriticalSection(&stateLock_);
    if (description) std::memcpy(description_, description, sizeof(description_));
    if (header) format_ = *header;
    LeaveCriticalSection(&stateLock_);
    return hr;
}

HRESULT CHvAXVideoPreview2::SetFrameRate(double rate) {
    rate_ = rate;
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetOutputRect(const RECT* rect) {
    if (!rect) return E_POINTER;
    EnterCriticalSection(&outputLock_);
    outputRect_ = *rect;
    LeaveCriticalSection(&outputLock_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetWindow(HWND window) {
    EnterCriticalSection(&outputLock_);
    window_ = window;
    LeaveCriticalSection(&outputLock_);
    return S_OK;
}

double CHvAXVideoPreview2::NominalRate() {
    if (sourceMode_) return rate_;
    return mediaRate_ == 0 ? 15.0 : mediaRate_;
}

HRESULT CHvAXVideoPreview2::GetFrameRates(double rates[2]) {
    if (!rates) return E_POINTER;
    const double nominal = NominalRate();
    double measured = nominal;
    if (state_ == HVPREVIEW_PLAY && clockMutex_) {
        WaitForSingleObject(clockMutex_, INFINITE);
        const int32_t c = std::min<int32_t>(intervalCount_, 32);
        if (c > 0) {
            double sum = 0;
            for (int32_t i = 0; i < c; ++i) sum += static_cast<double>(intervals_[i]);
            const double seconds = sum / c / 10000000.0;
            if (seconds > 0.0001) measured = 1.0 / seconds;
        }
        ReleaseMutex(clockMutex_);
    }
    rates[0] = nominal;
    // Jitter of a few hundredths is no news: only a rate clearly below the nominal one is reported.
    rates[1] = measured <= nominal - 0.2 ? measured : nominal;
    return S_OK;
}

HRESULT CHvAXVideoPreview2::GetPosition(int64_t* time) {
    if (time) *time = position_;
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetOverlay(int32_t type, int32_t on, const void* blob, uint32_t bytes) {
    HRESULT hr = S_OK;
    EnterCriticalSection(&stateLock_);
    switch (type) {
        case 1:
            grid_ = on;
            break;
        case 2:
            safeAreas_ = on;
            break;
        case 3:
            if (!on) {
                channel_ = -1;
                channelParameter_ = 0;
            } else if (blob && bytes >= 8) {
                const auto* words = static_cast<const int32_t*>(blob);
                channel_ = words[0];
                std::memcpy(&channelParameter_, words + 1, sizeof(float));
            }
            break;
        case 4:
            break;
        case 5:
            if (!on) {
                multicamTiles_ = multicamActive_ = 0;
            } else if (blob && bytes >= 8) {
                const auto* words = static_cast<const int32_t*>(blob);
                multicamTiles_ = words[0];
                multicamActive_ = words[1];
            }
            break;
        default:
            hr = E_NOTIMPL;
    }
    LeaveCriticalSection(&stateLock_);
    return hr;
}

HRESULT CHvAXVideoPreview2::SetSourceMode(int32_t project) {
    HRESULT hr = S_OK;
    const LONG mode = project ? 1 : 0;
    if (mode != sourceMode_ && started_) {
        hr = sourceMode_ ? Halt() : HaltMedia();
        InterlockedExchange(&sourceMode_, mode);
    } else {
        InterlockedExchange(&sourceMode_, mode);
    }
    HvApp_OrUpdateWord(HVUPDATE_PROJECT, 0x200000);
    return hr;
}

HRESULT CHvAXVideoPreview2::Unused38(RECT* rect, int32_t* value) {
    if (rect) *rect = RECT{};
    if (value) *value = 0;
    return E_NOTIMPL;
}

HRESULT CHvAXVideoPreview2::SetLoopRegion(int32_t on, int64_t start, int64_t length) {
    EnterCriticalSection(&stateLock_);
    loopOn_ = on;
    if (start >= 0) loopStart_ = start;
    if (length >= 0) loopLength_ = length;
    LeaveCriticalSection(&stateLock_);
    return S_OK;
}

HRESULT CHvAXVideoPreview2::SetFrameTap(PFNHVPREVIEWFRAMETAP tap, void* data) {
    EnterCriticalSection(&stateLock_);
    tap_ = tap;
    tapData_ = tap ? data : nullptr;
    LeaveCriticalSection(&stateLock_);
    return S_OK;
}

HvPreviewStats CHvAXVideoPreview2::Stats() {
    EnterCriticalSection(&outputLock_);
    const HvPreviewStats stats = stats_;
    LeaveCriticalSection(&outputLock_);
    return stats;
}
