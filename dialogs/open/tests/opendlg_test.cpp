#include "dialogs/open/opendlg.h"

#include "dialogs/prefs/prefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace opendlg_test {

// The (description, patterns) pairs of a filter string.
std::vector<std::pair<std::wstring, std::wstring>> Pairs(const wchar_t* filters) {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    for (const wchar_t* p = filters; p && *p;) {
        std::wstring d = p;
        p += d.size() + 1;
        std::wstring patterns = p;
        p += patterns.size() + 1;
        pairs.emplace_back(d, patterns);
    }
    return pairs;
}

bool HasPatterns(const std::vector<std::pair<std::wstring, std::wstring>>& pairs, const wchar_t* patterns) {
    for (const auto& p : pairs)
        if (p.second == patterns) return true;
    return false;
}

TEST(OpenDlgFilters, TheFullSetHasTheProgramsFiltersTheSummaryAndAllFiles) {
    wchar_t* filters = nullptr;
    int32_t readers[200];
    int32_t proposed = -1;
    const int count = OpenDlg_BuildFilters(&filters, readers, &proposed, nullptr, 0);
    ASSERT_GT(count, 0);
    const auto pairs = Pairs(filters);
    EXPECT_EQ(static_cast<int>(pairs.size()), count);
    EXPECT_EQ(pairs[0].second, L"*.cda");
    EXPECT_TRUE(HasPatterns(pairs, L"*.txt") && HasPatterns(pairs, L"*.aaf") && HasPatterns(pairs, L"*.crp_archive"));
    EXPECT_TRUE(HasPatterns(pairs, L"*.crp"));
    EXPECT_TRUE(HasPatterns(pairs, L"*.*"));
    EXPECT_EQ(proposed, 2) << "the summary filter";
    EXPECT_EQ(readers[0], -1) << "the program's own filters come from no reader";
    EXPECT_GE(FilterString_FindExtension(L"wav", filters, 0), 1) << "the readers add their own filters";
    OpenDlg_FreeFilters(&filters);
}

TEST(OpenDlgFilters, MediaOnlyAndNoAllFilesLeaveTheirFiltersOut) {
    wchar_t* filters = nullptr;
    int32_t proposed = -1;
    OpenDlg_BuildFilters(&filters, nullptr, &proposed, nullptr, HVFILEDLG_MEDIAONLY);
    auto pairs = Pairs(filters);
    EXPECT_FALSE(HasPatterns(pairs, L"*.crp") || HasPatterns(pairs, L"*.aaf") || HasPatterns(pairs, L"*.txt"));
    bool mediaSummary = false;
    for (const auto& p : pairs) mediaSummary |= p.first.rfind(L"All Media Files", 0) == 0;
    EXPECT_TRUE(mediaSummary);
    OpenDlg_FreeFilters(&filters);

    OpenDlg_BuildFilters(&filters, nullptr, &proposed, nullptr, HVFILEDLG_NOALLFILES);
    EXPECT_FALSE(HasPatterns(Pairs(filters), L"*.*"));
    EXPECT_EQ(proposed, 0) << "with the project filters in the full set";
    OpenDlg_FreeFilters(&filters);

    OpenDlg_BuildFilters(&filters, nullptr, &proposed, nullptr, HVFILEDLG_NOCDAUDIO | HVFILEDLG_NOINTERCHANGE);
    pairs = Pairs(filters);
    EXPECT_FALSE(HasPatterns(pairs, L"*.cda") || HasPatterns(pairs, L"*.aaf"));
    EXPECT_TRUE(HasPatterns(pairs, L"*.crp"));
    OpenDlg_FreeFilters(&filters);
}

TEST(OpenDlgFilters, ExtensionsAreFoundInThePatternLists) {
    const wchar_t filters[] = L"A\0*.aaf\0T\0*.txt;*.edl\0W\0*.wav.bak\0\0";
    EXPECT_EQ(FilterString_FindExtension(L"AAF", filters, 0), 1) << "case-insensitive";
    EXPECT_EQ(FilterString_FindExtension(L"edl", filters, 0), 2);
    EXPECT_EQ(FilterString_FindExtension(L"wav", filters, 0), 0);
    EXPECT_EQ(FilterString_FindExtension(L"wav.bak", filters, 1), 3) << "with the whole rest";
    EXPECT_EQ(FilterString_FindExtension(L"mp4", filters, 0), 0);
    COMDLG_FILTERSPEC* specs = nullptr;
    const int count = FilterSpec_FromFilterString(&specs, filters);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(specs[1].pszName, L"T");
    EXPECT_STREQ(specs[1].pszSpec, L"*.txt;*.edl");
    EXPECT_EQ(FilterSpec_FindExtension(L"edl", specs, count, 0), 2);
    EXPECT_EQ(FilterSpec_Free(&specs, count), S_OK);
    EXPECT_EQ(FilterSpec_Free(nullptr, 0), E_INVALIDARG);
}

TEST(OpenDlgFileLists, TheMultiSelectBufferHoldsTheFolderAndTheNames) {
    tHVLIST* list = nullptr;
    FileList_CreateIfMissing(&list);
    ASSERT_NE(list, nullptr);
    FileList_Append(list, L"C:\\media\\one.wav");
    HVFILE_DLG_PARAMS params = {};
    wchar_t buffer[300];
    ASSERT_EQ(FileList_ToMultiSelectBuffer(list, buffer, 300, &params), S_OK);
    EXPECT_STREQ(buffer, L"C:\\media\\one.wav");
    EXPECT_EQ(params.fileNameOffset, 9);

    FileList_Append(list, L"C:\\media\\two.wav");
    ASSERT_EQ(FileList_ToMultiSelectBuffer(list, buffer, 300, &params), S_OK);
    EXPECT_STREQ(buffer, L"C:\\media");
    EXPECT_EQ(params.fileNameOffset, 9);
    EXPECT_STREQ(buffer + 9, L"one.wav");
    EXPECT_STREQ(buffer + 17, L"two.wav");
    EXPECT_EQ(buffer[25], 0);

    tHVLIST* back = nullptr;
    ASSERT_EQ(MultiSelectBuffer_ToFileList(buffer, &back), S_OK);
    ASSERT_EQ(FileList_GetCount(back), 2);
    EXPECT_STREQ(FileList_Get(back, 1), L"C:\\media\\two.wav");
    FileDlg_FreeFileList(&back);

    EXPECT_EQ(FileList_ToMultiSelectBuffer(list, buffer, 259, &params), E_INVALIDARG) << "below 260";
    wchar_t folder[MAX_PATH];
    FileList_GetFirstFolder(list, folder, MAX_PATH);
    EXPECT_STREQ(folder, L"C:\\media\\");
    EXPECT_EQ(FileDlg_FreeFileList(&list), S_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(FileDlg_FreeFileList(&list), E_INVALIDARG);
}

TEST(OpenDlgFileLists, AListThatDoesNotFitStopsBeforeTheItemThatWouldOverflow) {
    tHVLIST* list = nullptr;
    FileList_CreateIfMissing(&list);
    const std::wstring folder = L"C:\\" + std::wstring(240, L'f') + L"\\";
    FileList_Append(list, (folder + L"first.wav").c_str());
    FileList_Append(list, (folder + L"second.wav").c_str());
    HVFILE_DLG_PARAMS params = {};
    std::vector<wchar_t> buffer(262, L'#');
    EXPECT_EQ(FileList_ToMultiSelectBuffer(list, buffer.data(), 262, &params), S_OK);
    EXPECT_STREQ(buffer.data() + params.fileNameOffset, L"first.wav");
    EXPECT_EQ(buffer[params.fileNameOffset + 10], 0) << "the second name does not fit";
    FileDlg_FreeFileList(&list);
}

TEST(OpenDlgHelpers, QuotedNamesAreCountedAndTakenApart) {
    EXPECT_EQ(MultiSel_CountNames(L""), 0);
    EXPECT_EQ(MultiSel_CountNames(L"plain.wav"), 1);
    EXPECT_EQ(MultiSel_CountNames(L"\"a.wav\" \"b.wav\" \"c.wav\""), 3);
    wchar_t name[64];
    EXPECT_EQ(MultiSel_GetName(name, L"plain.wav", 0, 64), 10);
    EXPECT_STREQ(name, L"plain.wav");
    MultiSel_GetName(name, L"\"a.wav\" \"b.wav\"", 1, 64);
    EXPECT_STREQ(name, L"b.wav");
}

TEST(OpenDlgHelpers, TheRememberedFolderIsCutAtTheFileName) {
    const tHVAPPPREFS saved = g_AppPrefs;
    OpenDlg_SetLastFolder(L"C:\\media\\one.wav", 9);
    EXPECT_STREQ(g_AppPrefs.lastOpenFolder, L"C:\\media");
    OpenDlg_SetLastFolder(L"C:\\media\\one.wav", 0);
    EXPECT_STREQ(g_AppPrefs.lastOpenFolder, L"");
    g_AppPrefs = saved;
}

TEST(OpenDlgHelpers, KindsHaveTheirTypeNames) {
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_AAF, nullptr), 18205u);
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_ARCHIVE, nullptr), 17540u);
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_SELFREG_PLUGIN, nullptr), 17501u);
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_PLUGIN, nullptr), 17330u);
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_EDL_BVE, nullptr), 17328u);
    EXPECT_EQ(OpenKind_GetTypeNameId(OPENKIND_TEXT, nullptr), 16526u);
}

} // namespace opendlg_test
