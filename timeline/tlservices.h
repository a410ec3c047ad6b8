// What the timeline needs of the application shell above it: the update words, the undo brackets and part
// savers, the error box and the frame. The shell fills the table at start-up (Timeline_SetServices); until
// then every entry keeps a default that does nothing (undo reads as switched off), so the editing code runs
// in tests and tools without a shell.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HVMEDIA;
struct TrackViewRulerFormat;
struct _hvmarker;

struct TimelineServices {
    // ORs bits into update word index (0 first word ... 3).
    void (*raiseUpdate)(int index, uint32_t bits);
    int (*undoBegin)(HVPROJECT* project, uint32_t operationId, const wchar_t* name);
    int (*undoEnd)(HVPROJECT* project, int rollBack);
    void (*undoMarkModified)(HVPROJECT* project);
    int (*undoSaveTrack)(HVPROJECT* project, HVTRACK* track, int part, int force);
    int (*undoSaveEvent)(HVPROJECT* project, HVEVENT* event, int part, int force);
    int (*undoSaveEventGroups)(HVPROJECT* project);
    int (*undoSaveMedia)(HVPROJECT* project, int part, HVMEDIA* media);
    // Shows a failure in the error box (flags 48, caption string 8) over the owner.
    void (*errorBox)(HWND owner, HRESULT hr);
    // The main frame window, null when there is none.
    HWND (*frameWindow)();
    // The application's state word (bit 0x4000 while recording adds events).
    uint32_t (*stateFlags)();
    // The application's time display format, copied into views.
    void (*rulerFormat)(TrackViewRulerFormat* out);
    // Saves a marker list (parts 3, 5, 7, 9) or one marker of it (4, 6, 8, 10) into the open undo step.
    int (*undoSaveMarker)(HVPROJECT* project, _hvmarker* marker, int part);
};

// Copies the table; null entries keep their defaults. A null table restores every default.
void Timeline_SetServices(const TimelineServices* services);
const TimelineServices& Timeline_Services();

// Update bits of the first word that the timeline raises.
enum : uint32_t {
    TLUPD_MEDIA = 0x20,
    TLUPD_TIMELINE = 0x200,
    TLUPD_VIDEOFX = 0x800,
    TLUPD_ENDDRAG = 0x8000,
    TLUPD_LENGTHPENDING = 0x10000,
    TLUPD_CURSORFOLLOWERS = 0x40000,
    TLUPD_RIPPLE = 0x100000,
};

// Application state bit: recorded events are being added.
#define TLAPPSTATE_RECORDING 0x4000u

inline void Tl_RaiseUpdate(uint32_t bits) {
    Timeline_Services().raiseUpdate(0, bits);
}
inline int Tl_UndoBegin(HVPROJECT* project, uint32_t op, const wchar_t* name = nullptr) {
    return Timeline_Services().undoBegin(project, op, name);
}
inline int Tl_UndoEnd(HVPROJECT* project, int rollBack) {
    return Timeline_Services().undoEnd(project, rollBack);
}
inline void Tl_UndoMarkModified(HVPROJECT* project) {
    Timeline_Services().undoMarkModified(project);
}
inline int Tl_UndoSaveTrack(HVPROJECT* project, HVTRACK* track, int part) {
    return Timeline_Services().undoSaveTrack(project, track, part, 0);
}
inline int Tl_UndoSaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force = 0) {
    return Timeline_Services().undoSaveEvent(project, event, part, force);
}
inline int Tl_UndoSaveEventGroups(HVPROJECT* project) {
    return Timeline_Services().undoSaveEventGroups(project);
}
inline int Tl_UndoSaveMarker(HVPROJECT* project, _hvmarker* marker, int part) {
    return Timeline_Services().undoSaveMarker(project, marker, part);
}
inline void Tl_ErrorBox(HWND owner, HRESULT hr) {
    Timeline_Services().errorBox(owner, hr);
}
inline bool Tl_IsRecording() {
    return (Timeline_Services().stateFlags() & TLAPPSTATE_RECORDING) != 0;
}
