// Shared set-up of the model's tests: a current project on the test's (UI) thread and media with streams.
#pragma once
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/takes.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "project/currentproject.h"

#include <gtest/gtest.h>

#include <vector>

namespace modeltest {

constexpr int64_t kSecond = 10000000;

// Events of a track in list order.
inline std::vector<HVEVENT*> EventsOf(const HVTRACK* track) {
    std::vector<HVEVENT*> out;
    for (int i = 0; i < Track_GetEventCount(track); ++i) out.push_back(Track_GetEvent(track, i));
    return out;
}

// True when the track's events are sorted: ascending start, equal starts longer first.
inline bool IsSorted(const HVTRACK* track) {
    auto events = EventsOf(track);
    for (size_t i = 1; i < events.size(); ++i) {
        const HVEVENT* a = events[i - 1];
        const HVEVENT* b = events[i];
        if (a->start > b->start || (a->start == b->start && a->length < b->length)) return false;
    }
    return true;
}

class ProjectTest : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        // Start every test from quiet update words.
        for (int i = 0; i < 4; ++i) __atomic_store_n(HvApp_GetUpdateWord(i), 0u, __ATOMIC_RELAXED);
    }
    void TearDown() override {
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        for (HVMEDIA* media : media_) HVMEDIA::Release(media);
    }

    HVTRACK* AddTrack(int type, int index = -1, const wchar_t* name = nullptr) {
        HVTRACK* track = nullptr;
        EXPECT_EQ(Project_InsertTrack(&track, project, type, index, name, 0), S_OK);
        return track;
    }

    // A media of the given length with one stream of the type (a video stream at 30 fps, or stereo 48 kHz
    // audio), pooled like an opened file: in the program-wide pool and in the project's pool.
    HVMEDIA* MakeMedia(const wchar_t* path, int type, int64_t length, double frameRate = 30.0) {
        HVMEDIA* media = HVMEDIA::Create(path);
        // Stands for a file that opened: the model's tests need no reader behind it.
        media->flags &= ~MEDIAF_OFFLINE;
        HVMEDIASTREAM* stream = HVMEDIA::AddStream(media, type);
        stream->length = length;
        if (type == 2) {
            stream->channels = 2;
            stream->sampleRate = 48000;
            stream->sampleCount = length * 48000 / kSecond;
        } else {
            stream->frameRate = frameRate;
            stream->hasVideoFormat = 1;
            stream->width = 1920;
            stream->height = 1080;
            stream->pixelAspect = 1.0;
        }
        MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
        MediaPool_InsertMedia(&project->mediaPool, media);
        media_.push_back(media);
        return media;
    }

    HVEVENT* AddEvent(HVTRACK* track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
        return event;
    }

    // An event with an active take on media of the given length.
    HVEVENT* AddEventWithMedia(HVTRACK* track, int64_t start, int64_t length, HVMEDIA* media,
                               int64_t offset = 0) {
        HVEVENT* event = AddEvent(track, start, length);
        HVTAKE templ{};
        templ.offset = offset;
        templ.length = length;
        EXPECT_EQ(Project_AddTake(project, event, media, &templ, 1, 1), S_OK);
        return event;
    }

    uint32_t ProjectWord() const {
        return __atomic_load_n(HvApp_GetUpdateWord(HVUPDATE_PROJECT), __ATOMIC_RELAXED);
    }
    void ClearWords() {
        for (int i = 0; i < 4; ++i) __atomic_store_n(HvApp_GetUpdateWord(i), 0u, __ATOMIC_RELAXED);
    }

    HVPROJECT* project = nullptr;

private:
    std::vector<HVMEDIA*> media_;
};

} // namespace modeltest
