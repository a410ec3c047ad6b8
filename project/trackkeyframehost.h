// The keyframe host of an audio track: the timeline's access to the track's keyframe lanes.
#pragma once
#include "audio/automation.h"

struct HVTRACK;

class TrackKeyframeHost : public KeyframeHost {
public:
    explicit TrackKeyframeHost(HVTRACK* track) : track_(track) {}
    void MakeCurrent() override;
    bool AreLanesShown() override;
    void SetLanesShown(bool shown) override;
    void OpenPanner(const void* screenRect) override;
    tHVENVELOPESET* GetEnvelopes() override;
    HVPROJECT* GetProject() override;
    bool IsSurroundPanned() override;

    static TrackKeyframeHost* Create(HVTRACK* track);
    static void Destroy(TrackKeyframeHost* host);

private:
    HVTRACK* track_;
};
