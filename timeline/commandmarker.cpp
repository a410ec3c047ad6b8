#include "timeline/commandmarker.h"

HRESULT CommandMarker_JoinText(wchar_t* out, int room, const wchar_t* command, const wchar_t* parameter) {
    if (!out || room <= 0 || !command) return E_INVALIDARG;
    int n = 0;
    auto put = [&](wchar_t c) {
        if (n >= room - 1) return false;
        out[n++] = c;
        return true;
    };
    bool ok = true;
    for (const wchar_t* c = command; *c && ok; ++c) {
        if (*c == L'\t' || *c == L':') ok = put(L'\t');
        if (ok) ok = put(*c);
    }
    if (ok) ok = put(L':');
    for (const wchar_t* c = parameter; ok && c && *c; ++c) ok = put(*c);
    out[n] = 0;
    if (!ok) {
        out[0] = 0;
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT CommandMarker_SplitText(wchar_t* command, wchar_t* parameter, const wchar_t* text) {
    if (!command || !parameter) return E_INVALIDARG;
    command[0] = parameter[0] = 0;
    if (!text) return S_OK;
    int n = 0;
    const wchar_t* c = text;
    for (; *c && *c != L':'; ++c) {
        if (*c == L'\t' && (c[1] == L'\t' || c[1] == L':')) ++c;
        if (n < COMMANDMARKER_COMMAND_ROOM - 1) command[n++] = *c;
    }
    command[n] = 0;
    if (*c == L':') lstrcpynW(parameter, c + 1, COMMANDMARKER_PARAMETER_ROOM);
    return S_OK;
}
