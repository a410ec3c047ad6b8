#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>

namespace prefs_table_test {

const tHVPREFFIELD* FindRow(const wchar_t* name) {
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (row.name && std::wcscmp(row.name, name) == 0) return &row;
    return nullptr;
}

template <typename T>
T DefaultOf(const tHVPREFFIELD& row) {
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&Prefs_Defaults) + row.offset, sizeof value);
    return value;
}

TEST(PrefsTable, HasItsRowsSeparatorsAndFields) {
    int separators = 0, fieldRows = 0;
    std::set<uint32_t> metrics;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> places;
    for (const tHVPREFFIELD& row : Prefs_FieldTable) {
        EXPECT_EQ(row.zero0, 0);
        EXPECT_EQ(row.zero1[0] | row.zero1[1] | row.zero1[2] | row.zero2, 0u);
        if (row.size == 0) {
            ++separators;
            ASSERT_NE(row.name, nullptr);
            EXPECT_STREQ(row.name, L"");
            EXPECT_EQ(row.type, HVPREF_RAW);
            EXPECT_EQ(row.metric, HVPREF_SEPARATOR_METRIC);
            continue;
        }
        ++fieldRows;
        EXPECT_GE(row.metric, HVPREF_FIRST_METRIC);
        EXPECT_LE(row.metric, HVPREF_LAST_METRIC);
        EXPECT_NE(row.type & HVPREF_TYPE_MASK, 8) << "type code 8 is not used";
        EXPECT_LE(row.offset + row.size, offsetof(tHVAPPPREFS, legacyArvexPathBehaviorInEffect));
        metrics.insert(row.metric);
        auto place = places.emplace(row.metric, std::make_pair(row.offset, row.size));
        EXPECT_EQ(place.first->second, std::make_pair(row.offset, row.size))
            << "the rows of metric " << row.metric << " are one field";
    }
    EXPECT_EQ(separators, 43);
    EXPECT_EQ(fieldRows, 1209);
    EXPECT_EQ(metrics.size(), 1201u);
    // No two fields share a byte.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const auto& p : places) spans.push_back(p.second);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first);
    // Metric ids that the field table leaves free.
    for (uint32_t free : {10003u, 10030u, 10042u, 10954u, 11050u, 11136u}) EXPECT_EQ(metrics.count(free), 0u);
}

TEST(PrefsTable, RowsCarryTheFieldsTypesAndDefaultsOfTheCatalogue) {
    EXPECT_EQ(sizeof(tHVAPPPREFS), 81320u);
    EXPECT_EQ(Prefs_Defaults.recordSize, 81320u);
    EXPECT_EQ(Prefs_Defaults.version, 0x199u);
    EXPECT_EQ(Prefs_FieldTable[0].metric, 10000u);
    EXPECT_EQ(Prefs_FieldTable[0].type, HVPREF_HEX | HVPREF_ALWAYS_STORE);

    const tHVPREFFIELD* rate = FindRow(L"Default Sample Rate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->metric, 10016u);
    EXPECT_EQ(rate->type, HVPREF_UINT);
    EXPECT_EQ(rate->size, 4u);
    EXPECT_EQ(DefaultOf<uint32_t>(*rate), 48000u);

    const tHVPREFFIELD* frameRate = FindRow(L"Default Frame Rate");
    ASSERT_NE(frameRate, nullptr);
    EXPECT_EQ(frameRate->type, HVPREF_DOUBLE);
    EXPECT_EQ(frameRate->size, 8u);
    EXPECT_DOUBLE_EQ(DefaultOf<double>(*frameRate), 29.97002997002997);

    const tHVPREFFIELD* effect = FindRow(L"Insert Effect 1");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type, HVPREF_TEXT);
    EXPECT_EQ(effect->size, 80u);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(reinterpret_cast<const uint8_t*>(&Prefs_Defaults) + effect->offset),
                 L"{869419dd-501f-11d3-8cdc-00c04f6b8e4c}");

    const tHVPREFFIELD* channel = FindRow(L"Metronome MIDI Channel");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->size, 1u);
    EXPECT_EQ(DefaultOf<int8_t>(*channel), 9);

    const tHVPREFFIELD* spacing = FindRow(L"Paste Repeat Default Spacing");
    ASSERT_NE(spacing, nullptr);
    EXPECT_EQ(spacing->type, HVPREF_FLOAT);
    EXPECT_EQ(spacing->size, 8u);

    const tHVPREFFIELD* snap = FindRow(L"Default snap colors");
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(snap->type, HVPREF_RAW | HVPREF_ALWAYS_STORE);
    EXPECT_EQ(snap->size, 48u);
    EXPECT_EQ(DefaultOf<uint32_t>(*snap), 0x64E8FFu);

    const tHVPREFFIELD* standard = FindRow(L"User color set (standard)");
    const tHVPREFFIELD* custom = FindRow(L"User color set (custom)");
    ASSERT_TRUE(standard && custom);
    for (const tHVPREFFIELD* set : {standard, custom}) {
        EXPECT_EQ(set->type, HVPREF_RAW | HVPREF_NOT_IN_TABLE_IO | HVPREF_USER_COLORS);
        EXPECT_EQ(set->size, 248u);
        EXPECT_FALSE(PrefField_IsStored(*set)) << "the colour sets have their own load and save";
    }
    EXPECT_EQ(standard->metric, 11016u);
    EXPECT_EQ(Prefs_Defaults.userColorSetStandard[0], 0xFF7F7Fu);
    EXPECT_EQ(Prefs_Defaults.userColorSetStandard[61], 0x0400000Fu);
    EXPECT_EQ(Prefs_Defaults.userColorSetCustom[0], 0x9B000Fu);
    EXPECT_EQ(Prefs_Defaults.userColorSetCustom[60], 0x191919u);

    const tHVPREFFIELD* last = FindRow(L"Last open project");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->metric, 10006u);
    EXPECT_EQ(last->size, 520u);
    EXPECT_EQ(Prefs_Defaults.defaultTimeSignature, 262148u) << "4/4";
    EXPECT_EQ(Prefs_Defaults.maximumRecentFilesInMenu, 6u);
    EXPECT_EQ(Prefs_Defaults.lastOpenFilterIndex, 1);
    EXPECT_EQ(Prefs_Defaults.createProjectFileBackups, 1);
    EXPECT_DOUBLE_EQ(Prefs_Defaults.defaultFieldOfView, 0.8726646259971648);
    EXPECT_STREQ(Prefs_Defaults.openColorIOConfiguration, L"OpenColorIO\\configs\\aces\\config_1_0_3.ocio");
}

TEST(PrefsTable, AFieldWithSeveralRowsIsOneFieldAndNamesTellSeparateFieldsApart) {
    std::vector<const tHVPREFFIELD*> active;
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (row.metric == 10341) active.push_back(&row);
    ASSERT_EQ(active.size(), 3u) << "two rows in the first metronome group, one in the second";
    EXPECT_STREQ(active[0]->name, L"Metronome Active");
    EXPECT_STREQ(active[1]->name, L"Metronome Use Internal sounds");
    for (const tHVPREFFIELD* row : active) EXPECT_EQ(row->offset, active[0]->offset);

    const tHVPREFFIELD* x = FindRow(L"Min Usable X Frame Size");
    const tHVPREFFIELD* y = FindRow(L"Min Usable Y Frame Size");
    ASSERT_TRUE(x && y);
    EXPECT_NE(x->offset, y->offset);
    EXPECT_NE(x->metric, y->metric);
    EXPECT_EQ(DefaultOf<int32_t>(*x), 426);
    EXPECT_EQ(DefaultOf<int32_t>(*y), 320);

    int shownBefore = -1, index = 0;
    for (const tHVPREFFIELD& row : Prefs_FieldTable) {
        if (row.name && std::wcscmp(row.name, L"Default Time Format") == 0) shownBefore = index;
        if (row.name && std::wcscmp(row.name, L"Default Tempo") == 0) {
            EXPECT_EQ(index, shownBefore + 1) << "display order follows the table";
        }
        ++index;
    }
}

TEST(PrefsChecksum, IsTheBitReversedCrcOfTheBytesBetweenVersionAndChecksum) {
    EXPECT_EQ(Prefs_Crc(0, "abc", 3), 0x911614F3u);
    EXPECT_EQ(Prefs_Crc(0, "", 0), 0u);
    tHVAPPPREFS a = Prefs_Defaults;
    const uint32_t base = Prefs_Checksum(&a);
    a.version = 7;
    a.checksum = 12345;
    EXPECT_EQ(Prefs_Checksum(&a), base) << "neither the version nor the checksum itself is covered";
    a.resetAllSettingsOnStartup = 1;
    EXPECT_NE(Prefs_Checksum(&a), base);
    a = Prefs_Defaults;
    reinterpret_cast<uint8_t*>(&a)[offsetof(tHVAPPPREFS, checksum) - 1] ^= 1;
    EXPECT_NE(Prefs_Checksum(&a), base) << "the last stored field before the checksum is covered";
}

TEST(PrefsFolders, EachFolderKindHasItsOwnPreferenceField) {
    tHVAPPPREFS p = Prefs_Defaults;
    std::set<const wchar_t*> seen;
    for (int kind = 0; kind < HVPREFS_FOLDER_KINDS; ++kind) {
        wchar_t* field = Prefs_GetFolderField(&p, kind);
        ASSERT_NE(field, nullptr) << kind;
        EXPECT_TRUE(seen.insert(field).second) << kind;
    }
    EXPECT_EQ(Prefs_GetFolderField(&p, 0), p.mediaPath);
    EXPECT_EQ(Prefs_GetFolderField(&p, 4), p.prerenderFolderPath);
    EXPECT_EQ(Prefs_GetFolderField(&p, 5), p.recordPath);
    EXPECT_EQ(Prefs_GetFolderField(&p, 21), p.daoBurnImagePath);
    EXPECT_EQ(Prefs_GetFolderField(&p, -1), nullptr);
    EXPECT_EQ(Prefs_GetFolderField(&p, 22), nullptr);
}

} // namespace prefs_table_test
