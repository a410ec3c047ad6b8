// CHvXMLParser: reads an XML document (a file or a block of memory) into the values held by a tree of typed
// nodes (CHvXMLNode), and writes such a tree back as a document. The node that owns the current element
// receives each element start, text piece and element end; an element no node claims is reported and its
// subtree skipped, and a value a node cannot take is reported while the node keeps its previous value. Only
// a document that is not well-formed XML, or a node that fails a call, stops a parse.
//
// Documents are written as UTF-8 with CR LF line ends, two spaces of indentation per level and an empty line
// after every element that has children; reading such a document and writing it again gives the same bytes.
#pragma once

#include "rizu/hvxmltext.h"

#include "hvcore/hvxmldoc.h"

#include <objidl.h>

class CHvErrorLog;
class CHvString;
class CHvXMLNode;
class CHvXMLReader;

class CHvXMLParser {
public:
    // wideOutput 0 writes UTF-8 (every use in the framework); non-zero writes raw UTF-16 code units.
    explicit CHvXMLParser(int32_t wideOutput = 0);
    virtual ~CHvXMLParser();
    CHvXMLParser(const CHvXMLParser&) = delete;
    CHvXMLParser& operator=(const CHvXMLParser&) = delete;

    // Called once per parse, with the document element's "version" attribute (0.0 when it has none or it is
    // unreadable), before the document element reaches the root node; a failure ends the parse with it.
    virtual HRESULT OnDocumentVersion(int32_t major, int32_t minor);

    // Reading. root receives the document element whatever its name (and takes that name); log may be null.
    // Problems become entries of the log (kind 1, message id 0, duplicates allowed).
    // HV_E_MALFORMED for text that is not well-formed XML (also logged), or a node's failure.
    HRESULT ParseMemory(const void* data, size_t size, CHvXMLNode* root, CHvErrorLog* log);
    // Reads the whole file, then parses it. HV_E_OPENFILE, HV_E_READ; HV_E_MALFORMED for an empty file or one
    // of 4 GiB or more.
    HRESULT ParseFile(const wchar_t* path, CHvXMLNode* root, CHvErrorLog* log);
    // Adds an error for a node (with the current line when known); nothing without a log.
    void ReportError(const wchar_t* text);
    // Whether problems are being collected (nodes skip formatting reports nobody reads).
    bool HasLog() const { return m_pLog != nullptr; }
    // The reader's current line during a parse; -1 outside one.
    int GetLineNumber() const;
    int32_t GetVersionMajor() const { return m_nVersionMajor; }
    int32_t GetVersionMinor() const { return m_nVersionMinor; }

    // Walks the content of an element of a document held in memory (the core library's document object): a
    // text item goes to the node's ParseValue and, when it is taken, completes the node; a child
    // element goes to the node's FindChild and, when a child takes it, is walked with that child. The result
    // of the last child element walked; text and elements no child takes count as S_OK.
    HRESULT BuildFromDocument(CHvXML_Document* document, CHvXMLNode* node, HVXMLELEMENT element);
    // The name of the document's element and the version pair of its "version" attribute; HV_E_MALFORMED when
    // the document does not start with an element or the element has no readable version.
    static HRESULT ReadDocumentVersion(CHvXML_Document* document, CHvString* rootName, int32_t* major,
                                       int32_t* minor);

    // Writing. SaveToMemory returns the whole document in a CoTaskMemAlloc block the caller frees.
    HRESULT SaveToMemory(CHvXMLNode* root, void** data, size_t* size);
    // Writes the document next to the file and replaces the file with it only once it is complete, so a
    // failed save leaves the previous file as it was. Creates the folder when it is missing (E_FAIL when it
    // cannot); HV_E_CREATEFILE when the file cannot be created; E_FAIL on a write failure.
    HRESULT SaveToFile(CHvXMLNode* root, const wchar_t* path);

    // The pieces nodes write with: the indent, '<', the name, ' ' and the attribute text when there is one,
    // '>'; an end tag (indented and followed by an empty line for an element with children); text; a line end
    // that also indents the next level; one level back.
    HRESULT WriteStartTag(IStream* stream, const wchar_t* name, const wchar_t* attributes);
    HRESULT WriteEndTag(IStream* stream, const wchar_t* name, BOOL hasChildren);
    HRESULT WriteText(IStream* stream, const wchar_t* text);
    HRESULT WriteNewLine(IStream* stream);
    void Outdent();

private:
    friend class CHvXMLParserHandler;
    HRESULT AddLogEntry(DWORD kind, const wchar_t* text);
    HRESULT WriteRaw(IStream* stream, const wchar_t* text, int length);
    HRESULT WriteIndent(IStream* stream);

    int32_t m_bWideOutput;
    int32_t m_nIndent = 0;
    int32_t m_nVersionMajor = 0;
    int32_t m_nVersionMinor = 0;
    CHvErrorLog* m_pLog = nullptr;            // for the length of one parse
    const CHvXMLReader* m_pLocator = nullptr; // the reader, for the length of one parse
};
