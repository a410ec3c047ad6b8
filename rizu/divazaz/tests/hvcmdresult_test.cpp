#include "rizu/divazaz/hvcmdresult.h"

#include <gtest/gtest.h>

TEST(CommandResult, InitReportsAFailedRunInAWarningBox) {
    HvCommandResult r;
    r.nReportKind = 3;
    r.nMessageId = 9;
    r.hrResult = E_FAIL;
    r.strMessage = L"old";
    r.uBoxStyle = 0;
    r.nBoxValue2 = 4;
    r.fReportEnabled = 0;
    r.strText3 = L"x";
    r.pReporter = reinterpret_cast<IHvCommandReporter*>(&r);
    HvCommandResult_Init(&r);
    EXPECT_EQ(r.nReportKind, 0);
    EXPECT_EQ(r.nMessageId, 0u);
    EXPECT_EQ(r.hrResult, S_OK);
    EXPECT_TRUE(r.strMessage.IsEmpty());
    EXPECT_EQ(r.uBoxStyle, 48u);
    EXPECT_EQ(r.nBoxValue2, 0);
    EXPECT_EQ(r.fReportEnabled, 1);
    EXPECT_TRUE(r.strText2.IsEmpty() && r.strText3.IsEmpty() && r.strText4.IsEmpty());
    EXPECT_EQ(r.pReporter, nullptr);
}
