#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "dialogs/prefs/prefs_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace prefs_normalize_test {

std::unique_ptr<tHVAPPPREFS> Zeroed() {
    auto p = std::make_unique<tHVAPPPREFS>();
    std::memset(p.get(), 0, sizeof(tHVAPPPREFS));
    return p;
}

std::unique_ptr<tHVAPPPREFS> Defaults() {
    return std::make_unique<tHVAPPPREFS>(Prefs_Defaults);
}

TEST(PrefsNormalize, AllZeroRecordComesOutUsable) {
    auto p = Zeroed();
    Prefs_Normalize(p.get());
    EXPECT_EQ(p->maximumRecentFilesInMenu, 1u);
    EXPECT_EQ(p->pref10179, 1u);
    EXPECT_EQ(p->maxNumberOfFXPerGraph, 2);
    EXPECT_EQ(p->skinID0To9, 0u);
    EXPECT_EQ(p->defaultSampleRate, 2000u);
    EXPECT_EQ(p->defaultBitDepth, 8u);
    EXPECT_EQ(p->mixerCircbufMultiplier, 2u);
    EXPECT_EQ(p->readerPoolMinSize, 8u << 20);
    EXPECT_EQ(p->slaveLoopToSelection, 1u);
    EXPECT_EQ(p->trimmerNonDataArea, 1);
    EXPECT_EQ(p->defaultEventGroupFlags, 1u);
    EXPECT_EQ(p->multilineTooltipDisplayTime, 5000u);
    EXPECT_EQ(p->version, 409u);
    EXPECT_EQ(p->recordSize, 81320u);
    EXPECT_EQ(p->enableDynamicVideoCaching, 1);
    EXPECT_EQ(p->newTransitionSemantics, 1);
    EXPECT_EQ(p->drawVideoFrames, 1);
    EXPECT_EQ(p->defaultMeterFloor, 0) << "0 has no bit set more than once";
    EXPECT_EQ(p->meterRange, 0x8000);
    EXPECT_STREQ(p->skinsFilename, L"skins\\hvcolcfg.ini");
    EXPECT_STREQ(p->skinsFileSectionIcons, L"glyphs");
    EXPECT_STREQ(p->skinsFileSectionColors, L"colors");
    EXPECT_EQ(p->pref10265, 100000 * 2 / 2);
    EXPECT_EQ(p->pref10185, 100000);
    EXPECT_NE(p->projectsFolderPath[0], 0) << "the projects folder is never left empty";
}

TEST(PrefsNormalize, RangeRulesTakeTheirLimitsOnBothSides) {
    struct Case {
        const char* what;
        void (*set)(tHVAPPPREFS*);
        bool (*check)(const tHVAPPPREFS*);
    };
    const Case cases[] = {
        {"skin id 157", [](tHVAPPPREFS* p) { p->skinID0To9 = 157; }, [](const tHVAPPPREFS* p) { return p->skinID0To9 == 5; }},
        {"skin id 12", [](tHVAPPPREFS* p) { p->skinID0To9 = 12; }, [](const tHVAPPPREFS* p) { return p->skinID0To9 == 9; }},
        {"skin id 9", [](tHVAPPPREFS* p) { p->skinID0To9 = 9; }, [](const tHVAPPPREFS* p) { return p->skinID0To9 == 9; }},
        {"meter range kept", [](tHVAPPPREFS* p) { p->meterRange = 0x800000; },
         [](const tHVAPPPREFS* p) { return p->meterRange == 0x800000; }},
        {"meter range other", [](tHVAPPPREFS* p) { p->meterRange = 0x10000; },
         [](const tHVAPPPREFS* p) { return p->meterRange == 0x8000; }},
        {"meter floor two bits", [](tHVAPPPREFS* p) { p->defaultMeterFloor = 3; },
         [](const tHVAPPPREFS* p) { return p->defaultMeterFloor == 1024; }},
        {"meter floor one bit", [](tHVAPPPREFS* p) { p->defaultMeterFloor = 2048; },
         [](const tHVAPPPREFS* p) { return p->defaultMeterFloor == 2048; }},
        {"recent files 10", [](tHVAPPPREFS* p) { p->maximumRecentFilesInMenu = 10; },
         [](const tHVAPPPREFS* p) { return p->maximumRecentFilesInMenu == 9; }},
        {"recent files 9", [](tHVAPPPREFS* p) { p->maximumRecentFilesInMenu = 9; },
         [](const tHVAPPPREFS* p) { return p->maximumRecentFilesInMenu == 9; }},
        {"fx per graph 200", [](tHVAPPPREFS* p) { p->maxNumberOfFXPerGraph = 200; },
         [](const tHVAPPPREFS* p) { return p->maxNumberOfFXPerGraph == 199; }},
        {"mono driver", [](tHVAPPPREFS* p) { p->pref10150 = 1, p->pref10583 = 9; },
         [](const tHVAPPPREFS* p) { return p->pref10583 == 2; }},
        {"stereo driver high", [](tHVAPPPREFS* p) { p->pref10150 = 2, p->pref10583 = 9; },
         [](const tHVAPPPREFS* p) { return p->pref10583 == 6; }},
        {"stereo driver low", [](tHVAPPPREFS* p) { p->pref10150 = 2, p->pref10583 = 2; },
         [](const tHVAPPPREFS* p) { return p->pref10583 == 3; }},
        {"title safe percent", [](tHVAPPPREFS* p) { p->pref10299 = 10; },
         [](const tHVAPPPREFS* p) { return p->pref10299 == 0.1; }},
        {"title safe fraction", [](tHVAPPPREFS* p) { p->pref10299 = 0.1; },
         [](const tHVAPPPREFS* p) { return p->pref10299 == 0.1; }},
        {"event group selection", [](tHVAPPPREFS* p) { p->eventGroupSelection = 5; },
         [](const tHVAPPPREFS* p) { return p->eventGroupSelection == 1 && p->defaultEventGroupFlags == 2; }},
        {"fade curve not a curve", [](tHVAPPPREFS* p) { p->defEnvAudioASRType = 3; },
         [](const tHVAPPPREFS* p) { return p->defEnvAudioASRType == Prefs_Defaults.defEnvAudioASRType; }},
        {"fade curve hold", [](tHVAPPPREFS* p) { p->defEnvVideoASRType = -4; },
         [](const tHVAPPPREFS* p) { return p->defEnvVideoASRType == -4; }},
        {"ripple command", [](tHVAPPPREFS* p) { p->autoExecutePostEditRippleCommand = 32193; },
         [](const tHVAPPPREFS* p) { return p->autoExecutePostEditRippleCommand == 32192; }},
        {"ripple command kept", [](tHVAPPPREFS* p) { p->autoExecutePostEditRippleCommand = 32190; },
         [](const tHVAPPPREFS* p) { return p->autoExecutePostEditRippleCommand == 32190; }},
        {"scrub follows playback bound", [](tHVAPPPREFS* p) { p->audioPlaybackSpeedUpperBound = 30; },
         [](const tHVAPPPREFS* p) { return p->maximumScrubSpeed == 30.0f; }},
        {"video quick fade off", [](tHVAPPPREFS* p) { p->enableVideoQuickfade = 1, p->videoQuickfadeSize = 5; },
         [](const tHVAPPPREFS* p) { return p->enableVideoQuickfade == 0 && p->videoQuickfadeSize == 0; }},
        {"RAM preview within its limit",
         [](tHVAPPPREFS* p) { p->autocalculateVideoMemory64Bit = 0, p->maxVideoRamBufferMB = 5000, p->ramPreviewLimit64MB = 300; },
         [](const tHVAPPPREFS* p) { return p->maxVideoRamBufferMB == 300; }},
        {"RAM preview computed",
         [](tHVAPPPREFS* p) { p->autocalculateVideoMemory64Bit = 1, p->maxVideoRamBufferMB = 5; },
         [](const tHVAPPPREFS* p) {
             return p->autocalculateVideoMemory64Bit == 0 && p->maxVideoRamBufferMB == Prefs_DefaultRamPreviewMB();
         }},
        {"recorded bytes at 4 GB", [](tHVAPPPREFS* p) { p->allowWaveRendersUpTo4GB = 1, p->maxRecordedBytesBeforeWritingRIFF64 = INT64_MAX; },
         [](const tHVAPPPREFS* p) { return p->maxRecordedBytesBeforeWritingRIFF64 == 4000000000; }},
        {"recorded bytes at 2 GB", [](tHVAPPPREFS* p) { p->allowWaveRendersUpTo4GB = 0, p->maxRecordedBytesBeforeWritingRIFF64 = -5; },
         [](const tHVAPPPREFS* p) { return p->maxRecordedBytesBeforeWritingRIFF64 == 0; }},
        {"transition alignment", [](tHVAPPPREFS* p) { p->defaultTransitionAlignment = -7; },
         [](const tHVAPPPREFS* p) { return p->defaultTransitionAlignment == -1; }},
        {"still length", [](tHVAPPPREFS* p) { p->ntDefVideoStillLength = 600000001; },
         [](const tHVAPPPREFS* p) { return p->ntDefVideoStillLength == 600000000; }},
        {"switch", [](tHVAPPPREFS* p) { p->useCraleColorScheme = 7; },
         [](const tHVAPPPREFS* p) { return p->useCraleColorScheme == 1; }},
        {"save data in renders", [](tHVAPPPREFS* p) { p->saveProjectDataInRenders = 3; },
         [](const tHVAPPPREFS* p) { return p->saveProjectDataInRenders == 0; }},
        {"save data in renders kept", [](tHVAPPPREFS* p) { p->saveProjectDataInRenders = 2; },
         [](const tHVAPPPREFS* p) { return p->saveProjectDataInRenders == 2; }},
        {"histogram", [](tHVAPPPREFS* p) { p->pref10405 = -1, p->pref10406 = 0, p->pref10407 = 0, p->eHistogram = 9; },
         [](const tHVAPPPREFS* p) { return p->eHistogram == 5; }},
        {"histogram off", [](tHVAPPPREFS* p) { p->pref10405 = 2, p->eHistogram = 3; },
         [](const tHVAPPPREFS* p) { return p->eHistogram == 0 && p->pref10406 == 0; }},
        {"mixer timing", [](tHVAPPPREFS* p) { p->pref10080 = 1000000, p->mixerCircbufMultiplier = 3; },
         [](const tHVAPPPREFS* p) { return p->pref10265 == 1500000; }},
        {"preroll follows its limit", [](tHVAPPPREFS* p) { p->pref10184 = 200000, p->pref10185 = 300000; },
         [](const tHVAPPPREFS* p) { return p->pref10185 == 200000; }},
    };
    for (const Case& c : cases) {
        auto p = Defaults();
        c.set(p.get());
        Prefs_Normalize(p.get());
        EXPECT_TRUE(c.check(p.get())) << c.what;
    }
}

TEST(PrefsNormalize, GroupHeaderFieldsAgreeWithEachOther) {
    PrefsHooks hooks = {};
    hooks.groupHeaderHeight = [](uint32_t desired) { return desired + 100; };
    Prefs_SetHooks(&hooks);
    auto p = Defaults();
    p->desiredGroupHeaderHeightForDrawing = 10;
    p->eventHeightWhenDrawnInGroupHeader = 50;
    Prefs_Normalize(p.get());
    EXPECT_EQ(p->eventHeightWhenDrawnInGroupHeader, 6) << "never more than the desired height minus 4";
    EXPECT_EQ(p->groupHeaderHeightForDrawing, 110u);
    p->desiredGroupHeaderHeightForDrawing = 900;
    p->eventHeightWhenDrawnInGroupHeader = -3;
    Prefs_Normalize(p.get());
    EXPECT_EQ(p->desiredGroupHeaderHeightForDrawing, 250u);
    EXPECT_EQ(p->eventHeightWhenDrawnInGroupHeader, 1);
    Prefs_SetHooks(nullptr);
}

TEST(PrefsNormalize, NormalisingTwiceGivesWhatNormalisingOnceGave) {
    auto p = Defaults();
    p->pref10299 = 150; // a percentage above the whole frame
    p->pref10300 = 20;
    p->skinID0To9 = 157;
    Prefs_Normalize(p.get());
    EXPECT_EQ(p->pref10299, 1.0);
    EXPECT_EQ(p->pref10300, 0.2);
    auto once = std::make_unique<tHVAPPPREFS>(*p);
    Prefs_Normalize(p.get());
    EXPECT_EQ(std::memcmp(once.get(), p.get(), sizeof(tHVAPPPREFS)), 0);
}

TEST(PrefsNormalize, LegacyEffectIdsAreMappedToTheirCurrentIds) {
    PrefsHooks hooks = {};
    hooks.mapLegacyEffectId = [](const GUID* legacy, GUID* current) -> BOOL {
        if (legacy->Data1 != 0x869419dd) return FALSE;
        *current = *legacy;
        current->Data1 = 0x11111111;
        return TRUE;
    };
    Prefs_SetHooks(&hooks);
    auto p = Defaults();
    Prefs_Normalize(p.get());
    EXPECT_STREQ(p->insertEffect1, L"{11111111-501F-11D3-8CDC-00C04F6B8E4C}");
    EXPECT_STREQ(p->insertEffect2, L"{8cb69a0a-10e8-11d2-9b89-00104b8d13c2}") << "not mapped: kept as it was";
    Prefs_SetHooks(nullptr);
}

TEST(PrefsNormalize, FoldersTakeTheShellsWritableFolders) {
    PrefsHooks hooks = {};
    hooks.getWritableSpecialFolder = [](wchar_t* path, int capacity, int special) {
        if (!path[0]) lstrcpynW(path, special == 5 ? L"D:\\Docs\\" : L"L:\\Local\\", capacity);
    };
    Prefs_SetHooks(&hooks);
    auto p = Defaults();
    lstrcpyW(p->recordPath, L"R:\\Kept\\");
    Prefs_Normalize(p.get());
    EXPECT_STREQ(p->recordPath, L"R:\\Kept\\");
    EXPECT_STREQ(p->renderPath, L"D:\\Docs\\");
    EXPECT_STREQ(p->prerenderFolderPath, L"L:\\Local\\");
    EXPECT_STREQ(p->lastOpenFolder, L"D:\\Docs\\");
    Prefs_SetHooks(nullptr);
}

} // namespace prefs_normalize_test
