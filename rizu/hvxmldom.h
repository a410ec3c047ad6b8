// Editing small XML files in place through the system's XML DOM (MSXML 3.0): load a document, find nodes by
// XPath, change values and attributes, add, insert, replace and remove nodes, and save. Documents and nodes
// travel in holders that keep a reference; an empty holder stands for no node. Nothing throws: failures are
// false or an empty holder.
#pragma once

#include <msxml2.h>
#include <oleauto.h>

#include <utility>

// A reference-holding pointer to a COM object.
template <class T> class CHvComHolder {
public:
    CHvComHolder() = default;
    CHvComHolder(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    CHvComHolder(const CHvComHolder& other) : CHvComHolder(other.m_p) {}
    CHvComHolder(CHvComHolder&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    CHvComHolder& operator=(CHvComHolder other) {
        std::swap(m_p, other.m_p);
        return *this;
    }
    ~CHvComHolder() { Clear(); }
    void Clear() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }
    // Takes a pointer that already carries its reference.
    void Attach(T* p) {
        Clear();
        m_p = p;
    }
    T** Out() {
        Clear();
        return &m_p;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

using HvXmlDocument = CHvComHolder<IXMLDOMDocument>;
using HvXmlNode = CHvComHolder<IXMLDOMNode>;

HvXmlDocument HvXmlDom_Create();
bool HvXmlDom_LoadFile(HvXmlDocument& document, const wchar_t* path);
bool HvXmlDom_LoadText(HvXmlDocument& document, const wchar_t* text);
bool HvXmlDom_Save(const HvXmlDocument& document, const wchar_t* path);
HvXmlNode HvXmlDom_AsNode(const HvXmlDocument& document);
HvXmlNode HvXmlDom_SelectNode(const HvXmlNode& node, const wchar_t* xpath);
bool HvXmlDom_SetNodeValue(const HvXmlNode& node, const wchar_t* xpath, const wchar_t* text);
bool HvXmlDom_SetAttribute(const HvXmlNode& element, const wchar_t* name, const wchar_t* value);
// The node's typed value (VT_EMPTY without a node); the caller clears it.
VARIANT HvXmlDom_GetNodeValue(const HvXmlNode& node);
HvXmlNode HvXmlDom_AppendElement(const HvXmlNode& node, const wchar_t* name);
HvXmlNode HvXmlDom_AppendChild(const HvXmlNode& node, const HvXmlNode& child);
HvXmlNode HvXmlDom_InsertBefore(const HvXmlNode& node, const HvXmlNode& child, const HvXmlNode& reference);
bool HvXmlDom_ReplaceNode(const HvXmlNode& context, const wchar_t* xpath, const HvXmlNode& replacement);
bool HvXmlDom_RemoveNode(const HvXmlNode& context, const wchar_t* xpath);
HvXmlNode HvXmlDom_AddComment(const HvXmlNode& node, const wchar_t* text);
HvXmlNode HvXmlDom_FirstChild(const HvXmlNode& node);
HvXmlNode HvXmlDom_Parent(const HvXmlNode& node);
HvXmlDocument HvXmlDom_OwnerDocument(const HvXmlNode& node);
// The node's name; empty without a node.
BSTR HvXmlDom_NodeName(const HvXmlNode& node);

// The same operations on the node an XPath selects; empty results when it selects nothing.
HvXmlNode HvXmlDom_AppendElementAt(const HvXmlNode& context, const wchar_t* xpath, const wchar_t* name);
HvXmlNode HvXmlDom_AppendDocumentAt(const HvXmlNode& context, const wchar_t* xpath, const HvXmlDocument& other);
HvXmlNode HvXmlDom_InsertBeforeAt(const HvXmlNode& context, const wchar_t* xpath, const HvXmlNode& child,
                                  const HvXmlNode& reference);
HvXmlNode HvXmlDom_AddCommentAt(const HvXmlNode& context, const wchar_t* xpath, const wchar_t* text);
VARIANT HvXmlDom_GetNodeValueAt(const HvXmlNode& context, const wchar_t* xpath);
