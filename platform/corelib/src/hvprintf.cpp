#include "hvcore/hvprintf.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <shared_mutex>
#include <string>

namespace {

// Application-name tokens of "$(Name)".
struct Token {
    const wchar_t* name;
    std::wstring value;
};

std::shared_mutex g_tokenLock;
Token g_tokens[] = {
    {L"AppName", L"Crale"},
    {L"AppName.Full", L"Crale"},
    {L"AppName.Title", L"Crale"},
    {L"AppName.ForPaths", L"Crale"},
};

Token* FindToken(const wchar_t* name, size_t n) {
    for (Token& t : g_tokens)
        if (std::wcslen(t.name) == n && std::wcsncmp(t.name, name, n) == 0) return &t;
    return nullptr;
}

// A bounded output: writes what fits and counts nothing past the room.
class Out {
public:
    Out(wchar_t* buffer, int room) : buf_(buffer), cap_(room > 0 ? room - 1 : 0) {}
    void Put(wchar_t c) {
        if (len_ < cap_) buf_[len_++] = c;
    }
    void Put(const wchar_t* s, size_t n) {
        for (size_t i = 0; i < n && len_ < cap_; ++i) buf_[len_++] = s[i];
    }
    void Repeat(wchar_t c, int n) {
        for (int i = 0; i < n; ++i) Put(c);
    }
    void Finish() {
        if (buf_ && cap_ >= 0) buf_[len_] = 0;
    }
    int Length() const { return len_; }

private:
    wchar_t* buf_;
    int cap_;
    int len_ = 0;
};

enum class Size { Default, Short, Char, Long, LongLong, Ptr, LongDouble };

struct Spec {
    bool left = false, plus = false, space = false, zero = false, alt = false;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
    bool narrowText = false, wideText = false;
    wchar_t type = 0;
};

std::wstring LocaleInfo(LCTYPE what, const wchar_t* fallback) {
    wchar_t buf[16];
    int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, buf, 16);
    return n > 1 ? std::wstring(buf, n - 1) : std::wstring(fallback);
}

void Widen(const char* s, std::wstring& out) {
    out.clear();
    for (; *s; ++s) out.push_back(static_cast<unsigned char>(*s));
}

// Writes a text with the spec's width and precision (precision cuts).
void PutPadded(Out& out, const Spec& spec, const wchar_t* s, size_t n) {
    if (spec.precision >= 0 && n > static_cast<size_t>(spec.precision)) n = spec.precision;
    int pad = spec.width > static_cast<int>(n) ? spec.width - static_cast<int>(n) : 0;
    if (!spec.left) out.Repeat(L' ', pad);
    out.Put(s, n);
    if (spec.left) out.Repeat(L' ', pad);
}

// Inserts the group separator every three digits of the integer part of a plain number text.
std::wstring Group(const std::wstring& number, const std::wstring& sep, const std::wstring& dec) {
    size_t start = (!number.empty() && (number[0] == L'-' || number[0] == L'+')) ? 1 : 0;
    size_t end = number.find(L'.', start);
    if (end == std::wstring::npos) end = number.size();
    std::wstring out = number.substr(0, start);
    size_t digits = end - start;
    for (size_t i = 0; i < digits; ++i) {
        out.push_back(number[start + i]);
        size_t left = digits - i - 1;
        if (left && left % 3 == 0) out += sep;
    }
    if (end < number.size()) out += dec + number.substr(end + 1);
    return out;
}

std::string NarrowFormat(const Spec& spec, const char* length, char type) {
    std::string f = "%";
    if (spec.left) f += '-';
    if (spec.plus) f += '+';
    if (spec.space) f += ' ';
    if (spec.zero) f += '0';
    if (spec.alt) f += '#';
    if (spec.width >= 0) f += std::to_string(spec.width);
    if (spec.precision >= 0) f += "." + std::to_string(spec.precision);
    f += length;
    f += type;
    return f;
}

int64_t TakeSigned(const Spec& spec, va_list& args) {
    switch (spec.size) {
        case Size::LongLong:
        case Size::Ptr: return va_arg(args, long long);
        case Size::Short: return static_cast<short>(va_arg(args, int));
        case Size::Char: return static_cast<signed char>(va_arg(args, int));
        default: return va_arg(args, int);
    }
}

uint64_t TakeUnsigned(const Spec& spec, va_list& args) {
    switch (spec.size) {
        case Size::LongLong:
        case Size::Ptr: return va_arg(args, unsigned long long);
        case Size::Short: return static_cast<unsigned short>(va_arg(args, unsigned));
        case Size::Char: return static_cast<unsigned char>(va_arg(args, unsigned));
        default: return va_arg(args, unsigned);
    }
}

double TakeDouble(const Spec& spec, va_list& args) {
    if (spec.size == Size::LongDouble) return static_cast<double>(va_arg(args, long double));
    return va_arg(args, double);
}

void PutNarrow(Out& out, const char* text) {
    std::wstring w;
    Widen(text, w);
    out.Put(w.data(), w.size());
}

// One C conversion.
void ConvertC(Out& out, Spec spec, va_list& args) {
    char tmp[512];
    switch (spec.type) {
        case L'd':
        case L'i': {
            long long v = TakeSigned(spec, args);
            std::snprintf(tmp, sizeof tmp, NarrowFormat(spec, "ll", 'd').c_str(), v);
            PutNarrow(out, tmp);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X': {
            unsigned long long v = TakeUnsigned(spec, args);
            std::snprintf(tmp, sizeof tmp, NarrowFormat(spec, "ll", static_cast<char>(spec.type)).c_str(), v);
            PutNarrow(out, tmp);
            break;
        }
        case L'p': {
            void* v = va_arg(args, void*);
            std::snprintf(tmp, sizeof tmp, "%016llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
            Spec s = spec;
            s.precision = -1;
            std::wstring w;
            Widen(tmp, w);
            PutPadded(out, s, w.data(), w.size());
            break;
        }
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A': {
            double v = TakeDouble(spec, args);
            if (spec.precision > 300) spec.precision = 300;
            if (spec.width > 400) spec.width = 400;
            std::snprintf(tmp, sizeof tmp, NarrowFormat(spec, "", static_cast<char>(spec.type)).c_str(), v);
            PutNarrow(out, tmp);
            break;
        }
        case L'c':
        case L'C': {
            bool narrow = spec.narrowText || (spec.type == L'C' && !spec.wideText);
            wchar_t c;
            if (narrow) {
                char a = static_cast<char>(va_arg(args, int));
                MultiByteToWideChar(CP_ACP, 0, &a, 1, &c, 1);
            } else {
                c = static_cast<wchar_t>(va_arg(args, int));
            }
            Spec s = spec;
            s.precision = -1;
            PutPadded(out, s, &c, 1);
            break;
        }
        case L's':
        case L'S': {
            bool narrow = spec.narrowText || (spec.type == L'S' && !spec.wideText);
            if (narrow) {
                const char* a = va_arg(args, const char*);
                if (!a) a = "(null)";
                int n = MultiByteToWideChar(CP_ACP, 0, a, -1, nullptr, 0);
                std::wstring w(n > 0 ? n : 1, L'\0');
                MultiByteToWideChar(CP_ACP, 0, a, -1, w.data(), n);
                PutPadded(out, spec, w.c_str(), std::wcslen(w.c_str()));
            } else {
                const wchar_t* w = va_arg(args, const wchar_t*);
                if (!w) w = L"(null)";
                size_t n = spec.precision >= 0 ? wcsnlen(w, spec.precision) : std::wcslen(w);
                PutPadded(out, spec, w, n);
            }
            break;
        }
        case L'n': (void)va_arg(args, void*); break; // never writes through a pointer from a format
        default: break;
    }
}

// One "$" conversion.
void ConvertDollar(Out& out, Spec spec, va_list& args) {
    char tmp[512];
    switch (spec.type) {
        case L'd':
        case L'i':
        case L'u': {
            long long v = spec.type == L'u' ? static_cast<long long>(TakeUnsigned(spec, args)) : TakeSigned(spec, args);
            std::snprintf(tmp, sizeof tmp, "%lld", v);
            std::wstring w;
            Widen(tmp, w);
            PutPadded(out, Spec{.left = spec.left, .width = spec.width}, w.data(), w.size());
            break;
        }
        case L'z': {
            std::wstring w;
            if (spec.precision >= 0) {
                double v = TakeDouble(spec, args);
                std::snprintf(tmp, sizeof tmp, "%.*f", spec.precision > 30 ? 30 : spec.precision, v);
            } else {
                long long v = TakeSigned(spec, args);
                std::snprintf(tmp, sizeof tmp, "%lld", v);
            }
            Widen(tmp, w);
            w = Group(w, LocaleInfo(LOCALE_STHOUSAND, L","), LocaleInfo(LOCALE_SDECIMAL, L"."));
            PutPadded(out, Spec{.left = spec.left, .width = spec.width}, w.data(), w.size());
            break;
        }
        case L'f':
        case L'g':
        case L'e': {
            double v = TakeDouble(spec, args);
            if (spec.precision > 30) spec.precision = 30;
            if (spec.width > 400) spec.width = 400;
            std::snprintf(tmp, sizeof tmp, NarrowFormat(spec, "", static_cast<char>(spec.type)).c_str(), v);
            std::wstring w;
            Widen(tmp, w);
            std::wstring dec = LocaleInfo(LOCALE_SDECIMAL, L".");
            size_t dot = w.find(L'.');
            if (dot != std::wstring::npos) w.replace(dot, 1, dec);
            out.Put(w.data(), w.size());
            break;
        }
        case L's': {
            const wchar_t* w = va_arg(args, const wchar_t*);
            if (!w) w = L"";
            size_t n = spec.precision >= 0 ? wcsnlen(w, spec.precision) : std::wcslen(w);
            PutPadded(out, spec, w, n);
            break;
        }
        default: break;
    }
}

// Parses flags, width, precision and length prefix after '%' or '$'. Returns the pointer past them.
const wchar_t* ParseSpec(const wchar_t* p, Spec& spec, va_list& args) {
    for (;; ++p) {
        if (*p == L'-') spec.left = true;
        else if (*p == L'+') spec.plus = true;
        else if (*p == L' ') spec.space = true;
        else if (*p == L'0') spec.zero = true;
        else if (*p == L'#') spec.alt = true;
        else break;
    }
    if (*p == L'*') {
        spec.width = va_arg(args, int);
        if (spec.width < 0) {
            spec.left = true;
            spec.width = -spec.width;
        }
        ++p;
    } else if (*p >= L'0' && *p <= L'9') {
        spec.width = 0;
        while (*p >= L'0' && *p <= L'9') spec.width = spec.width < 100000 ? spec.width * 10 + (*p++ - L'0') : (p++, spec.width);
    }
    if (spec.width > 100000) spec.width = 100000;
    if (*p == L'.') {
        ++p;
        spec.precision = 0;
        if (*p == L'*') {
            spec.precision = va_arg(args, int);
            if (spec.precision < 0) spec.precision = -1;
            ++p;
        } else {
            while (*p >= L'0' && *p <= L'9')
                spec.precision = spec.precision < 100000 ? spec.precision * 10 + (*p++ - L'0') : (p++, spec.precision);
        }
    }
    for (;;) {
        if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') spec.size = Size::LongLong, p += 3;
        else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') spec.size = Size::Default, p += 3;
        else if (p[0] == L'I') spec.size = Size::Ptr, ++p;
        else if (p[0] == L'l' && p[1] == L'l') spec.size = Size::LongLong, p += 2;
        else if (p[0] == L'l') spec.wideText = true, ++p;
        else if (p[0] == L'h' && p[1] == L'h') spec.size = Size::Char, p += 2;
        else if (p[0] == L'h') spec.size = Size::Short, spec.narrowText = true, ++p;
        else if (p[0] == L'L') spec.size = Size::LongDouble, ++p;
        else if ((p[0] == L'z' || p[0] == L'j' || p[0] == L't') && p[1] && std::wcschr(L"diouxX", p[1]))
            spec.size = Size::Ptr, ++p;
        else if (p[0] == L'N' || p[0] == L'F') ++p;
        else break;
    }
    return p;
}

} // namespace

int HvNVPrintF(wchar_t* buffer, int room, int* written, const wchar_t* format, va_list argsIn) {
    if (written) *written = 0;
    if (!buffer || room <= 0) return 0;
    Out out(buffer, room);
    va_list args;
    va_copy(args, argsIn);
    const wchar_t* p = format ? format : L"";
    while (*p) {
        wchar_t c = *p;
        if ((c == L'%' || c == L'$') && p[1] == c) {
            out.Put(c);
            p += 2;
            continue;
        }
        if (c == L'$' && p[1] == L'(') {
            const wchar_t* close = std::wcschr(p + 2, L')');
            if (close) {
                std::shared_lock lock(g_tokenLock);
                if (Token* t = FindToken(p + 2, close - (p + 2))) out.Put(t->value.data(), t->value.size());
                p = close + 1;
                continue;
            }
        }
        if (c == L'$' && p[1] == L',') {
            std::wstring sep = LocaleInfo(LOCALE_SLIST, L",");
            out.Put(sep.data(), sep.size());
            p += 2;
            continue;
        }
        if (c != L'%' && c != L'$') {
            out.Put(c);
            ++p;
            continue;
        }
        Spec spec;
        const wchar_t* q = ParseSpec(p + 1, spec, args);
        if (!*q) { // a dangling specifier at the end is kept as text
            out.Put(p, q - p);
            break;
        }
        spec.type = *q;
        if (c == L'%')
            ConvertC(out, spec, args);
        else
            ConvertDollar(out, spec, args);
        p = q + 1;
    }
    va_end(args);
    out.Finish();
    if (written) *written = out.Length();
    return out.Length();
}

int HvCchPrintF(wchar_t* buffer, int room, int* written, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = HvNVPrintF(buffer, room, written, format, args);
    va_end(args);
    return n;
}

int HvPrintF(wchar_t* buffer, int room, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    int n = HvNVPrintF(buffer, room, nullptr, format, args);
    va_end(args);
    return n;
}

HRESULT HvPrintF_SetToken(const wchar_t* name, const wchar_t* value) {
    if (!name) return E_POINTER;
    std::unique_lock lock(g_tokenLock);
    Token* t = FindToken(name, std::wcslen(name));
    if (!t) return E_INVALIDARG;
    t->value = value ? value : L"";
    return S_OK;
}

int HvPrintF_GetToken(const wchar_t* name, wchar_t* buffer, int room) {
    if (!name || !buffer || room <= 0) return 0;
    std::shared_lock lock(g_tokenLock);
    Token* t = FindToken(name, std::wcslen(name));
    int n = 0;
    if (t) {
        n = static_cast<int>(std::min<size_t>(t->value.size(), room - 1));
        std::wmemcpy(buffer, t->value.data(), n);
    }
    buffer[n] = 0;
    return n;
}
