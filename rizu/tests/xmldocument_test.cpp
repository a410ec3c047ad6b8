#include "rizu/hvxmlnode.h"
#include "rizu/hvxmlparser.h"

#include "hvtempfolder.h"

#include "hvcore/hvresult.h"
#include "hvcore/hvxmldoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xmldocument_test {

struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
};

HRESULT Load(CHvXML_Document& doc, const std::string& text) {
    return doc.LoadMemory(text.data(), text.size());
}

// Every content item of an element as "<name>" or the text, in order.
std::vector<std::wstring> Items(CHvXML_Document& doc, HVXMLELEMENT element) {
    std::vector<std::wstring> all;
    HVXMLCONTENT item;
    HVXMLFIND find = nullptr;
    for (HRESULT hr = doc.FindContentFirst(element, &item, &find); hr == S_OK; hr = doc.FindContentNext(find, &item))
        all.push_back(item.eKind == HVXMLCONTENT_ELEMENT ? L"<" + std::wstring(item.pszName) + L">" : item.pszText);
    doc.FindContentClose(find);
    return all;
}

HVXMLELEMENT Root(CHvXML_Document& doc) {
    HVXMLCONTENT item;
    HVXMLFIND find = nullptr;
    if (doc.FindContentFirst(nullptr, &item, &find) != S_OK) return nullptr;
    HVXMLELEMENT root = item.eKind == HVXMLCONTENT_ELEMENT ? item.hElement : nullptr;
    doc.FindContentClose(find); // the element stays valid while the document is loaded
    return root;
}

class Group : public CHvXMLNode {
public:
    explicit Group(const wchar_t* name, std::vector<CHvXMLNode*> children = {}) : m_children(std::move(children)) {
        SetName(name);
    }
    int GetChildCount() override { return static_cast<int>(m_children.size()); }
    CHvXMLNode* GetChild(int i) override { return m_children[i]; }

private:
    std::vector<CHvXMLNode*> m_children;
};

class Named : public CHvXMLNode_Int {
public:
    explicit Named(const wchar_t* name) { SetName(name); }
};

class NamedBool : public CHvXMLNode_Bool {
public:
    explicit NamedBool(const wchar_t* name) { SetName(name); }
};

} // namespace xmldocument_test

using xmldocument_test::ComScope;
using xmldocument_test::Items;
using xmldocument_test::Load;
using xmldocument_test::Root;

TEST(XmlDocument, ContentItemsComeInDocumentOrderWithNamesAndText) {
    ComScope com;
    CHvXML_Document doc;
    ASSERT_EQ(Load(doc, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- a comment -->\r\n"
                        "<ns:skin xmlns:ns=\"urn:x\" version=\"2.7\" name=\"Dark &amp; plain\">"
                        "<a>one</a>mid<![CDATA[<raw>]]><b/></ns:skin>"),
              S_OK);
    EXPECT_TRUE(doc.IsLoaded());
    EXPECT_EQ(Items(doc, nullptr), std::vector<std::wstring>{L"<skin>"}) << "declaration and comment passed over";
    HVXMLELEMENT root = Root(doc);
    ASSERT_TRUE(root);
    EXPECT_EQ(Items(doc, root), (std::vector<std::wstring>{L"<a>", L"mid", L"<raw>", L"<b>"}));
    wchar_t value[8];
    EXPECT_EQ(doc.GetAttributeString(root, L"name", value, 8), S_OK);
    EXPECT_STREQ(value, L"Dark & ") << "cut to the buffer, always terminated";
    EXPECT_EQ(doc.GetAttributeString(root, L"missing", value, 8), S_FALSE);
    EXPECT_STREQ(value, L"");
    EXPECT_EQ(doc.GetAttributeString(root, L"name", value, 0), E_INVALIDARG);
}

TEST(XmlDocument, EncodingsFollowTheDeclarationAndAByteOrderMark) {
    ComScope com;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"utf-8 without declaration", "<r>\xC3\xA9t\xC3\xA9</r>"},
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF<r>\xC3\xA9t\xC3\xA9</r>"},
        {"latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9t\xE9</r>"},
        {"utf-16 with a byte-order mark", std::string("\xFF\xFE<\0r\0>\0\xE9\0t\0\xE9\0<\0/\0r\0>\0", 22)},
    };
    for (const auto& c : cases) {
        CHvXML_Document doc;
        ASSERT_EQ(Load(doc, c.bytes), S_OK) << c.what;
        EXPECT_EQ(Items(doc, Root(doc)), std::vector<std::wstring>{L"\u00E9t\u00E9"}) << c.what;
    }
}

TEST(XmlDocument, DamagedInputIsRefusedAsMalformedAndHoldsNothing) {
    ComScope com;
    const char* damaged[] = {
        "<root><a></root>",                     // mismatched end
        "<root>",                               // cut short
        "<root/><second/>",                     // two document elements
        "just text",                            // no element at all
        "<root attr=\"open></root>",            // unterminated attribute
        "<root>&undefined;</root>",             // an entity nobody declared
        "<?xml version=\"1.0\"?>",              // a declaration and nothing else
        "\x01\x02\x03\xFF\xFE\x00\x00",         // garbage
        "<r>\xC3</r>",                          // a broken UTF-8 sequence
    };
    for (const char* text : damaged) {
        CHvXML_Document doc;
        ASSERT_EQ(Load(doc, "<ok/>"), S_OK);
        EXPECT_EQ(doc.LoadMemory(text, std::strlen(text) ? std::strlen(text) : 1), HV_E_MALFORMED) << text;
        EXPECT_FALSE(doc.IsLoaded()) << "the earlier document is not kept after a failed load: " << text;
        HVXMLCONTENT item;
        HVXMLFIND find = reinterpret_cast<HVXMLFIND>(1);
        EXPECT_EQ(doc.FindContentFirst(nullptr, &item, &find), E_UNEXPECTED);
        EXPECT_EQ(find, nullptr);
    }
    CHvXML_Document doc;
    EXPECT_EQ(doc.LoadMemory("<a/>", 0), HV_E_MALFORMED) << "no bytes";
    EXPECT_EQ(Load(doc, "<root>\n<a>\n</b>\n</root>"), HV_E_MALFORMED);
    EXPECT_NE(doc.GetErrorText()[0], 0) << "the reason is kept for the message";
}

TEST(XmlDocument, FilesThatAreMissingEmptyOrDamagedGiveTheirOwnErrors) {
    ComScope com;
    TempFolder folder;
    CHvXML_Document doc;
    EXPECT_EQ(doc.LoadFile((folder / L"missing.xml").c_str()), HV_E_OPENFILE);
    TempFolder::Write(folder / L"empty.xml", "");
    EXPECT_EQ(doc.LoadFile((folder / L"empty.xml").c_str()), HV_E_MALFORMED);
    TempFolder::Write(folder / L"cut.xml", "<prefs version=\"1.0\"><a>1</a");
    EXPECT_EQ(doc.LoadFile((folder / L"cut.xml").c_str()), HV_E_MALFORMED);
    TempFolder::Write(folder / L"good.xml", "<prefs version=\"1.0\"><a>1</a></prefs>");
    EXPECT_EQ(doc.LoadFile((folder / L"good.xml").c_str()), S_OK);
    EXPECT_EQ(doc.LoadFile(nullptr), E_INVALIDARG);
}

TEST(XmlDocument, BuildFromDocumentFillsTheNodesThatClaimElements) {
    ComScope com;
    CHvXML_Document doc;
    ASSERT_EQ(Load(doc, "<ROOT version=\"3.1\"><PREFS><Count>42</Count><Unknown><Count>7</Count></Unknown>"
                        "<Flag>TRUE</Flag><Broken>x</Broken></PREFS><Count>5</Count></ROOT>"),
              S_OK);
    xmldocument_test::Named count(L"Count"), outer(L"Count"), broken(L"Broken");
    xmldocument_test::NamedBool flag(L"Flag");
    xmldocument_test::Group prefs(L"PREFS", {&count, &flag, &broken});
    xmldocument_test::Group root(L"ROOT", {&prefs, &outer});
    CHvXMLParser parser;
    EXPECT_EQ(parser.BuildFromDocument(&doc, &root, Root(doc)), S_OK);
    EXPECT_EQ(count.GetValue(), 42) << "the count inside the unclaimed element does not reach it";
    EXPECT_TRUE(count.IsComplete());
    EXPECT_EQ(flag.GetValue(), 1);
    EXPECT_TRUE(flag.IsComplete());
    EXPECT_EQ(broken.GetValue(), 0) << "a value the node refuses leaves it as it was";
    EXPECT_FALSE(broken.IsComplete());
    EXPECT_EQ(outer.GetValue(), 5);

    CHvString name;
    int32_t major = -1, minor = -1;
    EXPECT_EQ(CHvXMLParser::ReadDocumentVersion(&doc, &name, &major, &minor), S_OK);
    EXPECT_STREQ(name.GetString(), L"ROOT");
    EXPECT_EQ(major, 3);
    EXPECT_EQ(minor, 1);
}

TEST(XmlDocument, ReadDocumentVersionNeedsAnElementWithAReadableVersion) {
    ComScope com;
    const char* refused[] = {"<ROOT/>", "<ROOT version=\"\"/>", "<ROOT version=\"abc\"/>"};
    for (const char* text : refused) {
        CHvXML_Document doc;
        ASSERT_EQ(Load(doc, text), S_OK) << text;
        CHvString name;
        int32_t major = 0, minor = 0;
        EXPECT_EQ(CHvXMLParser::ReadDocumentVersion(&doc, &name, &major, &minor), HV_E_MALFORMED) << text;
    }
    CHvXML_Document unloaded;
    CHvString name;
    int32_t major = 0, minor = 0;
    EXPECT_EQ(CHvXMLParser::ReadDocumentVersion(&unloaded, &name, &major, &minor), HV_E_MALFORMED);
}
