// Times the model's interactive edits on a project of 100 tracks with 10,000 events, and on one track that
// holds all 10,000: inserting, moving, trimming and deleting events and the update pass.
#include "media/mpool/media.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

constexpr int64_t kSecond = 10000000;

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double MicrosPer(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

// A deterministic spread of positions.
int64_t Spread(int i, int range) {
    return int64_t((i * 7919LL) % range) * kSecond / 4;
}

void Run(const char* label, int trackCount, int eventCount) {
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    HVMEDIA* media = HVMEDIA::Create(L"C:\\media\\bench.wav");
    HVMEDIASTREAM* stream = HVMEDIA::AddStream(media, 2);
    stream->length = 600 * kSecond;
    stream->sampleRate = 48000;
    stream->channels = 2;
    MediaPool_InsertMedia(&project->mediaPool, media);

    std::vector<HVTRACK*> tracks;
    for (int t = 0; t < trackCount; ++t) {
        HVTRACK* track = nullptr;
        Project_InsertTrack(&track, project, 2, -1, nullptr, 0);
        tracks.push_back(track);
    }
    const int range = eventCount * 2;
    std::vector<HVEVENT*> events;
    events.reserve(eventCount);
    auto start = Clock::now();
    for (int i = 0; i < eventCount; ++i) {
        HVEVENT* event = nullptr;
        Project_AddEventToTrack(&event, project, tracks[i % trackCount], Spread(i, range), 2 * kSecond);
        events.push_back(event);
    }
    double insert = MicrosPer(start, eventCount);

    HVTAKE templ{};
    templ.length = 2 * kSecond;
    start = Clock::now();
    for (HVEVENT* event : events) Project_AddTake(project, event, media, &templ, 1, 1);
    double takes = MicrosPer(start, eventCount);

    // The first pass makes every track's segment list; a pass again reuses them. Beside them the time to take
    // and fill fresh memory of the lists' size: what the first pass cannot do without.
    start = Clock::now();
    HRESULT first = Project_UpdateLength(project, 1, 0);
    double fullPass = MillisSince(start);
    size_t segmentBytes = 0;
    for (HVTRACK* track : tracks) segmentBytes += size_t(track->segments->nItems) * sizeof(HVTRACKSEGMENT);
    std::vector<void*> blocks;
    start = Clock::now();
    for (HVTRACK* track : tracks) {
        size_t bytes = size_t(track->segments->nItems) * sizeof(HVTRACKSEGMENT);
        void* block = HvMem_AllocZ(bytes);
        std::memset(block, 1, bytes);
        blocks.push_back(block);
    }
    double freshMemory = MillisSince(start);
    for (void* block : blocks) HvMem_Free(block);
    double againPass = 1e9; // the best of three: the machine may be busy
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        Project_UpdateLength(project, 1, 0);
        againPass = std::min(againPass, MillisSince(start));
    }

    const int edits = 2000;
    start = Clock::now();
    for (int i = 0; i < edits; ++i)
        Event_SetStart(project, events[(i * 37) % eventCount], Spread(i + 13, range), nullptr, 0);
    double move = MicrosPer(start, edits);

    start = Clock::now();
    for (int i = 0; i < edits; ++i) {
        HVEVENT* event = events[(i * 53) % eventCount];
        int64_t s = event->start + kSecond / 10, l = event->length - kSecond / 10;
        if (l < kSecond) l = 3 * kSecond;
        Event_SetStartAndLength(event, &s, &l, 3, nullptr, 0, 0);
    }
    double trim = MicrosPer(start, edits);

    // An interactive edit: one move, then the pass over the marked track and the project length.
    start = Clock::now();
    for (int i = 0; i < edits; ++i) {
        Event_SetStart(project, events[(i * 101) % eventCount], Spread(i + 29, range), nullptr, 0);
        Project_UpdateLength(project, 0, 0);
    }
    double moveAndPass = MicrosPer(start, edits);

    start = Clock::now();
    const int deletes = 1000;
    for (int i = 0; i < deletes; ++i) {
        HVTRACK* track = tracks[i % trackCount];
        Project_DeleteEvent(project, Track_GetEvent(track, Track_GetEventCount(track) / 2), 0);
    }
    double remove = MicrosPer(start, deletes);

    std::printf("%s (%d tracks, %d events):\n", label, trackCount, eventCount);
    std::printf("  insert event             %9.2f us\n", insert);
    std::printf("  add active take          %9.2f us\n", takes);
    std::printf("  first update pass        %9.2f ms (result 0x%08lX); fresh memory of its %.1f MB of segments "
                "%.2f ms\n",
                fullPass, static_cast<unsigned long>(first), segmentBytes / 1048576.0, freshMemory);
    std::printf("  update pass again        %9.2f ms (%.2f us per event)\n", againPass,
                againPass * 1000 / eventCount);
    std::printf("  move event               %9.2f us\n", move);
    std::printf("  trim event with takes    %9.2f us\n", trim);
    std::printf("  move + update length     %9.2f us\n", moveAndPass);
    std::printf("  delete event (with pass) %9.2f us\n", remove);

    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 0);
    HVMEDIA::Release(media);
}

} // namespace

int main() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    Run("spread", 100, 10000);
    Run("one track", 1, 10000);
    return 0;
}
