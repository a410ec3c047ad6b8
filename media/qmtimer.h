// Elapsed time since a start, in 100 ns units, from the performance counter or else the millisecond clock;
// never smaller than an earlier reading of the same timer, whichever thread reads it.
#pragma once
#include "media/qmcom.h"

namespace Quenmark {

class Timer {
public:
    Timer();
    virtual ~Timer() = default;
    virtual int64_t GetElapsed();
    virtual void Restart();

    bool UsesPerformanceCounter() const { return usePerformanceCounter_ != FALSE; }

protected:
    // Construction for clocks of a derived class: it calls Restart itself once it can read them.
    struct NoStart {};
    explicit Timer(NoStart) {}
    // The clocks, replaceable to test the arithmetic.
    virtual bool QueryFrequency(int64_t* frequency);
    virtual bool QueryCounter(int64_t* counter);
    virtual uint32_t MillisecondClock();

    volatile LONG64 startCount_ = 0;
    volatile LONG64 lastCount_ = 0;
    int64_t divisor_ = 0;
    int32_t multiplier_ = 0;
    BOOL usePerformanceCounter_ = FALSE;
};

} // namespace Quenmark
