#include "rizu/hvxmlnode.h"

#include "hvcore/hvmem.h"

#include <cwchar>
#include <new>
#include <type_traits>

namespace {

bool IsSeparator(const CHvString& separators, wchar_t c) {
    return separators.Find(c) >= 0;
}

// Reads up to count numbers (integers with a comma ending each, or doubles), each preceded by white space and
// at most one comma. All values are written only when every one was read.
template <typename T> HRESULT ReadNumbers(const HVXMLTEXT& text, T* values, int count) {
    T read[4];
    HVXMLTEXT rest = text;
    for (int i = 0; i < count; ++i) {
        rest = HvXmlText_SkipSpace(rest);
        if (!HvXmlText_IsEmpty(rest) && rest.pText[0] == L',') rest = HvXmlText_Mid(rest, 1);
        HVXMLTEXT end;
        if constexpr (std::is_floating_point_v<T>)
            read[i] = static_cast<T>(HvXmlText_ParseDouble(rest, 0, &end));
        else
            read[i] = HvXmlText_ParseInt(rest, HVXMLNUM_COMMA_ENDS, &end);
        if (end.pText == rest.pText) return HV_E_MALFORMED;
        rest = end;
    }
    for (int i = 0; i < count; ++i) values[i] = read[i];
    return S_OK;
}

HRESULT WriteFormatted(CHvXMLParser* parser, IStream* stream, const CHvString& text) {
    return parser ? parser->WriteText(stream, text) : E_INVALIDARG;
}

} // namespace

void* CHvXMLNode::operator new(size_t bytes) {
    void* block = HvMem_AllocZ(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void* CHvXMLNode::operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return HvMem_AllocZ(bytes);
}

void CHvXMLNode::operator delete(void* block) {
    HvMem_Free(block);
}

int CHvXMLNode::GetChildCount() {
    return 0;
}

CHvXMLNode* CHvXMLNode::GetChild(int) {
    return nullptr;
}

CHvXMLNode* CHvXMLNode::FindChild(CHvXMLParser*, const HVXMLTEXT& name, const CHvXMLAttributes*) {
    int count = GetChildCount();
    for (int i = 0; i < count; ++i) {
        CHvXMLNode* child = GetChild(i);
        if (child && HvXmlText_CompareNoCase(name, child->m_szName) == 0) return child;
    }
    return nullptr;
}

HRESULT CHvXMLNode::OnStartElement(const CHvXMLAttributes* attributes) {
    m_fComplete = 0;
    return ExchangeAttributes(attributes, nullptr);
}

HRESULT CHvXMLNode::OnText(CHvXMLParser* parser, const HVXMLTEXT& text, int) {
    HVXMLTEXT rest = HvXmlText_SkipSpace(text);
    if (HvXmlText_IsEmpty(rest)) return S_OK;
    if (SUCCEEDED(ParseValue(rest)) || !parser || !parser->HasLog()) return S_OK;
    wchar_t value[2601];
    HvXmlText_CopyTo(rest, value, 2601);
    CHvString message;
    message.Format(2700, L"Unexpected value for <%s> node: '%s'", m_szName, value);
    ReportError(parser, message);
    return S_OK;
}

HRESULT CHvXMLNode::OnEndElement() {
    m_fComplete = 1;
    return S_OK;
}

HRESULT CHvXMLNode::ParseValue(const HVXMLTEXT&) {
    return E_NOTIMPL;
}

HRESULT CHvXMLNode::WriteValue(CHvXMLParser*, IStream*) {
    return E_NOTIMPL;
}

HRESULT CHvXMLNode::ExchangeAttributes(const CHvXMLAttributes*, CHvString*) {
    return S_OK;
}

void CHvXMLNode::SetName(const wchar_t* name) {
    HvXmlText_CopyTo(HvXmlText_Make(name), m_szName, kNameSize);
}

void CHvXMLNode::SetName(const HVXMLTEXT& name) {
    HvXmlText_CopyTo(name, m_szName, kNameSize);
}

void CHvXMLNode::ReportError(CHvXMLParser* parser, const wchar_t* text) {
    if (parser) parser->ReportError(text);
}

HRESULT CHvXMLNode::WriteTo(CHvXMLParser* parser, IStream* stream) {
    if (!parser) return E_INVALIDARG;
    CHvString attributes;
    HRESULT hr = ExchangeAttributes(nullptr, &attributes);
    if (FAILED(hr)) return hr;
    hr = parser->WriteStartTag(stream, m_szName, attributes);
    if (FAILED(hr)) return hr;
    int count = GetChildCount();
    bool hasChildren = count >= 1;
    if (!hasChildren) {
        hr = WriteValue(parser, stream);
        if (FAILED(hr)) return hr;
    } else {
        hr = parser->WriteNewLine(stream);
        if (FAILED(hr)) return hr;
        for (int i = 0; i < count; ++i) {
            CHvXMLNode* child = GetChild(i);
            if (!child) continue;
            hr = child->WriteTo(parser, stream);
            if (FAILED(hr)) return hr;
        }
        parser->Outdent();
    }
    return parser->WriteEndTag(stream, m_szName, hasChildren);
}

// String

HRESULT CHvXMLNode_String::OnStartElement(const CHvXMLAttributes* attributes) {
    HRESULT hr = CHvXMLNode::OnStartElement(attributes);
    m_value.Empty();
    return hr;
}

HRESULT CHvXMLNode_String::OnText(CHvXMLParser*, const HVXMLTEXT& text, int) {
    m_value += HvXmlText_Unescape(text);
    return S_OK;
}

HRESULT CHvXMLNode_String::WriteValue(CHvXMLParser* parser, IStream* stream) {
    return WriteFormatted(parser, stream, HvXml_Escape(m_value));
}

// Bool

HRESULT CHvXMLNode_Bool::ParseValue(const HVXMLTEXT& text) {
    if (HvXmlText_CompareNoCase(text, L"false") == 0) {
        m_value = 0;
        return S_OK;
    }
    if (HvXmlText_CompareNoCase(text, L"true") == 0) {
        m_value = 1;
        return S_OK;
    }
    HVXMLTEXT end;
    int32_t v = HvXmlText_ParseInt(text, 0, &end);
    if (end.pText == text.pText) return HV_E_MALFORMED;
    m_value = v;
    return S_OK;
}

HRESULT CHvXMLNode_Bool::WriteValue(CHvXMLParser* parser, IStream* stream) {
    return WriteFormatted(parser, stream, CHvString(m_value ? L"TRUE" : L"FALSE"));
}

// Int, Int64, Double

HRESULT CHvXMLNode_Int::ParseValue(const HVXMLTEXT& text) {
    return HvXmlText_ToInt(text, &m_value);
}

HRESULT CHvXMLNode_Int::WriteValue(CHvXMLParser* parser, IStream* stream) {
    return WriteFormatted(parser, stream, HvXml_FormatInt(m_value));
}

HRESULT CHvXMLNode_Int64::ParseValue(const HVXMLTEXT& text) {
    return HvXmlText_ToInt64(text, &m_value);
}

HRESULT CHvXMLNode_Int64::WriteValue(CHvXMLParser* parser, IStream* stream) {
    return WriteFormatted(parser, stream, HvXml_FormatInt64(m_value));
}

HRESULT CHvXMLNode_Double::ParseValue(const HVXMLTEXT& text) {
    return HvXmlText_ToDouble(text, &m_value);
}

HRESULT CHvXMLNode_Double::WriteValue(CHvXMLParser* parser, IStream* stream) {
    return WriteFormatted(parser, stream, HvXml_FormatDouble(m_value));
}

// FColor, Point, Rect

void CHvXMLNode_FColor::SetValue(const float value[4]) {
    for (int i = 0; i < 4; ++i) m_value[i] = value[i];
}

HRESULT CHvXMLNode_FColor::ParseValue(const HVXMLTEXT& text) {
    return ReadNumbers<float>(text, m_value, 4);
}

HRESULT CHvXMLNode_FColor::WriteValue(CHvXMLParser* parser, IStream* stream) {
    CHvString s;
    s.Format(200, L"%.3f, %.3f, %.3f, %.3f", m_value[0], m_value[1], m_value[2], m_value[3]);
    return WriteFormatted(parser, stream, s);
}

HRESULT CHvXMLNode_Point::ParseValue(const HVXMLTEXT& text) {
    return ReadNumbers<int32_t>(text, m_value, 2);
}

HRESULT CHvXMLNode_Point::WriteValue(CHvXMLParser* parser, IStream* stream) {
    CHvString s;
    s.Format(40, L"%d, %d", m_value[0], m_value[1]);
    return WriteFormatted(parser, stream, s);
}

HRESULT CHvXMLNode_Rect::ParseValue(const HVXMLTEXT& text) {
    return ReadNumbers<int32_t>(text, m_value, 4);
}

HRESULT CHvXMLNode_Rect::WriteValue(CHvXMLParser* parser, IStream* stream) {
    CHvString s;
    s.Format(80, L"%d, %d, %d, %d", m_value[0], m_value[1], m_value[2], m_value[3]);
    return WriteFormatted(parser, stream, s);
}

// StringList

CHvXMLNode_StringList::CHvXMLNode_StringList(const wchar_t* separators, uint32_t flags)
    : m_separators(separators ? separators : L""), m_flags(flags) {}

HRESULT CHvXMLNode_StringList::ParseValue(const HVXMLTEXT& text) {
    RemoveAll();
    int length = HvXmlText_Length(text);
    const wchar_t* p = text.pText;
    int start = 0;
    while (start < length) {
        int stop = start;
        while (stop < length && !IsSeparator(m_separators, p[stop])) ++stop;
        int first = start;
        if (m_flags & kSkipSpace)
            while (first < stop && iswspace(p[first])) ++first;
        if (stop > first && !(m_flags & kNoCollect)) {
            HRESULT hr = Append(CHvString(p + first, stop - first));
            if (FAILED(hr)) return hr;
        }
        start = stop + 1;
    }
    return S_OK;
}

HRESULT CHvXMLNode_StringList::WriteValue(CHvXMLParser* parser, IStream* stream) {
    if (m_separators.IsEmpty()) return E_UNEXPECTED;
    CHvString joined;
    for (int i = 0; i < GetCount(); ++i) {
        if (i) joined.AppendChar(m_separators[0]);
        joined += *GetAt(i);
    }
    return WriteFormatted(parser, stream, joined);
}

// IntList

CHvXMLNode_IntList::CHvXMLNode_IntList(const wchar_t* separators)
    : m_separators(separators ? separators : L"") {}

CHvXMLNode_IntList::~CHvXMLNode_IntList() {
    RemoveAll();
}

HRESULT CHvXMLNode_IntList::Append(int32_t value) {
    if (!HvList_IsListFast(&m_items)) {
        HRESULT hr = HvList_CreateExZ(&m_items, sizeof(int32_t), 10, 10, 0x4000000C, nullptr, 0, nullptr);
        if (FAILED(hr)) return hr;
    }
    return HvList_InsertList(&m_items, -1, &value, 1);
}

void CHvXMLNode_IntList::RemoveAll() {
    if (HvList_IsListFast(&m_items)) HvList_Destroy(&m_items);
    m_items = tHVLIST{};
}

HRESULT CHvXMLNode_IntList::ParseValue(const HVXMLTEXT& text) {
    RemoveAll();
    int length = HvXmlText_Length(text);
    const wchar_t* p = text.pText;
    int start = 0;
    while (start < length) {
        int stop = start;
        while (stop < length && !IsSeparator(m_separators, p[stop])) ++stop;
        if (stop > start) {
            wchar_t token[HVXMLNUM_TOKEN_SIZE];
            HvXmlText_ExtractNumber(HVXMLTEXT{p + start, stop - start}, token, HVXMLNUM_TOKEN_SIZE, 0);
            HRESULT hr = Append(static_cast<int32_t>(wcstol(token, nullptr, 10)));
            if (FAILED(hr)) return hr;
        }
        start = stop + 1;
    }
    return S_OK;
}

HRESULT CHvXMLNode_IntList::WriteValue(CHvXMLParser* parser, IStream* stream) {
    if (m_separators.IsEmpty()) return E_UNEXPECTED;
    CHvString joined;
    for (int i = 0; i < GetCount(); ++i) {
        if (i) joined.AppendChar(m_separators[0]);
        joined += HvXml_FormatInt(GetAt(i));
    }
    return WriteFormatted(parser, stream, joined);
}
