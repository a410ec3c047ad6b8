// CHvString: the framework's reference-counted, copy-on-write UTF-16 string. The object is one pointer to the
// first character of its text; the text lives in a zero-filled heap block that begins with a header of three
// int32 (reference count, length, capacity). All empty strings share one static block that is never counted,
// written or freed. Reference counts change atomically, so copies of one string may live on different
// threads; one CHvString object must not be used by two threads at once.
#pragma once

#include "hvcore/hvlang.h"

#include <cstdarg>
#include <cstdint>

// The block header, directly followed by the text and its terminator.
struct CHvStringData {
    int32_t nRefs;       // holders sharing the block; -1 = locked (owned by one string) or the shared empty block
    int32_t nDataLength; // characters, not counting the terminator
    int32_t nAllocLength;
    wchar_t* data() { return reinterpret_cast<wchar_t*>(this + 1); }
    const wchar_t* data() const { return reinterpret_cast<const wchar_t*>(this + 1); }
};
static_assert(sizeof(CHvStringData) == 12, "the block header is three int32");

class CHvString {
public:
    // Construction and destruction
    CHvString() { ConstructEmpty(); }
    CHvString(const wchar_t* text) { ConstructFromText(text); }
    CHvString(const wchar_t* text, int n) { ConstructFromTextLength(text, n); }
    CHvString(wchar_t ch, int n) { ConstructRepeat(ch, n); }
    explicit CHvString(const char* ansi) { ConstructFromAnsi(ansi); }
    CHvString(const char* ansi, int n) { ConstructFromAnsiLength(ansi, n); }
    CHvString(const CHvString& other) { CopyConstruct(other); }
    // Takes the other's block; the other is left empty.
    CHvString(CHvString&& other) noexcept : m_pchData(other.m_pchData) { other.m_pchData = EmptyText(); }
    ~CHvString() { Release(); }

    void ConstructEmpty() { m_pchData = EmptyText(); }
    wchar_t* Init() {
        ConstructEmpty();
        return m_pchData;
    }
    void ConstructFromText(const wchar_t* text);
    void ConstructFromTextLength(const wchar_t* text, int n);
    void ConstructRepeat(wchar_t ch, int n);
    void ConstructFromAnsi(const char* ansi);
    void ConstructFromAnsiLength(const char* ansi, int n);
    void CopyConstruct(const CHvString& other);
    void Release();

    static const CHvString& GetEmptyString();

    // Assignment and concatenation
    CHvString& operator=(const CHvString& other) { return Assign(other); }
    CHvString& operator=(CHvString&& other) noexcept;
    CHvString& operator=(const wchar_t* text) { return AssignText(text); }
    CHvString& operator=(wchar_t ch) { return AssignChar(ch); }
    CHvString& operator=(const char* ansi) { return AssignAnsi(ansi); }
    CHvString& operator+=(const CHvString& other) { return Append(other); }
    CHvString& operator+=(const wchar_t* text) { return AppendText(text); }
    CHvString& operator+=(wchar_t ch) { return AppendChar(ch); }

    CHvString& Assign(const CHvString& other);
    void AssignCopy(int n, const wchar_t* text);
    CHvString& AssignText(const wchar_t* text);
    CHvString& AssignChar(wchar_t ch);
    CHvString& AssignAnsi(const char* ansi);
    void ConcatInPlace(int n, const wchar_t* text);
    CHvString& Append(const CHvString& other);
    CHvString& AppendText(const wchar_t* text);
    CHvString& AppendChar(wchar_t ch);
    void ConcatCopy(int countA, const wchar_t* textA, int countB, const wchar_t* textB);
    static CHvString Concat(const CHvString& a, const CHvString& b);
    static CHvString ConcatText(const CHvString& a, const wchar_t* text);
    static CHvString ConcatTextString(const wchar_t* text, const CHvString& a);
    static CHvString ConcatChar(const CHvString& a, wchar_t ch);
    static CHvString ConcatCharString(wchar_t ch, const CHvString& a);

    // Buffer access
    void AllocBuffer(int n);
    void AllocCopy(CHvString& dest, int n, int start, int extra) const;
    void ReleaseToEmpty();
    static void FreeData(CHvStringData* header);
    void CopyBeforeWrite();
    void AllocBeforeWrite(int n);
    wchar_t* GetBuffer(int n);
    void ReleaseBuffer(int n = -1);
    wchar_t* GetBufferSetLength(int n);
    void FreeExtra();
    wchar_t* LockBuffer();
    void UnlockBuffer();
    int GetLength() const { return GetData()->nDataLength; }
    int GetAllocLength() const { return GetData()->nAllocLength; }
    bool IsEmpty() const { return GetData()->nDataLength == 0; }
    wchar_t GetAt(int i) const { return m_pchData[i]; }
    void SetAt(int i, wchar_t ch);
    void Empty();
    wchar_t operator[](int i) const { return m_pchData[i]; }
    operator const wchar_t*() const { return m_pchData; }
    const wchar_t* GetString() const { return m_pchData; }

    // Comparison
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;
    bool operator==(const CHvString& other) const { return m_pchData == other.m_pchData || Compare(other) == 0; }
    bool operator==(const wchar_t* text) const { return Compare(text) == 0; }

    // Searching and extraction (indices; -1 when absent)
    int Find(wchar_t ch, int start = 0) const;
    int FindText(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* chars) const;
    int CountChar(wchar_t ch) const;
    CHvString Mid(int first, int n) const;
    CHvString MidFrom(int first) const;
    CHvString Left(int n) const;
    CHvString Right(int n) const;
    CHvString SpanIncluding(const wchar_t* chars) const;
    CHvString SpanExcluding(const wchar_t* chars) const;
    // Command-line tokens: skips blanks from position (advancing it), then scans to the end of the token;
    // double quotes toggle a quoted state, parentheses nest. The token is [position, end).
    bool NextToken(int& position, int& end) const;

    // Changes to the text
    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    void ReplaceChar(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    void TrimLeft();
    void TrimRight();

    // Formatting and resources. size is the largest number of characters the result may hold; -1 estimates.
    void Format(int size, const wchar_t* format, ...);
    void FormatV(int size, const wchar_t* format, va_list args);
    void FormatResource(int size, HHVLANG language, UINT id, ...);
    void FormatMessage(const wchar_t* format, ...);
    void FormatMessageResource(HHVLANG language, UINT id, ...);
    bool LoadString(HHVLANG language, UINT id);
    // The size FormatV reserves for a format when asked to estimate (an upper bound of the result).
    static int EstimateFormatLength(const wchar_t* format, va_list args);

    // Conversions and display
    bool ToInt(int* out) const;
    bool ToFloat(double* out) const;
    int FitToWidth(int width, HDC dc, const wchar_t* suffix);
    int FitToWidthEllipsis(int width, HDC dc) { return FitToWidth(width, dc, L"..."); }

    // Pointer helpers: the header of a text, the text of a header, the next character.
    static CHvStringData* DataFromText(const wchar_t* text) {
        return reinterpret_cast<CHvStringData*>(const_cast<wchar_t*>(text)) - 1;
    }
    static wchar_t* TextFromData(CHvStringData* data) { return data->data(); }
    static const wchar_t* NextChar(const wchar_t* p) { return *p ? p + 1 : p; }
    CHvStringData* GetData() const { return DataFromText(m_pchData); }
    bool IsSharedEmpty() const;

private:
    static wchar_t* EmptyText();
    void FormatMessageV(const wchar_t* format, va_list* args);

    wchar_t* m_pchData;
};
static_assert(sizeof(CHvString) == sizeof(void*), "a CHvString is one pointer");

inline CHvString operator+(const CHvString& a, const CHvString& b) { return CHvString::Concat(a, b); }
inline CHvString operator+(const CHvString& a, const wchar_t* b) { return CHvString::ConcatText(a, b); }
inline CHvString operator+(const wchar_t* a, const CHvString& b) { return CHvString::ConcatTextString(a, b); }
inline CHvString operator+(const CHvString& a, wchar_t b) { return CHvString::ConcatChar(a, b); }
inline CHvString operator+(wchar_t a, const CHvString& b) { return CHvString::ConcatCharString(a, b); }

// Conversions with the system code page into a caller's buffer, always terminated; they return the count the
// system reports (0 when the buffer size is 0).
int HvString_WideToAnsi(char* dest, const wchar_t* text, int bytes);
int HvString_AnsiToWide(wchar_t* dest, const char* text, int chars);
// The same returning dest, or null for a null text (dest is first set to the empty text).
char* HvString_WideToAnsiPtr(char* dest, const wchar_t* text, int bytes);
wchar_t* HvString_AnsiToWidePtr(wchar_t* dest, const char* text, int chars);
int HvString_SafeLength(const wchar_t* text);
