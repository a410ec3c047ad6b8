// Typed XML nodes. A CHvXMLNode stands for one element: it has a name, knows its children, takes the
// element's attributes and text while a document is read (CHvXMLParser) and produces them again when a tree
// is written. The typed nodes hold one value of a fixed kind and convert it from and to element text. Other
// subsystems derive their own nodes from these classes, so the virtual operations below are a contract.
#pragma once

#include "hvcore/hvlist.h"
#include "rizu/hvlistex.h"
#include "rizu/hvxmlparser.h"

#include <new>

class CHvXMLNode {
public:
    static constexpr int kNameSize = 64; // characters including the terminating nul

    CHvXMLNode() = default;
    virtual ~CHvXMLNode() = default;
    CHvXMLNode(const CHvXMLNode&) = delete;
    CHvXMLNode& operator=(const CHvXMLNode&) = delete;

    // Nodes live in zero-filled blocks of the shared process heap, or inside their parent object.
    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);

    virtual int GetChildCount();
    virtual CHvXMLNode* GetChild(int index);
    // The child that takes an element of this name: the first child (GetChild order) whose name equals it
    // ignoring case. Derived nodes may create the child they return; they own it.
    virtual CHvXMLNode* FindChild(CHvXMLParser* parser, const HVXMLTEXT& name,
                                  const CHvXMLAttributes* attributes);
    // Clears the complete flag and reads the attributes. A failure makes the parser skip the element.
    virtual HRESULT OnStartElement(const CHvXMLAttributes* attributes);
    // Text of the element, possibly in several pieces. The base skips leading white space and hands the rest
    // to ParseValue; a value it rejects is reported and the node keeps its previous value. Always S_OK.
    virtual HRESULT OnText(CHvXMLParser* parser, const HVXMLTEXT& text, int depth);
    virtual HRESULT OnEndElement();
    virtual HRESULT ParseValue(const HVXMLTEXT& text);
    virtual HRESULT WriteValue(CHvXMLParser* parser, IStream* stream);
    // With attributes: reads them from the element being opened. With an output: appends them for writing.
    virtual HRESULT ExchangeAttributes(const CHvXMLAttributes* attributes, CHvString* output);

    // Copies at most 63 characters.
    void SetName(const wchar_t* name);
    void SetName(const HVXMLTEXT& name);
    const wchar_t* GetName() const { return m_szName; }
    // Set once the element was read to its end (or its text accepted).
    BOOL IsComplete() const { return m_fComplete != 0; }
    void SetComplete(BOOL complete) { m_fComplete = complete ? 1 : 0; }
    void ReportError(CHvXMLParser* parser, const wchar_t* text);
    // Writes this element and its subtree.
    HRESULT WriteTo(CHvXMLParser* parser, IStream* stream);

protected:
    wchar_t m_szName[kNameSize] = {};
    int32_t m_fComplete = 0;
};

class CHvXMLNode_String : public CHvXMLNode {
public:
    CHvXMLNode_String() = default;
    HRESULT OnStartElement(const CHvXMLAttributes* attributes) override;
    // Appends each piece, un-escaped (see HvXmlText_Unescape).
    HRESULT OnText(CHvXMLParser* parser, const HVXMLTEXT& text, int depth) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    const CHvString& GetValue() const { return m_value; }
    void SetValue(const wchar_t* text) { m_value = text ? text : L""; }

protected:
    CHvString m_value;
};

class CHvXMLNode_Bool : public CHvXMLNode {
public:
    explicit CHvXMLNode_Bool(int32_t value = 0) : m_value(value) {}
    // "true" or "false" (any case, the whole text), else the integer the text starts with.
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

protected:
    int32_t m_value;
};

class CHvXMLNode_Int : public CHvXMLNode {
public:
    explicit CHvXMLNode_Int(int32_t value = 0) : m_value(value) {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    int32_t GetValue() const { return m_value; }
    void SetValue(int32_t value) { m_value = value; }

protected:
    int32_t m_value;
};

class CHvXMLNode_Int64 : public CHvXMLNode {
public:
    explicit CHvXMLNode_Int64(int64_t value = 0) : m_value(value) {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    int64_t GetValue() const { return m_value; }
    void SetValue(int64_t value) { m_value = value; }

protected:
    int64_t m_value;
};

class CHvXMLNode_Double : public CHvXMLNode {
public:
    explicit CHvXMLNode_Double(double value = 0.0) : m_value(value) {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    // "%g": six significant digits.
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

protected:
    double m_value;
};

// Four floats c0..c3, written "%.3f, %.3f, %.3f, %.3f".
class CHvXMLNode_FColor : public CHvXMLNode {
public:
    CHvXMLNode_FColor() = default;
    CHvXMLNode_FColor(float c0, float c1, float c2, float c3) : m_value{c0, c1, c2, c3} {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    const float* GetValue() const { return m_value; }
    void SetValue(const float value[4]);

protected:
    float m_value[4] = {};
};

// x, y written "%d, %d".
class CHvXMLNode_Point : public CHvXMLNode {
public:
    CHvXMLNode_Point(int32_t x = 0, int32_t y = 0) : m_value{x, y} {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    const int32_t* GetValue() const { return m_value; }

protected:
    int32_t m_value[2];
};

// left, top, right, bottom written "%d, %d, %d, %d".
class CHvXMLNode_Rect : public CHvXMLNode {
public:
    CHvXMLNode_Rect(int32_t left = 0, int32_t top = 0, int32_t right = 0, int32_t bottom = 0)
        : m_value{left, top, right, bottom} {}
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    const int32_t* GetValue() const { return m_value; }

protected:
    int32_t m_value[4];
};

// A list of strings read by splitting the text at any of the separator characters (empty pieces dropped) and
// written joined by the first separator (not escaped). The node is itself the list of its items.
class CHvXMLNode_StringList : public CHvXMLNode, public CHvListEx<CHvString> {
public:
    CHvXMLNode_StringList(const wchar_t* separators, uint32_t flags);
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;

    // Flag bits: leading white space of each item is dropped; the text is checked but no items are kept.
    static constexpr uint32_t kSkipSpace = 0x2;
    static constexpr uint32_t kNoCollect = 0x4;

protected:
    CHvString m_separators;
    uint32_t m_flags;
};

// The same for 32-bit integers, written "%d" and read piece by piece as integer tokens.
class CHvXMLNode_IntList : public CHvXMLNode {
public:
    explicit CHvXMLNode_IntList(const wchar_t* separators);
    ~CHvXMLNode_IntList() override;
    HRESULT ParseValue(const HVXMLTEXT& text) override;
    HRESULT WriteValue(CHvXMLParser* parser, IStream* stream) override;
    int GetCount() const { return m_items.nItems; }
    int32_t GetAt(int index) const { return reinterpret_cast<const int32_t*>(m_items.pItems)[index]; }
    HRESULT Append(int32_t value);
    void RemoveAll();

protected:
    CHvString m_separators;
    tHVLIST m_items = {}; // int32 items (4 bytes each, so a core list of its own rather than a CHvListEx)
};
