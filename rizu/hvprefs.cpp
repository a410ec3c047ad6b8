#include "rizu/hvprefs.h"

#include "hvcore/hvmem.h"

#include <cstring>
#include <cwchar>

namespace {

IHvPrefsHost* g_host = nullptr;
UINT g_changeMessage = 0;

const wchar_t kChangeMessageName[] = L"WM_PREFCHANGE_1C6E1E01-7E15-11d6-8183-00B0D0494062";

// Owns a value object made by a creator.
class TypeHolder {
public:
    explicit TypeHolder(CHvType* type) : m_type(type) {}
    ~TypeHolder() { delete m_type; }
    TypeHolder(const TypeHolder&) = delete;
    TypeHolder& operator=(const TypeHolder&) = delete;
    CHvType* operator->() const { return m_type; }
    explicit operator bool() const { return m_type != nullptr; }

private:
    CHvType* m_type;
};

int CompareNames(const wchar_t* a, const wchar_t* b) {
    return HvXmlText_CompareNoCase(HvXmlText_Make(a), b);
}

// A preference's value from its PREF node, into its place in the block. False when the node has no usable
// value of the kind.
bool CopyFromNode(CHvPrefsXmlBase* pref, HVPREFKIND kind, uint8_t* field, int size) {
    if (!pref->HasValue()) return false;
    CHvXMLNode* node = pref->GetValueNode();
    switch (kind) {
        case HVPREFKIND_INT32:
        case HVPREFKIND_BOOL: {
            if (size != 4) return false;
            int32_t v = kind == HVPREFKIND_BOOL ? static_cast<CHvXMLNode_Bool*>(node)->GetValue()
                                                : static_cast<CHvXMLNode_Int*>(node)->GetValue();
            memcpy(field, &v, 4);
            return true;
        }
        case HVPREFKIND_INT64: {
            if (size != 8) return false;
            int64_t v = static_cast<CHvXMLNode_Int64*>(node)->GetValue();
            memcpy(field, &v, 8);
            return true;
        }
        case HVPREFKIND_DOUBLE: {
            if (size != 8) return false;
            double v = static_cast<CHvXMLNode_Double*>(node)->GetValue();
            memcpy(field, &v, 8);
            return true;
        }
        case HVPREFKIND_STRING: {
            int room = size / 2;
            if (room < 1) return false;
            const CHvString& text = static_cast<CHvXMLNode_String*>(node)->GetValue();
            int n = text.GetLength() < room - 1 ? text.GetLength() : room - 1;
            auto* out = reinterpret_cast<wchar_t*>(field);
            wmemcpy(out, text, n);
            out[n] = 0;
            return true;
        }
        case HVPREFKIND_COLOR: {
            if (size != 16) return false;
            const float* file = static_cast<CHvXMLNode_FColor*>(node)->GetValue();
            float m[4] = {file[2], file[1], file[0], file[3]}; // the file holds m2, m1, m0, m3
            memcpy(field, m, 16);
            return true;
        }
        default:
            return false;
    }
}

// Whether the current value differs from the default. Doubles and colours compare by value, so a NaN always
// counts as different.
bool Differs(HVPREFKIND kind, const uint8_t* current, const uint8_t* def, int size) {
    switch (kind) {
        case HVPREFKIND_INT32:
        case HVPREFKIND_BOOL:
            return size == 4 && memcmp(current, def, 4) != 0;
        case HVPREFKIND_INT64:
            return size == 8 && memcmp(current, def, 8) != 0;
        case HVPREFKIND_DOUBLE: {
            if (size != 8) return false;
            double a, b;
            memcpy(&a, current, 8);
            memcpy(&b, def, 8);
            return !(a == b);
        }
        case HVPREFKIND_STRING: {
            int room = size / 2 - 1;
            if (room < 0) return false;
            return wcsncmp(reinterpret_cast<const wchar_t*>(current), reinterpret_cast<const wchar_t*>(def),
                           room) != 0;
        }
        case HVPREFKIND_COLOR: {
            if (size != 16) return false;
            float a[4], b[4];
            memcpy(a, current, 16);
            memcpy(b, def, 16);
            for (int i = 0; i < 4; ++i)
                if (!(a[i] == b[i])) return true;
            return false;
        }
        default:
            return false;
    }
}

// The PREF node for a value, or null when memory is short.
CHvPrefsXmlBase* MakeNode(HVPREFKIND kind, const uint8_t* value, int size) {
    switch (kind) {
        case HVPREFKIND_INT32: {
            auto* n = new (std::nothrow) CHvPrefsXmlInt;
            if (n) n->m_value.SetValue(*reinterpret_cast<const int32_t*>(value));
            return n;
        }
        case HVPREFKIND_BOOL: {
            auto* n = new (std::nothrow) CHvPrefsXmlBool;
            if (n) n->m_value.SetValue(*reinterpret_cast<const int32_t*>(value));
            return n;
        }
        case HVPREFKIND_INT64: {
            auto* n = new (std::nothrow) CHvPrefsXmlInt64;
            if (n) n->m_value.SetValue(*reinterpret_cast<const int64_t*>(value));
            return n;
        }
        case HVPREFKIND_DOUBLE: {
            auto* n = new (std::nothrow) CHvPrefsXmlDouble;
            if (n) n->m_value.SetValue(*reinterpret_cast<const double*>(value));
            return n;
        }
        case HVPREFKIND_STRING: {
            auto* n = new (std::nothrow) CHvPrefsXmlString;
            if (n)
                n->m_value.SetValue(
                    CHvString(reinterpret_cast<const wchar_t*>(value),
                              static_cast<int>(wcsnlen(reinterpret_cast<const wchar_t*>(value),
                                                       size / 2 > 0 ? size / 2 - 1 : 0))));
            return n;
        }
        case HVPREFKIND_COLOR: {
            auto* n = new (std::nothrow) CHvPrefsXmlFColor;
            if (n) {
                const float* m = reinterpret_cast<const float*>(value);
                float file[4] = {m[2], m[1], m[0], m[3]};
                n->m_value.SetValue(file);
            }
            return n;
        }
        default:
            return nullptr;
    }
}

BOOL CALLBACK NotifyWindow(HWND window, LPARAM context) {
    auto* change = reinterpret_cast<HVPREFCHANGE*>(context);
    if (window == change->hwndMain || GetWindow(window, GW_OWNER) == change->hwndMain)
        SendMessageW(window, HvPrefs_GetChangeMessage(), static_cast<WPARAM>(change->pPrefs->GetSetId()),
                     reinterpret_cast<LPARAM>(change));
    return TRUE;
}

} // namespace

void HvPrefs_SetHost(IHvPrefsHost* host) {
    g_host = host;
}

IHvPrefsHost* HvPrefs_GetHost() {
    return g_host;
}

UINT HvPrefs_GetChangeMessage() {
    if (!g_changeMessage) g_changeMessage = RegisterWindowMessageW(kChangeMessageName);
    return g_changeMessage;
}

const wchar_t* HvPrefs_TypeText(HVPREFKIND kind) {
    switch (kind) {
        case HVPREFKIND_INT32:
            return L"Int32";
        case HVPREFKIND_INT64:
            return L"Int64";
        case HVPREFKIND_DOUBLE:
            return L"Double";
        case HVPREFKIND_STRING:
            return L"String";
        case HVPREFKIND_COLOR:
            return L"Color";
        case HVPREFKIND_BOOL:
            return L"Bool";
        default:
            return nullptr;
    }
}

HVPREFKIND HvPrefs_KindOf(const GUID& kind) {
    if (IsEqualGUID(kind, HVTYPE_KIND_INT32)) return HVPREFKIND_INT32;
    if (IsEqualGUID(kind, HVTYPE_KIND_INT64)) return HVPREFKIND_INT64;
    if (IsEqualGUID(kind, HVTYPE_KIND_DOUBLE)) return HVPREFKIND_DOUBLE;
    if (IsEqualGUID(kind, HVTYPE_KIND_STRING)) return HVPREFKIND_STRING;
    if (IsEqualGUID(kind, HVTYPE_KIND_COLOR)) return HVPREFKIND_COLOR;
    if (IsEqualGUID(kind, HVTYPE_KIND_BOOL)) return HVPREFKIND_BOOL;
    return HVPREFKIND_NONE;
}

// XML nodes

CHvPrefsXmlBase::CHvPrefsXmlBase() {
    m_version.SetName(L"VERSION");
}

CHvXMLNode* CHvPrefsXmlBase::GetChild(int index) {
    return index == 0 ? &m_version : nullptr;
}

HRESULT CHvPrefsXmlBase::ExchangeAttributes(const CHvXMLAttributes* attributes, CHvString* output) {
    HvXmlAttr_ExchangeString(attributes, output, &m_name, L"name", L"");
    HvXmlAttr_ExchangeString(attributes, output, &m_type, L"type", L"");
    return S_OK;
}

CHvPrefsXmlList::~CHvPrefsXmlList() {
    for (int i = 0; i < m_items.GetCount(); ++i) delete *m_items.GetAt(i);
    m_items.RemoveAll();
}

CHvXMLNode* CHvPrefsXmlList::GetChild(int index) {
    if (index < 0 || index >= m_items.GetCount()) return nullptr;
    return *m_items.GetAt(index);
}

HRESULT CHvPrefsXmlList::Append(CHvPrefsXmlBase* node) {
    if (!node) return E_INVALIDARG;
    HRESULT hr = m_items.Append(node);
    if (FAILED(hr)) delete node;
    return hr;
}

CHvXMLNode* CHvPrefsXmlList::FindChild(CHvXMLParser* parser, const HVXMLTEXT& name,
                                       const CHvXMLAttributes* attributes) {
    if (HvXmlText_CompareNoCase(name, L"PREF") != 0) return nullptr;
    HVXMLTEXT type = HvXmlAttr_GetValue(attributes, L"type");
    if (HvXmlText_IsEmpty(type)) {
        ReportError(parser, L"Unable to read 'type' attribute");
        return nullptr;
    }
    static const HVPREFKIND kKinds[] = {HVPREFKIND_INT32,  HVPREFKIND_INT64, HVPREFKIND_DOUBLE,
                                        HVPREFKIND_STRING, HVPREFKIND_COLOR, HVPREFKIND_BOOL};
    for (HVPREFKIND kind : kKinds) {
        if (HvXmlText_CompareNoCase(type, HvPrefs_TypeText(kind)) != 0) continue;
        CHvPrefsXmlBase* node = nullptr;
        switch (kind) {
            case HVPREFKIND_INT32:
                node = new (std::nothrow) CHvPrefsXmlInt;
                break;
            case HVPREFKIND_INT64:
                node = new (std::nothrow) CHvPrefsXmlInt64;
                break;
            case HVPREFKIND_DOUBLE:
                node = new (std::nothrow) CHvPrefsXmlDouble;
                break;
            case HVPREFKIND_STRING:
                node = new (std::nothrow) CHvPrefsXmlString;
                break;
            case HVPREFKIND_COLOR:
                node = new (std::nothrow) CHvPrefsXmlFColor;
                break;
            default:
                node = new (std::nothrow) CHvPrefsXmlBool;
                break;
        }
        if (!node) return nullptr;
        node->SetName(name);
        if (FAILED(Append(node))) return nullptr;
        return node;
    }
    return nullptr;
}

CHvPrefsXmlRoot::CHvPrefsXmlRoot() {
    SetName(L"ROOT");
    m_list.SetName(L"PREFS");
}

// CHvPrefs

void* CHvPrefs::operator new(size_t bytes) {
    void* block = HvMem_AllocZ(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void* CHvPrefs::operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return HvMem_AllocZ(bytes);
}

void CHvPrefs::operator delete(void* block) {
    HvMem_Free(block);
}

CHvPrefs::CHvPrefs() = default;

CHvPrefs::~CHvPrefs() {
    FreeData();
}

void CHvPrefs::FreeData() {
    HvMem_Free(m_pValues);
    HvMem_Free(m_pCreators);
    m_pValues = nullptr;
    m_pCreators = nullptr;
}

CHvType* CHvPrefs::Create(int index) const {
    CHvType* type = nullptr;
    PFNHVTYPECREATOR creator = m_pCreators ? m_pCreators[index] : nullptr;
    if (!creator || FAILED(creator(&type))) return nullptr;
    return type;
}

HRESULT CHvPrefs::SetTable(const HVPREFSTABLE& record, void* values, PFNHVTYPECREATOR* creators) {
    if (!values || !creators || record.nCount < 0 || record.cbValues < 0 ||
        static_cast<int64_t>(record.nCount) * static_cast<int64_t>(sizeof(PFNHVTYPECREATOR)) >
            record.cbCreators) {
        HvMem_Free(values);
        HvMem_Free(creators);
        return E_INVALIDARG;
    }
    FreeData();
    m_pValues = values;
    m_pCreators = creators;
    HvPrefs_GetChangeMessage();
    m_nCount = record.nCount;
    m_cbValues = record.cbValues;
    m_cbCreators = record.cbCreators;
    m_nSetId = record.nSetId;
    m_nReserved = record.nReserved;
    HRESULT hr = FillDefaults(m_pValues);
    if (FAILED(hr)) FreeData();
    return hr;
}

HRESULT CHvPrefs::FillDefaults(void* buffer) {
    if (!buffer) return E_INVALIDARG;
    auto* out = static_cast<uint8_t*>(buffer);
    int position = 0;
    for (int i = 0; i < m_nCount; ++i) {
        TypeHolder type(Create(i));
        if (!type) continue;
        int size = 0;
        if (FAILED(type->GetValueSize(&size)) || size < 0 || size > m_cbValues - position) return E_FAIL;
        if (FAILED(type->GetValue(out + position, size, nullptr))) memset(out + position, 0, size);
        position += size;
    }
    return S_OK;
}

HRESULT CHvPrefs::ResetToDefaults() {
    return m_pValues ? FillDefaults(m_pValues) : E_UNEXPECTED;
}

CHvType* CHvPrefs::TypeAt(const void* address) {
    if (!m_pValues) return nullptr;
    const uint8_t* target = static_cast<const uint8_t*>(address);
    const uint8_t* position = static_cast<const uint8_t*>(m_pValues);
    const uint8_t* end = position + m_cbValues;
    for (int i = 0; i < m_nCount && position < end; ++i) {
        CHvType* type = Create(i);
        if (!type) continue;
        int size = 0;
        type->GetValueSize(&size);
        if (position == target) return type;
        delete type;
        position += size;
    }
    return nullptr;
}

HRESULT CHvPrefs::LoadFile(const wchar_t* fileName) {
    m_szPath[0] = 0;
    m_fFileDamaged = 0;
    IHvPrefsHost* host = HvPrefs_GetHost();
    if (!host || !fileName || FAILED(host->GetAppDataFolder(m_szPath, MAX_PATH))) {
        m_szPath[0] = 0;
        return S_OK;
    }
    size_t folder = wcsnlen(m_szPath, MAX_PATH);
    if (folder + wcslen(fileName) >= MAX_PATH) {
        m_szPath[0] = 0;
        return S_OK;
    }
    wcscpy(m_szPath + folder, fileName);
    if (host->GetStartupFlags() & HVPREFS_STARTUP_RESET) {
        DeleteFileW(m_szPath);
        return S_OK;
    }
    if (!m_pValues) return S_OK;

    CHvPrefsXmlRoot root;
    CHvXMLParser parser;
    HRESULT hr = parser.ParseFile(m_szPath, &root, nullptr);
    if (FAILED(hr)) {
        // A file that is there but unreadable is kept for the user; only a real change replaces it.
        if (hr != HV_E_OPENFILE || GetFileAttributesW(m_szPath) != INVALID_FILE_ATTRIBUTES)
            m_fFileDamaged = 1;
        return S_OK;
    }
    CHvPrefsXmlList& list = root.m_list;
    auto* values = static_cast<uint8_t*>(m_pValues);
    int position = 0;
    for (int i = 0; i < m_nCount; ++i) {
        TypeHolder type(Create(i));
        if (!type) continue;
        int size = 0;
        if (FAILED(type->GetValueSize(&size)) || size < 0 || size > m_cbValues - position) break;
        HVTYPEDESCRIPTION description;
        if (SUCCEEDED(type->GetDescription(&description))) {
            HVPREFKIND kind = HvPrefs_KindOf(description.kind);
            for (int j = 0; j < list.GetChildCount(); ++j) {
                CHvPrefsXmlBase* pref = list.GetPref(j);
                if (!pref || CompareNames(pref->m_name, description.szName) != 0) continue;
                // Only the first PREF of a name counts, usable or not.
                const wchar_t* typeText = HvPrefs_TypeText(kind);
                if (pref->m_version.IsComplete() && pref->m_version.GetValue() == type->GetVersion() &&
                    typeText && CompareNames(pref->m_type, typeText) == 0 && pref->GetKind() == kind)
                    CopyFromNode(pref, kind, values + position, size);
                break;
            }
        }
        type->ValidateValue(values + position, size);
        position += size;
    }
    return S_OK;
}

HRESULT CHvPrefs::Save() {
    if (!m_fSaveEnabled || !m_pValues) return S_OK;
    CHvPrefsXmlRoot root;
    int largest = 0;
    for (int i = 0; i < m_nCount; ++i) {
        TypeHolder type(Create(i));
        int size = 0;
        if (type && SUCCEEDED(type->GetValueSize(&size)) && size > largest) largest = size;
    }
    int scratchSize = (largest + 3) & ~3;
    auto* scratch = static_cast<uint8_t*>(HvMem_AllocZ(scratchSize ? scratchSize : 4));
    if (!scratch) return S_OK;
    const auto* values = static_cast<const uint8_t*>(m_pValues);
    int position = 0;
    bool complete = true;
    for (int i = 0; i < m_nCount && complete; ++i) {
        TypeHolder type(Create(i));
        if (!type) continue;
        int size = 0;
        if (FAILED(type->GetValueSize(&size)) || size < 0 || size > m_cbValues - position ||
            size > scratchSize || FAILED(type->GetValue(scratch, size, nullptr))) {
            complete = false;
            break;
        }
        HVTYPEDESCRIPTION description;
        if (SUCCEEDED(type->GetDescription(&description))) {
            HVPREFKIND kind = HvPrefs_KindOf(description.kind);
            if (kind != HVPREFKIND_NONE && Differs(kind, values + position, scratch, size)) {
                CHvPrefsXmlBase* node = MakeNode(kind, values + position, size);
                if (!node) {
                    complete = false;
                    break;
                }
                node->m_name = description.szName;
                node->m_type = HvPrefs_TypeText(kind);
                node->m_version.SetValue(type->GetVersion());
                node->SetName(L"PREF");
                if (FAILED(root.m_list.Append(node))) {
                    complete = false;
                    break;
                }
            }
        }
        position += size;
    }
    HvMem_Free(scratch);
    if (!complete) return S_OK;
    if (root.m_list.GetChildCount() == 0) {
        // Everything is at its default. A file this session could not read stays for the user to mend.
        if (m_szPath[0] && !m_fFileDamaged) DeleteFileW(m_szPath);
    } else if (m_szPath[0]) {
        CHvXMLParser parser;
        if (SUCCEEDED(parser.SaveToFile(&root, m_szPath))) m_fFileDamaged = 0;
    }
    return S_OK;
}

int CHvPrefs::NotifyChanged(const void* newValues, const void* oldValues) {
    IHvPrefsHost* host = HvPrefs_GetHost();
    HWND main = host ? host->GetMainWnd() : nullptr;
    if (!main || main == INVALID_HANDLE_VALUE) return 1;
    HVPREFCHANGE change{newValues, oldValues, main, this};
    EnumWindows(NotifyWindow, reinterpret_cast<LPARAM>(&change));
    return 1;
}
