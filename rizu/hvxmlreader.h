// The framework's XML reader: a strict, non-validating, event-driven reader for the framework's own files
// (preference files, skin descriptions). It takes the whole document in memory, decodes it once to UTF-16
// and walks it in a single pass, handing element starts (with their attributes), text pieces and element ends
// to a content handler. Names, attribute values and text are spans into the reader's buffer, valid only for
// the call that receives them.
//
// Input that is not well-formed XML gives HV_E_MALFORMED with a message and a line number; nothing a document
// holds can make the reader read outside its buffer, recurse, or allocate more than a small multiple of the
// document's size. Document type declarations are refused (no entity expansion of any kind).
#pragma once

#include "rizu/hvxmltext.h"

#include <vector>

class IHvXMLContentHandler {
public:
    // name is the element's local name (the part after a namespace prefix). A failure ends the parse.
    virtual HRESULT OnStartElement(const HVXMLTEXT& name, const CHvXMLAttributes& attributes) = 0;
    virtual HRESULT OnEndElement(const HVXMLTEXT& name) = 0;
    // One piece of character data (entity and character references decoded, line ends normalised to LF).
    virtual HRESULT OnCharacters(const HVXMLTEXT& text) = 0;

protected:
    ~IHvXMLContentHandler() = default;
};

class CHvXMLReader {
public:
    // Elements may nest this deep; a deeper document is refused as malformed.
    static constexpr int kMaxDepth = 4096;

    CHvXMLReader() = default;
    ~CHvXMLReader();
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
    struct OpenElement {
        const wchar_t* name;
        int length;
    };

    HRESULT Decode(const uint8_t* data, size_t size);
    HRESULT ParseDocument();
    HRESULT ParseXmlDeclaration();
    HRESULT ParseMisc(bool* sawElement);
    HRESULT ParseContent();
    HRESULT ParseStartTag(bool* empty);
    HRESULT ParseEndTag();
    HRESULT ParseComment();
    HRESULT ParsePI();
    HRESULT ParseCData();
    HRESULT DecodeReference(wchar_t*& out);
    bool ScanName(int* length);
    bool SkipSpace();
    HRESULT CheckDuplicateAttributes();
    HRESULT Fail(const wchar_t* format, ...);
    HVXMLTEXT LocalName(const wchar_t* name, int length) const;

    wchar_t* m_pBuffer = nullptr; // the decoded document, terminated by a nul that no document can contain
    size_t m_nBufferSize = 0;     // characters allocated
    wchar_t* m_p = nullptr;       // read position
    wchar_t* m_pEnd = nullptr;    // the terminating nul
    int m_nLine = 0;
    IHvXMLContentHandler* m_pHandler = nullptr;
    std::vector<OpenElement> m_open;
    std::vector<HVXMLATTRIBUTE> m_attributes;
    std::vector<int> m_order; // scratch for the duplicate-attribute check of large elements
    wchar_t m_szError[256] = {};
};
