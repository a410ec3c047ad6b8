#include "hvcore/hvpeakbuf.h"

#include <cmath>
#include <deque>
#include <new>

namespace {

constexpr size_t kMaxGroups = 1024;

struct PeakGroup {
    int64_t position;
    float level[2];
};

// One listener kind's groups: the completed ones and the one being filled.
struct Meter {
    std::deque<PeakGroup> groups;
    int64_t position = 0; // position of the group being filled
    int32_t filled = 0;
    float peak[2] = {};
    double squares[2] = {};
    bool clipped[2] = {};

    void Clear(int64_t at) {
        groups.clear();
        position = at;
        filled = 0;
        peak[0] = peak[1] = 0;
        squares[0] = squares[1] = 0;
    }
};

class PeakBuffer final : public HVPeakBuffer {
public:
    PeakBuffer(int32_t groupFrames, int64_t position) : groupFrames_(groupFrames > 0 ? groupFrames : 1024) {
        refs = 1;
        InitializeCriticalSection(&lock_);
        first_.Clear(position);
        second_.Clear(position);
    }

    void Destroy() override {
        DeleteCriticalSection(&lock_);
        delete this;
    }

    HRESULT GetLevelsWithClip(int64_t position, float* levels, int32_t* clips) override {
        EnterCriticalSection(&lock_);
        HRESULT hr = Find(first_, position, levels);
        if (clips) {
            clips[0] = first_.clipped[0];
            clips[1] = first_.clipped[1];
        }
        LeaveCriticalSection(&lock_);
        return hr;
    }

    HRESULT ResetFormat(const WAVEFORMATEX* format) override {
        EnterCriticalSection(&lock_);
        if (format) rate_ = static_cast<int32_t>(format->nSamplesPerSec);
        first_.Clear(first_.position);
        second_.Clear(second_.position);
        first_.clipped[0] = first_.clipped[1] = false;
        LeaveCriticalSection(&lock_);
        return S_OK;
    }

    HRESULT AddFrames(const float* frames, int32_t count, int64_t position, uint32_t flags, int32_t silent,
                      float gain) override {
        return Add(first_, frames, count, position, flags, silent, gain);
    }
    HRESULT AddFramesSecond(const float* frames, int32_t count, int64_t position, uint32_t flags, int32_t silent,
                            float gain) override {
        return Add(second_, frames, count, position, flags, silent, gain);
    }

    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }

    HRESULT GetLevels(int64_t position, float* levels) override {
        EnterCriticalSection(&lock_);
        HRESULT hr = Find(first_, position, levels);
        LeaveCriticalSection(&lock_);
        return hr;
    }
    HRESULT GetLevelsSecond(int64_t position, float* levels) override {
        EnterCriticalSection(&lock_);
        HRESULT hr = Find(second_, position, levels);
        LeaveCriticalSection(&lock_);
        return hr;
    }

    HRESULT Flush() override {
        EnterCriticalSection(&lock_);
        first_.Clear(first_.position);
        second_.Clear(second_.position);
        LeaveCriticalSection(&lock_);
        return S_OK;
    }

    HRESULT SetMeterParams(int32_t rmsMode, int32_t meterType) override {
        rms_ = rmsMode != 0;
        meterType_ = meterType;
        return S_OK;
    }

private:
    HRESULT Add(Meter& m, const float* frames, int32_t count, int64_t position, uint32_t, int32_t silent,
                float gain) {
        if (!silent && (!frames || count < 1)) return E_INVALIDARG;
        EnterCriticalSection(&lock_);
        HRESULT hr = S_OK;
        try {
            // A jump starts a new group where the frames are.
            if (position != m.position + m.filled) {
                if (m.filled) Close(m);
                m.position = position;
            }
            if (silent) {
                if (m.filled) Close(m);
                m.position = position;
                m.filled = count > 0 ? count : 1;
                Close(m);
            } else {
                for (int32_t i = 0; i < count; ++i) {
                    for (int c = 0; c < 2; ++c) {
                        const float v = std::fabs(frames[2 * i + c] * gain);
                        if (v > m.peak[c]) m.peak[c] = v;
                        m.squares[c] += static_cast<double>(v) * v;
                        if (v >= 1.0f) m.clipped[c] = true;
                    }
                    if (++m.filled >= groupFrames_) Close(m);
                }
            }
        } catch (...) {
            hr = E_OUTOFMEMORY;
        }
        LeaveCriticalSection(&lock_);
        return hr;
    }

    void Close(Meter& m) {
        PeakGroup g{m.position, {}};
        for (int c = 0; c < 2; ++c)
            g.level[c] = rms_ ? static_cast<float>(std::sqrt(m.squares[c] / (m.filled ? m.filled : 1)))
                              : m.peak[c];
        m.groups.push_back(g);
        if (m.groups.size() > kMaxGroups) m.groups.pop_front();
        m.position += m.filled;
        m.filled = 0;
        m.peak[0] = m.peak[1] = 0;
        m.squares[0] = m.squares[1] = 0;
    }

    static HRESULT Find(const Meter& m, int64_t position, float* levels) {
        if (levels) levels[0] = levels[1] = 0;
        if (m.groups.empty()) return S_FALSE;
        // The newest group that starts at or before the position (groups are in position order between jumps).
        for (auto it = m.groups.rbegin(); it != m.groups.rend(); ++it) {
            if (it->position <= position) {
                if (levels) {
                    levels[0] = it->level[0];
                    levels[1] = it->level[1];
                }
                return S_OK;
            }
        }
        return S_FALSE;
    }

    const int32_t groupFrames_;
    int32_t rate_ = 0;
    bool rms_ = false;
    int32_t meterType_ = 0;
    Meter first_, second_;
    CRITICAL_SECTION lock_;
};

} // namespace

HRESULT HVCreateMemoryListPeakBuffer(HVPeakBuffer** out, const WAVEFORMATEX* format, int32_t groupFrames,
                                     int64_t position) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* p = new (std::nothrow) PeakBuffer(groupFrames, position);
    if (!p) return E_OUTOFMEMORY;
    if (format) p->ResetFormat(format);
    *out = p;
    return S_OK;
}
