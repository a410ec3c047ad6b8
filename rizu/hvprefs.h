// CHvPrefs: one set of named, typed preferences kept as a single block of values, filled with defaults,
// loaded from an XML file in the user's roaming application-data folder (only values that differ from their
// defaults are stored there), written back at shutdown, and announced to the application's windows when
// changed.
//
// The set is described by a table of creator functions, one per preference; each makes a typed value object
// (CHvType) that knows the preference's name, kind, size, default, range and version. The store creates such
// an object whenever it needs a description and deletes it right after.
//
// File layout: ROOT holding PREFS holding one PREF per stored preference, with "name" and "type" attributes
// and VERSION and VALUE children. A file that cannot be read leaves the defaults in force and is never
// replaced by an empty set.
#pragma once

#include "rizu/hvlistex.h"
#include "rizu/hvtype.h"
#include "rizu/hvxmlnode.h"

#include <type_traits>

// What the store needs of the application object: its application-data folder (roaming application data,
// company, product, each followed by a backslash), its start-up flags and its main window. The application
// object installs itself with HvPrefs_SetHost; without a host nothing is loaded and nobody is notified.
class IHvPrefsHost {
public:
    virtual HRESULT GetAppDataFolder(wchar_t* buffer, int size) = 0;
    virtual DWORD GetStartupFlags() = 0; // HVPREFS_STARTUP_RESET: the preferences were reset at this start-up
    virtual HWND GetMainWnd() = 0;

protected:
    ~IHvPrefsHost() = default;
};

#define HVPREFS_STARTUP_RESET 0x1u

void HvPrefs_SetHost(IHvPrefsHost* host);
IHvPrefsHost* HvPrefs_GetHost();

// The registered message "WM_PREFCHANGE_1C6E1E01-7E15-11d6-8183-00B0D0494062": wParam the set id, lParam an
// HVPREFCHANGE valid during the call.
UINT HvPrefs_GetChangeMessage();

typedef HRESULT (*PFNHVTYPECREATOR)(CHvType** out);

// The registration record of a set.
struct HVPREFSTABLE {
    int32_t nCount;
    int32_t cbValues;   // bytes of the values block
    int32_t cbCreators; // bytes of the creators array (8 per entry)
    int32_t nSetId;
    int32_t nReserved;
};

class CHvPrefs;

struct HVPREFCHANGE {
    const void* pNewValues;
    const void* pOldValues;
    HWND hwndMain;
    CHvPrefs* pPrefs;
};

// XML nodes of the file.
enum HVPREFKIND {
    HVPREFKIND_NONE,
    HVPREFKIND_INT32,
    HVPREFKIND_INT64,
    HVPREFKIND_DOUBLE,
    HVPREFKIND_STRING,
    HVPREFKIND_COLOR,
    HVPREFKIND_BOOL
};

// PREF: "name" and "type" attributes and the VERSION child.
class CHvPrefsXmlBase : public CHvXMLNode {
public:
    CHvPrefsXmlBase();
    int GetChildCount() override { return 1; }
    CHvXMLNode* GetChild(int index) override;
    HRESULT ExchangeAttributes(const CHvXMLAttributes* attributes, CHvString* output) override;
    // The kind this node was made for, and the VALUE child (null for the base).
    virtual HVPREFKIND GetKind() const { return HVPREFKIND_NONE; }
    virtual CHvXMLNode* GetValueNode() { return nullptr; }
    // Whether the VALUE element was present and its text taken.
    virtual bool HasValue() const { return false; }

    CHvString m_name;
    CHvString m_type;
    CHvXMLNode_Int m_version;
};

// A VALUE node that remembers whether the file gave it a value it could take, so that a missing or unreadable
// VALUE never stands in for the preference's value.
template <typename Node> class CHvPrefsXmlValue : public Node {
public:
    HRESULT OnStartElement(const CHvXMLAttributes* attributes) override {
        m_taken = std::is_same_v<Node, CHvXMLNode_String>; // any text, even none, is a string
        return Node::OnStartElement(attributes);
    }
    HRESULT ParseValue(const HVXMLTEXT& text) override {
        HRESULT hr = Node::ParseValue(text);
        if (SUCCEEDED(hr)) m_taken = true;
        return hr;
    }
    bool m_taken = false;
};

template <typename Node, HVPREFKIND Kind> class CHvPrefsXmlTyped : public CHvPrefsXmlBase {
public:
    CHvPrefsXmlTyped() { m_value.SetName(L"VALUE"); }
    int GetChildCount() override { return 2; }
    CHvXMLNode* GetChild(int index) override {
        return index == 1 ? &m_value : CHvPrefsXmlBase::GetChild(index);
    }
    HVPREFKIND GetKind() const override { return Kind; }
    CHvXMLNode* GetValueNode() override { return &m_value; }
    bool HasValue() const override { return m_value.IsComplete() && m_value.m_taken; }

    CHvPrefsXmlValue<Node> m_value;
};

using CHvPrefsXmlInt = CHvPrefsXmlTyped<CHvXMLNode_Int, HVPREFKIND_INT32>;
using CHvPrefsXmlInt64 = CHvPrefsXmlTyped<CHvXMLNode_Int64, HVPREFKIND_INT64>;
using CHvPrefsXmlDouble = CHvPrefsXmlTyped<CHvXMLNode_Double, HVPREFKIND_DOUBLE>;
using CHvPrefsXmlString = CHvPrefsXmlTyped<CHvXMLNode_String, HVPREFKIND_STRING>;
using CHvPrefsXmlFColor = CHvPrefsXmlTyped<CHvXMLNode_FColor, HVPREFKIND_COLOR>;
using CHvPrefsXmlBool = CHvPrefsXmlTyped<CHvXMLNode_Bool, HVPREFKIND_BOOL>;

// PREFS: owns its PREF nodes; reading an element PREF creates the node of its "type".
class CHvPrefsXmlList : public CHvXMLNode {
public:
    CHvPrefsXmlList() = default;
    ~CHvPrefsXmlList() override;
    int GetChildCount() override { return m_items.GetCount(); }
    CHvXMLNode* GetChild(int index) override;
    CHvXMLNode* FindChild(CHvXMLParser* parser, const HVXMLTEXT& name,
                          const CHvXMLAttributes* attributes) override;
    HRESULT WriteValue(CHvXMLParser*, IStream*) override { return S_OK; }
    // Takes ownership of the node (deleting it when the append fails).
    HRESULT Append(CHvPrefsXmlBase* node);
    CHvPrefsXmlBase* GetPref(int index) { return static_cast<CHvPrefsXmlBase*>(GetChild(index)); }

private:
    CHvListEx<CHvPrefsXmlBase*> m_items;
};

// ROOT: holds the PREFS list.
class CHvPrefsXmlRoot : public CHvXMLNode {
public:
    CHvPrefsXmlRoot();
    int GetChildCount() override { return 1; }
    CHvXMLNode* GetChild(int index) override { return index == 0 ? &m_list : nullptr; }

    CHvPrefsXmlList m_list;
};

// The type text of a kind ("Int32", "Int64", "Double", "String", "Color", "Bool"), or null.
const wchar_t* HvPrefs_TypeText(HVPREFKIND kind);
// The kind of a value object's kind GUID.
HVPREFKIND HvPrefs_KindOf(const GUID& kind);

class CHvPrefs {
public:
    CHvPrefs();
    virtual ~CHvPrefs();
    CHvPrefs(const CHvPrefs&) = delete;
    CHvPrefs& operator=(const CHvPrefs&) = delete;

    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);

    // Builds the set's table and hands it to SetTable.
    virtual HRESULT RegisterTable() = 0;
    virtual void FreeData();
    // Builds the path and reads the file (LoadFile). S_OK.
    virtual HRESULT Load() = 0;
    // Writes the values that differ from their defaults (deletes the file when none does). S_OK.
    virtual HRESULT Save();
    // Sends the change message to the main window and the windows it owns. Returns 1.
    virtual int NotifyChanged(const void* newValues, const void* oldValues);

    // Takes ownership of both blocks (also on failure, when it frees them).
    HRESULT SetTable(const HVPREFSTABLE& record, void* values, PFNHVTYPECREATOR* creators);
    HRESULT LoadFile(const wchar_t* fileName);
    HRESULT FillDefaults(void* buffer);
    HRESULT ResetToDefaults();
    // A new value object for the preference whose value starts at address inside the values block (the caller
    // deletes it), or null.
    CHvType* TypeAt(const void* address);
    // A new value object for the preference at a table index (the caller deletes it), or null.
    CHvType* CreateType(int index) const { return Create(index); }

    void* GetValues() const { return m_pValues; }
    int GetCount() const { return m_nCount; }
    int GetValuesSize() const { return m_cbValues; }
    int GetSetId() const { return m_nSetId; }
    const wchar_t* GetFilePath() const { return m_szPath; }
    void SetSaveEnabled(BOOL enabled) { m_fSaveEnabled = enabled ? 1 : 0; }
    BOOL IsSaveEnabled() const { return m_fSaveEnabled != 0; }
    // True when the last load met a file it could not read; such a file is kept until a real change is saved.
    bool IsFileDamaged() const { return m_fFileDamaged != 0; }

protected:
    CHvType* Create(int index) const;

    void* m_pValues = nullptr;
    PFNHVTYPECREATOR* m_pCreators = nullptr;
    int32_t m_nCount = 0;
    int32_t m_cbValues = 0;
    int32_t m_cbCreators = 0;
    int32_t m_nSetId = 0;
    int32_t m_nReserved = 0;
    int32_t m_fSaveEnabled = 1;
    wchar_t m_szPath[MAX_PATH] = {};
    int32_t m_fFileDamaged = 0;
};
