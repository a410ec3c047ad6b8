// Taking the command line apart: arguments, options with their values, and argument files.
#include "shell/cmdline.h"

#include "hvcore/hvresult.h"

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <memory>

namespace {

enum : unsigned {
    IDS_CMDLINE_UNKNOWN_OPTION = 34100,
    IDS_CMDLINE_MISSING_VALUE = 34101,
    IDS_CMDLINE_BAD_VALUE = 34102,
    IDS_CMDLINE_FILE_UNREADABLE = 34103,
    IDS_CMDLINE_FILE_TOO_LARGE = 34104,
    IDS_CMDLINE_FILE_NESTING = 34105,
    IDS_CMDLINE_TOO_MANY = 34106,
    IDS_CMDLINE_PATH_TOO_LONG = 34107,
};

enum class Kind { Flag, Value, OptionalValue };

struct Option {
    const wchar_t* name;
    Kind kind;
    uint32_t flag;
    int id;
};

const Option kOptions[] = {
    {L"NOWINDOW", Kind::Flag, HVCMDLINE_NOWINDOW, HVCMDOPT_NOWINDOW},
    {L"NOLOGO", Kind::Flag, HVCMDLINE_NOLOGO, HVCMDOPT_NOLOGO},
    {L"LOGO", Kind::Flag, HVCMDLINE_LOGO, HVCMDOPT_LOGO},
    {L"REGSERVER", Kind::Flag, HVCMDLINE_REGSERVER, HVCMDOPT_REGSERVER},
    {L"OPEN", Kind::Value, 0, HVCMDOPT_OPEN},
    {L"EXIT", Kind::Flag, HVCMDLINE_EXIT, HVCMDOPT_EXIT},
    {L"ONETIMEINIT", Kind::Flag, HVCMDLINE_ONETIMEINIT, HVCMDOPT_ONETIMEINIT},
    {L"SAVEAS", Kind::Value, 0, HVCMDOPT_SAVEAS},
    {L"RENDERAS", Kind::Value, 0, HVCMDOPT_RENDERAS},
    {L"SCRIPT", Kind::Value, 0, HVCMDOPT_SCRIPT},
    {L"RUNSCRIPT", Kind::Value, 0, HVCMDOPT_RUNSCRIPT},
    {L"SCRIPTARGS", Kind::Value, 0, HVCMDOPT_SCRIPTARGS},
    {L"QUESCRIPT", Kind::Value, 0, HVCMDOPT_QUESCRIPT},
    {L"CMDMODULE", Kind::Value, 0, HVCMDOPT_CMDMODULE},
    {L"OPENPROJ", Kind::Value, 0, HVCMDOPT_OPENPROJ},
    {L"SOLOTRACK", Kind::Value, 0, HVCMDOPT_SOLOTRACK},
    {L"TIMESELECT", Kind::Value, 0, HVCMDOPT_TIMESELECT},
    {L"TIMEFORMAT", Kind::Value, 0, HVCMDOPT_TIMEFORMAT},
    {L"NOTIFYWINDOW", Kind::Value, 0, HVCMDOPT_NOTIFYWINDOW},
    {L"NODXGROVEL", Kind::Flag, HVCMDLINE_NODXGROVEL, HVCMDOPT_NODXGROVEL},
    {L"NOVSTGROVEL", Kind::Flag, HVCMDLINE_NOVSTGROVEL, HVCMDOPT_NOVSTGROVEL},
    {L"COLORS", Kind::OptionalValue, HVCMDLINE_COLORS, HVCMDOPT_COLORS},
};
static_assert(sizeof kOptions / sizeof kOptions[0] == HVCMDOPT_COUNT, "one entry per option");

const Option* FindOption(const std::wstring& name) {
    for (const Option& o : kOptions)
        if (_wcsicmp(o.name, name.c_str()) == 0) return &o;
    return nullptr;
}

HRESULT Fail(HvCmdLineError* error, HRESULT hr, unsigned id, const std::wstring& item) {
    if (error) {
        error->hr = hr;
        error->messageId = id;
        error->item = item;
    }
    return hr;
}

// A whole unsigned number, decimal or "0x" hexadecimal, without trailing text.
bool ParseNumber(const std::wstring& text, uint64_t* out) {
    const wchar_t* p = text.c_str();
    while (*p == L' ') ++p;
    if (!*p || *p == L'-' || *p == L'+') return false;
    wchar_t* end = nullptr;
    errno = 0;
    unsigned long long value =
        std::wcstoull(p, &end, (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) ? 16 : 10);
    if (errno || end == p) return false;
    while (*end == L' ') ++end;
    if (*end) return false;
    *out = value;
    return true;
}

// The reader of argument files: one per command line, with its budget and the files open above the current
// one (to refuse a file that names itself, directly or through others).
struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

struct Reader {
    HvCmdLineState* state;
    HvCmdLineError* error;
    std::vector<FileIdentity> open;
    std::vector<std::wstring> folders; // the folder of each open file, for nested relative names
    size_t totalBytes = 0;
    int files = 0;
    size_t args = 0;
};

HRESULT Apply(Reader& r, const std::vector<std::wstring>& args);

std::wstring Resolve(const Reader& r, const std::wstring& name) {
    const bool absolute =
        (name.size() >= 2 && name[1] == L':') || (!name.empty() && (name[0] == L'\\' || name[0] == L'/'));
    if (absolute || r.folders.empty()) return name;
    return r.folders.back() + name;
}

// The text of an argument file: UTF-16 with its byte-order mark, UTF-8 (with or without its mark), else the
// ANSI code page. Zero characters count as blanks.
bool Decode(const std::vector<uint8_t>& bytes, std::wstring* text) {
    text->clear();
    size_t n = bytes.size();
    if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        text->assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (n - 2) / 2);
    } else {
        const char* data = reinterpret_cast<const char*>(bytes.data());
        int skip = (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
        int length = static_cast<int>(n) - skip;
        if (length > 0) {
            UINT page = CP_UTF8;
            int chars = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, data + skip, length, nullptr, 0);
            if (chars <= 0) {
                page = CP_ACP;
                chars = MultiByteToWideChar(page, 0, data + skip, length, nullptr, 0);
            }
            if (chars <= 0) return false;
            text->resize(static_cast<size_t>(chars));
            MultiByteToWideChar(page, page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, data + skip, length,
                                text->data(), chars);
        }
    }
    for (wchar_t& c : *text)
        if (c == 0) c = L' ';
    return true;
}

HRESULT ReadArgumentFile(Reader& r, const std::wstring& name) {
    if (name.empty()) return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_FILE_UNREADABLE, L"@");
    if (static_cast<int>(r.open.size()) >= HVCMDLINE_MAX_DEPTH)
        return Fail(r.error, HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY), IDS_CMDLINE_FILE_NESTING, name);
    if (++r.files > HVCMDLINE_MAX_FILES)
        return Fail(r.error, HRESULT_FROM_WIN32(ERROR_TOO_MANY_OPEN_FILES), IDS_CMDLINE_TOO_MANY, name);
    const std::wstring path = Resolve(r, name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        return Fail(r.error, HRESULT_FROM_WIN32(e ? e : ERROR_FILE_NOT_FOUND), IDS_CMDLINE_FILE_UNREADABLE,
                    path);
    }
    std::unique_ptr<void, decltype(&CloseHandle)> guard(file, CloseHandle);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(r.error, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), IDS_CMDLINE_FILE_UNREADABLE, path);
    const FileIdentity id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    for (const FileIdentity& o : r.open)
        if (o.volume == id.volume && o.indexHigh == id.indexHigh && o.indexLow == id.indexLow)
            return Fail(r.error, HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY), IDS_CMDLINE_FILE_NESTING,
                        path);
    // The size decides before anything is allocated.
    const uint64_t size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > HVCMDLINE_MAX_FILE_BYTES || r.totalBytes + size > HVCMDLINE_MAX_TOTAL_BYTES)
        return Fail(r.error, HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE), IDS_CMDLINE_FILE_TOO_LARGE, path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    DWORD got = 0;
    if (size && (!ReadFile(file, bytes.data(), static_cast<DWORD>(size), &got, nullptr) || got != size))
        return Fail(r.error, HV_E_READ, IDS_CMDLINE_FILE_UNREADABLE, path);
    r.totalBytes += size;
    guard.reset();
    std::wstring text;
    if (!Decode(bytes, &text)) return Fail(r.error, HV_E_MALFORMED, IDS_CMDLINE_FILE_UNREADABLE, path);
    std::vector<std::wstring> args;
    if (!HvCmdLine_Split(text.c_str(), text.size(), &args))
        return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_TOO_MANY, path);
    wchar_t full[MAX_PATH * 2];
    wchar_t* filePart = nullptr;
    std::wstring folder;
    DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, &filePart);
    if (n && n < MAX_PATH * 2 && filePart) folder.assign(full, static_cast<size_t>(filePart - full));
    r.open.push_back(id);
    r.folders.push_back(folder);
    HRESULT hr = Apply(r, args);
    r.open.pop_back();
    r.folders.pop_back();
    return hr;
}

HRESULT SetPath(Reader& r, const std::wstring& value, std::wstring* out, const std::wstring& option) {
    if (value.size() >= HVCMDLINE_PATH_ROOM)
        return Fail(r.error, HV_E_PATHTOOLONG, IDS_CMDLINE_PATH_TOO_LONG, option);
    *out = value;
    return S_OK;
}

HRESULT ApplyOption(Reader& r, const Option& o, const std::wstring& value, const std::wstring& token) {
    HvCmdLineState& s = *r.state;
    const std::wstring name = o.name;
    if (o.kind == Kind::Flag || o.kind == Kind::OptionalValue) {
        s.flags |= o.flag;
        if (o.kind == Kind::OptionalValue) s.colors = value;
        return S_OK;
    }
    if (name == L"OPEN") {
        std::wstring path;
        HRESULT hr = SetPath(r, value, &path, token);
        if (SUCCEEDED(hr)) {
            s.openFiles.push_back(path);
            s.openIsBare.push_back(false);
        }
        return hr;
    }
    if (name == L"OPENPROJ") return SetPath(r, value, &s.openProject, token);
    if (name == L"SAVEAS") return SetPath(r, value, &s.saveAs, token);
    if (name == L"RENDERAS") return SetPath(r, value, &s.renderAs, token);
    if (name == L"SCRIPT" || name == L"RUNSCRIPT") return SetPath(r, value, &s.script, token);
    if (name == L"SCRIPTARGS") {
        s.scriptArgs = value;
        return S_OK;
    }
    if (name == L"QUESCRIPT" || name == L"CMDMODULE") {
        std::wstring path;
        HRESULT hr = SetPath(r, value, &path, token);
        if (SUCCEEDED(hr)) (name == L"QUESCRIPT" ? s.queuedScripts : s.commandModules).push_back(path);
        return hr;
    }
    if (name == L"SOLOTRACK") {
        uint64_t track;
        if (!ParseNumber(value, &track) || track > 0x7FFFFFFF)
            return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_BAD_VALUE, token);
        s.soloTrack = static_cast<int>(track);
        return S_OK;
    }
    if (name == L"TIMESELECT") {
        if (value.size() >= HVCMDLINE_RANGE_ROOM)
            return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_BAD_VALUE, token);
        s.timeSelect = value;
        return S_OK;
    }
    if (name == L"TIMEFORMAT") {
        s.timeFormat = value;
        return S_OK;
    }
    if (name == L"NOTIFYWINDOW") {
        // "handle" or "handle;interval" (also with a comma).
        size_t split = value.find_first_of(L";,");
        uint64_t handle, interval = HVCMDLINE_NOTIFY_INTERVAL_MS;
        if (!ParseNumber(value.substr(0, split), &handle) || handle == 0 ||
            (split != std::wstring::npos &&
             (!ParseNumber(value.substr(split + 1), &interval) || interval > 0xFFFFFFFF)))
            return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_BAD_VALUE, token);
        s.notifyWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
        s.notifyInterval = static_cast<uint32_t>(interval);
        return S_OK;
    }
    return Fail(r.error, E_UNEXPECTED, IDS_CMDLINE_UNKNOWN_OPTION, token);
}

HRESULT Apply(Reader& r, const std::vector<std::wstring>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (++r.args > HVCMDLINE_MAX_ARGS) return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_TOO_MANY, args[i]);
        const std::wstring& token = args[i];
        if (token.empty()) continue;
        if (token[0] == L'@') {
            HRESULT hr = ReadArgumentFile(r, token.substr(1));
            if (FAILED(hr)) return hr;
            continue;
        }
        if (token[0] != L'-' && token[0] != L'/') {
            std::wstring path;
            HRESULT hr = SetPath(r, token, &path, token);
            if (FAILED(hr)) return hr;
            r.state->openFiles.push_back(path);
            r.state->openIsBare.push_back(true);
            continue;
        }
        const size_t colon = token.find(L':');
        const std::wstring name =
            token.substr(1, colon == std::wstring::npos ? std::wstring::npos : colon - 1);
        const Option* option = FindOption(name);
        if (!option) return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_UNKNOWN_OPTION, token);
        std::wstring value;
        if (colon != std::wstring::npos) {
            if (option->kind == Kind::Flag) return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_BAD_VALUE, token);
            value = token.substr(colon + 1);
        } else if (option->kind == Kind::Value) {
            if (i + 1 >= args.size()) return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_MISSING_VALUE, token);
            value = args[++i];
        }
        if (option->kind == Kind::Value && value.empty())
            return Fail(r.error, E_INVALIDARG, IDS_CMDLINE_MISSING_VALUE, token);
        HRESULT hr = ApplyOption(r, *option, value, token);
        if (FAILED(hr)) return hr;
        r.state->given |= HVCMDOPT_BIT(option->id);
    }
    return S_OK;
}

} // namespace

const wchar_t* HvCmdLine_GetOptionName(int option) {
    for (const Option& o : kOptions)
        if (o.id == option) return o.name;
    return L"";
}

bool HvCmdLine_Split(const wchar_t* text, size_t length, std::vector<std::wstring>* args) {
    args->clear();
    if (!text) return true;
    size_t i = 0;
    while (i < length) {
        while (i < length && std::iswspace(text[i])) ++i;
        if (i >= length) break;
        if (args->size() >= HVCMDLINE_MAX_ARGS) return false;
        std::wstring arg;
        bool quoted = false;
        for (; i < length; ++i) {
            wchar_t c = text[i];
            if (c == L'"') {
                if (quoted && i + 1 < length && text[i + 1] == L'"') {
                    arg += L'"';
                    ++i;
                } else {
                    quoted = !quoted;
                }
                continue;
            }
            if (!quoted && std::iswspace(c)) break;
            arg += c;
        }
        args->push_back(std::move(arg));
    }
    return true;
}

HRESULT HvCmdLine_Parse(const wchar_t* text, uint32_t parseFlags, HvCmdLineState* state,
                        HvCmdLineError* error) {
    if (!state) return E_POINTER;
    if (error) *error = HvCmdLineError{};
    if (!text) return S_OK;
    size_t length = std::wcslen(text);
    if (length > HVCMDLINE_MAX_TEXT) return Fail(error, E_INVALIDARG, IDS_CMDLINE_TOO_MANY, L"");
    std::vector<std::wstring> args;
    if (!HvCmdLine_Split(text, length, &args)) return Fail(error, E_INVALIDARG, IDS_CMDLINE_TOO_MANY, L"");
    if (!(parseFlags & HVCMDLINE_PARSE_NOPROGRAM) && !args.empty()) args.erase(args.begin());
    Reader reader;
    reader.state = state;
    reader.error = error;
    return Apply(reader, args);
}
