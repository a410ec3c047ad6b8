#include "dialogs/open/openlist.h"

#include "media/mpool/tests/wav_writer.h"
#include "project/events.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/currentproject.h"
#include "shell/openservices.h"
#include "timeline/trackview.h"

#include <gtest/gtest.h>

#include "hvcore/hverror.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace openfiles_test {

// A current project in the main timeline view, with the shell's undo bracket.
class OpenFiles : public testing::Test {
protected:
    void SetUp() override {
        Shell_InstallOpenHooks();
        folder = TestFolder(L"openfiles");
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        view = TrackView_Create(project);
        TrackView_SetMain(view);
    }
    void TearDown() override {
        TrackView_SetMain(nullptr);
        TrackView_Destroy(view);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
    }
    std::wstring Wav(const wchar_t* name, int channels = 2) {
        std::wstring path = folder + name;
        WriteBytes(path, MakeToneWav(48000, channels, 4800));
        return path;
    }
    int Events() const {
        int n = 0;
        for (int t = 0; t < Project_GetTrackCount(project); ++t) n += Track_GetEventCount(Project_GetTrack(project, t));
        return n;
    }
    int Steps() const { return UndoLog_GetRecordCount(Project_GetUndoLog(project)); }
    HRESULT Open(std::initializer_list<std::wstring> paths) {
        tHVLIST* list = nullptr;
        for (const std::wstring& p : paths)
            OpenList_AddFile(&list, p.c_str(), 0, 0, 0, 0, -1, 0, -1, OPENKIND_NONE, 0, 0, 0);
        HRESULT hr = OpenList_OpenFiles(list, 0, 0, 0, 0, 0);
        OpenList_Free(&list);
        return hr;
    }

    std::wstring folder;
    HVPROJECT* project = nullptr;
    CHvTrackView* view = nullptr;
};

TEST_F(OpenFiles, AMediaFileBecomesAnEventWithItsTakeAtTheCursor) {
    view->cursor = 30000000;
    const std::wstring wav = Wav(L"one.wav");
    ASSERT_EQ(OpenList_OpenFile(wav.c_str(), 0, -1, 0), S_OK);
    ASSERT_EQ(Events(), 1);
    HVEVENT* event = nullptr;
    for (int t = 0; t < Project_GetTrackCount(project) && !event; ++t)
        if (Track_GetEventCount(Project_GetTrack(project, t))) event = Track_GetEvent(Project_GetTrack(project, t), 0);
    EXPECT_EQ(event->track->mediaType, 2);
    EXPECT_EQ(event->start, 30000000);
    EXPECT_EQ(event->length, 1000000);
    HVTAKE* take = Event_GetTake(event, -1);
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(lstrcmpiW(take->media->path, wav.c_str()), 0);
    EXPECT_EQ(view->cursor, 31000000) << "the cursor moves to the end of what was placed";
    EXPECT_EQ(Steps(), 1) << "the pass is one undo step";
}

TEST_F(OpenFiles, MediaOfOnePassFormOneUndoStepAlsoWhenOneFails) {
    ASSERT_EQ(Open({Wav(L"a.wav"), Wav(L"b.wav"), Wav(L"c.wav")}), S_OK);
    EXPECT_EQ(Events(), 3);
    EXPECT_EQ(Steps(), 1);
    EXPECT_LT(Open({Wav(L"d.wav"), Wav(L"e.wav"), folder + L"gone.wav"}), 0);
    EXPECT_EQ(Events(), 5);
    EXPECT_EQ(Steps(), 2) << "the third entry failed, the step of the first two still ends";
    EXPECT_LT(Open({folder + L"gone1.wav", folder + L"gone2.wav"}), 0);
    EXPECT_EQ(Steps(), 2) << "no step when nothing opened";
}

TEST_F(OpenFiles, AFileWithoutAReaderIsNotOpenedAndNamed) {
    const std::wstring text = folder + L"notes.txt";
    WriteBytes(text, std::vector<uint8_t>{'h', 'i', ' ', 'y', 'o', 'u', '\r', '\n'});
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(OpenList_OpenFile(text.c_str(), 0, -1, 0), HV_E_OPENLIST_NOTOPENED);
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 1);
    wchar_t line[512];
    HvErrorHandler_DetailsGetString(0, nullptr, line, 512);
    EXPECT_NE(std::wstring(line).find(text), std::wstring::npos) << "the detail names the file";
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(Events(), 0);
}

} // namespace openfiles_test
