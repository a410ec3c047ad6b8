#include "prefs_store_fixture.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_table.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace prefs_store_test {

using prefs_test::StoreTest;

class PrefsStore : public StoreTest {
protected:
    // Saves a record and loads it back into result (reset request 0).
    void RoundTrip(tHVAPPPREFS* record, tHVAPPPREFS* result) {
        Prefs_Save(record);
        int reset = 0;
        Prefs_Load(result, &reset);
        EXPECT_EQ(reset, 0) << "a saved record has the current version";
    }
    tHVAPPPREFS* NewRecord() {
        records_.emplace_back(new tHVAPPPREFS(Prefs_Defaults));
        return records_.back().get();
    }

private:
    std::vector<std::unique_ptr<tHVAPPPREFS>> records_;
};

TEST_F(PrefsStore, AnEmptyStoreGivesTheDefaultsAndAResetThatClearsTheWindowLayouts) {
    HvSetMetricBinary(store, 100, "placement", 9);
    HvSetMetricString(store, 1003, L"a recent file");
    HvSetMetricBinary(store, 1003, "x", 1);
    HvSetMetricBinary(store, 20150, "layout", 6);
    HvSetMetricBinary(store, 5000, "kept", 4);
    HHVMETRIC layouts = nullptr;
    ASSERT_EQ(HvMetric_OpenSubKey(&layouts, store, L"Window Layouts"), S_OK);
    HvSetMetricBinary(layouts, 115, "layout", 6);

    tHVAPPPREFS* p = NewRecord();
    int reset = 0;
    EXPECT_EQ(Prefs_Load(p, &reset), 1);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(p->resetAtThisStart, 1);
    EXPECT_EQ(p->version, 409u);
    EXPECT_EQ(p->defaultSampleRate, 48000u);
    EXPECT_STREQ(p->insertEffect2, L"{8cb69a0a-10e8-11d2-9b89-00104b8d13c2}");
    for (UINT id : {100u, 1003u, 20150u}) EXPECT_FALSE(Has(id, HVMETRIC_KIND_BINARY)) << id;
    EXPECT_FALSE(Has(1003, HVMETRIC_KIND_STRING));
    EXPECT_TRUE(Has(5000, HVMETRIC_KIND_BINARY)) << "values outside the layout ranges stay";
    EXPECT_NE(HvDoesMetricExist(layouts, 115, HVMETRIC_KIND_BINARY), S_OK);
    HvMetric_Close(layouts);
    DWORD running = 0;
    EXPECT_EQ(HvGetMetric(store, 10005, &running), S_OK);
    EXPECT_EQ(running, 1u) << "the store says the program runs";
    EXPECT_EQ(p->runMarker, 0) << "the record's own marker is cleared by the normalisation";
}

TEST_F(PrefsStore, SavingTheDefaultsKeepsOnlyTheAlwaysStoredValues) {
    HvSetMetricBinary(store, 11016, Prefs_Defaults.userColorSetStandard, 248);
    HvSetMetric(store, 10016, 44100);
    tHVAPPPREFS* p = NewRecord();
    Prefs_Save(p);
    std::set<std::wstring> allowed;
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (PrefField_IsStored(row) && (row.type & HVPREF_ALWAYS_STORE)) allowed.insert(std::to_wstring(row.metric));
    EXPECT_TRUE(allowed.count(L"10000") && allowed.count(L"10072") && allowed.count(L"10005"));
    const auto values = Values();
    EXPECT_EQ(values.size(), allowed.size());
    for (const auto& v : values) EXPECT_TRUE(allowed.count(v.first)) << std::string(v.first.begin(), v.first.end());
    EXPECT_FALSE(Has(11016, HVMETRIC_KIND_BINARY)) << "a colour set equal to its default is deleted";
    DWORD checksum = 0, marker = 7;
    ASSERT_EQ(HvGetMetric(store, 10072, &checksum), S_OK);
    EXPECT_EQ(checksum, Prefs_Checksum(&Prefs_Defaults));
    ASSERT_EQ(HvGetMetric(store, 10005, &marker), S_OK);
    EXPECT_EQ(marker, 0u);
}

TEST_F(PrefsStore, EachKindOfFieldIsStoredAsTheTableSaysAndComesBack) {
    tHVAPPPREFS* p = NewRecord();
    p->defaultSampleRate = 96000;
    p->defaultTrackVolume = 1.5f;
    p->defaultTempo = 97.25;
    p->defaultRulerOffset = -123456789;
    p->metronomeMIDIChannel = 3;
    lstrcpyW(p->videoPlugInPath, L"video plug-ins");
    p->pref11121[95] = 0xDEADBEEF;
    p->lastOpenFilterIndex = 4;
    tHVAPPPREFS* q = NewRecord();
    RoundTrip(p, q);

    DWORD bits = 0;
    ASSERT_EQ(HvGetMetric(store, 10444, &bits), S_OK) << "a float is a 32-bit number";
    float volume;
    std::memcpy(&volume, &bits, 4);
    EXPECT_EQ(volume, 1.5f);
    EXPECT_EQ(HvGetMetricBinary(store, 10014, nullptr, 0), 8) << "a double is 8 binary bytes";
    EXPECT_EQ(HvGetMetricBinary(store, 11040, nullptr, 0), 1) << "a 1-byte field is 1 binary byte";
    EXPECT_EQ(HvGetMetricBinary(store, 11121, nullptr, 0), 384);
    EXPECT_TRUE(Has(10572, HVMETRIC_KIND_STRING)) << "a text that differs from its default only in case is stored";

    EXPECT_EQ(q->defaultSampleRate, 96000u);
    EXPECT_EQ(q->defaultTrackVolume, 1.5f);
    EXPECT_EQ(q->defaultTempo, 97.25);
    EXPECT_EQ(q->defaultRulerOffset, -123456789);
    EXPECT_EQ(q->metronomeMIDIChannel, 3);
    EXPECT_STREQ(q->videoPlugInPath, L"video plug-ins");
    EXPECT_EQ(q->pref11121[95], 0xDEADBEEFu);
    EXPECT_EQ(q->lastOpenFilterIndex, 4);
    EXPECT_EQ(q->resetAtThisStart, 0);

    // Back to the default: the value goes.
    q->defaultSampleRate = 48000;
    Prefs_Save(q);
    EXPECT_FALSE(Has(10016, HVMETRIC_KIND_NUMBER));
}

TEST_F(PrefsStore, TheResetSwitchAndAVersionChangeResetAllButTheAlwaysStoredFields) {
    for (int variant = 0; variant < 3; ++variant) {
        tHVAPPPREFS* p = NewRecord();
        p->defaultSampleRate = 96000;
        p->pref10240 = 77; // always stored
        if (variant == 0) p->resetAllSettingsOnStartup = 1;
        Prefs_Save(p);
        if (variant == 1) HvSetMetric(store, 10000, 408);
        HvSetMetricBinary(store, 100, "placement", 9);
        tHVAPPPREFS* q = NewRecord();
        int reset = variant == 2 ? 1 : 0; // variant 2: the user asked at start-up
        Prefs_Load(q, &reset);
        EXPECT_EQ(reset, 1) << variant;
        EXPECT_EQ(q->defaultSampleRate, 48000u) << variant;
        EXPECT_EQ(q->pref10240, 77u) << variant << ": always-stored fields keep what was loaded";
        EXPECT_EQ(q->resetAllSettingsOnStartup, 0) << variant;
        EXPECT_EQ(q->version, 409u) << variant;
        EXPECT_FALSE(Has(100, HVMETRIC_KIND_BINARY)) << variant;
        Prefs_Save(q);
        tHVAPPPREFS* r = NewRecord();
        reset = 0;
        Prefs_Load(r, &reset);
        EXPECT_EQ(reset, 0) << variant << ": the next start is a normal one";
    }
}

TEST_F(PrefsStore, AStartAfterARunThatDidNotSaveForgetsTheLastOpenProject) {
    tHVAPPPREFS* p = NewRecord();
    lstrcpyW(p->lastOpenProject, L"C:\\projects\\crashed.crp");
    Prefs_Save(p);
    tHVAPPPREFS* q = NewRecord();
    int reset = 0;
    Prefs_Load(q, &reset); // marks the program running
    EXPECT_STREQ(q->lastOpenProject, L"C:\\projects\\crashed.crp");
    tHVAPPPREFS* r = NewRecord();
    Prefs_Load(r, &reset); // no save in between: the last run ended without one
    EXPECT_STREQ(r->lastOpenProject, L"");
}

// One damaged stored value: how it is written, and what the field holds after the load.
struct Damage {
    const char* what;
    void (*write)(HHVMETRIC store);
    bool (*check)(const tHVAPPPREFS& p);
};

const Damage kDamages[] = {
    {"a number where a text belongs", [](HHVMETRIC s) { HvSetMetric(s, 10572, 5); },
     [](const tHVAPPPREFS& p) { return std::wcscmp(p.videoPlugInPath, L"Video Plug-Ins") == 0; }},
    {"a text where a number belongs", [](HHVMETRIC s) { HvSetMetricString(s, 10016, L"44100"); },
     [](const tHVAPPPREFS& p) { return p.defaultSampleRate == 48000; }},
    {"binary where a number belongs", [](HHVMETRIC s) { HvSetMetricBinary(s, 10016, "\x44\xAC\0\0", 4); },
     [](const tHVAPPPREFS& p) { return p.defaultSampleRate == 48000; }},
    {"a text longer than its field",
     [](HHVMETRIC s) { HvSetMetricString(s, 10575, std::wstring(5000, L'v').c_str()); },
     [](const tHVAPPPREFS& p) { return std::wcslen(p.defaultVideoTemplate) == 259; }},
    {"a text without a terminator",
     [](HHVMETRIC s) {
         RegSetValueExW(HvMetric_GetKey(s), L"10575", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"PAL"), 6);
     },
     [](const tHVAPPPREFS& p) { return std::wcscmp(p.defaultVideoTemplate, L"PAL") == 0; }},
    {"an odd-sized text",
     [](HHVMETRIC s) {
         RegSetValueExW(HvMetric_GetKey(s), L"10575", 0, REG_SZ, reinterpret_cast<const BYTE*>("P\0A\0L"), 5);
     },
     [](const tHVAPPPREFS& p) { return std::wcslen(p.defaultVideoTemplate) < 260; }},
    {"a double of 4 bytes", [](HHVMETRIC s) { HvSetMetricBinary(s, 10014, "\0\0\0\0", 4); },
     [](const tHVAPPPREFS& p) { return p.defaultTempo == 120.0; }},
    {"a double of no bytes", [](HHVMETRIC s) { HvSetMetricBinary(s, 10014, "", 0); },
     [](const tHVAPPPREFS& p) { return p.defaultTempo == 120.0; }},
    {"a double that is not a number",
     [](HHVMETRIC s) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         HvSetMetricBinary(s, 10017, &nan, 8);
     },
     [](const tHVAPPPREFS& p) { return std::fabs(p.defaultFrameRate - 29.97002997002997) < 1e-9; }},
    {"an infinite double",
     [](HHVMETRIC s) {
         const double inf = std::numeric_limits<double>::infinity();
         HvSetMetricBinary(s, 10014, &inf, 8);
     },
     [](const tHVAPPPREFS& p) { return p.defaultTempo == 120.0; }},
    {"a float that is not a number", [](HHVMETRIC s) { HvSetMetric(s, 10444, 0x7FC00000); },
     [](const tHVAPPPREFS& p) { return p.defaultTrackVolume == 1.0f; }},
    {"a sample rate of 0", [](HHVMETRIC s) { HvSetMetric(s, 10016, 0); },
     [](const tHVAPPPREFS& p) { return p.defaultSampleRate == 2000; }},
    {"a sample rate above every device", [](HHVMETRIC s) { HvSetMetric(s, 10016, 0xFFFFFFFF); },
     [](const tHVAPPPREFS& p) { return p.defaultSampleRate == 192000; }},
    {"every recent file", [](HHVMETRIC s) { HvSetMetric(s, 10069, 0xFFFFFFFF); },
     [](const tHVAPPPREFS& p) { return p.maximumRecentFilesInMenu == 9; }},
    {"a negative bus count", [](HHVMETRIC s) { HvSetMetric(s, 10152, 0x80000000); },
     [](const tHVAPPPREFS& p) { return p.pref10152 == 32 && p.pref10151 <= p.pref10152; }},
    {"a colour set longer than its field",
     [](HHVMETRIC s) {
         std::vector<uint8_t> big(300, 0xAB);
         HvSetMetricBinary(s, 11017, big.data(), 300);
     },
     [](const tHVAPPPREFS& p) { return p.userColorSetCustom[0] == Prefs_Defaults.userColorSetCustom[0]; }},
    {"a colour set shorter than its field", [](HHVMETRIC s) { HvSetMetricBinary(s, 11016, "\x01\x02\x03\x04", 4); },
     [](const tHVAPPPREFS& p) {
         return p.userColorSetStandard[0] == 0x04030201u &&
                p.userColorSetStandard[1] == Prefs_Defaults.userColorSetStandard[1];
     }},
    {"a block of the wrong size", [](HHVMETRIC s) { HvSetMetricBinary(s, 11121, "\x01", 1); },
     [](const tHVAPPPREFS& p) { return std::memcmp(p.pref11121, Prefs_Defaults.pref11121, 384) == 0; }},
    {"a version stored as text", [](HHVMETRIC s) { HvSetMetricString(s, 10000, L"409"); },
     [](const tHVAPPPREFS& p) { return p.version == 409 && p.resetAtThisStart == 1; }},
    {"a time far out of range", [](HHVMETRIC s) {
         const int64_t t = INT64_MIN;
         HvSetMetricBinary(s, 10155, &t, 8);
     },
     [](const tHVAPPPREFS& p) { return p.ntDefVideoStillLength == 0; }},
};

class PrefsDamage : public StoreTest, public testing::WithParamInterface<Damage> {};

// A damaged stored value never takes the load down: each gives a usable field, and the other fields load.
TEST_P(PrefsDamage, IsReplacedOrBroughtIntoRange) {
    auto* p = new tHVAPPPREFS(Prefs_Defaults);
    p->defaultTimeFormat = 3;
    Prefs_Save(p);
    GetParam().write(store);
    int reset = 0;
    Prefs_Load(p, &reset);
    EXPECT_TRUE(GetParam().check(*p)) << GetParam().what;
    if (!p->resetAtThisStart) EXPECT_EQ(p->defaultTimeFormat, 3u) << GetParam().what;
    delete p;
}

INSTANTIATE_TEST_SUITE_P(Values, PrefsDamage, testing::ValuesIn(kDamages));

} // namespace prefs_store_test
