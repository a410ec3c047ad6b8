#include "rizu/hvscope.h"

namespace hvscope {

// One message of the scope: how each call packs its arguments, shared by the window and the instance forms.
struct Packet {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

LRESULT Send(HWND scope, Packet p) {
    return SendMessageW(scope, p.message, p.wParam, p.lParam);
}

LRESULT Pass(void* scope, Packet p) {
    return ScopeInst_Message(scope, p.message, p.wParam, p.lParam);
}

Packet SetPos(LPARAM position) {
    return {HVSCM_SETPOS, 0, position};
}
Packet SetRange(LPARAM range) {
    return {HVSCM_SETRANGE, 0, range};
}
Packet SetColors(uint16_t index, LPARAM colours) {
    return {HVSCM_SETCOLORS, static_cast<WPARAM>(index) << 16, colours};
}
Packet SetTicks(uint16_t index, LPARAM ticks) {
    return {HVSCM_SETTICKS, static_cast<WPARAM>(index) << 16, ticks};
}
Packet GetStyle() {
    return {HVSCM_GETSTYLE, 0, 0};
}
Packet SetStyle(uint32_t style, int32_t value) {
    return {HVSCM_SETSTYLE, style, static_cast<LPARAM>(value)};
}
Packet GetCount() {
    return {HVSCM_GETCOUNT, 0, 0};
}
Packet SetCount(uint32_t count, uint16_t index) {
    return {HVSCM_SETCOUNT, static_cast<WPARAM>(index) | 0x10000u, static_cast<LPARAM>(count)};
}
Packet SetFade(LPARAM fade) {
    return {HVSCM_SETFADE, 0, fade};
}
Packet SetEnabled(uint32_t enabled) {
    return {HVSCM_SETENABLED, 0, static_cast<LPARAM>(enabled)};
}
Packet Reset(uint32_t value, uint16_t index) {
    return {HVSCM_RESET, index, static_cast<LPARAM>(value)};
}

} // namespace hvscope

extern "C" {

LRESULT HvScope_SetPos(HWND scope, LPARAM position) {
    return hvscope::Send(scope, hvscope::SetPos(position));
}
LRESULT HvScope_SetRange(HWND scope, LPARAM range) {
    return hvscope::Send(scope, hvscope::SetRange(range));
}
LRESULT HvScope_SetColors(HWND scope, uint16_t index, LPARAM colours) {
    return hvscope::Send(scope, hvscope::SetColors(index, colours));
}
LRESULT HvScope_SetTicks(HWND scope, uint16_t index, LPARAM ticks) {
    return hvscope::Send(scope, hvscope::SetTicks(index, ticks));
}
LRESULT HvScope_GetStyle(HWND scope) {
    return hvscope::Send(scope, hvscope::GetStyle());
}
LRESULT HvScope_SetStyle(HWND scope, uint32_t style, int32_t value) {
    return hvscope::Send(scope, hvscope::SetStyle(style, value));
}
LRESULT HvScope_GetCount(HWND scope) {
    return hvscope::Send(scope, hvscope::GetCount());
}
LRESULT HvScope_SetCount(HWND scope, uint32_t count, uint16_t index) {
    return hvscope::Send(scope, hvscope::SetCount(count, index));
}
LRESULT HvScope_SetFade(HWND scope, LPARAM fade) {
    return hvscope::Send(scope, hvscope::SetFade(fade));
}
LRESULT HvScope_SetEnabled(HWND scope, uint32_t enabled) {
    return hvscope::Send(scope, hvscope::SetEnabled(enabled));
}
LRESULT HvScope_Reset(HWND scope, uint32_t value, uint16_t index) {
    return hvscope::Send(scope, hvscope::Reset(value, index));
}

LRESULT ScopeInst_SetPos(void* scope, LPARAM position) {
    return hvscope::Pass(scope, hvscope::SetPos(position));
}
LRESULT ScopeInst_SetRange(void* scope, LPARAM range) {
    return hvscope::Pass(scope, hvscope::SetRange(range));
}
LRESULT ScopeInst_SetColors(void* scope, uint16_t index, LPARAM colours) {
    return hvscope::Pass(scope, hvscope::SetColors(index, colours));
}
LRESULT ScopeInst_SetTicks(void* scope, uint16_t index, LPARAM ticks) {
    return hvscope::Pass(scope, hvscope::SetTicks(index, ticks));
}
LRESULT ScopeInst_GetStyle(void* scope) {
    return hvscope::Pass(scope, hvscope::GetStyle());
}
LRESULT ScopeInst_SetStyle(void* scope, uint32_t style, int32_t value) {
    return hvscope::Pass(scope, hvscope::SetStyle(style, value));
}
LRESULT ScopeInst_GetCount(void* scope) {
    return hvscope::Pass(scope, hvscope::GetCount());
}
LRESULT ScopeInst_SetCount(void* scope, uint32_t count, uint16_t index) {
    return hvscope::Pass(scope, hvscope::SetCount(count, index));
}
LRESULT ScopeInst_SetFade(void* scope, LPARAM fade) {
    return hvscope::Pass(scope, hvscope::SetFade(fade));
}
LRESULT ScopeInst_SetEnabled(void* scope, uint32_t enabled) {
    return hvscope::Pass(scope, hvscope::SetEnabled(enabled));
}
LRESULT ScopeInst_Reset(void* scope, uint32_t value, uint16_t index) {
    return hvscope::Pass(scope, hvscope::Reset(value, index));
}

} // extern "C"
