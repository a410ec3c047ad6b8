#include "rizu/hvstring.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvtext.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <utility>

namespace {

// The shared empty string: count -1, length 0, capacity 0, a zero character. Never written.
struct EmptyBlock {
    CHvStringData header;
    wchar_t text[2];
};
EmptyBlock g_emptyBlock = {{-1, 0, 0}, {0, 0}};

CHvStringData* const g_emptyData = &g_emptyBlock.header;
wchar_t* const g_emptyText = g_emptyBlock.text;

int Length(const wchar_t* text) { return text ? static_cast<int>(std::wcslen(text)) : 0; }

// A block for capacity n with count 1 and length n. Null when the heap cannot supply it.
CHvStringData* NewBlock(int n) {
    size_t bytes = sizeof(CHvStringData) + (static_cast<size_t>(n) + 1) * sizeof(wchar_t);
    auto* data = static_cast<CHvStringData*>(HvMem_AllocZ(bytes));
    if (!data) return nullptr;
    data->nRefs = 1;
    data->nDataLength = n;
    data->nAllocLength = n;
    return data;
}

void AddRef(CHvStringData* data) { InterlockedIncrement(reinterpret_cast<volatile LONG*>(&data->nRefs)); }

void Unref(CHvStringData* data) {
    if (data == g_emptyData) return;
    if (InterlockedDecrement(reinterpret_cast<volatile LONG*>(&data->nRefs)) <= 0) HvMem_Free(data);
}

// Converts an ANSI text; n characters of room.
int AnsiToWide(wchar_t* dest, int room, const char* ansi, int bytes) {
    if (room <= 0) return 0;
    return MultiByteToWideChar(CP_ACP, 0, ansi, bytes, dest, room);
}

} // namespace

wchar_t* CHvString::EmptyText() { return g_emptyText; }

const CHvString& CHvString::GetEmptyString() {
    static const CHvString empty;
    return empty;
}

bool CHvString::IsSharedEmpty() const { return m_pchData == g_emptyText; }

// ---- Construction and destruction

void CHvString::ConstructFromText(const wchar_t* text) {
    ConstructEmpty();
    if (reinterpret_cast<uintptr_t>(text) < 0x10000) return; // null or a resource id in a text pointer
    int n = Length(text);
    if (n == 0) return;
    AllocBuffer(n);
    std::wmemcpy(m_pchData, text, n);
}

void CHvString::ConstructFromTextLength(const wchar_t* text, int n) {
    ConstructEmpty();
    if (n <= 0 || !text) return;
    AllocBuffer(n);
    std::wmemcpy(m_pchData, text, n);
}

void CHvString::ConstructRepeat(wchar_t ch, int n) {
    ConstructEmpty();
    if (n <= 0) return;
    AllocBuffer(n);
    for (int i = 0; i < n; ++i) m_pchData[i] = ch;
}

void CHvString::ConstructFromAnsi(const char* ansi) {
    ConstructEmpty();
    int bytes = ansi ? static_cast<int>(std::strlen(ansi)) : 0;
    if (bytes == 0) return;
    AllocBuffer(bytes);
    int n = AnsiToWide(m_pchData, bytes, ansi, bytes);
    ReleaseBuffer(n > 0 ? n : 0);
}

void CHvString::ConstructFromAnsiLength(const char* ansi, int n) {
    ConstructEmpty();
    if (n <= 0) return;
    AllocBuffer(n);
    // At most n characters are converted; the rest of the block stays zero and the length is n.
    if (ansi) {
        int bytes = static_cast<int>(strnlen(ansi, n));
        AnsiToWide(m_pchData, n, ansi, bytes);
    }
    m_pchData[n] = 0;
}

void CHvString::CopyConstruct(const CHvString& other) {
    CHvStringData* src = other.GetData();
    if (src->nRefs >= 0) {
        AddRef(src);
        m_pchData = other.m_pchData;
    } else {
        ConstructFromTextLength(other.m_pchData, src->nDataLength);
    }
}

void CHvString::Release() {
    CHvStringData* data = GetData();
    if (data != g_emptyData) {
        if (data->nRefs < 0)
            HvMem_Free(data); // a locked block has exactly one owner
        else
            Unref(data);
    }
    m_pchData = g_emptyText;
}

// ---- Assignment and concatenation

CHvString& CHvString::Assign(const CHvString& other) {
    if (m_pchData == other.m_pchData) return *this;
    CHvStringData* mine = GetData();
    CHvStringData* theirs = other.GetData();
    if ((mine->nRefs < 0 && mine != g_emptyData) || theirs->nRefs < 0) {
        AssignCopy(theirs->nDataLength, other.m_pchData);
    } else {
        AddRef(theirs);
        Release();
        m_pchData = other.m_pchData;
    }
    return *this;
}

CHvString& CHvString::operator=(CHvString&& other) noexcept {
    if (this != &other) {
        CHvStringData* mine = GetData();
        if (mine->nRefs < 0 && mine != g_emptyData) {
            Assign(other); // a locked buffer keeps its block
        } else {
            Release();
            m_pchData = other.m_pchData;
            other.m_pchData = g_emptyText;
        }
    }
    return *this;
}

void CHvString::AssignCopy(int n, const wchar_t* text) {
    if (n <= 0 && GetData()->nAllocLength == 0) {
        Empty();
        return;
    }
    // The source may be this string's own text: keep the old block alive until the copy is done.
    CHvStringData* old = nullptr;
    CHvStringData* data = GetData();
    if (data->nRefs > 1 || data->nAllocLength < n) {
        old = data;
        m_pchData = g_emptyText;
        AllocBuffer(n);
    }
    if (n > 0) std::wmemmove(m_pchData, text, n);
    GetData()->nDataLength = n;
    m_pchData[n] = 0;
    if (old) {
        CHvString holder;
        holder.m_pchData = old->data();
    }
}

CHvString& CHvString::AssignText(const wchar_t* text) {
    AssignCopy(Length(text), text);
    return *this;
}

CHvString& CHvString::AssignChar(wchar_t ch) {
    CHvStringData* data = GetData();
    if (data->nRefs > 1 || data->nAllocLength == 0) {
        Release();
        AllocBuffer(1);
    }
    m_pchData[0] = ch;
    m_pchData[1] = 0;
    GetData()->nDataLength = 1;
    return *this;
}

CHvString& CHvString::AssignAnsi(const char* ansi) {
    int bytes = ansi ? static_cast<int>(std::strlen(ansi)) : 0;
    if (bytes == 0) {
        AssignCopy(0, nullptr);
        return *this;
    }
    AllocBeforeWrite(bytes);
    int n = AnsiToWide(m_pchData, GetData()->nAllocLength, ansi, bytes);
    GetData()->nDataLength = n > 0 ? n : 0;
    m_pchData[GetData()->nDataLength] = 0;
    return *this;
}

void CHvString::ConcatInPlace(int n, const wchar_t* text) {
    if (n <= 0) return;
    CHvStringData* data = GetData();
    if (data->nRefs <= 1 && data != g_emptyData && data->nDataLength + n <= data->nAllocLength) {
        std::wmemmove(m_pchData + data->nDataLength, text, n);
        data->nDataLength += n;
        m_pchData[data->nDataLength] = 0;
        return;
    }
    // Both parts are read before the old block goes, so appending a string to itself is safe.
    // A locked block moves into `old` and is freed with it, so the result is unlocked.
    CHvString old(std::move(*this));
    ConcatCopy(old.GetLength(), old.m_pchData, n, text);
}

CHvString& CHvString::Append(const CHvString& other) {
    ConcatInPlace(other.GetLength(), other.m_pchData);
    return *this;
}

CHvString& CHvString::AppendText(const wchar_t* text) {
    ConcatInPlace(Length(text), text);
    return *this;
}

CHvString& CHvString::AppendChar(wchar_t ch) {
    ConcatInPlace(1, &ch);
    return *this;
}

void CHvString::ConcatCopy(int countA, const wchar_t* textA, int countB, const wchar_t* textB) {
    int n = countA + countB;
    if (n == 0) return;
    CHvString result;
    result.AllocBuffer(n);
    if (countA > 0) std::wmemcpy(result.m_pchData, textA, countA);
    if (countB > 0) std::wmemcpy(result.m_pchData + countA, textB, countB);
    Release();
    m_pchData = result.m_pchData;
    result.m_pchData = g_emptyText;
}

CHvString CHvString::Concat(const CHvString& a, const CHvString& b) {
    CHvString s;
    s.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
    return s;
}

CHvString CHvString::ConcatText(const CHvString& a, const wchar_t* text) {
    CHvString s;
    s.ConcatCopy(a.GetLength(), a.m_pchData, Length(text), text);
    return s;
}

CHvString CHvString::ConcatTextString(const wchar_t* text, const CHvString& a) {
    CHvString s;
    s.ConcatCopy(Length(text), text, a.GetLength(), a.m_pchData);
    return s;
}

CHvString CHvString::ConcatChar(const CHvString& a, wchar_t ch) {
    CHvString s;
    s.ConcatCopy(a.GetLength(), a.m_pchData, 1, &ch);
    return s;
}

CHvString CHvString::ConcatCharString(wchar_t ch, const CHvString& a) {
    CHvString s;
    s.ConcatCopy(1, &ch, a.GetLength(), a.m_pchData);
    return s;
}

// ---- Buffer access

void CHvString::AllocBuffer(int n) {
    if (n <= 0) {
        m_pchData = g_emptyText;
        return;
    }
    CHvStringData* data = NewBlock(n);
    if (!data) {
        // Out of memory: an empty string is the only safe state (no operation reports the failure).
        m_pchData = g_emptyText;
        return;
    }
    m_pchData = data->data();
}

void CHvString::AllocCopy(CHvString& dest, int n, int start, int extra) const {
    int total = n + extra;
    if (total <= 0) {
        dest.ReleaseToEmpty();
        return;
    }
    CHvString s;
    s.AllocBuffer(total);
    if (n > 0 && !s.IsSharedEmpty()) std::wmemcpy(s.m_pchData, m_pchData + start, n);
    dest = std::move(s);
}

void CHvString::ReleaseToEmpty() { Release(); }

void CHvString::FreeData(CHvStringData* header) {
    if (header && header != g_emptyData) HvMem_Free(header);
}

void CHvString::CopyBeforeWrite() {
    CHvStringData* data = GetData();
    if (data->nRefs > 1) {
        CHvString copy(m_pchData, data->nDataLength);
        Unref(data);
        m_pchData = copy.m_pchData;
        copy.m_pchData = g_emptyText;
    }
}

void CHvString::AllocBeforeWrite(int n) {
    CHvStringData* data = GetData();
    if (data->nRefs > 1 || data->nAllocLength < n) {
        Release();
        AllocBuffer(n);
    }
}

wchar_t* CHvString::GetBuffer(int n) {
    CHvStringData* data = GetData();
    if (data->nRefs <= 1 && data->nAllocLength >= n && (data != g_emptyData || n == 0)) return m_pchData;
    int length = data->nDataLength;
    int capacity = n > length ? n : length;
    CHvString fresh;
    fresh.AllocBuffer(capacity);
    if (fresh.IsSharedEmpty()) return m_pchData;
    std::wmemcpy(fresh.m_pchData, m_pchData, length);
    fresh.m_pchData[length] = 0;
    fresh.GetData()->nDataLength = length;
    Release();
    m_pchData = fresh.m_pchData;
    fresh.m_pchData = g_emptyText;
    return m_pchData;
}

void CHvString::ReleaseBuffer(int n) {
    CopyBeforeWrite();
    if (IsSharedEmpty()) return;
    CHvStringData* data = GetData();
    if (n < 0) n = static_cast<int>(wcsnlen(m_pchData, data->nAllocLength));
    if (n > data->nAllocLength) n = data->nAllocLength;
    data->nDataLength = n;
    m_pchData[n] = 0;
}

wchar_t* CHvString::GetBufferSetLength(int n) {
    GetBuffer(n);
    if (!IsSharedEmpty()) {
        GetData()->nDataLength = n;
        m_pchData[n] = 0;
    }
    return m_pchData;
}

void CHvString::FreeExtra() {
    CHvStringData* data = GetData();
    if (data->nDataLength == data->nAllocLength) return;
    CHvString exact(m_pchData, data->nDataLength);
    Release();
    m_pchData = exact.m_pchData;
    exact.m_pchData = g_emptyText;
}

wchar_t* CHvString::LockBuffer() {
    wchar_t* text = GetBuffer(0);
    CHvStringData* data = GetData();
    if (data != g_emptyData) data->nRefs = -1;
    return text;
}

void CHvString::UnlockBuffer() {
    CHvStringData* data = GetData();
    if (data != g_emptyData) data->nRefs = 1;
}

void CHvString::SetAt(int i, wchar_t ch) {
    CopyBeforeWrite();
    m_pchData[i] = ch;
}

void CHvString::Empty() {
    CHvStringData* data = GetData();
    if (data == g_emptyData) return;
    if (data->nRefs >= 0) {
        Release();
    } else {
        data->nDataLength = 0;
        m_pchData[0] = 0;
    }
}

// ---- Comparison

int CHvString::Compare(const wchar_t* text) const { return std::wcscmp(m_pchData, text ? text : L""); }

int CHvString::CompareNoCase(const wchar_t* text) const {
    int r = CompareStringOrdinal(m_pchData, -1, text ? text : L"", -1, TRUE);
    return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

// ---- Searching and extraction

int CHvString::Find(wchar_t ch, int start) const {
    int length = GetLength();
    if (start < 0 || start >= length) return -1;
    const wchar_t* p = std::wmemchr(m_pchData + start, ch, length - start);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CHvString::FindText(const wchar_t* text, int start) const {
    int length = GetLength();
    if (start < 0 || start > length || !text) return -1;
    const wchar_t* p = std::wcsstr(m_pchData + start, text);
    return p ? static_cast<int>(p - m_pchData) : -1;
}

int CHvString::ReverseFind(wchar_t ch) const {
    for (int i = GetLength() - 1; i >= 0; --i)
        if (m_pchData[i] == ch) return i;
    return -1;
}

int CHvString::FindOneOf(const wchar_t* chars) const {
    if (!chars || !*chars) return -1;
    size_t i = std::wcscspn(m_pchData, chars);
    return m_pchData[i] ? static_cast<int>(i) : -1;
}

int CHvString::CountChar(wchar_t ch) const {
    int n = 0, length = GetLength();
    for (int i = 0; i < length; ++i)
        if (m_pchData[i] == ch) ++n;
    return n;
}

CHvString CHvString::Mid(int first, int n) const {
    int length = GetLength();
    if (first < 0) first = 0;
    if (n < 0) n = 0;
    if (first > length) return CHvString();
    if (n > length - first) n = length - first;
    if (first == 0 && n == length) return *this;
    CHvString s;
    AllocCopy(s, n, first, 0);
    return s;
}

CHvString CHvString::MidFrom(int first) const { return Mid(first, GetLength() - (first < 0 ? 0 : first)); }

CHvString CHvString::Left(int n) const {
    if (n <= 0) return CHvString();
    if (n >= GetLength()) return *this;
    CHvString s;
    AllocCopy(s, n, 0, 0);
    return s;
}

CHvString CHvString::Right(int n) const {
    int length = GetLength();
    if (n <= 0) return CHvString();
    if (n >= length) return *this;
    CHvString s;
    AllocCopy(s, n, length - n, 0);
    return s;
}

CHvString CHvString::SpanIncluding(const wchar_t* chars) const {
    return Left(chars ? static_cast<int>(std::wcsspn(m_pchData, chars)) : 0);
}

CHvString CHvString::SpanExcluding(const wchar_t* chars) const {
    return Left(chars ? static_cast<int>(std::wcscspn(m_pchData, chars)) : GetLength());
}

bool CHvString::NextToken(int& position, int& end) const {
    int length = GetLength();
    if (position < 0) position = 0;
    while (position < length && std::iswspace(m_pchData[position])) ++position;
    bool quoted = false;
    int depth = 0;
    int i = position;
    for (; i < length; ++i) {
        wchar_t c = m_pchData[i];
        if (c == L'"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == L'(')
                ++depth;
            else if (c == L')')
                --depth;
            else if (c == L' ' && depth <= 0)
                break;
        }
    }
    end = i;
    return end > position;
}

// ---- Changes to the text

void CHvString::MakeUpper() {
    CopyBeforeWrite();
    if (GetLength()) CharUpperBuffW(m_pchData, GetLength());
}

void CHvString::MakeLower() {
    CopyBeforeWrite();
    if (GetLength()) CharLowerBuffW(m_pchData, GetLength());
}

void CHvString::MakeReverse() {
    CopyBeforeWrite();
    for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) std::swap(m_pchData[i], m_pchData[j]);
}

void CHvString::ReplaceChar(wchar_t oldChar, wchar_t newChar) {
    if (Find(oldChar) < 0) return;
    CopyBeforeWrite();
    HvStringReplaceChars(m_pchData, oldChar, newChar);
}

int CHvString::Replace(const wchar_t* oldText, const wchar_t* newText) {
    int oldLength = Length(oldText);
    if (oldLength == 0) return 0; // an empty search text matches nothing
    int newLength = Length(newText);
    int count = 0;
    for (const wchar_t* p = std::wcsstr(m_pchData, oldText); p; p = std::wcsstr(p + oldLength, oldText)) ++count;
    if (count == 0) return 0;
    int length = GetLength();
    int64_t total = static_cast<int64_t>(length) + static_cast<int64_t>(count) * (newLength - oldLength);
    if (total > INT32_MAX) return 0;
    CHvString result;
    result.AllocBuffer(static_cast<int>(total));
    if (total > 0 && result.IsSharedEmpty()) return 0;
    wchar_t* out = result.m_pchData;
    const wchar_t* src = m_pchData;
    for (const wchar_t* p = std::wcsstr(src, oldText); p; p = std::wcsstr(src, oldText)) {
        std::wmemcpy(out, src, p - src);
        out += p - src;
        if (newLength) std::wmemcpy(out, newText, newLength);
        out += newLength;
        src = p + oldLength;
    }
    std::wmemcpy(out, src, m_pchData + length - src);
    *this = std::move(result);
    return count;
}

void CHvString::TrimLeft() {
    int n = 0, length = GetLength();
    while (n < length && std::iswspace(m_pchData[n])) ++n;
    if (n == 0) return;
    CopyBeforeWrite();
    std::wmemmove(m_pchData, m_pchData + n, length - n + 1);
    GetData()->nDataLength = length - n;
}

void CHvString::TrimRight() {
    int length = GetLength();
    int n = length;
    while (n > 0 && std::iswspace(m_pchData[n - 1])) --n;
    if (n == length) return;
    CopyBeforeWrite();
    GetData()->nDataLength = n;
    m_pchData[n] = 0;
}

// ---- Formatting and resources

int CHvString::EstimateFormatLength(const wchar_t* format, va_list argsIn) {
    va_list args;
    va_copy(args, argsIn);
    int64_t total = 0;
    bool dollarSeen = false;
    for (const wchar_t* p = format ? format : L""; *p; ++p) {
        wchar_t intro = *p;
        if ((intro != L'%' && intro != L'$') || p[1] == intro) {
            if (intro == L'%' || intro == L'$') ++p; // "%%" and "$$" are one literal character
            ++total;
            continue;
        }
        if (intro == L'$') dollarSeen = true;
        ++p;
        int extra = 0, width = 0, precision = -1;
        for (; *p == L' ' || *p == L'+' || *p == L'-' || *p == L'0' || *p == L'#'; ++p)
            if (*p == L'#') extra += 2;
        if (*p == L'*') {
            width = va_arg(args, int);
            ++p;
        } else {
            for (; *p >= L'0' && *p <= L'9'; ++p) width = width < 100000 ? width * 10 + (*p - L'0') : width;
        }
        if (*p == L'.') {
            ++p;
            precision = 0;
            if (*p == L'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                for (; *p >= L'0' && *p <= L'9'; ++p)
                    precision = precision < 100000 ? precision * 10 + (*p - L'0') : precision;
            }
        }
        bool narrow = false, wide = false, big = false, longDouble = false;
        for (;;) {
            if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') big = true, p += 3;
            else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') p += 3;
            else if (*p == L'I') big = true, ++p;
            else if (p[0] == L'l' && p[1] == L'l') big = true, p += 2;
            else if (*p == L'h') narrow = true, ++p;
            else if (*p == L'l') wide = true, ++p;
            else if (*p == L'L') longDouble = true, ++p;
            else if (*p == L'F' || *p == L'N') ++p;
            else break;
        }
        if (!*p) break;
        int count = 0;
        int wp = (width > 0 ? width : 0) + (precision > 0 ? precision : 0);
        bool dollarNumber = false;
        // "$.Nz" takes a double and writes it in fixed notation with digit grouping.
        wchar_t type = (*p == L'z' && precision >= 0) ? L'f' : *p;
        switch (type) {
            case L'c':
            case L'C':
                (void)va_arg(args, int);
                count = 2;
                break;
            case L's':
            case L'S': {
                bool narrowText = narrow || (*p == L'S' && !wide);
                if (narrowText) {
                    const char* a = va_arg(args, const char*);
                    count = a ? static_cast<int>(std::strlen(a)) : 6;
                } else {
                    const wchar_t* w = va_arg(args, const wchar_t*);
                    count = w ? static_cast<int>(std::wcslen(w)) : 6;
                }
                if (count < 1) count = 1;
                if (count < width) count = width;
                if (precision >= 0 && count > precision) count = precision;
                break;
            }
            case L'd':
            case L'i':
            case L'o':
            case L'u':
            case L'x':
            case L'X':
            case L'p':
            case L'z':
                if (big || *p == L'p')
                    (void)va_arg(args, long long);
                else
                    (void)va_arg(args, int);
                count = wp > 32 ? wp : 32;
                dollarNumber = true;
                break;
            case L'e':
            case L'E':
            case L'f':
            case L'F':
            case L'g':
            case L'G':
            case L'a':
            case L'A':
            {
                double v = longDouble ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double);
                count = wp > 128 ? wp : 128;
                // Fixed notation writes every integer digit: 1e300 needs more than the usual 128.
                double magnitude = v < 0 ? -v : v;
                if ((type == L'f' || type == L'F') && magnitude >= 1e100) {
                    int digits = static_cast<int>(std::log10(magnitude)) + 1;
                    if (digits > 400) digits = 400; // infinities print as words
                    int needed = digits * 4 / 3 + (precision >= 0 ? precision : 6) + 3;
                    if (needed > count) count = needed;
                }
            }
                dollarNumber = true;
                break;
            case L'n': (void)va_arg(args, void*); break;
            case L'(':
                count = 128;
                while (p[1] && *p != L')') ++p;
                break;
            case L',': count = 4; break;
            default: break;
        }
        if (dollarSeen && dollarNumber) count += 16;
        total += count + extra;
    }
    va_end(args);
    return total > 0x3FFFFFFF ? 0x3FFFFFFF : static_cast<int>(total);
}

void CHvString::FormatV(int size, const wchar_t* format, va_list args) {
    if (size < 0) size = EstimateFormatLength(format, args);
    // The caller may pass this string's own text as an argument: format into a new block and release the
    // old one only after the formatter has finished.
    CHvString result;
    result.AllocBuffer(size);
    int written = 0;
    if (!result.IsSharedEmpty()) HvNVPrintF(result.m_pchData, size + 1, &written, format, args);
    result.ReleaseBuffer(written);
    if (written == 0) result.Release();
    *this = std::move(result);
    FreeExtra();
}

void CHvString::Format(int size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(size, format, args);
    va_end(args);
}

void CHvString::FormatResource(int size, HHVLANG language, UINT id, ...) {
    CHvString format;
    format.LoadString(language, id);
    va_list args;
    va_start(args, id);
    FormatV(size, format, args);
    va_end(args);
}

void CHvString::FormatMessageV(const wchar_t* format, va_list* args) {
    wchar_t* text = nullptr;
    DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, format, 0, 0,
                               reinterpret_cast<LPWSTR>(&text), 0, args);
    AssignCopy(text ? static_cast<int>(n) : 0, text);
    if (text) LocalFree(text);
}

void CHvString::FormatMessage(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    FormatMessageV(format, &args);
    va_end(args);
}

void CHvString::FormatMessageResource(HHVLANG language, UINT id, ...) {
    CHvString format;
    format.LoadString(language, id);
    va_list args;
    va_start(args, id);
    FormatMessageV(format, &args);
    va_end(args);
}

bool CHvString::LoadString(HHVLANG language, UINT id) {
    wchar_t local[256];
    int n = HvLoadString(language, id, local, 256);
    if (n < 255) {
        AssignCopy(n, local);
        return n > 0;
    }
    // The text may have been cut: load into this string's own buffer, growing until it fits.
    int room = 512;
    for (;;) {
        wchar_t* buffer = GetBuffer(room - 1);
        if (IsSharedEmpty()) return false;
        n = HvLoadString(language, id, buffer, room);
        if (n < room - 1) break;
        room += 256;
    }
    ReleaseBuffer(-1);
    return GetLength() > 0;
}

// ---- Conversions and display

namespace {

// The text as ANSI, at most 1,023 bytes, for the C library's number parsers. False unless the text starts
// with a space or a digit.
bool NumberText(const wchar_t* text, char (&ansi)[1024]) {
    if (!text[0] || !std::wcschr(L" 0123456789", text[0])) return false;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, 1024, nullptr, nullptr);
    if (n <= 0) {
        // Longer than the buffer: the system leaves it unterminated.
        ansi[1023] = 0;
    }
    return true;
}

} // namespace

bool CHvString::ToInt(int* out) const {
    char ansi[1024];
    if (!out || !NumberText(m_pchData, ansi)) return false;
    *out = std::atoi(ansi);
    return true;
}

bool CHvString::ToFloat(double* out) const {
    char ansi[1024];
    if (!out || !NumberText(m_pchData, ansi)) return false;
    *out = std::atof(ansi);
    return true;
}

int CHvString::FitToWidth(int width, HDC dc, const wchar_t* suffix) {
    SIZE size;
    HvGetTextExtent(dc, m_pchData, GetLength(), &size);
    if (size.cx <= width) return 0;
    int suffixLength = Length(suffix);
    HvGetTextExtent(dc, suffix ? suffix : L"", suffixLength, &size);
    int room = width - size.cx;
    if (room < 0) {
        Empty();
        return 1;
    }
    // The longest prefix that fits the room.
    int lo = 0, hi = GetLength();
    while (lo < hi) {
        int mid = lo + (hi - lo + 1) / 2;
        HvGetTextExtent(dc, m_pchData, mid, &size);
        if (size.cx <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    CHvString fitted;
    fitted.ConcatCopy(lo, m_pchData, suffixLength, suffix);
    *this = std::move(fitted);
    return 1;
}

// ---- Free conversions

int HvString_WideToAnsi(char* dest, const wchar_t* text, int bytes) {
    if (!dest || bytes <= 0) return 0;
    dest[0] = 0;
    if (!text) return 0;
    int n = WideCharToMultiByte(CP_ACP, 0, text, -1, dest, bytes, nullptr, nullptr);
    dest[bytes - 1] = 0;
    return n;
}

int HvString_AnsiToWide(wchar_t* dest, const char* text, int chars) {
    if (!dest || chars <= 0) return 0;
    dest[0] = 0;
    if (!text) return 0;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, dest, chars);
    dest[chars - 1] = 0;
    return n;
}

char* HvString_WideToAnsiPtr(char* dest, const wchar_t* text, int bytes) {
    if (dest && bytes > 0) dest[0] = 0;
    if (!text) return nullptr;
    HvString_WideToAnsi(dest, text, bytes);
    return dest;
}

wchar_t* HvString_AnsiToWidePtr(wchar_t* dest, const char* text, int chars) {
    if (dest && chars > 0) dest[0] = 0;
    if (!text) return nullptr;
    HvString_AnsiToWide(dest, text, chars);
    return dest;
}

int HvString_SafeLength(const wchar_t* text) { return Length(text); }
