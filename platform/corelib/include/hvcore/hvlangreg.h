// The user's language: saved per application in the settings store, and applied to the library's formatting
// and the calling thread.
#pragma once
#include "hvcore.h"
#include "hvlang.h"

// Reads the language saved for company, application and version word (see hvmetric.h); S_FALSE and *lcid 0
// when none is saved.
HVCORE_FN(HRESULT)
HvLang_LoadUserLCIDMetricAppReg(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                LCID* lcid);
HVCORE_FN(HRESULT)
HvLang_SaveUserLCIDMetricAppReg(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                LCID lcid);
// A language for which the program has texts: the language itself when its language module exists beside the
// program, else US English.
HVCORE_FN(LCID) HvLang_GetConditionedLCID(LCID lcid);
// Makes the language the library's current one (texts, number formats); setCurrent 1 also makes the handle
// the current language handle.
HVCORE_FN(HRESULT) HvLang_UpdateKernelLCID(HHVLANG lang, LCID lcid, int setCurrent);
HVCORE_FN(LCID) HvLang_GetKernelLCID(void);
// Gives the calling thread the library's current language as its locale.
HVCORE_FN(HRESULT) HvLang_UpdateThreadLocale(void);
