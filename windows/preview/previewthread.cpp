// The presentation thread: takes the renderer's commands one at a time, fetches frames from the source and
// draws them, and during playback paces the frames by the playback clock, computing every wait from the clock
// (no sleeps that add up).
#include "windows/preview/previewrenderer_internal.h"

#include "video2/render/imagepool/imagebuffer.h"

#include "hvcore/hvlog.h"

#include <mmsystem.h>
#include <objbase.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

DWORD WINAPI VideoPreviewRenderer_ThreadProc(void* param) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    static_cast<CHvAXVideoPreview2*>(param)->ThreadLoop();
    CoUninitialize();
    return 0;
}

void CHvAXVideoPreview2::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    if (window_) PostMessageW(window_, message, wParam, lParam);
}

void CHvAXVideoPreview2::SetPositionAndPost(int64_t time) {
    position_ = time;
    Post(WM_HVPREVIEW_POSITION, 0, 0);
}

void CHvAXVideoPreview2::ThreadLoop() {
    bool found = false;
    for (;;) {
        if (!found) WaitForSingleObject(commandEvent_, INFINITE);
        tHVPREVIEWCMD command{};
        found = TakeCommand(&command);
        if (!found) continue;
        switch (command.code) {
            case HVPREVIEW_PLAY:
            case HVPREVIEW_PLAYMEDIA:
                InterlockedExchange(&state_, command.code);
                Post(WM_HVPREVIEW_PLAYING, 0, 1);
                PlaybackLoop();
                break;
            case HVPREVIEW_RENDERRANGE:
                InterlockedExchange(&state_, command.code);
                RangeRender(command);
                break;
            case HVPREVIEW_SHOWFRAME: {
                SetPositionAndPost(command.arg1);
                int handled = 1;
                int32_t load = 0;
                FetchAndPresent(command.arg1, false, false, &handled, &load);
                InterlockedDecrement(&PreviewFramesPending);
                break;
            }
            case 3:
            case HVPREVIEW_SETPOSITION:
                SetPositionAndPost(command.arg1);
                break;
            case HVPREVIEW_HALT:
            case HVPREVIEW_HALTMEDIA:
                InterlockedExchange(&state_, command.code);
                SetEvent(doneEvent_);
                break;
            case HVPREVIEW_STOP:
            case HVPREVIEW_STOPMEDIA:
                InterlockedExchange(&state_, command.code);
                SetEvent(doneEvent_);
                Post(WM_HVPREVIEW_PLAYING, 0, 0);
                break;
            case HVPREVIEW_HOLD: {
                const LONG playing = state_;
                EnterCriticalSection(&listLock_);
                pending_ = tHVPREVIEWCMD{playing == HVPREVIEW_PLAY || playing == HVPREVIEW_PLAYMEDIA ? playing : 0,
                                         0, 0, 0};
                InterlockedExchange(&state_, HVPREVIEW_HOLD);
                LeaveCriticalSection(&listLock_);
                SetEvent(doneEvent_);
                break;
            }
            case HVPREVIEW_EXIT:
                return;
            default:
                break;
        }
        found = CommandQueued();
    }
}

void CHvAXVideoPreview2::ReadClock(int64_t* target) {
    WaitForSingleObject(clockMutex_, INFINITE);
    IHvPreviewClock* clock = sourceMode_ ? projectClock_ : mediaClock_;
    if (!clock) {
        *target = 0;
        ReleaseMutex(clockMutex_);
        return;
    }
    clock->GetTime(target);
    HvPreviewClockPair pair{};
    static int64_t lastSeen = 0;
    if (SUCCEEDED(clock->GetTimePair(&pair)) && pair.clockTime != lastSeen) {
        lastSeen = pair.clockTime;
        const int64_t d = pair.deviceTime - pair.clockTime;
        // A large step is a new device latency; small ones are jitter, smoothed over sixteen readings.
        if (std::llabs(clockOffset_ - d) > 300000)
            clockOffset_ = d;
        else
            clockOffset_ = (15 * clockOffset_ + d) / 16;
    }
    ReleaseMutex(clockMutex_);
}

void CHvAXVideoPreview2::PlaybackLoop() {
    const double rate = NominalRate();
    if (rate <= 0) return;
    const int64_t D = HvPreview_FrameDuration(rate);
    int64_t position = 0;
    ReadClock(&position);
    SetPositionAndPost(position);
    lastPlayedFrame_ = -1;
    const DWORD startMs = timeGetTime();
    const HvPreviewStats before = Stats();
    int64_t n = 0;
    for (;; ++n) {
        int64_t elapsed = 0;
        bool onTime = true;
        bool skipWait = false;
        if (n > 0) {
            int handled = 1;
            int32_t load = 0;
            FetchAndPresent(position_, true, n == 1, &handled, &load);
            int64_t now = 0;
            ReadClock(&now);
            if (now < position_) {
                // The clock went back (a loop or a locate): look again shortly.
                Sleep(static_cast<DWORD>(D / 20000));
                skipWait = true;
            } else {
                elapsed = now - position_;
                onTime = handled && elapsed <= 2 * D;
            }
        }
        if (!skipWait && elapsed > D) {
            // This frame took longer than its duration: show the next one at once.
            if (rate > 100) Sleep(1);
            skipWait = true;
        }
        if (!skipWait && onTime) {
            const int64_t boundary = HvPreview_FrameTime(HvPreview_FrameIndex(position_, rate) + 1, rate);
            int64_t now = 0;
            do {
                ReadClock(&now);
                if (now < position_) break;
                const int64_t left = boundary - now;
                if (left < 0) break;
                const DWORD ms = static_cast<DWORD>(std::max<int64_t>(1, left / 10000));
                if (WaitForSingleObject(wakeEvent_, ms) == WAIT_OBJECT_0) break;
                if (CommandQueued()) break;
            } while (now < boundary);
        }
        const int64_t old = position_;
        ReadClock(&position);
        SetPositionAndPost(position);
        if (old < position && n > 0) {
            WaitForSingleObject(clockMutex_, INFINITE);
            intervals_[intervalCount_ % 32] = position - old;
            ++intervalCount_;
            ReleaseMutex(clockMutex_);
        }
        if (CommandQueued()) break;
    }
    // What the playback achieved, for whoever reads the log.
    const DWORD elapsed = timeGetTime() - startMs;
    const HvPreviewStats after = Stats();
    HvLog_Write(L"VideoRender msElapsed:\t%ld\tFrames:\t%ld\tFPS:\t%f\tPresented:\t%ld\tDropped:\t%ld",
                static_cast<long>(elapsed), static_cast<long>(n), elapsed ? n * 1000.0 / elapsed : 0.0,
                static_cast<long>(after.presented - before.presented), static_cast<long>(after.dropped - before.dropped));
    WaitForSingleObject(clockMutex_, INFINITE);
    intervalCount_ = 0;
    ReleaseMutex(clockMutex_);
}

void CHvAXVideoPreview2::RangeRender(const tHVPREVIEWCMD& command) {
    double rate = 0;
    std::memcpy(&rate, &command.arg3, sizeof(rate));
    if (rate <= 0) rate = NominalRate();
    int64_t i = HvPreview_FrameIndex(command.arg1, rate);
    const int64_t last = HvPreview_FrameIndex(command.arg1 + command.arg2, rate);
    DWORD reported = GetTickCount();
    bool first = true;
    do {
        const int64_t time = HvPreview_FrameTime(i, rate);
        position_ = time;
        int handled = 1;
        int32_t load = 0;
        FetchAndPresent(time, false, false, &handled, &load);
        if (first || GetTickCount() - reported > 500) {
            Post(WM_HVPREVIEW_RAMPROGRESS, first ? 0 : 1, static_cast<LPARAM>(i));
            reported = GetTickCount();
            first = false;
        }
        ++i;
    } while (i <= last && !CommandQueued());
    Post(WM_HVPREVIEW_RAMPROGRESS, 2, static_cast<LPARAM>(i <= 1 ? 0 : i - 1));
}

HRESULT CHvAXVideoPreview2::FetchAndPresent(int64_t time, bool playing, bool firstFrame, int* handled,
                                            int32_t* load) {
    (void)firstFrame;
    InterlockedExchange(&busy_, 1);
    const double rate = NominalRate();
    const int64_t frame = HvPreview_FrameIndex(time, rate);
    HRESULT hr = S_FALSE;
    CImageBuffer* buffer = nullptr;
    EnterCriticalSection(&stateLock_);
    BITMAPINFOHEADER format = format_;
    const PFNHVPREVIEWFRAMETAP tap = tap_;
    void* tapData = tapData_;
    LeaveCriticalSection(&stateLock_);
    const bool showNothing = context_ && context_->showNothing == 1;
    if (render_ && sourceMode_ && !showNothing) hr = render_(context_ ? context_->source : nullptr, frame, 0, &buffer, load);
    const int width = buffer ? buffer->GetWidth() : format.biWidth;
    const int height = buffer ? buffer->GetHeight() : std::abs(format.biHeight);
    if (width <= 0 || height <= 0) {
        if (buffer && release_) release_(context_ ? context_->source : nullptr, buffer);
        InterlockedExchange(&busy_, 0);
        *handled = 0;
        return E_FAIL;
    }
    EnterCriticalSection(&outputLock_);
    shownHeader_ = BITMAPINFOHEADER{};
    shownHeader_.biSize = sizeof(BITMAPINFOHEADER);
    shownHeader_.biWidth = width;
    shownHeader_.biHeight = height; // bottom-up, as the image buffers hold their rows
    shownHeader_.biPlanes = 1;
    shownHeader_.biBitCount = 32;
    shownHeader_.biCompression = BI_RGB;
    const size_t row = static_cast<size_t>(width) * 4;
    shown_.resize(row * height);
    if (hr == S_OK && buffer && buffer->GetBytesPerPixel() == 4) {
        const auto* bits = static_cast<const uint8_t*>(buffer->LockBits(false));
        const int32_t stride = buffer->GetStride(false);
        for (int y = 0; bits && y < height; ++y) std::memcpy(&shown_[row * y], bits + static_cast<ptrdiff_t>(stride) * y, row);
    } else {
        // Nothing renders at this time (or a form the screen cannot take): the picture is black.
        std::fill(shown_.begin(), shown_.end(), 0);
    }
    if (buffer && release_) release_(context_ ? context_->source : nullptr, buffer);
    if (window_) {
        if (HDC dc = GetDC(window_)) {
            Draw(dc);
            ReleaseDC(window_, dc);
        }
    }
    if (playing && lastPlayedFrame_ >= 0 && frame > lastPlayedFrame_ + 1) stats_.dropped += frame - lastPlayedFrame_ - 1;
    if (playing) lastPlayedFrame_ = frame;
    ++stats_.presented;
    stats_.lastTime = time;
    if (tap) tap(tapData, &shownHeader_, shown_.data(), time);
    LeaveCriticalSection(&outputLock_);
    InterlockedExchange(&busy_, 0);
    *handled = 1;
    return S_OK;
}

// Under the output lock.
void CHvAXVideoPreview2::Draw(HDC dc) {
    if (shown_.empty()) return;
    const RECT r = outputRect_;
    if (r.right <= r.left || r.bottom <= r.top) return;
    BITMAPINFO info{};
    info.bmiHeader = shownHeader_;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, shownHeader_.biWidth,
                  shownHeader_.biHeight, shown_.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

void CHvAXVideoPreview2::Repaint(HDC dc) {
    EnterCriticalSection(&outputLock_);
    Draw(dc);
    LeaveCriticalSection(&outputLock_);
}

void HvPreview_Repaint(IHvAXVideoPreview* renderer, HDC dc) {
    if (renderer && dc) static_cast<CHvAXVideoPreview2*>(renderer)->Repaint(dc);
}
