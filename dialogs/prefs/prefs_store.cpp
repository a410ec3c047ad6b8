// The preferences record in the settings store: value by value through the field table, the version rule, the
// reset at start-up, the run marker and the checksum.
#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "dialogs/prefs/prefs_table.h"

#include "hvcore/hvmetricenum.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr UINT kRunMarkerMetric = 10005;
constexpr UINT kColorSetStandardMetric = 11016;
constexpr UINT kColorSetCustomMetric = 11017;
constexpr int kColorSetBytes = 248;
// Values of the custom colour block that only a skin draws: the two meter colours.
constexpr int kMeterColorA = 58;
constexpr int kMeterColorB = 89;

PrefsCommandLine g_commandLine = {};

uint8_t* FieldOf(tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    return reinterpret_cast<uint8_t*>(prefs) + row.offset;
}

const uint8_t* DefaultOf(const tHVPREFFIELD& row) {
    return reinterpret_cast<const uint8_t*>(&Prefs_Defaults) + row.offset;
}

int KindOf(const tHVPREFFIELD& row) {
    if ((row.type & HVPREF_TYPE_MASK) == HVPREF_TEXT) return HVMETRIC_KIND_STRING;
    return row.size == 4 ? HVMETRIC_KIND_NUMBER : HVMETRIC_KIND_BINARY;
}

void RestoreDefault(tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    std::memcpy(FieldOf(prefs, row), DefaultOf(row), row.size);
}

// What the store holds, read in one walk: the table's rows then look their values up here instead of asking
// the store once for each of their twelve hundred ids.
class Snapshot {
public:
    explicit Snapshot(HHVMETRIC store) {
        HvMetric_EnumValues(store, Visit, this);
    }
    // The value of an id when it has that kind, else null.
    const std::string* Find(UINT id, int kind) const {
        if (id < HVPREF_FIRST_METRIC || id > HVPREF_LAST_METRIC) return nullptr;
        const Value& v = values_[id - HVPREF_FIRST_METRIC];
        return v.present && v.kind == kind ? &v.bytes : nullptr;
    }

private:
    struct Value {
        bool present = false;
        int kind = 0;
        std::string bytes;
    };
    static BOOL Visit(void* context, UINT id, int kind, const void* data, DWORD size) {
        auto* self = static_cast<Snapshot*>(context);
        if (id >= HVPREF_FIRST_METRIC && id <= HVPREF_LAST_METRIC) {
            Value& v = self->values_[id - HVPREF_FIRST_METRIC];
            v.present = true;
            v.kind = kind;
            v.bytes.assign(static_cast<const char*>(data), size);
        }
        return TRUE;
    }
    Value values_[HVPREF_LAST_METRIC - HVPREF_FIRST_METRIC + 1];
};

// A missing value, or one of another kind, keeps the default; a value that does not fit the field is
// replaced by the default; a text is cut to its field and always terminated.
void LoadRow(const Snapshot& stored, tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    const int kind = KindOf(row);
    const std::string* value = stored.Find(row.metric, kind);
    if (!value) return;
    uint8_t* field = FieldOf(prefs, row);
    switch (kind) {
        case HVMETRIC_KIND_STRING: {
            auto* text = reinterpret_cast<wchar_t*>(field);
            const size_t room = row.size / sizeof(wchar_t);
            const auto* chars = reinterpret_cast<const wchar_t*>(value->data());
            size_t length = wcsnlen(chars, value->size() / sizeof(wchar_t));
            if (length > room - 1) length = room - 1;
            std::wmemcpy(text, chars, length);
            std::wmemset(text + length, 0, room - length);
            break;
        }
        case HVMETRIC_KIND_NUMBER:
            if (value->size() == sizeof(DWORD)) std::memcpy(field, value->data(), sizeof(DWORD));
            break;
        default:
            if (value->size() == row.size)
                std::memcpy(field, value->data(), row.size);
            else
                RestoreDefault(prefs, row);
            break;
    }
}

bool EqualsDefault(const tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    const uint8_t* field = reinterpret_cast<const uint8_t*>(prefs) + row.offset;
    if (KindOf(row) == HVMETRIC_KIND_STRING) {
        const size_t room = row.size / sizeof(wchar_t);
        return std::wcsncmp(reinterpret_cast<const wchar_t*>(field), reinterpret_cast<const wchar_t*>(DefaultOf(row)),
                            room) == 0;
    }
    return std::memcmp(field, DefaultOf(row), row.size) == 0;
}

// The bytes the store keeps for a field: a text with its terminator, anything else as it is.
std::string StoredForm(const tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    const uint8_t* field = reinterpret_cast<const uint8_t*>(prefs) + row.offset;
    if (KindOf(row) != HVMETRIC_KIND_STRING) return std::string(reinterpret_cast<const char*>(field), row.size);
    const auto* text = reinterpret_cast<const wchar_t*>(field);
    const size_t room = row.size / sizeof(wchar_t);
    const size_t length = wcsnlen(text, room - 1);
    std::string bytes(reinterpret_cast<const char*>(text), length * sizeof(wchar_t));
    bytes.append(sizeof(wchar_t), '\0');
    return bytes;
}

void SaveRow(HHVMETRIC store, const Snapshot& stored, const tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    const int kind = KindOf(row);
    const std::string* current = stored.Find(row.metric, kind);
    if (!(row.type & HVPREF_ALWAYS_STORE) && EqualsDefault(prefs, row)) {
        if (current) HvDeleteMetric(store, row.metric, kind);
        return;
    }
    const std::string bytes = StoredForm(prefs, row);
    if (current && *current == bytes) return;
    switch (kind) {
        case HVMETRIC_KIND_STRING:
            HvSetMetricString(store, row.metric, reinterpret_cast<const wchar_t*>(bytes.data()));
            break;
        case HVMETRIC_KIND_NUMBER: {
            DWORD value;
            std::memcpy(&value, bytes.data(), sizeof value);
            HvSetMetric(store, row.metric, value);
            break;
        }
        default:
            HvSetMetricBinary(store, row.metric, bytes.data(), static_cast<int>(bytes.size()));
            break;
    }
}

// The user colour sets: custom first, then standard; a stored set longer than the field is ignored.
void LoadUserColorSets(HHVMETRIC store, tHVAPPPREFS* prefs) {
    struct Set {
        UINT metric;
        uint32_t* field;
    };
    const Set sets[] = {{kColorSetCustomMetric, prefs->userColorSetCustom},
                        {kColorSetStandardMetric, prefs->userColorSetStandard}};
    for (const Set& s : sets) {
        if (HvDoesMetricExist(store, s.metric, HVMETRIC_KIND_BINARY) != S_OK) continue;
        uint8_t buffer[kColorSetBytes];
        // The answer is the stored size, also when only the head fitted into the buffer.
        const int stored = HvGetMetricBinary(store, s.metric, buffer, kColorSetBytes);
        if (stored >= 0 && stored <= kColorSetBytes) std::memcpy(s.field, buffer, static_cast<size_t>(stored));
    }
}

bool ResetWanted(const tHVAPPPREFS* prefs, const int* resetRequest) {
    return prefs->resetAllSettingsOnStartup || (resetRequest && *resetRequest) ||
           prefs->version != HVAPPPREFS_VERSION;
}

void Reset(tHVAPPPREFS* prefs) {
    prefs->resetAllSettingsOnStartup = 0;
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (row.size && !(row.type & HVPREF_ALWAYS_STORE)) RestoreDefault(prefs, row);
    Prefs_ResetWindowLayouts();
    prefs->resetAtThisStart = 1;
}

void ChooseColorScheme(tHVAPPPREFS* prefs) {
    const PrefsHooks& hooks = Prefs_Hooks();
    int wantCustom = prefs->useCraleColorScheme;
    if (hooks.isHighContrast())
        wantCustom = 0;
    else if (g_commandLine.colorsGiven)
        wantCustom = g_commandLine.wantCustomColors;
    prefs->activeColorScheme = 0;
    if (!hooks.isWindowless()) {
        if (!prefs->skinMetersForCraleColors) {
            prefs->colorSchemes[1][kMeterColorA] = 0;
            prefs->colorSchemes[1][kMeterColorB] = 0;
        }
        int customActive = 0;
        if (SUCCEEDED(hooks.loadUIColors(wantCustom, &customActive, prefs->useSkinsFile)) && customActive)
            prefs->activeColorScheme = 1;
    }
    hooks.swapColorSet(prefs, prefs->activeColorScheme, 1);
}

// The CRC table of the polynomial 0x8001801B, bit-reversed.
struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xD8018001u : c >> 1;
            entries[i] = c;
        }
    }
};
constexpr CrcTable kCrc;

} // namespace

void Prefs_SetCommandLine(const PrefsCommandLine* options) {
    g_commandLine = options ? *options : PrefsCommandLine{};
}

uint32_t Prefs_Crc(uint32_t crc, const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i) crc = kCrc.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Prefs_Checksum(const tHVAPPPREFS* prefs) {
    const size_t from = offsetof(tHVAPPPREFS, version) + sizeof prefs->version;
    const size_t to = offsetof(tHVAPPPREFS, checksum);
    return Prefs_Crc(0, reinterpret_cast<const uint8_t*>(prefs) + from, to - from);
}

int Prefs_Load(tHVAPPPREFS* prefs, int* resetRequest) {
    HHVMETRIC store = HvMetric_GetDefault();
    *prefs = Prefs_Defaults;
    // A store without a version value counts as a version change.
    prefs->version = 0;
    const std::unique_ptr<Snapshot> stored(new Snapshot(store));
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (PrefField_IsStored(row)) LoadRow(*stored, prefs, row);
    LoadUserColorSets(store, prefs);
    if (ResetWanted(prefs, resetRequest)) {
        if (resetRequest) *resetRequest = 1;
        Reset(prefs);
    }
    if (g_commandLine.readerPoolMin) prefs->readerPoolMinSize = g_commandLine.readerPoolMin;
    Prefs_Normalize(prefs);
    ChooseColorScheme(prefs);
    if (prefs->forceWinXPDrawBehavior) Prefs_Hooks().setClassicDrawMode();
    prefs->legacyArvexPathBehaviorInEffect = prefs->legacyArvexPathBehavior;
    // Until the preferences are saved at a clean shut-down, the store says that the program runs.
    HvSetMetric(store, kRunMarkerMetric, 1);
    return 1;
}

int Prefs_Save(tHVAPPPREFS* prefs) {
    HHVMETRIC store = HvMetric_GetDefault();
    prefs->runMarker = 0;
    Prefs_Hooks().swapColorSet(prefs, prefs->activeColorScheme, 0);
    prefs->checksum = Prefs_Checksum(prefs);
    const std::unique_ptr<Snapshot> stored(new Snapshot(store));
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (PrefField_IsStored(row)) SaveRow(store, *stored, prefs, row);
    Prefs_SaveUserColorSets(prefs);
    return 1;
}

void Prefs_SaveUserColorSets(const tHVAPPPREFS* prefs) {
    HHVMETRIC store = HvMetric_GetDefault();
    struct Set {
        UINT metric;
        const uint32_t* field;
        const uint32_t* def;
    };
    const Set sets[] = {{kColorSetCustomMetric, prefs->userColorSetCustom, Prefs_Defaults.userColorSetCustom},
                        {kColorSetStandardMetric, prefs->userColorSetStandard, Prefs_Defaults.userColorSetStandard}};
    for (const Set& s : sets) {
        if (std::memcmp(s.field, s.def, kColorSetBytes) == 0)
            HvDeleteMetric(store, s.metric, HVMETRIC_KIND_BINARY);
        else
            HvSetMetricBinary(store, s.metric, s.field, kColorSetBytes);
    }
}

void Prefs_ResetWindowLayouts() {
    HHVMETRIC store = HvMetric_GetDefault();
    struct Range {
        UINT first, last;
        int kind;
    };
    const Range ranges[] = {{100, 101, HVMETRIC_KIND_BINARY},     {200, 201, HVMETRIC_KIND_STRING},
                            {300, 399, HVMETRIC_KIND_BINARY},     {1000, 1039, HVMETRIC_KIND_STRING},
                            {1000, 1039, HVMETRIC_KIND_BINARY},   {1200, 1299, HVMETRIC_KIND_BINARY},
                            {20100, 20199, HVMETRIC_KIND_BINARY}};
    for (const Range& r : ranges)
        for (UINT id = r.first; id <= r.last; ++id) HvDeleteMetric(store, id, r.kind);
    for (UINT id = 110; id <= 119; ++id) {
        // Only a subkey that exists is opened: a reset creates nothing.
        HKEY existing = nullptr;
        if (!HvMetric_GetKey(store) ||
            RegOpenKeyExW(HvMetric_GetKey(store), L"Window Layouts", 0, KEY_READ, &existing) != ERROR_SUCCESS)
            continue;
        RegCloseKey(existing);
        HHVMETRIC layouts = nullptr;
        if (FAILED(HvMetric_OpenSubKey(&layouts, store, L"Window Layouts")) || !layouts) continue;
        HvDeleteMetric(layouts, id, HVMETRIC_KIND_BINARY);
        HvMetric_Close(layouts);
    }
}
