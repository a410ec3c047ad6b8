// Loading a project into the working record and applying it back: what each part changes, which undo parts
// it saves (each once per sheet), and the preferences' defaults the record can become.
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/projprops_hooks.h"

#include "dialogs/prefs/prefs.h"
#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/videoformat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace projprops_apply_test {

std::vector<int> g_saved;
int g_begun = 0, g_ended = 0, g_marked = 0;
bool g_recording = false;

int Begin(HVPROJECT*, uint32_t operation, const wchar_t*) {
    EXPECT_EQ(operation, 170u);
    ++g_begun;
    return 1;
}
int End(HVPROJECT*, int) {
    ++g_ended;
    return 0;
}
void Mark(HVPROJECT*) {
    ++g_marked;
}
int Save(HVPROJECT*, int part, int force) {
    EXPECT_EQ(force, 1);
    g_saved.push_back(part);
    return 1;
}
bool Recording() {
    return g_recording;
}

class ProjPropsApply : public testing::Test {
protected:
    void SetUp() override {
        g_saved.clear();
        g_begun = g_ended = g_marked = 0;
        g_recording = false;
        ProjPropsHooks hooks = {};
        hooks.undoBegin = Begin;
        hooks.undoEnd = End;
        hooks.undoMarkModified = Mark;
        hooks.undoSaveProjectPart = Save;
        hooks.isRecording = Recording;
        ProjProps_SetHooks(&hooks);
        ProjProps_ClearUndoParts();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        record = std::make_unique<tHVPROJPROPSDATA>();
        std::memset(record.get(), 0, sizeof(tHVPROJPROPSDATA));
        record->target = project;
        prefsBefore = std::make_unique<tHVAPPPREFS>(g_AppPrefs);
    }
    void TearDown() override {
        HvSummary_Free(&record->summary);
        Project_Close(project, 0, 1);
        ProjProps_SetHooks(nullptr);
        g_AppPrefs = *prefsBefore;
    }
    // Sets a part pending and changed, as a page does before it calls the apply callback.
    int Apply(int part) {
        record->pending[part] = 1;
        record->changed = 1;
        return ProjProps_ApplyToProject(record.get());
    }

    HVPROJECT* project = nullptr;
    std::unique_ptr<tHVPROJPROPSDATA> record;
    std::unique_ptr<tHVAPPPREFS> prefsBefore;
};

constexpr uint32_t kTitle = HVSUMMARY_ID('I', 'N', 'A', 'M');

TEST_F(ProjPropsApply, LoadingClampsTheLfeValuesAndTheFirstTrackNumber) {
    struct Case {
        int32_t cutoff, quality, firstTrack;
        int32_t wantCutoff, wantQuality, wantFirstTrack;
    };
    const Case cases[] = {
        {10, 0, 0, 20, 0, 1},    {500, 7, 5, 240, 2, 5}, {20, 2, 99, 20, 2, 99},
        {240, 1, 1, 240, 1, 1},  {19, 3, 2, 20, 2, 2},   {241, 0, 3, 240, 0, 3},
        {-5, 0, 4, 240, 0, 4}, // a negative cutoff read as unsigned is far above the range
    };
    for (const Case& c : cases) {
        int32_t* engine = Project_GetAudioEngineOptions(project);
        engine[1] = c.cutoff;
        engine[2] = c.quality;
        project->discOption = c.firstTrack;
        ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
        EXPECT_EQ(record->lfeCutoff, c.wantCutoff) << "stored " << c.cutoff;
        EXPECT_EQ(record->lfeQuality, c.wantQuality) << "stored " << c.quality;
        EXPECT_EQ(record->firstTrackNumber, c.wantFirstTrack) << "stored " << c.firstTrack;
        HvSummary_Free(&record->summary);
    }
}

TEST_F(ProjPropsApply, LoadingTakesTheProjectsValuesAndTheCaption) {
    HvSummary_SetItem(&project->summary, kTitle, L"Holiday");
    project->tempo = 98.5;
    wcscpy(project->discImagePath, L"1234567890123");
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    EXPECT_STREQ(HvSummary_GetItemText(&record->summary, kTitle), L"Holiday");
    EXPECT_EQ(record->ruler.tempo, 98.5);
    EXPECT_STREQ(record->discCode, L"1234567890123");
    EXPECT_STREQ(record->caption, L"Project Properties");
    EXPECT_EQ(record->audio.sampleRate, project->audio.sampleRate);
    EXPECT_EQ(record->loadedAudio.sampleRate, project->audio.sampleRate);
    SIZE size{};
    Project_GetVideoFormat(project, Project_GetVideoFormatIndex(project, 0), nullptr, nullptr, &size, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(record->width, static_cast<uint32_t>(size.cx));
    EXPECT_EQ(record->hideApply, 0);
}

TEST_F(ProjPropsApply, EachPartChangesItsOwnSettingsAndSavesItsUndoPartOnce) {
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    record->width = 1280;
    record->height = 720;
    record->frameRate = 25;
    record->fieldOrder = 0;
    EXPECT_EQ(Apply(PROJPROPS_PART_VIDEO), 1);
    record->ruler.tempo = 140;
    EXPECT_EQ(Apply(PROJPROPS_PART_RULER), 1);
    // A second change of the same parts in the same sheet saves nothing more.
    record->width = 1920;
    EXPECT_EQ(Apply(PROJPROPS_PART_VIDEO), 1);
    record->ruler.tempo = 150;
    EXPECT_EQ(Apply(PROJPROPS_PART_RULER), 1);
    HvSummary_SetItem(&record->summary, kTitle, L"New title");
    EXPECT_EQ(Apply(PROJPROPS_PART_SUMMARY), 1);
    wcscpy(record->discCode, L"0000000012345");
    record->firstTrackNumber = 7;
    EXPECT_EQ(Apply(PROJPROPS_PART_AUDIOCD), 1);

    EXPECT_EQ(g_saved, (std::vector<int>{27, 23, 24})) << "prjv, prja and prjs once each; the disc has no part";
    EXPECT_TRUE(record->applied);
    EXPECT_FALSE(record->changed);
    SIZE size{};
    const int index = Project_GetVideoFormatIndex(project, 0);
    const double rate = Project_GetVideoFormat(project, index, nullptr, nullptr, &size, nullptr, nullptr, nullptr,
                                               nullptr, nullptr);
    EXPECT_EQ(size.cx, 1920);
    EXPECT_EQ(size.cy, 720);
    EXPECT_EQ(rate, 25.0);
    EXPECT_EQ(project->rulerFrameRate, 25.0) << "the ruler follows the project's frame rate";
    EXPECT_EQ(project->tempo, 150.0);
    EXPECT_STREQ(HvSummary_GetItemText(&project->summary, kTitle), L"New title");
    EXPECT_STREQ(project->discImagePath, L"0000000012345");
    EXPECT_EQ(project->discOption, 7);
}

TEST_F(ProjPropsApply, NothingChangedCostsNothingAndNoPendingPartAnswersZero) {
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    // Neither changed nor applied: no work, the pending flag stays.
    record->pending[PROJPROPS_PART_VIDEO] = 1;
    EXPECT_EQ(ProjProps_ApplyToProject(record.get()), 1);
    EXPECT_EQ(record->pending[PROJPROPS_PART_VIDEO], 1);
    // Changed but the values are the project's own: the part clears, nothing is saved or applied.
    EXPECT_EQ(Apply(PROJPROPS_PART_VIDEO), 1);
    EXPECT_EQ(Apply(PROJPROPS_PART_RULER), 1);
    EXPECT_EQ(Apply(PROJPROPS_PART_SUMMARY), 1);
    EXPECT_TRUE(g_saved.empty());
    EXPECT_FALSE(record->applied);
    record->changed = 1;
    EXPECT_EQ(ProjProps_ApplyToProject(record.get()), 0) << "no part was pending";
}

TEST_F(ProjPropsApply, TheAudioPartSavesTheMixerLevelsOnceAndSetsTheFormat) {
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    record->audio.sampleRate = 44100;
    EXPECT_EQ(Apply(PROJPROPS_PART_AUDIO), 1);
    record->audio.bitDepth = 24;
    record->resampleQuality = record->resampleQuality == 2 ? 1 : 2;
    record->lfeCutoff = 120;
    EXPECT_EQ(Apply(PROJPROPS_PART_AUDIO), 1);
    EXPECT_EQ(g_saved, (std::vector<int>{26, 23})) << "prml before the first format change, prja for the rest";
    EXPECT_EQ(project->audio.sampleRate, 44100);
    EXPECT_EQ(project->audio.bitDepth, 24);
    EXPECT_EQ(Project_GetResampleQuality(project), record->resampleQuality);
    EXPECT_EQ(Project_GetAudioEngineOptions(project)[1], 120);
}

TEST_F(ProjPropsApply, SavingAsDefaultsFillsTheNewProjectPreferencesAndCutsLongTexts) {
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    const std::wstring longTitle(200, L't');
    HvSummary_SetItem(&record->summary, kTitle, longTitle.c_str());
    record->width = 1440;
    record->height = 1080;
    record->frameRate = 50;
    record->ruler.tempo = 133;
    record->ruler.timeSignature = (3u << 16) | 8u;
    record->audio.sampleRate = 96000;
    wcscpy(g_AppPrefs.summaryArtist, L"kept");
    ASSERT_EQ(ProjProps_SaveAsDefaults(record.get()), 1);
    EXPECT_EQ(std::wstring(g_AppPrefs.summaryTitle), longTitle.substr(0, 127));
    EXPECT_STREQ(g_AppPrefs.summaryArtist, L"kept") << "an item the record does not hold is left alone";
    EXPECT_EQ(g_AppPrefs.defVidRenderWidth, 1440);
    EXPECT_EQ(g_AppPrefs.defVidRenderHeight, 1080);
    EXPECT_EQ(g_AppPrefs.defaultFrameRate, 50.0);
    EXPECT_EQ(g_AppPrefs.defaultTempo, 133.0);
    EXPECT_EQ(g_AppPrefs.defaultTimeSignature, (3u << 16) | 8u);
    EXPECT_EQ(g_AppPrefs.pref10114, 96000u);
    EXPECT_EQ(g_AppPrefs.pref10296, 1);
}

TEST_F(ProjPropsApply, TheSheetIsRefusedWhileTheTransportRecords) {
    g_recording = true;
    EXPECT_EQ(ProjProps_ShowDialog(nullptr, 0, ProjProps_LoadFromProject, ProjProps_ApplyToProject,
                                   ProjProps_SaveAsDefaults, project),
              0);
    EXPECT_EQ(g_begun, 0);
}

} // namespace projprops_apply_test

namespace projprops_apply_test {

// The Internal page's parts: paths compare without case; a differing path is remembered for its kind and a
// differing folder name set, under one "prjf" undo part; the paths-only part leaves the names alone.
TEST_F(ProjPropsApply, TheFolderPartsRememberDifferingPathsAndNamesUnderOneUndoPart) {
    ASSERT_EQ(ProjProps_LoadFromProject(record.get()), 1);
    wchar_t* render = ProjProps_FolderField(record.get(), 3);
    ASSERT_EQ(render, record->szRenderPath);
    ASSERT_EQ(ProjProps_FolderNameField(record.get(), 4), record->szRenderFolderName);
    EXPECT_EQ(ProjProps_FolderField(record.get(), 22), nullptr);
    EXPECT_EQ(ProjProps_FolderNameField(record.get(), 8), nullptr);

    // The same paths in other letter case and the same names: nothing to do.
    for (wchar_t* c = render; *c; ++c) *c = static_cast<wchar_t>(towupper(*c));
    EXPECT_EQ(Apply(PROJPROPS_PART_FOLDERS), 1);
    EXPECT_TRUE(g_saved.empty());
    EXPECT_FALSE(record->applied);

    // The paths-only part does not look at the names.
    wcscpy(record->szRenderFolderName, L"Exports");
    EXPECT_EQ(Apply(PROJPROPS_PART_FOLDERPATHS), 1);
    EXPECT_TRUE(g_saved.empty());
    EXPECT_STREQ(project->folders.names[4], L"");

    wcscpy(render, L"D:\\Exports\\");
    EXPECT_EQ(Apply(PROJPROPS_PART_FOLDERS), 1);
    EXPECT_STREQ(project->folders.paths[3], L"D:\\Exports\\");
    EXPECT_STREQ(project->folders.names[4], L"Exports");
    EXPECT_TRUE(record->applied);
    EXPECT_EQ(record->pending[PROJPROPS_PART_FOLDERS], 0);
    wcscpy(record->szCapturePath, L"D:\\Capture\\");
    EXPECT_EQ(Apply(PROJPROPS_PART_FOLDERPATHS), 1);
    EXPECT_STREQ(project->folders.paths[8], L"D:\\Capture\\");
    EXPECT_EQ(g_saved, (std::vector<int>{31})) << "the folders part is saved once per sheet";
}

} // namespace projprops_apply_test
