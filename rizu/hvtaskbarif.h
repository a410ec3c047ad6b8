// Small services the interface uses to show progress and to move things smoothly: the taskbar button's
// progress of a long operation (flashed once when it completes), one-dimensional transitions with sine
// easing, the timing of animations with cubic easing, and the approximation of a number by a fraction.
#pragma once

#include "hvcore/hvlist.h"

#include <cstdint>

struct ITaskbarList3;

// The global instance reports for the frame window it is attached to. UI thread only.
class CHvTaskbarInterface {
public:
    CHvTaskbarInterface() = default;
    virtual ~CHvTaskbarInterface();
    CHvTaskbarInterface(const CHvTaskbarInterface&) = delete;
    CHvTaskbarInterface& operator=(const CHvTaskbarInterface&) = delete;

    static CHvTaskbarInterface* Get();
    static void DestroyGlobal();

    // Only when no window is attached and this one exists: creates the taskbar list (dropping the window again
    // when that fails) and shows normal progress.
    void Attach(HWND window);
    // Below 100: normal progress; exactly 100: full and paused, the button flashed once; above 100: nothing.
    void SetProgress(int percent);
    void Clear();
    void Release();
    HWND GetWindow() const { return m_hwnd; }
    bool HasList() const { return m_pList != nullptr; }
    bool HasFlashed() const { return m_fFlashed != 0; }

private:
    ITaskbarList3* m_pList = nullptr;
    HWND m_hwnd = nullptr;
    int32_t m_fFlashed = 0;
};

// A value running from 0 to 1 (and back) over a duration.
struct HvTransition {
    float duration;
    float inverse; // 0 when the duration is not positive
    float elapsed;
    float progress;
    int32_t reverse;
};
void HvTransition_Init(HvTransition* t);
void HvTransition_SetDuration(HvTransition* t, float duration);
void HvTransition_Advance(HvTransition* t, float step);
// Sine easing of the progress: 1 ease in (forward), 2 ease out (forward), 3 both; other kinds linear.
float HvTransition_GetEased(const HvTransition* t, int kind);
bool HvTransition_IsDone(const HvTransition* t);
void HvTransition_Restart(HvTransition* t);
void HvTransition_Finish(HvTransition* t);
int HvTransition_ToggleDirection(HvTransition* t);
int HvTransition_GetDirection(const HvTransition* t);
void HvTransition_SetDirection(HvTransition* t, int reverse);

// Animation timing: times in 100 ns units from the animator's base time.
struct HvAnimTiming {
    int64_t start;
    int64_t duration;
    int32_t easing; // 0 linear, 1 cubic ease-in, 2 cubic ease-out
};
struct HvAnimator {
    uint32_t baseTime; // the millisecond timer when the animator started
};
struct HvAnimRateSettings {
    double rates[2]; // frames per second: 10 and 30 at initialisation
    uint32_t interval[2];
    int32_t valid[2];
};
// An animation that receives its eased value.
class CHvAnimation {
public:
    virtual ~CHvAnimation() = default;
    virtual void SetValue(double value) = 0;
    HvAnimTiming timing = {};
    int32_t state = 0; // 1 active
};
// A set of animations.
struct HvAnimSet {
    CHvAnimation** items;
    int32_t count;
};

double HvAnim_Ease(int kind, double x);
void HvAnim_Start(const HvAnimator* animator, HvAnimTiming* record, int64_t duration);
double HvAnim_GetFraction(const HvAnimTiming* record, int64_t now);
double HvAnim_GetRemaining(const HvAnimTiming* record, int64_t now);
void HvAnim_Reverse(const HvAnimator* animator, HvAnimTiming* record);
// Sets the animation's eased value for the elapsed time; whether it is still running.
bool HvAnim_Step(CHvAnimation* animation, int64_t elapsed);
uint32_t HvAnim_GetElapsedMs(const HvAnimator* animator);
void HvAnim_InitRates(HvAnimRateSettings* settings);
uint32_t HvAnim_GetTimerInterval(HvAnimRateSettings* settings, double extra, bool first);
int HvAnim_CompareKeys(const int64_t* a, const int64_t* b);
int HvAnim_FindKey(const tHVLIST* list, int64_t key);
bool HvAnim_AnyActive(const HvAnimSet* set);
bool HvAnim_ContainsTarget(const HvAnimSet* set, const void* target);

// A fraction close to x: the numerator in *numerator, the denominator in *denominator; returns the limit.
int32_t HvMath_ToFractionBounded(double x, int32_t* numerator, int32_t* denominator, int32_t limit);
void HvMath_ToFraction(double x, int32_t* numerator, int32_t* denominator);
