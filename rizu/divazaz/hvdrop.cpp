#include "rizu/divazaz/hvdrop.h"

#include "hvcore/hvprintf.h"

namespace {

constexpr int kPropertyRoom = 260;

CHvDropTarget* TargetOf(HWND hwnd, int dropType) {
    wchar_t name[kPropertyRoom];
    HvDrop_FormatPropertyName(name, kPropertyRoom, dropType);
    return static_cast<CHvDropTarget*>(GetPropW(hwnd, name));
}

bool InThisProcess(HWND hwnd) {
    DWORD process = 0;
    return GetWindowThreadProcessId(hwnd, &process) && process == GetCurrentProcessId();
}

} // namespace

void HvDrop_FormatPropertyName(wchar_t* buffer, int size, int dropType) {
    HvCchPrintF(buffer, size, nullptr, L"DIVAZAZ-HVDROP%d", dropType);
}

HWND HvDrop_WindowFromPointOrSelf(POINT screen, HWND hwnd) {
    RECT r;
    if (hwnd && GetWindowRect(hwnd, &r) && PtInRect(&r, screen)) return hwnd;
    return WindowFromPoint(screen);
}

// ---- CHvDropSource ----

void CHvDropSource::Construct(int dropType) {
    m_nDropType = dropType;
    m_pTarget = nullptr;
    m_ptTargetOffset = {0, 0};
    m_nLastEffect = HVDROP_EFFECT_NONE;
    m_pData = nullptr;
    m_fActive = 0;
}

CHvDropSource::~CHvDropSource() {
    // A source that goes away mid-drag still tells its target and frees what it carries.
    if (m_fActive) EndDrag(TRUE, nullptr, {0, 0}, 0, nullptr);
    delete m_pData;
}

HRESULT CHvDropSource::SetData(CHvDropData* data) {
    if (m_pData != data) delete m_pData;
    m_pData = data;
    m_fActive = 1;
    return S_OK;
}

void CHvDropSource::LeaveTarget() {
    if (!m_pTarget) return;
    m_pTarget->OnDragLeave(this);
    m_pTarget->m_hWndDrop = nullptr;
    m_pTarget = nullptr;
}

BOOL CHvDropSource::UpdateTarget(HWND hwnd, POINT pt) {
    if (!m_fActive) return FALSE;
    POINT screen = pt;
    if (hwnd) ClientToScreen(hwnd, &screen);
    CHvDropTarget* found = nullptr;
    HWND foundWindow = nullptr;
    POINT local = {0, 0};
    for (HWND w = HvDrop_WindowFromPointOrSelf(screen, hwnd); w; w = GetAncestor(w, GA_PARENT)) {
        if (w == GetDesktopWindow()) break;
        CHvDropTarget* typed = TargetOf(w, m_nDropType);
        CHvDropTarget* generic = m_nDropType != HVDROP_TYPE_ANY ? TargetOf(w, HVDROP_TYPE_ANY) : nullptr;
        if (!typed && !generic) continue;
        // Another process's property is no pointer of ours: its windows never take drops.
        if (!InThisProcess(w)) break;
        // A disabled target is invisible to drags.
        CHvDropTarget* t = typed && typed->m_fDropEnabled ? typed : nullptr;
        if (!t && generic && generic->m_fDropEnabled) t = generic;
        if (!t) continue;
        found = t;
        foundWindow = w;
        local = screen;
        ScreenToClient(w, &local);
        break;
    }
    POINT offset = {0, 0};
    if (found) {
        CHvDropTarget* sub = nullptr;
        found->QueryDrop(local, this, &sub, &offset);
        if (sub) {
            found = sub;
            local.x -= offset.x;
            local.y -= offset.y;
        } else {
            offset = {0, 0};
        }
    }
    m_ptTargetOffset = offset;
    if (found != m_pTarget) {
        LeaveTarget();
        if (found) {
            if (FAILED(found->OnDragEnter(this, local))) {
                found = nullptr; // refused: asked again on the next update
            } else {
                found->m_hWndDrop = foundWindow;
                m_pTarget = found;
            }
        }
    }
    m_nLastEffect = m_pTarget ? m_pTarget->GetDropEffect(local, this) : HVDROP_EFFECT_NONE;
    return m_nLastEffect != HVDROP_EFFECT_NONE;
}

intptr_t CHvDropSource::GetFeedback(intptr_t parameter) {
    if (!m_fActive || !m_pTarget) return 0;
    return m_pTarget->GetDragCursor(m_nLastEffect, this, parameter);
}

HRESULT CHvDropSource::NotifyMove(HWND hwnd, POINT pt, DWORD keys) {
    if (!m_pTarget) return 0;
    if (hwnd && m_pTarget->m_hWndDrop && hwnd != m_pTarget->m_hWndDrop)
        MapWindowPoints(hwnd, m_pTarget->m_hWndDrop, &pt, 1);
    pt.x -= m_ptTargetOffset.x;
    pt.y -= m_ptTargetOffset.y;
    return m_pTarget->OnDragMove(pt, keys, this);
}

HRESULT CHvDropSource::EndDrag(BOOL cancelled, HWND hwnd, POINT pt, DWORD keys, HWND* dropWindow) {
    if (dropWindow) *dropWindow = nullptr;
    m_fActive = 0;
    HRESULT result = HVDROP_S_NOTARGET;
    if (CHvDropTarget* target = m_pTarget) {
        if (cancelled) {
            target->OnDragCancel(this, hwnd, pt);
            result = S_OK;
        } else {
            HWND window = target->m_hWndDrop;
            if (hwnd && window && hwnd != window) MapWindowPoints(hwnd, window, &pt, 1);
            result = target->OnDrop(this, pt, keys);
            if (SUCCEEDED(result)) result = target->OnAfterDrop(this, pt, keys);
            if (dropWindow) *dropWindow = window;
        }
        target->OnDragLeave(this);
        target->m_hWndDrop = nullptr;
    }
    m_pTarget = nullptr;
    delete m_pData;
    m_pData = nullptr;
    return result;
}

// ---- CHvDropTarget ----

int CHvDropTarget::QueryDrop(POINT, CHvDropSource*, CHvDropTarget** subTarget, POINT* offset) {
    if (subTarget) *subTarget = nullptr;
    if (offset) *offset = {0, 0};
    return 1;
}

int CHvDropTarget::GetDropEffect(POINT, CHvDropSource*) { return HVDROP_EFFECT_NONE; }
intptr_t CHvDropTarget::GetDragCursor(int, CHvDropSource*, intptr_t) { return 0; }
HRESULT CHvDropTarget::OnDragMove(POINT, DWORD, CHvDropSource*) { return S_OK; }
HRESULT CHvDropTarget::OnDragEnter(CHvDropSource*, POINT) { return S_OK; }
HRESULT CHvDropTarget::OnDragLeave(CHvDropSource*) { return S_OK; }
HRESULT CHvDropTarget::OnDrop(CHvDropSource*, POINT, DWORD) { return S_OK; }
HRESULT CHvDropTarget::OnDragCancel(CHvDropSource*, HWND, POINT) { return S_OK; }

HRESULT CHvDropTarget::OnAfterDrop(CHvDropSource*, POINT, DWORD) {
    if (m_hWndDrop) SetFocus(m_hWndDrop);
    return S_OK;
}

HRESULT CHvDropTarget::Register(HWND hwnd, int dropType) {
    wchar_t name[kPropertyRoom];
    HvDrop_FormatPropertyName(name, kPropertyRoom, dropType);
    if (!hwnd || !SetPropW(hwnd, name, static_cast<HANDLE>(this))) return E_FAIL;
    m_hWndDrop = hwnd;
    return S_OK;
}

HRESULT CHvDropTarget::Unregister(HWND hwnd, int dropType) {
    wchar_t name[kPropertyRoom];
    HvDrop_FormatPropertyName(name, kPropertyRoom, dropType);
    if (hwnd) RemovePropW(hwnd, name);
    return S_OK;
}
