#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_file_save.h"

#include "test_support.h"

#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

namespace {

using namespace ptest;
using namespace projectfile;

const GUID kFileUnknownChunk = {0x0BADF00D, 0x1111, 0x2222, {1, 1, 2, 2, 3, 3, 4, 4}};
const GUID kFileUnknownList = {0x0DDBA11, 0x3333, 0x4444, {5, 5, 6, 6, 7, 7, 8, 8}};
const wchar_t kSavedPath[] = L"C:\\Users\\a\\Projects\\Song\\song.crp";
const wchar_t kOpenedPath[] = L"E:\\Backup\\Song\\song.crp";

// What a new project writes: the header and the lists that are written even when empty.
Bytes EmptyProjectFile(const wchar_t* path, HVPROJECT* project) {
    return ProjectFileOf(path, project);
}

const std::vector<int> kWriteProgress = {0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100};

class ProjectFileTest : public testing::Test {
protected:
    HRESULT Write(FakeProject& project, ScratchFile& file, int mode = 0, FakeTask* task = nullptr) {
        FakeTask own;
        IHvFileStream* stream = new IHvFileStream(file.handle());
        HRESULT hr =
            ProjectFile_Write(file.handle(), stream, project.handle(), mode, (task ? task : &own)->handle());
        stream->Release();
        return hr;
    }
    HRESULT Read(const Bytes& bytes, FakeProject& project, FakeTask* task = nullptr,
                 const wchar_t* path = kOpenedPath, BOOL skipMedia = FALSE, DWORD* formatWord = nullptr) {
        ScratchFile file(L"read.crp");
        file.Store(bytes);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        int dropped = 0;
        HRESULT hr = ProjectFile_Read(file.handle(), stream, project.handle(), 0,
                                      task ? task->handle() : nullptr, path, &dropped, formatWord, skipMedia);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

TEST_F(ProjectFileTest, WriterEmitsFileIdThenHeaderChunk) {
    FakeProject project;
    project.SetPath(kSavedPath);
    ScratchFile file(L"write.crp");
    ASSERT_EQ(Write(project, file), S_OK);
    // The lists whose writers are not part of the program yet are left out; the header record comes first.
    Bytes expected = EmptyProjectFile(kSavedPath, project.handle());
    EXPECT_EQ(file.Contents(), expected);
    EXPECT_EQ(Shell().progress, kWriteProgress);

    // Byte by byte: the Wave64 riff id, the size of everything, the project file id, the header chunk.
    Bytes b = file.Contents();
    const uint8_t riff[16] = {0x72, 0x69, 0x66, 0x66, 0x2E, 0x91, 0xCF, 0x11,
                              0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    const uint8_t id[16] = {0xEF, 0x29, 0xC4, 0x46, 0x4A, 0x90, 0xD2, 0x11,
                            0x87, 0x22, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    const uint8_t header[16] = {0x5A, 0x2D, 0x8F, 0xB2, 0x0F, 0x23, 0xD2, 0x11,
                                0x86, 0xAF, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    ASSERT_GE(b.size(), 72u);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 16), Bytes(riff, riff + 16));
    EXPECT_EQ(Get64(b, 16), b.size());
    EXPECT_EQ(Bytes(b.begin() + 24, b.begin() + 40), Bytes(id, id + 16));
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 56), Bytes(header, header + 16));
    EXPECT_EQ(Get64(b, 56), 24u + 136u + 2 * std::wcslen(kSavedPath));
    EXPECT_EQ(b[64], 136);
    EXPECT_EQ(b.size() % 8, 0u);
}

TEST_F(ProjectFileTest, WriterAcceptsModes014Only) {
    for (int mode : {0, 1, 4, 2, 3, 5, -1}) {
        FakeProject project;
        ScratchFile file(L"mode.crp");
        HRESULT expected = mode == 0 || mode == 1 || mode == 4 ? S_OK : E_INVALIDARG;
        EXPECT_EQ(Write(project, file, mode), expected) << mode;
    }
}

TEST_F(ProjectFileTest, CancelledSaveLeavesNoCompletedHeader) {
    for (int at : {0, 6, 40, 93}) {
        FakeProject project;
        FakeTask task;
        task.cancelAtProgress = at;
        ScratchFile file(L"cancel.crp");
        Shell().progress.clear();
        EXPECT_EQ(Write(project, file, 0, &task), HV_E_CANCELLED) << at;
        EXPECT_EQ(Shell().progress.back(), at);
        Bytes b = file.Contents();
        if (at == 0) {
            EXPECT_TRUE(b.empty());
        } else {
            ASSERT_GE(b.size(), 40u);
            EXPECT_EQ(Get64(b, 16), 40u) << "the outer size still says: nothing completed";
        }
    }
    // Cancelled at the very end: the file is whole, the answer is still "cancelled".
    FakeProject project;
    FakeTask task;
    task.cancelAtProgress = 100;
    ScratchFile file(L"cancel.crp");
    EXPECT_EQ(Write(project, file, 0, &task), HV_E_CANCELLED);
    EXPECT_EQ(Get64(file.Contents(), 16), file.Contents().size());
}

TEST_F(ProjectFileTest, ReadsBackWhatItWrote) {
    FakeProject saved;
    saved.SetPath(kSavedPath);
    ScratchFile file(L"roundtrip.crp");
    ASSERT_EQ(Write(saved, file), S_OK);

    FakeProject opened;
    FakeTask task;
    DWORD formatWord = 1;
    Shell().progress.clear();
    ASSERT_EQ(Read(file.Contents(), opened, &task, kOpenedPath, FALSE, &formatWord), S_OK);
    EXPECT_EQ(formatWord, kCurrentFormatWord);
    EXPECT_EQ(opened.Path(), kOpenedPath) << "the header path is replaced by the opening path";
    EXPECT_FALSE(opened.kind2);
    EXPECT_FALSE(opened.kind3);
    EXPECT_EQ(Shell().progress.front(), 0);
    EXPECT_EQ(Shell().progress.back(), 100);
}

TEST_F(ProjectFileTest, ListsInAnyOrderAndUnknownChunksAreWalked) {
    Bytes file = File(kFileIdKind1, {
                                        Chunk(kFileUnknownChunk, Bytes(13, 0xAB)),
                                        List(kTrackList, {Chunk(kFileUnknownChunk, Bytes(5, 1))}),
                                        List(kFileUnknownList, {Chunk(kFileUnknownChunk, Bytes(40, 2))}),
                                        HeaderChunk(kSavedPath),
                                        List(kMediaList, {Chunk(kFileUnknownChunk, Bytes(3, 3))}),
                                        List(kTrackList, {}),
                                        Chunk(kFileUnknownChunk, Bytes(1, 4)),
                                    });
    FakeProject project;
    FakeTask task;
    ASSERT_EQ(Read(file, project, &task), S_OK);
    EXPECT_EQ(project.Path(), kOpenedPath);
    EXPECT_EQ(project.OldBase(), L"C:\\Users\\a\\Projects\\") << "the media list settled the base folders";
    EXPECT_EQ(project.NewBase(), L"E:\\Backup\\");
    EXPECT_EQ(Shell().progress.back(), 100);
}

TEST_F(ProjectFileTest, MediaBaseFoldersFollowTheOpeningPath) {
    struct Case {
        const wchar_t* stored;
        const wchar_t* opened;
        BOOL skipMedia;
        const wchar_t* oldBase;
        const wchar_t* newBase;
    };
    const Case cases[] = {
        {kSavedPath, kOpenedPath, FALSE, L"C:\\Users\\a\\Projects\\", L"E:\\Backup\\"},
        {L"C:\\Work\\song.crp", L"c:\\WORK\\SONG.CRP", FALSE, L"", L""},
        {L"C:\\Work\\song.crp", L"D:\\Work\\other.crp", FALSE, L"C:\\", L"D:\\"},
        {kSavedPath, kOpenedPath, TRUE, L"unset", L"unset"},
    };
    for (const Case& c : cases) {
        Bytes file = File(kFileIdKind1, {HeaderChunk(c.stored), List(kMediaList, {})});
        FakeProject project;
        ASSERT_EQ(Read(file, project, nullptr, c.opened, c.skipMedia), S_OK);
        EXPECT_EQ(project.OldBase(), c.oldBase) << c.stored << " -> " << c.opened;
        EXPECT_EQ(project.NewBase(), c.newBase);
    }
    // Without a media list nothing touches the base folders.
    FakeProject project;
    ASSERT_EQ(Read(File(kFileIdKind1, {HeaderChunk(kSavedPath)}), project), S_OK);
    EXPECT_EQ(project.OldBase(), L"unset");
}

TEST_F(ProjectFileTest, OtherFileFamiliesAreReadAndRemembered) {
    struct Case {
        GUID id;
        int kind;
    };
    for (Case c :
         {Case{kFileIdKind1, 1}, Case{kFileIdKind2a, 2}, Case{kFileIdKind2b, 2}, Case{kFileIdKind3, 3}}) {
        FakeProject project;
        ASSERT_EQ(Read(File(c.id, {HeaderChunk(kSavedPath)}), project), S_OK) << c.kind;
        EXPECT_EQ(project.kind2, c.kind == 2);
        EXPECT_EQ(project.kind3, c.kind == 3);

        ScratchFile file(L"kind.crp");
        file.Store(File(c.id, {HeaderChunk(kSavedPath)}));
        uint64_t body = 0;
        int kind = -1, kind2 = -1, kind3 = -1;
        EXPECT_EQ(ProjectFile_ReadFileId(file.handle(), &body, &kind), 1);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(body, file.Contents().size() - 40);
        EXPECT_EQ(file.Position(), 40u);
        EXPECT_EQ(ProjectFile_ClassifyHandle(file.handle(), nullptr, &kind2, &kind3), 1);
        EXPECT_EQ(kind2, c.kind == 2);
        EXPECT_EQ(kind3, c.kind == 3);
    }
}

TEST_F(ProjectFileTest, ClassifyingFiles) {
    std::wstring project = ScratchPath(L"classify.crp");
    WriteWholeFile(project, File(kFileIdKind3, {HeaderChunk(kSavedPath)}));
    int kind = -1;
    HANDLE reader =
        CreateFileW(project.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(ProjectFile_ClassifyPath(project.c_str(), &kind), 1) << "opened with read sharing";
    EXPECT_EQ(kind, 3);
    CloseHandle(reader);
    DeleteFileW(project.c_str());

    ScratchFile other(L"classify.w64");
    const GUID wave = {0x65766177, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
    other.Store(File(wave, {Chunk(kFileUnknownChunk, Bytes(8))}));
    uint64_t body = 0;
    EXPECT_EQ(ProjectFile_ReadFileId(other.handle(), &body, &kind), 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(body, 32u) << "the body size comes also for other RIFF-64 files";

    EXPECT_EQ(ProjectFile_ClassifyPath(nullptr, &kind), 0);
    EXPECT_EQ(ProjectFile_ClassifyPath(ScratchPath(L"missing.crp").c_str(), &kind), 0);
    EXPECT_EQ(kind, 0);
    other.Store(Bytes(100, 0));
    EXPECT_EQ(ProjectFile_ReadFileId(other.handle(), &body, &kind), 0);
    EXPECT_EQ(body, 0u);
}

TEST_F(ProjectFileTest, CurrentFormatNeedsKind1AndTheCurrentHeader) {
    struct Case {
        const char* name;
        Bytes bytes;
        int answer;
    };
    const GUID header = kHeaderChunk;
    const Case cases[] = {
        {"current", File(kFileIdKind1, {Chunk(kFileUnknownChunk, {}), HeaderChunk(kSavedPath)}), 0},
        {"older format word", File(kFileIdKind1, {HeaderChunk(kSavedPath, 0x000B0000)}), 1},
        {"smaller record", File(kFileIdKind1, {Chunk(header, SettingsRecord(L"", 0x000C0000, 120))}), 1},
        {"kind 2", File(kFileIdKind2a, {HeaderChunk(kSavedPath)}), 1},
        {"no header", File(kFileIdKind1, {List(kTrackList, {})}), 1},
        {"header cut short", File(kFileIdKind1, {Chunk(header, {136, 0, 0})}), 1},
        {"not a project", Bytes(64, 0x41), 1},
        {"empty", {}, 1},
    };
    for (const Case& c : cases) {
        ScratchFile file(L"format.crp");
        file.Store(c.bytes);
        file.Seek(3);
        EXPECT_EQ(ProjectFile_IsCurrentFormat(file.handle()), c.answer) << c.name;
        EXPECT_EQ(file.Position(), 3u) << c.name;
    }
}

TEST_F(ProjectFileTest, HeaderProblemsStopTheRead) {
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT result;
        DWORD formatWord;
    };
    const Case cases[] = {
        {"newer format", File(kFileIdKind1, {HeaderChunk(kSavedPath, 0x000D0000)}),
         static_cast<HRESULT>(0x8004E089), 0x000D0000},
        {"early format", File(kFileIdKind1, {HeaderChunk(kSavedPath, 0x00020000)}),
         static_cast<HRESULT>(0x8004E016), 0x00020000},
        {"missing header", File(kFileIdKind1, {List(kTrackList, {})}), HV_E_NOTFOUND, 0},
        {"header chunk empty", File(kFileIdKind1, {Chunk(kHeaderChunk, {})}), HV_E_READ, 0},
        {"not a project file", File(kFileUnknownChunk, {HeaderChunk(kSavedPath)}), HV_E_READ, 0},
    };
    for (const Case& c : cases) {
        FakeProject project;
        DWORD formatWord = 12345;
        EXPECT_EQ(Read(c.bytes, project, nullptr, kOpenedPath, FALSE, &formatWord), c.result) << c.name;
        EXPECT_EQ(formatWord, c.formatWord) << c.name;
        EXPECT_NE(project.Path(), kOpenedPath) << c.name << ": a failed read keeps the project's path";
    }
}

TEST_F(ProjectFileTest, SizesMustAddUpUpToTheLastPadding) {
    // The last list lacks its padding and the outer size says so: accepted.
    Bytes unpadded = File(
        kFileIdKind1, {HeaderChunk(kSavedPath), List(kTrackList, {Chunk(kFileUnknownChunk, {1}, false)}, false)});
    ASSERT_NE(unpadded.size() % 8, 0u);
    FakeProject project;
    EXPECT_EQ(Read(unpadded, project), S_OK);

    // A list that claims 16 bytes more than remain.
    Bytes overlong =
        File(kFileIdKind1, {HeaderChunk(kSavedPath), List(kTrackList, {Chunk(kFileUnknownChunk, {1})})});
    size_t list = overlong.size() - 72;
    Set64(overlong, list + 16, Get64(overlong, list + 16) + 16);
    EXPECT_EQ(Read(overlong, project), E_FAIL);

    // A plain chunk that runs past the body.
    Bytes chunk = File(kFileIdKind1, {HeaderChunk(kSavedPath), Chunk(kFileUnknownChunk, Bytes(8))});
    Set64(chunk, chunk.size() - 32 + 16, 24 + 64);
    EXPECT_EQ(Read(chunk, project), E_FAIL);

    // A list too small to hold its type.
    Bytes tiny = File(kFileIdKind1, {HeaderChunk(kSavedPath), Chunk(HVRIFF64_ID_LIST, Bytes(8))});
    EXPECT_EQ(Read(tiny, project), E_FAIL);
}

TEST_F(ProjectFileTest, CancellingAReadStopsAtTheNextProgressPoint) {
    Bytes file = File(kFileIdKind1, {HeaderChunk(kSavedPath), List(kTrackList, {}), List(kTrackList, {}),
                                     List(kMarkerList, {})});
    FakeProject project;
    FakeTask task;
    ASSERT_EQ(Read(file, project, &task), S_OK);
    std::vector<int> seen = Shell().progress;
    ASSERT_GE(seen.size(), 5u);
    for (size_t i = 0; i + 1 < seen.size(); ++i) {
        FakeProject again;
        FakeTask cancelling;
        cancelling.cancelAtProgress = seen[i];
        EXPECT_EQ(Read(file, again, &cancelling), HV_E_CANCELLED) << "at " << seen[i];
        EXPECT_NE(again.Path(), kOpenedPath);
    }
}

TEST_F(ProjectFileTest, PartialReadersWalkTheFile) {
    Bytes file = File(kFileIdKind1, {HeaderChunk(kSavedPath), List(kMediaList, {}), List(kMediaBinList, {})});
    ScratchFile f(L"partial.crp");
    f.Store(file);
    IHvFileStream* stream = new IHvFileStream(f.handle());
    int pool = 0;
    auto* fakePool = reinterpret_cast<MediaPool*>(&pool);
    FakeProject project;
    FakeTask task;

    task.halfProgress = 1;
    EXPECT_EQ(ProjectFile_ReadMediaOnly(f.handle(), f.path().c_str(), stream, fakePool, 0, task.handle()),
              S_OK);
    EXPECT_EQ(Shell().progress.back(), 50);
    task.halfProgress = 0;
    EXPECT_EQ(ProjectFile_ReadMediaOnly(f.handle(), f.path().c_str(), stream, fakePool, 0, task.handle()),
              S_OK);
    EXPECT_EQ(Shell().progress.back(), 100);
    EXPECT_EQ(ProjectFile_ReadMediaBinsOnly(f.handle(), f.path().c_str(), stream, project.handle(), 0,
                                            task.handle()),
              S_OK);
    EXPECT_EQ(Shell().progress.back(), 100);

    task.flags = 1;
    EXPECT_EQ(ProjectFile_ReadMediaOnly(f.handle(), f.path().c_str(), stream, fakePool, 0, task.handle()),
              HV_E_CANCELLED);
    task.flags = 0;

    // Sizes that do not add up end the walk quietly.
    Bytes overlong = file;
    Set64(overlong, overlong.size() - 40 + 16, 1000);
    f.Store(overlong);
    EXPECT_EQ(ProjectFile_ReadMediaBinsOnly(f.handle(), f.path().c_str(), stream, project.handle(), 0,
                                            task.handle()),
              S_OK);

    f.Store(File(kFileIdKind1, {}));
    EXPECT_EQ(ProjectFile_ReadMediaOnly(f.handle(), f.path().c_str(), stream, fakePool, 0, task.handle()),
              HV_E_READ)
        << "an empty body";
    f.Store(Bytes(80, 0));
    EXPECT_EQ(
        ProjectFile_ReadMediaBinsOnly(f.handle(), f.path().c_str(), stream, project.handle(), 0, nullptr),
        HV_E_READ);
    stream->Release();
}

int CountSaveTemps() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((std::wstring(dir) + L"saveprj*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return n;
}

TEST_F(ProjectFileTest, SavingReplacesTheTargetOnlyWithACompleteFile) {
    std::wstring target = ScratchPath(L"saved.crp");
    const Bytes previous = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};
    WriteWholeFile(target, previous);
    int temps = CountSaveTemps();

    FakeProject project;
    project.SetPath(kSavedPath);
    for (int at : {0, 40, 100}) {
        FakeTask task;
        task.cancelAtProgress = at;
        EXPECT_EQ(ProjectFile_SaveToTempAndMove(target.c_str(), project.handle(), 0, task.handle()),
                  HV_E_CANCELLED);
        EXPECT_EQ(ReadWholeFile(target), previous) << "cancelled at " << at;
        EXPECT_EQ(CountSaveTemps(), temps);
    }
    EXPECT_EQ(ProjectFile_SaveToTempAndMove(target.c_str(), project.handle(), 7, FakeTask().handle()),
              E_INVALIDARG);
    EXPECT_EQ(ReadWholeFile(target), previous);

    FakeTask task;
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(target.c_str(), project.handle(), 1, task.handle()), S_OK);
    EXPECT_EQ(ReadWholeFile(target), EmptyProjectFile(kSavedPath, project.handle()));
    EXPECT_EQ(CountSaveTemps(), temps);

    std::wstring nowhere = ScratchPath(L"no such folder\\saved.crp");
    EXPECT_EQ(ProjectFile_SaveToTempAndMove(nowhere.c_str(), project.handle(), 0, task.handle()),
              HV_E_CREATEFILE);
    EXPECT_EQ(CountSaveTemps(), temps);
    DeleteFileW(target.c_str());
}

TEST_F(ProjectFileTest, SavingOverAnOlderFormatNeedsConsent) {
    std::wstring older = ScratchPath(L"older.crp");
    WriteWholeFile(older, File(kFileIdKind1, {HeaderChunk(kSavedPath, 0x000B0000)}));
    std::wstring current = ScratchPath(L"current.crp");
    WriteWholeFile(current, File(kFileIdKind1, {HeaderChunk(kSavedPath)}));
    // Without a user to ask, the answer is No.
    EXPECT_EQ(ProjectFile_PrepareSave(nullptr, older.c_str()), HV_E_CANCELLED);
    EXPECT_EQ(ProjectFile_PrepareSave(nullptr, current.c_str()), S_OK);
    EXPECT_EQ(ProjectFile_PrepareSave(nullptr, ScratchPath(L"new.crp").c_str()), S_OK);
    DeleteFileW(older.c_str());
    DeleteFileW(current.c_str());
}

} // namespace
