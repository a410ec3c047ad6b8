#include "rizu/divazaz/hvcmdline.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hvcmdline_test {

// Notes every callback; Begin or an option may fail to stop the parse.
class Recorder : public CHvCommandLineHandler {
public:
    HRESULT Begin(DWORD flags) override {
        seen.push_back(L"begin");
        this->flags = flags;
        return beginResult;
    }
    HRESULT OnArgument(const wchar_t* text, DWORD) override {
        seen.push_back(std::wstring(L"arg:") + text);
        contextSeen = GetContext();
        return S_OK;
    }
    HRESULT OnOption(const wchar_t* name, DWORD) override {
        seen.push_back(std::wstring(L"opt:") + name);
        return std::wstring(name) == L"stop" ? E_ABORT : S_OK;
    }
    HRESULT End(HRESULT result, DWORD) override {
        seen.push_back(L"end");
        return result;
    }
    std::vector<std::wstring> seen;
    HRESULT beginResult = S_OK;
    DWORD flags = 0;
    void* contextSeen = nullptr;
};

HRESULT NoteText(const wchar_t* text, void* context) {
    *static_cast<std::wstring*>(context) = text;
    return static_cast<HRESULT>(0x00045678);
}

} // namespace hvcmdline_test

namespace hvcmdline_test {

TEST(CommandLineParse, OptionsArgumentsQuotesAndParentheses) {
    struct Case {
        const wchar_t* text;
        DWORD flags;
        std::vector<std::wstring> seen;
        HRESULT result;
    } cases[] = {
        {L"crale.exe /I -nologo \"C:\\My Media\\a.veg\" (x y) z", 0,
         {L"begin", L"opt:I", L"opt:nologo", L"arg:\"C:\\My Media\\a.veg\"", L"arg:(x y)", L"arg:z", L"end"}, S_OK},
        {L"a.veg b.veg", HVCLH_F_NOPROGRAM, {L"begin", L"arg:a.veg", L"arg:b.veg", L"end"}, S_OK},
        {L"\"C:\\Program Files\\crale.exe\"", 0, {}, HV_S_NOTHINGDONE},
        {L"crale.exe   ", 0, {}, HV_S_NOTHINGDONE},
        {L"", HVCLH_F_NOPROGRAM, {}, HV_S_NOTHINGDONE},
        {L"crale.exe one /stop two", 0, {L"begin", L"arg:one", L"opt:stop", L"end"}, E_ABORT},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(r.Process(c.text, c.flags, nullptr), c.result) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(r.seen, c.seen);
    }
}

TEST(CommandLineParse, AFailingBeginStopsBeforeTheTokensAndTheContextLastsOneCall) {
    Recorder r;
    r.beginResult = E_ACCESSDENIED;
    EXPECT_EQ(r.Process(L"x.exe a", 0, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(r.seen, (std::vector<std::wstring>{L"begin", L"end"}));

    Recorder withContext;
    int marker = 0;
    withContext.Process(L"x.exe a", 0, &marker);
    EXPECT_EQ(withContext.contextSeen, &marker);
    EXPECT_EQ(withContext.GetContext(), nullptr);

    struct ProcessLine : Recorder {
        HRESULT Parse(const wchar_t* text, DWORD flags) override {
            line = text;
            parseFlags = flags;
            return S_OK;
        }
        std::wstring line;
        DWORD parseFlags = 0;
    } process;
    process.Process(nullptr, HVCLH_F_NOPROGRAM, nullptr);
    EXPECT_EQ(process.line, GetCommandLineW());
    EXPECT_EQ(process.parseFlags, static_cast<DWORD>(HVCLH_F_PROCESS | HVCLH_F_NOPROGRAM)) << "the process's own line";
}

TEST(CommandLineHandOver, TheReceiverReadsOnlyBlocksOfThisProgram) {
    struct Block {
        uint32_t size;
        int32_t result;
        wchar_t text[16];
    };
    Block block = {static_cast<uint32_t>(sizeof(L"app.exe x")), HVCLH_E_PENDING, L"app.exe x"};
    std::wstring got;
    EXPECT_EQ(HvCommandLine_Receive(GetCurrentProcessId(), reinterpret_cast<LPARAM>(&block), true, NoteText, &got),
              static_cast<HRESULT>(0x00045678));
    EXPECT_EQ(got, L"app.exe x");
    EXPECT_EQ(block.result, 0x00045678) << "the result goes back into the sender's block";

    got.clear();
    block.result = HVCLH_E_PENDING;
    EXPECT_EQ(HvCommandLine_Receive(GetCurrentProcessId(), reinterpret_cast<LPARAM>(&block), false, NoteText, &got),
              HV_S_NOTHINGDONE);
    EXPECT_TRUE(got.empty()) << "not accepted: not read";
    EXPECT_EQ(block.result, HVCLH_E_PENDING);

    struct Case {
        uint32_t size;
    } insane[] = {{7}, {(HVCLH_MAX_TEXT + 2) * 2}, {0xFFFFFFF0u}};
    for (const Case& c : insane) {
        block.size = c.size;
        EXPECT_EQ(HvCommandLine_Receive(GetCurrentProcessId(), reinterpret_cast<LPARAM>(&block), true, NoteText, &got),
                  E_INVALIDARG)
            << c.size;
        EXPECT_TRUE(got.empty());
    }

    // Another program's process is never read.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = std::wstring(system) + L"\\cmd.exe";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(command.c_str(), nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        GTEST_SKIP() << "no other program to start";
    EXPECT_EQ(HvCommandLine_Receive(pi.dwProcessId, 0x10000, true, NoteText, &got), HV_S_NOTHINGDONE);
    EXPECT_TRUE(got.empty());
    TerminateProcess(pi.hProcess, 0);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

TEST(CommandLineHandOver, SendingToNoWindowGivesThePresetBack) {
    LRESULT answer = 5;
    HRESULT written = S_OK;
    EXPECT_EQ(HvCommandLine_Send(nullptr, L"x", HVCLH_S_PASSED, 100, &answer, &written), S_OK);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(written, HVCLH_S_PASSED);
    std::wstring huge(HVCLH_MAX_TEXT, L'x');
    EXPECT_EQ(HvCommandLine_Send(nullptr, huge.c_str(), HVCLH_S_PASSED, 100, &answer, &written), E_INVALIDARG);
}

} // namespace hvcmdline_test
