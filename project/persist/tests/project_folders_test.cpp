#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_folders.h"
#include "project/persist/typed_chunk.h"

#include "test_support.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ptest;
using namespace projectfile;

class ProjectFolders : public testing::Test {
protected:
    ProjectFolders() { saved = *&g_AppPrefs; }
    ~ProjectFolders() override { *&g_AppPrefs = saved; }
    FakeHooks hooks;
    tHVAPPPREFS saved;
};

std::wstring Get(HVPROJECT* project, int kind) {
    wchar_t buffer[260];
    EXPECT_EQ(Project_GetFolderPath(buffer, 260, project, 0, kind), 1);
    return buffer;
}

TEST_F(ProjectFolders, KindsReadFromTheirField) {
    FakeProject project;
    HVPROJECT* p = project.handle();
    lstrcpyW(p->prerenderFolder, L"P:\\Prerender");
    lstrcpyW(p->recordFolder, L"R:\\Record");
    lstrcpyW(g_AppPrefs.mediaPath, L"M:\\Media");
    lstrcpyW(g_AppPrefs.printToTapeImagePath, L"X:\\Unused");
    lstrcpyW(p->folders.paths[0], L"Project media");
    EXPECT_EQ(Get(p, 0), L"M:\\Media") << "most kinds use the preferences";
    EXPECT_EQ(Get(p, 4), L"P:\\Prerender");
    EXPECT_EQ(Get(p, 5), L"R:\\Record");
    EXPECT_EQ(Get(p, 18), L"P:\\Prerender") << "kind 18 is the project's prerendered-files folder";
    EXPECT_EQ(Get(p, 30), L"") << "a kind outside the table has no folder";

    const ProjectFolderService* service = ProjectFolders_GetDefaultService();
    service->setDefaultPath(L"R:\\Elsewhere", p, nullptr, 5);
    EXPECT_STREQ(p->recordFolder, L"R:\\Elsewhere");
    service->setDefaultPath(L"M:\\Other", p, nullptr, 0);
    EXPECT_STREQ(g_AppPrefs.mediaPath, L"M:\\Other");
    EXPECT_STREQ(p->folders.paths[0], L"Project media") << "the project's own field stays";
    service->setPath(L"Rendered", p, 14);
    EXPECT_STREQ(p->folders.paths[2], L"Rendered") << "kind 14 shares kind 2's field";
    wchar_t name[8] = L"x";
    EXPECT_EQ(service->getFolderName(name, 8, 3), 0);
    EXPECT_STREQ(name, L"");
}

TEST_F(ProjectFolders, CreatingFolders) {
    FakeProject project;
    HVPROJECT* p = project.handle();
    std::wstring made = ScratchPath(L"folders\\deep\\er");
    lstrcpyW(p->recordFolder, made.c_str());
    wchar_t buffer[260];
    EXPECT_EQ(Project_GetFolderPath(buffer, 260, p, 1, 5), 0) << "made now";
    EXPECT_EQ(Project_GetFolderPath(buffer, 260, p, 1, 5), 1) << "already there";
    RemoveDirectoryW(made.c_str());
    RemoveDirectoryW(ScratchPath(L"folders\\deep").c_str());
    RemoveDirectoryW(ScratchPath(L"folders").c_str());
    ScratchFile blocker(L"blocker");
    lstrcpyW(p->recordFolder, (blocker.path() + L"\\below").c_str());
    EXPECT_EQ(Project_GetFolderPath(buffer, 0, p, 1, 5), static_cast<HRESULT>(0x80070052));
}

TEST_F(ProjectFolders, SummaryItemsInOrder) {
    FakeProject project;
    HVPROJECT* p = project.handle();
    lstrcpyW(p->folders.paths[0], L"a");
    lstrcpyW(p->folders.names[7], L"b");
    HvSummary summary{};
    ASSERT_EQ(ProjectFolders_ToSummary(p, &summary), S_OK);
    ASSERT_EQ(HvSummary_GetCount(&summary), 3) << "empty fields are not stored, pmng always";
    EXPECT_EQ(HvSummary_GetItem(&summary, 0)->id, 0x64656D70u);
    EXPECT_EQ(HvSummary_GetItem(&summary, 1)->id, 0x756C6266u);
    EXPECT_EQ(HvSummary_GetItem(&summary, 2)->id, 0x676E6D70u);
    EXPECT_STREQ(HvSummary_GetItem(&summary, 2)->text, L"0");
    HvSummary_Free(&summary);
}

TEST_F(ProjectFolders, ProjectFileRoundTripOfEveryField) {
    FakeProject saved;
    HVPROJECT* p = saved.handle();
    saved.SetPath(L"C:\\p.crp");
    int count = 0;
    const ProjectFolderItem* items = ProjectFolders_Items(&count);
    ASSERT_EQ(count, 29);
    for (int kind = 0; kind < HVFOLDER_KINDS; ++kind)
        ProjectFolders_SetPath((L"D:\\kind" + std::to_wstring(kind)).c_str(), p, kind);
    for (int n = 0; n < 8; ++n) lstrcpyW(p->folders.names[n], (L"name " + std::to_wstring(n)).c_str());
    lstrcpyW(p->folders.takePath, L"T:\\takes");
    lstrcpyW(p->folders.extraText, L"extra");
    p->recordFolder[0] = 0; // an empty recordings folder

    ScratchFile file(L"folders.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    FakeTask task;
    ASSERT_EQ(ProjectFile_Write(file.handle(), stream, p, 0, task.handle()), S_OK);

    FakeProject opened;
    HVPROJECT* q = opened.handle();
    lstrcpyW(q->recordFolder, L"not empty");
    file.Seek(0);
    ASSERT_EQ(
        ProjectFile_Read(file.handle(), stream, q, 0, task.handle(), L"C:\\p.crp", nullptr, nullptr, FALSE),
        S_OK);
    EXPECT_STREQ(q->recordFolder, L"") << "an empty prec item opens as an empty recordings folder";
    for (int i = 0; i < count; ++i) {
        if (items[i].kind < 0) continue;
        wchar_t *a, *b;
        int n;
        ProjectFolders_FindProjectField(p, items[i].kind, &a, &n);
        ProjectFolders_FindProjectField(q, items[i].kind, &b, &n);
        EXPECT_STREQ(a, b) << items[i].kind;
    }
    EXPECT_STREQ(q->folders.names[7], L"name 7");
    EXPECT_STREQ(q->folders.takePath, L"T:\\takes");
    EXPECT_STREQ(q->folders.extraText, L"extra");
    EXPECT_EQ(q->folders.managedFlag, 0);
    stream->Release();
}

TEST_F(ProjectFolders, ManagedFlagFromTheItemAndFromOlderFiles) {
    struct Case {
        const wchar_t* pmng;
        bool kind2;
        DWORD formatWord;
        int expected;
    } cases[] = {{L"0", false, 0x000C0000, 0},
                 {L"5", false, 0x000C0000, 1},
                 {L"junk", false, 0x000C0000, 0},
                 {L"0", true, 0x00090000, 1},
                 {L"0", true, 0x000A0000, 0}};
    for (const Case& c : cases) {
        HvSummary summary{};
        HvSummary_SetItem(&summary, HVFOLDER_ITEM_PMNG, c.pmng);
        ScratchFile file(L"flag.crp");
        IHvFileStream* stream = new IHvFileStream(file.handle());
        uint64_t location;
        riff64_PrepareList(file.handle(), &kFolderSettingsList, &location);
        ASSERT_EQ(ProjectFile_WriteTypedChunk(file.handle(), stream, kFolderSettingsChunk, &summary), S_OK);
        riff64_CompleteChunk(file.handle(), location);
        HvSummary_Free(&summary);
        file.Seek(0);
        GUID type;
        uint64_t size;
        ASSERT_EQ(riff64_ReadListHeader(file.handle(), &type, &size), S_OK);
        FakeProject project;
        project.kind2 = c.kind2;
        ASSERT_EQ(ProjectFile_ReadFolderSettings(file.handle(), stream, project.handle(), size, c.formatWord),
                  S_OK);
        EXPECT_EQ(project.handle()->folders.managedFlag, c.expected) << c.pmng;
        stream->Release();
    }
}

} // namespace
