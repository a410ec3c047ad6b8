// Faders and track bars: one horizontal slider kind drawn in two looks. A fader maps its position (tenths of a
// decibel) to the travel with a fourth-root gain taper, so the usable top of the range gets most of the
// travel; a track bar maps linearly and may draw its bar from the centre.
#include "hvcore/hvmixwidgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace hvslider {

constexpr uint32_t kMagic = 0x534C4452; // "SLDR"
constexpr int kThumbWidth = 9;

struct Slider {
    uint32_t magic;
    uint32_t style;
    RECT rect;
    HWND window;
    int id;
    PFNHVWIDGETNOTIFY notify;
    void* context;
    int minimum, maximum, position, reference;
    int centred;
    int enabled;
    int automation;
    int dragging;
    int grab;
    int fader;
};
static_assert(sizeof(Slider) <= sizeof(HVSLIDERINST), "the owner's storage holds a slider");

Slider* From(HVSLIDERINST* inst) {
    auto* s = reinterpret_cast<Slider*>(inst);
    return s && s->magic == kMagic ? s : nullptr;
}

bool Tapered(const Slider* s) {
    return s->fader && s->maximum > s->minimum && s->minimum <= -200;
}

int TravelLeft(const Slider* s) {
    return s->rect.left + kThumbWidth / 2;
}
int Travel(const Slider* s) {
    return std::max<int>(1, (s->rect.right - s->rect.left) - kThumbWidth);
}

double Fraction(const Slider* s, int position) {
    if (s->maximum <= s->minimum) return 0.0;
    position = std::clamp(position, s->minimum, s->maximum);
    if (Tapered(s)) {
        if (position <= s->minimum) return 0.0;
        return std::pow(10.0, (position - s->maximum) / 800.0);
    }
    return double(position - s->minimum) / double(s->maximum - s->minimum);
}

int PositionFromFraction(const Slider* s, double f) {
    f = std::clamp(f, 0.0, 1.0);
    if (Tapered(s)) {
        if (f <= 0.0) return s->minimum;
        const int p = static_cast<int>(std::lround(s->maximum + 800.0 * std::log10(f)));
        return std::clamp(p, s->minimum, s->maximum);
    }
    return s->minimum + static_cast<int>(std::lround(f * (s->maximum - s->minimum)));
}

int ThumbX(const Slider* s) {
    return TravelLeft(s) + static_cast<int>(std::lround(Fraction(s, s->position) * Travel(s)));
}

int PositionAt(const Slider* s, int x) {
    return PositionFromFraction(s, double(x - TravelLeft(s)) / Travel(s));
}

void Repaint(const Slider* s) {
    if (s->window && s->rect.right > s->rect.left) InvalidateRect(s->window, &s->rect, FALSE);
}

void Notify(Slider* s, int code, int position) {
    if (s->notify) s->notify(s, s->id, s->context, code, position);
}

BOOL Init(HVSLIDERINST* inst, uint32_t style, const RECT* rect, HWND window, int id, PFNHVWIDGETNOTIFY notify,
          void* context, int fader) {
    if (!inst) return FALSE;
    std::memset(inst, 0, sizeof *inst);
    auto* s = new (inst) Slider{};
    s->magic = kMagic;
    s->style = style;
    if (rect) s->rect = *rect;
    s->window = window;
    s->id = id;
    s->notify = notify;
    s->context = context;
    s->maximum = 100;
    s->enabled = 1;
    s->fader = fader;
    return TRUE;
}

void Draw(Slider* s, HDC dc) {
    const RECT& r = s->rect;
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH back = CreateSolidBrush(RGB(44, 44, 48));
    FillRect(dc, &r, back);
    DeleteObject(back);
    const int mid = (r.top + r.bottom) / 2;
    RECT groove = {TravelLeft(s), mid - 1, TravelLeft(s) + Travel(s), mid + 2};
    HBRUSH grooveBrush = CreateSolidBrush(RGB(20, 20, 22));
    FillRect(dc, &groove, grooveBrush);
    DeleteObject(grooveBrush);
    const int thumb = ThumbX(s);
    int from = TravelLeft(s);
    if (s->centred) from = TravelLeft(s) + Travel(s) / 2;
    else if (s->fader) from = TravelLeft(s) + static_cast<int>(std::lround(Fraction(s, s->reference) * Travel(s)));
    RECT bar = {std::min(from, thumb), mid - 1, std::max(from, thumb), mid + 2};
    COLORREF accent = !s->enabled ? RGB(90, 90, 90) : s->automation ? RGB(230, 150, 60) : RGB(90, 160, 230);
    HBRUSH barBrush = CreateSolidBrush(accent);
    FillRect(dc, &bar, barBrush);
    RECT knob = {thumb - kThumbWidth / 2, r.top + 1, thumb - kThumbWidth / 2 + kThumbWidth, r.bottom - 1};
    HBRUSH knobBrush = CreateSolidBrush(s->dragging ? RGB(250, 250, 250) : RGB(205, 205, 210));
    FillRect(dc, &knob, knobBrush);
    DeleteObject(knobBrush);
    RECT line = {thumb, knob.top + 2, thumb + 1, knob.bottom - 2};
    FillRect(dc, &line, barBrush);
    DeleteObject(barBrush);
}

LRESULT Message(Slider* s, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    switch (message) {
        case HVSLM_ENABLE:
            s->enabled = wParam ? 1 : 0;
            if (!s->enabled) s->dragging = 0;
            Repaint(s);
            return 0;
        case HVSLM_SETMIN:
            s->minimum = static_cast<int>(lParam);
            return 0;
        case HVSLM_SETMAX:
            s->maximum = static_cast<int>(lParam);
            return 0;
        case HVSLM_SETPOS: {
            const int p = std::clamp(static_cast<int>(lParam), s->minimum, std::max(s->minimum, s->maximum));
            if (p != s->position) {
                s->position = p;
                if (wParam) Repaint(s);
            }
            return 0;
        }
        case HVSLM_SETREF:
            s->reference = static_cast<int>(lParam);
            return 0;
        case HVSLM_GETPOS:
            return s->position;
        case HVSLM_GETMIN:
            return s->minimum;
        case HVSLM_GETMAX:
            return s->maximum;
        case HVSLM_SETCENTRED:
            s->centred = wParam ? 1 : 0;
            return 0;
        case WM_LBUTTONDOWN: {
            if (!s->enabled) return 0;
            const int thumb = ThumbX(s);
            const bool onThumb = x >= thumb - kThumbWidth / 2 - 1 && x <= thumb + kThumbWidth / 2 + 1;
            s->grab = onThumb ? x - thumb : 0;
            s->dragging = 1;
            Notify(s, HVWIDGET_PRESS, s->position);
            if (!onThumb) {
                s->position = PositionAt(s, x);
                Notify(s, SB_THUMBTRACK, s->position);
            }
            Repaint(s);
            return 1;
        }
        case WM_MOUSEMOVE: {
            if (!s->dragging) return 0;
            const int p = PositionAt(s, x - s->grab);
            if (p != s->position) {
                s->position = p;
                Notify(s, SB_THUMBTRACK, p);
                Repaint(s);
            }
            return 1;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (!s->dragging) return 0;
            s->dragging = 0;
            Notify(s, SB_ENDSCROLL, s->position);
            Repaint(s);
            return 1;
        case WM_LBUTTONDBLCLK:
            if (!s->enabled) return 0;
            s->dragging = 0;
            Notify(s, SB_THUMBPOSITION, s->reference);
            Repaint(s);
            return 1;
        case WM_MOUSEWHEEL:
            if (!s->enabled) return 0;
            Notify(s, static_cast<short>(HIWORD(wParam)) > 0 ? SB_LINERIGHT : SB_LINELEFT, s->position);
            return 1;
        case WM_KEYDOWN:
            if (!s->enabled) return 0;
            switch (wParam) {
                case VK_LEFT: case VK_DOWN: Notify(s, SB_LINELEFT, s->position); return 1;
                case VK_RIGHT: case VK_UP: Notify(s, SB_LINERIGHT, s->position); return 1;
                case VK_PRIOR: Notify(s, SB_PAGERIGHT, s->position); return 1;
                case VK_NEXT: Notify(s, SB_PAGELEFT, s->position); return 1;
                case VK_HOME: Notify(s, SB_TOP, s->position); return 1;
                case VK_END: Notify(s, SB_BOTTOM, s->position); return 1;
                default: return 0;
            }
        default:
            return 0;
    }
}

int DefScroll(Slider* s, int code, int position, int small, int large) {
    int p = s->position;
    switch (code) {
        case SB_LINELEFT: p -= small; break;
        case SB_LINERIGHT: p += small; break;
        case SB_PAGELEFT: p -= large; break;
        case SB_PAGERIGHT: p += large; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: p = position; break;
        case SB_TOP: p = s->minimum; break;
        case SB_BOTTOM: p = s->maximum; break;
        default: break;
    }
    return std::clamp(p, s->minimum, std::max(s->minimum, s->maximum));
}

} // namespace hvslider

HVCORE_FN(BOOL) FaderInst_Init(HVFADERINST* f, uint32_t style, const RECT* rect, HWND window, int id,
                              PFNHVWIDGETNOTIFY notify, void* context) {
    return hvslider::Init(f, style, rect, window, id, notify, context, 1);
}
HVCORE_FN(void) FaderInst_Deinit(HVFADERINST* f) {
    if (auto* s = hvslider::From(f)) s->magic = 0;
}
HVCORE_FN(void) FaderInst_SetId(HVFADERINST* f, int id) {
    if (auto* s = hvslider::From(f)) s->id = id;
}
HVCORE_FN(void) FaderInst_Move(HVFADERINST* f, const RECT* rect) {
    if (auto* s = hvslider::From(f); s && rect) s->rect = *rect;
}
HVCORE_FN(void) FaderInst_Draw(HVFADERINST* f, HDC dc) {
    if (auto* s = hvslider::From(f)) hvslider::Draw(s, dc);
}
HVCORE_FN(LRESULT) FaderInst_Message(HVFADERINST* f, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = hvslider::From(f);
    return s ? hvslider::Message(s, message, wParam, lParam) : 0;
}
HVCORE_FN(int) FaderInst_DefScrollProc(HVFADERINST* f, int code, int position, int small, int large) {
    auto* s = hvslider::From(f);
    return s ? hvslider::DefScroll(s, code, position, small, large) : position;
}
HVCORE_FN(void) FaderInst_SetThumbImageList(HVFADERINST* f, int automation) {
    if (auto* s = hvslider::From(f)) s->automation = automation ? 1 : 0;
}
HVCORE_FN(BOOL) FaderInst_IsStereo(HVFADERINST*) {
    return FALSE;
}

HVCORE_FN(BOOL) TrackbarInst_Init(HVTRACKBARINST* b, uint32_t style, const RECT* rect, HWND window, int id,
                                 PFNHVWIDGETNOTIFY notify, void* context) {
    return hvslider::Init(b, style, rect, window, id, notify, context, 0);
}
HVCORE_FN(void) TrackbarInst_Deinit(HVTRACKBARINST* b) {
    FaderInst_Deinit(b);
}
HVCORE_FN(void) TrackbarInst_SetId(HVTRACKBARINST* b, int id) {
    FaderInst_SetId(b, id);
}
HVCORE_FN(void) TrackbarInst_Move(HVTRACKBARINST* b, const RECT* rect) {
    FaderInst_Move(b, rect);
}
HVCORE_FN(void) TrackbarInst_Draw(HVTRACKBARINST* b, HDC dc) {
    FaderInst_Draw(b, dc);
}
HVCORE_FN(LRESULT) TrackbarInst_Message(HVTRACKBARINST* b, UINT message, WPARAM wParam, LPARAM lParam) {
    return FaderInst_Message(b, message, wParam, lParam);
}
HVCORE_FN(int) TrackbarInst_DefScrollProc(HVTRACKBARINST* b, int code, int position, int small, int large) {
    return FaderInst_DefScrollProc(b, code, position, small, large);
}
HVCORE_FN(void) TrackbarInst_SetThumbImageList(HVTRACKBARINST* b, int automation) {
    FaderInst_SetThumbImageList(b, automation);
}
