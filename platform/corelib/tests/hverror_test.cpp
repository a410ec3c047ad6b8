#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string ReadLogText(const wchar_t* path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(HvErrorHandler, HeadlessBoxWritesTextCodeAndDetailsToTheLogWithoutBlocking) {
    wchar_t path[MAX_PATH];
    GetTempPathW(MAX_PATH, path);
    wcscat(path, L"crale_error_test.log");
    ASSERT_EQ(HvLog_Open(path, TRUE), S_OK);
    HvErrorHandler_SetInteractive(FALSE);
    HvErrorHandler_DetailsInit();
    HvErrorHandler_DetailsAddString(HV_E_READ, L"reading %s", L"clip.wav");
    EXPECT_EQ(HvErrorHandler_MsgBox(nullptr, 48, 0, HV_E_NOTFOUND, L"extra text", 0), IDOK);
    HvLog_Close();
    std::string log = ReadLogText(path);
    EXPECT_NE(log.find("0x8004E00A"), std::string::npos) << log;
    EXPECT_NE(log.find("extra text"), std::string::npos) << log;
    EXPECT_NE(log.find("reading clip.wav"), std::string::npos) << log;
    DeleteFileW(path);
}

TEST(HvErrorHandler, TranslatesSystemErrors) {
    EXPECT_EQ(HvErrorHandler_TranslateWin32Error(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(HvErrorHandler_TranslateWin32Error(0), S_OK);
    wchar_t text[256];
    EXPECT_GT(HvErrorHandler_GetHresultString(static_cast<HRESULT>(0x8004E0FF), text, 256), 0);
    EXPECT_STREQ(text, L"0x8004E0FF");
}

} // namespace
