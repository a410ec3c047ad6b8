#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"

#include <cwchar>
#include <mutex>
#include <string>
#include <unordered_map>

struct HVLANG {
    HINSTANCE module = nullptr;
    bool ownsModule = false;
    LCID lcid = 0;
    std::mutex lock;
    // Terminated copies of texts handed out by HvGetString; nodes never move, so pointers stay valid.
    std::unordered_map<UINT, std::wstring> texts;
};

namespace {

HHVLANG g_current = nullptr;

// The text of a string-table entry, not terminated, straight from the resource.
bool FindText(HINSTANCE module, UINT id, const wchar_t** text, int* length) {
    const wchar_t* p = nullptr;
    int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&p), 0);
    if (n <= 0 || !p) return false;
    *text = p;
    *length = n;
    return true;
}

} // namespace

int HvLang_GetLangAbbrev(LCID lcid, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    int n = GetLocaleInfoW(lcid, LOCALE_SABBREVLANGNAME, buffer, room);
    if (n <= 1) {
        lstrcpynW(buffer, L"ENU", room);
        return static_cast<int>(std::wcslen(buffer));
    }
    return n - 1;
}

int HvLang_GetLangllCC(LCID lcid, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    wchar_t language[10], country[10];
    if (GetLocaleInfoW(lcid, LOCALE_SISO639LANGNAME, language, 10) <= 1 ||
        GetLocaleInfoW(lcid, LOCALE_SISO3166CTRYNAME, country, 10) <= 1) {
        lstrcpyW(language, L"en");
        lstrcpyW(country, L"US");
    }
    wchar_t tag[20];
    HvPrintF(tag, 20, L"%s-%s", language, country);
    lstrcpynW(buffer, tag, room);
    return static_cast<int>(std::wcslen(buffer));
}

HRESULT HvLang_Open(HINSTANCE instance, LCID lcid, HHVLANG* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* lang = new (std::nothrow) HVLANG;
    if (!lang) return E_OUTOFMEMORY;
    lang->lcid = lcid ? lcid : GetUserDefaultLCID();
    lang->module = instance ? instance : GetModuleHandleW(nullptr);

    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(lang->module, path, MAX_PATH);
    wchar_t abbrev[16];
    HvLang_GetLangAbbrev(lang->lcid, abbrev, 16);
    if (n > 0 && n < MAX_PATH) {
        std::wstring satellite(path, n);
        size_t dot = satellite.find_last_of(L'.');
        if (dot != std::wstring::npos) satellite.resize(dot);
        satellite += abbrev;
        satellite += L".dll";
        HMODULE m = LoadLibraryExW(satellite.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (m) {
            lang->module = m;
            lang->ownsModule = true;
        }
    }
    *out = lang;
    return S_OK;
}

void HvLang_Close(HHVLANG lang) {
    if (!lang) return;
    if (g_current == lang) g_current = nullptr;
    if (lang->ownsModule) FreeLibrary(lang->module);
    delete lang;
}

LCID HvLang_GetLCID(HHVLANG lang) { return lang ? lang->lcid : GetUserDefaultLCID(); }

HINSTANCE HvLang_GetModule(HHVLANG lang) { return lang ? lang->module : GetModuleHandleW(nullptr); }

void HvLang_SetCurrent(HHVLANG lang) { g_current = lang; }

HHVLANG HvLang_GetCurrent(void) { return g_current; }

const wchar_t* HvGetString(HHVLANG lang, UINT id) {
    if (!lang) return L"";
    std::lock_guard guard(lang->lock);
    auto it = lang->texts.find(id);
    if (it != lang->texts.end()) return it->second.c_str();
    const wchar_t* text;
    int length;
    if (!FindText(lang->module, id, &text, &length)) return L"";
    return lang->texts.emplace(id, std::wstring(text, length)).first->second.c_str();
}

int HvLoadString(HHVLANG lang, UINT id, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    const wchar_t* text;
    int length;
    if (!FindText(HvLang_GetModule(lang), id, &text, &length)) return 0;
    if (length > room - 1) length = room - 1;
    std::wmemcpy(buffer, text, length);
    buffer[length] = 0;
    return length;
}
