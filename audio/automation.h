// Automation interfaces of tracks and of the video bus: how parameter automation is written and read.
#pragma once
#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct tHVENVELOPESET;

class CAutomationInterface {
public:
    // Slot 0: write sub-mode (0 touch, 1 latch); slot 1: adjustment (0 level, 1 trim); slot 2: automation
    // mode (0 off, 1 read, 2 write).
    virtual void SetWriteMode(int mode) { writeMode_ = mode; }
    virtual void SetAdjustment(int adjustment) { adjustment_ = adjustment; }
    virtual void SetAutomationMode(int mode) { automationMode_ = mode; }
    virtual ~CAutomationInterface() = default;

    // Slot 3: the static value of an automation parameter (index for the indexed parameters 10 and 14);
    // the parameter's default while it was never set. Slot 6 sets it (flags 0).
    virtual float GetParamValue(int param, int index) const;
    virtual void SetParamValue(int param, int index, int flags, float value);
    // Back to the parameter's default static value.
    void ResetParamToDefault(int param, int index);

    // The owner's envelope set, which the model gives the interface when it makes the owner.
    void SetEnvelopeSet(tHVENVELOPESET* set) { envelopes_ = set; }
    tHVENVELOPESET* GetEnvelopeSet() const { return envelopes_; }
    // The envelope type that automates a parameter instance; false for parameters without one.
    static bool GetParamEnvelopeType(int param, int index, int* type);
    // The parameter's envelope in the owner's set (never created); null without one.
    struct tHVENVELOPE* FindParamEnvelope(int param, int index) const;
    // The envelope's value at a time (read under its lock; pan and mute mirrored), else the static value.
    float GetEnvelopeValueAt(int param, int index, int64_t time) const;
    // The value renderers read: the envelope's while automation reads or writes, else the static value.
    float GetParamValueAt(int param, int index, int64_t time) const;

    int GetWriteMode() const { return writeMode_; }
    int GetAdjustment() const { return adjustment_; }
    int GetAutomationMode() const { return automationMode_; }
    // Media type of the owner: 2 audio, 3 video.
    void SetKind(int kind) { kind_ = kind; }
    int GetKind() const { return kind_; }

    // Parameters are numbered below kParamCount; indexed ones have at most kIndexCount values.
    static constexpr int kParamCount = 32;
    static constexpr int kIndexCount = 32;

private:
    int writeMode_ = 0;
    int adjustment_ = 0;
    int automationMode_ = 1;
    int kind_ = 0;
    tHVENVELOPESET* envelopes_ = nullptr;
    float values_[kParamCount][kIndexCount] = {};
    uint32_t valueSet_[kParamCount] = {}; // bit n: index n was set
};

class CVideoBusAutomationInterface : public CAutomationInterface {
public:
    explicit CVideoBusAutomationInterface(HVPROJECT* project) : project_(project) {}
    HVPROJECT* GetProject() const { return project_; }

    // Allocated from the global heap and constructed in place; null when memory is short.
    static CVideoBusAutomationInterface* Create(HVPROJECT* project);
    static void Destroy(CVideoBusAutomationInterface* automation);

private:
    HVPROJECT* project_;
};

class CTrackAutomationInterface : public CAutomationInterface {
public:
    explicit CTrackAutomationInterface(HVTRACK* track) : track_(track) {}
    HVTRACK* GetTrack() const { return track_; }

    static CTrackAutomationInterface* Create(HVTRACK* track);
    static void Destroy(CTrackAutomationInterface* automation);

private:
    HVTRACK* track_;
};

// The automation parameter an envelope type drives; false (id 0) for a type that drives none.
bool HvAutomation_EnvelopeTypeToParam(int type, int* id, int* instance);

// Keyframe hosts expose keyframe rows of an object to the timeline; the model derives the track's host.
class KeyframeHost {
public:
    virtual ~KeyframeHost() = default;
    virtual void MakeCurrent() = 0;
    virtual bool AreLanesShown() = 0;
    virtual void SetLanesShown(bool shown) = 0;
    virtual void OpenPanner(const void* screenRect) = 0;
    virtual tHVENVELOPESET* GetEnvelopes() = 0;
    virtual HVPROJECT* GetProject() = 0;
    virtual bool IsSurroundPanned() = 0;
};
