#include "media/qmtimer.h"

#include <mmsystem.h>

namespace Quenmark {

Timer::Timer() {
    Restart();
}

bool Timer::QueryFrequency(int64_t* frequency) {
    LARGE_INTEGER f;
    if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0) return false;
    *frequency = f.QuadPart;
    return true;
}

bool Timer::QueryCounter(int64_t* counter) {
    LARGE_INTEGER c;
    if (!QueryPerformanceCounter(&c)) return false;
    *counter = c.QuadPart;
    return true;
}

uint32_t Timer::MillisecondClock() {
    return timeGetTime();
}

void Timer::Restart() {
    int64_t frequency = 0, counter = 0;
    usePerformanceCounter_ = QueryFrequency(&frequency) && QueryCounter(&counter);
    if (usePerformanceCounter_) {
        multiplier_ = 10000000;
        startCount_ = counter;
        lastCount_ = counter;
        divisor_ = frequency;
        // Reduce the fraction so that the products below stay small.
        while (divisor_ % 10 == 0 && multiplier_ > 1) {
            divisor_ /= 10;
            multiplier_ /= 10;
        }
    } else {
        multiplier_ = 10000;
        divisor_ = 1;
        startCount_ = static_cast<int64_t>(MillisecondClock());
        lastCount_ = startCount_;
    }
}

int64_t Timer::GetElapsed() {
    int64_t reading = 0;
    if (usePerformanceCounter_) {
        if (!QueryCounter(&reading)) reading = lastCount_;
    } else {
        int64_t last = lastCount_;
        reading = (last & ~int64_t(0xFFFFFFFF)) | MillisecondClock();
        if (reading < last) reading += int64_t(1) << 32; // the 32-bit clock wrapped
    }
    int64_t seen = lastCount_, point;
    for (;;) {
        point = reading > seen ? reading : seen;
        int64_t previous = InterlockedCompareExchange64(&lastCount_, point, seen);
        if (previous == seen) break;
        seen = previous;
    }
    int64_t delta = point - startCount_;
    return (delta / divisor_) * multiplier_ + ((delta % divisor_) * multiplier_) / divisor_;
}

} // namespace Quenmark
