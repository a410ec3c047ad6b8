#include "rizu/hvoutofprocesstoken.h"
#include "rizu/hvscope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace hvoutofprocesstoken_test {

_hvmemorytoken Plain(void* base, int32_t size, int32_t offset = 0) {
    _hvmemorytoken t = {};
    t.pBase = reinterpret_cast<uintptr_t>(base);
    t.cbSize = t.cbCapacity = size;
    t.cbOffset = offset;
    t.dwOwnerPid = GetCurrentProcessId();
    return t;
}

// Memory above 4 GiB, which a receiver limited to 32-bit addresses cannot reach.
struct HighBlock {
    HighBlock() {
        for (uint64_t at = 0x300000000ull; at < 0x7F0000000000ull && !p; at += 0x100000000ull)
            p = static_cast<uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(static_cast<uintptr_t>(at)), 4096,
                                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~HighBlock() {
        if (p) VirtualFree(p, 0, MEM_RELEASE);
    }
    uint8_t* p = nullptr;
};

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Sent> g_sent;

LRESULT CALLBACK ScopeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 1547 && message <= 1562) {
        g_sent.push_back({message, wParam, lParam});
        return 1000 + message;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace hvoutofprocesstoken_test

using hvoutofprocesstoken_test::HighBlock;
using hvoutofprocesstoken_test::Plain;

TEST(OutOfProcessToken, ReachableTokensPassThroughUnchanged) {
    struct Case {
        const char* what;
        uint64_t base;
        int32_t offset;
        int32_t kind;
        int keepPlain;
    } cases[] = {
        {"plain memory below 4 GiB", 0x10000, 0, 0, 0},
        {"plain memory ending its offset just below 4 GiB", 0xFFFFFF00ull, 0xFF, 0, 0},
        {"plain memory above 4 GiB kept plain", 0x500000000ull, 0, 0, 1},
        {"a shared section anywhere", 0x500000000ull, 0, 1, 0},
        {"a negative offset bringing the data below 4 GiB", 0x100000010ull, -0x20, 0, 0},
    };
    for (const auto& c : cases) {
        _hvmemorytoken t = {};
        t.pBase = c.base;
        t.cbOffset = c.offset;
        t.cbSize = 16;
        t.eKind = c.kind;
        COutOfProcessMemoryToken token(t, 0, c.keepPlain);
        _hvmemorytoken out = {};
        EXPECT_EQ(token.GetMemoryToken(out), S_OK) << c.what;
        EXPECT_EQ(std::memcmp(&out, &t, sizeof t), 0) << c.what;
        EXPECT_FALSE(token.IsCopy()) << c.what;
        EXPECT_EQ(token.GetAccess(), 6u) << "access 0 keeps both bits";
    }
}

TEST(OutOfProcessToken, HighPlainMemoryIsCopiedInAndBackAsTheAccessSays) {
    HighBlock high;
    if (!high.p) GTEST_SKIP() << "no memory above 4 GiB could be reserved";
    for (int i = 0; i < 64; ++i) high.p[i] = static_cast<uint8_t>(i);
    const _hvmemorytoken source = Plain(high.p, 32, 8);
    {
        COutOfProcessMemoryToken token(source, 0x4 | 0x100, 0);
        EXPECT_EQ(token.GetAccess(), 4u) << "other bits are dropped";
        ASSERT_TRUE(token.IsCopy());
        _hvmemorytoken copy = {};
        ASSERT_EQ(token.GetMemoryToken(copy), S_OK);
        EXPECT_EQ(copy.eKind, 1);
        EXPECT_EQ(copy.cbSize, 32);
        auto* p = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(copy.pBase));
        EXPECT_EQ(p[0], 8);
        EXPECT_EQ(p[31], 39);
        p[0] = 0xEE; // read access only: never written back
    }
    EXPECT_EQ(high.p[8], 8);
    {
        COutOfProcessMemoryToken token(source, 0, 0);
        _hvmemorytoken copy = {};
        ASSERT_EQ(token.GetMemoryToken(copy), S_OK);
        auto* p = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(copy.pBase));
        EXPECT_EQ(p[1], 9) << "copied in";
        p[1] = 0xAB;
    }
    EXPECT_EQ(high.p[9], 0xAB) << "and back at the end";
    {
        COutOfProcessMemoryToken token(source, 0x2, 0);
        _hvmemorytoken copy = {};
        ASSERT_EQ(token.GetMemoryToken(copy), S_OK);
        auto* p = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(copy.pBase));
        std::memset(p, 0x11, 32);
    }
    EXPECT_EQ(high.p[8], 0x11) << "write access writes the receiver's bytes back";
    EXPECT_EQ(high.p[39], 0x11);
    EXPECT_EQ(high.p[40], 40) << "nothing past the token";
}

TEST(OutOfProcessToken, ACopyThatCannotBeFilledFailsAndWritesNothingBack) {
    _hvmemorytoken t = {};
    t.pBase = 0x600000000ull;
    t.cbSize = 16;
    t.eKind = 0;
    t.dwOwnerPid = 0xFFFFFFF0u; // no such process
    {
        COutOfProcessMemoryToken token(t, 0, 0);
        _hvmemorytoken out = {};
        out.cbSize = 99;
        EXPECT_EQ(token.GetMemoryToken(out), E_FAIL);
        EXPECT_EQ(out.cbSize, 99) << "left alone";
        EXPECT_TRUE(token.HasFailed());
    }
    // Write-only access needs nothing from the source at the start.
    uint8_t block[16] = {};
    t.pBase = reinterpret_cast<uintptr_t>(block);
    t.dwOwnerPid = GetCurrentProcessId();
    t.eKind = 7;
    COutOfProcessMemoryToken token(t, 0x2, 0);
    _hvmemorytoken out = {};
    EXPECT_EQ(token.GetMemoryToken(out), S_OK);
    EXPECT_EQ(out.eKind, 1) << "any other kind is copied";
}

TEST(ScopeControl, EachFunctionSendsItsMessageAndReturnsTheAnswer) {
    using hvoutofprocesstoken_test::g_sent;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = hvoutofprocesstoken_test::ScopeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ScopeControlTestWindow";
    RegisterClassW(&wc);
    HWND scope = CreateWindowW(L"ScopeControlTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(scope);
    g_sent.clear();
    struct Case {
        LRESULT answer;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {HvScope_SetPos(scope, 77), 1547, 0, 77},
        {HvScope_SetRange(scope, 1000), 1548, 0, 1000},
        {HvScope_SetColors(scope, 3, 0x00FF00), 1549, 0x30000, 0x00FF00},
        {HvScope_SetTicks(scope, 0xFFFF, 12), 1550, 0xFFFF0000u, 12},
        {HvScope_GetStyle(scope), 1551, 0, 0},
        {HvScope_SetStyle(scope, 0x20, -1), 1552, 0x20, -1},
        {HvScope_GetCount(scope), 1553, 0, 0},
        {HvScope_SetCount(scope, 5, 2), 1554, 0x10002, 5},
        {HvScope_SetFade(scope, 9), 1555, 0, 9},
        {HvScope_SetEnabled(scope, 1), 1561, 0, 1},
        {HvScope_Reset(scope, 4, 6), 1562, 6, 4},
    };
    ASSERT_EQ(g_sent.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "message " << cases[i].message);
        EXPECT_EQ(cases[i].answer, 1000 + static_cast<LRESULT>(cases[i].message));
        EXPECT_EQ(g_sent[i].message, cases[i].message);
        EXPECT_EQ(g_sent[i].wParam, cases[i].wParam);
        EXPECT_EQ(g_sent[i].lParam, cases[i].lParam);
    }
    DestroyWindow(scope);
}
