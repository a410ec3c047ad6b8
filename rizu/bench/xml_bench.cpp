// Parse speed of the framework's XML reader: a generated document of about 10 MB, read by the bare reader and
// by CHvXMLParser into a tree of typed nodes. Prints MB/s (best of several runs).
#include "cratest/crash_guard.h"
#include "rizu/hvxmlnode.h"
#include "rizu/hvxmlreader.h"

#include <cstdio>
#include <string>

namespace {

std::string MakeDocument(size_t targetBytes) {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n<ROOT version=\"1.2\">\r\n"
        "  <ITEMS>\r\n";
    char piece[512];
    for (int i = 0; doc.size() < targetBytes; ++i) {
        snprintf(piece, sizeof(piece),
                 "    <ITEM name=\"item %d\" id=\"%d\" color=\"255,128,%d\">\r\n"
                 "      <TITLE>Title number %d &amp; caf\xC3\xA9 &#60;%d&#62;</TITLE>\r\n"
                 "      <VALUE>%d</VALUE>\r\n"
                 "      <RECT>%d, %d, %d, %d</RECT>\r\n"
                 "      <!-- a comment -->\r\n"
                 "    </ITEM>\r\n\r\n",
                 i, i, i % 256, i, i, i * 7, i, i + 1, i + 2, i + 3);
        doc += piece;
    }
    doc += "  </ITEMS>\r\n\r\n</ROOT>\r\n\r\n";
    return doc;
}

class CountingHandler : public IHvXMLContentHandler {
public:
    HRESULT OnStartElement(const HVXMLTEXT&, const CHvXMLAttributes& a) override {
        ++elements;
        attributes += a.GetCount();
        return S_OK;
    }
    HRESULT OnEndElement(const HVXMLTEXT&) override { return S_OK; }
    HRESULT OnCharacters(const HVXMLTEXT& t) override {
        characters += t.nLength;
        return S_OK;
    }
    long long elements = 0, attributes = 0, characters = 0;
};

// One ITEM node reused for every item element, as a list that keeps only the last one would.
class ItemNode : public CHvXMLNode {
public:
    ItemNode() {
        SetName(L"ITEM");
        m_title.SetName(L"TITLE");
        m_value.SetName(L"VALUE");
        m_rect.SetName(L"RECT");
    }
    int GetChildCount() override { return 3; }
    CHvXMLNode* GetChild(int i) override {
        return i == 0   ? static_cast<CHvXMLNode*>(&m_title)
               : i == 1 ? static_cast<CHvXMLNode*>(&m_value)
                        : &m_rect;
    }
    HRESULT ExchangeAttributes(const CHvXMLAttributes* a, CHvString* out) override {
        HvXmlAttr_ExchangeString(a, out, &m_name, L"name", L"");
        HvXmlAttr_ExchangeInt(a, out, &m_id, L"id", 0);
        HvXmlAttr_ExchangeColor(a, out, &m_color, L"color", 0);
        return S_OK;
    }
    CHvXMLNode_String m_title;
    CHvXMLNode_Int m_value;
    CHvXMLNode_Rect m_rect;
    CHvString m_name;
    int32_t m_id = 0;
    uint32_t m_color = 0;
};

class ItemsNode : public CHvXMLNode {
public:
    ItemsNode() { SetName(L"ITEMS"); }
    int GetChildCount() override { return 1; }
    CHvXMLNode* GetChild(int) override { return &m_item; }
    ItemNode m_item;
};

class RootNode : public CHvXMLNode {
public:
    int GetChildCount() override { return 1; }
    CHvXMLNode* GetChild(int) override { return &m_items; }
    ItemsNode m_items;
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

} // namespace

int main() {
    cratest::InstallCrashGuard();
    std::string doc = MakeDocument(10u << 20);
    double mb = static_cast<double>(doc.size()) / (1024.0 * 1024.0);
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);

    double bestReader = 1e9, bestParser = 1e9;
    CountingHandler counts;
    for (int run = 0; run < 5; ++run) {
        CHvXMLReader reader;
        CountingHandler handler;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        HRESULT hr = reader.Parse(doc.data(), doc.size(), &handler);
        QueryPerformanceCounter(&b);
        if (FAILED(hr)) {
            printf("reader failed: 0x%08lX %ls\n", static_cast<unsigned long>(hr), reader.GetErrorText());
            return 1;
        }
        bestReader = std::min(bestReader, Seconds(a, b, freq));
        counts = handler;
    }
    RootNode root;
    for (int run = 0; run < 5; ++run) {
        CHvXMLParser parser;
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        HRESULT hr = parser.ParseMemory(doc.data(), doc.size(), &root, nullptr);
        QueryPerformanceCounter(&b);
        if (FAILED(hr)) {
            printf("parser failed: 0x%08lX\n", static_cast<unsigned long>(hr));
            return 1;
        }
        bestParser = std::min(bestParser, Seconds(a, b, freq));
    }
    printf("document: %.1f MB, %lld elements, %lld attributes, %lld text characters\n", mb, counts.elements,
           counts.attributes, counts.characters);
    printf("reader only:           %7.1f ms  %7.1f MB/s\n", bestReader * 1000.0, mb / bestReader);
    printf("parser into typed nodes: %5.1f ms  %7.1f MB/s\n", bestParser * 1000.0, mb / bestParser);
    printf("last item: id %d value %d title '%ls'\n", root.m_items.m_item.m_id,
           root.m_items.m_item.m_value.GetValue(),
           static_cast<const wchar_t*>(root.m_items.m_item.m_title.GetValue()));
    return 0;
}
