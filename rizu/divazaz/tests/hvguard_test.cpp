#include "rizu/divazaz/hvguard.h"
#include "rizu/hvexceptionreport.h"
#include "rizu/divazaz/hvwnd.h"
#include "childprocess.h"
#include "testapp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

using namespace divtest;

namespace {

constexpr UINT kFault = WM_APP + 7;

// Writes through a null pointer on kFault.
class FaultingWnd : public CHvWnd {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFault) *reinterpret_cast<volatile int*>(lParam) = 1;
        return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
    }
};

class FaultingCtl : public CHvCtl {
public:
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kFault) *reinterpret_cast<volatile int*>(lParam) = 1;
        return CHvCtl::WindowProc(hwnd, message, wParam, lParam);
    }
};

LONG Declines(EXCEPTION_POINTERS*, const char* region) {
    std::fprintf(stderr, "declined in %s\n", region);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The scenarios a child process runs; each should end the process before it returns.
void RunScenario(const char* scenario) {
    AppPtr app = StartApp();
    ASSERT_TRUE(app);
    if (!std::strcmp(scenario, "wndproc")) {
        WNDCLASSW wc = {};
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GuardTest.Window";
        ASSERT_EQ(CHvWnd::RegisterClass(&wc), S_OK);
        FaultingWnd wnd;
        ASSERT_EQ(wnd.Create(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr), S_OK);
        SendMessageW(wnd.m_hWnd, kFault, 0, 0);
    } else if (!std::strcmp(scenario, "subclass")) {
        FaultingCtl ctl;
        ASSERT_EQ(ctl.Create(L"STATIC", L"", WS_POPUP, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr), S_OK);
        PostMessageW(ctl.m_hWnd, kFault, 0, 0);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    } else if (!std::strcmp(scenario, "misaligned")) {
        HvSeh_Guard("Misaligned", []() -> intptr_t {
            RaiseException(EXCEPTION_DATATYPE_MISALIGNMENT, 0, 0, nullptr);
            return 0;
        });
    } else if (!std::strcmp(scenario, "declined")) {
        HvFramework_SetExceptionReporter(Declines);
        HvSeh_Guard("Inner", []() -> intptr_t {
            RaiseException(0xE0001234, 0, 0, nullptr);
            return 0;
        });
    }
    std::fprintf(stderr, "scenario %s returned\n", scenario);
}

} // namespace

// Run only as a child process by the tests below.
TEST(GuardChild, DISABLED_Run) {
    if (const char* scenario = ChildScenario()) RunScenario(scenario);
}

TEST(Guard, PassesTheResultThroughAndLeavesInnerHandlersAlone) {
    EXPECT_EQ(HvSeh_Guard("Test", [] { return intptr_t(42); }), 42);
    intptr_t caught = HvSeh_Guard("Test", []() -> intptr_t {
        try {
            throw std::runtime_error("handled inside");
        } catch (const std::exception&) {
            return 7;
        }
    });
    EXPECT_EQ(caught, 7) << "an exception handled inside the region never reaches the guard";
    int depth = 0;
    intptr_t nested = HvSeh_Guard("Outer", [&]() -> intptr_t {
        ++depth;
        return HvSeh_Guard("Inner", [&]() -> intptr_t { return ++depth * 10; });
    });
    EXPECT_EQ(nested, 20);
}

TEST(Guard, AFaultInAWindowProcedureIsReportedAndEndsTheProcessWithTheGuardCode) {
    struct Case {
        const char* scenario;
        const char* region;
    } cases[] = {{"wndproc", "Region: CHvWnd"}, {"subclass", "Region: CHvWnd"}};
    for (const Case& c : cases) {
        ChildResult r = RunChild("GuardChild.DISABLED_Run", c.scenario);
        ASSERT_TRUE(r.finished) << c.scenario;
        EXPECT_EQ(r.exitCode, HV_EXIT_GUARDED_EXCEPTION) << c.scenario << "\n" << r.output;
        EXPECT_NE(r.output.find("0x8004E017"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.region), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("0xC0000005"), std::string::npos) << "the record names the access violation";
        EXPECT_NE(r.output.find("Name"), std::string::npos) << "the details name the product";
        EXPECT_EQ(r.output.find("returned"), std::string::npos) << "nothing runs on after the report";
    }
}

TEST(Guard, AMisalignmentIsNotTakenAndADecliningFilterLetsTheSearchGoOn) {
    // The guard declines a misalignment: no report, no guard exit code (what happens next is the system's).
    ChildResult r = RunChild("GuardChild.DISABLED_Run", "misaligned");
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, HV_EXIT_GUARDED_EXCEPTION) << r.output;
    EXPECT_EQ(r.output.find("Region:"), std::string::npos) << "no report box\n" << r.output;
    EXPECT_EQ(r.output.find("0x8004E017"), std::string::npos) << r.output;

    // A region whose filter declines passes the exception on: here to the process's last-chance handler.
    r = RunChild("GuardChild.DISABLED_Run", "declined");
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 3u) << r.output;
    EXPECT_NE(r.output.find("declined in Inner"), std::string::npos) << r.output;
}
