// CHvXML_Document: a whole XML document held in memory for code that walks it rather than streams it. The
// content of an element (or of the document) is walked item by item: child elements with their names, and
// runs of text. A document that is not well-formed XML is refused with HV_E_MALFORMED and holds nothing.
#pragma once
#include "hvcore.h"

#include <cstddef>

// Content item kinds.
#define HVXMLCONTENT_ELEMENT 1
#define HVXMLCONTENT_TEXT 2

typedef struct HVXMLELEMENT__* HVXMLELEMENT; // an element of a document; valid while the document is loaded
typedef struct HVXMLFIND__* HVXMLFIND;       // a walk over the content of one element

typedef struct HVXMLCONTENT {
    int32_t eKind;             // HVXMLCONTENT_ELEMENT or HVXMLCONTENT_TEXT
    HVXMLELEMENT hElement;     // the element (elements only)
    const wchar_t* pszName;    // the element's local name (elements only)
    const wchar_t* pszText;    // the text, zero-terminated (text only)
} HVXMLCONTENT;

class HVCORE_API CHvXML_Document {
public:
    CHvXML_Document();
    ~CHvXML_Document();
    // The document holds a reference to its parsed tree; a second holder would release it twice.
    CHvXML_Document(const CHvXML_Document&) = delete;
    CHvXML_Document& operator=(const CHvXML_Document&) = delete;

    // HV_E_OPENFILE when the file cannot be opened, HV_E_READ when it cannot be read, HV_E_MALFORMED for an
    // empty file, one of 4 GiB or more, or text that is not well-formed XML.
    HRESULT LoadFile(const wchar_t* path);
    // The bytes of a document in any encoding its declaration names (UTF-8 without one).
    HRESULT LoadMemory(const void* data, size_t size);
    void Close();
    bool IsLoaded() const { return m_document != nullptr; }
    // The line and text of the last load's syntax error (0 and empty when there was none).
    int GetErrorLine() const { return m_errorLine; }
    const wchar_t* GetErrorText() const { return m_errorText; }

    // The first content item of an element (null: of the document). S_FALSE and no walk when there is none.
    // Each item stays valid until the next call on the same walk.
    HRESULT FindContentFirst(HVXMLELEMENT element, HVXMLCONTENT* item, HVXMLFIND* find);
    // S_FALSE at the end.
    HRESULT FindContentNext(HVXMLFIND find, HVXMLCONTENT* item);
    void FindContentClose(HVXMLFIND find);
    // An attribute's value into a buffer of size characters (cut to fit, always terminated). S_FALSE and an
    // empty text when the element has no such attribute.
    HRESULT GetAttributeString(HVXMLELEMENT element, const wchar_t* name, wchar_t* buffer, int size);

private:
    void* m_document; // IXMLDOMDocument
    void* m_elements; // the elements handed out, kept until Close so their handles stay valid
    int m_errorLine;
    wchar_t m_errorText[260];
};
