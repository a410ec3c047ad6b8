#include "rizu/hvxmldom.h"

#include "hvtempfolder.h"

#include <gtest/gtest.h>

#include <string>

namespace hvxmldom_test {

struct ComScope {
    ComScope() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComScope() { CoUninitialize(); }
};

std::wstring TextOf(VARIANT v) {
    std::wstring s = v.vt == VT_BSTR && v.bstrVal ? v.bstrVal : L"";
    VariantClear(&v);
    return s;
}

TEST(XmlDom, SmallFilesAreEditedInPlaceAndSavedBack) {
    ComScope com;
    TempFolder folder;
    const std::wstring path = folder / L"settings.xml";
    HvXmlDocument doc;
    ASSERT_TRUE(HvXmlDom_LoadText(doc, L"<settings><render quality=\"low\">draft</render><paths/></settings>"));
    HvXmlNode root = HvXmlDom_AsNode(doc);
    HvXmlNode render = HvXmlDom_SelectNode(root, L"/settings/render");
    ASSERT_TRUE(render);
    EXPECT_TRUE(HvXmlDom_SetAttribute(render, L"quality", L"best")) << "an existing attribute is replaced";
    EXPECT_TRUE(HvXmlDom_SetNodeValue(root, L"/settings/render", L"final"));
    EXPECT_TRUE(HvXmlDom_AppendElementAt(root, L"/settings/paths", L"media"));
    EXPECT_FALSE(HvXmlDom_AppendElementAt(root, L"/settings/missing", L"x")) << "nothing selected, nothing done";
    EXPECT_FALSE(HvXmlDom_SetNodeValue(root, L"/settings/missing", L"x"));
    EXPECT_TRUE(HvXmlDom_AddCommentAt(root, L"/settings", L"edited"));
    ASSERT_TRUE(HvXmlDom_Save(doc, path.c_str()));

    HvXmlDocument again;
    ASSERT_TRUE(HvXmlDom_LoadFile(again, path.c_str()));
    HvXmlNode back = HvXmlDom_AsNode(again);
    EXPECT_EQ(TextOf(HvXmlDom_GetNodeValueAt(back, L"/settings/render")), L"final");
    EXPECT_EQ(TextOf(HvXmlDom_GetNodeValueAt(back, L"/settings/render/@quality")), L"best");
    EXPECT_TRUE(HvXmlDom_SelectNode(back, L"/settings/paths/media"));
    HvXmlNode first = HvXmlDom_FirstChild(HvXmlDom_SelectNode(back, L"/settings"));
    BSTR name = HvXmlDom_NodeName(first);
    EXPECT_STREQ(name, L"#comment") << "the comment comes first";
    SysFreeString(name);
    EXPECT_TRUE(HvXmlDom_RemoveNode(back, L"/settings/paths"));
    EXPECT_FALSE(HvXmlDom_SelectNode(back, L"/settings/paths"));
    EXPECT_FALSE(HvXmlDom_RemoveNode(back, L"/settings/paths"));
}

TEST(XmlDom, AFileThatIsNotXmlLeavesTheHolderEmptySoNothingIsSaved) {
    ComScope com;
    TempFolder folder;
    const std::wstring bad = folder / L"bad.xml";
    ASSERT_TRUE(TempFolder::Write(bad, "<settings><unclosed></settings>"));
    HvXmlDocument doc;
    EXPECT_FALSE(HvXmlDom_LoadFile(doc, bad.c_str()));
    EXPECT_FALSE(doc);
    EXPECT_FALSE(HvXmlDom_Save(doc, (folder / L"out.xml").c_str()));
    EXPECT_EQ(GetFileAttributesW((folder / L"out.xml").c_str()), INVALID_FILE_ATTRIBUTES);
    HvXmlDocument none;
    EXPECT_FALSE(HvXmlDom_LoadFile(none, nullptr));
    EXPECT_TRUE(none) << "a null path still creates the document";
    EXPECT_FALSE(HvXmlDom_LoadFile(none, (folder / L"missing.xml").c_str()));
}

} // namespace hvxmldom_test
