// The stream worker pool: renders every audio track's stream ahead of the play position on "TrackRender"
// worker threads, so that each track's next block already waits in its ring buffer when the mixer asks for
// it; a track that must render inside the mixer's callback is rendered there by worker 0, which has no thread.
#pragma once
#include "hvcore/hvlist.h"
#include "hvcore/hvloop.h"
#include "hvcore/hvqueue.h"

#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

struct HVTRACK;
struct HVPROJECT;
struct HVMEDIASTREAM;
class CHVAudio5Engine;
class CHvDataConverterInstance;

// Worker commands.
enum : int32_t {
    HVSTREAMCMD_QUIT = 1,
    HVSTREAMCMD_START = 2,
    HVSTREAMCMD_STOP = 3,
    HVSTREAMCMD_REPOSITION = 4,
    HVSTREAMCMD_LOOPCHANGE = 5,
};

// Pool transport states.
enum : int32_t {
    HVSTREAMPOOL_STOPPED = 0,
    HVSTREAMPOOL_PLAYING = 1,
    HVSTREAMPOOL_RENDERING = 2,
};

// Render flags of a track block.
enum : uint32_t {
    HVRENDER_F_REVERSE = 0x1,
    HVRENDER_F_RATE = 0x2,       // a play rate other than 1
    HVRENDER_F_OFFLINE = 0x4,    // an offline render runs (workers also pass it)
    HVRENDER_F_LOOPED = 0x8,
    HVRENDER_F_RECORDING = 0x20,
};

#define HVSTREAMPOOL_BLOCK 2048
#define HVSTREAMPOOL_INLINE 0 // worker 0: the mixer's own renderer

struct HVSTREAMCOMMAND {
    void* link; // the queue's
    int32_t code;
    HANDLE done; // null for a command sent without waiting
    HRESULT result;
    int64_t a, b, c;
    _tag_looppoint loop;
    HHVQUEUE returnTo; // the free queue for a command sent without waiting
};

struct HVSTREAMPOOL;

struct HVSTREAMWORKER {
    HVSTREAMPOOL* pool;
    CHvDataConverterInstance* converter;
    _tag_looppoint loop;
    HANDLE thread;
    DWORD threadId;
    int32_t index;
    volatile LONG state; // 0 stopped, 1 running, 2 quitting
    HHVQUEUE queue;
    int64_t renderPosition; // timeline sample of the next sample to render ahead
    int64_t renderCounter;  // stream sample counter of that sample
    int64_t playPosition;
    int64_t playCounter;
    int64_t currentPosition; // INT64_MAX: none
    // Where the worker's stream counter meets the timeline: the counter and the timeline position before any
    // loop wraps it. A track can be rendered from an earlier counter than the one the worker is at (the other
    // workers skipped it while it was busy), and that counter's timeline position comes from here.
    int64_t anchorCounter;
    int64_t anchorPosition;
};

// The timeline sample of a stream counter for a worker, the loop applied.
int64_t HvStreamWorker_TimelineAt(const HVSTREAMWORKER* worker, int64_t counter);
// Sets the worker's anchor.
void HvStreamWorker_SetAnchor(HVSTREAMWORKER* worker, int64_t counter, int64_t position);

struct HVSTREAMPOOL {
    CHVAudio5Engine* engine;
    tHVLIST workers; // HVSTREAMWORKER*, index = worker number
    volatile LONG state;
    volatile LONG running;
    int64_t startPosition;
    volatile LONG64 mainOutputFrames;
    HVPROJECT* project;
    WAVEFORMATEX* outputFormat; // null until a format is set
    WAVEFORMATEX outputFormatData;
    WAVEFORMATEX* monoFormat;
    WAVEFORMATEX monoFormatData;
    _tag_looppoint loop;
    volatile LONG meterHold;
    volatile LONG inlineOnly;
    CRITICAL_SECTION lock; // effect chain preparation and release of every track
    tHVLIST commandBlocks; // allocated blocks of 64 command records
    HHVQUEUE freeCommands;
    CRITICAL_SECTION blockLock;
    int64_t lastReposition;
    int64_t currentPosition;
    volatile LONG loopChanged;
    int32_t prebuffer;
    int32_t lookahead;
    int32_t blockSize;
    int32_t threadsEnabled;
    int32_t threadDelta;
};

// Creation and teardown.
HRESULT HvStreamPool_Create(CHVAudio5Engine* engine, HVSTREAMPOOL** out);
void HvStreamPool_Destroy(HVSTREAMPOOL** pool);
HRESULT HvStreamPool_StartWorkerThread(HVSTREAMPOOL* pool, HVSTREAMWORKER* worker, int idealProcessor);
HRESULT HvStreamPool_StopWorker(HVSTREAMPOOL* pool, HVSTREAMWORKER* worker);
HRESULT StreamWorker_Create(HVSTREAMPOOL* pool, int index, HVSTREAMWORKER** out);
void StreamWorker_Destroy(HVSTREAMWORKER** worker);
// The worker count for a processor count and thread delta: processors + delta + 1, at least 2.
int HvStreamPool_WorkerCount(int processors, int delta);

// Settings and format.
void HvStreamPool_UpdateLookahead(HVSTREAMPOOL* pool);
void HvStreamPool_RefreshThreadSetting(HVSTREAMPOOL* pool);
void HvStreamPool_SetProjectFormat(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format);
const WAVEFORMATEX* HvStreamPool_GetOutputFormat(HVSTREAMPOOL* pool);
bool HvStreamPool_IsRunning(HVSTREAMPOOL* pool);
// The pool's loop point, or null without a pool.
const _tag_looppoint* HvStreamPool_GetLoopPoint();
bool HvStreamPool_ThreadsEnabled(HVSTREAMPOOL* pool);
// Lookahead in samples for a latency in nanotime at a rate: rounded up to whole blocks.
int32_t HvStreamPool_ComputeLookahead(int64_t latency, int32_t rate, int32_t blockSize);

// Transport hooks (the mixer's and the transport's threads).
HRESULT HvStreamPool_StartPlayback(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                                   int64_t position, int waitForReads);
HRESULT HvStreamPool_StopPlayback(HVSTREAMPOOL* pool, int keepReads);
void HvStreamPool_Reposition(HVSTREAMPOOL* pool, HVPROJECT* project, int64_t playPosition, int64_t playCounter);
void HvStreamPool_LoopChanged(HVSTREAMPOOL* pool);
void HvStreamPool_SyncPosition(HVSTREAMPOOL* pool);
HRESULT HvStreamPool_BeginRender(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                                 int64_t position);
HRESULT HvStreamPool_EndRender(HVSTREAMPOOL* pool, HVPROJECT* project);
HRESULT HvStreamPool_RestartReads(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                                  int64_t position);
void HvStreamPool_SetMeterHold(HVSTREAMPOOL* pool, int on);

// Per-track rendering for the output mix: 1 when the track's block holds audible output.
int HvStreamPool_RenderTrackBlock(HVSTREAMPOOL* pool, HVTRACK* track, int64_t position, int64_t counter,
                                  int32_t count, int32_t hint, uint32_t flags, void* extra);

// Effect chains.
HRESULT HvStreamPool_PrepareTrack(HVSTREAMPOOL* pool, HVPROJECT* project, HVTRACK* track,
                                  const WAVEFORMATEX* format, int prepare);
HRESULT HvStreamPool_PrepareOneTrack(HVPROJECT* project, HVTRACK* track);
void HvStreamPool_ReleaseTrack(HVTRACK* track);
HRESULT HvStreamPool_PrepareAll(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format, int prepare);

// Buffers, meters and reads.
void HvStreamPool_ResetBuffers(HVSTREAMPOOL* pool, HVPROJECT* project, const WAVEFORMATEX* format,
                               int64_t position);
void HvStreamPool_MarkResets(HVSTREAMPOOL* pool, HVPROJECT* project);
void HvStreamPool_ResetMeters(HVSTREAMPOOL* pool, HVPROJECT* project);
void HvStreamPool_ReleaseTakeChains(HVSTREAMPOOL* pool);
void HvStreamPool_ReleaseTrackChains(HVTRACK* track);
void HvStreamPool_ReleaseStreamReads(HVSTREAMPOOL* pool, HVMEDIASTREAM* stream);

// Sends a command to every threaded worker; waits for them unless noWait. 0 without pool or threads.
HRESULT HvStreamPool_Broadcast(HVSTREAMPOOL* pool, int32_t code, int64_t a, int64_t b, int64_t c,
                               const _tag_looppoint* loop, int noWait);

// The worker's render passes (streamworker.cpp).
DWORD WINAPI HvStreamWorker_ThreadProc(void* worker);
void HvStreamWorker_RenderAhead(HVSTREAMWORKER* worker, int32_t frames);
void HvStreamWorker_RenderTracks(HVSTREAMWORKER* worker, int64_t counter, int64_t position, int32_t count,
                                 uint32_t flags);
void HvStreamWorker_ResetTrackBuffer(HVSTREAMWORKER* worker, HVTRACK* track);
void HvStreamWorker_ResyncLoop(HVSTREAMWORKER* worker, const HVSTREAMCOMMAND* command);
void HvStreamWorker_Apply(HVSTREAMWORKER* worker, HVSTREAMCOMMAND* command);
HVSTREAMWORKER* HvStreamPool_GetWorker(HVSTREAMPOOL* pool, int index);

// Whether a track renders inside the mixer's callback (threads off, armed and monitored, synchronous, or
// the pool renders inline only).
bool HvStreamPool_TrackRendersInline(HVSTREAMPOOL* pool, HVTRACK* track);
