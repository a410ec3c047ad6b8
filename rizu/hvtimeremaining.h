// The time an operation still needs, estimated from the positions it reports over time: a least-squares fit of
// elapsed time against position over a sliding window of recent samples, withheld while too little is known.
// One thread feeds positions; any thread may read the estimate.
#pragma once

#include <windows.h>

#include <cstdint>

struct HVTIMEDPROGRESSSETTINGS {
    uint32_t nEstimateLifetime = 5000;
    uint32_t nEstimateDelay = 5000;
    uint32_t nStartDelay = 2000;
    uint32_t nWindow = 15000; // 0xFFFFFFFF: no window
    uint32_t nMinInterval = 500;
};

class CHvTimedProgressHelper {
public:
    struct Fit {
        double sumX;
        double sumXX;
        double sumY;
        double sumXY;
        uint32_t firstTick;
        uint64_t firstPosition;
        uint32_t count;
    };

    CHvTimedProgressHelper();
    virtual ~CHvTimedProgressHelper() = default;

    // Starts over with a new total; the previous estimate.
    LONG Reset(uint64_t total);
    void SetTotal(uint64_t total) { m_nTotal = total; }
    void SetSettings(const HVTIMEDPROGRESSSETTINGS& settings) { m_settings = settings; }
    void Update(uint64_t position) { UpdateAt(position, Now()); }
    // Milliseconds since the last sample (0 without one); *remaining the estimate, -1 when there is none.
    uint32_t GetEstimate(LONG* remaining) const { return GetEstimateAt(remaining, Now()); }

    // The same with an explicit tick.
    void UpdateAt(uint64_t position, uint32_t tick);
    uint32_t GetEstimateAt(LONG* remaining, uint32_t tick) const;

    static bool AddSample(Fit* fit, uint32_t tick, uint64_t position, double* slope);
    static bool GetSlope(const Fit& fit, double* slope);
    // Milliseconds from tick a to the later tick b, across a wrap of the counter.
    static uint32_t Elapsed(uint32_t a, uint32_t b);

    const Fit& CurrentFit() const { return m_current; }

private:
    static uint32_t Now();

    volatile LONG m_nEstimate;
    volatile LONG m_nLastSampleTick;
    uint32_t m_nStartTick;
    uint64_t m_nLastPosition;
    Fit m_current;
    Fit m_next;
    uint64_t m_nTotal;
    HVTIMEDPROGRESSSETTINGS m_settings;
};
