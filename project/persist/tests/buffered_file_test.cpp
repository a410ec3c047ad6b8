#include "project/events.h"
#include "project/persist/project_file.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"

#include "test_support.h"

#include "hvcore/hvfilebuf.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace ptest;

constexpr int64_t kSecond = 10000000;

// Saving and opening go through a buffer on the file handle. These cases hold a smaller buffer on the handle
// first (the writer and reader then keep it), so that records straddle its end, size patches reach back into
// bytes already flushed and chunk headers are split across refills.
class BufferedFile : public testing::Test {
protected:
    static void Fill(FakeProject& project) {
        project.SetPath(L"C:\\b.crp");
        HVPROJECT* p = project.handle();
        for (int t = 0; t < 4; ++t) {
            HVTRACK* track = nullptr;
            ASSERT_EQ(
                Project_InsertTrack(&track, p, t % 2 ? 3 : 2, -1, (L"T" + std::to_wstring(t)).c_str(), 0),
                S_OK);
            for (int e = 0; e < 15; ++e) {
                HVEVENT* event = nullptr;
                ASSERT_EQ(Project_AddEventToTrack(&event, p, track, int64_t(e) * 2 * kSecond, kSecond), S_OK);
                Event_SetName(p, track, event, std::wstring(static_cast<size_t>(e % 7), L'n').c_str());
            }
        }
    }
    static HRESULT Save(FakeProject& project, HANDLE file) {
        IHvFileStream* stream = new IHvFileStream(file);
        FakeTask task;
        HRESULT hr = ProjectFile_Write(file, stream, project.handle(), 0, task.handle());
        stream->Release();
        return hr;
    }
    static HRESULT Open(HANDLE file, FakeProject& project) {
        IHvFileStream* stream = new IHvFileStream(file);
        FakeTask task;
        HRESULT hr = ProjectFile_Read(file, stream, project.handle(), 0, task.handle(), L"C:\\b.crp", nullptr,
                                      nullptr, FALSE);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

TEST_F(BufferedFile, AnyBufferSizeSavesAndOpensTheSameFile) {
    FakeProject saved;
    Fill(saved);
    ScratchFile reference(L"reference.crp");
    ASSERT_EQ(Save(saved, reference.handle()), S_OK);
    const Bytes expected = reference.Contents();
    EXPECT_EQ(reference.Position(), expected.size()) << "the handle is left where the writer ended";
    ASSERT_GT(expected.size(), 4096u);

    for (uint32_t capacity : {7u, 24u, 40u, 100u, 4096u}) {
        ScratchFile file(L"buffered.crp");
        ASSERT_EQ(HvFileBuf_Attach(file.handle(), capacity), S_OK);
        ASSERT_EQ(Save(saved, file.handle()), S_OK) << capacity;
        ASSERT_EQ(HvFileBuf_Detach(file.handle()), S_OK) << capacity;
        EXPECT_EQ(file.Contents(), expected) << capacity;

        FakeProject opened;
        ASSERT_EQ(HvFileBuf_Attach(file.handle(), capacity), S_OK);
        ASSERT_EQ(Open(file.handle(), opened), S_OK) << capacity;
        ASSERT_EQ(HvFileBuf_Detach(file.handle()), S_OK);
        ASSERT_EQ(Project_GetTrackCount(opened.handle()), 4) << capacity;
        for (int t = 0; t < 4; ++t) {
            HVTRACK* a = Project_GetTrack(saved.handle(), t);
            HVTRACK* b = Project_GetTrack(opened.handle(), t);
            ASSERT_EQ(Track_GetEventCount(b), Track_GetEventCount(a)) << capacity;
            for (int e = 0; e < Track_GetEventCount(a); ++e)
                EXPECT_EQ(Track_GetEvent(b, e)->start, Track_GetEvent(a, e)->start) << capacity;
        }
    }
}

TEST_F(BufferedFile, ASaveThatCannotReachTheDiskFails) {
    FakeProject saved;
    Fill(saved);
    const std::wstring path = ScratchPath(L"readonly.crp");
    WriteWholeFile(path, Bytes{1, 2, 3});
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // With the whole file in the default buffer the failure shows only when it is written out; with a small
    // buffer it shows on the way. Either way the save fails.
    EXPECT_EQ(Save(saved, file), HV_E_WRITE);
    ASSERT_EQ(HvFileBuf_Attach(file, 64), S_OK);
    EXPECT_TRUE(FAILED(Save(saved, file)));
    EXPECT_EQ(HvFileBuf_Detach(file), HV_E_WRITE);
    CloseHandle(file);
    EXPECT_EQ(ReadWholeFile(path), (Bytes{1, 2, 3}));
    DeleteFileW(path.c_str());
}

} // namespace
