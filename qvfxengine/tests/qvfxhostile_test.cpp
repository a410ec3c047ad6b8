#include "qvfxtest_discovery.h"

#include "qvfxengine/qvfxprobe.h"
#include "qvfxengine/qvfxstartup.h"

#include <gtest/gtest.h>

#include <string>

namespace qvfxhostile_test {

using qvfxtest::Contains;
using qvfxtest::Discovery;
using qvfxtest::Scratch;
namespace fs = std::filesystem;

std::wstring ProbeProgram() {
    return qvfxtest::ExeFolder() + QVFX_PROBE_PROGRAM_NAME;
}

// Plug-ins that crash, hang or lie sit beside a good one: each is reported and skipped, the good one is found,
// and the cache remembers the refused ones so that the next start does not try them again.
TEST(QvfxHostile, BinariesThatCrashHangOrLieAreSkippedAndRemembered) {
    Scratch scratch;
    const fs::path plugins = scratch / L"plugins";
    scratch.AddBinary(plugins, L"TestCrash", L"Crash.ofx");
    scratch.AddBinary(plugins, L"TestHang", L"Hang.ofx");
    scratch.AddBinary(plugins, L"TestLiar", L"Liar.ofx");
    scratch.AddBundle(plugins, L"TestWipe");
    {
        Discovery discovery(scratch / L"data", ProbeProgram().c_str(), 4000);
        ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"p" / L"crale.exe", plugins.wstring())));
        const auto found = discovery.Contexts();
        const std::string log = discovery.Log();
        EXPECT_EQ(found.size(), 1u) << log;
        EXPECT_EQ(found.count(L"org.crale.test.wipe"), 1u) << log;
        EXPECT_TRUE(Contains(log, "****SKIPPED Crash.ofx: it crashed in")) << log;
        EXPECT_TRUE(Contains(log, "****SKIPPED Hang.ofx: it did not answer within 4000 ms")) << log;
        EXPECT_TRUE(Contains(log, "****FAILED TO FIND ANY COMPATIBLE PLUG-INS IN Liar.ofx")) << log;
        EXPECT_EQ(discovery.Engine().GetRefusedCount(), 2);
    }
    // The next start takes the good and the refused binaries from the cache without running them.
    Discovery again(scratch / L"data", ProbeProgram().c_str(), 4000);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(SUCCEEDED(again.Run(scratch / L"p" / L"crale.exe", plugins.wstring())));
    EXPECT_LT(GetTickCount() - start, 3000u) << "the hanging binary is not waited for again";
    EXPECT_EQ(again.Contexts().size(), 1u);
    for (const char* name : {"Crash.ofx", "Hang.ofx", "TestWipe.ofx"})
        EXPECT_FALSE(Contains(again.Log(), std::string("    Loading ") + name)) << again.Log();
    // A binary without a compatible plug-in is not cached: it owns no record to remember.
    EXPECT_TRUE(Contains(again.Log(), "    Loading Liar.ofx")) << again.Log();
}

// Without the probe program a binary that faults while it describes itself is caught in this process.
TEST(QvfxHostile, AFaultInsideTheProgramsOwnProcessIsCaught) {
    Scratch scratch;
    const fs::path plugins = scratch / L"plugins";
    scratch.AddBinary(plugins, L"TestCrash", L"Crash.ofx");
    scratch.AddBundle(plugins, L"TestColour");
    Discovery discovery(scratch / L"data");
    ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"p" / L"crale.exe", plugins.wstring())));
    const auto found = discovery.Contexts();
    EXPECT_EQ(found.size(), 1u) << discovery.Log();
    EXPECT_EQ(found.count(L"org.crale.test.colour"), 1u) << "the search goes on after the fault";
    EXPECT_EQ(found.count(L"org.crale.test.crash"), 0u);
}

TEST(QvfxHostile, ProbeVerdictsOfEachKind) {
    struct Case {
        const wchar_t* plugin;
        QvfxProbeOutcome outcome;
        bool admitted;
    };
    const Case cases[] = {
        {L"TestGain", QVFX_PROBE_DESCRIBED, true},
        {L"TestLiar", QVFX_PROBE_NOTHING, true},
        {L"TestCrash", QVFX_PROBE_CRASHED, false},
        {L"TestHang", QVFX_PROBE_HUNG, false},
    };
    for (const Case& c : cases) {
        const QvfxProbeVerdict verdict =
            QvfxProbe_Run(ProbeProgram().c_str(), qvfxtest::BuiltBinary(c.plugin).c_str(), 4000);
        EXPECT_EQ(verdict.outcome, c.outcome) << c.plugin;
        EXPECT_EQ(QvfxProbe_Admits(verdict), c.admitted) << c.plugin;
    }
    Scratch scratch;
    qvfxtest::WriteBytes(scratch / L"junk.ofx", "not a binary");
    EXPECT_EQ(QvfxProbe_Run(ProbeProgram().c_str(), (scratch / L"junk.ofx").c_str(), 4000).outcome,
              QVFX_PROBE_LOADFAILED);
    EXPECT_EQ(QvfxProbe_Run(L"C:\\nowhere\\probe.exe", qvfxtest::BuiltBinary(L"TestGain").c_str(), 4000).outcome,
              QVFX_PROBE_UNAVAILABLE)
        << "without the probe program the caller loads the binary itself";
}

} // namespace qvfxhostile_test
