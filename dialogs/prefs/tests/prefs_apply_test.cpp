// Installing an edited preferences record: the notices, the fields adjusted on the way, the groups reported to
// the running program, and the live record equal to the edited one afterwards.
#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_apply.h"
#include "dialogs/prefs/prefs_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <vector>

namespace prefs_apply_test {

std::vector<unsigned> g_notices;
std::vector<uint32_t> g_before, g_after;

void Notice(unsigned text, unsigned caption) {
    EXPECT_EQ(caption, 2825u);
    g_notices.push_back(text);
}
void Before(uint32_t changed) {
    g_before.push_back(changed);
}
void After(uint32_t changed) {
    g_after.push_back(changed);
}

class PrefsApply : public testing::Test {
protected:
    void SetUp() override {
        g_notices.clear();
        g_before.clear();
        g_after.clear();
        PrefsHooks hooks = {};
        hooks.showNotice = Notice;
        hooks.beforeApply = Before;
        hooks.afterApply = After;
        Prefs_SetHooks(&hooks);
        live = std::make_unique<tHVAPPPREFS>(Prefs_Defaults);
        Prefs_Normalize(live.get());
        edited = std::make_unique<tHVAPPPREFS>(*live);
    }
    void TearDown() override { Prefs_SetHooks(nullptr); }
    std::unique_ptr<tHVAPPPREFS> live, edited;
};

TEST_F(PrefsApply, AnEqualRecordIsCopiedWithNoGroupAndNoNotice) {
    Prefs_Apply(edited.get(), live.get());
    EXPECT_TRUE(g_notices.empty());
    EXPECT_EQ(g_before, std::vector<uint32_t>{0u});
    EXPECT_EQ(g_after, std::vector<uint32_t>{0u});
    EXPECT_EQ(std::memcmp(edited.get(), live.get(), sizeof(tHVAPPPREFS)), 0);
}

TEST_F(PrefsApply, TheFourGigabyteSwitchSetsTheRiff64Limit) {
    struct Case {
        int32_t before, after;
        int64_t limit, want;
    };
    const Case cases[] = {{0, 1, 123, 4000000000LL}, {1, 0, 123, 2000000000LL}, {1, 1, 123, 123}};
    for (const Case& c : cases) {
        live->allowWaveRendersUpTo4GB = c.before;
        *edited = *live;
        edited->allowWaveRendersUpTo4GB = c.after;
        edited->maxRecordedBytesBeforeWritingRIFF64 = c.limit;
        Prefs_Apply(edited.get(), live.get());
        EXPECT_EQ(live->maxRecordedBytesBeforeWritingRIFF64, c.want) << c.before << " to " << c.after;
    }
}

TEST_F(PrefsApply, ALargerRamPreviewIsExplainedOnlyWhenItGrowsAbove200) {
    struct Case {
        uint32_t before, after;
        bool notice;
    };
    const Case cases[] = {{150, 300, true}, {300, 150, false}, {300, 300, false}, {150, 200, false}, {150, 201, true}};
    for (const Case& c : cases) {
        g_notices.clear();
        live->maxVideoRamBufferMB = c.before;
        *edited = *live;
        edited->maxVideoRamBufferMB = c.after;
        Prefs_Apply(edited.get(), live.get());
        const bool shown = !g_notices.empty() && g_notices[0] == 3661u;
        EXPECT_EQ(shown, c.notice) << c.before << " to " << c.after;
        EXPECT_EQ(live->maxVideoRamBufferMB, c.after);
    }
}

TEST_F(PrefsApply, TheRestartNoticeNamesWhatTheChangeNeeds) {
    struct Case {
        const char* what;
        std::function<void(tHVAPPPREFS*)> change;
        std::function<void(tHVAPPPREFS*)> before;
        unsigned want;
    };
    const Case cases[] = {
        {"GPU device name", [](tHVAPPPREFS* p) { wcscpy(p->pref11162, L"Other GPU"); }, nullptr, 2824},
        {"inverse telecine", [](tHVAPPPREFS* p) { p->allowInverseTelecineOfAVIDV ^= 1; }, nullptr, 2826},
        {"both", [](tHVAPPPREFS* p) {
             wcscpy(p->pref11162, L"Other GPU");
             p->allowInverseTelecineOfAVIDV ^= 1;
         }, nullptr, 2824},
        {"colour scheme off", [](tHVAPPPREFS* p) { p->useCraleColorScheme = 0; },
         [](tHVAPPPREFS* p) { p->useCraleColorScheme = 1; }, 2824},
        {"skins file with the scheme off", [](tHVAPPPREFS* p) { wcscpy(p->skinsFilename, L"other.ini"); },
         [](tHVAPPPREFS* p) { p->useCraleColorScheme = 0; }, 0},
        {"skins file with the scheme on", [](tHVAPPPREFS* p) { wcscpy(p->skinsFilename, L"OTHER.ini"); },
         [](tHVAPPPREFS* p) {
             p->useCraleColorScheme = 1;
             wcscpy(p->skinsFilename, L"other.ini");
         }, 0},
        {"nothing", [](tHVAPPPREFS*) {}, nullptr, 0},
    };
    for (const Case& c : cases) {
        tHVAPPPREFS* old = live.get();
        *old = Prefs_Defaults;
        if (c.before) c.before(old);
        *edited = *old;
        c.change(edited.get());
        EXPECT_EQ(Prefs_CheckRestartNeeded(edited.get(), old), c.want) << c.what;
    }
}

TEST_F(PrefsApply, AReloadRequestActsOnceAndTheGroupsReachTheProgram) {
    edited->reloadSkinsIconsOnly = 1;
    edited->enableRecentFilesMenu ^= 1;
    Prefs_Apply(edited.get(), live.get());
    ASSERT_EQ(g_after.size(), 1u);
    EXPECT_TRUE(g_after[0] & PREFS_CHANGED_SKINS);
    EXPECT_TRUE(g_after[0] & PREFS_CHANGED_RECENT_FILES);
    EXPECT_EQ(g_before, g_after) << "the recent files are stored before the copy and read after it";
    EXPECT_EQ(live->reloadSkinsIconsOnly, 0) << "the request is never kept switched on";
}

} // namespace prefs_apply_test
