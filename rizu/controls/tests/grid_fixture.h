// A top-level window holding a property grid over a small model, for tests that act as a user would.
#pragma once

#include "rizu/controls/hvpchandlers.h"
#include "rizu/controls/hvpropctl.h"

#include <cratest/window_capture.h>

#include <string>
#include <vector>

namespace gridtest {

struct Model {
    double x = 12.5;
    double y = -3.25;
    int mode = 1;
    tHVDIBPIXEL color = {0.0f, 0.5f, 1.0f, 1.0f}; // orange-ish: b, g, r, a
    std::wstring name = L"Clip 1";
    double depth = 0.5;
    bool lockedDisabled = true;
    bool hideDepth = false;
    int updates = 0;
    struct Change {
        int64_t owner, row;
        int kind;
    };
    std::vector<Change> changes;
    std::vector<int> notifications;
};

extern Model g_model;

enum : int64_t {
    kGroupPosition = 1,
    kGroupLook = 2,
    kGroupWorkspace = 3,
    kGroupAdvanced = 23,
    kRowX = 10,
    kRowY = 11,
    kRowMode = 12,
    kRowColor = 20,
    kRowName = 21,
    kRowLocked = 22,
    kRowDepth = 30,
    kRowFirstWorkspace = 40,
    kWorkspaceRows = 14,
};

const HVPROPITEMDESC* Table();

class GridWindow {
public:
    explicit GridWindow(int width = 360, int height = 420, uint32_t flags = 0x200);
    ~GridWindow();

    CHvPropertyCtl* grid() const { return holder_.Get(); }
    HWND hwnd() const { return holder_.GetHwnd(); }
    HWND top() const { return top_; }
    HVPROPITEM* Item(int64_t id) const { return grid()->FindItem(nullptr, id); }
    template <typename T> T* Handler(int64_t id) const {
        HVPROPITEM* item = Item(id);
        return item ? dynamic_cast<T*>(item->control) : nullptr;
    }
    // Centre of an item's name or value cell, in grid client coordinates.
    POINT NamePoint(int64_t id) const;
    POINT ValuePoint(int64_t id) const;
    void Click(POINT pt, bool doubleClick = false);
    void Key(UINT vk, HWND target = nullptr);
    void Char(wchar_t ch, HWND target = nullptr);
    static void Pump(DWORD ms = 30) { cratest::PumpMessages(ms); }
    cratest::Capture Capture() const { return cratest::CaptureClient(hwnd()); }

private:
    void SettleFocus();

    HWND top_ = nullptr;
    CHvPropertyCtlHolder holder_;
};

} // namespace gridtest
