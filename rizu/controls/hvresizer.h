// CHvResizer: keeps the controls of a resizable dialog (or control) in place when it is resized. Each
// control's four edges are anchored to the parent: an anchor is the share, in percent, of the parent's growth
// that the edge follows: 0 keeps its distance from the left or top, 100 from the right or bottom, 50 stays
// centred.
#pragma once

#include <windows.h>

#include <cstdint>

#define HVRS_LEFT 0
#define HVRS_TOP 0
#define HVRS_RIGHT 100
#define HVRS_BOTTOM 100
#define HVRS_CENTER 50

// Row options.
#define HVRS_O_REDRAW 0x1 // repaint the control after each move (for controls that do not redraw on size)

struct HVRESIZERROW {
    UINT id;
    BYTE left, top, right, bottom; // anchors in percent
    uint32_t options;
};

class CHvResizer {
public:
    explicit CHvResizer(uint32_t flags = 0) : m_dwFlags(flags) {}
    ~CHvResizer();
    CHvResizer(const CHvResizer&) = delete;
    CHvResizer& operator=(const CHvResizer&) = delete;

    // Takes the layout, measuring every control where it sits now against the parent's present client size;
    // call it once the controls exist. E_OUTOFMEMORY, or E_INVALIDARG without rows.
    HRESULT SetLayout(HWND parent, const HVRESIZERROW* table, int count);
    // Call first from the window or dialog procedure; nonzero when it handled the message (WM_SIZE), and a
    // dialog procedure then answers 1.
    int HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* extra, HWND dialog);
    // Moves the controls for a client size.
    void Apply(HWND parent, int width, int height);

private:
    struct Entry {
        HVRESIZERROW row;
        RECT start;
    };
    uint32_t m_dwFlags;
    Entry* m_pEntries = nullptr;
    int m_nCount = 0;
    SIZE m_start = {};
};
