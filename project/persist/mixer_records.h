// The records of the project's audio set-up that every stream storing the mixer uses (the project file's
// mixer list, the undo log's bus parts, bus copies, render jobs): the audio properties record, which carries
// HVPROJECTAUDIO and optionally one node record per mixer node with the node order table, and the node
// record, which carries one HVMIXERNODESTATE.
//
// Audio properties record: uint32 tag (4, or 0x80000004 when partial), uint32 body size, the 2028-byte
// properties block, and with nodes: int32 node count, the node records, the node order table (int32 n, n
// int32 order values). Pending node records (read earlier and not yet made into nodes) are written after the
// live ones and counted with them.
//
// Node record: int32 header size (200), the 200-byte header, uint32 body size, the body: four texts, the
// outgoing and incoming sends (int32 count, int64 size, bytes), the view contexts (int64 size and bytes each)
// and, unless partial, a soft synth's part, FX graphs 1 and 2 (int32 marker, int64 size, bytes) and on
// request the track parts (int64 size, bytes). Records of the older form (a 140-byte header with version 2
// and no size before it) are read; records are always written in the newest form.
#pragma once
#include "project/projectparts.h"

#include "hvcore/hvlist.h"

#include <windows.h>
#include <objidl.h>

#include <stddef.h>
#include <stdint.h>

// Mixer node kinds.
enum : int32_t {
    HVNODE_MASTER = 2,
    HVNODE_BUS = 3,
    HVNODE_FX = 4,
    HVNODE_SYNTH = 5,
    HVNODE_MONITOR = 7,
    HVNODE_AUX = 11,
};

#define HVMIXERNODE_TEXT 260
#define HVAUDIOPROPS_TAG 4u
#define HVAUDIOPROPS_PARTIAL 0x80000000u
#define HVAUDIOPROPS_BLOCK 2028u
#define HVNODERECORD_HEADER 200u
#define HVNODERECORD_OLD_HEADER 140u
#define HVNODERECORD_VERSION 5u
#define HVNODERECORD_F_PORTS 0x08000000u    // second port and port mode present
#define HVNODERECORD_F_INSENDS 0x10000000u  // incoming sends present
#define HVNODERECORD_F_OUTSENDS 0x20000000u // outgoing sends present
#define HVNODERECORD_F_NEWSYNTH 0x40000000u // the 28-byte soft-synth form
#define HVNODERECORD_F_PARTIAL 0x80000000u
#define HVSEND_ENTRY 32u
#define HVGRAPH_MARKER_MEMORY (-2) // the graph stream holds an int32 byte count and a memory image

// What a soft synth reports of itself: 128 bytes, the size first.
struct HVSOFTSYNTHINFO {
    int32_t size; // 128
    int32_t value;
    int32_t textFlags; // 2, 4, 8: the first, second, third text is set
    int32_t reserved;
    void* context;
    wchar_t* texts[3]; // allocated with the COM task allocator
    int32_t values[2];
    uint8_t rest[72];
};
static_assert(sizeof(HVSOFTSYNTHINFO) == 128);

// One entry of a send stream (after its int32 32 prefix).
struct HVSENDENTRY {
    int32_t size;   // 32
    int32_t kind;   // the other node's kind
    int32_t number; // the other node's number, busses from 1
    float level;
    int32_t setting;
    float value;
    int32_t extra[2];
};
static_assert(sizeof(HVSENDENTRY) == HVSEND_ENTRY);

struct HVMIXERNODESTATE {
    int32_t kind;
    int32_t partial;
    int32_t number;     // busses from 0 here; the master: its first port
    int32_t ports[10];  // output port, then the master's further channel-pair ports
    int32_t secondPort; // busses and aux inputs; -2 none
    int32_t portMode;   // 3 by default
    wchar_t name[HVMIXERNODE_TEXT];
    wchar_t secondName[HVMIXERNODE_TEXT];
    wchar_t defaultName[HVMIXERNODE_TEXT];
    wchar_t userName[HVMIXERNODE_TEXT];
    int32_t nodeNumber;
    int32_t orderValue;
    tHVLIST viewContexts; // IStream*, one saved view context each (null for an empty slot)
    double levels[2];
    double gains[6]; // channel masks 1, 2, 16, 32, 4, 8
    int32_t switches[3];
    int32_t clearGraph[2];
    int32_t chainPostVolume;
    int32_t outSendCount;
    IStream* outSends;
    int32_t inSendCount;
    IStream* inSends;
    int32_t graphMarker[2];
    IStream* graph[2];
    IStream* synthState;
    IStream* trackParts;
    HVSOFTSYNTHINFO synthInfo;
    float pannerFloats[5];
    int32_t pannerInts[2];
    int32_t stateFlags;
    int32_t graphPresent; // older records: a graph 1 stream was read
};

// The channel masks of the six gains, in their order.
extern const int32_t kMixerGainMasks[6];

// A zero-filled state from the global heap, initialised; null when memory is short.
HVMIXERNODESTATE* MixerNodeState_Alloc();
// Levels and gains 1.0, soft-synth info size 128, order value -1, second port -2, port mode 3; returns state.
HVMIXERNODESTATE* MixerNodeState_Init(HVMIXERNODESTATE* state);
// Releases what the state owns and the state itself.
void MixerNodeState_Free(HVMIXERNODESTATE* state);
// Releases what the state owns; the state stays (zeroed streams and lists).
void MixerNodeState_Clear(HVMIXERNODESTATE* state);

HRESULT MixerNodeState_Write(HVMIXERNODESTATE* state, IStream* stream, int trackParts, int partial);
// HV_E_READ for a short or inconsistent record, PERSIST_E_UNKNOWNSIZE for a header size this program never
// wrote; on failure the streams read so far are released.
HRESULT MixerNodeState_Read(IStream* stream, int trackParts, HVMIXERNODESTATE* state);
// The header alone (200 bytes into buffer, the older form zero-extended); the stream is left after it.
// sizeOut (optional) receives the header size read.
HRESULT MixerNodeState_ReadHeader(IStream* stream, uint8_t buffer[HVNODERECORD_HEADER], uint32_t* sizeOut);

HRESULT ProjectAudio_Write(HVPROJECTAUDIO* audio, IStream* stream, int withNodes, int partial);
HRESULT ProjectAudio_WriteNodeOrder(HVPROJECTAUDIO* audio, IStream* stream);
// Appends the pending node records; *count is raised by the number written. allNodes: every pending record,
// else only those of the filter kind. The properties no longer hold the pending stream afterwards.
HRESULT ProjectAudio_WritePendingNodes(HVPROJECTAUDIO* audio, IStream* stream, int32_t* count, int allNodes);
HRESULT ProjectAudio_CopyNodeOrder(IStream* source, IStream* target);
// Resets audio to the defaults and reads a record into it. PERSIST_E_TAG (stream back at the record's start)
// for a tag other than 4. With nodes, the node records become audio->pendingNodes (int32 count first,
// positioned at the end) and the node order table audio->nodeOrder.
HRESULT ProjectAudio_Read(IStream* stream, int withNodes, HVPROJECTAUDIO* audio);

// A new HGLOBAL stream that frees its memory on release; null when memory is short.
IStream* MixerStream_Create();
// The bytes of a stream from its start, its position left at the end; 0 for null.
uint64_t MixerStream_Size(IStream* stream);

// The live mixer nodes of the current project as ProjectAudio_Write and the mixer list need them: the number
// of entries of the mixer node list and, for an entry, a snapshot into state (S_FALSE for an empty slot)
// and its order value (-1 for an empty slot). Provided by the snapshot code.
int MixerNodes_GetCount();
HRESULT MixerNodes_CaptureEntry(int index, const HVPROJECTAUDIO* audio, HVMIXERNODESTATE* state);
int32_t MixerNodes_GetOrderValue(int index);
