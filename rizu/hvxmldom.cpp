#include "rizu/hvxmldom.h"

namespace {

// {F5078F32-C551-11D3-89B9-0000F81FE221}
const CLSID kDomDocument30 = {0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

// A BSTR that frees itself.
class Bstr {
public:
    explicit Bstr(const wchar_t* text) : m_b(text ? SysAllocString(text) : nullptr) {}
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return m_b; }
    bool Ok() const { return m_b != nullptr; }

private:
    BSTR m_b;
};

VARIANT StringVariant(BSTR text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

HvXmlNode Query(IUnknown* unknown) {
    HvXmlNode node;
    if (unknown) unknown->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(node.Out()));
    return node;
}

} // namespace

HvXmlDocument HvXmlDom_Create() {
    HvXmlDocument document;
    if (FAILED(CoCreateInstance(kDomDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(document.Out()))))
        return {};
    document->put_async(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    return document;
}

bool HvXmlDom_LoadFile(HvXmlDocument& document, const wchar_t* path) {
    if (!document) document = HvXmlDom_Create();
    if (!document || !path) return false;
    Bstr name(path);
    if (!name.Ok()) return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = document->load(StringVariant(name.Get()), &ok);
    if (SUCCEEDED(hr) && ok == VARIANT_TRUE) return true;
    document.Clear(); // a document that did not load is not kept, so nothing saves it afterwards
    return false;
}

bool HvXmlDom_LoadText(HvXmlDocument& document, const wchar_t* text) {
    if (!document) document = HvXmlDom_Create();
    if (!document || !text) return false;
    Bstr xml(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    return xml.Ok() && SUCCEEDED(document->loadXML(xml.Get(), &ok)) && ok == VARIANT_TRUE;
}

bool HvXmlDom_Save(const HvXmlDocument& document, const wchar_t* path) {
    if (!document || !path) return false;
    Bstr name(path);
    return name.Ok() && SUCCEEDED(document->save(StringVariant(name.Get())));
}

HvXmlNode HvXmlDom_AsNode(const HvXmlDocument& document) {
    return Query(document.Get());
}

HvXmlNode HvXmlDom_SelectNode(const HvXmlNode& node, const wchar_t* xpath) {
    HvXmlNode found;
    Bstr query(xpath);
    if (!node || !query.Ok()) return found;
    if (node->selectSingleNode(query.Get(), found.Out()) != S_OK) found.Clear();
    return found;
}

bool HvXmlDom_SetNodeValue(const HvXmlNode& node, const wchar_t* xpath, const wchar_t* text) {
    HvXmlNode target = HvXmlDom_SelectNode(node, xpath);
    Bstr value(text ? text : L"");
    return target && value.Ok() && SUCCEEDED(target->put_text(value.Get()));
}

HvXmlDocument HvXmlDom_OwnerDocument(const HvXmlNode& node) {
    HvXmlDocument document;
    if (!node) return document;
    IXMLDOMDocument* owner = nullptr;
    if (SUCCEEDED(node->get_ownerDocument(&owner)) && owner) {
        document.Attach(owner);
    } else {
        // A document is its own owner.
        node->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document.Out()));
    }
    return document;
}

bool HvXmlDom_SetAttribute(const HvXmlNode& element, const wchar_t* name, const wchar_t* value) {
    HvXmlDocument document = HvXmlDom_OwnerDocument(element);
    if (!document) return false;
    Bstr attributeName(name);
    if (!attributeName.Ok()) return false;
    CHvComHolder<IXMLDOMAttribute> attribute;
    if (FAILED(document->createAttribute(attributeName.Get(), attribute.Out())) || !attribute) return false;
    Bstr text(value ? value : L"");
    if (!text.Ok() || FAILED(attribute->put_value(StringVariant(text.Get())))) return false;
    CHvComHolder<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(element->get_attributes(attributes.Out())) || !attributes) return false;
    HvXmlNode previous;
    return SUCCEEDED(attributes->setNamedItem(attribute.Get(), previous.Out()));
}

VARIANT HvXmlDom_GetNodeValue(const HvXmlNode& node) {
    VARIANT v;
    VariantInit(&v);
    if (node) node->get_nodeTypedValue(&v);
    return v;
}

HvXmlNode HvXmlDom_AppendChild(const HvXmlNode& node, const HvXmlNode& child) {
    HvXmlNode added;
    if (node && child && FAILED(node->appendChild(child.Get(), added.Out()))) added.Clear();
    return added;
}

HvXmlNode HvXmlDom_AppendElement(const HvXmlNode& node, const wchar_t* name) {
    HvXmlDocument document = HvXmlDom_OwnerDocument(node);
    Bstr tag(name);
    if (!document || !tag.Ok()) return {};
    CHvComHolder<IXMLDOMElement> element;
    if (FAILED(document->createElement(tag.Get(), element.Out())) || !element) return {};
    return HvXmlDom_AppendChild(node, Query(element.Get()));
}

HvXmlNode HvXmlDom_InsertBefore(const HvXmlNode& node, const HvXmlNode& child, const HvXmlNode& reference) {
    if (!reference) return HvXmlDom_AppendChild(node, child);
    HvXmlNode added;
    if (!node || !child) return added;
    VARIANT where;
    VariantInit(&where);
    where.vt = VT_UNKNOWN;
    where.punkVal = reference.Get();
    if (FAILED(node->insertBefore(child.Get(), where, added.Out()))) added.Clear();
    return added;
}

bool HvXmlDom_ReplaceNode(const HvXmlNode& context, const wchar_t* xpath, const HvXmlNode& replacement) {
    HvXmlNode old = HvXmlDom_SelectNode(context, xpath);
    HvXmlNode parent = HvXmlDom_Parent(old);
    HvXmlNode removed;
    return parent && replacement && SUCCEEDED(parent->replaceChild(replacement.Get(), old.Get(), removed.Out()));
}

bool HvXmlDom_RemoveNode(const HvXmlNode& context, const wchar_t* xpath) {
    HvXmlNode old = HvXmlDom_SelectNode(context, xpath);
    HvXmlNode parent = HvXmlDom_Parent(old);
    HvXmlNode removed;
    return parent && SUCCEEDED(parent->removeChild(old.Get(), removed.Out()));
}

HvXmlNode HvXmlDom_AddComment(const HvXmlNode& node, const wchar_t* text) {
    HvXmlDocument document = HvXmlDom_OwnerDocument(node);
    Bstr data(text ? text : L"");
    if (!document || !data.Ok()) return {};
    CHvComHolder<IXMLDOMComment> comment;
    if (FAILED(document->createComment(data.Get(), comment.Out())) || !comment) return {};
    return HvXmlDom_InsertBefore(node, Query(comment.Get()), HvXmlDom_FirstChild(node));
}

HvXmlNode HvXmlDom_FirstChild(const HvXmlNode& node) {
    HvXmlNode child;
    if (node && node->get_firstChild(child.Out()) != S_OK) child.Clear();
    return child;
}

HvXmlNode HvXmlDom_Parent(const HvXmlNode& node) {
    HvXmlNode parent;
    if (node && node->get_parentNode(parent.Out()) != S_OK) parent.Clear();
    return parent;
}

BSTR HvXmlDom_NodeName(const HvXmlNode& node) {
    BSTR name = nullptr;
    if (node) node->get_nodeName(&name);
    return name;
}

HvXmlNode HvXmlDom_AppendElementAt(const HvXmlNode& context, const wchar_t* xpath, const wchar_t* name) {
    HvXmlNode target = HvXmlDom_SelectNode(context, xpath);
    return target ? HvXmlDom_AppendElement(target, name) : HvXmlNode();
}

HvXmlNode HvXmlDom_AppendDocumentAt(const HvXmlNode& context, const wchar_t* xpath, const HvXmlDocument& other) {
    HvXmlNode target = HvXmlDom_SelectNode(context, xpath);
    if (!target || !other) return {};
    CHvComHolder<IXMLDOMElement> root;
    if (FAILED(other->get_documentElement(root.Out())) || !root) return {};
    return HvXmlDom_AppendChild(target, Query(root.Get()));
}

HvXmlNode HvXmlDom_InsertBeforeAt(const HvXmlNode& context, const wchar_t* xpath, const HvXmlNode& child,
                                  const HvXmlNode& reference) {
    HvXmlNode target = HvXmlDom_SelectNode(context, xpath);
    return target ? HvXmlDom_InsertBefore(target, child, reference) : HvXmlNode();
}

HvXmlNode HvXmlDom_AddCommentAt(const HvXmlNode& context, const wchar_t* xpath, const wchar_t* text) {
    HvXmlNode target = HvXmlDom_SelectNode(context, xpath);
    return target ? HvXmlDom_AddComment(target, text) : HvXmlNode();
}

VARIANT HvXmlDom_GetNodeValueAt(const HvXmlNode& context, const wchar_t* xpath) {
    return HvXmlDom_GetNodeValue(HvXmlDom_SelectNode(context, xpath));
}
