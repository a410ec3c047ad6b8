#include "rizu/hvxmlnode.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using xmltest::ErrorList;

// Parses "<V>text</V>" into a node and returns the number of log entries.
size_t ReadInto(CHvXMLNode& node, const std::string& text) {
    std::string doc = "<V>" + text + "</V>";
    CHvXMLParser parser;
    ErrorList log;
    EXPECT_EQ(parser.ParseMemory(doc.data(), doc.size(), &node, &log), S_OK) << text;
    return log.Entries().size();
}

// The element as written (without the declaration).
std::string Written(CHvXMLNode& node) {
    node.SetName(L"V");
    CHvXMLParser parser;
    void* data = nullptr;
    size_t size = 0;
    EXPECT_EQ(parser.SaveToMemory(&node, &data, &size), S_OK);
    std::string text(static_cast<char*>(data), size);
    CoTaskMemFree(data);
    size_t body = text.find("<V>");
    return body == std::string::npos ? text : text.substr(body);
}

TEST(XmlNode, BoolRules) {
    struct Case {
        const char* text;
        int32_t value;
        size_t errors;
    } cases[] = {{"TRUE", 1, 0},     {"true", 1, 0}, {"False", 0, 0},        {"7", 7, 0},
                 {"  TRUE  ", 5, 1}, {"x", 5, 1},    {"-3 and more", -3, 0}, {"#10", 16, 0}};
    for (const Case& c : cases) {
        CHvXMLNode_Bool node(5);
        EXPECT_EQ(ReadInto(node, c.text), c.errors) << c.text;
        EXPECT_EQ(node.GetValue(), c.value) << c.text;
    }
    CHvXMLNode_Bool on(3);
    EXPECT_EQ(Written(on), "<V>TRUE</V>\r\n");
}

TEST(XmlNode, IntegerAndDoubleRules) {
    struct Case {
        const char* text;
        int32_t value;
        size_t errors;
    } cases[] = {{"0x1F", 31, 0}, {"#1F", 31, 0},     {"-12", -12, 0}, {"12abc", 9, 1},
                 {"3.7", 3, 0},   {"1,024", 1024, 0}, {"", 9, 0},      {"  8  ", 8, 0}};
    for (const Case& c : cases) {
        CHvXMLNode_Int node(9);
        EXPECT_EQ(ReadInto(node, c.text), c.errors) << c.text;
        EXPECT_EQ(node.GetValue(), c.value) << c.text;
    }
    CHvXMLNode_Int64 big;
    ReadInto(big, "-9000000000");
    EXPECT_EQ(big.GetValue(), -9000000000LL);
    EXPECT_EQ(Written(big), "<V>-9000000000</V>\r\n");

    CHvXMLNode_Double d(1.0);
    EXPECT_EQ(ReadInto(d, "0.123456789"), 0u);
    EXPECT_EQ(Written(d), "<V>0.123457</V>\r\n"); // six significant digits
    EXPECT_EQ(ReadInto(d, "1.5x"), 1u);
    EXPECT_DOUBLE_EQ(d.GetValue(), 0.123456789);
}

TEST(XmlNode, ColorPointAndRect) {
    CHvXMLNode_FColor color(9, 9, 9, 9);
    EXPECT_EQ(ReadInto(color, "1,0,0,1"), 1u); // one number 1001, then too few
    EXPECT_EQ(color.GetValue()[0], 9.0f);
    EXPECT_EQ(ReadInto(color, "1.000, 0.500 0.250,0.125 trailing"), 1u); // "0.250,0.125" runs into one number
    EXPECT_EQ(ReadInto(color, "1.000, 0.500 0.250 ,0.125 trailing"), 0u);
    EXPECT_FLOAT_EQ(color.GetValue()[1], 0.5f);
    EXPECT_FLOAT_EQ(color.GetValue()[3], 0.125f);
    EXPECT_EQ(Written(color), "<V>1.000, 0.500, 0.250, 0.125</V>\r\n");

    CHvXMLNode_Rect rect(1, 2, 3, 4);
    EXPECT_EQ(ReadInto(rect, "10,-20, 30 ,40"), 0u);
    EXPECT_EQ(Written(rect), "<V>10, -20, 30, 40</V>\r\n");
    CHvXMLNode_Rect back;
    ReadInto(back, "10, -20, 30, 40");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.GetValue()[i], rect.GetValue()[i]);
    EXPECT_EQ(ReadInto(back, "1, 2, 3"), 1u);
    EXPECT_EQ(back.GetValue()[0], 10);

    CHvXMLNode_Point point;
    EXPECT_EQ(ReadInto(point, "#10, 0x20"), 0u);
    // The blank after the comma decides the base of the second number: decimal, so "0x20" reads as 20.
    EXPECT_EQ(Written(point), "<V>16, 20</V>\r\n");
}

TEST(XmlNode, StringsRoundTrip) {
    struct Case {
        const wchar_t* value;
        const char* written;
        const wchar_t* readBack;
    } cases[] = {
        {L"a<b & c", "a&#60;b &#38; c", L"a<b & c"},
        {L"line\r\nnext", "line\nnext", L"line\r\nnext"},
        {L"lone\nlf", "lone\nlf", L"lone\r\nlf"},
        {L"cr\ronly", "cr&#13;only", L"cr\ronly"},
        {L"&#60;", "&#38;#60;", L"<"},
        {L"caf\u00e9", "caf\xC3\xA9", L"caf\u00e9"},
        {L"", "", L""},
    };
    for (const Case& c : cases) {
        CHvXMLNode_String node;
        node.SetValue(c.value);
        EXPECT_EQ(Written(node), std::string("<V>") + c.written + "</V>\r\n");
        CHvXMLNode_String back;
        back.SetValue(L"old");
        std::string doc = Written(node);
        CHvXMLParser parser;
        ASSERT_EQ(parser.ParseMemory(doc.data(), doc.size(), &back, nullptr), S_OK);
        EXPECT_EQ(back.GetValue(), c.readBack);
    }
}

TEST(XmlNode, Lists) {
    CHvXMLNode_StringList list(L";|", 0);
    EXPECT_EQ(ReadInto(list, "a;b||c;"), 0u);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(*list.GetAt(2), L"c");
    EXPECT_EQ(Written(list), "<V>a;b;c</V>\r\n");
    ReadInto(list, ";;");
    EXPECT_EQ(list.GetCount(), 0);
    CHvXMLNode_StringList noSeparators(L"", 0);
    noSeparators.SetName(L"V");
    noSeparators.Append(L"x");
    CHvXMLParser parser;
    void* data;
    size_t size;
    EXPECT_EQ(parser.SaveToMemory(&noSeparators, &data, &size), E_UNEXPECTED);

    CHvXMLNode_IntList ints(L", ");
    EXPECT_EQ(ReadInto(ints, "1, -2,,30"), 0u);
    ASSERT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints.GetAt(1), -2);
    EXPECT_EQ(Written(ints), "<V>1,-2,30</V>\r\n");
}

TEST(XmlNode, BaseBehaviour) {
    CHvXMLNode node;
    node.SetName(L"0123456789012345678901234567890123456789012345678901234567890123456789");
    EXPECT_EQ(wcslen(node.GetName()), 63u);
    EXPECT_EQ(node.ParseValue(HvXmlText_Make(L"x")), E_NOTIMPL);
    EXPECT_EQ(node.GetChildCount(), 0);
    EXPECT_EQ(node.GetChild(0), nullptr);
    EXPECT_EQ(node.FindChild(nullptr, HvXmlText_Make(L"x"), nullptr), nullptr);
    EXPECT_EQ(node.OnText(nullptr, HvXmlText_Make(L"rejected"), 1), S_OK); // no parser: nothing reported
    node.SetComplete(TRUE);
    EXPECT_EQ(node.OnStartElement(nullptr), S_OK);
    EXPECT_FALSE(node.IsComplete());
    // Heap nodes come from the shared heap, zero-filled.
    auto* heap = new CHvXMLNode_Int(4);
    EXPECT_EQ(heap->GetValue(), 4);
    delete heap;
}

} // namespace
