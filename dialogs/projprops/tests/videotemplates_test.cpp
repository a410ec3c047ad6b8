// Video templates: the built-in record's bytes laid out by hand, matching byte for byte and by tolerance, and the
// stored templates in a settings store of the test's own.
#include "dialogs/projprops/videotemplates.h"

#include "dialogs/projprops/projprops_hooks.h"
#include "dialogs/projprops/tests/sheet_finder.h"
#include "project/currentproject.h"
#include "project/project.h"

#include "hvcore/hvmetric.h"

#include <prsht.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace videotemplates_test {

constexpr int kHd1080p24 = 28;
constexpr double kFilm = 24000.0 / 1001;

template <class T>
void Put(std::vector<uint8_t>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The working record of a project set to HD 1080-24p with the stereoscopic rows new projects start with.
void Hd1080p24(tHVPROJPROPSDATA* r) {
    std::memset(r, 0, sizeof *r);
    r->width = 1920;
    r->height = 1080;
    r->fieldOrder = 0;
    r->pixelAspect = 1.0;
    r->frameRate = kFilm;
    for (int mode = 5; mode <= 9; ++mode) r->stereoRows[mode].crosstalkWhenRendering = 1;
}

class VideoTemplates : public testing::Test {
protected:
    void SetUp() override {
        application = L"CraleTestVideoTemplates" + std::to_wstring(GetCurrentProcessId());
        ASSERT_EQ(HvMetric_OpenRegHiveAndVersion(&store, HKEY_CURRENT_USER, L"Quenmark", application.c_str(), 0,
                                                 nullptr),
                  S_OK);
        previous = HvMetric_GetDefault();
        HvMetric_SetDefault(store);
    }
    void TearDown() override {
        HvMetric_SetDefault(previous);
        HvMetric_Close(store);
        HvMetric_DeleteKeyHiveAndVersion(application.c_str(), 0, L"Quenmark", nullptr);
    }
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (int id = 0; id < VideoProfiles_Count(); ++id) {
            wchar_t name[VIDEOTEMPLATE_NAME];
            names.emplace_back(VideoProfiles_GetName(id, name, VIDEOTEMPLATE_NAME) ? name : L"(unreadable)");
        }
        return names;
    }
    VIDEOTEMPLATE Sized(uint32_t width, uint32_t height) {
        tHVPROJPROPSDATA* r = new tHVPROJPROPSDATA();
        Hd1080p24(r);
        r->width = width;
        r->height = height;
        VIDEOTEMPLATE t;
        VideoTemplate_FromRecord(r, &t);
        delete r;
        return t;
    }
    std::wstring application;
    HHVMETRIC store = nullptr;
    HHVMETRIC previous = nullptr;
};

TEST_F(VideoTemplates, TheBuiltInRecordHasTheStoredLayout) {
    std::vector<uint8_t> expected(432, 0);
    Put<int32_t>(expected, 0, 1);
    Put<int32_t>(expected, 4, 0);
    Put<uint32_t>(expected, 8, 1920);
    Put<uint32_t>(expected, 12, 1080);
    Put<double>(expected, 16, 1.0);
    Put<double>(expected, 24, kFilm);
    Put<uint32_t>(expected, 32, 17851);
    for (int mode = 5; mode <= 9; ++mode) Put<int32_t>(expected, 44 + mode * 12 + 8, 1);
    VIDEOTEMPLATE record;
    VideoTemplate_BuiltInRecord(kHd1080p24, &record);
    ASSERT_EQ(sizeof record, expected.size());
    EXPECT_EQ(std::memcmp(&record, expected.data(), expected.size()), 0);
}

TEST_F(VideoTemplates, ValuesMatchBuiltInTemplatesExactlyOrWithinTolerance) {
    auto* r = new tHVPROJPROPSDATA();
    Hd1080p24(r);
    EXPECT_EQ(VideoTemplate_FindMatch(r, true), kHd1080p24);
    r->stereoRows[5].crosstalkWhenRendering = 0;
    EXPECT_EQ(VideoTemplate_FindMatch(r, true), -1) << "the stereoscopic rows are part of the template";
    Hd1080p24(r);

    struct Case {
        double aspect, rate;
        bool named;
    };
    const Case cases[] = {
        {1.0, kFilm, true},       {1.00009, kFilm, true}, {1.00011, kFilm, false},
        {1.0, kFilm + 0.0049, true}, {1.0, kFilm + 0.0051, false},
    };
    wchar_t expected[VIDEOTEMPLATE_NAME];
    VideoTemplate_FormatName(kHd1080p24, expected, VIDEOTEMPLATE_NAME);
    for (const Case& c : cases) {
        wchar_t name[VIDEOTEMPLATE_NAME] = {};
        const int found = VideoTemplate_FindName(1920, 1080, 0, c.aspect, 0, 0, r->stereoRows, c.rate, name,
                                                 VIDEOTEMPLATE_NAME);
        EXPECT_EQ(found, c.named ? 1 : 0) << c.aspect << " " << c.rate;
        if (c.named) {
            EXPECT_STREQ(name, expected);
        }
    }
    EXPECT_TRUE(VideoTemplate_IsBuiltInName(expected));
    EXPECT_FALSE(VideoTemplate_IsBuiltInName(L"HD 1080-24p"));
    delete r;
}

TEST_F(VideoTemplates, StoredTemplatesAreCountedMatchedAndRenumberedWhenOneIsDeleted) {
    EXPECT_EQ(VideoProfiles_Count(), 0);
    const VIDEOTEMPLATE a = Sized(1000, 500), b = Sized(1002, 500), c = Sized(1004, 500);
    ASSERT_TRUE(VideoProfiles_Write(0, L"Wide", &a));
    ASSERT_TRUE(VideoProfiles_Write(1, L"Wider", &b));
    ASSERT_TRUE(VideoProfiles_Write(2, L"Widest", &c));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Wide", L"Wider", L"Widest"}));
    EXPECT_TRUE(VideoProfiles_HasName(L"Wider"));
    EXPECT_FALSE(VideoProfiles_HasName(L"wider")) << "names compare case-sensitively";

    auto* r = new tHVPROJPROPSDATA();
    Hd1080p24(r);
    r->width = 1002;
    r->height = 500;
    EXPECT_EQ(VideoTemplate_FindMatch(r, true), VIDEOTEMPLATE_BUILTIN_COUNT + 1);
    EXPECT_EQ(VideoTemplate_FindMatch(r, false), -1);
    wchar_t name[VIDEOTEMPLATE_NAME] = {};
    EXPECT_EQ(VideoTemplate_FindName(1002, 500, 0, 1.0, 0, 0, r->stereoRows, kFilm, name, VIDEOTEMPLATE_NAME), 1);
    EXPECT_STREQ(name, L"Wider");

    EXPECT_EQ(VideoProfiles_Delete(0), 1);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Wider", L"Widest"}));
    VIDEOTEMPLATE read{};
    ASSERT_TRUE(VideoProfiles_Read(0, &read));
    EXPECT_EQ(read.width, 1002u) << "the record moved down with its name";
    ASSERT_TRUE(VideoProfiles_Read(1, &read));
    EXPECT_EQ(read.width, 1004u);
    EXPECT_FALSE(VideoProfiles_Read(2, &read));
    EXPECT_EQ(VideoTemplate_FindMatch(r, true), VIDEOTEMPLATE_BUILTIN_COUNT + 0);
    delete r;
}

TEST_F(VideoTemplates, AStoredRecordOfAnotherSizeNeverMatches) {
    const VIDEOTEMPLATE a = Sized(1000, 500);
    ASSERT_TRUE(VideoProfiles_Write(0, L"Short", &a));
    HHVMETRIC profiles = nullptr;
    ASSERT_EQ(HvMetric_OpenSubKey(&profiles, store, L"VideoArvexProfiles"), S_OK);
    for (int size : {431, 433}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size), 0);
        std::memcpy(bytes.data(), &a, std::min<size_t>(sizeof a, bytes.size()));
        ASSERT_EQ(HvSetMetricBinary(profiles, 0, bytes.data(), size), S_OK);
        VIDEOTEMPLATE read{};
        EXPECT_FALSE(VideoProfiles_Read(0, &read)) << size;
        auto* r = new tHVPROJPROPSDATA();
        Hd1080p24(r);
        r->width = 1000;
        r->height = 500;
        EXPECT_EQ(VideoTemplate_FindMatch(r, true), -1) << size;
        delete r;
    }
    HvMetric_Close(profiles);
}

// The Video page's toolbar in the sheet over a project: a typed name (its leading backslashes dropped) saves
// the values shown as a stored template that the box lists after the built-in ones, and Delete removes it.
struct PageVisit {
    bool done = false;
    int countAfterSave = -1, countAfterDelete = -1;
    std::wstring storedName, listedLast, shownAfterDelete;
    int entriesAfterSave = -1, entriesAfterDelete = -1;
};
PageVisit g_page;

std::wstring ItemText(HWND box, LRESULT index) {
    wchar_t text[VIDEOTEMPLATE_NAME] = {};
    SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

void CALLBACK DriveVideoPage(HWND, UINT, UINT_PTR, DWORD) {
    HWND sheet = projprops_tests::ThreadSheet();
    if (!sheet || g_page.done) return;
    g_page.done = true;
    HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND box = page ? GetDlgItem(page, 1228) : nullptr;
    if (box) {
        SetDlgItemTextW(page, 1504, L"1000");
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(1504, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, 1504)));
        SetWindowTextW(box, L"\\\\Harbour wide");
        SendMessageW(page, WM_COMMAND, 32791, 0);
        g_page.countAfterSave = VideoProfiles_Count();
        wchar_t name[VIDEOTEMPLATE_NAME] = {};
        VideoProfiles_GetName(0, name, VIDEOTEMPLATE_NAME);
        g_page.storedName = name;
        g_page.entriesAfterSave = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
        g_page.listedLast = ItemText(box, g_page.entriesAfterSave - 1);
        SendMessageW(page, WM_COMMAND, 32805, 0);
        g_page.countAfterDelete = VideoProfiles_Count();
        g_page.entriesAfterDelete = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
        wchar_t shown[VIDEOTEMPLATE_NAME] = {};
        GetWindowTextW(box, shown, VIDEOTEMPLATE_NAME);
        g_page.shownAfterDelete = shown;
    }
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
}

int BeginNothing(HVPROJECT*, uint32_t, const wchar_t*) {
    return 1;
}
int EndNothing(HVPROJECT*, int) {
    return 0;
}

TEST_F(VideoTemplates, TheVideoPageSavesTheShownValuesUnderATypedNameAndDeletesThem) {
    ProjPropsHooks hooks = {};
    hooks.undoBegin = BeginNothing;
    hooks.undoEnd = EndNothing;
    ProjProps_SetHooks(&hooks);
    HVPROJECT* project = Project_Create(1, 0);
    ASSERT_NE(project, nullptr);
    HVPROJECT* previousProject = App_SetCurrentProject(project);
    g_page = PageVisit{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, DriveVideoPage);
    ProjProps_ShowDialog(nullptr, 0, ProjProps_LoadFromProject, ProjProps_ApplyToProject, nullptr, project);
    KillTimer(nullptr, timer);
    App_SetCurrentProject(previousProject);
    Project_Close(project, 0, 1);
    ProjProps_SetHooks(nullptr);

    ASSERT_TRUE(g_page.done);
    EXPECT_EQ(g_page.countAfterSave, 1);
    EXPECT_EQ(g_page.storedName, L"Harbour wide") << "leading backslashes are dropped";
    EXPECT_EQ(g_page.entriesAfterSave, VIDEOTEMPLATE_BUILTIN_COUNT + 1);
    EXPECT_EQ(g_page.listedLast, L"Harbour wide");
    EXPECT_EQ(g_page.countAfterDelete, 0);
    EXPECT_EQ(g_page.entriesAfterDelete, VIDEOTEMPLATE_BUILTIN_COUNT);
    wchar_t first[VIDEOTEMPLATE_NAME];
    VideoTemplate_FormatName(0, first, VIDEOTEMPLATE_NAME);
    EXPECT_EQ(g_page.shownAfterDelete, first) << "the first template is chosen after a delete";
}

} // namespace videotemplates_test
