// Filling a node tree from a document the core library holds in memory, instead of from a stream of events.
#include "rizu/hvxmlnode.h"
#include "rizu/hvxmlparser.h"
#include "rizu/hvstring.h"

#include "hvcore/hvresult.h"

HRESULT CHvXMLParser::BuildFromDocument(CHvXML_Document* document, CHvXMLNode* node, HVXMLELEMENT element) {
    if (!document || !node) return E_INVALIDARG;
    HVXMLCONTENT item;
    HVXMLFIND find = nullptr;
    HRESULT result = S_OK;
    HRESULT hr = document->FindContentFirst(element, &item, &find);
    if (FAILED(hr)) return hr;
    while (hr == S_OK) {
        if (item.eKind == HVXMLCONTENT_TEXT) {
            if (node->ParseValue(HvXmlText_Make(item.pszText)) == S_OK) node->SetComplete(TRUE);
        } else if (item.eKind == HVXMLCONTENT_ELEMENT) {
            if (CHvXMLNode* child = node->FindChild(this, HvXmlText_Make(item.pszName), nullptr))
                result = BuildFromDocument(document, child, item.hElement);
        }
        hr = document->FindContentNext(find, &item);
    }
    document->FindContentClose(find);
    return result;
}

HRESULT CHvXMLParser::ReadDocumentVersion(CHvXML_Document* document, CHvString* rootName, int32_t* major,
                                          int32_t* minor) {
    if (!document || !rootName || !major || !minor) return E_INVALIDARG;
    HVXMLCONTENT item;
    HVXMLFIND find = nullptr;
    if (document->FindContentFirst(nullptr, &item, &find) != S_OK) return HV_E_MALFORMED;
    HRESULT hr = HV_E_MALFORMED;
    if (item.eKind == HVXMLCONTENT_ELEMENT) {
        *rootName = item.pszName;
        wchar_t version[260];
        if (document->GetAttributeString(item.hElement, L"version", version, 260) == S_OK &&
            SUCCEEDED(HvXmlText_ToVersion(HvXmlText_Make(version), major, minor)))
            hr = S_OK;
    }
    document->FindContentClose(find);
    return hr;
}
