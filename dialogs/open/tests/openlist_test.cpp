#include "dialogs/open/openlist.h"

#include "media/mpool/tests/wav_writer.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/currentproject.h"
#include "shell/openservices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace openlist_test {

std::wstring WriteText(const std::wstring& folder, const wchar_t* name, const std::string& text) {
    std::wstring path = folder + name;
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
}

// Sniffs a text written to a file.
OpenKind Sniff(const std::string& text) {
    static std::wstring folder = TestFolder(L"openlist_sniff");
    const std::wstring path = WriteText(folder, L"sniff.txt", text);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    const OpenKind kind = OpenList_SniffEDLText(file);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 0u) << "the file is rewound";
    CloseHandle(file);
    return kind;
}

const std::string kPad(100, ' ');
const std::string kBve = "EDT   REL   MODE  TYP P S  T     P-VTR IN    P-VTR OUT   R-VTR IN    R-VTR OUT";
const std::string kBve2 = "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT";

TEST(OpenListSniff, FindsTheEdlFormatByItsTokens) {
    struct Case {
        std::string text;
        OpenKind kind;
    };
    const Case cases[] = {
        {std::string(78, 'x'), OPENKIND_NONE},
        {"\"ID\"" + std::string(75, 'x'), OPENKIND_EDL_NATIVE}, // 79 characters: position 0 is scanned
        {"x\"ID\"" + std::string(74, 'x'), OPENKIND_NONE},      // 79 characters: position 1 is not
        {"TITLE: reel one" + kPad, OPENKIND_EDL_CMX},
        {"TITLE: x\r\n001 REEL UND" + kPad, OPENKIND_EDL_CMX_PREMIERE},
        {"TITLE: x\r\n" + kBve + kPad, OPENKIND_EDL_BVE_PREMIERE},
        {kBve2 + kPad, OPENKIND_EDL_BVE},
        {"ADOBE PREMIERE\r\n" + kBve2 + kPad, OPENKIND_EDL_BVE_PREMIERE},
        {"ADOBE PREMIERE BVE-9100" + kPad, OPENKIND_EDL_BVE_PREMIERE},
        {"BVE-9100 only" + kPad, OPENKIND_NONE},
        {kPad + "\"ID\"", OPENKIND_NONE}, // its only marker stands in the last 78 characters
        {std::string(5, '\0') + "\"ID\"" + kPad, OPENKIND_EDL_NATIVE},
        {"title" + kPad, OPENKIND_NONE}, // comparisons are case-sensitive
    };
    for (const Case& c : cases) EXPECT_EQ(Sniff(c.text), c.kind) << c.text.substr(0, 30);
}

class OpenListFiles : public testing::Test {
protected:
    static void SetUpTestSuite() { Shell_InstallOpenHooks(); }
    void SetUp() override { folder = TestFolder(L"openlist_files"); }
    std::wstring Wav(const wchar_t* name, int channels = 2) {
        std::wstring path = folder + name;
        WriteBytes(path, MakeToneWav(48000, channels, 4800));
        return path;
    }
    std::wstring Project(const wchar_t* name) {
        std::wstring path = folder + name;
        HVPROJECT* project = Project_Create(1, 0);
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        IHvFileStream* stream = new IHvFileStream(file);
        EXPECT_EQ(ProjectFile_Write(file, stream, project, 0, nullptr), S_OK);
        stream->Release();
        CloseHandle(file);
        Project_Close(project, 0, 1);
        return path;
    }
    std::wstring folder;
};

TEST_F(OpenListFiles, ClassifiesByContentAndExtension) {
    struct Case {
        std::wstring path;
        OpenKind kind;
    };
    const std::vector<Case> cases = {
        {WriteText(folder, L"script.js", kBve2 + kPad), OPENKIND_SCRIPT},
        {WriteText(folder, L"list.txt", "\"ID\" " + kPad), OPENKIND_EDL_NATIVE},
        {WriteText(folder, L"notes.txt", "just some words\r\n" + kPad), OPENKIND_TEXT},
        {WriteText(folder, L"archive.zip", "PK\x03\x04" + kPad), OPENKIND_ARCHIVE},
        {WriteText(folder, L"split.zip", "PK00" + kPad), OPENKIND_ARCHIVE},
        {WriteText(folder, L"track01.cda", "RIFF...." + kPad), OPENKIND_CD_TRACK},
        {Project(L"project.crp"), OPENKIND_PROJECT},
        {folder + L"missing.hvk", OPENKIND_PEAK_FILE},
        {folder + L"missing.wav", OPENKIND_MEDIA},
        {Wav(L"tone.wav"), OPENKIND_MEDIA},
    };
    for (const Case& c : cases) EXPECT_EQ(OpenList_ClassifyFile(c.path.c_str()), c.kind) << std::string(c.path.begin(), c.path.end());
}

TEST_F(OpenListFiles, ProbingMediaGivesItsStreamsAndLength) {
    tHVOPENLISTITEM entry = {};
    OpenKind kind = OPENKIND_NONE;
    const std::wstring wav = Wav(L"probe.wav");
    EXPECT_EQ(OpenList_ClassifyEntry(wav.c_str(), &kind, &entry, 0), S_OK);
    EXPECT_EQ(kind, OPENKIND_MEDIA_AUDIO);
    EXPECT_EQ(entry.streamCount, 1);
    EXPECT_EQ(entry.streamKinds, 1);
    EXPECT_EQ(entry.selectedStream, -1);
    EXPECT_EQ(entry.rangeLength, 1000000) << "4800 frames at 48 kHz";

    const std::wstring project = Project(L"nested.crp");
    EXPECT_EQ(OpenList_ClassifyEntry(project.c_str(), &kind, nullptr, 0), S_OK);
    EXPECT_EQ(kind, OPENKIND_PROJECT);
    OpenList_ClassifyEntry(project.c_str(), &kind, nullptr, 1);
    EXPECT_NE(kind, OPENKIND_PROJECT) << "with media only a project file is probed as media";

    const std::wstring missing = folder + L"gone.wav";
    EXPECT_LT(OpenList_ClassifyEntry(missing.c_str(), &kind, nullptr, 0), 0);
    EXPECT_EQ(kind, OPENKIND_MEDIA);
}

TEST_F(OpenListFiles, ProjectLikeFilesComeFirstAndOnlyOneProjectWithoutAsking) {
    const std::wstring a = Project(L"a.crp"), b = Project(L"b.crp"), wav = Wav(L"m.wav");
    const std::wstring edl = WriteText(folder, L"edl.txt", "\"ID\" " + kPad);
    tHVLIST* list = nullptr;
    auto add = [&](const std::wstring& path, int allowSecond, OpenKind kind = OPENKIND_NONE) {
        return OpenList_AddFile(&list, path.c_str(), 0, 0, 0, 0, -1, 0, -1, kind, 0, allowSecond, 0);
    };
    ASSERT_EQ(add(wav, 0), S_OK);
    ASSERT_EQ(add(a, 0), S_OK);
    ASSERT_EQ(add(b, 0), S_OK) << "a second project is dropped quietly";
    ASSERT_EQ(OpenList_GetCount(list), 2);
    ASSERT_EQ(add(edl, 0), S_OK);
    ASSERT_EQ(add(folder + L"x.aaf", 0, OPENKIND_AAF), S_OK);
    ASSERT_EQ(OpenList_GetCount(list), 4);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->kind, OPENKIND_PROJECT);
    EXPECT_EQ(std::wstring(OpenList_GetEntry(list, 0)->path), a);
    EXPECT_EQ(OpenList_GetEntry(list, 1)->kind, OPENKIND_EDL_NATIVE) << "an EDL goes behind the projects";
    EXPECT_EQ(OpenList_GetEntry(list, 2)->kind, OPENKIND_MEDIA_AUDIO);
    EXPECT_EQ(OpenList_GetEntry(list, 3)->kind, OPENKIND_AAF) << "an AAF file is appended";
    ASSERT_EQ(add(b, 1), S_OK);
    EXPECT_EQ(std::wstring(OpenList_GetEntry(list, 0)->path), b) << "allowed, the second project goes in front";

    uint32_t mask = 0;
    OpenList_Prepare(list, 1, &mask, 0, 0);
    ASSERT_EQ(OpenList_GetCount(list), 3) << "one project or EDL is kept; the AAF file is not touched";
    EXPECT_EQ(std::wstring(OpenList_GetEntry(list, 0)->path), b);
    EXPECT_EQ(OpenList_GetEntry(list, 1)->kind, OPENKIND_MEDIA_AUDIO);
    EXPECT_EQ(OpenList_GetEntry(list, 2)->kind, OPENKIND_AAF);
    EXPECT_TRUE(mask & (1u << (OPENKIND_PROJECT - 1)));
    EXPECT_TRUE(mask & (1u << (OPENKIND_MEDIA_AUDIO - 1)));
    EXPECT_TRUE(mask & (1u << (OPENKIND_AAF - 1)));
    OpenList_Free(&list);
    EXPECT_EQ(list, nullptr);

    // A caller's range is kept; the length probed for the entry is not.
    ASSERT_EQ(OpenList_AddFile(&list, wav.c_str(), 1, 0, 0, 500, 2000, 0x10000, -2, OPENKIND_NONE, 0, 0, 0), S_OK);
    const tHVOPENLISTITEM* e = OpenList_GetEntry(list, 0);
    EXPECT_EQ(e->rangeStart, 500);
    EXPECT_EQ(e->rangeLength, 2000);
    EXPECT_EQ(e->callerValue, -2);
    EXPECT_EQ(e->flags, 0x10000u | OPENLIST_F_RANGE);
    OpenList_Free(&list);
}

TEST_F(OpenListFiles, UnopenableEntriesAreDroppedWhenAsked) {
    tHVLIST* list = nullptr;
    OpenList_AddFile(&list, (folder + L"gone.wav").c_str(), 0, 0, 0, 0, -1, 0, -1, OPENKIND_NONE, 0, 0, 0);
    OpenList_AddFile(&list, Wav(L"here.wav").c_str(), 0, 0, 0, 0, -1, 0, -1, OPENKIND_NONE, 0, 0, 0);
    uint32_t mask = 0;
    OpenList_Prepare(list, 0, &mask, 0, 0);
    EXPECT_EQ(OpenList_GetCount(list), 2);
    OpenList_Prepare(list, 0, &mask, 1, 0);
    ASSERT_EQ(OpenList_GetCount(list), 1);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->kind, OPENKIND_MEDIA_AUDIO);
    OpenList_Free(&list);
    EXPECT_EQ(OpenList_Prepare(nullptr, 0, &mask, 0, 0), S_OK);
    EXPECT_EQ(mask, 0u);
}

} // namespace openlist_test
