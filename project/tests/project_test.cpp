#include "fixture.h"

#include "audio/transport.h"
#include "hvcore/hvfolder.h"
#include "project/videoformat.h"
#include "platform/quillet/quilletfiles.h"

using namespace modeltest;

namespace {

class ProjectRecord : public ProjectTest {};

TEST_F(ProjectRecord, NewProjectIsEmptyUntitledWithItsVideoBusOutsideTheTrackList) {
    EXPECT_EQ(project->dirtyWordPtr, HvApp_GetUpdateWord(HVUPDATE_PROJECT)) << "current project";
    EXPECT_EQ(Project_GetTrackCount(project), 0);
    EXPECT_EQ(project->deletedTracks->nItems, 0);
    EXPECT_EQ(project->markerList->nItems, 0);
    EXPECT_EQ(project->commandMarkerList->nItems, 0);
    EXPECT_EQ(project->cdMarkerList->nItems, 0);
    EXPECT_EQ(project->length, 0);
    EXPECT_EQ(project->untitled, 1);
    EXPECT_STREQ(project->title, L"Untitled");
    EXPECT_EQ(Project_GetVideoFormatCount(project, 0), Transport_GetVideoOutputCount());
    ASSERT_NE(project->videoBus, nullptr);
    EXPECT_EQ(project->videoBus->mediaType, 3);
    EXPECT_STREQ(project->videoBus->name, L"Video Bus");
    EXPECT_EQ(project->videoBus->displayNumber, HVTRACK_NO_NUMBER);
    EXPECT_EQ(project->videoBus->index, HVTRACK_NO_NUMBER);
    EXPECT_EQ(HvList_FindItemRange(project->trackList, &project->videoBus, 0, -1), -1);
    EXPECT_EQ(project->editLock.ownerThread, GetCurrentThreadId());
    EXPECT_EQ(project->editLock.tryCount, 10000);
    EXPECT_EQ(project->editLock.waitStepMs, 10);
    EXPECT_EQ(project->discOption, 1);
    EXPECT_EQ(project->settingsVersion, 0xC0000u);
    EXPECT_EQ(project->trimPreview.eventA, -1);
    EXPECT_EQ(project->trimPreview.eventB, -1);
    EXPECT_EQ(project->videoBusOwner, 73);
    EXPECT_EQ(project->undoStamp.Get(), -1);
    EXPECT_EQ(project->tempoMap.ticksPerQuarter, 24576u);
    EXPECT_STREQ(project->rootMediaBin ? L"Media Bins" : L"", L"Media Bins");
    EXPECT_NE(project->undoLog, nullptr);
}

TEST(ProjectCreation, MarksTheFirstUpdateWordAndOneVideoFormatPerOutput) {
    __atomic_store_n(HvApp_GetUpdateWord(HVUPDATE_FIRST), 0u, __ATOMIC_RELAXED);
    Transport_SetVideoOutputCount(2);
    HVPROJECT* project = Project_Create(1, 0);
    Transport_SetVideoOutputCount(1);
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(*HvApp_GetUpdateWord(HVUPDATE_FIRST) & HVUPD1_PROJECTCREATED);
    EXPECT_EQ(Project_GetVideoFormatCount(project, 0), 2);
    EXPECT_EQ(project->dirtyWordPtr, &project->ownDirtyWord) << "not current";
    project->ownDirtyWord = 0;
    Project_SetDirty(project, HVDIRTY_TRACKLIST);
    EXPECT_EQ(project->ownDirtyWord, HVDIRTY_TRACKLIST);
    EXPECT_EQ(Project_Close(project, 0, 0), 0);
}

TEST(ProjectCreation, BecomingCurrentMovesTheDirtyWordAndCopiesTheRulerBlock) {
    HVPROJECT* a = Project_Create(1, 0);
    HVPROJECT* b = Project_Create(1, 0);
    a->timeFormat = 7;
    a->rulerFrameRate = 30.0;
    a->audio.sampleRate = 44100;
    App_SetCurrentProject(a);
    EXPECT_EQ(a->dirtyWordPtr, HvApp_GetUpdateWord(HVUPDATE_PROJECT));
    EXPECT_EQ(a->timeFormatSampleRate, 44100);
    EXPECT_EQ(HvApp_GetTimeDisplaySettings()->format, 7);
    EXPECT_EQ(HvApp_GetTimeDisplaySettings()->sampleRate, 44100);
    EXPECT_EQ(HvApp_GetTimeDisplaySettings()->frameRate, 30.0);
    App_SetCurrentProject(b);
    EXPECT_EQ(a->dirtyWordPtr, &a->ownDirtyWord);
    EXPECT_EQ(b->dirtyWordPtr, HvApp_GetUpdateWord(HVUPDATE_PROJECT));
    EXPECT_EQ(App_GetCurrentProject(), b);
    App_SetCurrentProject(nullptr);
    Project_Close(a, 0, 0);
    Project_Close(b, 0, 0);
}

TEST(ProjectCreation, TheLoadingThreadSeesTheLoadingProject) {
    HVPROJECT* current = Project_Create(1, 0);
    HVPROJECT* loading = Project_Create(1, 0);
    App_SetCurrentProject(current);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    struct Args {
        HVPROJECT* seen;
        HANDLE go;
    } args{nullptr, CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            WaitForSingleObject(a->go, INFINITE);
            a->seen = App_GetCurrentProject();
            return 0;
        },
        &args, 0, nullptr);
    App_SetLoadingProject(loading, GetThreadId(thread));
    EXPECT_EQ(App_GetCurrentProject(), current) << "other threads still see the current project";
    SetEvent(args.go);
    WaitForSingleObject(thread, INFINITE);
    EXPECT_EQ(args.seen, loading);
    App_SetLoadingProject(nullptr, 0);
    App_SetCurrentProject(nullptr);
    CloseHandle(thread);
    CloseHandle(args.go);
    CloseHandle(done);
    Project_Close(current, 0, 0);
    Project_Close(loading, 0, 0);
}

TEST(ProjectCreation, ClosingWithoutPurgeLeavesTheGlobalPoolAlone) {
    HVMEDIA* media = HVMEDIA::Create(L"C:\\media\\unused.wav");
    MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
    HVPROJECT* project = Project_Create(1, 0);
    Project_Close(project, 0, 0);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), 0) << "still cached";
    HVPROJECT* second = Project_Create(1, 0);
    Project_Close(second, 0, 1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(MediaPool_GetGlobal(), media), -1) << "purged";
    HVMEDIA::Release(media);
}

TEST(ProjectCreation, ClosingDropsTheProjectFromTheCrashReportFiles) {
    HVPROJECT* project = Project_Create(1, 0);
    wcscpy(project->title, L"C:\\projects\\closing.crp");
    project->untitled = 0;
    Quillet_AddFile(L"C:\\projects\\other.crp");
    Quillet_AddFile(L"c:\\PROJECTS\\closing.crp");
    Project_Close(project, 0, 0);
    EXPECT_FALSE(Quillet_HasFile(L"C:\\projects\\closing.crp"));
    EXPECT_TRUE(Quillet_HasFile(L"C:\\projects\\other.crp"));
    Quillet_RemoveFile(L"C:\\projects\\other.crp");
}

TEST(ProjectCreation, NestedProjectsCountAndNeverReservePoolMemory) {
    HVPROJECT* nested = Project_Create(0, 2);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(Project_GetNestingDepth(nested), 2);
    HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(nested, 0, 0);
    EXPECT_EQ(format->reservedWidth, 0);
    EXPECT_EQ(format->desc.derivedWidth, format->desc.width);
    Project_UnlockVideoFormat(nested, format, 0, 0);
    nested->optionFlags = HVPROJOPT_MODIFIED;
    EXPECT_EQ(Project_IsModified(nested), 0);
    Project_Close(nested, 0, 0);
}

TEST(ProjectCreation, BinHolderHoldsOnlyItsRootBin) {
    HVPROJECT* holder = Project_CreateBinHolder(L"Import bins tmp 1");
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder->title, L"Import bins tmp 1");
    ASSERT_NE(holder->rootMediaBin, nullptr);
    EXPECT_EQ(holder->trackList, nullptr);
    EXPECT_EQ(holder->editLock.tryCount, 10000);
    EXPECT_EQ(holder->dirtyWordPtr, &holder->ownDirtyWord);
    Project_DestroyBinHolder(holder);
}

TEST_F(ProjectRecord, CloseFreesTracksEventsAndTakesAndReleasesTheirMedia) {
    HVMEDIA* media = MakeMedia(L"C:\\media\\close.wav", 2, 10 * kSecond);
    HVTRACK* track = AddTrack(2);
    AddEventWithMedia(track, 0, kSecond, media);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&project->mediaPool, media), 1);
    HVTRACK* gone = AddTrack(3);
    EXPECT_EQ(Project_DeleteTrack(project, gone, 0), S_OK);
    // TearDown closes the project; the media object must survive only through its creator's reference.
}

} // namespace
