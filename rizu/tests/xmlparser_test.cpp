#include "rizu/hvxmlnode.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using xmltest::ErrorList;

// A container with fixed children, as the callers of the parser build before a parse.
class Group : public CHvXMLNode {
public:
    explicit Group(const wchar_t* name, std::vector<CHvXMLNode*> children = {})
        : m_children(std::move(children)) {
        SetName(name);
    }
    int GetChildCount() override { return static_cast<int>(m_children.size()); }
    CHvXMLNode* GetChild(int i) override { return m_children[i]; }
    HRESULT OnStartElement(const CHvXMLAttributes* attributes) override {
        ++starts;
        return refuse ? E_FAIL : CHvXMLNode::OnStartElement(attributes);
    }
    HRESULT ExchangeAttributes(const CHvXMLAttributes* attributes, CHvString* output) override {
        if (output && label.IsEmpty()) return S_OK; // only a label that is set is written
        return HvXmlAttr_ExchangeString(attributes, output, &label, L"label", L"");
    }
    std::vector<CHvXMLNode*> m_children;
    CHvString label;
    int starts = 0;
    bool refuse = false;
};

// Collects every text piece it is given.
class Pieces : public CHvXMLNode {
public:
    HRESULT OnText(CHvXMLParser*, const HVXMLTEXT& text, int depth) override {
        pieces.emplace_back(text.pText, text.nLength);
        lastDepth = depth;
        return S_OK;
    }
    std::vector<std::wstring> pieces;
    int lastDepth = 0;
};

class VersionCheck : public CHvXMLParser {
public:
    HRESULT OnDocumentVersion(int32_t major, int32_t minor) override {
        seenMajor = major;
        seenMinor = minor;
        return major > 2 ? E_NOTIMPL : S_OK;
    }
    int seenMajor = -1, seenMinor = -1;
};

HRESULT ParseText(CHvXMLParser& parser, const std::string& doc, CHvXMLNode* root, CHvErrorLog* log) {
    return parser.ParseMemory(doc.data(), doc.size(), root, log);
}

TEST(XmlParser, RoutesElementsToTheirNodes) {
    CHvXMLNode_Int count;
    count.SetName(L"Count");
    CHvXMLNode_String title;
    title.SetName(L"title");
    Group inner(L"INNER", {&count});
    Group root(L"whatever", {&inner, &title});
    CHvXMLParser parser;
    ErrorList log;
    ASSERT_EQ(
        ParseText(parser,
                  "<DOC version=\"1.5\" label=\"top\">\n <inner label='in'><COUNT> 42 </COUNT></inner>\n"
                  " <TITLE>a &amp;#60; b</TITLE></DOC>",
                  &root, &log),
        S_OK);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_STREQ(root.GetName(), L"DOC"); // the root takes the document's element name
    EXPECT_EQ(root.label, L"top");
    EXPECT_EQ(inner.label, L"in");
    EXPECT_EQ(count.GetValue(), 42);
    EXPECT_TRUE(count.IsComplete());
    EXPECT_EQ(title.GetValue(), L"a < b"); // decoded by the reader, then un-escaped by the node
    EXPECT_EQ(parser.GetVersionMajor(), 1);
    EXPECT_EQ(parser.GetVersionMinor(), 5);
    EXPECT_EQ(parser.GetLineNumber(), -1);
}

TEST(XmlParser, LogsUnclaimedElementsOnceAndSkipsThem) {
    CHvXMLNode_Int value;
    value.SetName(L"VALUE");
    Group root(L"ROOT", {&value});
    CHvXMLParser parser;
    ErrorList log;
    ASSERT_EQ(ParseText(parser,
                        "<ROOT>\n<Unknown><VALUE>5</VALUE><Deeper/></Unknown>\n<VALUE>7</VALUE></ROOT>",
                        &root, &log),
              S_OK);
    EXPECT_EQ(value.GetValue(), 7);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].first, 1u);
    EXPECT_EQ(log.Entries()[0].second, L"Unable to parse node <Unknown> on line 2.");
}

TEST(XmlParser, RefusedElementIsSkippedSilently) {
    CHvXMLNode_Int value;
    value.SetName(L"VALUE");
    Group child(L"CHILD", {&value});
    child.refuse = true;
    Group root(L"ROOT", {&child});
    CHvXMLParser parser;
    ErrorList log;
    ASSERT_EQ(ParseText(parser, "<ROOT><CHILD><VALUE>9</VALUE><X/></CHILD></ROOT>", &root, &log), S_OK);
    EXPECT_EQ(child.starts, 1);
    EXPECT_EQ(value.GetValue(), 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(XmlParser, RejectedValuesAreLoggedAndKept) {
    CHvXMLNode_Int value(3);
    value.SetName(L"VALUE");
    CHvXMLNode_Bool flag(1);
    flag.SetName(L"FLAG");
    Group root(L"ROOT", {&value, &flag});
    CHvXMLParser parser;
    ErrorList log;
    ASSERT_EQ(
        ParseText(parser, "<ROOT>\n<VALUE>12abc</VALUE>\n<FLAG>  TRUE  </FLAG>stray</ROOT>", &root, &log),
        S_OK);
    EXPECT_EQ(value.GetValue(), 3);
    EXPECT_EQ(flag.GetValue(), 1);
    ASSERT_EQ(log.Entries().size(), 3u);
    EXPECT_EQ(log.Entries()[0].second, L"Unexpected value for <VALUE> node: '12abc' (Line 2)");
    EXPECT_EQ(log.Entries()[1].second, L"Unexpected value for <FLAG> node: 'TRUE  ' (Line 3)");
    EXPECT_EQ(log.Entries()[2].second, L"Unexpected value for <ROOT> node: 'stray' (Line 3)");
}

TEST(XmlParser, TextPiecesArriveSeparately) {
    Pieces text;
    text.SetName(L"T");
    Group root(L"R", {&text});
    CHvXMLParser parser;
    ASSERT_EQ(ParseText(parser, "<R><T>one<!--x-->two<![CDATA[three]]></T></R>", &root, nullptr), S_OK);
    EXPECT_EQ(text.pieces, (std::vector<std::wstring>{L"one", L"two", L"three"}));
    EXPECT_EQ(text.lastDepth, 2);
}

TEST(XmlParser, SyntaxErrorsAreLoggedAndReturned) {
    CHvXMLNode_Int value;
    value.SetName(L"VALUE");
    Group root(L"ROOT", {&value});
    CHvXMLParser parser;
    ErrorList log;
    EXPECT_EQ(ParseText(parser, "<ROOT>\n<VALUE>5</VALUE>\n<VALUE>6</ROOT>", &root, &log), HV_E_MALFORMED);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].first, 1u);
    EXPECT_NE(log.Entries()[0].second.find(L"(line 3) [Error code: 0x8004E00B]."), std::wstring::npos)
        << std::string(log.Entries()[0].second.begin(), log.Entries()[0].second.end());
    EXPECT_EQ(ParseText(parser, "", &root, nullptr), HV_E_MALFORMED);
    EXPECT_EQ(parser.ParseMemory(nullptr, 0, nullptr, nullptr), E_INVALIDARG);
}

TEST(XmlParser, DocumentVersionIsOfferedToTheParser) {
    Group root(L"R");
    VersionCheck parser;
    EXPECT_EQ(ParseText(parser, "<R version=\"2,3\"/>", &root, nullptr), S_OK);
    EXPECT_EQ(parser.seenMajor, 2);
    EXPECT_EQ(parser.seenMinor, 3);
    EXPECT_EQ(ParseText(parser, "<R version=\"bad\"/>", &root, nullptr), S_OK);
    EXPECT_EQ(parser.seenMajor, 0);
    EXPECT_EQ(ParseText(parser, "<R version=\"3.0\"><child/></R>", &root, nullptr), E_NOTIMPL);
    EXPECT_EQ(root.starts, 2); // the refused document never reached the root
}

TEST(XmlParser, WritesTheFrameworkLayout) {
    CHvXMLNode_Int version(1);
    version.SetName(L"VERSION");
    CHvXMLNode_Bool value(0);
    value.SetName(L"VALUE");
    Group pref(L"PREF", {&version, &value});
    pref.label = L"say \"hi\" & <bye>";
    Group list(L"PREFS", {&pref});
    Group root(L"ROOT", {&list});
    CHvXMLParser parser;
    void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(parser.SaveToMemory(&root, &data, &size), S_OK);
    std::string text(static_cast<char*>(data), size);
    CoTaskMemFree(data);
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
                    "\r\n"
                    "<ROOT>\r\n"
                    "  <PREFS>\r\n"
                    "    <PREF label='say \"hi\" &#38; &#60;bye&#62;'>\r\n"
                    "      <VERSION>1</VERSION>\r\n"
                    "      <VALUE>FALSE</VALUE>\r\n"
                    "    </PREF>\r\n"
                    "\r\n"
                    "  </PREFS>\r\n"
                    "\r\n"
                    "</ROOT>\r\n"
                    "\r\n");
    // Reading the document back and writing it again gives the same bytes.
    pref.label = L"";
    version.SetValue(0);
    value.SetValue(1);
    ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), &root, nullptr), S_OK);
    EXPECT_EQ(pref.label, L"say \"hi\" & <bye>");
    ASSERT_EQ(parser.SaveToMemory(&root, &data, &size), S_OK);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), text);
    CoTaskMemFree(data);
}

TEST(XmlParser, WideOutputWritesUtf16CodeUnits) {
    CHvXMLNode_String value;
    value.SetName(L"V");
    value.SetValue(L"\u00e9");
    CHvXMLParser parser(1);
    void* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(parser.SaveToMemory(&value, &data, &size), S_OK);
    std::wstring text(static_cast<wchar_t*>(data), size / 2);
    CoTaskMemFree(data);
    EXPECT_EQ(text,
              L"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n<V>\u00e9</V>\r\n");
    // The reader recognises the code units without a byte-order mark.
    CHvXMLNode_String back;
    CHvXMLParser reader;
    ASSERT_EQ(reader.ParseMemory(text.data(), text.size() * 2, &back, nullptr), S_OK);
    EXPECT_EQ(back.GetValue(), L"\u00e9");
}

TEST(XmlParser, WriterArgumentsAndFailures) {
    CHvXMLParser parser;
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    EXPECT_EQ(parser.WriteText(nullptr, L"x"), E_INVALIDARG);
    EXPECT_EQ(parser.WriteText(stream, nullptr), E_INVALIDARG);
    EXPECT_EQ(parser.WriteStartTag(stream, L"", nullptr), E_INVALIDARG);
    EXPECT_EQ(parser.WriteEndTag(stream, nullptr, FALSE), E_INVALIDARG);
    EXPECT_EQ(parser.WriteText(stream, L""), S_OK);
    parser.Outdent();
    ASSERT_EQ(parser.WriteNewLine(stream), S_OK);
    ASSERT_EQ(parser.WriteStartTag(stream, L"A", L"x=\"1\""), S_OK);
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 2u + 2u + 9u); // "\r\n", two spaces, <A x="1">
    stream->Release();

    // A node without children and without a value cannot be written; nothing is returned.
    Group empty(L"EMPTY");
    void* data = reinterpret_cast<void*>(1);
    size_t size = 7;
    EXPECT_EQ(parser.SaveToMemory(&empty, &data, &size), E_NOTIMPL);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(parser.SaveToMemory(&empty, nullptr, &size), E_INVALIDARG);
}

TEST(XmlParser, FilesAreReadAndReplacedWhole) {
    TempFolder folder;
    std::wstring path = folder.Path() + L"\\new\\deeper\\doc.xml";
    CHvXMLNode_Int value(5);
    value.SetName(L"V");
    CHvXMLParser parser;
    ASSERT_EQ(parser.SaveToFile(&value, path.c_str()), S_OK); // creates the missing folders
    EXPECT_EQ(xmltest::ReadFile(path),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n<V>5</V>\r\n");
    value.SetValue(6);
    ASSERT_EQ(parser.SaveToFile(&value, path.c_str()), S_OK); // replaces
    CHvXMLNode_Int back;
    ASSERT_EQ(parser.ParseFile(path.c_str(), &back, nullptr), S_OK);
    EXPECT_EQ(back.GetValue(), 6);
    // Nothing but the document is left in its folder.
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder.Path() + L"\\new\\deeper\\*").c_str(), &found);
    int files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        while (FindNextFileW(find, &found));
        FindClose(find);
    }
    EXPECT_EQ(files, 1);

    // A write that fails half-way leaves the previous file as it was.
    Group broken(L"B", {&value, nullptr});
    Group bad(L"BAD");
    broken.m_children[1] = &bad;
    EXPECT_EQ(parser.SaveToFile(&broken, path.c_str()), E_NOTIMPL);
    ASSERT_EQ(parser.ParseFile(path.c_str(), &back, nullptr), S_OK);
    EXPECT_EQ(back.GetValue(), 6);

    // A file that cannot be created: the target is a folder.
    EXPECT_EQ(parser.SaveToFile(&value, folder.Path().c_str()), HV_E_CREATEFILE);
    // A folder that cannot be made: a file is in the way.
    std::wstring blocked = path + L"\\inside.xml";
    EXPECT_EQ(parser.SaveToFile(&value, blocked.c_str()), E_FAIL);

    EXPECT_EQ(parser.ParseFile((folder.Path() + L"\\missing.xml").c_str(), &back, nullptr), HV_E_OPENFILE);
    std::wstring empty = folder.Path() + L"\\empty.xml";
    xmltest::WriteFile(empty, "");
    EXPECT_EQ(parser.ParseFile(empty.c_str(), &back, nullptr), HV_E_MALFORMED);
    // Opened without sharing: a second open of the same file fails while the first holds it.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(parser.ParseFile(path.c_str(), &back, nullptr), HV_E_OPENFILE);
    CloseHandle(held);
}

} // namespace
