#include "rizu/hvxmlreader.h"

#include "hvcore/hvresult.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

enum class Encoding { Utf8, Utf16LE, Utf16BE, Latin1, Windows1252 };

// What a byte of character data asks for.
enum : uint8_t { kOk = 0, kAmp, kLt, kBracket, kLF, kCR, kTab, kBad, kHigh };

struct ByteClasses {
    uint8_t of[256];
    constexpr ByteClasses() : of() {
        for (int b = 0; b < 0x20; ++b) of[b] = kBad;
        for (int b = 0x80; b < 256; ++b) of[b] = kHigh;
        of['&'] = kAmp;
        of['<'] = kLt;
        of[']'] = kBracket;
        of['\n'] = kLF;
        of['\r'] = kCR;
        of['\t'] = kTab;
    }
};
constexpr ByteClasses kClass;

// ASCII name characters: 3 may start a name, 2 may only continue one.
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

// XML 1.0 (fifth edition) name characters outside ASCII.
bool IsNameStartWide(uint32_t c) {
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameWide(uint32_t c) {
    return IsNameStartWide(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A character XML allows in a document.
bool IsXmlChar(uint32_t c) {
    if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// Decodes one UTF-8 sequence of at most end - p bytes; its length, or 0 when it is not a valid sequence of an
// XML character (overlong forms, surrogates and values past U+10FFFF included).
int DecodeUtf8(const uint8_t* p, const uint8_t* end, uint32_t* code) {
    uint8_t b = *p;
    uint32_t c;
    int more;
    uint32_t minimum;
    if (b < 0x80) {
        *code = b;
        return IsXmlChar(b) ? 1 : 0;
    }
    if (b >= 0xC2 && b <= 0xDF)
        c = b & 0x1F, more = 1, minimum = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        c = b & 0x0F, more = 2, minimum = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        c = b & 0x07, more = 3, minimum = 0x10000;
    else
        return 0;
    if (end - p <= more) return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < minimum || !IsXmlChar(c)) return 0;
    *code = c;
    return more + 1;
}

wchar_t* PutCode(wchar_t* out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        *out++ = static_cast<wchar_t>(0xD800 + (c >> 10));
        *out++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
        *out++ = static_cast<wchar_t>(c);
    }
    return out;
}

void PutUtf8(std::vector<uint8_t>& out, uint32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xF0 | (c >> 18)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
}

bool EqualsAsciiNoCase(const char* a, size_t n, const char* b) {
    if (strlen(b) != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (x != b[i]) return false;
    }
    return true;
}

// windows-1252 characters 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same value, as
// the system's conversion does.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding label of an 8-bit document's declaration: the text between the quotes of encoding="...",
// looked for only inside a leading "<?xml ... ?>" of reasonable length.
void DeclaredEncoding(const uint8_t* data, size_t size, const char** label, size_t* length) {
    *label = nullptr;
    *length = 0;
    if (size < 6 || memcmp(data, "<?xml", 5) != 0 || !IsBlank(data[5])) return;
    const char* text = reinterpret_cast<const char*>(data);
    size_t limit = std::min<size_t>(size, 1024);
    size_t close = 0;
    for (size_t i = 5; i + 1 < limit && !close; ++i)
        if (text[i] == '?' && text[i + 1] == '>') close = i;
    if (!close) return;
    for (size_t i = 5; i + 8 < close; ++i) {
        if (memcmp(text + i, "encoding", 8) != 0) continue;
        size_t j = i + 8;
        while (j < close && IsBlank(data[j])) ++j;
        if (j >= close || text[j] != '=') return;
        ++j;
        while (j < close && IsBlank(data[j])) ++j;
        if (j >= close || (text[j] != '"' && text[j] != '\'')) return;
        char quote = text[j++];
        size_t k = j;
        while (k < close && text[k] != quote) ++k;
        if (k >= close) return;
        *label = text + j;
        *length = k - j;
        return;
    }
}

// A span of the document as UTF-16 for a message, cut to 64 characters.
void MessageName(const uint8_t* p, size_t n, wchar_t (&out)[72]) {
    int units = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(p),
                                    static_cast<int>(std::min<size_t>(n, 64)), out, 70);
    out[units > 0 ? units : 0] = 0;
}

} // namespace

HRESULT CHvXMLReader::Fail(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    vswprintf(m_szError, sizeof(m_szError) / sizeof(m_szError[0]), format, args);
    va_end(args);
    return HV_E_MALFORMED;
}

wchar_t* CHvXMLReader::Reserve(size_t units) {
    size_t needed = m_nScratchUsed + units;
    if (needed > m_nScratch) {
        size_t size = std::max<size_t>(needed, std::max<size_t>(m_nScratch * 2, 256));
        std::unique_ptr<wchar_t[]> grown(new (std::nothrow) wchar_t[size]);
        if (!grown) return nullptr;
        if (m_nScratchUsed) wmemcpy(grown.get(), m_scratch.get(), m_nScratchUsed);
        m_scratch = std::move(grown);
        m_nScratch = size;
    }
    return m_scratch.get() + m_nScratchUsed;
}

HRESULT CHvXMLReader::Parse(const void* data, size_t size, IHvXMLContentHandler* handler) {
    m_szError[0] = 0;
    m_nLine = 1;
    m_open.clear();
    if (!handler || (!data && size)) return E_INVALIDARG;
    m_pHandler = handler;
    const uint8_t* utf8 = nullptr;
    size_t utf8Size = 0;
    HRESULT hr = Transcode(static_cast<const uint8_t*>(data), size, &utf8, &utf8Size);
    if (SUCCEEDED(hr)) {
        m_nLine = 1;
        m_p = utf8;
        m_end = utf8 + utf8Size;
        hr = ParseDocument();
    }
    m_pHandler = nullptr;
    m_open.clear();
    m_converted.clear();
    m_converted.shrink_to_fit();
    // A huge scratch buffer (a huge text or tag) is not kept past the parse that needed it.
    if (m_nScratch > (1u << 16)) {
        m_scratch.reset();
        m_nScratch = 0;
    }
    m_nScratchUsed = 0;
    return hr;
}

// Finds the document's encoding. UTF-8 is read where it lies; other encodings are converted to UTF-8 first,
// refusing UTF-16 that does not pair its surrogates.
HRESULT CHvXMLReader::Transcode(const uint8_t* data, size_t size, const uint8_t** utf8, size_t* utf8Size) {
    Encoding encoding = Encoding::Utf8;
    size_t skip = 0;
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        skip = 3;
    else if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        encoding = Encoding::Utf16LE, skip = 2;
    else if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF)
        encoding = Encoding::Utf16BE, skip = 2;
    else if (size >= 2 && data[0] != 0 && data[1] == 0)
        encoding = Encoding::Utf16LE;
    else if (size >= 2 && data[0] == 0 && data[1] != 0)
        encoding = Encoding::Utf16BE;
    else {
        const char* label;
        size_t length;
        DeclaredEncoding(data, size, &label, &length);
        if (label) {
            if (EqualsAsciiNoCase(label, length, "utf-8") || EqualsAsciiNoCase(label, length, "utf8") ||
                EqualsAsciiNoCase(label, length, "us-ascii") || EqualsAsciiNoCase(label, length, "ascii"))
                encoding = Encoding::Utf8;
            else if (EqualsAsciiNoCase(label, length, "iso-8859-1") ||
                     EqualsAsciiNoCase(label, length, "iso8859-1") ||
                     EqualsAsciiNoCase(label, length, "iso_8859-1") ||
                     EqualsAsciiNoCase(label, length, "latin1") || EqualsAsciiNoCase(label, length, "l1"))
                encoding = Encoding::Latin1;
            else if (EqualsAsciiNoCase(label, length, "windows-1252") ||
                     EqualsAsciiNoCase(label, length, "cp1252"))
                encoding = Encoding::Windows1252;
            else if (EqualsAsciiNoCase(label, length, "utf-16") ||
                     EqualsAsciiNoCase(label, length, "unicode"))
                return Fail(L"The document declares UTF-16 but is stored with 8-bit characters.");
            else
                return Fail(L"The encoding the document declares is not supported.");
        }
    }
    data += skip;
    size -= skip;
    if (encoding == Encoding::Utf8) {
        *utf8 = data;
        *utf8Size = size;
        return S_OK;
    }
    m_converted.clear();
    try {
        m_converted.reserve(encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE ? size / 2 * 3
                                                                                           : size * 2);
        if (encoding == Encoding::Latin1 || encoding == Encoding::Windows1252) {
            bool cp1252 = encoding == Encoding::Windows1252;
            for (size_t i = 0; i < size; ++i) {
                uint8_t b = data[i];
                PutUtf8(m_converted, (cp1252 && b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b);
            }
        } else {
            if (size & 1) return Fail(L"The document ends in the middle of a UTF-16 character.");
            bool little = encoding == Encoding::Utf16LE;
            auto unit = [&](size_t i) -> uint32_t {
                return little ? (data[i] | (data[i + 1] << 8)) : ((data[i] << 8) | data[i + 1]);
            };
            for (size_t i = 0; i < size; i += 2) {
                uint32_t c = unit(i);
                if (c == '\n') ++m_nLine;
                if (c >= 0xD800 && c <= 0xDBFF) {
                    uint32_t low = i + 2 < size ? unit(i + 2) : 0;
                    if (low < 0xDC00 || low > 0xDFFF)
                        return Fail(L"The document holds an unpaired UTF-16 surrogate.");
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    return Fail(L"The document holds an unpaired UTF-16 surrogate.");
                }
                PutUtf8(m_converted, c);
            }
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *utf8 = m_converted.data();
    *utf8Size = m_converted.size();
    return S_OK;
}

bool CHvXMLReader::SkipSpace() {
    const uint8_t* start = m_p;
    while (m_p < m_end) {
        uint8_t c = *m_p;
        if (c == ' ' || c == '\t') {
            ++m_p;
        } else if (c == '\n') {
            ++m_p, ++m_nLine;
        } else if (c == '\r') {
            ++m_p, ++m_nLine;
            if (m_p < m_end && *m_p == '\n') ++m_p;
        } else {
            break;
        }
    }
    return m_p != start;
}

bool CHvXMLReader::StartsWith(const char* text) const {
    size_t n = strlen(text);
    return static_cast<size_t>(m_end - m_p) >= n && memcmp(m_p, text, n) == 0;
}

// Scans a name at the read position; false (and nothing consumed) when none starts there.
bool CHvXMLReader::ScanName(size_t* length) {
    const uint8_t* p = m_p;
    bool first = true;
    while (p < m_end) {
        uint8_t c = *p;
        if (c < 0x80) {
            uint8_t kind = kName.kind[c];
            if (!kind || (first && kind != 3)) break;
            ++p;
        } else {
            uint32_t code;
            int n = DecodeUtf8(p, m_end, &code);
            if (!n || !(first ? IsNameStartWide(code) : IsNameWide(code))) break;
            p += n;
        }
        first = false;
    }
    *length = static_cast<size_t>(p - m_p);
    if (!*length) return false;
    m_p = p;
    return true;
}

// Appends a name (already checked by ScanName) to the scratch buffer as UTF-16.
HRESULT CHvXMLReader::AppendName(Span name, size_t* at, size_t* units) {
    wchar_t* out = Reserve(name.n);
    if (!out) return E_OUTOFMEMORY;
    wchar_t* start = out;
    const uint8_t* end = name.p + name.n;
    for (const uint8_t* p = name.p; p < end;) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        uint32_t code = 0;
        int n = DecodeUtf8(p, end, &code);
        if (!n) return E_UNEXPECTED;
        out = PutCode(out, code);
        p += n;
    }
    *at = m_nScratchUsed;
    *units = static_cast<size_t>(out - start);
    m_nScratchUsed += *units;
    return S_OK;
}

// Decodes the reference at p ('&', before end) into out.
HRESULT CHvXMLReader::DecodeReference(const uint8_t*& p, const uint8_t* end, wchar_t*& out) {
    const uint8_t* q = p + 1;
    if (q < end && *q == '#') {
        ++q;
        bool hex = q < end && *q == 'x';
        if (hex) ++q;
        uint32_t value = 0;
        const uint8_t* digits = q;
        for (; q < end; ++q) {
            uint8_t c = *q;
            uint32_t d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + d;
            if (value > 0x10FFFF) return Fail(L"A character reference is out of range.");
        }
        if (q == digits || q >= end || *q != ';') return Fail(L"A character reference is malformed.");
        if (!IsXmlChar(value))
            return Fail(L"A character reference names a character that XML does not allow.");
        out = PutCode(out, value);
        p = q + 1;
        return S_OK;
    }
    static const struct {
        const char* name;
        wchar_t c;
    } kEntities[] = {{"lt;", L'<'}, {"gt;", L'>'}, {"amp;", L'&'}, {"apos;", L'\''}, {"quot;", L'"'}};
    for (const auto& e : kEntities) {
        size_t n = strlen(e.name);
        if (static_cast<size_t>(end - q) >= n && memcmp(q, e.name, n) == 0) {
            *out++ = e.c;
            p = q + n;
            return S_OK;
        }
    }
    return Fail(L"A reference names an entity that is not defined.");
}

// Converts character data from p up to limit (a character or reference that starts before limit may run on to
// end) into out: UTF-8 to UTF-16, line ends to LF (to a space in attribute values, with tabs), references
// decoded (not in CDATA sections). Refuses what XML does not allow there.
HRESULT CHvXMLReader::ConvertRun(const uint8_t*& p, const uint8_t* limit, const uint8_t* end, RunKind kind,
                                 wchar_t*& out) {
    const bool attribute = kind == RunKind::Attribute;
    while (p < limit) {
        uint8_t b = *p;
        switch (kClass.of[b]) {
            case kOk:
                *out++ = b;
                ++p;
                while (p < limit && kClass.of[*p] == kOk) *out++ = *p++;
                break;
            case kTab:
                *out++ = attribute ? L' ' : L'\t';
                ++p;
                break;
            case kLF:
                ++m_nLine;
                *out++ = attribute ? L' ' : L'\n';
                ++p;
                break;
            case kCR:
                ++m_nLine;
                *out++ = attribute ? L' ' : L'\n';
                ++p;
                if (p < end && *p == '\n') ++p;
                break;
            case kAmp:
                if (kind == RunKind::CData) {
                    *out++ = L'&';
                    ++p;
                } else {
                    HRESULT hr = DecodeReference(p, end, out);
                    if (FAILED(hr)) return hr;
                }
                break;
            case kLt:
                if (attribute) return Fail(L"An attribute value may not contain '<'.");
                *out++ = L'<';
                ++p;
                break;
            case kBracket:
                if (kind == RunKind::Text && end - p >= 3 && p[1] == ']' && p[2] == '>')
                    return Fail(L"The text \"]]>\" is not allowed in content.");
                *out++ = L']';
                ++p;
                break;
            case kBad:
                return Fail(L"The document holds a control character that XML does not allow.");
            default: {
                uint32_t code;
                int n = DecodeUtf8(p, end, &code);
                if (!n) return Fail(L"The document is not valid UTF-8.");
                out = PutCode(out, code);
                p += n;
            }
        }
    }
    return S_OK;
}

// Checks the characters of a comment or processing instruction, counting its lines.
HRESULT CHvXMLReader::CheckRun(const uint8_t* p, const uint8_t* end) {
    while (p < end) {
        uint8_t b = *p;
        if (b >= 0x20 && b < 0x80) {
            ++p;
        } else if (b == '\n' || b == '\t') {
            if (b == '\n') ++m_nLine;
            ++p;
        } else if (b == '\r') {
            ++m_nLine;
            ++p;
            if (p < end && *p == '\n') ++p;
        } else if (b < 0x20) {
            return Fail(L"The document holds a control character that XML does not allow.");
        } else {
            uint32_t code;
            int n = DecodeUtf8(p, end, &code);
            if (!n) return Fail(L"The document is not valid UTF-8.");
            p += n;
        }
    }
    return S_OK;
}

// Hands the character data from the read position to end to the handler, in pieces of at most kMaxPiece
// bytes of the document.
HRESULT CHvXMLReader::DeliverText(const uint8_t* end, RunKind kind) {
    while (m_p < end) {
        size_t budget = std::min<size_t>(static_cast<size_t>(end - m_p), kMaxPiece);
        m_nScratchUsed = 0;
        wchar_t* start = Reserve(budget + 2); // a character or reference crossing the budget adds at most 2
        if (!start) return E_OUTOFMEMORY;
        wchar_t* out = start;
        HRESULT hr = ConvertRun(m_p, m_p + budget, end, kind, out);
        if (FAILED(hr)) return hr;
        if (out != start) {
            hr = m_pHandler->OnCharacters(HVXMLTEXT{start, static_cast<int32_t>(out - start)});
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

HRESULT CHvXMLReader::ParseDocument() {
    if (StartsWith("<?xml") && m_p + 5 < m_end && IsBlank(m_p[5])) {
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

// version="1.x" [encoding="..."] [standalone="yes|no"] ?>
HRESULT CHvXMLReader::ParseXmlDeclaration() {
    m_p += 5;
    static const char* const kNames[] = {"version", "encoding", "standalone"};
    int next = 0;
    for (;;) {
        bool space = SkipSpace();
        if (StartsWith("?>")) {
            m_p += 2;
            break;
        }
        if (!space) return Fail(L"The XML declaration is malformed.");
        const uint8_t* name = m_p;
        size_t length;
        if (!ScanName(&length)) return Fail(L"The XML declaration is malformed.");
        int which = -1;
        for (int i = next; i < 3; ++i)
            if (strlen(kNames[i]) == length && memcmp(name, kNames[i], length) == 0) which = i;
        if (which < 0 || (next == 0 && which != 0)) return Fail(L"The XML declaration is malformed.");
        next = which + 1;
        SkipSpace();
        if (m_p >= m_end || *m_p != '=') return Fail(L"The XML declaration is malformed.");
        ++m_p;
        SkipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) return Fail(L"The XML declaration is malformed.");
        uint8_t quote = *m_p++;
        const uint8_t* value = m_p;
        while (m_p < m_end && *m_p != quote && *m_p >= 0x20 && *m_p < 0x80 && *m_p != '<') ++m_p;
        if (m_p >= m_end || *m_p != quote) return Fail(L"The XML declaration is malformed.");
        size_t n = static_cast<size_t>(m_p - value);
        ++m_p;
        if (which == 0 &&
            !(n == 3 && value[0] == '1' && value[1] == '.' && value[2] >= '0' && value[2] <= '9'))
            return Fail(L"Only XML version 1.0 documents are supported.");
        if (which == 2 &&
            !((n == 3 && memcmp(value, "yes", 3) == 0) || (n == 2 && memcmp(value, "no", 2) == 0)))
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
        if (m_p >= m_end) return S_OK;
        if (*m_p != '<') return Fail(L"Text is not allowed outside the root element.");
        HRESULT hr;
        if (StartsWith("<!--"))
            hr = ParseComment();
        else if (StartsWith("<?"))
            hr = ParsePI();
        else if (StartsWith("<!DOCTYPE"))
            return Fail(L"Document type declarations are not supported.");
        else if (StartsWith("<!") || StartsWith("</"))
            return Fail(L"Unexpected markup outside the root element.");
        else {
            *sawElement = true;
            return S_OK;
        }
        if (FAILED(hr)) return hr;
    }
}

HRESULT CHvXMLReader::ParseComment() {
    m_p += 4;
    const uint8_t* start = m_p;
    for (const uint8_t* p = m_p;;) {
        auto* dash = static_cast<const uint8_t*>(memchr(p, '-', static_cast<size_t>(m_end - p)));
        if (!dash || m_end - dash < 2) {
            CheckRun(start, m_end);
            return Fail(L"The document ends inside a comment.");
        }
        if (dash[1] != '-') {
            p = dash + 1;
            continue;
        }
        HRESULT hr = CheckRun(start, dash);
        if (FAILED(hr)) return hr;
        if (m_end - dash < 3 || dash[2] != '>') return Fail(L"A comment may not contain \"--\".");
        m_p = dash + 3;
        return S_OK;
    }
}

HRESULT CHvXMLReader::ParsePI() {
    m_p += 2;
    const uint8_t* target = m_p;
    size_t length;
    if (!ScanName(&length)) return Fail(L"A processing instruction has no valid target.");
    if (length == 3 && (target[0] | 32) == 'x' && (target[1] | 32) == 'm' && (target[2] | 32) == 'l')
        return Fail(L"The XML declaration is allowed only at the start of the document.");
    if (!StartsWith("?>") && !SkipSpace()) return Fail(L"A processing instruction is malformed.");
    const uint8_t* start = m_p;
    for (const uint8_t* p = m_p;;) {
        auto* mark = static_cast<const uint8_t*>(memchr(p, '?', static_cast<size_t>(m_end - p)));
        if (!mark || m_end - mark < 2) {
            CheckRun(start, m_end);
            return Fail(L"The document ends inside a processing instruction.");
        }
        if (mark[1] != '>') {
            p = mark + 1;
            continue;
        }
        HRESULT hr = CheckRun(start, mark);
        if (FAILED(hr)) return hr;
        m_p = mark + 2;
        return S_OK;
    }
}

HRESULT CHvXMLReader::ParseCData() {
    m_p += 9; // <![CDATA[
    for (const uint8_t* p = m_p;;) {
        auto* bracket = static_cast<const uint8_t*>(memchr(p, ']', static_cast<size_t>(m_end - p)));
        if (!bracket || m_end - bracket < 3) {
            CheckRun(m_p, m_end);
            return Fail(L"The document ends inside a CDATA section.");
        }
        if (bracket[1] != ']' || bracket[2] != '>') {
            p = bracket + 1;
            continue;
        }
        HRESULT hr = DeliverText(bracket, RunKind::CData);
        if (FAILED(hr)) return hr;
        m_p = bracket + 3;
        return S_OK;
    }
}

HRESULT CHvXMLReader::ParseStartTag(bool* empty) {
    ++m_p; // '<'
    Span name{m_p, 0};
    if (!ScanName(&name.n)) return Fail(L"An element name is missing or invalid.");
    m_nScratchUsed = 0;
    m_pending.clear();
    *empty = false;
    for (;;) {
        bool space = SkipSpace();
        if (m_p >= m_end) return Fail(L"The document ends inside a start tag.");
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (StartsWith("/>")) {
            m_p += 2;
            *empty = true;
            break;
        }
        if (!space) return Fail(L"A start tag is malformed.");
        PendingAttribute attribute{};
        attribute.name.p = m_p;
        if (!ScanName(&attribute.name.n)) return Fail(L"A start tag is malformed.");
        SkipSpace();
        if (m_p >= m_end || *m_p != '=') return Fail(L"An attribute has no value.");
        ++m_p;
        SkipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\'')) return Fail(L"An attribute value must be quoted.");
        uint8_t quote = *m_p++;
        auto* close = static_cast<const uint8_t*>(memchr(m_p, quote, static_cast<size_t>(m_end - m_p)));
        if (!close) return Fail(L"The document ends inside an attribute value.");
        HRESULT hr = AppendName(attribute.name, &attribute.nameAt, &attribute.nameUnits);
        if (FAILED(hr)) return hr;
        wchar_t* out = Reserve(static_cast<size_t>(close - m_p));
        if (!out) return E_OUTOFMEMORY;
        wchar_t* start = out;
        hr = ConvertRun(m_p, close, close, RunKind::Attribute, out);
        if (FAILED(hr)) return hr;
        attribute.valueAt = m_nScratchUsed;
        attribute.valueUnits = static_cast<size_t>(out - start);
        m_nScratchUsed += attribute.valueUnits;
        m_p = close + 1;
        m_pending.push_back(attribute);
    }
    HRESULT hr = CheckDuplicateAttributes();
    if (FAILED(hr)) return hr;
    if (!*empty) {
        if (static_cast<int>(m_open.size()) >= kMaxDepth) return Fail(L"Elements are nested too deeply.");
        m_open.push_back(name);
    }
    Span local = name;
    for (size_t i = name.n; i-- > 0;)
        if (name.p[i] == ':') {
            if (i + 1 < name.n) local = Span{name.p + i + 1, name.n - i - 1};
            break;
        }
    size_t localAt, localUnits;
    hr = AppendName(local, &localAt, &localUnits);
    if (FAILED(hr)) return hr;
    // Every text of the tag is in the scratch buffer now, which no longer moves.
    const wchar_t* scratch = m_scratch.get();
    m_attributes.clear();
    for (const PendingAttribute& a : m_pending)
        m_attributes.push_back(HVXMLATTRIBUTE{{scratch + a.nameAt, static_cast<int32_t>(a.nameUnits)},
                                              {scratch + a.valueAt, static_cast<int32_t>(a.valueUnits)}});
    HVXMLTEXT localName{scratch + localAt, static_cast<int32_t>(localUnits)};
    CHvXMLAttributes attributes(m_attributes.data(), static_cast<int>(m_attributes.size()));
    hr = m_pHandler->OnStartElement(localName, attributes);
    if (FAILED(hr)) return hr;
    if (*empty) return m_pHandler->OnEndElement(localName);
    return S_OK;
}

// Attribute names must be unique within an element. Few attributes are compared pairwise; many are sorted, so
// that no element can make this quadratic.
HRESULT CHvXMLReader::CheckDuplicateAttributes() {
    int n = static_cast<int>(m_pending.size());
    auto same = [&](int a, int b) {
        const Span& x = m_pending[a].name;
        const Span& y = m_pending[b].name;
        return x.n == y.n && memcmp(x.p, y.p, x.n) == 0;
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
        const Span& x = m_pending[a].name;
        const Span& y = m_pending[b].name;
        int c = memcmp(x.p, y.p, std::min(x.n, y.n));
        return c ? c < 0 : x.n < y.n;
    });
    for (int i = 1; i < n; ++i)
        if (same(m_order[i], m_order[i - 1])) return Fail(L"An attribute appears twice in one element.");
    return S_OK;
}

HRESULT CHvXMLReader::ParseEndTag() {
    m_p += 2; // "</"
    Span name{m_p, 0};
    if (!ScanName(&name.n)) return Fail(L"An end tag is malformed.");
    const Span& open = m_open.back();
    if (name.n != open.n || memcmp(name.p, open.p, name.n) != 0) {
        wchar_t found[72], expected[72];
        MessageName(name.p, name.n, found);
        MessageName(open.p, open.n, expected);
        return Fail(L"The end tag </%ls> does not match the start tag <%ls>.", found, expected);
    }
    SkipSpace();
    if (m_p >= m_end || *m_p != '>') return Fail(L"An end tag is malformed.");
    ++m_p;
    m_open.pop_back();
    Span local = name;
    for (size_t i = name.n; i-- > 0;)
        if (name.p[i] == ':') {
            if (i + 1 < name.n) local = Span{name.p + i + 1, name.n - i - 1};
            break;
        }
    m_nScratchUsed = 0;
    size_t at, units;
    HRESULT hr = AppendName(local, &at, &units);
    if (FAILED(hr)) return hr;
    return m_pHandler->OnEndElement(HVXMLTEXT{m_scratch.get() + at, static_cast<int32_t>(units)});
}

// The content of the root element: text, child elements, comments, CDATA sections and processing
// instructions, until the root's end tag.
HRESULT CHvXMLReader::ParseContent() {
    for (;;) {
        auto* lt = static_cast<const uint8_t*>(memchr(m_p, '<', static_cast<size_t>(m_end - m_p)));
        HRESULT hr = DeliverText(lt ? lt : m_end, RunKind::Text);
        if (FAILED(hr)) return hr;
        if (!lt) {
            wchar_t open[72];
            MessageName(m_open.back().p, m_open.back().n, open);
            return Fail(L"The document ends before the element <%ls> is closed.", open);
        }
        if (StartsWith("</")) {
            hr = ParseEndTag();
            if (SUCCEEDED(hr) && m_open.empty()) return hr;
        } else if (StartsWith("<!--")) {
            hr = ParseComment();
        } else if (StartsWith("<![CDATA[")) {
            hr = ParseCData();
        } else if (StartsWith("<!")) {
            hr = Fail(L"Unexpected markup in content.");
        } else if (StartsWith("<?")) {
            hr = ParsePI();
        } else {
            bool empty;
            hr = ParseStartTag(&empty);
        }
        if (FAILED(hr)) return hr;
    }
}
