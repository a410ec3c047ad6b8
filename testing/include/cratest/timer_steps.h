// Steps that a test runs while a modal loop it cannot return from is running (a property sheet, a dialog, a
// pop-up's own loop): one step per timer tick on the test's thread, each returning true when done (a step that
// waits for a window returns false until the window is there). A script that is not done in time calls its
// give-up action once, so that a broken test fails instead of hanging.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>
#include <vector>

namespace cratest {

class TimerSteps {
public:
    explicit TimerSteps(std::vector<std::function<bool()>> steps, std::function<void()> giveUp = nullptr,
                        DWORD limitMs = 10000)
        : steps_(std::move(steps)), giveUp_(std::move(giveUp)), limit_(limitMs) {
        current_ = this;
        start_ = GetTickCount();
        timer_ = SetTimer(nullptr, 0, 25, Tick);
    }
    ~TimerSteps() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    TimerSteps(const TimerSteps&) = delete;
    TimerSteps& operator=(const TimerSteps&) = delete;

    bool Finished() const { return next_ >= steps_.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        TimerSteps* s = current_;
        if (!s || s->running_) return;
        s->running_ = true;
        if (!s->Finished() && s->steps_[s->next_]()) ++s->next_;
        if (!s->Finished() && !s->gaveUp_ && GetTickCount() - s->start_ > s->limit_) {
            s->gaveUp_ = true;
            if (s->giveUp_) s->giveUp_();
        }
        s->running_ = false;
    }

    static inline TimerSteps* current_ = nullptr;
    std::vector<std::function<bool()>> steps_;
    std::function<void()> giveUp_;
    DWORD limit_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
    DWORD start_ = 0;
    bool running_ = false;
    bool gaveUp_ = false;
};

} // namespace cratest
