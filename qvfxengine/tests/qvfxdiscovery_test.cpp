#include "qvfxtest_discovery.h"

#include "qvfxengine/qvfxcache.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxgrovel.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvfxdiscovery_test {

using qvfxtest::Contains;
using qvfxtest::Discovery;
using qvfxtest::Scratch;
namespace fs = std::filesystem;

using Contexts = std::vector<int>;

TEST(QvfxDiscovery, BundlesInTheProgramFolderDescribeOneRecordPerContext) {
    Scratch scratch;
    const fs::path program = scratch / L"program" / L"crale.exe";
    const fs::path plugins = scratch / L"program" / L"OFX Video Plug-Ins";
    for (const wchar_t* name : {L"TestGain", L"TestColour", L"TestWipe"}) scratch.AddBundle(plugins, name);
    Discovery discovery(scratch / L"data");
    ASSERT_TRUE(SUCCEEDED(discovery.Run(program, L"")));

    const auto found = discovery.Contexts();
    ASSERT_EQ(found.size(), 3u) << discovery.Log();
    EXPECT_EQ(found.at(L"org.crale.test.gain"), (Contexts{QVFX_CONTEXT_FILTER, QVFX_CONTEXT_GENERAL}));
    EXPECT_EQ(found.at(L"org.crale.test.colour"), (Contexts{QVFX_CONTEXT_GENERATOR}));
    EXPECT_EQ(found.at(L"org.crale.test.wipe"), (Contexts{QVFX_CONTEXT_TRANSITION}));

    CQvfxPlugIn* gain = discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_FILTER);
    ASSERT_NE(gain, nullptr);
    EXPECT_STREQ(gain->GetName(), L"Test Gain");
    EXPECT_STREQ(gain->GetGroupName(), L"Crale Tests");
    EXPECT_FALSE(gain->IsDescribePending());
    EXPECT_NE(gain->FindParameterByName(L"gain"), nullptr) << "the parameter defined in the Filter context";
    CQvfxPlugIn* colour = discovery.Find(L"org.crale.test.colour", QVFX_CONTEXT_GENERATOR);
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(colour->FindParameterByName(L"colour"), nullptr);
    EXPECT_EQ(colour->FindParameterByName(L"gain"), nullptr);

    const std::string log = discovery.Log();
    for (const char* line : {"**** Grovelling QVFX/OFX video plug-ins ****", "Phase 1 - Enumerating dlls",
                             "    Recursive Search Win64", "--- Breaking 2 contexts into separate instances",
                             "      -- Creating Filter", "      -- Creating General", "Phase 1 - Complete"})
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
    EXPECT_TRUE(fs::exists(scratch / L"data" / QVFX_CACHE_FILE_NAME)) << "a binary was loaded: the cache is written";
}

// Names starting with '@' are ignored at every level, a bundle is entered only through Contents\Win64, both
// .DLL and .OFX files are binaries, and empty pieces of OFX_PLUGIN_PATH add no folder.
TEST(QvfxDiscovery, SearchRulesOfTheEnvironmentFolders) {
    Scratch scratch;
    const fs::path a = scratch / L"a", b = scratch / L"b";
    scratch.AddBundle(a / L"@hidden", L"TestColour");
    scratch.AddBinary(a, L"TestColour", L"@skipped.ofx");
    const fs::path gain = scratch.AddBundle(a, L"TestGain");
    scratch.AddBinary(gain / L"Contents" / L"Win32", L"TestWipe", L"Wipe.ofx");
    scratch.AddBinary(b / L"nested", L"TestWipe", L"Wipe.DLL");
    Discovery discovery(scratch / L"data");
    ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"program" / L"crale.exe", L";" + a.wstring() + L";;" + b.wstring() + L";")));

    const auto found = discovery.Contexts();
    EXPECT_EQ(found.size(), 2u) << discovery.Log();
    EXPECT_EQ(found.count(L"org.crale.test.colour"), 0u) << "only '@' names hold the generator";
    EXPECT_EQ(found.count(L"org.crale.test.gain"), 1u);
    ASSERT_EQ(found.count(L"org.crale.test.wipe"), 1u) << "the .DLL in b is found";
    EXPECT_NE(std::wstring(discovery.Find(L"org.crale.test.wipe", QVFX_CONTEXT_TRANSITION)->GetPath()).find(L"Wipe.DLL"),
              std::wstring::npos)
        << "not the copy inside the bundle's Win32 folder";
    const std::string log = discovery.Log();
    EXPECT_TRUE(Contains(log, "Find modules with extension .DLL")) << log;
    EXPECT_TRUE(Contains(log, "Find modules with extension .OFX")) << log;
}

TEST(QvfxDiscovery, SearchListSplitsTheEnvironmentAndNamesEachCommonFolderOnce) {
    struct Case {
        const wchar_t* environment;
        const wchar_t* common;
        std::vector<std::wstring> pieces;
        std::wstring commonFolder;
    };
    const Case cases[] = {
        {nullptr, L"C:\\Program Files\\Common Files", {}, L""},
        {L"", L"C:\\Program Files\\Common Files", {}, L""},
        {L";;;", L"C:\\Program Files\\Common Files", {}, L""},
        {L"C:\\x;;D:\\y;", L"D:\\Common", {L"C:\\x", L"D:\\y"}, L"D:\\Common\\OFX\\Plugins"},
        // The literal folder is compared case-sensitively: a differently cased one is searched too.
        {L"C:\\x", L"C:\\program files\\common files", {L"C:\\x"}, L"C:\\program files\\common files\\OFX\\Plugins"},
    };
    for (const Case& c : cases) {
        QvfxSearchList list = {};
        QvfxGrovel_BuildSearchList(L"C:\\Apps\\Crale\\crale.exe", c.environment, c.common, &list);
        EXPECT_STREQ(list.programFolder, L"C:\\Apps\\Crale\\OFX Video Plug-Ins");
        std::vector<std::wstring> pieces;
        for (int i = 0; i < list.environment.Count(); ++i) pieces.push_back(list.environment.At(i));
        EXPECT_EQ(pieces, c.pieces) << (c.environment ? c.environment : L"(unset)");
        EXPECT_EQ(std::wstring(list.commonFolder), c.commonFolder) << c.common;
        QvfxGrovel_FreeSearchList(&list);
    }
}

// The newer minor version of one identifier and major version wins whichever is found first.
TEST(QvfxDiscovery, TheNewerMinorVersionWinsInEitherOrder) {
    for (bool newerFirst : {false, true}) {
        Scratch scratch;
        const fs::path first = scratch / L"1", second = scratch / L"2";
        scratch.AddBundle(newerFirst ? first : second, L"TestGainNewer");
        scratch.AddBundle(newerFirst ? second : first, L"TestGain");
        Discovery discovery(scratch / L"data");
        ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"p" / L"crale.exe", first.wstring() + L";" + second.wstring())));
        EXPECT_EQ(discovery.Engine().GetPlugInCount(), 2) << discovery.Log();
        for (int i = 0; i < discovery.Engine().GetPlugInCount(); ++i) {
            int major = 0, minor = 0;
            discovery.Engine().GetPlugIn(i)->GetVersion(&major, &minor);
            EXPECT_EQ(major, 1);
            EXPECT_EQ(minor, 1) << (newerFirst ? "newer first" : "older first");
        }
        EXPECT_TRUE(Contains(discovery.Log(), newerFirst ? "Same version or better of plugin already exists"
                                                         : "Older version of plugin already exists"))
            << discovery.Log();
    }
}

TEST(QvfxDiscovery, DetailedLogListTracesOnlyTheNamedPlugIn) {
    Scratch scratch;
    const fs::path plugins = scratch / L"p";
    scratch.AddBundle(plugins, L"TestGain");
    scratch.AddBundle(plugins, L"TestColour");
    Discovery discovery(scratch / L"data");
    discovery.Engine().SetDetailedLogList(L"org.other;org.crale.test.gain");
    ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"x" / L"crale.exe", plugins.wstring())));
    ASSERT_NE(discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_FILTER), nullptr);
    EXPECT_NE(discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_FILTER)->GetTraceLog(), nullptr);
    EXPECT_EQ(discovery.Find(L"org.crale.test.colour", QVFX_CONTEXT_GENERATOR)->GetTraceLog(), nullptr);
}

} // namespace qvfxdiscovery_test
