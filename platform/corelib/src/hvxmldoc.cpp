#include "hvcore/hvxmldoc.h"
#include "hvcore/hvresult.h"

#include <msxml2.h>
#include <objbase.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <vector>

namespace hvxmldoc {

// {F5078F32-C551-11D3-89B9-0000F81FE221}
const CLSID kDomDocument30 = {0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

using Elements = std::vector<IXMLDOMNode*>;

struct Find {
    Elements* elements;
    IXMLDOMNodeList* list;
    long index;
    long count;
    IXMLDOMNode* current; // the item handed out last, kept until the next call
    BSTR name;
    BSTR text;
};

void ReleaseCurrent(Find* f) {
    if (f->current) f->current->Release();
    SysFreeString(f->name);
    SysFreeString(f->text);
    f->current = nullptr;
    f->name = nullptr;
    f->text = nullptr;
}

IXMLDOMDocument* Doc(void* p) {
    return static_cast<IXMLDOMDocument*>(p);
}

// Hands out the next element or text child; comments, processing instructions and the like are passed over.
HRESULT Advance(Find* f, HVXMLCONTENT* item) {
    ReleaseCurrent(f);
    *item = {};
    while (f->index < f->count) {
        IXMLDOMNode* node = nullptr;
        if (FAILED(f->list->get_item(f->index++, &node)) || !node) continue;
        DOMNodeType type = NODE_INVALID;
        node->get_nodeType(&type);
        if (type == NODE_ELEMENT) {
            try {
                f->elements->push_back(node);
            } catch (const std::bad_alloc&) {
                node->Release();
                return E_OUTOFMEMORY;
            }
            node->AddRef();
            f->current = node;
            if (FAILED(node->get_baseName(&f->name)) || !f->name) node->get_nodeName(&f->name);
            item->eKind = HVXMLCONTENT_ELEMENT;
            item->hElement = reinterpret_cast<HVXMLELEMENT>(node);
            item->pszName = f->name ? f->name : L"";
            return S_OK;
        }
        if (type == NODE_TEXT || type == NODE_CDATA_SECTION) {
            f->current = node;
            node->get_text(&f->text);
            item->eKind = HVXMLCONTENT_TEXT;
            item->pszText = f->text ? f->text : L"";
            return S_OK;
        }
        node->Release();
    }
    return S_FALSE;
}

} // namespace hvxmldoc

CHvXML_Document::CHvXML_Document() : m_document(nullptr), m_elements(nullptr), m_errorLine(0), m_errorText{} {}

CHvXML_Document::~CHvXML_Document() {
    Close();
}

void CHvXML_Document::Close() {
    if (auto* elements = static_cast<hvxmldoc::Elements*>(m_elements)) {
        for (IXMLDOMNode* node : *elements) node->Release();
        delete elements;
    }
    m_elements = nullptr;
    if (m_document) hvxmldoc::Doc(m_document)->Release();
    m_document = nullptr;
}

HRESULT CHvXML_Document::LoadFile(const wchar_t* path) {
    Close();
    if (!path) return E_INVALIDARG;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return HV_E_OPENFILE;
    LARGE_INTEGER size = {};
    HRESULT hr = S_OK;
    if (!GetFileSizeEx(file, &size))
        hr = HV_E_READ;
    else if (size.QuadPart <= 0 || size.QuadPart >= 0xFFFFFFFFll)
        hr = HV_E_MALFORMED;
    void* bytes = nullptr;
    if (SUCCEEDED(hr)) {
        bytes = HeapAlloc(GetProcessHeap(), 0, static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!bytes)
            hr = E_OUTOFMEMORY;
        else if (!ReadFile(file, bytes, static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
                 read != static_cast<DWORD>(size.QuadPart))
            hr = HV_E_READ;
    }
    CloseHandle(file);
    if (SUCCEEDED(hr)) hr = LoadMemory(bytes, static_cast<size_t>(size.QuadPart));
    if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
    return hr;
}

HRESULT CHvXML_Document::LoadMemory(const void* data, size_t size) {
    Close();
    m_errorLine = 0;
    m_errorText[0] = 0;
    if (!data && size) return E_INVALIDARG;
    if (!size || size >= 0xFFFFFFFFu) return HV_E_MALFORMED;
    IXMLDOMDocument* document = nullptr;
    HRESULT hr = CoCreateInstance(hvxmldoc::kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                  reinterpret_cast<void**>(&document));
    if (FAILED(hr)) return hr;
    document->put_async(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    // The bytes go in as a stream, so the document's own encoding declaration decides how they read.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    IStream* stream = nullptr;
    if (block) {
        std::memcpy(GlobalLock(block), data, size);
        GlobalUnlock(block);
        if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) GlobalFree(block);
    }
    if (!stream) {
        document->Release();
        return E_OUTOFMEMORY;
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream;
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = document->load(source, &ok);
    stream->Release();
    IXMLDOMElement* root = nullptr;
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE && SUCCEEDED(document->get_documentElement(&root)) && root) {
        root->Release();
        m_document = document;
        return S_OK;
    }
    IXMLDOMParseError* error = nullptr;
    if (SUCCEEDED(document->get_parseError(&error)) && error) {
        long line = 0;
        error->get_line(&line);
        m_errorLine = static_cast<int>(line);
        BSTR reason = nullptr;
        if (SUCCEEDED(error->get_reason(&reason)) && reason) {
            std::wcsncpy(m_errorText, reason, 259);
            m_errorText[259] = 0;
            SysFreeString(reason);
        }
        error->Release();
    }
    document->Release();
    return HV_E_MALFORMED;
}

HRESULT CHvXML_Document::FindContentFirst(HVXMLELEMENT element, HVXMLCONTENT* item, HVXMLFIND* find) {
    if (!item || !find) return E_POINTER;
    *find = nullptr;
    *item = {};
    if (!m_document) return E_UNEXPECTED;
    if (!m_elements) m_elements = new (std::nothrow) hvxmldoc::Elements;
    if (!m_elements) return E_OUTOFMEMORY;
    IXMLDOMNode* parent = element ? reinterpret_cast<IXMLDOMNode*>(element) : nullptr;
    IXMLDOMNodeList* list = nullptr;
    const HRESULT hr = parent ? parent->get_childNodes(&list) : hvxmldoc::Doc(m_document)->get_childNodes(&list);
    if (FAILED(hr) || !list) return FAILED(hr) ? hr : S_FALSE;
    auto* f = new (std::nothrow) hvxmldoc::Find{static_cast<hvxmldoc::Elements*>(m_elements), list, 0, 0, nullptr, nullptr, nullptr};
    if (!f) {
        list->Release();
        return E_OUTOFMEMORY;
    }
    list->get_length(&f->count);
    const HRESULT first = hvxmldoc::Advance(f, item);
    if (first != S_OK) {
        FindContentClose(reinterpret_cast<HVXMLFIND>(f));
        return first;
    }
    *find = reinterpret_cast<HVXMLFIND>(f);
    return S_OK;
}

HRESULT CHvXML_Document::FindContentNext(HVXMLFIND find, HVXMLCONTENT* item) {
    if (!find || !item) return E_POINTER;
    return hvxmldoc::Advance(reinterpret_cast<hvxmldoc::Find*>(find), item);
}

void CHvXML_Document::FindContentClose(HVXMLFIND find) {
    if (!find) return;
    auto* f = reinterpret_cast<hvxmldoc::Find*>(find);
    hvxmldoc::ReleaseCurrent(f);
    f->list->Release();
    delete f;
}

HRESULT CHvXML_Document::GetAttributeString(HVXMLELEMENT element, const wchar_t* name, wchar_t* buffer, int size) {
    if (!element || !name || !buffer || size <= 0) return E_INVALIDARG;
    buffer[0] = 0;
    IXMLDOMElement* e = nullptr;
    if (FAILED(reinterpret_cast<IXMLDOMNode*>(element)->QueryInterface(IID_IXMLDOMElement,
                                                                       reinterpret_cast<void**>(&e))))
        return E_INVALIDARG;
    BSTR attribute = SysAllocString(name);
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = attribute ? e->getAttribute(attribute, &value) : E_OUTOFMEMORY;
    SysFreeString(attribute);
    e->Release();
    if (hr == S_OK && value.vt == VT_BSTR && value.bstrVal) {
        std::wcsncpy(buffer, value.bstrVal, static_cast<size_t>(size - 1));
        buffer[size - 1] = 0;
    } else if (SUCCEEDED(hr)) {
        hr = S_FALSE;
    }
    VariantClear(&value);
    return hr;
}
