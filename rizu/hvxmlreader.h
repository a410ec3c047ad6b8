// The framework's XML reader: a strict, non-validating, event-driven reader for the framework's own files
// (preference files, skin descriptions). It walks the document in memory in a single pass and hands element
// starts (with their attributes), text pieces and element ends to a content handler. Names, attribute values
// and text reach the handler as UTF-16 spans in the reader's scratch buffer, valid only for the call that
// receives them.
//
// UTF-8 documents are read where they lie: only the names, values and text handed out are converted, so the
// reader needs no copy of the document and its memory stays at the size of the largest tag or text piece
// (text longer than kMaxPiece characters arrives in several pieces). Other encodings are converted to UTF-8
// first.
//
// Input that is not well-formed XML gives HV_E_MALFORMED with a message and a line number; nothing a document
// holds can make the reader read outside its input, recurse, or allocate more than the document's size.
// Document type declarations are refused (no entity expansion of any kind).
#pragma once

#include "rizu/hvxmltext.h"

#include <memory>
#include <vector>

class IHvXMLContentHandler {
public:
    // name is the element's local name (the part after a namespace prefix). A failure ends the parse.
    virtual HRESULT OnStartElement(const HVXMLTEXT& name, const CHvXMLAttributes& attributes) = 0;
    virtual HRESULT OnEndElement(const HVXMLTEXT& name) = 0;
    // One piece of character data (references decoded, line ends normalised to LF).
    virtual HRESULT OnCharacters(const HVXMLTEXT& text) = 0;

protected:
    ~IHvXMLContentHandler() = default;
};

class CHvXMLReader {
public:
    // Elements may nest this deep; a deeper document is refused as malformed.
    static constexpr int kMaxDepth = 4096;
    // Text is handed out in pieces of at most this many bytes of the document.
    static constexpr size_t kMaxPiece = 1u << 20;

    CHvXMLReader() = default;
    ~CHvXMLReader() = default;
    CHvXMLReader(const CHvXMLReader&) = delete;
    CHvXMLReader& operator=(const CHvXMLReader&) = delete;

    // Parses size bytes at data: UTF-8 (with or without byte-order mark), UTF-16 (either byte order, with or
    // without mark), ISO-8859-1 or windows-1252 as the declaration says. Returns S_OK, HV_E_MALFORMED (see
    // GetErrorText), E_OUTOFMEMORY, or the first failure a handler call returned.
    HRESULT Parse(const void* data, size_t size, IHvXMLContentHandler* handler);

    // The line (1-based) the reader is on: during a handler call the line of the event, after a failed parse
    // the line of the error. 0 before the first parse.
    int GetLineNumber() const { return m_nLine; }
    // Why the last parse was refused; empty after a successful one.
    const wchar_t* GetErrorText() const { return m_szError; }

private:
    struct Span {
        const uint8_t* p;
        size_t n;
    };
    struct PendingAttribute {
        Span name;
        size_t nameAt, nameUnits, valueAt, valueUnits; // places in the scratch buffer
    };
    enum class RunKind { Text, Attribute, CData };

    HRESULT Transcode(const uint8_t* data, size_t size, const uint8_t** utf8, size_t* utf8Size);
    HRESULT ParseDocument();
    HRESULT ParseXmlDeclaration();
    HRESULT ParseMisc(bool* sawElement);
    HRESULT ParseContent();
    HRESULT ParseStartTag(bool* empty);
    HRESULT ParseEndTag();
    HRESULT ParseComment();
    HRESULT ParsePI();
    HRESULT ParseCData();
    HRESULT DeliverText(const uint8_t* end, RunKind kind);
    HRESULT ConvertRun(const uint8_t*& p, const uint8_t* limit, const uint8_t* end, RunKind kind,
                       wchar_t*& out);
    HRESULT CheckRun(const uint8_t* p, const uint8_t* end);
    HRESULT DecodeReference(const uint8_t*& p, const uint8_t* end, wchar_t*& out);
    bool ScanName(size_t* length);
    bool SkipSpace();
    bool StartsWith(const char* text) const;
    HRESULT AppendName(Span name, size_t* at, size_t* units);
    HRESULT CheckDuplicateAttributes();
    wchar_t* Reserve(size_t units);
    HRESULT Fail(const wchar_t* format, ...);

    const uint8_t* m_p = nullptr;   // read position
    const uint8_t* m_end = nullptr; // end of the document
    int m_nLine = 0;
    IHvXMLContentHandler* m_pHandler = nullptr;
    std::vector<uint8_t> m_converted; // a document in another encoding, as UTF-8
    std::unique_ptr<wchar_t[]> m_scratch;
    size_t m_nScratch = 0;     // characters allocated
    size_t m_nScratchUsed = 0; // characters in use by the tag being read
    std::vector<Span> m_open;  // qualified names of the open elements, as they are in the document
    std::vector<PendingAttribute> m_pending;
    std::vector<HVXMLATTRIBUTE> m_attributes;
    std::vector<int> m_order; // scratch for the duplicate-attribute check of large elements
    wchar_t m_szError[256] = {};
};
