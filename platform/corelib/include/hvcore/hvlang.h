// Language modules: the string table of the user's language. A program instance's language module is a
// resource DLL beside it named "<module name><ABBR>.dll" (for example "craleDEU.dll"); when there is none,
// the instance's own string table serves.
#pragma once
#include "hvcore.h"

typedef struct HVLANG* HHVLANG;

HVCORE_FN(HRESULT) HvLang_Open(HINSTANCE instance, LCID lcid, HHVLANG* out);
HVCORE_FN(void) HvLang_Close(HHVLANG lang);
HVCORE_FN(LCID) HvLang_GetLCID(HHVLANG lang);
// The module whose resources the language handle reads.
HVCORE_FN(HINSTANCE) HvLang_GetModule(HHVLANG lang);
// Three-letter abbreviation of a language id ("ENU", "DEU", ...); returns its length.
HVCORE_FN(int) HvLang_GetLangAbbrev(LCID lcid, wchar_t* buffer, int room);
// Language and country code of a language id ("en-US", "de-DE"), at most 19 characters; returns its length.
// "en-US" when the system does not know the id.
HVCORE_FN(int) HvLang_GetLangllCC(LCID lcid, wchar_t* buffer, int room);
// The library-wide current language, used where no handle is passed (error boxes).
HVCORE_FN(void) HvLang_SetCurrent(HHVLANG lang);
HVCORE_FN(HHVLANG) HvLang_GetCurrent(void);

// Text number id, owned by the library and valid until the language is closed; "" when absent.
HVCORE_FN(const wchar_t*) HvGetString(HHVLANG lang, UINT id);
// Copies text number id into buffer (cut to room - 1 characters and terminated); its length, 0 when absent.
HVCORE_FN(int) HvLoadString(HHVLANG lang, UINT id, wchar_t* buffer, int room);
