#include "rizu/controls/hvresizer.h"

#include "hvcore/hvmem.h"

CHvResizer::~CHvResizer() {
    if (m_pEntries) HvMem_Free(m_pEntries);
}

HRESULT CHvResizer::SetLayout(HWND parent, const HVRESIZERROW* table, int count) {
    if (!parent || !table || count <= 0) return E_INVALIDARG;
    auto* entries = static_cast<Entry*>(HvMem_AllocZ(sizeof(Entry) * count));
    if (!entries) return E_OUTOFMEMORY;
    RECT client;
    GetClientRect(parent, &client);
    for (int i = 0; i < count; ++i) {
        entries[i].row = table[i];
        if (HWND control = GetDlgItem(parent, table[i].id)) {
            GetWindowRect(control, &entries[i].start);
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&entries[i].start), 2);
        }
    }
    if (m_pEntries) HvMem_Free(m_pEntries);
    m_pEntries = entries;
    m_nCount = count;
    m_start = {client.right, client.bottom};
    return S_OK;
}

void CHvResizer::Apply(HWND parent, int width, int height) {
    if (!m_nCount) return;
    const int dx = width - m_start.cx, dy = height - m_start.cy;
    auto moved = [](LONG edge, int delta, BYTE anchor) { return edge + MulDiv(delta, anchor, 100); };
    HDWP batch = BeginDeferWindowPos(m_nCount);
    for (int i = 0; i < m_nCount; ++i) {
        const Entry& e = m_pEntries[i];
        HWND control = GetDlgItem(parent, e.row.id);
        if (!control) continue;
        RECT r = {moved(e.start.left, dx, e.row.left), moved(e.start.top, dy, e.row.top),
                  moved(e.start.right, dx, e.row.right), moved(e.start.bottom, dy, e.row.bottom)};
        if (r.right < r.left) r.right = r.left;
        if (r.bottom < r.top) r.bottom = r.top;
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (batch)
            batch = DeferWindowPos(batch, control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   flags);
        else
            SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
    }
    if (batch) EndDeferWindowPos(batch);
    for (int i = 0; i < m_nCount; ++i)
        if (m_pEntries[i].row.options & HVRS_O_REDRAW)
            if (HWND control = GetDlgItem(parent, m_pEntries[i].row.id))
                InvalidateRect(control, nullptr, TRUE);
}

int CHvResizer::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void*, HWND dialog) {
    if (message != WM_SIZE || wParam == SIZE_MINIMIZED || !m_nCount) return 0;
    Apply(dialog ? dialog : hwnd, LOWORD(lParam), HIWORD(lParam));
    return 1;
}
