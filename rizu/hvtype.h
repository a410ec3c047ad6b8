// Typed values with editor kinds. A value object holds one setting with its description (name, label,
// description text, limits, steps, default and editor hints) and its current value. Each kind names the
// editor it asks for and identifies itself by a kind GUID. Value objects are zero-filled blocks of the shared
// process heap; whoever creates one deletes it.
#pragma once

#include "hvcore/hvcore.h"

#include <cstdint>
#include <new>

#define HVTYPE_TEXT_SIZE 64 // characters of each description text, including the terminating nul

// State bit set by SetValue unless its flags carry the same bit (a quiet set).
#define HVTYPE_STATE_SET 0x4u
#define HVTYPE_SETVALUE_QUIET 0x4u
// Flag set by the creator: a change of the value takes effect only after a restart.
#define HVTYPE_FLAG_RESTART 0x1u

// String kind flags.
#define HVTYPE_STRING_FIXED 0x1u  // a fixed buffer of the maximum length
#define HVTYPE_STRING_NARROW 0x2u // 8-bit characters instead of UTF-16
// Binary kind flag: selects the second kind GUID.
#define HVTYPE_BINARY_ALT 0x1u

// Kind GUIDs.
extern const GUID HVTYPE_KIND_INT32;   // {BBB2DD23-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_INT64;   // {BBB2DD28-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_DOUBLE;  // {BBB2DD21-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_BOOL;    // {BBB2DD24-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_STRING;  // {BBB2DD25-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_ENUM;    // {BBB2DD22-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_BINARY;  // {BBB2DD26-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_BINARY2; // {BBB2DD27-9ECE-11D4-817F-00B0D0494062}
extern const GUID HVTYPE_KIND_COLOR;   // {F919BF72-371A-46B5-868F-575A473D9EEA}
extern const GUID HVTYPE_KIND_POINTER; // {E94AC46D-97C3-4514-ABAB-785788DD78C8}

// What GetDescription writes.
struct HVTYPEDESCRIPTION {
    GUID kind;
    wchar_t szName[HVTYPE_TEXT_SIZE];
    wchar_t szLabel[HVTYPE_TEXT_SIZE];
    wchar_t szDescription[HVTYPE_TEXT_SIZE];
    uint8_t reserved[16];
};

// The three texts every description record starts with.
struct HVTYPETEXTS {
    wchar_t szName[HVTYPE_TEXT_SIZE];
    wchar_t szLabel[HVTYPE_TEXT_SIZE];
    wchar_t szDescription[HVTYPE_TEXT_SIZE];
};

struct HVTYPEINFO_INT32 {
    HVTYPETEXTS texts;
    int32_t nMinimum, nMaximum, nSmallStep, nLargeStep, nDefault;
    int32_t nEditor1, nEditor2;
};

struct HVTYPEINFO_INT64 {
    HVTYPETEXTS texts;
    int64_t nMinimum, nMaximum, nSmallStep, nLargeStep, nDefault;
    int32_t nEditor1, nEditor2;
};

struct HVTYPEINFO_DOUBLE {
    HVTYPETEXTS texts;
    double dMinimum, dMaximum, dSmallStep, dLargeStep, dDefault;
    int32_t nDecimals;
    int32_t nEditor1, nEditor2;
};

struct HVTYPEINFO_BOOL {
    HVTYPETEXTS texts;
    int32_t nDefault;
};

struct HVTYPEINFO_STRING {
    HVTYPETEXTS texts;
    uint32_t dwFlags;
    int32_t nMaxLength; // characters
    int32_t nEditor;
};

struct HVTYPEINFO_BINARY {
    HVTYPETEXTS texts;
    uint32_t dwFlags;
    int32_t nEditor;
};

struct HVTYPEINFO_COLOR {
    HVTYPETEXTS texts;
    float fDefault[4]; // m0..m3
};

struct HVTYPEINFO_POINTER {
    HVTYPETEXTS texts;
};

// The fixed part of an enumeration record; nItems zero-terminated item texts follow it back to back, and
// cbSize counts the whole record.
struct HVTYPEINFO_ENUM {
    uint32_t cbSize;
    HVTYPETEXTS texts;
    int32_t nEditor1;
    int32_t nItems;
    int32_t nDefault;
    int32_t nEditor2;
    wchar_t szTag[10];
};

class CHvType {
public:
    static void* operator new(size_t bytes);
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);

    CHvType() = default;
    virtual ~CHvType() = default;
    CHvType(const CHvType&) = delete;
    CHvType& operator=(const CHvType&) = delete;

    // A null record with size 0 applies the kind's defaults; otherwise size must equal the record size
    // (E_FAIL). The current value becomes the default.
    virtual HRESULT Init(const void* info, int size) = 0;
    virtual HRESULT GetDescription(HVTYPEDESCRIPTION* out) = 0;
    // Fixed-size kinds: size must equal the value size (E_INVALIDARG).
    virtual HRESULT GetValue(void* buffer, int size, int* outSize) = 0;
    // Stores the value (clamped where the kind clamps) and sets HVTYPE_STATE_SET unless flags has it.
    virtual HRESULT SetValue(const void* buffer, int size, uint32_t flags) = 0;
    virtual HRESULT GetValueSize(int* out) = 0;
    // Clamps a caller's value in place the way SetValue would (or only checks it).
    virtual HRESULT ValidateValue(void* buffer, int size) = 0;
    // A new object of the same kind with a copy of the record, the value and the state (flags, version 0).
    virtual HRESULT Clone(CHvType** out) = 0;
    virtual HRESULT GetInfo(void* buffer, int size, int* outSize) = 0;
    virtual HRESULT GetInfoSize(int* out) = 0;

    HRESULT AddState(uint32_t bits);
    HRESULT ClearState(uint32_t bits);
    HRESULT GetState(uint32_t* out) const;
    uint32_t GetFlags() const { return m_dwFlags; }
    void SetFlags(uint32_t flags) { m_dwFlags = flags; }
    int32_t GetVersion() const { return m_nVersion; }
    void SetVersion(int32_t version) { m_nVersion = version; }
    // The object's description record.
    virtual const void* GetInfoPtr() const = 0;

protected:
    uint32_t m_dwState = 0;
    uint32_t m_dwFlags = 0;
    int32_t m_nVersion = 0;
};

// The common frame of the kinds whose value has a fixed size.
template <typename Derived, typename Info, typename Value> class CHvTypeFixed : public CHvType {
public:
    HRESULT Init(const void* info, int size) override;
    HRESULT GetDescription(HVTYPEDESCRIPTION* out) override;
    HRESULT GetValue(void* buffer, int size, int* outSize) override;
    HRESULT SetValue(const void* buffer, int size, uint32_t flags) override;
    HRESULT GetValueSize(int* out) override;
    HRESULT ValidateValue(void* buffer, int size) override;
    HRESULT Clone(CHvType** out) override;
    HRESULT GetInfo(void* buffer, int size, int* outSize) override;
    HRESULT GetInfoSize(int* out) override;
    const void* GetInfoPtr() const override { return &m_info; }

    const Info& GetInfoRecord() const { return m_info; }
    const Value& Get() const { return m_value; }

protected:
    Info m_info{};
    Value m_value{};
};

class CHvType_Int32_SliderEdit : public CHvTypeFixed<CHvType_Int32_SliderEdit, HVTYPEINFO_INT32, int32_t> {
public:
    static const GUID& Kind(const HVTYPEINFO_INT32&) { return HVTYPE_KIND_INT32; }
    static void Defaults(HVTYPEINFO_INT32& info);
    static int32_t DefaultOf(const HVTYPEINFO_INT32& info) { return info.nDefault; }
    static void Clamp(const HVTYPEINFO_INT32& info, int32_t& v);
    static void BuildInfo(HVTYPEINFO_INT32* info, int32_t def, int32_t minimum, int32_t maximum,
                          int32_t smallStep, int32_t largeStep, const wchar_t* name, const wchar_t* label,
                          const wchar_t* description, int32_t editor1, int32_t editor2);
};

class CHvType_Int64_SliderEdit : public CHvTypeFixed<CHvType_Int64_SliderEdit, HVTYPEINFO_INT64, int64_t> {
public:
    static const GUID& Kind(const HVTYPEINFO_INT64&) { return HVTYPE_KIND_INT64; }
    static void Defaults(HVTYPEINFO_INT64& info);
    static int64_t DefaultOf(const HVTYPEINFO_INT64& info) { return info.nDefault; }
    static void Clamp(const HVTYPEINFO_INT64& info, int64_t& v);
    static void BuildInfo(HVTYPEINFO_INT64* info, int64_t def, int64_t minimum, int64_t maximum,
                          int64_t smallStep, int64_t largeStep, const wchar_t* name, const wchar_t* label,
                          const wchar_t* description, int32_t editor1, int32_t editor2);
};

class CHvType_Double_SliderEdit : public CHvTypeFixed<CHvType_Double_SliderEdit, HVTYPEINFO_DOUBLE, double> {
public:
    static const GUID& Kind(const HVTYPEINFO_DOUBLE&) { return HVTYPE_KIND_DOUBLE; }
    static void Defaults(HVTYPEINFO_DOUBLE& info);
    static double DefaultOf(const HVTYPEINFO_DOUBLE& info) { return info.dDefault; }
    static void Clamp(const HVTYPEINFO_DOUBLE& info, double& v);
    static void BuildInfo(HVTYPEINFO_DOUBLE* info, double def, double minimum, double maximum,
                          double smallStep, double largeStep, int32_t decimals, const wchar_t* name,
                          const wchar_t* label, const wchar_t* description, int32_t editor1, int32_t editor2);
};

class CHvType_Bool_CheckBox : public CHvTypeFixed<CHvType_Bool_CheckBox, HVTYPEINFO_BOOL, int32_t> {
public:
    static const GUID& Kind(const HVTYPEINFO_BOOL&) { return HVTYPE_KIND_BOOL; }
    static void Defaults(HVTYPEINFO_BOOL& info) { info.nDefault = 0; }
    static int32_t DefaultOf(const HVTYPEINFO_BOOL& info) { return info.nDefault; }
    static void Clamp(const HVTYPEINFO_BOOL&, int32_t&) {}
    static void BuildInfo(HVTYPEINFO_BOOL* info, int32_t def, const wchar_t* name, const wchar_t* label,
                          const wchar_t* description);
};

struct HVTYPECOLOR {
    float m[4];
};

class CHvType_FloatRGBA_ColorPicker
    : public CHvTypeFixed<CHvType_FloatRGBA_ColorPicker, HVTYPEINFO_COLOR, HVTYPECOLOR> {
public:
    // Defaults apply whenever the record or the size is 0.
    HRESULT Init(const void* info, int size) override;
    static const GUID& Kind(const HVTYPEINFO_COLOR&) { return HVTYPE_KIND_COLOR; }
    static void Defaults(HVTYPEINFO_COLOR& info);
    static HVTYPECOLOR DefaultOf(const HVTYPEINFO_COLOR& info);
    static void Clamp(const HVTYPEINFO_COLOR&, HVTYPECOLOR&) {}
    // The four values fill m2, m1, m0 and m3 in that order (the order the preference file writes them).
    static void BuildInfo(HVTYPEINFO_COLOR* info, float m2, float m1, float m0, float m3, const wchar_t* name,
                          const wchar_t* label, const wchar_t* description);
};

class CHvType_Pointer_Value : public CHvTypeFixed<CHvType_Pointer_Value, HVTYPEINFO_POINTER, void*> {
public:
    static const GUID& Kind(const HVTYPEINFO_POINTER&) { return HVTYPE_KIND_POINTER; }
    static void Defaults(HVTYPEINFO_POINTER&) {}
    static void* DefaultOf(const HVTYPEINFO_POINTER&) { return nullptr; }
    static void Clamp(const HVTYPEINFO_POINTER&, void*&) {}
    static void BuildInfo(HVTYPEINFO_POINTER* info, const wchar_t* name, const wchar_t* label,
                          const wchar_t* description);
};

class CHvType_String_Edit : public CHvType {
public:
    ~CHvType_String_Edit() override;
    HRESULT Init(const void* info, int size) override;
    HRESULT GetDescription(HVTYPEDESCRIPTION* out) override;
    // The buffer must hold at least the value size; the whole buffer is copied.
    HRESULT GetValue(void* buffer, int size, int* outSize) override;
    HRESULT SetValue(const void* buffer, int size, uint32_t flags) override;
    HRESULT GetValueSize(int* out) override;
    HRESULT ValidateValue(void* buffer, int size) override;
    HRESULT Clone(CHvType** out) override;
    HRESULT GetInfo(void* buffer, int size, int* outSize) override;
    HRESULT GetInfoSize(int* out) override;
    const void* GetInfoPtr() const override { return &m_info; }

    int GetCharSize() const { return (m_info.dwFlags & HVTYPE_STRING_NARROW) ? 1 : 2; }
    int GetBufferBytes() const { return m_nLength * GetCharSize(); }
    bool IsNarrow() const { return (m_info.dwFlags & HVTYPE_STRING_NARROW) != 0; }
    const void* GetBuffer() const { return m_pBuffer; }
    static void BuildInfo(HVTYPEINFO_STRING* info, int32_t maxLength, uint32_t flags, const wchar_t* name,
                          const wchar_t* label, const wchar_t* description, int32_t editor);

private:
    void FreeBuffer();

    HVTYPEINFO_STRING m_info{};
    void* m_pBuffer = nullptr;
    int32_t m_nLength = 0; // characters
};

class CHvType_Binary_Edit : public CHvType {
public:
    ~CHvType_Binary_Edit() override;
    HRESULT Init(const void* info, int size) override;
    HRESULT GetDescription(HVTYPEDESCRIPTION* out) override;
    HRESULT GetValue(void* buffer, int size, int* outSize) override;
    // A non-zero size replaces the data; size 0 frees it.
    HRESULT SetValue(const void* buffer, int size, uint32_t flags) override;
    HRESULT GetValueSize(int* out) override;
    HRESULT ValidateValue(void* buffer, int size) override;
    HRESULT Clone(CHvType** out) override;
    HRESULT GetInfo(void* buffer, int size, int* outSize) override;
    HRESULT GetInfoSize(int* out) override;
    const void* GetInfoPtr() const override { return &m_info; }

    void FreeData();
    static void BuildInfo(HVTYPEINFO_BINARY* info, uint32_t flags, const wchar_t* name, const wchar_t* label,
                          const wchar_t* description, int32_t editor);

private:
    HVTYPEINFO_BINARY m_info{};
    void* m_pData = nullptr;
    int32_t m_nLength = 0; // bytes
};

class CHvType_Enum_ComboBox : public CHvType {
public:
    ~CHvType_Enum_ComboBox() override;
    // With a record: at least the fixed part (E_FAIL); the whole record is copied. Without one: a placeholder
    // record with the single item "Default" is kept and the result is E_FAIL (the object is not ready).
    HRESULT Init(const void* info, int size) override;
    HRESULT GetDescription(HVTYPEDESCRIPTION* out) override;
    HRESULT GetValue(void* buffer, int size, int* outSize) override;
    // The index is clamped to 0 .. item count (inclusive). E_FAIL while not ready.
    HRESULT SetValue(const void* buffer, int size, uint32_t flags) override;
    HRESULT GetValueSize(int* out) override;
    HRESULT ValidateValue(void* buffer, int size) override;
    HRESULT Clone(CHvType** out) override;
    // The fixed part only.
    HRESULT GetInfo(void* buffer, int size, int* outSize) override;
    HRESULT GetInfoSize(int* out) override;
    const void* GetInfoPtr() const override { return m_pInfo; }

    bool IsReady() const { return m_fReady != 0; }
    int32_t GetIndex() const { return m_nIndex; }
    // Allocates a record (free it with HvMem_Free): items is nItems consecutive zero-terminated texts.
    static HVTYPEINFO_ENUM* BuildInfo(int32_t editor1, int32_t itemCount, int32_t defaultIndex,
                                      const wchar_t* items, const wchar_t* name, const wchar_t* label,
                                      const wchar_t* description, int32_t editor2);

private:
    void Clamp(int32_t& index) const;

    HVTYPEINFO_ENUM* m_pInfo = nullptr; // owned copy
    int32_t m_nIndex = 0;
    int32_t m_fReady = 0;
};

// Copies a text into a description field: cut to 63 characters, always terminated.
void HvType_CopyText(wchar_t (&field)[HVTYPE_TEXT_SIZE], const wchar_t* text);
