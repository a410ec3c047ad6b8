// The calls envelope and automation code makes into code that lives above it: the current project's dirty
// word, the shell's update words and the application's current timeline view. The shell fills the table at
// start-up (HvEnvelope_SetHooks); an entry left null does nothing, so envelopes work in tests and tools
// without the shell.
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <stdint.h>

struct tHVENVELOPESET;

struct EnvelopeHooks {
    // ORs bits into the dirty word of the current project (as the calling thread sees it).
    void (*raiseProjectDirty)(uint32_t bits);
    // ORs bits into the shell's global update word (the low half of the first change mask).
    void (*raiseUpdateBits)(uint32_t bits);
    // The application's current timeline view, which envelope sets cache as their edit state; may be null.
    void* (*currentTimelineView)();

    // Effect chains of envelope owners (tracks and busses; other owners have none).
    // The owner's effect graph (an IFilterGraph, AddRef'd): E_FAIL when the owner has no chain or no graph.
    HRESULT (*ownerFxGraph)(const tHVENVELOPESET* set, IUnknown** graph);
    // The number of plug-ins in the owner's chain.
    int (*ownerFxCount)(const tHVENVELOPESET* set);
    // Opens the owner's effect chain window with a plug-in selected.
    void (*showOwnerFxChain)(void* owner, int plugInIndex);
    // The plug-in manager's display name of a class into name; 0 when no plug-in has that class.
    int (*plugInName)(wchar_t* name, const GUID* cls, int size);
    // A display name without the maker's brand words.
    void (*stripMakerPrefix)(const wchar_t* name, wchar_t* out, int size);
    // The core library's volume and pan plug-in class ids; false when unknown.
    bool (*volumePlugInClass)(GUID* cls);
    bool (*panPlugInClass)(GUID* cls);
    // A timeline time as text in the ruler's format; the length.
    int (*formatTime)(wchar_t* text, int size, int64_t time);
    // Moves the timeline cursor (no snapping).
    void (*setTimelineCursor)(int64_t time);

    // Editing in the timeline.
    // The drag flags of the view's envelope edit state (0x8 and 0x20: a segment drag).
    uint32_t (*viewDragFlags)(void* view);
    // Repaints the set in its view.
    void (*invalidateSet)(tHVENVELOPESET* set);
    // Pan envelopes are not thinned while the project mixes surround and the owner takes surround pans.
    bool (*surroundPanActive)(const tHVENVELOPESET* set);
    // A modal in-place edit box over the rectangle holding the text; true when the user confirmed.
    bool (*editLabelInPlace)(void* view, const RECT* rect, wchar_t* text, int size);
};

// Copies the table; null entries do nothing. A null table clears every entry.
void HvEnvelope_SetHooks(const EnvelopeHooks* hooks);
const EnvelopeHooks& HvEnvelope_Hooks();

// Raise through the hooks (nothing when not installed).
void HvEnvelope_RaiseProjectDirty(uint32_t bits);
void HvEnvelope_RaiseUpdateBits(uint32_t bits);

// Dirty bits of the project that envelope code raises.
enum : uint32_t {
    HVPRJ_DIRTY_FXFIRSTENVELOPE = 0x800,
    HVPRJ_DIRTY_VIDEOBUSENVELOPE = 0x2000,
    HVPRJ_DIRTY_MUTE = 0x4000,
    HVPRJ_DIRTY_PANLAYOUT = 0x100000,
    HVPRJ_DIRTY_ENVELOPES = 0x800000, // an envelope was created or removed, or a track state changed
    HVPRJ_DIRTY_NAMES = 0x1000000,
    HVPRJ_DIRTY_FXPARAM = 0x4000000,
    HVPRJ_DIRTY_AUTOMATION = 0x20000000, // an automated value or any envelope's points changed
};

// Bits of the shell's global update word raised by envelope and automation code.
enum : uint32_t {
    HVUPD1_ENVELOPE_WRITE_ADDED = 0x200,
    HVUPD1_VIDEO_ENVELOPE = 0x40000,
    HVUPD1_VIDEO_COMPOSITING = 0x1000000,
};
