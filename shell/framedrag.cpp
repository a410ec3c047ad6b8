// The frame's drag of an open list: the docked window under the pointer decides what a drag over it means;
// where no window takes the list, the frame opens it as the Open command would.
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/openservices.h"

#include "dialogs/open/openlist.h"

namespace {

HvDockWindow* DockUnder(POINT screen) {
    HWND window = WindowFromPoint(screen);
    HvDockWindow* dock = window ? HvDockWindow_FromWindow(window) : nullptr;
    return dock && dock->ops && dock->ops->drag ? dock : nullptr;
}

void LeaveHover(HvFrame* frame) {
    HvDockWindow* hover = frame->dragHover;
    frame->dragHover = nullptr;
    if (hover && hover->ops && hover->ops->drag) hover->ops->drag(hover, frame->dragList, POINT{}, HVDOCK_DRAG_LEAVE);
}

} // namespace

int HvFrame_BeginDrag(HvFrame* frame, tHVLIST* list, int sourceKind) {
    if (!frame || OpenList_GetCount(list) <= 0) return 0;
    if (frame->dragging) HvFrame_EndDrag(frame);
    frame->dragList = list;
    frame->dragSourceKind = sourceKind;
    frame->dragHover = nullptr;
    frame->dragging = 1;
    return 1;
}

UINT HvFrame_DragOver(HvFrame* frame, tHVLIST* list, POINT screen) {
    if (!frame || !frame->dragging) return HVDOCK_DRAG_REFUSED;
    frame->dragList = list;
    HvDockWindow* dock = DockUnder(screen);
    if (dock != frame->dragHover) LeaveHover(frame);
    frame->dragHover = dock;
    if (dock) return static_cast<UINT>(dock->ops->drag(dock, list, screen, HVDOCK_DRAG_OVER));
    // Over the frame itself the list opens as the Open command would open it.
    return 0;
}

void HvFrame_EndDrag(HvFrame* frame) {
    if (!frame || !frame->dragging) return;
    LeaveHover(frame);
    frame->dragList = nullptr;
    frame->dragSourceKind = -1;
    frame->dragging = 0;
}

HRESULT HvFrame_Drop(HvFrame* frame, tHVLIST* list, POINT screen, int rightButton) {
    if (!frame || !list) return E_INVALIDARG;
    if (HvDockWindow* dock = DockUnder(screen)) {
        if (dock == frame->dragHover) frame->dragHover = nullptr; // the drop ends its part of the drag
        dock->ops->drag(dock, list, screen, rightButton ? HVDOCK_DRAG_DROPRIGHT : HVDOCK_DRAG_DROP);
        return S_OK;
    }
    // The source's drag loop waits for the drop to return: what takes time (reading media) is queued behind
    // the background tasks and runs on the UI thread once the drop has returned.
    uint32_t kinds = 0;
    HRESULT hr = OpenList_Prepare(list, 1, &kinds, 0, 0);
    if (SUCCEEDED(hr)) hr = OpenList_ResolveReaderProblems(list, &kinds, 0, 1, 0, 0);
    if (SUCCEEDED(hr)) hr = OpenList_OpenFiles(list, 1, 0, 0, 0, 0);
    Shell_ReportFileError(hr, nullptr);
    return hr;
}
