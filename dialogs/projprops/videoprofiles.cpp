// The user's stored video templates: numbered values without gaps under one key of the settings store, each
// id once as the template's record and once as its name. The store names a value by its id alone, so a text
// and a binary value cannot share an id in one key: the names live in the key's "Names" subkey.
#include "dialogs/projprops/videotemplates.h"

#include "hvcore/hvmetric.h"

#include <cstring>
#include <cwchar>

namespace videoprofiles {

const wchar_t kKey[] = L"VideoArvexProfiles";
const wchar_t kNamesKey[] = L"VideoArvexProfiles\\Names";

// A key below the application's settings store; null when there is no store or it cannot be opened.
class ProfilesKey {
public:
    explicit ProfilesKey(const wchar_t* path = kKey) {
        if (HHVMETRIC root = HvMetric_GetDefault()) HvMetric_OpenSubKey(&store_, root, path);
    }
    ~ProfilesKey() { HvMetric_Close(store_); }
    ProfilesKey(const ProfilesKey&) = delete;
    ProfilesKey& operator=(const ProfilesKey&) = delete;
    HHVMETRIC get() const { return store_; }

private:
    HHVMETRIC store_ = nullptr;
};

} // namespace videoprofiles

int VideoProfiles_Count() {
    videoprofiles::ProfilesKey key;
    if (!key.get()) return 0;
    int id = 0;
    while (HvDoesMetricExist(key.get(), static_cast<UINT>(id), HVMETRIC_KIND_BINARY) == 0) ++id;
    return id;
}

bool VideoProfiles_GetName(int id, wchar_t* text, int capacity) {
    if (!text || capacity <= 0) return false;
    text[0] = 0;
    videoprofiles::ProfilesKey names(videoprofiles::kNamesKey);
    return names.get() && id >= 0 && HvGetMetricString(names.get(), static_cast<UINT>(id), text, capacity) >= 0;
}

bool VideoProfiles_Read(int id, VIDEOTEMPLATE* record) {
    videoprofiles::ProfilesKey key;
    if (!key.get() || !record || id < 0) return false;
    VIDEOTEMPLATE read{};
    // A value of another size is someone else's or damaged: it never matches and cannot be chosen.
    if (HvGetMetricBinary(key.get(), static_cast<UINT>(id), nullptr, 0) != static_cast<int>(sizeof read)) return false;
    if (HvGetMetricBinary(key.get(), static_cast<UINT>(id), &read, sizeof read) != static_cast<int>(sizeof read))
        return false;
    *record = read;
    return true;
}

bool VideoProfiles_Write(int id, const wchar_t* name, const VIDEOTEMPLATE* record) {
    videoprofiles::ProfilesKey key, names(videoprofiles::kNamesKey);
    if (!key.get() || !names.get() || id < 0 || !name || !record) return false;
    return SUCCEEDED(HvSetMetricString(names.get(), static_cast<UINT>(id), name)) &&
           SUCCEEDED(HvSetMetricBinary(key.get(), static_cast<UINT>(id), record, sizeof *record));
}

int VideoProfiles_Delete(int id) {
    videoprofiles::ProfilesKey key, names(videoprofiles::kNamesKey);
    if (!key.get() || !names.get() || id < 0) return 1;
    HHVMETRIC store = key.get();
    HHVMETRIC nameStore = names.get();
    const int count = VideoProfiles_Count();
    for (int i = id; i < count; ++i) {
        HvDeleteMetric(nameStore, static_cast<UINT>(i), HVMETRIC_KIND_STRING);
        HvDeleteMetric(store, static_cast<UINT>(i), HVMETRIC_KIND_BINARY);
        if (i == count - 1) break;
        wchar_t name[VIDEOTEMPLATE_NAME] = {};
        if (HvGetMetricString(nameStore, static_cast<UINT>(i + 1), name, VIDEOTEMPLATE_NAME) < 0) break;
        HvSetMetricString(nameStore, static_cast<UINT>(i), name);
        const int size = HvGetMetricBinary(store, static_cast<UINT>(i + 1), nullptr, 0);
        if (size > 0) {
            auto* bytes = new uint8_t[static_cast<size_t>(size)];
            if (HvGetMetricBinary(store, static_cast<UINT>(i + 1), bytes, size) == size)
                HvSetMetricBinary(store, static_cast<UINT>(i), bytes, size);
            delete[] bytes;
        }
    }
    return 1;
}

bool VideoProfiles_HasName(const wchar_t* text) {
    if (!text) return false;
    const int count = VideoProfiles_Count();
    for (int id = 0; id < count; ++id) {
        wchar_t name[VIDEOTEMPLATE_NAME];
        if (VideoProfiles_GetName(id, name, VIDEOTEMPLATE_NAME) && std::wcscmp(name, text) == 0) return true;
    }
    return false;
}
