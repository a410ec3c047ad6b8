// Track stream render-ahead: fills a track's ring buffer with its rendered audio for the buffer positions just
// ahead of what the mixer consumed (the dry audio of its segments and takes; effects when the track has a
// graph), marks silence instead of writing it, suspends the stream around edits and feeds the track meters.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVTRACK;
struct HVSTREAMWORKER;
struct HVTRACKSEGMENT;
struct HVSEGMENTSIDE;
struct HVDynamicBufferInterface;
class CHvReaderDataConverter;

// 1 when the block at (bufferPos, count) holds audible output, 0 when silent or nothing could be rendered.
int TrackStream_RenderAhead(HVSTREAMWORKER* worker, HVTRACK* track, int64_t timelinePos, int64_t bufferPos,
                            int32_t count, int32_t flush, uint32_t renderFlags, void* callbackContext);
int TrackStream_RenderMonitor(HVSTREAMWORKER* worker, HVTRACK* track, int64_t timelinePos, int64_t bufferPos,
                              int32_t count, int32_t flush, uint32_t renderFlags);
// Writes silence region by region of the ring.
void TrackStream_FillSilence(HVSTREAMWORKER* worker, HVDynamicBufferInterface* ring, int64_t bufferPos, int64_t count);
// Nests: 1 before an edit that changes what the track renders, 0 after it.
void HvAudioTrack_SuspendStream(HVTRACK* track, int suspend);
HRESULT TrackStream_AddPeaks(HVTRACK* track, int32_t pairMask, int32_t count, int64_t timelinePos, uint32_t flags,
                             int32_t silent, const float* data);
HRESULT TrackStream_FlushMeterPeaks(HVTRACK* track);
HRESULT TrackStream_FlushPeakBuffers(HVTRACK* track);
// Lets go of the track's cached take chains.
void TrackStream_ClearChains(HVTRACK* track);
// Frees what rendering gave the track (its ring and its chains); no renderer may be inside the track.
void TrackStream_ReleaseRender(HVTRACK* track);

// Segment and take render (segmentrender.cpp): 0 after rendering, 1 when nothing could be rendered.
int TrackStream_RenderSegments(HVSTREAMWORKER* worker, HVTRACK* track, int64_t timelinePos, int64_t sourcePos,
                               int32_t count, int32_t readFlags, int32_t* silent, void* callbackContext);
int TrackStream_RenderTakes(HVSTREAMWORKER* worker, HVTRACK* track, float* region, const HVTRACKSEGMENT* segment,
                            int64_t timelinePos, int64_t segmentPos, int64_t sourcePos, int32_t runOffset,
                            int32_t count, int32_t readFlags);
CHvReaderDataConverter* TrackStream_GetTakeChain(HVSTREAMWORKER* worker, HVTRACK* track, const HVSEGMENTSIDE* slot,
                                                 int64_t segmentStart, int64_t key, int64_t otherKey);

// A sample position of a nanotime at a rate: round(time x rate x 1e-7).
inline int64_t HvEngine_TimeToSamples(int64_t time, int32_t rate) {
    const double v = static_cast<double>(time) * rate * 1e-7;
    return static_cast<int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}
