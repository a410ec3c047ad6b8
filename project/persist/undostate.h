// Undo records' view of project state: the logical time stamp of the undo history and the mute/solo
// snapshot that tells whether mute and solo changed since the last save.
#pragma once
#include "hvcore/hvlist.h"

struct HVPROJECT;

class CHvUndoLogicalTimeStamp {
public:
    CHvUndoLogicalTimeStamp() = default;
    explicit CHvUndoLogicalTimeStamp(int64_t value) : value_(value) {}
    int64_t Get() const { return value_; }
    void Set(int64_t value) { value_ = value; }

private:
    int64_t value_ = -1;
};

// Mute and solo of every track and of the video bus, keyed by track id.
class CHvUndoMuteSoloState {
public:
    CHvUndoMuteSoloState();
    ~CHvUndoMuteSoloState();
    CHvUndoMuteSoloState(const CHvUndoMuteSoloState&) = delete;
    CHvUndoMuteSoloState& operator=(const CHvUndoMuteSoloState&) = delete;

    // Takes the current state of the project's tracks and video bus.
    HRESULT Capture(HVPROJECT* project);
    void Clear();
    bool Equals(const CHvUndoMuteSoloState& other) const;
    int GetCount() const { return entries_.nItems; }

private:
    tHVLIST entries_{}; // {int32 track id, uint32 mute/solo bits}
    uint32_t videoBusState_ = 0;
};
