// What the tag handlers of the model's parts share: the byte count of a payload, the track and event a part
// names, and the model's object serializer with the count of what it wrote or read.
#pragma once
#include "project/persist/stream_text.h"
#include "project/persist/undo_parts.h"

#include "project/events.h"
#include "project/objectio.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include "hvcore/hvresult.h"

namespace undotags {

// id1 of a part of the project's video bus track.
constexpr uint32_t kVideoBusIndex = 0x80000000u;
// Far above any list of a project; a damaged count cannot make a reader run longer.
constexpr int32_t kMaxEntries = 1 << 20;

// Sets *bytes to what the stream moved by since construction, whichever way the handler leaves.
class PayloadBytes {
public:
    PayloadBytes(IStream* stream, ULONG* bytes) : stream_(stream), bytes_(bytes) {
        *bytes_ = 0;
        IStream_Tell(stream_, &start_);
    }
    ~PayloadBytes() {
        uint64_t now = start_;
        IStream_Tell(stream_, &now);
        *bytes_ = static_cast<ULONG>(now - start_);
    }
    PayloadBytes(const PayloadBytes&) = delete;
    PayloadBytes& operator=(const PayloadBytes&) = delete;

private:
    IStream* stream_;
    ULONG* bytes_;
    uint64_t start_ = 0;
};

// True when the part carries no payload (its object was absent when it was saved).
inline bool IsEmpty(const UndoPartHeader* part) {
    return part->chunkSize <= 24;
}

inline HVPROJECT* ProjectOf(UndoLog* log) {
    return log ? log->project : nullptr;
}

// The track at a position of the track list, or the video bus; null when there is none.
inline HVTRACK* TrackAt(HVPROJECT* project, int32_t index) {
    if (static_cast<uint32_t>(index) == kVideoBusIndex) return Project_GetVideoBus(project);
    return Project_GetTrack(project, index);
}

inline HVEVENT* EventAt(HVTRACK* track, int32_t index) {
    if (!track || index < 0 || index >= Track_GetEventCount(track)) return nullptr;
    return Track_GetEvent(track, index);
}

inline HRESULT Write(void* object, uint32_t kind, void* extra, IStream* stream, uint32_t deep) {
    return Project_WriteObject(object, kind, extra, stream, deep, nullptr);
}

inline HRESULT Read(uint32_t kind, HVPROJECT* project, void* parent, int32_t index, IStream* stream,
                    uint32_t deep) {
    return Project_ReadObject(kind, project, parent, static_cast<uint32_t>(index), stream, deep, nullptr);
}

} // namespace undotags
