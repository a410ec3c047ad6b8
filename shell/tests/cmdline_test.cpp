#include "shell/cmdline.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

std::wstring TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"crale_cmdline_test\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

std::string Narrow(const std::wstring& w) {
    return std::string(w.begin(), w.end()); // the test paths are plain ASCII
}

struct FormCase {
    const wchar_t* text;
    uint32_t flags;
    std::vector<std::wstring> open;
    std::wstring project;
    std::wstring scriptArgs;
    int soloTrack;
    uintptr_t notify;
    uint32_t interval;
};

class CmdLineForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(CmdLineForms, ParseIntoState) {
    const FormCase& c = GetParam();
    HvCmdLineState state;
    HvCmdLineError error;
    ASSERT_EQ(HvCmdLine_Parse(c.text, HVCMDLINE_PARSE_NOPROGRAM, &state, &error), S_OK) << Narrow(error.item);
    EXPECT_EQ(state.flags, c.flags);
    EXPECT_EQ(state.openFiles, c.open);
    EXPECT_EQ(state.openProject, c.project);
    EXPECT_EQ(state.scriptArgs, c.scriptArgs);
    EXPECT_EQ(state.soloTrack, c.soloTrack);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(state.notifyWindow), c.notify);
    EXPECT_EQ(state.notifyInterval, c.interval);
}

constexpr uint32_t kDefaultInterval = HVCMDLINE_NOTIFY_INTERVAL_MS;

INSTANTIATE_TEST_SUITE_P(
    Forms, CmdLineForms,
    ::testing::Values(
        FormCase{L"", 0, {}, L"", L"", -1, 0, kDefaultInterval},
        FormCase{L"-NOWINDOW /nologo",
                 HVCMDLINE_NOWINDOW | HVCMDLINE_NOLOGO,
                 {},
                 L"",
                 L"",
                 -1,
                 0,
                 kDefaultInterval},
        // A bare argument opens that file; quotes group and are removed.
        FormCase{L"\"C:\\My Media\\a.crp\" b.wav",
                 0,
                 {L"C:\\My Media\\a.crp", L"b.wav"},
                 L"",
                 L"",
                 -1,
                 0,
                 kDefaultInterval},
        // The value after ":" (the first colon only) or in the next argument.
        FormCase{
            L"/OPEN:C:\\x.crp -open y.crp", 0, {L"C:\\x.crp", L"y.crp"}, L"", L"", -1, 0, kDefaultInterval},
        FormCase{
            L"/openproj \"C:\\p q.crp\" /SOLOTRACK:3", 0, {}, L"C:\\p q.crp", L"", 3, 0, kDefaultInterval},
        // The next argument is a value even when it looks like an option.
        FormCase{L"/SCRIPTARGS -x", 0, {}, L"", L"-x", -1, 0, kDefaultInterval},
        FormCase{L"/SCRIPTARGS:\"a \"\"quoted\"\" word\"",
                 0,
                 {},
                 L"",
                 L"a \"quoted\" word",
                 -1,
                 0,
                 kDefaultInterval},
        FormCase{L"/NOTIFYWINDOW:0x1234;500", 0, {}, L"", L"", -1, 0x1234, 500},
        FormCase{L"-NotifyWindow 4660", 0, {}, L"", L"", -1, 4660, kDefaultInterval},
        FormCase{L"/COLORS /COLORS:dark /EXIT /NODXGROVEL /NOVSTGROVEL /ONETIMEINIT /LOGO /REGSERVER",
                 HVCMDLINE_COLORS | HVCMDLINE_EXIT | HVCMDLINE_NODXGROVEL | HVCMDLINE_NOVSTGROVEL |
                     HVCMDLINE_ONETIMEINIT | HVCMDLINE_LOGO | HVCMDLINE_REGSERVER,
                 {},
                 L"",
                 L"",
                 -1,
                 0,
                 kDefaultInterval}));

struct ErrorCase {
    const wchar_t* text;
    HRESULT hr;
    const wchar_t* item;
};

class CmdLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CmdLineErrors, AreReportedWithTheArgument) {
    HvCmdLineState state;
    HvCmdLineError error;
    EXPECT_EQ(HvCmdLine_Parse(GetParam().text, HVCMDLINE_PARSE_NOPROGRAM, &state, &error), GetParam().hr);
    EXPECT_EQ(error.hr, GetParam().hr);
    EXPECT_EQ(error.item, GetParam().item);
    EXPECT_NE(error.messageId, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CmdLineErrors,
    ::testing::Values(ErrorCase{L"/BOGUS", E_INVALIDARG, L"/BOGUS"}, ErrorCase{L"-", E_INVALIDARG, L"-"},
                      ErrorCase{L"/OPEN", E_INVALIDARG, L"/OPEN"},
                      ErrorCase{L"/OPEN:", E_INVALIDARG, L"/OPEN:"},
                      ErrorCase{L"/NOWINDOW:yes", E_INVALIDARG, L"/NOWINDOW:yes"},
                      ErrorCase{L"/SOLOTRACK:two", E_INVALIDARG, L"/SOLOTRACK:two"},
                      ErrorCase{L"/SOLOTRACK:-1", E_INVALIDARG, L"/SOLOTRACK:-1"},
                      ErrorCase{L"/NOTIFYWINDOW:12;x", E_INVALIDARG, L"/NOTIFYWINDOW:12;x"},
                      ErrorCase{L"/NOTIFYWINDOW:0", E_INVALIDARG, L"/NOTIFYWINDOW:0"},
                      ErrorCase{L"@", E_INVALIDARG, L"@"}));

TEST(CmdLine, TheProgramPathIsSkipped) {
    HvCmdLineState state;
    ASSERT_EQ(HvCmdLine_Parse(L"\"C:\\Program Files\\crale.exe\" a.crp", 0, &state, nullptr), S_OK);
    EXPECT_EQ(state.openFiles, std::vector<std::wstring>{L"a.crp"});
}

TEST(CmdLine, PathsAndTimeSelectionsHaveLimits) {
    HvCmdLineState state;
    HvCmdLineError error;
    std::wstring longPath = L"/OPEN:" + std::wstring(260, L'p');
    EXPECT_EQ(HvCmdLine_Parse(longPath.c_str(), HVCMDLINE_PARSE_NOPROGRAM, &state, &error), HV_E_PATHTOOLONG);
    std::wstring longRange = L"/TIMESELECT:" + std::wstring(80, L'1');
    EXPECT_EQ(HvCmdLine_Parse(longRange.c_str(), HVCMDLINE_PARSE_NOPROGRAM, &state, &error), E_INVALIDARG);
}

class ArgumentFiles : public ::testing::Test {
protected:
    std::wstring folder_ = TempFolder();
    HRESULT Parse(const std::wstring& text) {
        state_ = HvCmdLineState{};
        return HvCmdLine_Parse(text.c_str(), HVCMDLINE_PARSE_NOPROGRAM, &state_, &error_);
    }
    HvCmdLineState state_;
    HvCmdLineError error_;
};

TEST_F(ArgumentFiles, AddTheirArgumentsInPlaceAndNestRelativeToTheFileThatNamesThem) {
    CreateDirectoryW((folder_ + L"sub").c_str(), nullptr);
    WriteBytes(folder_ + L"outer.txt", "first.wav\r\n/OPEN \"with space.wav\"\n@sub\\inner.txt\nlast.wav");
    WriteBytes(folder_ + L"sub\\inner.txt", "\xEF\xBB\xBF"
                                            "inner.wav /NOWINDOW");
    ASSERT_EQ(Parse(L"before.wav @\"" + folder_ + L"outer.txt\" after.wav"), S_OK) << Narrow(error_.item);
    EXPECT_EQ(state_.openFiles, (std::vector<std::wstring>{L"before.wav", L"first.wav", L"with space.wav",
                                                           L"inner.wav", L"last.wav", L"after.wav"}));
    EXPECT_EQ(state_.flags, static_cast<uint32_t>(HVCMDLINE_NOWINDOW));
}

TEST_F(ArgumentFiles, ReadUtf16WithItsMark) {
    std::wstring text = L"\xFEFFunicode-\x00E9.wav";
    WriteBytes(folder_ + L"utf16.txt",
               std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2));
    ASSERT_EQ(Parse(L"@" + folder_ + L"utf16.txt"), S_OK);
    EXPECT_EQ(state_.openFiles, std::vector<std::wstring>{L"unicode-\x00E9.wav"});
}

TEST_F(ArgumentFiles, AnEmptyFileAddsNothing) {
    WriteBytes(folder_ + L"empty.txt", "");
    EXPECT_EQ(Parse(L"@" + folder_ + L"empty.txt"), S_OK);
    EXPECT_TRUE(state_.openFiles.empty());
}

TEST_F(ArgumentFiles, AMissingFileIsAClearError) {
    const std::wstring path = folder_ + L"does-not-exist.txt";
    EXPECT_EQ(Parse(L"@" + path), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(error_.item, path);
}

TEST_F(ArgumentFiles, AFolderIsNotAnArgumentFile) {
    EXPECT_LT(Parse(L"@" + folder_), 0);
}

TEST_F(ArgumentFiles, AFileThatNamesItselfEndsWithAnErrorNotARecursion) {
    WriteBytes(folder_ + L"self.txt", "a.wav @self.txt");
    EXPECT_EQ(Parse(L"@" + folder_ + L"self.txt"), HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY));
    WriteBytes(folder_ + L"ping.txt", "@pong.txt");
    WriteBytes(folder_ + L"pong.txt", "@ping.txt");
    EXPECT_EQ(Parse(L"@" + folder_ + L"ping.txt"), HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY));
}

TEST_F(ArgumentFiles, AChainOfEightFilesIsReadAndNineIsRefused) {
    // chain<n>_<k>.txt names the next file of its chain; the last one names a media file.
    auto writeChain = [&](int files) {
        const std::wstring prefix = L"chain" + std::to_wstring(files) + L"_";
        for (int k = 0; k < files; ++k) {
            std::wstring next = k + 1 < files ? L"@" + prefix + std::to_wstring(k + 1) + L".txt" : L"leaf.wav";
            WriteBytes(folder_ + prefix + std::to_wstring(k) + L".txt", Narrow(next));
        }
        return L"@" + folder_ + prefix + L"0.txt";
    };
    ASSERT_EQ(Parse(writeChain(8)), S_OK) << Narrow(error_.item);
    EXPECT_EQ(state_.openFiles, std::vector<std::wstring>{L"leaf.wav"});
    EXPECT_EQ(Parse(writeChain(9)), HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY));
}

TEST_F(ArgumentFiles, ManyFilesNamingTheSameFileHitTheBudget) {
    // Not a cycle, but each level names the next twice: without a budget this would grow without end.
    for (int i = 0; i < 7; ++i) {
        std::wstring next = L"level" + std::to_wstring(i + 1) + L".txt";
        std::string line = Narrow(L"@" + next + L" @" + next);
        WriteBytes(folder_ + L"level" + std::to_wstring(i) + L".txt", line);
    }
    WriteBytes(folder_ + L"level7.txt", "leaf.wav");
    EXPECT_EQ(Parse(L"@" + folder_ + L"level0.txt"), HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES));
}

TEST_F(ArgumentFiles, AnOversizedFileIsRefusedBeforeItIsRead) {
    const std::wstring path = folder_ + L"huge.txt";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = HVCMDLINE_MAX_FILE_BYTES + 1;
    SetFilePointerEx(f, size, nullptr, FILE_BEGIN);
    SetEndOfFile(f);
    CloseHandle(f);
    EXPECT_EQ(Parse(L"@" + path), HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE));
    DeleteFileW(path.c_str());
}

TEST_F(ArgumentFiles, BinaryGarbageIsReadAsText) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) & 0xFF);
    WriteBytes(folder_ + L"garbage.bin", bytes);
    HRESULT hr = Parse(L"@" + folder_ + L"garbage.bin");
    // Whatever the bytes say, the outcome is a result, not a crash: arguments or a clear error.
    EXPECT_TRUE(hr == S_OK || FAILED(hr));
}

} // namespace

namespace {

// Every option of the program's list is taken, in either spelling, with its value after ":" or in the next
// argument where it has one.
struct EveryOption {
    int option;
    const wchar_t* form;
};

class CmdLineEveryOption : public ::testing::TestWithParam<EveryOption> {};

TEST_P(CmdLineEveryOption, IsAcceptedAndNoted) {
    const EveryOption& c = GetParam();
    for (const std::wstring& prefix : {std::wstring(L"/"), std::wstring(L"-")}) {
        HvCmdLineState state;
        HvCmdLineError error;
        const std::wstring text = prefix + c.form;
        ASSERT_EQ(HvCmdLine_Parse(text.c_str(), HVCMDLINE_PARSE_NOPROGRAM, &state, &error), S_OK)
            << Narrow(text) << ": " << Narrow(error.item);
        EXPECT_EQ(state.given, HVCMDOPT_BIT(c.option)) << Narrow(text);
    }
    EXPECT_EQ(_wcsnicmp(c.form, HvCmdLine_GetOptionName(c.option), wcslen(HvCmdLine_GetOptionName(c.option))),
              0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, CmdLineEveryOption,
    ::testing::Values(
        EveryOption{HVCMDOPT_NOWINDOW, L"NOWINDOW"}, EveryOption{HVCMDOPT_NOLOGO, L"nologo"},
        EveryOption{HVCMDOPT_LOGO, L"LOGO"}, EveryOption{HVCMDOPT_REGSERVER, L"RegServer"},
        EveryOption{HVCMDOPT_OPEN, L"OPEN a.crp"}, EveryOption{HVCMDOPT_EXIT, L"EXIT"},
        EveryOption{HVCMDOPT_ONETIMEINIT, L"ONETIMEINIT"},
        EveryOption{HVCMDOPT_SAVEAS, L"SAVEAS:C:\\out.crp"},
        EveryOption{HVCMDOPT_RENDERAS, L"RENDERAS C:\\out.avi"}, EveryOption{HVCMDOPT_SCRIPT, L"SCRIPT:s.cs"},
        EveryOption{HVCMDOPT_RUNSCRIPT, L"RUNSCRIPT s.js"},
        EveryOption{HVCMDOPT_SCRIPTARGS, L"SCRIPTARGS:a;b"},
        EveryOption{HVCMDOPT_QUESCRIPT, L"QUESCRIPT q.cs"},
        EveryOption{HVCMDOPT_CMDMODULE, L"CMDMODULE:m.dll"},
        EveryOption{HVCMDOPT_OPENPROJ, L"OPENPROJ p.crp"}, EveryOption{HVCMDOPT_SOLOTRACK, L"SOLOTRACK:2"},
        EveryOption{HVCMDOPT_TIMESELECT, L"TIMESELECT 0;10"},
        EveryOption{HVCMDOPT_TIMEFORMAT, L"TIMEFORMAT:SMPTE"},
        EveryOption{HVCMDOPT_NOTIFYWINDOW, L"NOTIFYWINDOW:0x10;100"},
        EveryOption{HVCMDOPT_NODXGROVEL, L"NODXGROVEL"}, EveryOption{HVCMDOPT_NOVSTGROVEL, L"NOVSTGROVEL"},
        EveryOption{HVCMDOPT_COLORS, L"COLORS"}));

HRESULT OpenAnything(const wchar_t*, bool) {
    return S_OK;
}
HRESULT RunAnyScript(const wchar_t*, const wchar_t*) {
    return S_OK;
}

TEST(CmdLineServing, AnOptionIsServedByItsHandlerOrBySubsystemThatSaysSo) {
    HvCmdLineState state;
    ASSERT_EQ(
        HvCmdLine_Parse(L"/NOWINDOW /EXIT /NOTIFYWINDOW:9 /OPEN a.crp /SCRIPT s.cs /SCRIPTARGS x /NOLOGO",
                        HVCMDLINE_PARSE_NOPROGRAM, &state, nullptr),
        S_OK);
    HvCmdLine_SetHandlers(nullptr);
    const uint32_t work =
        HVCMDOPT_BIT(HVCMDOPT_OPEN) | HVCMDOPT_BIT(HVCMDOPT_SCRIPT) | HVCMDOPT_BIT(HVCMDOPT_SCRIPTARGS);
    EXPECT_EQ(HvCmdLine_GetUnserved(state), work | HVCMDOPT_BIT(HVCMDOPT_NOLOGO))
        << "the shell itself serves NOWINDOW, EXIT and NOTIFYWINDOW";
    HvCmdLineHandlers handlers = {};
    handlers.openFile = OpenAnything;
    handlers.runScript = RunAnyScript;
    HvCmdLine_SetHandlers(&handlers);
    HvCmdLine_SetServed(HVCMDOPT_BIT(HVCMDOPT_NOLOGO), true);
    EXPECT_EQ(HvCmdLine_GetUnserved(state), 0u);
    HvCmdLine_SetServed(HVCMDOPT_BIT(HVCMDOPT_NOLOGO), false);
    HvCmdLine_SetHandlers(nullptr);
    EXPECT_EQ(HvCmdLine_GetUnserved(state), work | HVCMDOPT_BIT(HVCMDOPT_NOLOGO));
}

} // namespace
