// The preferences through the real crale.exe: damaged stored values never stop start-up and come back
// repaired, and a store of another version is reset the way a version change resets it.
#include "crale_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace crale_prefs_test {

using cralerun::RunCrale;
using cralerun::RunResult;

const wchar_t kStoreKey[] = L"Software\\Quenmark\\Crale\\12.0\\Application";
constexpr DWORD kVersion = 409;

struct Stored {
    std::wstring name;
    DWORD type = 0;
    std::vector<uint8_t> bytes;
};

std::wstring Id(UINT id) {
    return std::to_wstring(id);
}

// The program's settings key, emptied for a test and given back afterwards as it was.
class CralePrefs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kStoreKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        saved_ = All();
        Clear();
    }
    void TearDown() override {
        Clear();
        for (const Stored& v : saved_)
            RegSetValueExW(key_, v.name.c_str(), 0, v.type, v.bytes.data(), static_cast<DWORD>(v.bytes.size()));
        RegCloseKey(key_);
    }

    std::vector<Stored> All() const {
        std::vector<Stored> values;
        for (DWORD i = 0;; ++i) {
            wchar_t name[256];
            DWORD nameLength = 256, type = 0, size = 0;
            if (RegEnumValueW(key_, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
            Stored v{name, type, std::vector<uint8_t>(size)};
            nameLength = 256;
            RegEnumValueW(key_, i, name, &nameLength, nullptr, &type, v.bytes.data(), &size);
            values.push_back(std::move(v));
        }
        return values;
    }
    void Clear() {
        for (const Stored& v : All()) RegDeleteValueW(key_, v.name.c_str());
    }
    void Put(UINT id, DWORD type, const void* bytes, size_t size) {
        RegSetValueExW(key_, Id(id).c_str(), 0, type, static_cast<const BYTE*>(bytes), static_cast<DWORD>(size));
    }
    void PutNumber(UINT id, DWORD value) { Put(id, REG_DWORD, &value, sizeof value); }
    bool Get(UINT id, DWORD* type, std::vector<uint8_t>* bytes) const {
        DWORD size = 0;
        if (RegQueryValueExW(key_, Id(id).c_str(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
        bytes->resize(size);
        return RegQueryValueExW(key_, Id(id).c_str(), nullptr, type, bytes->data(), &size) == ERROR_SUCCESS;
    }
    bool Has(UINT id) const {
        DWORD type;
        std::vector<uint8_t> bytes;
        return Get(id, &type, &bytes);
    }
    DWORD Number(UINT id) const {
        DWORD type = 0, value = 0;
        std::vector<uint8_t> bytes;
        if (Get(id, &type, &bytes) && type == REG_DWORD && bytes.size() == 4) std::memcpy(&value, bytes.data(), 4);
        return value;
    }

    // A run with windows that ends when its frame closes: the preferences are loaded, used and saved again.
    RunResult StartAndClose() { return RunCrale(L"", true); }

    HKEY key_ = nullptr;
    std::vector<Stored> saved_;
};

TEST_F(CralePrefs, DamagedStoredValuesNeverStopStartUpAndAreStoredRepaired) {
    auto number = [](DWORD v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto real = [](double v) {
        std::vector<uint8_t> b(8);
        std::memcpy(b.data(), &v, 8);
        return b;
    };
    auto text = [](const std::wstring& t) {
        std::vector<uint8_t> b((t.size() + 1) * 2, 0);
        std::memcpy(b.data(), t.c_str(), t.size() * 2);
        return b;
    };
    // The colour table's default bytes: what a run with an empty store writes.
    PutNumber(10000, kVersion);
    RunResult clean = StartAndClose();
    ASSERT_EQ(clean.exitCode, 0u) << clean.log;
    DWORD type;
    std::vector<uint8_t> defaultColours;
    ASSERT_TRUE(Get(10639, &type, &defaultColours));
    ASSERT_EQ(defaultColours.size(), 160u);

    const float nanFloat = std::nanf("");
    std::vector<uint8_t> nanBits(4);
    std::memcpy(nanBits.data(), &nanFloat, 4);
    const std::wstring overlong(600, L'x'); // for a 260-character field, and stored without a terminator
    std::vector<uint8_t> unterminated(overlong.size() * 2);
    std::memcpy(unterminated.data(), overlong.c_str(), unterminated.size());
    struct Case {
        const char* what;
        UINT id;
        DWORD type;
        std::vector<uint8_t> bytes;
        // What the store holds after the run: nothing when the value was repaired to its default.
        bool stored;
        DWORD afterType;
        std::vector<uint8_t> after;
    };
    const Case cases[] = {
        {"\"Maximum Recent Files in Menu\" above its range", 10069, REG_DWORD, number(500), true, REG_DWORD, number(9)},
        {"\"Skin ID (0 to 9)\" keeps its last digit", 10135, REG_DWORD, number(157), true, REG_DWORD, number(5)},
        {"\"Use Crale Color Scheme\" of another number is on, its default", 10972, REG_DWORD, number(7), false, 0, {}},
        {"a switch stored as text is left alone and not read", 10818, REG_SZ, text(L"1"), true, REG_SZ, text(L"1")},
        {"\"Default Field of View\" of four bytes", 10744, REG_BINARY, {1, 2, 3, 4}, false, 0, {}},
        {"a double that is not a number", 10299, REG_BINARY, real(std::nan("")), false, 0, {}},
        {"\"Max playhead scrub rate\" infinite", 10811, REG_BINARY, real(INFINITY), false, 0, {}},
        {"\"Max Motion Blur duration\" not a number", 10663, REG_DWORD, nanBits, false, 0, {}},
        {"\"Snapshot Save Path\" without an end", 10537, REG_SZ, unterminated, true, REG_SZ, text(std::wstring(259, L'x'))},
        {"\"Default envelope colors\" cut short", 10639, REG_BINARY, {0xFF, 0x7F}, true, REG_BINARY, defaultColours},
    };
    Clear();
    PutNumber(10000, kVersion);
    for (const Case& c : cases) Put(c.id, c.type, c.bytes.data(), c.bytes.size());

    RunResult r = StartAndClose();
    ASSERT_EQ(r.exitCode, 0u) << r.log << r.errors;
    ASSERT_TRUE(r.frameSeen);
    for (const Case& c : cases) {
        std::vector<uint8_t> after;
        const bool stored = Get(c.id, &type, &after);
        EXPECT_EQ(stored, c.stored) << c.what;
        if (!stored || !c.stored) continue;
        EXPECT_EQ(type, c.afterType) << c.what;
        EXPECT_EQ(after, c.after) << c.what;
    }
    EXPECT_EQ(Number(10000), kVersion);
    EXPECT_EQ(Number(10005), 0u) << "a clean shut-down clears the run marker";
}

TEST_F(CralePrefs, AStoreOfAnotherVersionIsResetButKeepsWhatIsAlwaysStored) {
    // What a start with an older version finds: a changed preference, a changed always-stored colour table
    // and a stored window layout.
    PutNumber(10000, kVersion - 1);
    PutNumber(10135, 3); // "Skin ID (0 to 9)"
    std::vector<uint8_t> colours(160);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 7);
    Put(10639, REG_BINARY, colours.data(), colours.size());
    const uint8_t layout[16] = {1, 2, 3};
    Put(310, REG_BINARY, layout, sizeof layout);

    RunResult r = StartAndClose();
    ASSERT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_EQ(Number(10000), kVersion) << "the store now has the current version";
    EXPECT_FALSE(Has(10135)) << "the changed preference went back to its default";
    DWORD type;
    std::vector<uint8_t> after;
    ASSERT_TRUE(Get(10639, &type, &after));
    EXPECT_EQ(after, colours) << "always-stored values survive the version change";
    EXPECT_FALSE(Has(310)) << "window layouts are deleted";

    // The next start of the same version keeps what is stored.
    PutNumber(10135, 3);
    r = StartAndClose();
    ASSERT_EQ(r.exitCode, 0u) << r.log;
    EXPECT_EQ(Number(10135), 3u);
}

} // namespace crale_prefs_test
