#include "rizu/hvxmlreader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::wstring W(const HVXMLTEXT& t) {
    return std::wstring(t.pText, t.nLength);
}

// Records every event as text: "<name a=v ...>", "[text]", "</name>".
class Recorder : public IHvXMLContentHandler {
public:
    HRESULT OnStartElement(const HVXMLTEXT& name, const CHvXMLAttributes& attributes) override {
        std::wstring e = L"<" + W(name);
        for (int i = 0; i < attributes.GetCount(); ++i)
            e += L" " + W(attributes.GetAt(i).name) + L"=" + W(attributes.GetAt(i).value);
        events.push_back(e + L">");
        lines.push_back(reader ? reader->GetLineNumber() : 0);
        return failStart && W(name) == failStart ? E_ABORT : S_OK;
    }
    HRESULT OnEndElement(const HVXMLTEXT& name) override {
        events.push_back(L"</" + W(name) + L">");
        return S_OK;
    }
    HRESULT OnCharacters(const HVXMLTEXT& text) override {
        events.push_back(L"[" + W(text) + L"]");
        return S_OK;
    }
    std::wstring Joined() const {
        std::wstring all;
        for (const auto& e : events) all += e;
        return all;
    }
    std::vector<std::wstring> events;
    std::vector<int> lines;
    const CHvXMLReader* reader = nullptr;
    const wchar_t* failStart = nullptr;
};

HRESULT Parse(const std::string& doc, Recorder* rec = nullptr, CHvXMLReader* reader = nullptr) {
    Recorder local;
    CHvXMLReader own;
    if (!rec) rec = &local;
    if (!reader) reader = &own;
    rec->reader = reader;
    return reader->Parse(doc.data(), doc.size(), rec);
}

TEST(XmlReader, DeliversElementsAttributesAndText) {
    Recorder rec;
    std::string doc = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n<!-- c -->\r\n"
                      "<ROOT version='1.2' b=\"x &amp; &lt;y&gt; &#65;&#x42;&quot;&apos;\">\r\n"
                      "  <a:Item p:k=\"v\">one &amp; two<![CDATA[<raw>&amp;]]>three</a:Item>\r\n"
                      "  <Empty/><?pi data?>\r\n"
                      "</ROOT>\r\n<!-- trailing -->\r\n";
    ASSERT_EQ(Parse(doc, &rec), S_OK);
    EXPECT_EQ(rec.Joined(),
              L"<ROOT version=1.2 b=x & <y> AB\"'>[\n  ]<Item p:k=v>[one & two][<raw>&amp;][three]</Item>"
              L"[\n  ]<Empty></Empty>[\n]</ROOT>");
}

TEST(XmlReader, NormalisesLineEndsAndAttributeWhiteSpace) {
    Recorder rec;
    ASSERT_EQ(Parse("<r a=\"1\r\n2\t3&#10;4\">x\ry\r\nz&#13;</r>", &rec), S_OK);
    EXPECT_EQ(rec.Joined(), L"<r a=1 2 3\n4>[x\ny\nz\r]</r>");
}

TEST(XmlReader, ReportsLineNumbers) {
    Recorder rec;
    ASSERT_EQ(Parse("<r>\n<a/>\r\n\r\n<b\nx='1'/>\r<c/></r>", &rec), S_OK);
    ASSERT_EQ(rec.lines.size(), 4u);
    EXPECT_EQ(rec.lines[0], 1);
    EXPECT_EQ(rec.lines[1], 2);
    EXPECT_EQ(rec.lines[2], 5); // at the end of the tag
    EXPECT_EQ(rec.lines[3], 6);
    CHvXMLReader reader;
    EXPECT_EQ(Parse("<r>\n\n<a>\n</b></r>", nullptr, &reader), HV_E_MALFORMED);
    EXPECT_EQ(reader.GetLineNumber(), 4);
    EXPECT_NE(std::wstring(reader.GetErrorText()).find(L"</b>"), std::wstring::npos);
}

TEST(XmlReader, ReadsEveryEncoding) {
    const std::wstring expected = L"<r v=\u00e9\u20ac>[\U0001F600\u00fc]</r>";
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto utf16 = [](const std::wstring& s, bool little, bool bom) {
        std::string out;
        if (bom) out += little ? "\xFF\xFE" : "\xFE\xFF";
        for (wchar_t c : s) {
            char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            out += little ? std::string{lo, hi} : std::string{hi, lo};
        }
        return out;
    };
    std::wstring text = L"<?xml version=\"1.0\"?><r v=\"\u00e9\u20ac\">\U0001F600\u00fc</r>";
    Case cases[] = {
        {"utf-8", "<r v=\"\xC3\xA9\xE2\x82\xAC\">\xF0\x9F\x98\x80\xC3\xBC</r>"},
        {"utf-8 bom", "\xEF\xBB\xBF<r v=\"\xC3\xA9\xE2\x82\xAC\">\xF0\x9F\x98\x80\xC3\xBC</r>"},
        {"utf-16le bom", utf16(text, true, true)},
        {"utf-16be bom", utf16(text, false, true)},
        {"utf-16le", utf16(text, true, false)},
        {"utf-16be", utf16(text, false, false)},
    };
    for (const Case& c : cases) {
        Recorder rec;
        EXPECT_EQ(Parse(c.bytes, &rec), S_OK) << c.what;
        EXPECT_EQ(rec.Joined(), expected) << c.what;
    }
    Recorder latin;
    ASSERT_EQ(Parse("<?xml version='1.0' encoding='ISO-8859-1'?><r>\xE9\x80</r>", &latin), S_OK);
    EXPECT_EQ(latin.Joined(), L"<r>[\u00e9\u0080]</r>");
    Recorder cp1252;
    ASSERT_EQ(Parse("<?xml version='1.0' encoding='windows-1252'?><r>\xE9\x80</r>", &cp1252), S_OK);
    EXPECT_EQ(cp1252.Joined(), L"<r>[\u00e9\u20ac]</r>");
}

TEST(XmlReader, RefusesMalformedDocuments) {
    const std::string broken[] = {
        ""s,
        "   "s,
        "<?xml version=\"1.0\"?>"s,
        "text"s,
        "<r>"s,
        "<r></R>"s,
        "<r><a></r></a>"s,
        "<r/><r/>"s,
        "<r/>trailing"s,
        "</r>"s,
        "<r"s,
        "<r a>"s,
        "<r a=1/>"s,
        "<r a=\"1/>"s,
        "<r a=\"1\"b=\"2\"/>"s,
        "<r a=\"1\" a=\"2\"/>"s,
        "<r a=\"<\"/>"s,
        "<1r/>"s,
        "< r/>"s,
        "<r>&unknown;</r>"s,
        "<r>&amp</r>"s,
        "<r>&#;</r>"s,
        "<r>&#x;</r>"s,
        "<r>&#0;</r>"s,
        "<r>&#xD800;</r>"s,
        "<r>&#x110000;</r>"s,
        "<r>&#99999999999999999999;</r>"s,
        "<r>&#1a;</r>"s,
        "<r>a ]]> b</r>"s,
        "<r><!-- a -- b --></r>"s,
        "<r><!-- open</r>"s,
        "<r><![CDATA[open</r>"s,
        "<r><?pi open</r>"s,
        "<r><?xml version='1.0'?></r>"s,
        "<r><!ELEMENT x></r>"s,
        "<!DOCTYPE r [<!ENTITY a \"aaaa\">]><r>&a;</r>"s,
        " <?xml version=\"1.0\"?><r/>"s,
        "<?xml version=\"2.0\"?><r/>"s,
        "<?xml encoding=\"utf-8\"?><r/>"s,
        "<?xml version=\"1.0\" standalone=\"maybe\"?><r/>"s,
        "<?xml version=\"1.0\" encoding=\"ebcdic\"?><r/>"s,
        "<?xml version=\"1.0\" encoding=\"utf-16\"?><r/>"s,
        "<?xml version=\"1.0\""s,
        "<r>\x01</r>"s,
        "<r>\x00</r>"s,
        "<r>\xC3</r>"s,
        "<r>\xC3\x28</r>"s,
        "<r>\xC0\xAF</r>"s,
        "<r>\xE0\x80\xAF</r>"s,
        "<r>\xED\xA0\x80</r>"s,
        "<r>\xF4\x90\x80\x80</r>"s,
        "<r>\xEF\xBF\xBE</r>"s,
        "<r>\xFF</r>"s,
        "\xFF\xFE<\0r\0/\0>"s,
        "\xFF\xFE<\0r\0>\0\x00\xD8<\0/\0r\0>\0"s,
        "\xFF\xFE<\0r\0/\0>\0\0\0"s,
    };
    int index = 0;
    for (const std::string& doc : broken) {
        CHvXMLReader reader;
        Recorder rec;
        rec.reader = &reader;
        EXPECT_EQ(reader.Parse(doc.data(), doc.size(), &rec), HV_E_MALFORMED)
            << "case " << index << ": " << doc;
        EXPECT_NE(reader.GetErrorText()[0], 0) << "case " << index;
        ++index;
    }
}

TEST(XmlReader, HandlerFailureStopsTheParse) {
    Recorder rec;
    rec.failStart = L"b";
    EXPECT_EQ(Parse("<r><a/><b/><c/></r>", &rec), E_ABORT);
    EXPECT_EQ(rec.Joined(), L"<r><a></a><b>");
}

TEST(XmlReader, DeepNestingIsRefusedWithoutRecursion) {
    const int limit = CHvXMLReader::kMaxDepth;
    auto nested = [](int depth) {
        std::string doc;
        for (int i = 0; i < depth; ++i) doc += "<a>";
        for (int i = 0; i < depth; ++i) doc += "</a>";
        return doc;
    };
    EXPECT_EQ(Parse(nested(limit)), S_OK);
    EXPECT_EQ(Parse(nested(limit + 1)), HV_E_MALFORMED);
    // A million open elements that never close: refused at the limit, quickly.
    std::string open;
    for (int i = 0; i < 1000000; ++i) open += "<a>";
    EXPECT_EQ(Parse(open), HV_E_MALFORMED);
}

TEST(XmlReader, ManyAttributesAreCheckedInLinearithmicTime) {
    std::string doc = "<r";
    for (int i = 0; i < 200000; ++i) doc += " a" + std::to_string(i) + "='1'";
    EXPECT_EQ(Parse(doc + "/>"), S_OK);
    EXPECT_EQ(Parse(doc + " a199999='2'/>"), HV_E_MALFORMED);
}

// Every prefix of a valid document either parses (only the complete one) or is refused as malformed.
TEST(XmlReader, EveryTruncationIsRefusedCleanly) {
    std::string doc =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROOT v=\"1\">\r\n"
        "  <PREFS><PREF name=\"caf\xC3\xA9 &amp; \xF0\x9F\x98\x80\" type='Bool'><VALUE>TRUE</VALUE>"
        "<!-- note --><![CDATA[x]]><?pi y?></PREF></PREFS>\r\n</ROOT>";
    for (size_t n = 0; n < doc.size(); ++n) {
        Recorder rec;
        CHvXMLReader reader;
        // A copy of exactly n bytes, so reading past the end is caught by the heap checker rather than
        // hidden.
        std::vector<char> part(doc.begin(), doc.begin() + n);
        EXPECT_EQ(reader.Parse(part.data(), part.size(), &rec), HV_E_MALFORMED) << n;
    }
    EXPECT_EQ(Parse(doc), S_OK);
}

// Random damage to a valid document never crashes, hangs or passes text through that is not XML.
TEST(XmlReader, RandomDamageNeverCrashes) {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROOT version=\"1.2\">\r\n  <PREFS>\r\n"
        "    <PREF name=\"fShowSplash\" type=\"Bool\">\r\n      <VERSION>1</VERSION>\r\n"
        "      <VALUE>FALSE &#38; &#x263A;</VALUE>\r\n    </PREF>\r\n\r\n  </PREFS>\r\n</ROOT>\r\n";
    std::mt19937 random(12345);
    const char alphabet[] = "<>/&;#x=\"'!?-[]CDATA \r\n\t\x80\xC3\xFF\0";
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = doc;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % damaged.size();
            switch (random() % 3) {
                case 0:
                    damaged[at] = alphabet[random() % (sizeof(alphabet) - 1)];
                    break;
                case 1:
                    damaged.erase(at, 1 + random() % 8);
                    break;
                default:
                    damaged.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
                    break;
            }
            if (damaged.empty()) damaged = "<";
        }
        Recorder rec;
        HRESULT hr = Parse(damaged, &rec);
        EXPECT_TRUE(hr == S_OK || hr == HV_E_MALFORMED) << round;
    }
}

// Text longer than a piece arrives in several pieces that join to exactly the text, even where a reference or
// a multi-byte character crosses the end of a piece.
TEST(XmlReader, LongTextArrivesInPiecesThatJoinExactly) {
    class Joiner : public IHvXMLContentHandler {
    public:
        HRESULT OnStartElement(const HVXMLTEXT&, const CHvXMLAttributes&) override { return S_OK; }
        HRESULT OnEndElement(const HVXMLTEXT&) override { return S_OK; }
        HRESULT OnCharacters(const HVXMLTEXT& t) override {
            text.append(t.pText, t.nLength);
            ++pieces;
            return S_OK;
        }
        std::wstring text;
        int pieces = 0;
    };
    const size_t piece = CHvXMLReader::kMaxPiece;
    std::string body(piece - 2, 'a');
    body += "&amp;\xC3\xA9\r\n";
    body += std::string(piece - 3, 'b');
    body += "\xF0\x9F\x98\x80"
            "c";
    std::wstring expected =
        std::wstring(piece - 2, L'a') + L"&\u00e9\n" + std::wstring(piece - 3, L'b') + L"\U0001F600c";
    Joiner joiner;
    CHvXMLReader reader;
    std::string doc = "<r>" + body + "</r>";
    ASSERT_EQ(reader.Parse(doc.data(), doc.size(), &joiner), S_OK);
    EXPECT_EQ(joiner.pieces, 3);
    EXPECT_TRUE(joiner.text == expected);
}

TEST(XmlReader, ReaderIsReusable) {
    CHvXMLReader reader;
    Recorder first, second;
    EXPECT_EQ(Parse("<a>&bad;</a>", &first, &reader), HV_E_MALFORMED);
    EXPECT_EQ(Parse("<b>ok</b>", &second, &reader), S_OK);
    EXPECT_EQ(second.Joined(), L"<b>[ok]</b>");
    EXPECT_EQ(reader.GetErrorText()[0], 0);
}

} // namespace
