// Render state keys: SHA-1 digests of everything a slice's picture depends on. Each track record keeps its own
// key (its events, effects and compositing blocks); the slice key takes the slice's own settings and merges
// the track keys in tree order. The frame cache finds pictures by these keys.
#pragma once
#include "video2/render/renderrecords.h"

struct IHash;

// The slice's key, computed on first use; owned by the slice. Null without memory.
IHash* HvRenderSlice_GetKey(HvRenderSlice* slice);
HRESULT HvTrackRenderRecord_ComputeKey(HvTrackRenderRecord* record);
IHash* HvTrackRenderRecord_GetKey(HvTrackRenderRecord* record);
int HvCompositingNode_AddKey(HvCompositingNode* node, IHash* sliceKey);

void HvRenderSlice_FeedKey(HvRenderSlice* slice, IHash* hash);
void HvTrackRenderRecord_FeedKey(HvTrackRenderRecord* record, IHash* hash);
void HvTrackRenderRecord_FeedEventsKey(HvTrackRenderRecord* record, IHash* hash);
void HvEventRenderRecord_FeedKey(HvEventRenderRecord* event, IHash* hash);
void HvCompositingBlock_FeedKey(HvCompositingBlock* block, IHash* hash);
void HvEffectEntry_FeedKey(const HvEffectEntry* entry, IHash* hash);
