// What the audio engine keeps of a media stream (render blocks, readers, read-ahead data) is dropped before the
// stream's readers are released, closed or reopened. Each part of the engine that keeps such data registers a
// release function when it starts and unregisters it when it ends.
#pragma once
#include <windows.h>

struct HVMEDIASTREAM;

typedef void (*PFNHVSTREAMCACHERELEASE)(HVMEDIASTREAM* stream, void* user);

// Registers a release function; E_OUTOFMEMORY when the table is full, S_FALSE when already registered.
HRESULT AudioEngine_RegisterStreamCache(PFNHVSTREAMCACHERELEASE release, void* user);
// Does not wait for a release that another thread runs at the moment: parts unregister once their streams
// have stopped.
void AudioEngine_UnregisterStreamCache(PFNHVSTREAMCACHERELEASE release, void* user);
// Makes every registered part of the engine drop what it holds for the stream. Any thread.
void AudioEngine_ReleaseStreamCaches(HVMEDIASTREAM* stream);
