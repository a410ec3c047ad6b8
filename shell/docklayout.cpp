#include "shell/docklayout.h"

#include "shell/dockwindow.h"
#include "shell/frame.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvmetric.h"
#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Sizes beyond this come from a damaged record, not from a screen.
constexpr int kMaxExtent = 32768;

HHVMETRIC Settings() {
    CHvApp* app = HvGetApp();
    return app ? app->GetSettings() : nullptr; // null: the program's default store
}

bool RectInReason(const RECT& r) {
    return r.left > -kMaxExtent && r.top > -kMaxExtent && r.right < kMaxExtent && r.bottom < kMaxExtent &&
           r.right >= r.left && r.bottom >= r.top;
}

bool IsDockedWindow(const HvDockWindow* dock) {
    return (dock->flags & HVDOCK_F_DOCKED) && !(dock->flags & HVDOCK_F_UNDOCKED);
}

} // namespace

void HvDockLayout_Reset(HVDOCKLAYOUT* layout) {
    if (!layout) return;
    std::memset(layout, 0, sizeof *layout);
    layout->activeWindowId = -1;
}

HRESULT HvDockLayout_Validate(const HVDOCKLAYOUT* layout) {
    if (!layout) return E_POINTER;
    if (layout->dockSiteHeight < 0 || layout->dockSiteHeight >= kMaxExtent) return HV_E_MALFORMED;
    if (layout->activeWindowId < -1 || layout->activeWindowId >= HVDOCKLAYOUT_ENTRIES) return HV_E_MALFORMED;
    for (int i = 0; i < HVDOCKLAYOUT_ENTRIES; ++i) {
        const HVDOCKLAYOUTENTRY& e = layout->entries[i];
        if (e.flags == 0) continue;
        const uint32_t where = e.flags & (HVDOCKLAYOUT_F_DOCKED | HVDOCKLAYOUT_F_FLOATING);
        if (e.windowId != i || (e.flags & ~HVDOCKLAYOUT_F_KNOWN) ||
            (where != HVDOCKLAYOUT_F_DOCKED && where != HVDOCKLAYOUT_F_FLOATING))
            return HV_E_MALFORMED;
        if (e.placement.length != sizeof(WINDOWPLACEMENT) || !RectInReason(e.placement.rcNormalPosition))
            return HV_E_MALFORMED;
        if (e.width < 0 || e.width >= kMaxExtent || e.order < 0 || e.order >= HVDOCKLAYOUT_ENTRIES)
            return HV_E_MALFORMED;
    }
    return S_OK;
}

HVDOCKLAYOUT* HvFrame_GetLayout() {
    HvFrame* frame = HvFrame_Get();
    return frame ? reinterpret_cast<HVDOCKLAYOUT*>(frame->layoutBlock) : nullptr;
}

const HVDOCKLAYOUTENTRY* HvFrame_GetLayoutEntry(int windowId) {
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!layout || windowId < 0 || windowId >= HVDOCK_ID_LAYOUT_LIMIT) return nullptr;
    const HVDOCKLAYOUTENTRY& e = layout->entries[windowId];
    return e.flags ? &e : nullptr;
}

void HvFrame_CaptureLayout() {
    HvFrame* frame = HvFrame_Get();
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!frame || !layout) return;
    if (frame->dockSite && IsWindow(frame->dockSite)) {
        RECT site;
        GetClientRect(frame->dockSite, &site);
        layout->dockSiteHeight = frame->dockSiteHeight > 0 ? frame->dockSiteHeight : site.bottom - site.top;
    }
    for (HVDOCKLAYOUTENTRY& e : layout->entries) e.flags &= ~(HVDOCKLAYOUT_F_OPEN | HVDOCKLAYOUT_F_ACTIVE);
    layout->activeWindowId = -1;
    // Docked windows in their order from the left.
    std::vector<HvDockWindow*> docked;
    for (HvDockWindow* d = frame->docks; d; d = d->next) {
        if (!d->window || d->windowId < 0 || d->windowId >= HVDOCK_ID_LAYOUT_LIMIT) continue;
        HVDOCKLAYOUTENTRY& e = layout->entries[d->windowId];
        std::memset(&e, 0, sizeof e);
        e.windowId = d->windowId;
        e.kind = d->kind;
        e.placement.length = sizeof(WINDOWPLACEMENT);
        GetWindowPlacement(d->window, &e.placement);
        e.flags = HVDOCKLAYOUT_F_OPEN;
        if (IsDockedWindow(d)) {
            e.flags |= HVDOCKLAYOUT_F_DOCKED;
            docked.push_back(d);
        } else {
            e.flags |= HVDOCKLAYOUT_F_FLOATING;
        }
        if (frame->activeDock == d) {
            e.flags |= HVDOCKLAYOUT_F_ACTIVE;
            layout->activeWindowId = d->windowId;
        }
    }
    auto left = [](HvDockWindow* d) {
        RECT r;
        GetWindowRect(d->window, &r);
        return r.left;
    };
    std::stable_sort(docked.begin(), docked.end(),
                     [&](HvDockWindow* a, HvDockWindow* b) { return left(a) < left(b); });
    for (size_t i = 0; i < docked.size(); ++i) {
        HVDOCKLAYOUTENTRY& e = layout->entries[docked[i]->windowId];
        RECT r;
        GetWindowRect(docked[i]->window, &r);
        e.order = static_cast<int32_t>(i);
        e.width = r.right - r.left;
    }
}

HRESULT HvFrame_SaveLayoutToSettings() {
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!layout) return E_UNEXPECTED;
    HvFrame_CaptureLayout();
    return HvSetMetricBinary(Settings(), HVDOCKLAYOUT_METRIC, layout, sizeof *layout);
}

HRESULT HvFrame_LoadLayoutFromSettings() {
    HvFrame* frame = HvFrame_Get();
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!frame || !layout) return E_UNEXPECTED;
    HHVMETRIC store = Settings();
    // The size decides before anything is read.
    const int stored = HvGetMetricBinary(store, HVDOCKLAYOUT_METRIC, nullptr, 0);
    if (stored < 0) return stored;
    if (stored != static_cast<int>(sizeof(HVDOCKLAYOUT))) return HV_E_MALFORMED;
    HVDOCKLAYOUT read;
    if (HvGetMetricBinary(store, HVDOCKLAYOUT_METRIC, &read, sizeof read) != stored) return HV_E_READ;
    HRESULT hr = HvDockLayout_Validate(&read);
    if (FAILED(hr)) return hr;
    // Nothing of the last run is open yet.
    for (HVDOCKLAYOUTENTRY& e : read.entries) e.flags &= ~HVDOCKLAYOUT_F_ACTIVE;
    *layout = read;
    frame->dockSiteHeight = read.dockSiteHeight;
    HvFrame_Layout();
    return S_OK;
}
