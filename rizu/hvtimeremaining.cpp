#include "rizu/hvtimeremaining.h"

#include <cstring>

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

} // namespace

CHvTimedProgressHelper::CHvTimedProgressHelper()
    : m_nEstimate(-1), m_nLastSampleTick(-1), m_nStartTick(kNone), m_nLastPosition(0), m_current{}, m_next{},
      m_nTotal(100) {}

uint32_t CHvTimedProgressHelper::Now() {
    const uint32_t t = GetTickCount();
    return t == kNone ? 0 : t;
}

uint32_t CHvTimedProgressHelper::Elapsed(uint32_t a, uint32_t b) {
    const uint32_t d = b - a;
    return b < a ? d - 1 : d;
}

LONG CHvTimedProgressHelper::Reset(uint64_t total) {
    m_nTotal = total;
    m_nStartTick = kNone;
    m_nLastPosition = 0;
    InterlockedExchange(&m_nLastSampleTick, -1);
    std::memset(&m_current, 0, sizeof m_current);
    std::memset(&m_next, 0, sizeof m_next);
    return InterlockedExchange(&m_nEstimate, -1);
}

bool CHvTimedProgressHelper::GetSlope(const Fit& fit, double* slope) {
    const double n = fit.count;
    const double numerator = n * fit.sumXY - fit.sumX * fit.sumY;
    const double denominator = n * fit.sumXX - fit.sumX * fit.sumX;
    if (numerator == 0 || denominator == 0) return false;
    *slope = numerator / denominator;
    return true;
}

bool CHvTimedProgressHelper::AddSample(Fit* fit, uint32_t tick, uint64_t position, double* slope) {
    *slope = 0;
    if (fit->count == 0) {
        fit->firstTick = tick;
        fit->firstPosition = position;
    }
    const double x = static_cast<double>(position - fit->firstPosition);
    const double y = Elapsed(fit->firstTick, tick);
    fit->sumX += x;
    fit->sumXX += x * x;
    fit->sumY += y;
    fit->sumXY += x * y;
    ++fit->count;
    return GetSlope(*fit, slope);
}

void CHvTimedProgressHelper::UpdateAt(uint64_t position, uint32_t now) {
    if (m_nStartTick == kNone) m_nStartTick = now;
    const uint32_t sinceStart = Elapsed(m_nStartTick, now);
    const LONG last = InterlockedCompareExchange(&m_nLastSampleTick, 0, 0);
    if (sinceStart < m_settings.nStartDelay || position == m_nLastPosition) return;
    if (last != -1 && Elapsed(static_cast<uint32_t>(last), now) < m_settings.nMinInterval) return;
    m_nLastPosition = position;
    InterlockedExchange(&m_nLastSampleTick, static_cast<LONG>(now));
    if (m_settings.nWindow != kNone && sinceStart >= m_settings.nWindow &&
        Elapsed(m_next.firstTick, now) >= m_settings.nWindow) {
        m_current = m_next;
        std::memset(&m_next, 0, sizeof m_next);
    }
    double slope = 0;
    LONG estimate = -1;
    if (AddSample(&m_current, now, position, &slope) && sinceStart >= m_settings.nEstimateDelay) {
        const uint64_t left = position >= m_nTotal ? 0 : m_nTotal - position;
        const double remaining = static_cast<double>(left) * slope;
        // Beyond what the signed estimate holds there is no useful answer either.
        if (remaining != 0 && remaining < 4294967295.0 && remaining < 2147483647.0) estimate = static_cast<LONG>(static_cast<int64_t>(remaining + 0.5));
    }
    if (estimate != InterlockedCompareExchange(&m_nEstimate, 0, 0)) InterlockedExchange(&m_nEstimate, estimate);
    double ignored;
    AddSample(&m_next, now, position, &ignored);
}

uint32_t CHvTimedProgressHelper::GetEstimateAt(LONG* remaining, uint32_t now) const {
    const LONG last = InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nLastSampleTick), 0, 0);
    const uint32_t since = last == -1 ? 0 : Elapsed(static_cast<uint32_t>(last), now);
    if (remaining)
        *remaining = last != -1 && since < m_settings.nEstimateLifetime
                         ? InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nEstimate), 0, 0)
                         : -1;
    return since;
}
