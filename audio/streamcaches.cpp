#include "audio/streamcaches.h"

#include <mutex>

namespace {

struct Entry {
    PFNHVSTREAMCACHERELEASE release;
    void* user;
};

constexpr int kMaxEntries = 16;
std::mutex g_streamCacheLock;
Entry g_entries[kMaxEntries];
int g_count = 0;

} // namespace

HRESULT AudioEngine_RegisterStreamCache(PFNHVSTREAMCACHERELEASE release, void* user) {
    if (!release) return E_INVALIDARG;
    std::lock_guard guard(g_streamCacheLock);
    for (int i = 0; i < g_count; ++i)
        if (g_entries[i].release == release && g_entries[i].user == user) return S_FALSE;
    if (g_count == kMaxEntries) return E_OUTOFMEMORY;
    g_entries[g_count++] = Entry{release, user};
    return S_OK;
}

void AudioEngine_UnregisterStreamCache(PFNHVSTREAMCACHERELEASE release, void* user) {
    std::lock_guard guard(g_streamCacheLock);
    for (int i = 0; i < g_count; ++i)
        if (g_entries[i].release == release && g_entries[i].user == user) {
            g_entries[i] = g_entries[--g_count];
            return;
        }
}

void AudioEngine_ReleaseStreamCaches(HVMEDIASTREAM* stream) {
    if (!stream) return;
    // Called outside the lock: a release may wait for the engine's own threads.
    Entry entries[kMaxEntries];
    int count = 0;
    {
        std::lock_guard guard(g_streamCacheLock);
        count = g_count;
        for (int i = 0; i < count; ++i) entries[i] = g_entries[i];
    }
    for (int i = 0; i < count; ++i) entries[i].release(stream, entries[i].user);
}
