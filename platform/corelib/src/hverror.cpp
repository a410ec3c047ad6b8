#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvprintf.h"
#include "corelib_module.h"
#include "corelib_strings.h"

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

struct Detail {
    HRESULT code;
    std::wstring text;
};

// What one thread has pending for its next box. Per thread, so that a line added by one piece of work never
// fails another: work that spans threads carries its own (HvErrorHandler_DetailsDetach).
struct Pending {
    std::vector<Detail> details;
    std::wstring linkTarget;
    std::wstring linkText;
    HRESULT recorded = S_OK;

    bool Empty() const { return details.empty() && linkTarget.empty() && recorded == S_OK; }
};

// A plain pointer, freed when the thread detaches from this library: a thread-local object with a destructor
// in a DLL has the run-time's thread-exit hook destroy it, and at process exit that hook waits for ever.
thread_local Pending* t_record = nullptr;

Pending& Mine() {
    if (!t_record) t_record = new Pending;
    return *t_record;
}
std::atomic<bool> g_interactive{false};

bool HeadlessForced() {
    wchar_t v[8];
    DWORD n = GetEnvironmentVariableW(L"CRALE_HEADLESS", v, 8);
    return n > 0 && n < 8 && v[0] == L'1';
}

std::wstring CoreString(UINT id) {
    wchar_t buf[512];
    int n = LoadStringW(CoreLib_Module(), id, buf, 512);
    return std::wstring(buf, n > 0 ? n : 0);
}

std::wstring Formatted(const wchar_t* format, ...) {
    wchar_t buf[1024];
    va_list args;
    va_start(args, format);
    HvNVPrintF(buf, 1024, nullptr, format, args);
    va_end(args);
    return buf;
}

// Writes a box's text where a person running without windows sees it.
void Report(const std::wstring& caption, const std::wstring& body) {
    std::wstring all = caption + L": " + body;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, all.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
    if (bytes > 1) WideCharToMultiByte(CP_UTF8, 0, all.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    std::fflush(stderr);
    HvLog_Write(L"%s", all.c_str());
}

int Show(HWND owner, UINT flags, const std::wstring& body) {
    std::wstring caption = Formatted(L"$(AppName.Title)");
    if (!HvErrorHandler_IsInteractive()) {
        std::wstring line = body;
        for (auto& c : line)
            if (c == L'\r' || c == L'\n') c = L' ';
        Report(caption, line);
        return IDOK;
    }
    if (owner == reinterpret_cast<HWND>(-1)) owner = nullptr;
    HvLog_Write(L"%s", body.c_str());
    return MessageBoxW(owner, body.c_str(), caption.c_str(), flags ? flags : MB_ICONWARNING);
}

} // namespace

struct HvErrorDetails {
    Pending pending;
};

void HvErrorHandler_DetailsInit(void) {
    if (t_record) *t_record = Pending();
}

void HvError_ThreadDetach() {
    delete t_record;
    t_record = nullptr;
}

void HvErrorHandler_DetailsSetHyperlink(const wchar_t* target, const wchar_t* text) {
    Mine().linkTarget = target ? target : L"";
    Mine().linkText = text ? text : L"";
}

void HvErrorHandler_DetailsAddString(HRESULT code, const wchar_t* format, ...) {
    wchar_t buf[1024];
    va_list args;
    va_start(args, format);
    HvNVPrintF(buf, 1024, nullptr, format ? format : L"", args);
    va_end(args);
    Mine().details.push_back({code, buf});
    if (FAILED(code)) Mine().recorded = code;
}

int HvErrorHandler_DetailsGetCount(void) { return static_cast<int>(Mine().details.size()); }

HRESULT HvErrorHandler_DetailsGetString(int n, HRESULT* code, wchar_t* text, int room) {
    const std::vector<Detail>& details = Mine().details;
    if (n < 0 || n >= static_cast<int>(details.size())) return E_INVALIDARG;
    if (code) *code = details[n].code;
    if (text && room > 0) lstrcpynW(text, details[n].text.c_str(), room);
    return S_OK;
}

HHVERRORDETAILS HvErrorHandler_DetailsDetach(void) {
    if (!t_record || t_record->Empty()) return nullptr;
    auto* carried = new (std::nothrow) HvErrorDetails;
    if (!carried) return nullptr;
    carried->pending = std::move(Mine());
    Mine() = Pending();
    return carried;
}

void HvErrorHandler_DetailsAttach(HHVERRORDETAILS details) {
    if (!details) return;
    Pending& from = details->pending;
    for (Detail& d : from.details) Mine().details.push_back(std::move(d));
    if (!from.linkTarget.empty()) {
        Mine().linkTarget = std::move(from.linkTarget);
        Mine().linkText = std::move(from.linkText);
    }
    if (FAILED(from.recorded)) Mine().recorded = from.recorded;
    delete details;
}

void HvErrorHandler_DetailsFree(HHVERRORDETAILS details) { delete details; }

int HvErrorHandler_GetHresultString(HRESULT hr, wchar_t* buffer, int room) {
    if (!buffer || room <= 0) return 0;
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring s;
    if (n && text) {
        s.assign(text, n);
        while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L' ' || s.back() == L'.'))
            s.pop_back();
    }
    if (text) LocalFree(text);
    // The program's own codes are not the system's: their texts are the core library's.
    if (s.empty() && (static_cast<uint32_t>(hr) & 0xFFFFF000u) == 0x8004E000u)
        s = CoreString(IDS_CORE_RESULT_BASE + (static_cast<uint32_t>(hr) & 0xFFFu));
    if (s.empty()) s = Formatted(L"0x%08X", static_cast<unsigned>(hr));
    return HvCchPrintF(buffer, room, nullptr, L"%s", s.c_str());
}

int HvErrorHandler_MsgBox(HWND owner, UINT flags, UINT messageId, HRESULT hr, const wchar_t* text, int flag) {
    std::wstring body;
    const wchar_t* message = messageId ? HvGetString(HvLang_GetCurrent(), messageId) : L"";
    body = (message && *message) ? Formatted(L"%s", message) : CoreString(IDS_CORE_ERROR_GENERIC);
    if (text && *text) body += std::wstring(L"\r\n") + text;
    if (hr != S_OK) {
        wchar_t desc[512];
        HvErrorHandler_GetHresultString(hr, desc, 512);
        body += L"\r\n" + Formatted(CoreString(IDS_CORE_ERROR_CODE).c_str(), static_cast<unsigned>(hr), desc);
    }
    const Pending& pending = Mine();
    if (!pending.details.empty()) {
        body += L"\r\n" + CoreString(IDS_CORE_ERROR_DETAILS);
        for (const Detail& d : pending.details)
            body += L"\r\n" + Formatted(L"0x%08X %s", static_cast<unsigned>(d.code), d.text.c_str());
    }
    if (!pending.linkTarget.empty())
        body += L"\r\n" + (pending.linkText.empty() ? pending.linkTarget
                                                     : pending.linkText + L": " + pending.linkTarget);
    if (flag != 1) HvErrorHandler_DetailsInit();
    return Show(owner, flags, body);
}

int HvErrorHandler_MsgBoxText(UINT flags, const wchar_t* text, int flag) {
    return HvErrorHandler_MsgBox(nullptr, flags, 0, S_OK, text, flag);
}

HRESULT HvErrorHandler_TranslateWin32Error(DWORD error) { return error ? HRESULT_FROM_WIN32(error) : S_OK; }

HRESULT HvErrorHandler_GetLastError(void) { return t_record ? t_record->recorded : S_OK; }

void HvErrorHandler_SetInteractive(BOOL interactive) { g_interactive = interactive != 0; }

BOOL HvErrorHandler_IsInteractive(void) { return g_interactive && !HeadlessForced(); }
