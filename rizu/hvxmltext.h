// XML value text: the span type in which the XML reader hands names, attribute values and text to nodes, and
// the conversions every node uses to read and write values (numbers, versions, colours, flag and enumeration
// tables, escaping) and to exchange attributes while a document is read or written.
#pragma once

#include "rizu/hvstring.h"

#include <cstdint>

// A view of UTF-16 text: nLength characters at pText, or up to the terminating nul when nLength is -1.
// A null pointer is an empty span. A span owns nothing.
struct HVXMLTEXT {
    const wchar_t* pText;
    int32_t nLength;
};

inline HVXMLTEXT HvXmlText_Make(const wchar_t* text, int length = -1) {
    return HVXMLTEXT{text, length};
}

// One entry of a flag or enumeration table.
struct HVXMLNAMEDVALUE {
    const wchar_t* pszName;
    int32_t nValue;
};

// The attributes of the element being opened, as the XML reader found them (values already decoded). The
// spans point into the reader's buffer and are valid only during the call that receives them.
struct HVXMLATTRIBUTE {
    HVXMLTEXT name;
    HVXMLTEXT value;
};

class CHvXMLAttributes {
public:
    CHvXMLAttributes() = default;
    CHvXMLAttributes(const HVXMLATTRIBUTE* items, int count) : m_pItems(items), m_nCount(count) {}
    int GetCount() const { return m_nCount; }
    const HVXMLATTRIBUTE& GetAt(int index) const { return m_pItems[index]; }
    // The value of the attribute whose name equals name exactly; false when there is none.
    bool Find(const wchar_t* name, HVXMLTEXT* value) const;

private:
    const HVXMLATTRIBUTE* m_pItems = nullptr;
    int m_nCount = 0;
};

// Number-token flags: a comma ends the token (otherwise it is skipped as a digit-group separator); a period
// ends the token (otherwise it is kept).
#define HVXMLNUM_COMMA_ENDS 1u
#define HVXMLNUM_PERIOD_ENDS 2u
// The token buffer every reader uses (characters including the nul).
#define HVXMLNUM_TOKEN_SIZE 64

// Spans
bool HvXmlText_IsEmpty(const HVXMLTEXT& text);
int HvXmlText_Length(const HVXMLTEXT& text);
int HvXmlText_CompareNoCase(const HVXMLTEXT& text, const wchar_t* other);
int HvXmlText_Compare(const HVXMLTEXT& text, const wchar_t* other);
HVXMLTEXT HvXmlText_SkipSpace(const HVXMLTEXT& text);
HVXMLTEXT HvXmlText_Mid(const HVXMLTEXT& text, int n);
int HvXmlText_CopyTo(const HVXMLTEXT& text, wchar_t* buffer, int size);
CHvString HvXmlText_ToString(const HVXMLTEXT& text);

// Numbers. The Parse forms return the value and the span after the token in *end (end equals the start when
// no number was found); the To forms accept only a number followed by white space and write the value only on
// success (HV_E_MALFORMED otherwise).
HVXMLTEXT HvXmlText_ExtractNumber(const HVXMLTEXT& text, wchar_t* token, int size, unsigned flags);
int32_t HvXmlText_ParseInt(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end);
uint32_t HvXmlText_ParseUInt(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end);
int64_t HvXmlText_ParseInt64(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end);
double HvXmlText_ParseDouble(const HVXMLTEXT& text, unsigned flags, HVXMLTEXT* end);
HRESULT HvXmlText_ToInt(const HVXMLTEXT& text, int32_t* value);
HRESULT HvXmlText_ToUInt(const HVXMLTEXT& text, uint32_t* value);
HRESULT HvXmlText_ToInt64(const HVXMLTEXT& text, int64_t* value);
HRESULT HvXmlText_ToDouble(const HVXMLTEXT& text, double* value);
// A version pair "major[.minor]" or "major,minor"; the minor's digits are read as a number ("1.05" is 1.5).
HRESULT HvXmlText_ToVersion(const HVXMLTEXT& text, int32_t* major, int32_t* minor);
// A colour as "#RRGGBB", a system colour name ("COLOR_WINDOW") or "r,g,b[,a]"; the value is a 32-bit pixel
// 0xAARRGGBB (bytes in memory blue, green, red, alpha).
HRESULT HvXmlText_ToColor(const HVXMLTEXT& text, uint32_t* color);
// Two hexadecimal digits as a byte (0..255), or HV_E_MALFORMED.
int HvXmlText_HexByte(wchar_t high, wchar_t low);

// Text
CHvString HvXmlText_Unescape(const HVXMLTEXT& text);
CHvString HvXml_Escape(const wchar_t* text);
CHvString HvXml_FormatInt(int32_t value);
CHvString HvXml_FormatInt64(int64_t value);
CHvString HvXml_FormatDouble(double value);
CHvString HvXml_FormatVersion(int32_t major, int32_t minor);
CHvString HvXml_FormatColor(uint32_t color);

// Flag and enumeration tables
CHvString HvXml_FlagsToText(const HVXMLNAMEDVALUE* table, int count, uint32_t flags);
uint32_t HvXml_TextToFlags(const HVXMLNAMEDVALUE* table, int count, const HVXMLTEXT& text);
CHvString HvXml_EnumToText(const HVXMLNAMEDVALUE* table, int count, int32_t value);
int32_t HvXml_TextToEnum(const HVXMLNAMEDVALUE* table, int count, const HVXMLTEXT& text);

// Attributes. GetValue returns the value of an attribute by name, or a span with a null pointer when the
// element has no such attribute (a present but empty attribute has a non-null pointer).
HVXMLTEXT HvXmlAttr_GetValue(const CHvXMLAttributes* attributes, const wchar_t* name);
// Appends ' name="value"' (no leading space on an empty output); apostrophes delimit a value holding '"'.
HRESULT HvXmlAttr_Append(CHvString* output, const wchar_t* name, const wchar_t* value);
// The general form: namespaces, types and prefixed names are not supported (E_NOTIMPL).
HRESULT HvXmlAttr_AppendQualified(CHvString* output, const wchar_t* nameSpace, const wchar_t* localName,
                                  const wchar_t* qualifiedName, const wchar_t* type, const wchar_t* value);

// Exchange: with attributes, the value is read (the default when the attribute is missing or unreadable);
// with an output, the value is appended as an attribute; with neither, the value is set to the default. S_OK
// always.
HRESULT HvXmlAttr_ExchangeString(const CHvXMLAttributes* attributes, CHvString* output, CHvString* value,
                                 const wchar_t* name, const wchar_t* def);
HRESULT HvXmlAttr_ExchangeInt(const CHvXMLAttributes* attributes, CHvString* output, int32_t* value,
                              const wchar_t* name, int32_t def);
HRESULT HvXmlAttr_ExchangeUInt(const CHvXMLAttributes* attributes, CHvString* output, uint32_t* value,
                               const wchar_t* name, uint32_t def);
HRESULT HvXmlAttr_ExchangeInt64(const CHvXMLAttributes* attributes, CHvString* output, int64_t* value,
                                const wchar_t* name, int64_t def);
HRESULT HvXmlAttr_ExchangeDouble(const CHvXMLAttributes* attributes, CHvString* output, double* value,
                                 const wchar_t* name, double def);
// The version's value is two int32: major, minor.
HRESULT HvXmlAttr_ExchangeVersion(const CHvXMLAttributes* attributes, CHvString* output, int32_t* value,
                                  const wchar_t* name, int32_t defMajor, int32_t defMinor);
// The default is a Windows COLORREF (red in the low byte); the value is a 0xAARRGGBB pixel.
HRESULT HvXmlAttr_ExchangeColor(const CHvXMLAttributes* attributes, CHvString* output, uint32_t* value,
                                const wchar_t* name, COLORREF def);
