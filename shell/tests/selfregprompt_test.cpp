// The offer to register a plug-in file that registers itself: which files are offered, and that nobody
// answering registers nothing.
#include "shell/openservices.h"

#include "media/mpool/tests/wav_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selfregprompt_test {

TEST(SelfRegistrationOffer, OnlyALibraryThatRegistersItselfIsOffered) {
    const std::wstring folder = TestFolder(L"selfregprompt");
    const std::wstring text = folder + L"notes.txt";
    ASSERT_TRUE(WriteBytes(text, std::vector<uint8_t>{'h', 'i', '\r', '\n'}));
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    struct Case {
        const char* what;
        std::wstring path;
        HRESULT expected;
    };
    const Case cases[] = {
        {"a text file is no plug-in", text, 1},
        {"a missing file", folder + L"missing.dll", 1},
        {"an executable without self-registration", exe, E_NOTIMPL},
        // The question's default is Cancel: nothing is registered or unregistered.
        {"a library that registers itself", std::wstring(system) + L"\\msxml3.dll", S_OK},
    };
    for (const Case& c : cases) EXPECT_EQ(HvApp_OfferPluginSelfRegistration(nullptr, c.path.c_str()), c.expected) << c.what;
}

} // namespace selfregprompt_test
