#include "rizu/hvtaskbarif.h"

#include <shobjidl.h>

#include <cmath>
#include <mmsystem.h>
#include <new>

namespace {

CHvTaskbarInterface* g_taskbar = nullptr;
constexpr float kPi = 3.141593f;
constexpr float kHalfPi = 1.570796f;

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

int64_t NowSince(const HvAnimator* animator) {
    return static_cast<int64_t>(timeGetTime() - (animator ? animator->baseTime : 0)) * 10000;
}

struct Fraction {
    int64_t p, q;
};

// Continued fractions with a numerator limit and a tolerance that widens with each level.
Fraction Approximate(double x, int64_t limit, double tolerance, int depth) {
    const double n = std::floor(x);
    const double f = x - n;
    const int64_t whole = static_cast<int64_t>(n);
    if (f <= tolerance) return {whole, 1};
    if (f >= 1.0 - tolerance) return {whole + 1, 1};
    if (depth > 64) return {f > 0.5 ? whole + 1 : whole, 1};
    const Fraction inner = Approximate(1.0 / f, limit, (n + 1.0) * tolerance, depth + 1);
    if (whole * inner.p + inner.q <= limit) return {whole * inner.p + inner.q, inner.p};
    return {f > 0.5 ? whole + 1 : whole, 1};
}

} // namespace

// ---- Taskbar progress ----

CHvTaskbarInterface::~CHvTaskbarInterface() {
    if (m_pList) m_pList->Release();
}

CHvTaskbarInterface* CHvTaskbarInterface::Get() {
    if (!g_taskbar) g_taskbar = new (std::nothrow) CHvTaskbarInterface;
    return g_taskbar;
}

void CHvTaskbarInterface::DestroyGlobal() {
    delete g_taskbar;
    g_taskbar = nullptr;
}

void CHvTaskbarInterface::Attach(HWND window) {
    if (m_hwnd || !window || !IsWindow(window)) return;
    m_hwnd = window;
    if (m_pList) return;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_ALL, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&m_pList))) ||
        !m_pList) {
        m_pList = nullptr;
        m_hwnd = nullptr;
        return;
    }
    m_pList->HrInit();
    m_pList->SetProgressState(m_hwnd, TBPF_NORMAL);
}

void CHvTaskbarInterface::SetProgress(int percent) {
    if (!m_pList || !m_hwnd) return;
    if (percent < 100) {
        m_pList->SetProgressState(m_hwnd, TBPF_NORMAL);
        m_pList->SetProgressValue(m_hwnd, static_cast<ULONGLONG>(percent < 0 ? 0 : percent), 100);
        m_fFlashed = 0;
    } else if (percent == 100) {
        m_pList->SetProgressValue(m_hwnd, 100, 100);
        m_pList->SetProgressState(m_hwnd, TBPF_PAUSED);
        if (!m_fFlashed) FlashWindow(m_hwnd, TRUE);
        m_fFlashed = 1;
    }
}

void CHvTaskbarInterface::Clear() {
    if (m_pList && m_hwnd) {
        m_pList->SetProgressValue(m_hwnd, 0, 100);
        m_pList->SetProgressState(m_hwnd, TBPF_NOPROGRESS);
    }
    m_fFlashed = 0;
}

void CHvTaskbarInterface::Release() {
    m_hwnd = nullptr;
    if (m_pList) {
        m_pList->Release();
        m_pList = nullptr;
    }
}

// ---- Transitions ----

void HvTransition_Init(HvTransition* t) {
    *t = {0.0f, 0.0f, 0.0f, 1.0f, 0};
}

void HvTransition_SetDuration(HvTransition* t, float duration) {
    t->elapsed = 0.0f;
    t->progress = 0.0f;
    if (duration > 0.0f) {
        t->duration = duration;
        t->inverse = 1.0f / duration;
    } else {
        t->duration = 0.0f;
        t->inverse = 0.0f;
    }
}

void HvTransition_Advance(HvTransition* t, float step) {
    float e = t->reverse ? t->elapsed - step : t->elapsed + step;
    if (e < 0.0f) e = 0.0f;
    if (e > t->duration) e = t->duration;
    t->elapsed = e;
    t->progress = Clamp01(e * t->inverse);
}

float HvTransition_GetEased(const HvTransition* t, int kind) {
    const float x = t->progress;
    switch (kind) {
        case 1:
            return t->reverse ? std::sin(x * kHalfPi) : 1.0f - std::cos(x * kHalfPi);
        case 2:
            return t->reverse ? 1.0f - std::cos(x * kHalfPi) : std::sin(x * kHalfPi);
        case 3:
            return std::sin(x * kPi - kHalfPi) * 0.5f + 0.5f;
        default:
            return x;
    }
}

bool HvTransition_IsDone(const HvTransition* t) {
    return t->reverse ? t->elapsed == 0.0f : t->elapsed == t->duration;
}

void HvTransition_Restart(HvTransition* t) {
    t->elapsed = 0.0f;
    t->progress = 0.0f;
}

void HvTransition_Finish(HvTransition* t) {
    t->elapsed = t->duration;
    t->progress = 1.0f;
}

int HvTransition_ToggleDirection(HvTransition* t) {
    t->reverse = t->reverse ? 0 : 1;
    return t->reverse;
}

int HvTransition_GetDirection(const HvTransition* t) {
    return t->reverse;
}

void HvTransition_SetDirection(HvTransition* t, int reverse) {
    t->reverse = reverse;
}

// ---- Animation timing ----

double HvAnim_Ease(int kind, double x) {
    double y = x;
    if (kind == 1)
        y = x * x * x;
    else if (kind == 2)
        y = 1.0 - (1.0 - x) * (1.0 - x) * (1.0 - x);
    return y < 0.0 ? 0.0 : (y > 1.0 ? 1.0 : y);
}

void HvAnim_Start(const HvAnimator* animator, HvAnimTiming* record, int64_t duration) {
    record->duration = duration;
    record->start = NowSince(animator);
}

double HvAnim_GetFraction(const HvAnimTiming* record, int64_t now) {
    if (record->duration <= 0) return 1.0;
    const double f = static_cast<double>(now - record->start) / static_cast<double>(record->duration);
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

double HvAnim_GetRemaining(const HvAnimTiming* record, int64_t now) {
    if (record->duration <= 0 || now < record->start) return 1.0;
    return 1.0 - HvAnim_GetFraction(record, now);
}

void HvAnim_Reverse(const HvAnimator* animator, HvAnimTiming* record) {
    if (record->duration <= 0) return;
    const int64_t now = NowSince(animator);
    const double remaining = HvAnim_GetRemaining(record, now);
    record->start = now - static_cast<int64_t>(static_cast<double>(record->duration) * remaining);
}

bool HvAnim_Step(CHvAnimation* animation, int64_t elapsed) {
    if (animation->timing.duration < 1) {
        animation->SetValue(1.0);
        return false;
    }
    double fraction = static_cast<double>(elapsed) / static_cast<double>(animation->timing.duration);
    const bool running = fraction < 1.0;
    fraction = fraction < 0.0 ? 0.0 : (fraction > 1.0 ? 1.0 : fraction);
    animation->SetValue(HvAnim_Ease(animation->timing.easing, fraction));
    return running;
}

uint32_t HvAnim_GetElapsedMs(const HvAnimator* animator) {
    return timeGetTime() - (animator ? animator->baseTime : 0);
}

void HvAnim_InitRates(HvAnimRateSettings* settings) {
    *settings = {{10.0, 30.0}, {0, 0}, {0, 0}};
}

uint32_t HvAnim_GetTimerInterval(HvAnimRateSettings* settings, double extra, bool first) {
    const int i = first ? 0 : 1;
    const double rate = settings->rates[i];
    if (rate > 0.0) {
        settings->interval[i] = static_cast<uint32_t>(1000.0 / rate + extra + 0.5);
        settings->valid[i] = 1;
    } else {
        settings->interval[i] = 0;
        settings->valid[i] = 0;
    }
    return settings->interval[i];
}

int HvAnim_CompareKeys(const int64_t* a, const int64_t* b) {
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int HvAnim_FindKey(const tHVLIST* list, int64_t key) {
    if (!list || !HvList_IsListFast(list)) return -1;
    return HvList_FindSortedItemRange(
        list, &key, 0, -1,
        [](void*, const void* k, const void* item) {
            return HvAnim_CompareKeys(static_cast<const int64_t*>(k), static_cast<const int64_t*>(item));
        },
        nullptr);
}

bool HvAnim_AnyActive(const HvAnimSet* set) {
    for (int i = 0; set && i < set->count; ++i)
        if (set->items[i] && set->items[i]->state == 1) return true;
    return false;
}

bool HvAnim_ContainsTarget(const HvAnimSet* set, const void* target) {
    for (int i = 0; set && i < set->count; ++i)
        if (set->items[i] == target) return true;
    return false;
}

// ---- Fractions ----

int32_t HvMath_ToFractionBounded(double x, int32_t* numerator, int32_t* denominator, int32_t limit) {
    Fraction r = {0, 1};
    if (x <= 0.0 || limit <= 0) {
        r = {0, 1};
    } else if (x >= limit) {
        r = {limit, 1};
    } else if (x < 1.0 / limit) {
        r = {0, 1};
    } else if (x < 1.0) {
        const Fraction inverse = Approximate(1.0 / x, limit, (1.0 / x) / (limit * 0.5), 0);
        r = {inverse.q, inverse.p};
    } else {
        r = Approximate(x, limit, x / (limit * 0.5), 0);
    }
    *numerator = static_cast<int32_t>(r.p);
    *denominator = static_cast<int32_t>(r.q);
    return limit;
}

void HvMath_ToFraction(double x, int32_t* numerator, int32_t* denominator) {
    constexpr int64_t kLimit = 2147483647;
    const double a = std::fabs(x);
    Fraction r = {0, 1};
    if (a < 1.0 / kLimit) {
        r = {0, 1};
    } else if (a >= kLimit) {
        r = {kLimit, 1};
    } else if (a < 1.0) {
        const Fraction inverse = Approximate(1.0 / a, kLimit, (1.0 / a) / 1073741823.5, 0);
        r = {inverse.q, inverse.p};
    } else {
        r = Approximate(a, kLimit, a / 1073741823.5, 0);
    }
    *numerator = static_cast<int32_t>(x < 0 ? -r.p : r.p);
    *denominator = static_cast<int32_t>(r.q);
}
