#include "rizu/hvxmlreader.h"

#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252 };

// Characters of text content that need a closer look; everything else at or above 0x20 is copied as it is.
enum : uint8_t { kPlain = 0, kLt = 1, kAmp = 2, kBracket = 3, kNewLine = 4, kEnd = 5 };

struct TextTable {
    uint8_t kind[128];
    constexpr TextTable() : kind() {
        kind[0] = kEnd;
        kind['<'] = kLt;
        kind['&'] = kAmp;
        kind[']'] = kBracket;
        kind['\n'] = kNewLine;
    }
};
constexpr TextTable kText;

// ASCII name characters: 1 may start a name, 2 may continue one.
struct NameTable {
    uint8_t kind[128];
    constexpr NameTable() : kind() {
        for (int c = 'a'; c <= 'z'; ++c) kind[c] = 3;
        for (int c = 'A'; c <= 'Z'; ++c) kind[c] = 3;
        kind['_'] = 3;
        kind[':'] = 3;
        for (int c = '0'; c <= '9'; ++c) kind[c] = 2;
        kind['-'] = 2;
        kind['.'] = 2;
    }
};
constexpr NameTable kName;

bool IsSpaceChar(wchar_t c) { return c == L' ' || c == L'\n' || c == L'\t' || c == L'\r'; }

// XML 1.0 (fifth edition) name characters outside ASCII, for code points below 0x10000.
bool IsNameStartWide(unsigned c) {
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameWide(unsigned c) {
    return IsNameStartWide(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool IsHighSurrogate(unsigned c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(unsigned c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A character XML allows in a document (code points; surrogates are checked as pairs elsewhere).
bool IsXmlChar(uint32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

bool StartsWith(const wchar_t* p, const wchar_t* text) {
    for (; *text; ++p, ++text)
        if (*p != *text) return false; // the document's nul terminator stops this as well
    return true;
}

bool EqualsAsciiNoCase(const char* a, size_t n, const char* b) {
    if (strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (x != y) return false;
    }
    return true;
}

// windows-1252 characters 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same value, as the
// system's conversion does.
const wchar_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Finds the encoding label of an 8-bit document's declaration: the bytes between the quotes of encoding="...",
// looked for only inside a leading "<?xml ... ?>".
bool DeclaredEncoding(const uint8_t* data, size_t size, const char** label, size_t* length) {
    *label = nullptr;
    *length = 0;
    if (size < 6 || memcmp(data, "<?xml", 5) != 0 || !(data[5] == ' ' || data[5] == '\t' || data[5] == '\r' || data[5] == '\n'))
        return true;
    const char* text = reinterpret_cast<const char*>(data);
    size_t limit = std::min<size_t>(size, 1024); // a declaration is short; never scan a huge file for it
    size_t close = 0;
    for (size_t i = 5; i + 1 < limit; ++i)
        if (text[i] == '?' && text[i + 1] == '>') {
            close = i;
            break;
        }
    if (!close) return true; // no end of declaration in reach: the parse reports it
    for (size_t i = 5; i + 8 < close; ++i) {
        if (memcmp(text + i, "encoding", 8) != 0) continue;
        size_t j = i + 8;
        while (j < close && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
        if (j >= close || text[j] != '=') return true;
        ++j;
        while (j < close && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) ++j;
        if (j >= close || (text[j] != '"' && text[j] != '\'')) return true;
        char quote = text[j++];
        size_t k = j;
        while (k < close && text[k] != quote) ++k;
        if (k >= close) return true;
        *label = text + j;
        *length = k - j;
        return true;
    }
    return true;
}

} // namespace

CHvXMLReader::~CHvXMLReader() { delete[] m_pBuffer; }

HRESULT CHvXMLReader::Fail(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    vswprintf(m_szError, sizeof(m_szError) / sizeof(m_szError[0]), format, args);
    va_end(args);
    return HV_E_MALFORMED;
}

HRESULT CHvXMLReader::Parse(const void* data, size_t size, IHvXMLContentHandler* handler) {
    m_szError[0] = 0;
    m_nLine = 1;
    m_open.clear();
    m_attributes.clear();
    if (!handler || (!data && size)) return E_INVALIDARG;
    m_pHandler = handler;
    HRESULT hr = Decode(static_cast<const uint8_t*>(data), size);
    if (SUCCEEDED(hr)) {
        m_nLine = 1;
        m_p = m_pBuffer;
        hr = ParseDocument();
    }
    m_pHandler = nullptr;
    m_open.clear();
    m_attributes.clear();
    // A large document's text is not kept once it has been read.
    if (m_nBufferSize > (1u << 16)) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
        m_nBufferSize = 0;
    }
    return hr;
}

// Decodes the whole document to UTF-16, normalising line ends (CR LF and lone CR become LF) and refusing
// characters that XML does not allow, so that the parse proper sees only valid characters and can use the
// terminating nul as its end mark.
HRESULT CHvXMLReader::Decode(const uint8_t* data, size_t size) {
    Encoding encoding = Encoding::Utf8;
    size_t skip = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) skip = 3;
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) encoding = Encoding::Utf16LE, skip = 2;
    else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) encoding = Encoding::Utf16BE, skip = 2;
    else if (size >= 2 && data[0] != 0 && data[1] == 0) encoding = Encoding::Utf16LE;
    else if (size >= 2 && data[0] == 0 && data[1] != 0) encoding = Encoding::Utf16BE;
    else {
        const char* label;
        size_t length;
        DeclaredEncoding(data, size, &label, &length);
        if (label) {
            if (EqualsAsciiNoCase(label, length, "utf-8") || EqualsAsciiNoCase(label, length, "utf8") ||
                EqualsAsciiNoCase(label, length, "us-ascii") || EqualsAsciiNoCase(label, length, "ascii"))
                encoding = Encoding::Utf8;
            else if (EqualsAsciiNoCase(label, length, "iso-8859-1") || EqualsAsciiNoCase(label, length, "iso8859-1") ||
                     EqualsAsciiNoCase(label, length, "iso_8859-1") || EqualsAsciiNoCase(label, length, "latin1") ||
                     EqualsAsciiNoCase(label, length, "l1"))
                encoding = Encoding::Latin1;
            else if (EqualsAsciiNoCase(label, length, "windows-1252") || EqualsAsciiNoCase(label, length, "cp1252"))
                encoding = Encoding::Windows1252;
            else if (EqualsAsciiNoCase(label, length, "utf-16") || EqualsAsciiNoCase(label, length, "unicode"))
                return Fail(L"The document declares UTF-16 but is stored with 8-bit characters.");
            else
                return Fail(L"The encoding the document declares is not supported.");
        }
    }
    data += skip;
    size -= skip;
    bool wide = encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
    if (wide && (size & 1)) return Fail(L"The document ends in the middle of a UTF-16 character.");
    size_t units = (wide ? size / 2 : size) + 1;
    if (units > m_nBufferSize) {
        delete[] m_pBuffer;
        m_nBufferSize = 0;
        m_pBuffer = new (std::nothrow) wchar_t[units];
        if (!m_pBuffer) return E_OUTOFMEMORY;
        m_nBufferSize = units;
    }
    wchar_t* out = m_pBuffer;
    int line = 1;
    auto bad = [&](const wchar_t* what) {
        m_nLine = line;
        return Fail(L"%ls.", what);
    };
    const uint8_t* s = data;
    const uint8_t* end = data + size;
    if (encoding == Encoding::Utf8) {
        while (s < end) {
            // Eight plain ASCII characters at a time (no byte with its top bit set, none below 0x20).
            while (end - s >= 8) {
                uint64_t w;
                memcpy(&w, s, 8);
                const uint64_t high = 0x8080808080808080ull;
                if ((w & high) || ((w - 0x2020202020202020ull) & ~w & high)) break;
                for (int i = 0; i < 8; ++i) out[i] = s[i];
                out += 8;
                s += 8;
            }
            if (s >= end) break;
            uint8_t b = *s;
            if (b < 0x80) {
                if (b >= 0x20 || b == '\t') {
                    *out++ = b;
                    ++s;
                } else if (b == '\n') {
                    *out++ = L'\n';
                    ++line;
                    ++s;
                } else if (b == '\r') {
                    *out++ = L'\n';
                    ++line;
                    ++s;
                    if (s < end && *s == '\n') ++s;
                } else {
                    return bad(L"The document holds a control character that XML does not allow");
                }
                continue;
            }
            uint32_t c;
            int more;
            uint32_t minimum;
            if (b >= 0xC2 && b <= 0xDF) c = b & 0x1F, more = 1, minimum = 0x80;
            else if (b >= 0xE0 && b <= 0xEF) c = b & 0x0F, more = 2, minimum = 0x800;
            else if (b >= 0xF0 && b <= 0xF4) c = b & 0x07, more = 3, minimum = 0x10000;
            else return bad(L"The document is not valid UTF-8");
            if (end - s <= more) return bad(L"The document is not valid UTF-8");
            for (int i = 1; i <= more; ++i) {
                uint8_t t = s[i];
                if ((t & 0xC0) != 0x80) return bad(L"The document is not valid UTF-8");
                c = (c << 6) | (t & 0x3F);
            }
            if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !IsXmlChar(c))
                return bad(L"The document is not valid UTF-8");
            s += more + 1;
            if (c >= 0x10000) {
                c -= 0x10000;
                *out++ = static_cast<wchar_t>(0xD800 + (c >> 10));
                *out++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            } else {
                *out++ = static_cast<wchar_t>(c);
            }
        }
    } else if (wide) {
        bool little = encoding == Encoding::Utf16LE;
        auto unit = [&](const uint8_t* q) -> unsigned { return little ? (q[0] | (q[1] << 8)) : ((q[0] << 8) | q[1]); };
        while (s < end) {
            unsigned c = unit(s);
            s += 2;
            if (c >= 0x20 && c < 0xD800) {
                *out++ = static_cast<wchar_t>(c);
            } else if (c == '\n' || c == '\t') {
                if (c == '\n') ++line;
                *out++ = static_cast<wchar_t>(c);
            } else if (c == '\r') {
                *out++ = L'\n';
                ++line;
                if (s < end && unit(s) == '\n') s += 2;
            } else if (IsHighSurrogate(c)) {
                if (s >= end || !IsLowSurrogate(unit(s))) return bad(L"The document holds an unpaired UTF-16 surrogate");
                *out++ = static_cast<wchar_t>(c);
                *out++ = static_cast<wchar_t>(unit(s));
                s += 2;
            } else if (!IsXmlChar(c)) {
                return bad(IsLowSurrogate(c) ? L"The document holds an unpaired UTF-16 surrogate"
                                             : L"The document holds a character that XML does not allow");
            } else {
                *out++ = static_cast<wchar_t>(c);
            }
        }
    } else {
        bool cp1252 = encoding == Encoding::Windows1252;
        while (s < end) {
            uint8_t b = *s++;
            if (b >= 0x20 || b == '\t') {
                *out++ = (cp1252 && b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<wchar_t>(b);
            } else if (b == '\n') {
                *out++ = L'\n';
                ++line;
            } else if (b == '\r') {
                *out++ = L'\n';
                ++line;
                if (s < end && *s == '\n') ++s;
            } else {
                return bad(L"The document holds a control character that XML does not allow");
            }
        }
    }
    *out = 0;
    m_pEnd = out;
    return S_OK;
}

bool CHvXMLReader::SkipSpace() {
    wchar_t* start = m_p;
    for (;;) {
        wchar_t c = *m_p;
        if (c == L' ' || c == L'\t') ++m_p;
        else if (c == L'\n') ++m_p, ++m_nLine;
        else break;
    }
    return m_p != start;
}

// Scans a name at the read position; false (and nothing consumed) when none starts there.
bool CHvXMLReader::ScanName(int* length) {
    wchar_t* p = m_p;
    bool first = true;
    for (;;) {
        unsigned c = *p;
        if (c < 128) {
            uint8_t kind = kName.kind[c];
            if (!kind || (first && kind != 3)) break;
            ++p;
        } else if (IsHighSurrogate(c) && IsLowSurrogate(p[1])) {
            unsigned code = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            if (code > 0xEFFFF) break;
            p += 2;
        } else if (first ? IsNameStartWide(c) : IsNameWide(c)) {
            ++p;
        } else {
            break;
        }
        first = false;
    }
    *length = static_cast<int>(p - m_p);
    if (!*length) return false;
    m_p = p;
    return true;
}

HVXMLTEXT CHvXMLReader::LocalName(const wchar_t* name, int length) const {
    for (int i = length - 1; i >= 0; --i)
        if (name[i] == L':') {
            if (i + 1 < length) return HVXMLTEXT{name + i + 1, length - i - 1};
            break;
        }
    return HVXMLTEXT{name, length};
}

HRESULT CHvXMLReader::ParseDocument() {
    if (StartsWith(m_p, L"<?xml") && IsSpaceChar(m_p[5])) {
        HRESULT hr = ParseXmlDeclaration();
        if (FAILED(hr)) return hr;
    }
    bool sawElement = false;
    HRESULT hr = ParseMisc(&sawElement);
    if (FAILED(hr)) return hr;
    if (!sawElement) return Fail(L"The document has no root element.");
    bool empty = false;
    hr = ParseStartTag(&empty);
    if (FAILED(hr)) return hr;
    if (!empty) {
        hr = ParseContent();
        if (FAILED(hr)) return hr;
    }
    hr = ParseMisc(&sawElement);
    if (FAILED(hr)) return hr;
    if (sawElement) return Fail(L"Only one top-level element is allowed.");
    return S_OK;
}

// version="1.0" [encoding="..."] [standalone="yes|no"] ?>
HRESULT CHvXMLReader::ParseXmlDeclaration() {
    m_p += 5;
    static const wchar_t* const kNames[] = {L"version", L"encoding", L"standalone"};
    int next = 0;
    for (;;) {
        bool space = SkipSpace();
        if (m_p[0] == L'?' && m_p[1] == L'>') {
            m_p += 2;
            break;
        }
        if (!space) return Fail(L"The XML declaration is malformed.");
        int length;
        wchar_t* name = m_p;
        if (!ScanName(&length)) return Fail(L"The XML declaration is malformed.");
        int which = -1;
        for (int i = next; i < 3; ++i)
            if (static_cast<int>(wcslen(kNames[i])) == length && wmemcmp(name, kNames[i], length) == 0) which = i;
        if (which < 0 || (next == 0 && which != 0)) return Fail(L"The XML declaration is malformed.");
        next = which + 1;
        SkipSpace();
        if (*m_p != L'=') return Fail(L"The XML declaration is malformed.");
        ++m_p;
        SkipSpace();
        wchar_t quote = *m_p;
        if (quote != L'"' && quote != L'\'') return Fail(L"The XML declaration is malformed.");
        wchar_t* value = ++m_p;
        while (*m_p && *m_p != quote && *m_p != L'<' && *m_p != L'\n') ++m_p;
        if (*m_p != quote) return Fail(L"The XML declaration is malformed.");
        int n = static_cast<int>(m_p - value);
        ++m_p;
        if (which == 0 && !(n == 3 && wmemcmp(value, L"1.", 2) == 0 && value[2] >= L'0' && value[2] <= L'9'))
            return Fail(L"Only XML version 1.0 documents are supported.");
        if (which == 2 && !((n == 3 && wmemcmp(value, L"yes", 3) == 0) || (n == 2 && wmemcmp(value, L"no", 2) == 0)))
            return Fail(L"The XML declaration is malformed.");
        if (which == 1 && n == 0) return Fail(L"The XML declaration is malformed.");
    }
    if (next == 0) return Fail(L"The XML declaration has no version.");
    return S_OK;
}

// White space, comments and processing instructions before and after the root element. Stops at an element
// start (sawElement) or at the end of the document.
HRESULT CHvXMLReader::ParseMisc(bool* sawElement) {
    *sawElement = false;
    for (;;) {
        SkipSpace();
        if (m_p == m_pEnd) return S_OK;
        if (*m_p != L'<') return Fail(L"Text is not allowed outside the root element.");
        if (StartsWith(m_p, L"<!--")) {
            HRESULT hr = ParseComment();
            if (FAILED(hr)) return hr;
        } else if (m_p[1] == L'?') {
            HRESULT hr = ParsePI();
            if (FAILED(hr)) return hr;
        } else if (StartsWith(m_p, L"<!DOCTYPE")) {
            return Fail(L"Document type declarations are not supported.");
        } else if (m_p[1] == L'!' || m_p[1] == L'/') {
            return Fail(L"Unexpected markup outside the root element.");
        } else {
            *sawElement = true;
            return S_OK;
        }
    }
}

HRESULT CHvXMLReader::ParseComment() {
    m_p += 4;
    for (;;) {
        wchar_t c = *m_p;
        if (c == L'-' && m_p[1] == L'-') {
            if (m_p[2] != L'>') return Fail(L"A comment may not contain \"--\".");
            m_p += 3;
            return S_OK;
        }
        if (c == 0) return Fail(L"The document ends inside a comment.");
        if (c == L'\n') ++m_nLine;
        ++m_p;
    }
}

HRESULT CHvXMLReader::ParsePI() {
    m_p += 2;
    wchar_t* target = m_p;
    int length;
    if (!ScanName(&length)) return Fail(L"A processing instruction has no valid target.");
    if (length == 3 && (target[0] | 32) == L'x' && (target[1] | 32) == L'm' && (target[2] | 32) == L'l')
        return Fail(L"The XML declaration is allowed only at the start of the document.");
    if (!(m_p[0] == L'?' && m_p[1] == L'>') && !SkipSpace()) return Fail(L"A processing instruction is malformed.");
    for (;;) {
        wchar_t c = *m_p;
        if (c == L'?' && m_p[1] == L'>') {
            m_p += 2;
            return S_OK;
        }
        if (c == 0) return Fail(L"The document ends inside a processing instruction.");
        if (c == L'\n') ++m_nLine;
        ++m_p;
    }
}

HRESULT CHvXMLReader::ParseCData() {
    m_p += 9; // <![CDATA[
    wchar_t* start = m_p;
    for (;;) {
        wchar_t c = *m_p;
        if (c == L']' && m_p[1] == L']' && m_p[2] == L'>') break;
        if (c == 0) return Fail(L"The document ends inside a CDATA section.");
        if (c == L'\n') ++m_nLine;
        ++m_p;
    }
    HRESULT hr = S_OK;
    if (m_p != start) hr = m_pHandler->OnCharacters(HVXMLTEXT{start, static_cast<int>(m_p - start)});
    m_p += 3;
    return hr;
}

// Decodes the reference at the read position ('&') into out, which never runs ahead of the read position.
HRESULT CHvXMLReader::DecodeReference(wchar_t*& out) {
    wchar_t* p = m_p + 1;
    if (*p == L'#') {
        ++p;
        bool hex = *p == L'x';
        if (hex) ++p;
        uint32_t value = 0;
        wchar_t* digits = p;
        for (;; ++p) {
            wchar_t c = *p;
            int d;
            if (c >= L'0' && c <= L'9') d = c - L'0';
            else if (hex && c >= L'a' && c <= L'f') d = c - L'a' + 10;
            else if (hex && c >= L'A' && c <= L'F') d = c - L'A' + 10;
            else break;
            value = value * (hex ? 16 : 10) + d;
            if (value > 0x10FFFF) return Fail(L"A character reference is out of range.");
        }
        if (p == digits || *p != L';') return Fail(L"A character reference is malformed.");
        if (!IsXmlChar(value)) return Fail(L"A character reference names a character that XML does not allow.");
        if (value >= 0x10000) {
            value -= 0x10000;
            *out++ = static_cast<wchar_t>(0xD800 + (value >> 10));
            *out++ = static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
        } else {
            *out++ = static_cast<wchar_t>(value);
        }
        m_p = p + 1;
        return S_OK;
    }
    static const struct {
        const wchar_t* name;
        wchar_t c;
    } kEntities[] = {{L"lt;", L'<'}, {L"gt;", L'>'}, {L"amp;", L'&'}, {L"apos;", L'\''}, {L"quot;", L'"'}};
    for (const auto& e : kEntities)
        if (StartsWith(p, e.name)) {
            *out++ = e.c;
            m_p = p + wcslen(e.name);
            return S_OK;
        }
    return Fail(L"A reference names an entity that is not defined.");
}

HRESULT CHvXMLReader::ParseStartTag(bool* empty) {
    ++m_p; // '<'
    wchar_t* name = m_p;
    int nameLength;
    if (!ScanName(&nameLength)) return Fail(L"An element name is missing or invalid.");
    m_attributes.clear();
    *empty = false;
    for (;;) {
        bool space = SkipSpace();
        wchar_t c = *m_p;
        if (c == L'>') {
            ++m_p;
            break;
        }
        if (c == L'/' && m_p[1] == L'>') {
            m_p += 2;
            *empty = true;
            break;
        }
        if (c == 0) return Fail(L"The document ends inside a start tag.");
        if (!space) return Fail(L"A start tag is malformed.");
        wchar_t* attrName = m_p;
        int attrLength;
        if (!ScanName(&attrLength)) return Fail(L"A start tag is malformed.");
        SkipSpace();
        if (*m_p != L'=') return Fail(L"An attribute has no value.");
        ++m_p;
        SkipSpace();
        wchar_t quote = *m_p;
        if (quote != L'"' && quote != L'\'') return Fail(L"An attribute value must be quoted.");
        wchar_t* value = ++m_p;
        wchar_t* out = value;
        for (;;) {
            wchar_t v = *m_p;
            if (v == quote) break;
            if (v == L'&') {
                HRESULT hr = DecodeReference(out);
                if (FAILED(hr)) return hr;
                continue;
            }
            if (v == L'<') return Fail(L"An attribute value may not contain '<'.");
            if (v == 0) return Fail(L"The document ends inside an attribute value.");
            if (v == L'\n' || v == L'\t') {
                if (v == L'\n') ++m_nLine;
                v = L' '; // attribute-value normalisation
            }
            *out++ = v;
            ++m_p;
        }
        ++m_p;
        m_attributes.push_back(HVXMLATTRIBUTE{{attrName, attrLength}, {value, static_cast<int>(out - value)}});
    }
    HRESULT hr = CheckDuplicateAttributes();
    if (FAILED(hr)) return hr;
    if (!*empty) {
        if (static_cast<int>(m_open.size()) >= kMaxDepth) return Fail(L"Elements are nested too deeply.");
        m_open.push_back(OpenElement{name, nameLength});
    }
    HVXMLTEXT local = LocalName(name, nameLength);
    CHvXMLAttributes attributes(m_attributes.data(), static_cast<int>(m_attributes.size()));
    hr = m_pHandler->OnStartElement(local, attributes);
    if (FAILED(hr)) return hr;
    if (*empty) return m_pHandler->OnEndElement(local);
    return S_OK;
}

// Attribute names must be unique within an element. Few attributes are compared pairwise; many are sorted, so
// that no element can make this quadratic.
HRESULT CHvXMLReader::CheckDuplicateAttributes() {
    int n = static_cast<int>(m_attributes.size());
    auto same = [&](int a, int b) {
        const HVXMLTEXT& x = m_attributes[a].name;
        const HVXMLTEXT& y = m_attributes[b].name;
        return x.nLength == y.nLength && wmemcmp(x.pText, y.pText, x.nLength) == 0;
    };
    if (n <= 16) {
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (same(i, j)) return Fail(L"An attribute appears twice in one element.");
        return S_OK;
    }
    m_order.resize(n);
    for (int i = 0; i < n; ++i) m_order[i] = i;
    std::sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        const HVXMLTEXT& x = m_attributes[a].name;
        const HVXMLTEXT& y = m_attributes[b].name;
        int c = wmemcmp(x.pText, y.pText, std::min(x.nLength, y.nLength));
        return c ? c < 0 : x.nLength < y.nLength;
    });
    for (int i = 1; i < n; ++i)
        if (same(m_order[i], m_order[i - 1])) return Fail(L"An attribute appears twice in one element.");
    return S_OK;
}

HRESULT CHvXMLReader::ParseEndTag() {
    m_p += 2; // "</"
    wchar_t* name = m_p;
    int length;
    if (!ScanName(&length)) return Fail(L"An end tag is malformed.");
    const OpenElement& open = m_open.back();
    if (length != open.length || wmemcmp(name, open.name, length) != 0)
        return Fail(L"The end tag </%.*ls> does not match the start tag <%.*ls>.", std::min(length, 64), name,
                    std::min(open.length, 64), open.name);
    SkipSpace();
    if (*m_p != L'>') return Fail(L"An end tag is malformed.");
    ++m_p;
    m_open.pop_back();
    return m_pHandler->OnEndElement(LocalName(name, length));
}

// The content of the root element: text, child elements, comments, CDATA sections and processing
// instructions, until the root's end tag.
HRESULT CHvXMLReader::ParseContent() {
    for (;;) {
        wchar_t* start = m_p;
        wchar_t* out = m_p;
        wchar_t* p = m_p;
        for (;;) {
            wchar_t c = *p;
            uint8_t kind = c < 128 ? kText.kind[c] : kPlain;
            if (kind == kPlain) {
                *out++ = c;
                ++p;
                continue;
            }
            if (kind == kLt || kind == kEnd) break;
            if (kind == kNewLine) {
                ++m_nLine;
                *out++ = c;
                ++p;
            } else if (kind == kBracket) {
                if (p[1] == L']' && p[2] == L'>') {
                    m_p = p;
                    return Fail(L"The text \"]]>\" is not allowed in content.");
                }
                *out++ = c;
                ++p;
            } else { // '&'
                m_p = p;
                HRESULT hr = DecodeReference(out);
                if (FAILED(hr)) return hr;
                p = m_p;
            }
        }
        m_p = p;
        if (out != start) {
            HRESULT hr = m_pHandler->OnCharacters(HVXMLTEXT{start, static_cast<int>(out - start)});
            if (FAILED(hr)) return hr;
        }
        if (m_p == m_pEnd) {
            const OpenElement& open = m_open.back();
            return Fail(L"The document ends before the element <%.*ls> is closed.", std::min(open.length, 64), open.name);
        }
        HRESULT hr;
        wchar_t next = m_p[1];
        if (next == L'/') {
            hr = ParseEndTag();
            if (SUCCEEDED(hr) && m_open.empty()) return hr;
        } else if (next == L'!') {
            if (StartsWith(m_p, L"<!--")) hr = ParseComment();
            else if (StartsWith(m_p, L"<![CDATA[")) hr = ParseCData();
            else hr = Fail(L"Unexpected markup in content.");
        } else if (next == L'?') {
            hr = ParsePI();
        } else {
            bool empty;
            hr = ParseStartTag(&empty);
        }
        if (FAILED(hr)) return hr;
    }
}
