#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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
    EXPECT_STREQ(text, L"0x8004E0FF") << "a code of the program without a text is shown as a number";
    HvErrorHandler_GetHresultString(static_cast<HRESULT>(0x8004E00C), text, 256);
    EXPECT_STREQ(text, L"The operation was cancelled");
    HvErrorHandler_GetHresultString(static_cast<HRESULT>(0x8004E00A), text, 256);
    EXPECT_STREQ(text, L"The file or item could not be found");
}

constexpr HRESULT kNotice = 0x0004E00D; // a success that still has something to say

// The recorded failure is the calling thread's: a line that one piece of work adds never fails another, and
// work that moves between threads carries its lines, link and failure with it.
TEST(HvErrorHandler, ARecordedFailureBelongsToItsThreadAndTravelsWithItsLines) {
    HvErrorHandler_SetInteractive(FALSE);
    HvErrorHandler_DetailsInit();
    HvErrorHandler_DetailsAddString(kNotice, L"a notice");
    EXPECT_EQ(HvErrorHandler_GetLastError(), S_OK) << "a notice is no failure";
    HvErrorHandler_DetailsAddString(HV_E_NOTFOUND, L"missing %s", L"a.wav");
    HvErrorHandler_DetailsAddString(HV_E_READ, L"damaged %s", L"b.wav");
    EXPECT_EQ(HvErrorHandler_GetLastError(), HV_E_READ) << "the last failure";

    HHVERRORDETAILS carried = nullptr;
    std::thread([&] {
        EXPECT_EQ(HvErrorHandler_GetLastError(), S_OK) << "another thread has recorded nothing";
        HvErrorHandler_DetailsAddString(E_ACCESSDENIED, L"locked");
        HvErrorHandler_DetailsSetHyperlink(L"https://example.invalid/help", L"Help");
        carried = HvErrorHandler_DetailsDetach();
        EXPECT_EQ(HvErrorHandler_GetLastError(), S_OK) << "what is detached is no longer pending";
        EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 0);
        EXPECT_EQ(HvErrorHandler_DetailsDetach(), nullptr) << "nothing left to carry";
    }).join();
    EXPECT_EQ(HvErrorHandler_GetLastError(), HV_E_READ) << "untouched by the other thread";
    ASSERT_NE(carried, nullptr);
    HvErrorHandler_DetailsAttach(carried);
    EXPECT_EQ(HvErrorHandler_GetLastError(), E_ACCESSDENIED) << "the carried failure is the latest";
    ASSERT_EQ(HvErrorHandler_DetailsGetCount(), 4);
    HRESULT code = S_OK;
    wchar_t text[64];
    EXPECT_EQ(HvErrorHandler_DetailsGetString(3, &code, text, 64), S_OK);
    EXPECT_EQ(code, E_ACCESSDENIED);
    EXPECT_STREQ(text, L"locked");
    EXPECT_EQ(HvErrorHandler_DetailsGetString(4, &code, text, 64), E_INVALIDARG);

    // A box that keeps the lines for a later box keeps their failure; one that shows and drops them has
    // reported it.
    HvErrorHandler_MsgBox(nullptr, 48, 0, S_OK, nullptr, 1);
    EXPECT_EQ(HvErrorHandler_GetLastError(), E_ACCESSDENIED);
    HvErrorHandler_MsgBox(nullptr, 48, 0, S_OK, nullptr, 0);
    EXPECT_EQ(HvErrorHandler_GetLastError(), S_OK);
    EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 0);

    // Lines attached to a thread with a failure of its own and none in the bundle keep the thread's.
    HvErrorHandler_DetailsAddString(HV_E_NOTFOUND, L"mine");
    HvErrorHandler_DetailsAttach(nullptr);
    std::thread([&] {
        HvErrorHandler_DetailsAddString(kNotice, L"their notice");
        carried = HvErrorHandler_DetailsDetach();
    }).join();
    HvErrorHandler_DetailsAttach(carried);
    EXPECT_EQ(HvErrorHandler_GetLastError(), HV_E_NOTFOUND);
    EXPECT_EQ(HvErrorHandler_DetailsGetCount(), 2);
    HvErrorHandler_DetailsInit();
    EXPECT_EQ(HvErrorHandler_GetLastError(), S_OK);
    HvErrorHandler_DetailsFree(nullptr);
}

} // namespace
