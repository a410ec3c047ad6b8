// A project of four audio tracks with the main timeline view and its track list, for the tests of the track
// list that need no real input.
#pragma once
#include "timeline/tracklist/trackheader.h"
#include "timeline/tracklist/tracklist.h"

#include "shell/maintimeline.h"
#include "shell/services/appflags.h"

#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tracklist_project {

class TrackListProject : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        settings_ = *TrackList_Settings();
        Shell_InstallTimelineServices();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        view = std::make_unique<CHvTrackView>();
        MainTrackView_Init(view.get(), nullptr, project);
        ASSERT_EQ(TrackList_CreateOrDestroy(view.get(), &view->paneRecords[TVPANE_TRACKLIST], 0), 1);
        for (int i = 0; i < 4; ++i) AddTrack(2);
    }
    void TearDown() override {
        TrackList_CreateOrDestroy(view.get(), &view->paneRecords[TVPANE_TRACKLIST], 1);
        TrackView_Release(view.get());
        TrackView_SetMain(nullptr);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        *TrackList_Settings() = settings_;
        TrackList_SetLevelSource(nullptr);
        Shell_InstallTimelineServices();
    }
    HVTRACK* AddTrack(int kind) {
        HVTRACK* track = nullptr;
        EXPECT_EQ(Project_InsertTrack(&track, project, kind, -1, nullptr, 0), S_OK);
        return track;
    }
    HVTRACK* Track(int i) { return Project_GetTrack(project, i); }
    bool Selected(int i) { return (Track(i)->flags & TLTRACK_SELECTED) != 0; }
    std::vector<int> SelectedSet() {
        std::vector<int> out;
        for (int i = 0; i < Project_GetTrackCount(project); ++i)
            if (Selected(i)) out.push_back(i);
        return out;
    }
    void Undo() { EditHistory_RunCommand(32159, 1); }
    void Redo() { EditHistory_RunCommand(32160, 1); }

    HVPROJECT* project = nullptr;
    std::unique_ptr<CHvTrackView> view;

private:
    TrackListSettings settings_;
};

} // namespace tracklist_project
