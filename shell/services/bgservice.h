// The background service thread: one process-wide worker that serves the timeline's thumbnail frame caches.
// Whenever it is woken it lets every registered cache render one pending frame per pass, pass after pass,
// until a pass produces nothing. The UI thread wakes it, pauses it around changes to the caches, and stops it
// at shut-down; an undo run also pauses it from the task thread.
#pragma once
#include <windows.h>

#include <stdint.h>

// Command codes of the service thread.
enum : int32_t {
    HVBGSERVICE_CMD_PAUSE = 1, // acknowledge a pause
    HVBGSERVICE_CMD_QUIT = 2,
};

// Serves one request of a cache: returns nonzero when it produced a frame; *reported is set when the cache
// has reported its results to its owner. elapsed is the milliseconds since the first pass after the last
// report (0 right after one).
typedef int (*PFNHVBGSERVICEPOLL)(void* cache, int32_t elapsed, int* reported);

// Creates the lists, the events and the thread, which makes one pass at once; S_OK, the list's failure, or
// E_OUTOFMEMORY when an event or the thread cannot be made (nothing is left then).
HRESULT HvBgService_Start();
// Puts quit ahead of every queued command, waits for the thread to end and frees everything.
void HvBgService_Stop();
bool HvBgService_IsRunning();

// Counted: the first pause waits until the thread has left its pass; no cache is served until the last
// resume. Without the thread only the count moves.
void HvBgService_Pause();
void HvBgService_Resume();
int HvBgService_GetPauseCount();

// Registers a cache (served in registration order) and drops it again (under a pause).
HRESULT HvBgService_AddClient(void* cache, PFNHVBGSERVICEPOLL poll);
int HvBgService_RemoveClient(void* cache);
// Wakes the thread for a new run of passes (caches call it after queuing work).
void HvBgService_Wake();

// The command list: quit goes first, the others last; the wake event is set when the code was queued.
HRESULT HvBgService_PostCommand(int32_t code);
// The first queued code (0 when none); the take form also removes it.
void HvBgService_PeekCommand(int32_t* code);
void HvBgService_TakeCommand(int32_t* code);

// Whether the transport plays: the shell installs the query when it starts the thread (none: never).
typedef bool (*PFNHVBGSERVICEPLAYING)();
void HvBgService_SetPlayingQuery(PFNHVBGSERVICEPLAYING playing);
// How long a pass sleeps while the transport plays, in milliseconds (negative: not at all; default 100).
void HvBgService_SetPlaybackThrottle(int32_t milliseconds);
