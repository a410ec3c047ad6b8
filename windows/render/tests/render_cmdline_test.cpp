// crale.exe rendering and saving from its command line without windows: what a scripted run gets back.
#include "render_run.h"

#include "cratest/ffmpeg.h"

#include <gtest/gtest.h>

namespace render_cmdline_test {

using renderrun::Exists;
using renderrun::RunHeadless;

// Every refusal ends the run with code 2, says why on standard error and leaves no file.
TEST(RenderCommandLine, RefusedRendersEndWithCode2AndLeaveNoFile) {
    const std::wstring folder = cratest::TempFolder(L"render_refused");
    struct Case {
        const wchar_t* target;
        const wchar_t* extra;
        const char* why;
    } cases[] = {
        {L"empty.avi", L"", "the start-up project has nothing to render"},
        {L"movie.mp4", L"", "no renderer writes the file type"},
        {L"range.wav", L"-TIMESELECT:10;abc", "a range whose length is not a time"},
    };
    for (const Case& c : cases) {
        const std::wstring target = folder + c.target;
        const renderrun::Run r = RunHeadless(L"\"-RENDERAS:" + target + L"\" " + c.extra);
        EXPECT_EQ(r.exitCode, 2u) << c.why << "\n" << r.log;
        EXPECT_FALSE(r.errors.empty()) << c.why;
        EXPECT_FALSE(Exists(target)) << c.why;
    }
}

TEST(RenderCommandLine, SaveAsWritesTheProjectFile) {
    const std::wstring folder = cratest::TempFolder(L"render_saveas");
    const std::wstring target = folder + L"saved.crp";
    const renderrun::Run r = RunHeadless(L"\"-SAVEAS:" + target + L"\"");
    EXPECT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    ASSERT_TRUE(Exists(target));
    HANDLE f = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    char head[4] = {};
    DWORD got = 0;
    ReadFile(f, head, 4, &got, nullptr);
    CloseHandle(f);
    EXPECT_EQ(std::string(head, got), "riff") << "the project file's own chunk form";
}

} // namespace render_cmdline_test
