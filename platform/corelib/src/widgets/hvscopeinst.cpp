// A scope instance keeps what its owner set; the owner draws from it. Every setter answers the value it
// replaced so that a caller can restore it.
#include "hvcore/hvscopeinst.h"

#include <new>

namespace hvscopeinst {

constexpr uint32_t kScopeMagic = 0x53434F50; // "SCOP"

struct Scope {
    uint32_t magic;
    uint32_t style;
    LPARAM position;
    LPARAM range;
    LPARAM fade;
    int32_t enabled;
    int32_t count;
    LPARAM colours[HVSCOPE_MAXSLOTS];
    LPARAM ticks[HVSCOPE_MAXSLOTS];
    LPARAM peaks[HVSCOPE_MAXSLOTS];
};

Scope* From(void* p) {
    auto* s = static_cast<Scope*>(p);
    return s && s->magic == kScopeMagic ? s : nullptr;
}

LRESULT Swap(LPARAM& slot, LPARAM value) {
    const LPARAM old = slot;
    slot = value;
    return old;
}

LRESULT Message(Scope* s, UINT message, WPARAM wParam, LPARAM lParam) {
    const unsigned slot = HIWORD(wParam);
    switch (message) {
        case HVSCM_SETPOS:
            return Swap(s->position, lParam);
        case HVSCM_SETRANGE:
            return Swap(s->range, lParam);
        case HVSCM_SETCOLORS:
            return slot < HVSCOPE_MAXSLOTS ? Swap(s->colours[slot], lParam) : 0;
        case HVSCM_SETTICKS:
            return slot < HVSCOPE_MAXSLOTS ? Swap(s->ticks[slot], lParam) : 0;
        case HVSCM_GETSTYLE:
            return s->style;
        case HVSCM_SETSTYLE: {
            const uint32_t old = s->style;
            const auto bits = static_cast<uint32_t>(wParam);
            s->style = lParam ? (old | bits) : (old & ~bits);
            return old;
        }
        case HVSCM_GETCOUNT:
            return s->count;
        case HVSCM_SETCOUNT: {
            // Without bit 16 the word is not a count request (the window form shares the message).
            if (!(wParam & 0x10000) || lParam < 1 || lParam > HVSCOPE_MAXSLOTS) return 0;
            const int32_t old = s->count;
            s->count = static_cast<int32_t>(lParam);
            return old;
        }
        case HVSCM_SETFADE:
            return Swap(s->fade, lParam);
        case HVSCM_SETENABLED: {
            const int32_t old = s->enabled;
            s->enabled = lParam ? 1 : 0;
            return old;
        }
        case HVSCM_RESET: {
            const WPARAM channel = LOWORD(wParam);
            if (channel >= static_cast<WPARAM>(s->count)) return 0;
            s->peaks[channel] = lParam;
            return 1;
        }
        default:
            return 0;
    }
}

} // namespace hvscopeinst

HVCORE_FN(int) ScopeInst_GetSize() {
    return sizeof(hvscopeinst::Scope);
}

HVCORE_FN(BOOL) ScopeInst_Init(void* scope, uint32_t style) {
    if (!scope) return FALSE;
    auto* s = new (scope) hvscopeinst::Scope{};
    s->magic = hvscopeinst::kScopeMagic;
    s->style = style;
    s->enabled = 1;
    s->count = 2;
    return TRUE;
}

HVCORE_FN(void) ScopeInst_Deinit(void* scope) {
    if (auto* s = hvscopeinst::From(scope)) s->magic = 0;
}

HVCORE_FN(LRESULT) ScopeInst_Message(void* scope, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* s = hvscopeinst::From(scope);
    return s ? hvscopeinst::Message(s, message, wParam, lParam) : 0;
}
