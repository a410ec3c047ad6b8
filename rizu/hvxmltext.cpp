#include "rizu/hvxmltext.h"

#include "hvcore/hvresult.h"

#include <cwchar>
#include <cwctype>

namespace {

// iswspace, with the common ASCII answers given directly (white space is skipped for every value read).
bool IsSpace(wchar_t c) {
    if (c < 0x80) return c == L' ' || (c >= L'\t' && c <= L'\r');
    return iswspace(c) != 0;
}

// A span as pointer and exact length (a null pointer is empty).
struct Run {
    const wchar_t* p;
    int n;
};

Run RunOf(const HVXMLTEXT& text) {
    if (!text.pText) return {L"", 0};
    return {text.pText, text.nLength < 0 ? static_cast<int>(wcslen(text.pText)) : text.nLength};
}

HVXMLTEXT SpanOf(const wchar_t* p, int n) {
    return HVXMLTEXT{p, n};
}

bool IsAscii(const wchar_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] >= 0x80) return false;
    return true;
}

wchar_t FoldAscii(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
}

// Equality of two texts of known lengths: 0 when equal. Case is ignored the way lstrcmpiW ignores it; plain
// ASCII (every name in the framework's files) is folded directly, which is far cheaper than a locale compare.
int CompareRuns(const wchar_t* a, int na, const wchar_t* b, int nb, bool ignoreCase) {
    if (!ignoreCase) {
        int n = na < nb ? na : nb;
        int c = wmemcmp(a, b, n);
        if (c) return c;
        return na - nb;
    }
    if (IsAscii(a, na) && IsAscii(b, nb)) {
        int n = na < nb ? na : nb;
        for (int i = 0; i < n; ++i) {
            wchar_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return na - nb;
    }
    int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, na, b, nb);
    return r == CSTR_EQUAL ? 0 : (r == CSTR_LESS_THAN ? -1 : 1);
}

int Digit(wchar_t c, bool hex) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (!hex) return -1;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The base of an integer is decided on the text as given, before white space is skipped.
bool IsHexText(const Run& r) {
    return r.n > 0 && (r.p[0] == L'#' || (r.n > 2 && r.p[0] == L'0' && r.p[1] == L'x'));
}

// Accumulates the digits of a token after its sign; stops at the first character that is not a digit.
template <typename T> T Accumulate(const wchar_t* token, bool hex, bool* negative) {
    *negative = token[0] == L'-';
    T value = 0;
    for (const wchar_t* p = token + (*negative ? 1 : 0); *p; ++p) {
        int d = Digit(*p, hex);
        if (d < 0) break;
        value = static_cast<T>(value * static_cast<T>(hex ? 16 : 10) + static_cast<T>(d));
    }
    return value;
}

bool OnlySpaceLeft(const HVXMLTEXT& rest) {
    return HvXmlText_IsEmpty(HvXmlText_SkipSpace(rest));
}

bool Consumed(const HVXMLTEXT& start, const HVXMLTEXT& end) {
    return end.pText != start.pText;
}

// Appends text to output with the framework's escaping (see HvXml_Escape).
void AppendEscaped(CHvString& out, const wchar_t* text) {
    for (const wchar_t* p = text; *p; ++p) {
        switch (*p) {
            case L'&':
                out.AppendText(L"&#38;");
                break;
            case L'<':
                out.AppendText(L"&#60;");
                break;
            case L'>':
                out.AppendText(L"&#62;");
                break;
            case L'\r':
                if (p[1] == L'\n') break; // CR LF becomes LF
                out.AppendText(L"&#13;");
                break;
            default:
                out.AppendChar(*p);
        }
    }
}

struct SysColorName {
    const wchar_t* name;
    int index;
};

const SysColorName kSysColors[] = {
    {L"COLOR_SCROLLBAR", COLOR_SCROLLBAR},
    {L"COLOR_BACKGROUND", COLOR_BACKGROUND},
    {L"COLOR_ACTIVECAPTION", COLOR_ACTIVECAPTION},
    {L"COLOR_INACTIVECAPTION", COLOR_INACTIVECAPTION},
    {L"COLOR_MENU", COLOR_MENU},
    {L"COLOR_WINDOW", COLOR_WINDOW},
    {L"COLOR_WINDOWFRAME", COLOR_WINDOWFRAME},
    {L"COLOR_MENUTEXT", COLOR_MENUTEXT},
    {L"COLOR_WINDOWTEXT", COLOR_WINDOWTEXT},
    {L"COLOR_CAPTIONTEXT", COLOR_CAPTIONTEXT},
    {L"COLOR_ACTIVEBORDER", COLOR_ACTIVEBORDER},
    {L"COLOR_INACTIVEBORDER", COLOR_INACTIVEBORDER},
    {L"COLOR_APPWORKSPACE", COLOR_APPWORKSPACE},
    {L"COLOR_HIGHLIGHT", COLOR_HIGHLIGHT},
    {L"COLOR_HIGHLIGHTTEXT", COLOR_HIGHLIGHTTEXT},
    {L"COLOR_BTNFACE", COLOR_BTNFACE},
    {L"COLOR_BTNSHADOW", COLOR_BTNSHADOW},
    {L"COLOR_GRAYTEXT", COLOR_GRAYTEXT},
    {L"COLOR_BTNTEXT", COLOR_BTNTEXT},
    {L"COLOR_INACTIVECAPTIONTEXT", COLOR_INACTIVECAPTIONTEXT},
    {L"COLOR_BTNHIGHLIGHT", COLOR_BTNHIGHLIGHT},
    {L"COLOR_3DDKSHADOW", COLOR_3DDKSHADOW},
    {L"COLOR_3DLIGHT", COLOR_3DLIGHT},
    {L"COLOR_INFOTEXT", COLOR_INFOTEXT},
    {L"COLOR_INFOBK", COLOR_INFOBK},
    {L"COLOR_HOTLIGHT", COLOR_HOTLIGHT},
    {L"COLOR_GRADIENTACTIVECAPTION", COLOR_GRADIENTACTIVECAPTION},
    {L"COLOR_GRADIENTINACTIVECAPTION", COLOR_GRADIENTINACTIVECAPTION},
    {L"COLOR_DESKTOP", COLOR_BACKGROUND},
    {L"COLOR_3DFACE", COLOR_BTNFACE},
    {L"COLOR_3DSHADOW", COLOR_BTNSHADOW},
    {L"COLOR_3DHIGHLIGHT", COLOR_BTNHIGHLIGHT},
    {L"COLOR_3DHILIGHT", COLOR_BTNHIGHLIGHT},
    {L"COLOR_BTNHILIGHT", COLOR_BTNHIGHLIGHT},
};

uint32_t PixelFromRgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

HRESULT ColorFromHex(const HVXMLTEXT& afterHash, uint32_t* color) {
    Run r = RunOf(HvXmlText_SkipSpace(afterHash));
    if (r.n < 6) return HV_E_MALFORMED;
    int bytes[3];
    for (int i = 0; i < 3; ++i) {
        bytes[i] = HvXmlText_HexByte(r.p[2 * i], r.p[2 * i + 1]);
        if (bytes[i] < 0) return HV_E_MALFORMED;
    }
    if (!OnlySpaceLeft(SpanOf(r.p + 6, r.n - 6))) return HV_E_MALFORMED;
    *color = PixelFromRgb(bytes[0], bytes[1], bytes[2], 255);
    return S_OK;
}

HRESULT ColorFromName(const HVXMLTEXT& text, uint32_t* color) {
    for (const SysColorName& entry : kSysColors) {
        if (HvXmlText_CompareNoCase(text, entry.name) == 0) {
            COLORREF c = GetSysColor(entry.index);
            *color = PixelFromRgb(GetRValue(c), GetGValue(c), GetBValue(c), 255);
            return S_OK;
        }
    }
    return HV_E_MALFORMED;
}

HRESULT ColorFromNumbers(const HVXMLTEXT& text, uint32_t* color) {
    uint32_t parts[4] = {0, 0, 0, 255};
    HVXMLTEXT rest = text;
    for (int i = 0; i < 4; ++i) {
        HVXMLTEXT end;
        uint32_t v = HvXmlText_ParseUInt(rest, HVXMLNUM_COMMA_ENDS, &end);
        if (!Consumed(rest, end) || v > 255) return HV_E_MALFORMED;
        parts[i] = v;
        rest = HvXmlText_SkipSpace(end);
        if (HvXmlText_IsEmpty(rest)) {
            if (i < 2) return HV_E_MALFORMED;
            break;
        }
        if (i == 3 || rest.pText[0] != L',') return HV_E_MALFORMED;
        rest = HvXmlText_Mid(rest, 1);
    }
    *color = PixelFromRgb(parts[0], parts[1], parts[2], parts[3]);
    return S_OK;
}

} // namespace

bool CHvXMLAttributes::Find(const wchar_t* name, HVXMLTEXT* value) const {
    if (!name) return false;
    int n = static_cast<int>(wcslen(name));
    for (int i = 0; i < m_nCount; ++i) {
        Run r = RunOf(m_pItems[i].name);
        if (r.n == n && wmemcmp(r.p, name, n) == 0) {
            if (value) *value = m_pItems[i].value;
            return true;
        }
    }
    return false;
}

bool HvXmlText_IsEmpty(const HVXMLTEXT& text) {
    return !text.pText || text.nLength == 0 || (text.nLength < 0 && !*text.pText);
}

int HvXmlText_Length(const HVXMLTEXT& text) {
    if (!text.pText) return 0;
    return text.nLength < 0 ? static_cast<int>(wcslen(text.pText)) : text.nLength;
}

int HvXmlText_CompareNoCase(const HVXMLTEXT& text, const wchar_t* other) {
    Run r = RunOf(text);
    if (!other) other = L"";
    return CompareRuns(r.p, r.n, other, static_cast<int>(wcslen(other)), true);
}

int HvXmlText_Compare(const HVXMLTEXT& text, const wchar_t* other) {
    Run r = RunOf(text);
    if (!other) other = L"";
    return CompareRuns(r.p, r.n, other, static_cast<int>(wcslen(other)), false);
}

HVXMLTEXT HvXmlText_SkipSpace(const HVXMLTEXT& text) {
    if (!text.pText) return text;
    const wchar_t* p = text.pText;
    if (text.nLength < 0) {
        while (*p && IsSpace(*p)) ++p;
        return SpanOf(p, -1);
    }
    const wchar_t* end = p + text.nLength;
    while (p < end && IsSpace(*p)) ++p;
    return SpanOf(p, static_cast<int>(end - p));
}

HVXMLTEXT HvXmlText_Mid(const HVXMLTEXT& text, int n) {
    Run r = RunOf(text);
    if (n < 0) n = 0;
    if (n > r.n) return SpanOf(r.p + r.n, 0);
    return SpanOf(r.p + n, r.n - n);
}

int HvXmlText_CopyTo(const HVXMLTEXT& text, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    Run r = RunOf(text);
    int n = r.n < size - 1 ? r.n : size - 1;
    wmemcpy(buffer, r.p, n);
    buffer[n] = 0;
    return n;
}

CHvString HvXmlText_ToString(const HVXMLTEXT& text) {
    Run r = RunOf(text);
    return CHvString(r.p, r.n);
}

HVXMLTEXT HvXmlText_ExtractNumber(const HVXMLTEXT& text, wchar_t* token, int size, unsigned flags) {
    int used = 0;
    if (token && size > 0) token[0] = 0;
    Run all = RunOf(text);
    const wchar_t* p = all.p;
    const wchar_t* end = all.p + all.n;
    while (p < end && IsSpace(*p)) ++p;
    const wchar_t* first = p;
    auto put = [&](wchar_t c) {
        if (token && used < size - 1) {
            token[used++] = c;
            token[used] = 0;
        }
    };
    if (p < end && *p == L'-') put(*p++);
    bool hex = false;
    if (p < end && *p == L'#') {
        hex = true;
        ++p;
    } else if (end - p > 2 && p[0] == L'0' && p[1] == L'x') {
        hex = true;
        p += 2;
    }
    while (p < end) {
        wchar_t c = *p;
        if (c == L',') {
            if (flags & HVXMLNUM_COMMA_ENDS) break;
            ++p; // a digit-group separator
        } else if (c == L'.') {
            if (flags & HVXMLNUM_PERIOD_ENDS) break;
            put(c);
            ++p;
        } else if (Digit(c, hex) >= 0) {
            put(c);
            ++p;
        } else {
            break;
        }
    }
    if (p == first) return text.pText ? SpanOf(text.pText, text.nLength) : SpanOf(nullptr, 0);
    return SpanOf(p, static_cast<int>(end - p));
}

int32_t HvXmlText_ParseInt(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end) {
    wchar_t token[HVXMLNUM_TOKEN_SIZE];
    HVXMLTEXT rest = HvXmlText_ExtractNumber(text, token, HVXMLNUM_TOKEN_SIZE, flags);
    if (end) *end = rest;
    bool negative;
    uint32_t v = Accumulate<uint32_t>(token, IsHexText(RunOf(text)), &negative);
    return static_cast<int32_t>(negative ? 0u - v : v);
}

uint32_t HvXmlText_ParseUInt(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end) {
    wchar_t token[HVXMLNUM_TOKEN_SIZE];
    HVXMLTEXT rest = HvXmlText_ExtractNumber(text, token, HVXMLNUM_TOKEN_SIZE, flags);
    if (end) *end = rest;
    bool negative;
    uint32_t v = Accumulate<uint32_t>(token, IsHexText(RunOf(text)), &negative);
    return negative ? 0u : v;
}

int64_t HvXmlText_ParseInt64(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end) {
    wchar_t token[HVXMLNUM_TOKEN_SIZE];
    HVXMLTEXT rest = HvXmlText_ExtractNumber(text, token, HVXMLNUM_TOKEN_SIZE, flags);
    if (end) *end = rest;
    bool negative;
    uint64_t v = Accumulate<uint64_t>(token, IsHexText(RunOf(text)), &negative);
    return static_cast<int64_t>(negative ? 0ull - v : v);
}

double HvXmlText_ParseDouble(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end) {
    wchar_t token[HVXMLNUM_TOKEN_SIZE];
    HVXMLTEXT rest = HvXmlText_ExtractNumber(text, token, HVXMLNUM_TOKEN_SIZE, flags);
    if (end) *end = rest;
    return wcstod(token, nullptr);
}

HRESULT HvXmlText_ToInt(const HVXMLTEXT& text, int32_t* value) {
    HVXMLTEXT end;
    int32_t v = HvXmlText_ParseInt(text, 0, &end);
    if (!Consumed(text, end) || !OnlySpaceLeft(end)) return HV_E_MALFORMED;
    if (value) *value = v;
    return S_OK;
}

HRESULT HvXmlText_ToUInt(const HVXMLTEXT& text, uint32_t* value) {
    HVXMLTEXT end;
    uint32_t v = HvXmlText_ParseUInt(text, 0, &end);
    if (!Consumed(text, end) || !OnlySpaceLeft(end)) return HV_E_MALFORMED;
    if (value) *value = v;
    return S_OK;
}

HRESULT HvXmlText_ToInt64(const HVXMLTEXT& text, int64_t* value) {
    HVXMLTEXT end;
    int64_t v = HvXmlText_ParseInt64(text, 0, &end);
    if (!Consumed(text, end) || !OnlySpaceLeft(end)) return HV_E_MALFORMED;
    if (value) *value = v;
    return S_OK;
}

HRESULT HvXmlText_ToDouble(const HVXMLTEXT& text, double* value) {
    HVXMLTEXT end;
    double v = HvXmlText_ParseDouble(text, 0, &end);
    if (!Consumed(text, end) || !OnlySpaceLeft(end)) return HV_E_MALFORMED;
    if (value) *value = v;
    return S_OK;
}

HRESULT HvXmlText_ToVersion(const HVXMLTEXT& text, int32_t* major, int32_t* minor) {
    HVXMLTEXT end;
    uint32_t hi = HvXmlText_ParseUInt(text, HVXMLNUM_COMMA_ENDS | HVXMLNUM_PERIOD_ENDS, &end);
    if (!Consumed(text, end)) return HV_E_MALFORMED;
    HVXMLTEXT rest = HvXmlText_SkipSpace(end);
    uint32_t lo = 0;
    if (!HvXmlText_IsEmpty(rest)) {
        if (rest.pText[0] != L'.' && rest.pText[0] != L',') return HV_E_MALFORMED;
        HVXMLTEXT digits = HvXmlText_Mid(rest, 1);
        lo = HvXmlText_ParseUInt(digits, 0, &end);
        if (!Consumed(digits, end) || !OnlySpaceLeft(end)) return HV_E_MALFORMED;
    }
    if (major) *major = static_cast<int32_t>(hi);
    if (minor) *minor = static_cast<int32_t>(lo);
    return S_OK;
}

HRESULT HvXmlText_ToColor(const HVXMLTEXT& text, uint32_t* color) {
    HVXMLTEXT t = HvXmlText_SkipSpace(text);
    if (HvXmlText_IsEmpty(t)) return HV_E_MALFORMED;
    uint32_t value = 0;
    HRESULT hr;
    wchar_t first = t.pText[0];
    if (first == L'#')
        hr = ColorFromHex(HvXmlText_Mid(t, 1), &value);
    else if (iswalpha(first))
        hr = ColorFromName(t, &value);
    else
        hr = ColorFromNumbers(t, &value);
    if (SUCCEEDED(hr) && color) *color = value;
    return hr;
}

int HvXmlText_HexByte(wchar_t high, wchar_t low) {
    int h = Digit(high, true), l = Digit(low, true);
    if (h < 0 || l < 0) return HV_E_MALFORMED;
    return h * 16 + l;
}

CHvString HvXmlText_Unescape(const HVXMLTEXT& text) {
    // One replacement after the other, in this order, so "&#38;#13;" ends as CR just as it always has.
    CHvString out = HvXmlText_ToString(text);
    if (out.Find(L'&') >= 0) {
        out.Replace(L"&#60;", L"<");
        out.Replace(L"&#62;", L">");
        out.Replace(L"&#38;", L"&");
        out.Replace(L"&#13;", L"\r");
    }
    if (out.Find(L'\n') >= 0) out.Replace(L"\n", L"\r\n");
    return out;
}

CHvString HvXml_Escape(const wchar_t* text) {
    CHvString out;
    if (text) AppendEscaped(out, text);
    return out;
}

CHvString HvXml_FormatInt(int32_t value) {
    CHvString s;
    s.Format(16, L"%d", value);
    return s;
}

CHvString HvXml_FormatInt64(int64_t value) {
    CHvString s;
    s.Format(24, L"%I64d", value);
    return s;
}

CHvString HvXml_FormatDouble(double value) {
    CHvString s;
    s.Format(40, L"%g", value);
    return s;
}

CHvString HvXml_FormatVersion(int32_t major, int32_t minor) {
    CHvString s;
    s.Format(32, L"%d.%02d", major, minor);
    return s;
}

CHvString HvXml_FormatColor(uint32_t color) {
    unsigned a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    CHvString s;
    if (a == 255)
        s.Format(16, L"%d,%d,%d", r, g, b);
    else
        s.Format(20, L"%d,%d,%d,%d", r, g, b, a);
    return s;
}

CHvString HvXml_FlagsToText(const HVXMLNAMEDVALUE* table, int count, uint32_t flags) {
    CHvString out;
    for (int i = 0; table && i < count; ++i) {
        if (!(static_cast<uint32_t>(table[i].nValue) & flags)) continue;
        if (!out.IsEmpty()) out.AppendChar(L',');
        out.AppendText(table[i].pszName);
    }
    return out;
}

uint32_t HvXml_TextToFlags(const HVXMLNAMEDVALUE* table, int count, const HVXMLTEXT& text) {
    uint32_t flags = 0;
    Run r = RunOf(HvXmlText_SkipSpace(text));
    int start = 0;
    while (start <= r.n) {
        int stop = start;
        while (stop < r.n && r.p[stop] != L',') ++stop;
        HVXMLTEXT piece = HvXmlText_SkipSpace(SpanOf(r.p + start, stop - start));
        for (int i = 0; table && i < count; ++i)
            if (HvXmlText_CompareNoCase(piece, table[i].pszName) == 0)
                flags |= static_cast<uint32_t>(table[i].nValue);
        start = stop + 1;
    }
    return flags;
}

CHvString HvXml_EnumToText(const HVXMLNAMEDVALUE* table, int count, int32_t value) {
    for (int i = 0; table && i < count; ++i)
        if (table[i].nValue == value) return CHvString(table[i].pszName);
    return CHvString();
}

int32_t HvXml_TextToEnum(const HVXMLNAMEDVALUE* table, int count, const HVXMLTEXT& text) {
    for (int i = 0; table && i < count; ++i)
        if (HvXmlText_CompareNoCase(text, table[i].pszName) == 0) return table[i].nValue;
    return 0;
}

HVXMLTEXT HvXmlAttr_GetValue(const CHvXMLAttributes* attributes, const wchar_t* name) {
    HVXMLTEXT value{nullptr, 0};
    if (attributes && attributes->Find(name, &value) && !value.pText) value.pText = L"";
    return value;
}

HRESULT HvXmlAttr_Append(CHvString* output, const wchar_t* name, const wchar_t* value) {
    if (!output || !name || !*name) return E_INVALIDARG;
    if (!value) value = L"";
    wchar_t quote = wcschr(value, L'"') ? L'\'' : L'"';
    if (!output->IsEmpty()) output->AppendChar(L' ');
    output->AppendText(name);
    output->AppendChar(L'=');
    output->AppendChar(quote);
    output->AppendText(value);
    output->AppendChar(quote);
    return S_OK;
}

HRESULT HvXmlAttr_AppendQualified(CHvString* output, const wchar_t* nameSpace, const wchar_t* localName,
                                  const wchar_t* qualifiedName, const wchar_t* type, const wchar_t* value) {
    if (!output || !localName || !qualifiedName || !value || !*localName || !*qualifiedName)
        return E_INVALIDARG;
    if ((nameSpace && *nameSpace) || (type && *type) || wcscmp(localName, qualifiedName) != 0)
        return E_NOTIMPL;
    return HvXmlAttr_Append(output, localName, value);
}

namespace {

// The common frame of the exchange functions: read converts a present attribute's text and tells whether it
// was accepted; write formats the value.
template <typename T, typename Read, typename Write>
HRESULT Exchange(const CHvXMLAttributes* attributes, CHvString* output, T* value, const wchar_t* name,
                 const T& def, Read read, Write write) {
    if (!value) return S_OK;
    if (attributes) {
        *value = def;
        HVXMLTEXT text = HvXmlAttr_GetValue(attributes, name);
        T parsed = def;
        if (text.pText && read(text, &parsed)) *value = parsed;
    } else if (output) {
        HvXmlAttr_Append(output, name, write(*value));
    } else {
        *value = def;
    }
    return S_OK;
}

// Integer attributes are taken only when a number was read and nothing but white space follows it.
template <typename T, typename Parse> auto WholeInteger(Parse parse) {
    return [parse](const HVXMLTEXT& text, T* out) {
        HVXMLTEXT end;
        T v = parse(text, 0, &end);
        if (!Consumed(text, end) || !OnlySpaceLeft(end)) return false;
        *out = v;
        return true;
    };
}

} // namespace

HRESULT HvXmlAttr_ExchangeString(const CHvXMLAttributes* attributes, CHvString* output, CHvString* value,
                                 const wchar_t* name, const wchar_t* def) {
    return Exchange<CHvString>(
        attributes, output, value, name, CHvString(def ? def : L""),
        [](const HVXMLTEXT& text, CHvString* out) {
            *out = HvXmlText_Unescape(text);
            return true;
        },
        [](const CHvString& v) { return HvXml_Escape(v); });
}

HRESULT HvXmlAttr_ExchangeInt(const CHvXMLAttributes* attributes, CHvString* output, int32_t* value,
                              const wchar_t* name, int32_t def) {
    return Exchange<int32_t>(attributes, output, value, name, def, WholeInteger<int32_t>(HvXmlText_ParseInt),
                             [](int32_t v) { return HvXml_FormatInt(v); });
}

HRESULT HvXmlAttr_ExchangeUInt(const CHvXMLAttributes* attributes, CHvString* output, uint32_t* value,
                               const wchar_t* name, uint32_t def) {
    return Exchange<uint32_t>(attributes, output, value, name, def,
                              WholeInteger<uint32_t>(HvXmlText_ParseUInt),
                              [](uint32_t v) { return HvXml_FormatInt(static_cast<int32_t>(v)); });
}

HRESULT HvXmlAttr_ExchangeInt64(const CHvXMLAttributes* attributes, CHvString* output, int64_t* value,
                                const wchar_t* name, int64_t def) {
    return Exchange<int64_t>(attributes, output, value, name, def,
                             WholeInteger<int64_t>(HvXmlText_ParseInt64),
                             [](int64_t v) { return HvXml_FormatInt64(v); });
}

HRESULT HvXmlAttr_ExchangeDouble(const CHvXMLAttributes* attributes, CHvString* output, double* value,
                                 const wchar_t* name, double def) {
    return Exchange<double>(
        attributes, output, value, name, def,
        [](const HVXMLTEXT& text, double* out) { return SUCCEEDED(HvXmlText_ToDouble(text, out)); },
        [](double v) { return HvXml_FormatDouble(v); });
}

HRESULT HvXmlAttr_ExchangeVersion(const CHvXMLAttributes* attributes, CHvString* output, int32_t* value,
                                  const wchar_t* name, int32_t defMajor, int32_t defMinor) {
    if (!value) return S_OK;
    if (attributes) {
        value[0] = defMajor;
        value[1] = defMinor;
        HVXMLTEXT text = HvXmlAttr_GetValue(attributes, name);
        int32_t major, minor;
        if (text.pText && SUCCEEDED(HvXmlText_ToVersion(text, &major, &minor))) {
            value[0] = major;
            value[1] = minor;
        }
    } else if (output) {
        HvXmlAttr_Append(output, name, HvXml_FormatVersion(value[0], value[1]));
    } else {
        value[0] = defMajor;
        value[1] = defMinor;
    }
    return S_OK;
}

HRESULT HvXmlAttr_ExchangeColor(const CHvXMLAttributes* attributes, CHvString* output, uint32_t* value,
                                const wchar_t* name, COLORREF def) {
    uint32_t pixel = PixelFromRgb(GetRValue(def), GetGValue(def), GetBValue(def), 255);
    return Exchange<uint32_t>(
        attributes, output, value, name, pixel,
        [](const HVXMLTEXT& text, uint32_t* out) { return SUCCEEDED(HvXmlText_ToColor(text, out)); },
        [](uint32_t v) { return HvXml_FormatColor(v); });
}
