#include "rizu/hvxmltext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HVXMLTEXT T(const wchar_t* s) {
    return HvXmlText_Make(s);
}

std::wstring S(const CHvString& s) {
    return std::wstring(s.GetString(), s.GetLength());
}

TEST(XmlText, SpansHonourLengthAndNull) {
    HVXMLTEXT null{nullptr, 5};
    EXPECT_TRUE(HvXmlText_IsEmpty(null));
    EXPECT_EQ(HvXmlText_Length(null), 0);
    EXPECT_EQ(HvXmlText_Length(T(L"abc")), 3);
    HVXMLTEXT cut{L"abcdef", 3};
    EXPECT_EQ(HvXmlText_Compare(cut, L"abc"), 0);
    EXPECT_NE(HvXmlText_Compare(cut, L"abcd"), 0);
    EXPECT_NE(HvXmlText_Compare(cut, L"ab"), 0);
    EXPECT_EQ(HvXmlText_CompareNoCase(cut, L"ABC"), 0);
    EXPECT_NE(HvXmlText_Compare(cut, L"ABC"), 0);
    EXPECT_EQ(HvXmlText_CompareNoCase(T(L"Stra\u00dfe"), L"STRA\u00dfE"), 0);
    EXPECT_EQ(S(HvXmlText_ToString(HvXmlText_Mid(cut, 1))), L"bc");
    EXPECT_TRUE(HvXmlText_IsEmpty(HvXmlText_Mid(cut, 7)));
    EXPECT_EQ(S(HvXmlText_ToString(HvXmlText_SkipSpace(HVXMLTEXT{L"  \t x  ", 5}))), L"x");

    wchar_t buffer[3] = {L'?', L'?', L'?'};
    EXPECT_EQ(HvXmlText_CopyTo(T(L"hello"), buffer, 3), 2);
    EXPECT_STREQ(buffer, L"he");
    EXPECT_EQ(HvXmlText_CopyTo(T(L"hello"), buffer, 0), 0);
}

TEST(XmlText, NumberTokens) {
    wchar_t token[HVXMLNUM_TOKEN_SIZE];
    HVXMLTEXT end = HvXmlText_ExtractNumber(T(L"  -1,234.5x"), token, HVXMLNUM_TOKEN_SIZE, 0);
    EXPECT_STREQ(token, L"-1234.5");
    EXPECT_EQ(S(HvXmlText_ToString(end)), L"x");
    end = HvXmlText_ExtractNumber(T(L"1,234"), token, HVXMLNUM_TOKEN_SIZE, HVXMLNUM_COMMA_ENDS);
    EXPECT_STREQ(token, L"1");
    EXPECT_EQ(S(HvXmlText_ToString(end)), L",234");
    HvXmlText_ExtractNumber(T(L"1.5"), token, HVXMLNUM_TOKEN_SIZE, HVXMLNUM_PERIOD_ENDS);
    EXPECT_STREQ(token, L"1");
    HvXmlText_ExtractNumber(T(L"#Ff0"), token, HVXMLNUM_TOKEN_SIZE, 0);
    EXPECT_STREQ(token, L"Ff0");
    HvXmlText_ExtractNumber(T(L"0x"), token, HVXMLNUM_TOKEN_SIZE, 0); // too short for the prefix
    EXPECT_STREQ(token, L"0");
    HVXMLTEXT none = T(L"  abc");
    end = HvXmlText_ExtractNumber(none, token, HVXMLNUM_TOKEN_SIZE, 0);
    EXPECT_EQ(end.pText, none.pText);
    EXPECT_STREQ(token, L"");
    // Characters beyond the buffer are consumed, not copied.
    std::wstring longNumber(100, L'7');
    end = HvXmlText_ExtractNumber(T(longNumber.c_str()), token, HVXMLNUM_TOKEN_SIZE, 0);
    EXPECT_EQ(wcslen(token), 63u);
    EXPECT_TRUE(HvXmlText_IsEmpty(end));
}

TEST(XmlText, IntegerReaders) {
    HVXMLTEXT end;
    EXPECT_EQ(HvXmlText_ParseInt(T(L"1,234"), 0, &end), 1234);
    EXPECT_EQ(HvXmlText_ParseInt(T(L"1,234"), HVXMLNUM_COMMA_ENDS, &end), 1);
    EXPECT_EQ(HvXmlText_ParseInt(T(L" 0x1F"), 0, &end), 1); // base decided before the blank is skipped
    EXPECT_EQ(HvXmlText_ParseInt(T(L"0x1F"), 0, &end), 31);
    EXPECT_EQ(HvXmlText_ParseInt(T(L"#1f"), 0, &end), 31);
    EXPECT_EQ(HvXmlText_ParseInt(T(L"-12"), 0, &end), -12);
    EXPECT_EQ(HvXmlText_ParseUInt(T(L"-12"), 0, &end), 0u);
    EXPECT_EQ(HvXmlText_ParseInt64(T(L"-9000000000"), 0, &end), -9000000000LL);
    EXPECT_DOUBLE_EQ(HvXmlText_ParseDouble(T(L"-1,000.25"), 0, &end), -1000.25);

    int32_t v = 99;
    EXPECT_EQ(HvXmlText_ToInt(T(L"12.75"), &v), S_OK);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(HvXmlText_ToInt(T(L"12 "), &v), S_OK);
    v = 99;
    EXPECT_EQ(HvXmlText_ToInt(T(L"12abc"), &v), HV_E_MALFORMED);
    EXPECT_EQ(HvXmlText_ToInt(T(L""), &v), HV_E_MALFORMED);
    EXPECT_EQ(HvXmlText_ToInt(T(L"abc"), &v), HV_E_MALFORMED);
    EXPECT_EQ(v, 99);
    uint32_t u = 0;
    EXPECT_EQ(HvXmlText_ToUInt(T(L"4294967295"), &u), S_OK);
    EXPECT_EQ(u, 4294967295u);
    double d = 0;
    EXPECT_EQ(HvXmlText_ToDouble(T(L"2.5e3"), &d), HV_E_MALFORMED); // the token stops at 'e'
    EXPECT_EQ(HvXmlText_ToDouble(T(L"0.125"), &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 0.125);
}

TEST(XmlText, Versions) {
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        int major, minor;
    } cases[] = {
        {L"2", S_OK, 2, 0},
        {L"1.05", S_OK, 1, 5},
        {L"1,2", S_OK, 1, 2},
        {L" 3 . 4 ", S_OK, 3, 4},
        {L"3. 4", S_OK, 3, 4},
        {L"1.", HV_E_MALFORMED, 0, 0},
        {L"1.2x", HV_E_MALFORMED, 0, 0},
        {L"x", HV_E_MALFORMED, 0, 0},
        {L"4 ", S_OK, 4, 0},
    };
    for (const Case& c : cases) {
        int32_t major = -1, minor = -1;
        EXPECT_EQ(HvXmlText_ToVersion(T(c.text), &major, &minor), c.hr) << c.text;
        if (c.hr == S_OK) {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
        } else {
            EXPECT_EQ(major, -1) << c.text;
        }
    }
}

TEST(XmlText, Colors) {
    struct Case {
        const wchar_t* text;
        HRESULT hr;
        uint32_t color;
    } cases[] = {
        {L"#FF8000", S_OK, 0xFFFF8000u},
        {L"# ff8000  ", S_OK, 0xFFFF8000u},
        {L"255, 128, 0", S_OK, 0xFFFF8000u},
        {L"255 ,128 ,0", S_OK, 0xFFFF8000u},
        {L"255,128,0,64", S_OK, 0x40FF8000u},
        {L"256,0,0", HV_E_MALFORMED, 0},
        {L"#FF80", HV_E_MALFORMED, 0},
        {L"#FF80GG", HV_E_MALFORMED, 0},
        {L"#FF8000x", HV_E_MALFORMED, 0},
        {L"1,2", HV_E_MALFORMED, 0},
        {L"1,2,3,4,5", HV_E_MALFORMED, 0},
        {L"1,2,3 x", HV_E_MALFORMED, 0},
        {L"1,,3", HV_E_MALFORMED, 0},
        {L"no_such_colour", HV_E_MALFORMED, 0},
        {L"", HV_E_MALFORMED, 0},
    };
    for (const Case& c : cases) {
        uint32_t color = 0x12345678;
        EXPECT_EQ(HvXmlText_ToColor(T(c.text), &color), c.hr) << c.text;
        EXPECT_EQ(color, c.hr == S_OK ? c.color : 0x12345678u) << c.text;
    }
    COLORREF window = GetSysColor(COLOR_WINDOW);
    uint32_t color = 0;
    ASSERT_EQ(HvXmlText_ToColor(T(L"color_window"), &color), S_OK);
    EXPECT_EQ(color, 0xFF000000u | (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window));
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    ASSERT_EQ(HvXmlText_ToColor(T(L"COLOR_3DFACE"), &color), S_OK);
    EXPECT_EQ(color & 0xFFFFFF,
              static_cast<uint32_t>((GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face)));
    EXPECT_EQ(HvXmlText_HexByte(L'f', L'F'), 255);
    EXPECT_EQ(HvXmlText_HexByte(L'g', L'0'), HV_E_MALFORMED);
}

TEST(XmlText, EscapingAndFormatting) {
    EXPECT_EQ(S(HvXml_Escape(L"a<b & c>\r\nd\re")), L"a&#60;b &#38; c&#62;\nd&#13;e");
    EXPECT_EQ(S(HvXmlText_Unescape(T(L"a&#60;b &#38; c&#62;\nd&#13;e"))), L"a<b & c>\r\nd\re");
    // Replacements run one after the other, so an escaped escape is undone twice.
    EXPECT_EQ(S(HvXmlText_Unescape(T(L"&#38;#13;"))), L"\r");
    EXPECT_EQ(S(HvXmlText_Unescape(T(L"&#38;#60;"))), L"&#60;");
    EXPECT_EQ(S(HvXmlText_Unescape(HVXMLTEXT{L"x\ny", 2})), L"x\r\n");

    EXPECT_EQ(S(HvXml_FormatInt(-5)), L"-5");
    EXPECT_EQ(S(HvXml_FormatInt64(-9000000000LL)), L"-9000000000");
    EXPECT_EQ(S(HvXml_FormatDouble(0.2)), L"0.2");
    EXPECT_EQ(S(HvXml_FormatVersion(1, 5)), L"1.05");
    EXPECT_EQ(S(HvXml_FormatColor(0xFFFF8000u)), L"255,128,0");
    EXPECT_EQ(S(HvXml_FormatColor(0x40FF8000u)), L"255,128,0,64");
}

TEST(XmlText, FlagAndEnumTables) {
    const HVXMLNAMEDVALUE table[] = {{L"Bold", 1}, {L"Italic", 2}, {L"Under", 4}, {L"BoldItalic", 3}};
    EXPECT_EQ(HvXml_TextToFlags(table, 3, T(L"Bold, italic")), 3u);
    EXPECT_EQ(HvXml_TextToFlags(table, 3, T(L"Bold ,Italic")), 2u); // "Bold " keeps its trailing blank
    EXPECT_EQ(HvXml_TextToFlags(table, 3, T(L"nothing,known")), 0u);
    EXPECT_EQ(HvXml_TextToFlags(table, 3, T(L"")), 0u);
    EXPECT_EQ(S(HvXml_FlagsToText(table, 4, 5)), L"Bold,Under,BoldItalic");
    EXPECT_EQ(S(HvXml_FlagsToText(table, 3, 0)), L"");
    EXPECT_EQ(S(HvXml_EnumToText(table, 4, 2)), L"Italic");
    EXPECT_EQ(S(HvXml_EnumToText(table, 4, 9)), L"");
    EXPECT_EQ(HvXml_TextToEnum(table, 4, T(L"under")), 4);
    EXPECT_EQ(HvXml_TextToEnum(table, 4, T(L"under ")), 0);
}

TEST(XmlText, AttributeAppendAndExchange) {
    CHvString out;
    EXPECT_EQ(HvXmlAttr_Append(&out, L"a", L"1"), S_OK);
    EXPECT_EQ(HvXmlAttr_Append(&out, L"b", L"say \"hi\""), S_OK);
    EXPECT_EQ(HvXmlAttr_Append(&out, L"c", L"it's \"x\""),
              S_OK); // both quotes: not well-formed, as documented
    EXPECT_EQ(S(out), L"a=\"1\" b='say \"hi\"' c='it's \"x\"'");
    EXPECT_EQ(HvXmlAttr_Append(&out, L"", L"1"), E_INVALIDARG);
    EXPECT_EQ(HvXmlAttr_AppendQualified(&out, L"urn:x", L"a", L"a", L"", L"1"), E_NOTIMPL);
    EXPECT_EQ(HvXmlAttr_AppendQualified(&out, L"", L"a", L"p:a", L"", L"1"), E_NOTIMPL);
    EXPECT_EQ(HvXmlAttr_AppendQualified(&out, L"", L"a", L"a", L"CDATA", L"1"), E_NOTIMPL);
    EXPECT_EQ(HvXmlAttr_AppendQualified(&out, L"", nullptr, L"a", L"", L"1"), E_INVALIDARG);

    const HVXMLATTRIBUTE items[] = {
        {T(L"s"), T(L"x &#60; y\nz")},
        {T(L"i"), T(L"0x10")},
        {T(L"bad"), T(L"12abc")},
        {T(L"d"), T(L"2.5")},
        {T(L"v"), T(L"3.07")},
        {T(L"c"), T(L"#102030")},
        {T(L"e"), T(L"")},
    };
    CHvXMLAttributes attributes(items, 7);
    EXPECT_EQ(HvXmlAttr_GetValue(&attributes, L"missing").pText, nullptr);
    EXPECT_NE(HvXmlAttr_GetValue(&attributes, L"e").pText, nullptr);
    EXPECT_EQ(HvXmlAttr_GetValue(&attributes, L"S").pText, nullptr); // names match exactly

    CHvString s;
    int32_t i = 0, bad = 0, version[2] = {0, 0};
    uint32_t missing = 0, color = 0;
    int64_t big = 0;
    double d = 0;
    HvXmlAttr_ExchangeString(&attributes, nullptr, &s, L"s", L"def");
    EXPECT_EQ(S(s), L"x < y\r\nz");
    HvXmlAttr_ExchangeInt(&attributes, nullptr, &i, L"i", 7);
    EXPECT_EQ(i, 16);
    HvXmlAttr_ExchangeInt(&attributes, nullptr, &bad, L"bad", 7);
    EXPECT_EQ(bad, 7);
    HvXmlAttr_ExchangeUInt(&attributes, nullptr, &missing, L"missing", 42);
    EXPECT_EQ(missing, 42u);
    HvXmlAttr_ExchangeInt64(&attributes, nullptr, &big, L"e", -1);
    EXPECT_EQ(big, -1);
    HvXmlAttr_ExchangeDouble(&attributes, nullptr, &d, L"d", 0);
    EXPECT_DOUBLE_EQ(d, 2.5);
    HvXmlAttr_ExchangeVersion(&attributes, nullptr, version, L"v", 1, 0);
    EXPECT_EQ(version[0], 3);
    EXPECT_EQ(version[1], 7);
    HvXmlAttr_ExchangeColor(&attributes, nullptr, &color, L"c", RGB(1, 2, 3));
    EXPECT_EQ(color, 0xFF102030u);
    HvXmlAttr_ExchangeColor(&attributes, nullptr, &color, L"missing", RGB(1, 2, 3));
    EXPECT_EQ(color, 0xFF010203u);
    // Neither attributes nor output: the default.
    HvXmlAttr_ExchangeInt(nullptr, nullptr, &i, L"i", 5);
    EXPECT_EQ(i, 5);

    CHvString written;
    s = L"a<b\"";
    HvXmlAttr_ExchangeString(nullptr, &written, &s, L"s", L"");
    HvXmlAttr_ExchangeInt(nullptr, &written, &i, L"i", 0);
    HvXmlAttr_ExchangeVersion(nullptr, &written, version, L"v", 0, 0);
    HvXmlAttr_ExchangeColor(nullptr, &written, &color, L"c", 0);
    HvXmlAttr_ExchangeDouble(nullptr, &written, &d, L"d", 0);
    EXPECT_EQ(S(written), L"s='a&#60;b\"' i=\"5\" v=\"3.07\" c=\"1,2,3\" d=\"2.5\"");
}

} // namespace
