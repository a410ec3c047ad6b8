// Installing an edited preferences record over the live one.
#pragma once
#include "dialogs/prefs/prefs_record.h"

#include <stdint.h>

// Groups of preferences whose change the running program acts on after an apply.
enum : uint32_t {
    PREFS_CHANGED_RELAYOUT_A = 0x1,
    PREFS_CHANGED_RELAYOUT_B = 0x2,
    PREFS_CHANGED_SKINS = 0x4,
    PREFS_CHANGED_AUDIO_EDITOR = 0x8,
    PREFS_CHANGED_CAPTURE_APP = 0x10,
    PREFS_CHANGED_IMAGE_EDITOR = 0x20,
    PREFS_CHANGED_READER_POOL = 0x40,
    PREFS_CHANGED_VIDEO_FORMAT = 0x80,
    PREFS_CHANGED_MENUS = 0x100,
    PREFS_CHANGED_PREVIEW_DEVICE = 0x200,
    PREFS_CHANGED_SECOND_DEVICE = 0x400,
    PREFS_CHANGED_PREVIEW_LAYOUT = 0x800,
    PREFS_CHANGED_PLUGIN_FILTER = 0x1000,
    PREFS_CHANGED_TRIMMER_HISTORY = 0x2000,
    PREFS_CHANGED_RECENT_FILES = 0x4000,
    PREFS_CHANGED_NODE_SWITCH = 0x8000,
    PREFS_CHANGED_ENVELOPE_COLORS = 0x10000,
    PREFS_CHANGED_TRACK_COLORS = 0x20000,
    PREFS_CHANGED_RENDER_MIXER = 0x40000,
    PREFS_CHANGED_METERS = 0x80000,
    PREFS_CHANGED_LAYOUT_MODE = 0x100000,
    PREFS_CHANGED_DOCKING = 0x200000,
};

// Which groups differ between two records.
uint32_t Prefs_ChangedGroups(const tHVAPPPREFS* edited, const tHVAPPPREFS* live);
// Installs an edited record: normalises it, does what needs the old values (the restart notice among them),
// copies it over the live record and tells the running program which groups changed. The edited record is
// changed in place; afterwards the live record equals it.
void Prefs_Apply(tHVAPPPREFS* edited, tHVAPPPREFS* live);
// Shows the notice when a change takes effect only after a restart (text 2824) or after reopening the project
// (2826). Returns the text id shown, 0 for none.
unsigned Prefs_CheckRestartNeeded(const tHVAPPPREFS* edited, const tHVAPPPREFS* live);
