// Level meters and surround panners drawn inside their owner's window. A meter rises at once to a new level
// and falls back at a fixed rate in decibels per second, so short peaks stay readable at any refresh rate; a
// held peak line stays for two seconds; a clip stays lit until the peaks are reset.
#include "hvcore/hvmixwidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace hvmeter {

constexpr uint32_t kMeterMagic = 0x4D455452; // "METR"
constexpr uint32_t kPanMagic = 0x50414E52;   // "PANR"
constexpr int kChannels = 8;
constexpr double kFallDbPerSecond = 12.0;
constexpr DWORD kPeakHoldMs = 2000;

struct Meter {
    uint32_t magic;
    uint32_t style;
    uint32_t options;
    RECT rect;
    HWND window;
    int id;
    int channels;
    int range;
    int enabled;
    float input[kChannels];
    float shown[kChannels];
    float peak[kChannels];
    DWORD peakTime[kChannels];
    int clip[kChannels];
    DWORD lastTick;
};

Meter* From(void* p) {
    auto* m = static_cast<Meter*>(p);
    return m && m->magic == kMeterMagic ? m : nullptr;
}

double RangeDb(const Meter* m) {
    return 20.0 * std::log10(static_cast<double>(std::max(4, m->range)));
}

// The share of the meter's length a level fills.
double Fill(const Meter* m, float level) {
    if (!(level > 0.0f)) return 0.0;
    const double db = 20.0 * std::log10(static_cast<double>(level));
    return std::clamp(1.0 + db / RangeDb(m), 0.0, 1.0);
}

void Advance(Meter* m) {
    const DWORD now = GetTickCount();
    const double seconds = m->lastTick ? (now - m->lastTick) / 1000.0 : 0.0;
    m->lastTick = now;
    const float fall = static_cast<float>(std::pow(10.0, -kFallDbPerSecond * std::min(seconds, 5.0) / 20.0));
    for (int c = 0; c < m->channels && c < kChannels; ++c) {
        const float in = m->input[c] < 0.0f ? 0.0f : m->input[c];
        m->shown[c] = std::max(in, m->shown[c] * fall);
        if (m->shown[c] < 1e-7f) m->shown[c] = 0.0f;
        if (in > 1.0f) m->clip[c] = 1;
        if (in >= m->peak[c] || now - m->peakTime[c] > kPeakHoldMs) {
            m->peak[c] = in;
            m->peakTime[c] = now;
        }
    }
}

COLORREF BarColour(double fill, const Meter* m) {
    const double db = (fill - 1.0) * RangeDb(m);
    if (db > -0.5) return RGB(230, 60, 50);
    if (db > -12.0) return RGB(225, 200, 60);
    return RGB(70, 200, 90);
}

void Draw(Meter* m, HDC dc, PFNHVMETERBACKGROUND background, void* context) {
    const RECT& r = m->rect;
    if (r.right <= r.left || r.bottom <= r.top) return;
    Advance(m);
    if (background)
        background(m, dc, &r, context);
    else {
        HBRUSH b = CreateSolidBrush(RGB(30, 30, 32));
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    const bool vertical = m->options & HVMETER_VERTICAL;
    const int n = std::clamp(m->channels, 1, kChannels);
    const int across = vertical ? r.right - r.left : r.bottom - r.top;
    const int along = (vertical ? r.bottom - r.top : r.right - r.left) - 4; // room for the clip lamps
    if (along <= 0) return;
    for (int c = 0; c < n; ++c) {
        const int a0 = c * across / n, a1 = (c + 1) * across / n - (n > 1 ? 1 : 0);
        const double fill = Fill(m, m->shown[c]);
        const int len = static_cast<int>(std::lround(fill * along));
        RECT bar = vertical ? RECT{r.left + a0, r.bottom - len, r.left + a1, r.bottom}
                            : RECT{r.left, r.top + a0, r.left + len, r.top + a1};
        if (len > 0) {
            HBRUSH b = CreateSolidBrush(BarColour(fill, m));
            FillRect(dc, &bar, b);
            DeleteObject(b);
        }
        if ((m->options & HVMETER_HOLDPEAKS) && m->peak[c] > 0.0f) {
            const int p = static_cast<int>(std::lround(Fill(m, m->peak[c]) * along));
            RECT line = vertical ? RECT{r.left + a0, r.bottom - p - 1, r.left + a1, r.bottom - p}
                                 : RECT{r.left + p, r.top + a0, r.left + p + 1, r.top + a1};
            FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        RECT lamp = vertical ? RECT{r.left + a0, r.top, r.left + a1, r.top + 3}
                             : RECT{r.right - 3, r.top + a0, r.right, r.top + a1};
        HBRUSH lampBrush = CreateSolidBrush(m->clip[c] ? RGB(240, 40, 30) : RGB(60, 30, 30));
        FillRect(dc, &lamp, lampBrush);
        DeleteObject(lampBrush);
    }
}

LRESULT Message(Meter* m, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case HVSLM_ENABLE:
            m->enabled = wParam ? 1 : 0;
            return 0;
        case HVMTM_LARGESTRANGE:
            return 8388608;
        case HVMTM_SETLEVELS: {
            const int count = std::min<int>(static_cast<int>(wParam >> 16), kChannels);
            const float* levels = reinterpret_cast<const float*>(lParam);
            if (!levels) return 0;
            for (int c = 0; c < count; ++c) m->input[c] = levels[c];
            return 0;
        }
        case HVMTM_SETUP:
            return 0;
        case HVMTM_GETRANGE:
            return m->range;
        case HVMTM_SETRANGE:
            m->range = std::clamp(static_cast<int>(lParam), 4, 8388608);
            return 0;
        case HVMTM_GETOPTIONS:
            return m->options;
        case HVMTM_SETOPTIONS:
            if (lParam)
                m->options |= static_cast<uint32_t>(wParam);
            else
                m->options &= ~static_cast<uint32_t>(wParam);
            return 0;
        case HVMTM_GETCHANNELS:
            return m->channels;
        case HVMTM_SETCHANNELS:
            m->channels = std::clamp(static_cast<int>(lParam), 1, kChannels);
            return 0;
        case HVMTM_RESETPEAKS:
            for (int c = 0; c < kChannels; ++c) {
                m->peak[c] = 0.0f;
                m->clip[c] = 0;
                m->shown[c] = 0.0f;
                m->input[c] = -1.0f;
            }
            return 0;
        case WM_LBUTTONDOWN:
            // A click on the meter clears its clip lamps and held peaks.
            for (int c = 0; c < kChannels; ++c) {
                m->clip[c] = 0;
                m->peak[c] = 0.0f;
            }
            if (m->window) InvalidateRect(m->window, &m->rect, FALSE);
            return 1;
        default:
            return 0;
    }
}

struct Panner {
    uint32_t magic;
    RECT rect;
    HWND window;
    int id;
    PFNHVWIDGETNOTIFY notify;
    void* context;
    HVPANPOSITION position;
    int dragging;
};

Panner* PanFrom(void* p) {
    auto* n = static_cast<Panner*>(p);
    return n && n->magic == kPanMagic ? n : nullptr;
}

} // namespace hvmeter

HVCORE_FN(int) MeterInst_GetSize() {
    return sizeof(hvmeter::Meter);
}
HVCORE_FN(BOOL) MeterInst_Init(void* meter, uint32_t style, const RECT* rect, HWND window, int id) {
    if (!meter) return FALSE;
    auto* m = new (meter) hvmeter::Meter{};
    m->magic = hvmeter::kMeterMagic;
    m->style = style;
    m->options = style & 0xFFFF;
    if (rect) m->rect = *rect;
    m->window = window;
    m->id = id;
    m->channels = 2;
    m->range = 1024;
    m->enabled = 1;
    for (float& v : m->input) v = -1.0f;
    return TRUE;
}
HVCORE_FN(void) MeterInst_Deinit(void* meter) {
    if (auto* m = hvmeter::From(meter)) m->magic = 0;
}
HVCORE_FN(void) MeterInst_Move(void* meter, const RECT* rect) {
    if (auto* m = hvmeter::From(meter); m && rect) m->rect = *rect;
}
HVCORE_FN(void) MeterInst_Draw(void* meter, HDC dc, PFNHVMETERBACKGROUND background, void* context) {
    if (auto* m = hvmeter::From(meter)) hvmeter::Draw(m, dc, background, context);
}
HVCORE_FN(LRESULT) MeterInst_Message(void* meter, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* m = hvmeter::From(meter);
    return m ? hvmeter::Message(m, message, wParam, lParam) : 0;
}
HVCORE_FN(float) MeterInst_GetShownLevel(void* meter, int channel) {
    auto* m = hvmeter::From(meter);
    if (!m || channel < 0 || channel >= m->channels || channel >= hvmeter::kChannels) return -1.0f;
    return m->shown[channel];
}

HVCORE_FN(int) PanInst_GetSize() {
    return sizeof(hvmeter::Panner);
}
HVCORE_FN(BOOL) PanInst_Init(void* panner, uint32_t, const RECT* rect, HWND window, int id, PFNHVWIDGETNOTIFY notify,
                            void* context) {
    if (!panner) return FALSE;
    auto* p = new (panner) hvmeter::Panner{};
    p->magic = hvmeter::kPanMagic;
    if (rect) p->rect = *rect;
    p->window = window;
    p->id = id;
    p->notify = notify;
    p->context = context;
    return TRUE;
}
HVCORE_FN(void) PanInst_Deinit(void* panner) {
    if (auto* p = hvmeter::PanFrom(panner)) p->magic = 0;
}
HVCORE_FN(void) PanInst_Move(void* panner, const RECT* rect) {
    if (auto* p = hvmeter::PanFrom(panner); p && rect) p->rect = *rect;
}
HVCORE_FN(void) PanInst_Draw(void* panner, HDC dc) {
    auto* p = hvmeter::PanFrom(panner);
    if (!p || p->rect.right <= p->rect.left) return;
    const RECT& r = p->rect;
    HBRUSH back = CreateSolidBrush(RGB(36, 36, 40));
    FillRect(dc, &r, back);
    DeleteObject(back);
    const int cx = (r.left + r.right) / 2 + static_cast<int>(p->position.x * (r.right - r.left - 6) / 2);
    const int cy = (r.top + r.bottom) / 2 + static_cast<int>(p->position.y * (r.bottom - r.top - 6) / 2);
    RECT dot = {cx - 2, cy - 2, cx + 3, cy + 3};
    FillRect(dc, &dot, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}
HVCORE_FN(LRESULT) PanInst_Message(void* panner, UINT message, WPARAM, LPARAM lParam) {
    auto* p = hvmeter::PanFrom(panner);
    if (!p) return 0;
    switch (message) {
        case HVPNM_GETPOSITION:
            if (lParam) *reinterpret_cast<HVPANPOSITION*>(lParam) = p->position;
            return 0;
        case HVPNM_SETPOSITION:
            if (lParam) p->position = *reinterpret_cast<const HVPANPOSITION*>(lParam);
            if (p->window) InvalidateRect(p->window, &p->rect, FALSE);
            return 0;
        default:
            return 0;
    }
}
