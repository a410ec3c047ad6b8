// Snapshots of live mixer nodes: a HVMIXERNODESTATE filled from a node when the project is saved, a bus is
// copied or an undo step saves a bus, and applied back when a project is opened, a bus pasted or a step
// undone. Nodes and the host mixer are the core library's IHVMixerNode and IHVMixer.
#pragma once
#include "project/persist/mixer_records.h"

#include "hvcore/hvmixer.h"

struct HVPROJECT;

// Parts of MixerNodeState_ApplyParts.
enum : uint32_t {
    HVNODEPART_LEVELS = 0x1, // gains, panner values, level pair, switch states
    HVNODEPART_REBIND = 0x2, // re-bind the FX automation envelopes
    HVNODEPART_NAMES = 0x4,  // second, default and user name; track-view contexts are attached
    HVNODEPART_SYNTH = 0x8,  // a soft synth's state
    HVNODEPART_OUTSENDS = 0x10,
    HVNODEPART_INSENDS = 0x20,
    HVNODEPART_ORDER = 0x40,
};

// Any node but the master. node may be null: the mixer is asked for the node of the kind and number.
HRESULT MixerNodeState_Capture(HVMIXERNODESTATE* state, const HVPROJECTAUDIO* audio, int32_t kind,
                               int32_t number, int32_t outputPort, int32_t secondPort, int32_t unused,
                               IHVMixerNode* node);
HRESULT MixerNodeState_CaptureMaster(HVMIXERNODESTATE* state, int32_t channels, const int32_t* routing,
                                     IHVMixerNode* node);
// Finds or creates the node and applies the whole snapshot; with notify, changes are told to the control
// surfaces. A node that cannot be found or created gets nothing.
HRESULT MixerNodeState_Restore(HVMIXERNODESTATE* state, HVPROJECT* project, int notify);
HRESULT MixerNodeState_ApplyParts(HVMIXERNODESTATE* state, HVPROJECT* project, uint32_t parts);

// E_UNEXPECTED for a null node or stream or a count of 0. An entry whose prefix is not 32 ends the loop.
HRESULT MixerNode_ApplyOutgoingSends(HVPROJECT* project, IHVMixerNode* node, int32_t count, IStream* sends);
HRESULT MixerNode_ApplyIncomingSends(HVPROJECT* project, IHVMixer* mixer, IHVMixerNode* node,
                                     int32_t number, int32_t count, IStream* sends);
HRESULT MixerNode_ApplyOutgoingSendsById(HVPROJECT* project, int32_t kind, int32_t number, int32_t count,
                                         IStream* sends);
HRESULT MixerNode_ApplyIncomingSendsById(HVPROJECT* project, int32_t kind, int32_t number, int32_t count,
                                         IStream* sends);

// The node of a kind and number from the host mixer (busses numbered from 0 here), with a reference.
HRESULT MixerNode_Find(IHVMixer* mixer, int32_t kind, int32_t number, IHVMixerNode** node);

// The project's device becomes the application's (the preview device when it plays through it); master
// ports and the default port follow it and the busses are unassigned. Always S_OK.
HRESULT ProjectAudio_ResetDevice(HVPROJECTAUDIO* audio);
