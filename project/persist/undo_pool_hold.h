// Keeps the project's media pool in its order while an undo step restores parts. Restoring an event first
// lets go of its takes and then reads them back; a media that only those takes used would leave the pool and
// come back at its end. While the hold lives every pooled media keeps one more reference; when it goes, a
// media that nothing uses any more leaves the pool as it would have, and the others keep their places.
#pragma once
#include <vector>

struct HVPROJECT;
struct HVMEDIA;

class UndoPoolHold {
public:
    explicit UndoPoolHold(HVPROJECT* project);
    ~UndoPoolHold();
    UndoPoolHold(const UndoPoolHold&) = delete;
    UndoPoolHold& operator=(const UndoPoolHold&) = delete;

private:
    struct Held {
        HVMEDIA* media;
        int usedBefore;
    };
    HVPROJECT* project_;
    std::vector<Held> held_;
};
