// The frame's docked-window layout block: where each docked window with a layout slot (window ids below 25)
// sits, whether it was open, docked or floating, and the height of the docked-window area. The block is
// 3,592 bytes and lives in the settings store under metric 101; the frame reads it when it opens and writes
// it when it closes. Docked windows created without a placement of their own take it from the block.
#pragma once
#include <windows.h>

#include <stddef.h>
#include <stdint.h>

#define HVDOCKLAYOUT_METRIC 101
#define HVDOCKLAYOUT_VERSION 9
#define HVDOCKLAYOUT_ENTRIES 32 // one per window id; ids below HVDOCK_ID_LAYOUT_LIMIT are used

// Entry flags.
enum : uint32_t {
    HVDOCKLAYOUT_F_OPEN = 0x1,     // the window was open when the block was captured
    HVDOCKLAYOUT_F_DOCKED = 0x2,   // in the docked-window area
    HVDOCKLAYOUT_F_FLOATING = 0x4, // a floating tool window
    HVDOCKLAYOUT_F_ACTIVE = 0x8,   // the frame's active docked window
};
#define HVDOCKLAYOUT_F_KNOWN 0xF

struct HVDOCKLAYOUTENTRY {
    int32_t windowId; // the entry's index once anything is recorded
    uint32_t flags;   // 0: nothing recorded for this id
    int32_t kind;     // the frame's docked-window kind (-1 none)
    int32_t order;    // position from the left among the docked windows
    int32_t width;    // width in the docked-window area, pixels
    int32_t reserved0;
    WINDOWPLACEMENT placement; // floating: the screen placement; docked: the rectangle within the area
    uint8_t reserved[44];
};

struct HVDOCKLAYOUT {
    int32_t dockSiteHeight; // 0: the frame's default
    int32_t activeWindowId; // -1: none
    HVDOCKLAYOUTENTRY entries[HVDOCKLAYOUT_ENTRIES];
};

static_assert(sizeof(WINDOWPLACEMENT) == 44, "the placement as the settings store keeps it");
static_assert(offsetof(HVDOCKLAYOUTENTRY, placement) == 24, "entry layout");
static_assert(sizeof(HVDOCKLAYOUTENTRY) == 112, "entry layout");
static_assert(offsetof(HVDOCKLAYOUT, entries) == 8, "block layout");
static_assert(sizeof(HVDOCKLAYOUT) == 3592, "the docked-window layout block");

// Clears a block to "nothing recorded".
void HvDockLayout_Reset(HVDOCKLAYOUT* layout);
// S_OK when a block read from outside can be used: every recorded entry sits at its own id with known flags,
// one of docked or floating, a placement of the right length and sizes within reason. HV_E_MALFORMED else.
HRESULT HvDockLayout_Validate(const HVDOCKLAYOUT* layout);

// The frame's current block (null without a frame) and its entry for a window id (null for ids without a
// layout slot or when nothing is recorded).
HVDOCKLAYOUT* HvFrame_GetLayout();
const HVDOCKLAYOUTENTRY* HvFrame_GetLayoutEntry(int windowId);
// Fills the current block from the open docked windows; windows that are closed keep their entry without
// HVDOCKLAYOUT_F_OPEN.
void HvFrame_CaptureLayout();
// Captures the block and stores it under metric 101.
HRESULT HvFrame_SaveLayoutToSettings();
// Reads metric 101 into the current block and sizes the docked-window area by it. A missing or unusable
// record leaves the defaults (and its failure is returned).
HRESULT HvFrame_LoadLayoutFromSettings();
