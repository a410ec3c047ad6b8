#include "rizu/hvscope.h"

#include <gtest/gtest.h>

#include <vector>

namespace hvscope_test {

// A windowless scope keeps what it is told and answers the value each setter replaced.
TEST(ScopeInstance, EachFunctionReachesTheInstanceAndAnswersWhatItReplaced) {
    std::vector<unsigned char> storage(static_cast<size_t>(ScopeInst_GetSize()));
    void* scope = storage.data();
    ASSERT_TRUE(ScopeInst_Init(scope, 0x4));
    struct Case {
        const char* what;
        LRESULT answer;
        LRESULT expected;
    };
    const Case cases[] = {
        {"first position", ScopeInst_SetPos(scope, 77), 0},
        {"second position", ScopeInst_SetPos(scope, 5), 77},
        {"range", ScopeInst_SetRange(scope, 1000), 0},
        {"colours of slot 3", ScopeInst_SetColors(scope, 3, 0x00FF00), 0},
        {"colours of slot 3 again", ScopeInst_SetColors(scope, 3, 1), 0x00FF00},
        {"colours of the last slot", ScopeInst_SetColors(scope, HVSCOPE_MAXSLOTS - 1, 2), 0},
        {"colours past the slots", ScopeInst_SetColors(scope, HVSCOPE_MAXSLOTS, 2), 0},
        {"ticks of slot 0", ScopeInst_SetTicks(scope, 0, 12), 0},
        {"ticks of slot 0 again", ScopeInst_SetTicks(scope, 0, 13), 12},
        {"style set", ScopeInst_SetStyle(scope, 0x20, -1), 0x4},
        {"style after set", ScopeInst_GetStyle(scope), 0x24},
        {"style cleared", ScopeInst_SetStyle(scope, 0x4, 0), 0x24},
        {"style after clear", ScopeInst_GetStyle(scope), 0x20},
        {"count at start", ScopeInst_GetCount(scope), 2},
        {"count set", ScopeInst_SetCount(scope, 5, 0), 2},
        {"count after set", ScopeInst_GetCount(scope), 5},
        {"count of the most slots", ScopeInst_SetCount(scope, HVSCOPE_MAXSLOTS, 0), 5},
        {"count past the slots", ScopeInst_SetCount(scope, HVSCOPE_MAXSLOTS + 1, 0), 0},
        {"count of none", ScopeInst_SetCount(scope, 0, 0), 0},
        {"count kept", ScopeInst_GetCount(scope), HVSCOPE_MAXSLOTS},
        {"fade", ScopeInst_SetFade(scope, 9), 0},
        {"disable", ScopeInst_SetEnabled(scope, 0), 1},
        {"enable", ScopeInst_SetEnabled(scope, 7), 0},
        {"reset of the last channel", ScopeInst_Reset(scope, 4, HVSCOPE_MAXSLOTS - 1), 1},
        {"reset past the channels", ScopeInst_Reset(scope, 4, HVSCOPE_MAXSLOTS), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
    ScopeInst_Deinit(scope);
    EXPECT_EQ(ScopeInst_SetPos(scope, 1), 0) << "a released instance answers nothing";
    EXPECT_EQ(ScopeInst_GetCount(nullptr), 0);
    EXPECT_FALSE(ScopeInst_Init(nullptr, 0));
}

} // namespace hvscope_test
