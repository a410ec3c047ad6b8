// CHvFRMWRKPrefs: the framework's own preference set, stored in "HVFWPrefs.xml" in the roaming
// application-data folder under the company and application names. Framework code reads the values straight
// from the values block, laid out as HVFWPREFS.
#pragma once

#include "rizu/hvprefs.h"

#define HVFWPREFS_FILE_NAME L"HVFWPrefs.xml"
#define HVFWPREFS_SET_ID 4000
#define HVFWPREFS_COUNT 12

#pragma pack(push, 4)
struct HVFWPREFS {
    int32_t fNewMenus;
    int32_t fShowSplash;
    int32_t dwSplashDelay;
    int32_t fPassOnException;
    int32_t fShowCmdErrors;
    int32_t fEnableXPThemes;
    double flUIBlendLevel;
    double flUISaturationLevel;
    int32_t fCmdLineShowErrorUI;
    int32_t eDrawDibMode;
    wchar_t szCurrentSkyn[260];
    int32_t fShowSkynLoadErrors;
};
#pragma pack(pop)
static_assert(sizeof(HVFWPREFS) == 572, "the framework values block is 572 bytes");
static_assert(offsetof(HVFWPREFS, flUIBlendLevel) == 24 && offsetof(HVFWPREFS, flUISaturationLevel) == 32);
static_assert(offsetof(HVFWPREFS, fCmdLineShowErrorUI) == 40 && offsetof(HVFWPREFS, eDrawDibMode) == 44);
static_assert(offsetof(HVFWPREFS, szCurrentSkyn) == 48 && offsetof(HVFWPREFS, fShowSkynLoadErrors) == 568);

class CHvFRMWRKPrefs : public CHvPrefs {
public:
    HRESULT RegisterTable() override;
    // Loads "HVFWPrefs.xml" and hands eDrawDibMode to the DIB drawing code.
    HRESULT Load() override;
    // Hands the new eDrawDibMode to the DIB drawing code, then notifies the windows.
    int NotifyChanged(const void* newValues, const void* oldValues) override;

    HVFWPREFS* GetPrefs() const { return static_cast<HVFWPREFS*>(GetValues()); }
};
