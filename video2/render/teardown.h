// Release of render slices and their records in a fixed order, so that nothing leaks and no reader
// announcement outlives its slice.
#pragma once
#include "video2/render/renderrecords.h"

void HvEffectEntries_Free(HvEffectEntry* entries, int32_t count);
void HvCompositingBlock_Release(HvCompositingBlock* block);
void HvEventRenderRecord_Release(HvEventRenderRecord* event);
void HvTrackRenderRecord_ReleaseContents(HvTrackRenderRecord* record);
void HvTrackRenderRecord_ReleaseEvents(HvTrackRenderRecord* record);
void HvTrackRenderRecord_Release(HvTrackRenderRecord* record);
// The release followed by freeing the record (the tree teardown's callback); null does nothing.
void HvTrackRenderRecord_Destroy(HvTrackRenderRecord* record);
// Releases everything the slice holds and zeroes it; a second call finds a zeroed slice.
void HvRenderSlice_Release(HvRenderSlice* slice);
// A zero-filled track record from the global heap, or null.
HvTrackRenderRecord* HvTrackRenderRecord_Alloc();
