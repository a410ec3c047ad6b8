// Event mappers: where each clip item (or dragged event) lands. The paste mapper maps relative to the focused
// track; the drag mapper by the vertical distance of a drag. Both only compute indices: the inserting code
// creates the tracks a mapping asks for.
#pragma once
#include <stdint.h>

struct HVPROJECT;
struct CHvTrackView;

struct TrackMapping {
    int32_t exists; // 1 the index names an existing track; 0 a track must be created at index
    int32_t index;
};

class HVEventMapper {
public:
    virtual ~HVEventMapper() = default;
    virtual int Init(HVPROJECT* project, int lowestSource) = 0;
    virtual int MapTrack(int source, int mediaType, int trackCount, int64_t start, int first, TrackMapping* out) = 0;
    virtual void MarkDone() = 0;
};

class HVPasteEventMapper : public HVEventMapper {
public:
    explicit HVPasteEventMapper(CHvTrackView* view) : view_(view) {}
    int Init(HVPROJECT* project, int lowestSource) override;
    int Begin(int trackCount, int target);
    int MapTrack(int source, int mediaType, int trackCount, int64_t start, int first, TrackMapping* out) override;
    void MarkDone() override { done_ = 1; }

private:
    CHvTrackView* view_;
    HVPROJECT* project_ = nullptr;
    int lowest_ = 0;
    int trackCount_ = 0;
    int target_ = 0;
    int lastSource_ = -1;
    int shift_ = 0;
    int lastType_ = 0;
    int needsNew_ = 0;
    int done_ = 0;
    int lastIndex_ = -1;
};

class HVDragEventMapper : public HVEventMapper {
public:
    int Init(HVPROJECT* project, int lowestSource) override;
    // 1 when the drop track cannot take the anchor's media type.
    int Begin(int trackCount, int dropTrack, int anchorType, int ignored, int anchorSource);
    int MapTrack(int source, int mediaType, int trackCount, int64_t start, int first, TrackMapping* out) override;
    void MarkDone() override { done_ = 1; }

private:
    HVPROJECT* project_ = nullptr;
    int lowest_ = 0;
    int trackCount_ = 0;
    int dropTrack_ = 0;
    int stopTrack_ = -1;
    int offset_ = 0;
    int direction_ = 0;
    int lastSource_ = -1;
    int newTracks_ = 0;
    int done_ = 0;
};
