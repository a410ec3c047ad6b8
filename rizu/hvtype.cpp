#include "rizu/hvtype.h"

#include "hvcore/hvmem.h"

#include <cstring>
#include <cwchar>

const GUID HVTYPE_KIND_INT32 = {0xBBB2DD23, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_INT64 = {0xBBB2DD28, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_DOUBLE = {
    0xBBB2DD21, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_BOOL = {0xBBB2DD24, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_STRING = {
    0xBBB2DD25, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_ENUM = {0xBBB2DD22, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_BINARY = {
    0xBBB2DD26, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_BINARY2 = {
    0xBBB2DD27, 0x9ECE, 0x11D4, {0x81, 0x7F, 0x00, 0xB0, 0xD0, 0x49, 0x40, 0x62}};
const GUID HVTYPE_KIND_COLOR = {0xF919BF72, 0x371A, 0x46B5, {0x86, 0x8F, 0x57, 0x5A, 0x47, 0x3D, 0x9E, 0xEA}};
const GUID HVTYPE_KIND_POINTER = {
    0xE94AC46D, 0x97C3, 0x4514, {0xAB, 0xAB, 0x78, 0x57, 0x88, 0xDD, 0x78, 0xC8}};

namespace {

void Describe(HVTYPEDESCRIPTION* out, const GUID& kind, const HVTYPETEXTS& texts) {
    memset(out, 0, sizeof(*out));
    out->kind = kind;
    memcpy(out->szName, texts.szName, sizeof(out->szName));
    memcpy(out->szLabel, texts.szLabel, sizeof(out->szLabel));
    memcpy(out->szDescription, texts.szDescription, sizeof(out->szDescription));
}

void SetTexts(HVTYPETEXTS& texts, const wchar_t* name, const wchar_t* label, const wchar_t* description) {
    HvType_CopyText(texts.szName, name);
    HvType_CopyText(texts.szLabel, label);
    HvType_CopyText(texts.szDescription, description);
}

template <typename T> void ClampRange(T minimum, T maximum, T& v) {
    if (v < minimum)
        v = minimum;
    else if (v > maximum)
        v = maximum;
}

size_t MultiStringBytes(const wchar_t* items, int count) {
    size_t chars = 0;
    for (int i = 0; items && i < count; ++i) {
        size_t n = wcslen(items + chars);
        chars += n + 1;
    }
    return chars * sizeof(wchar_t);
}

} // namespace

void HvType_CopyText(wchar_t (&field)[HVTYPE_TEXT_SIZE], const wchar_t* text) {
    memset(field, 0, sizeof(field));
    if (text) wcsncpy(field, text, HVTYPE_TEXT_SIZE - 1);
    field[HVTYPE_TEXT_SIZE - 1] = 0;
}

// CHvType

void* CHvType::operator new(size_t bytes) {
    void* block = HvMem_AllocZ(bytes);
    if (!block) throw std::bad_alloc();
    return block;
}

void* CHvType::operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return HvMem_AllocZ(bytes);
}

void CHvType::operator delete(void* block) {
    HvMem_Free(block);
}

HRESULT CHvType::AddState(uint32_t bits) {
    m_dwState |= bits;
    return S_OK;
}

HRESULT CHvType::ClearState(uint32_t bits) {
    m_dwState &= ~bits;
    return S_OK;
}

HRESULT CHvType::GetState(uint32_t* out) const {
    if (!out) return E_INVALIDARG;
    *out = m_dwState;
    return S_OK;
}

// Fixed-size kinds

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::Init(const void* info, int size) {
    if (!info && size == 0) {
        m_info = Info{};
        D::Defaults(m_info);
    } else {
        if (!info || size != static_cast<int>(sizeof(Info))) return E_FAIL;
        memcpy(&m_info, info, sizeof(Info));
    }
    m_value = D::DefaultOf(m_info);
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::GetDescription(HVTYPEDESCRIPTION* out) {
    if (!out) return E_INVALIDARG;
    Describe(out, D::Kind(m_info), m_info.texts);
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::GetValue(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(Value))) return E_INVALIDARG;
    memcpy(buffer, &m_value, sizeof(Value));
    if (outSize) *outSize = sizeof(Value);
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::SetValue(const void* buffer, int size, uint32_t flags) {
    if (!buffer || size != static_cast<int>(sizeof(Value))) return E_INVALIDARG;
    Value v;
    memcpy(&v, buffer, sizeof(Value));
    D::Clamp(m_info, v);
    m_value = v;
    if (!(flags & HVTYPE_SETVALUE_QUIET)) m_dwState |= HVTYPE_STATE_SET;
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::GetValueSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(Value);
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::ValidateValue(void* buffer, int size) {
    if (!buffer || size != static_cast<int>(sizeof(Value))) return E_INVALIDARG;
    Value v;
    memcpy(&v, buffer, sizeof(Value));
    D::Clamp(m_info, v);
    memcpy(buffer, &v, sizeof(Value));
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::Clone(CHvType** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    D* copy = new (std::nothrow) D;
    if (!copy) return E_OUTOFMEMORY;
    copy->m_info = m_info;
    copy->m_value = m_value;
    copy->m_dwState = m_dwState;
    *out = copy;
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::GetInfo(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(Info))) return E_INVALIDARG;
    memcpy(buffer, &m_info, sizeof(Info));
    if (outSize) *outSize = sizeof(Info);
    return S_OK;
}

template <typename D, typename Info, typename Value>
HRESULT CHvTypeFixed<D, Info, Value>::GetInfoSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(Info);
    return S_OK;
}

template class CHvTypeFixed<CHvType_Int32_SliderEdit, HVTYPEINFO_INT32, int32_t>;
template class CHvTypeFixed<CHvType_Int64_SliderEdit, HVTYPEINFO_INT64, int64_t>;
template class CHvTypeFixed<CHvType_Double_SliderEdit, HVTYPEINFO_DOUBLE, double>;
template class CHvTypeFixed<CHvType_Bool_CheckBox, HVTYPEINFO_BOOL, int32_t>;
template class CHvTypeFixed<CHvType_FloatRGBA_ColorPicker, HVTYPEINFO_COLOR, HVTYPECOLOR>;
template class CHvTypeFixed<CHvType_Pointer_Value, HVTYPEINFO_POINTER, void*>;

// Int32, Int64, Double

void CHvType_Int32_SliderEdit::Defaults(HVTYPEINFO_INT32& i) {
    i.nMinimum = 0, i.nMaximum = 100, i.nSmallStep = 1, i.nLargeStep = 10, i.nDefault = 50;
    i.nEditor1 = 0, i.nEditor2 = 5;
}

void CHvType_Int32_SliderEdit::Clamp(const HVTYPEINFO_INT32& i, int32_t& v) {
    ClampRange(i.nMinimum, i.nMaximum, v);
}

void CHvType_Int32_SliderEdit::BuildInfo(HVTYPEINFO_INT32* i, int32_t def, int32_t minimum, int32_t maximum,
                                         int32_t smallStep, int32_t largeStep, const wchar_t* name,
                                         const wchar_t* label, const wchar_t* description, int32_t editor1,
                                         int32_t editor2) {
    SetTexts(i->texts, name, label, description);
    i->nMinimum = minimum, i->nMaximum = maximum, i->nSmallStep = smallStep, i->nLargeStep = largeStep;
    i->nDefault = def, i->nEditor1 = editor1, i->nEditor2 = editor2;
}

void CHvType_Int64_SliderEdit::Defaults(HVTYPEINFO_INT64& i) {
    i.nMinimum = 0, i.nMaximum = 100, i.nSmallStep = 1, i.nLargeStep = 10, i.nDefault = 50;
    i.nEditor1 = 0, i.nEditor2 = 5;
}

void CHvType_Int64_SliderEdit::Clamp(const HVTYPEINFO_INT64& i, int64_t& v) {
    ClampRange(i.nMinimum, i.nMaximum, v);
}

void CHvType_Int64_SliderEdit::BuildInfo(HVTYPEINFO_INT64* i, int64_t def, int64_t minimum, int64_t maximum,
                                         int64_t smallStep, int64_t largeStep, const wchar_t* name,
                                         const wchar_t* label, const wchar_t* description, int32_t editor1,
                                         int32_t editor2) {
    SetTexts(i->texts, name, label, description);
    i->nMinimum = minimum, i->nMaximum = maximum, i->nSmallStep = smallStep, i->nLargeStep = largeStep;
    i->nDefault = def, i->nEditor1 = editor1, i->nEditor2 = editor2;
}

void CHvType_Double_SliderEdit::Defaults(HVTYPEINFO_DOUBLE& i) {
    i.dMinimum = 0.0, i.dMaximum = 1.0, i.dSmallStep = 0.001, i.dLargeStep = 0.1, i.dDefault = 0.5;
    i.nDecimals = 3, i.nEditor1 = 0, i.nEditor2 = 5;
}

void CHvType_Double_SliderEdit::Clamp(const HVTYPEINFO_DOUBLE& i, double& v) {
    ClampRange(i.dMinimum, i.dMaximum, v);
}

void CHvType_Double_SliderEdit::BuildInfo(HVTYPEINFO_DOUBLE* i, double def, double minimum, double maximum,
                                          double smallStep, double largeStep, int32_t decimals,
                                          const wchar_t* name, const wchar_t* label,
                                          const wchar_t* description, int32_t editor1, int32_t editor2) {
    SetTexts(i->texts, name, label, description);
    i->dMinimum = minimum, i->dMaximum = maximum, i->dSmallStep = smallStep, i->dLargeStep = largeStep;
    i->dDefault = def, i->nDecimals = decimals, i->nEditor1 = editor1, i->nEditor2 = editor2;
}

// Bool, Colour, Pointer

void CHvType_Bool_CheckBox::BuildInfo(HVTYPEINFO_BOOL* i, int32_t def, const wchar_t* name,
                                      const wchar_t* label, const wchar_t* description) {
    SetTexts(i->texts, name, label, description);
    i->nDefault = def;
}

HRESULT CHvType_FloatRGBA_ColorPicker::Init(const void* info, int size) {
    if (!info || size == 0) {
        m_info = HVTYPEINFO_COLOR{};
        Defaults(m_info);
        m_value = DefaultOf(m_info);
        return S_OK;
    }
    return CHvTypeFixed::Init(info, size);
}

void CHvType_FloatRGBA_ColorPicker::Defaults(HVTYPEINFO_COLOR& i) {
    for (float& f : i.fDefault) f = 0.0f;
}

HVTYPECOLOR CHvType_FloatRGBA_ColorPicker::DefaultOf(const HVTYPEINFO_COLOR& i) {
    return HVTYPECOLOR{{i.fDefault[0], i.fDefault[1], i.fDefault[2], i.fDefault[3]}};
}

void CHvType_FloatRGBA_ColorPicker::BuildInfo(HVTYPEINFO_COLOR* i, float m2, float m1, float m0, float m3,
                                              const wchar_t* name, const wchar_t* label,
                                              const wchar_t* description) {
    SetTexts(i->texts, name, label, description);
    i->fDefault[2] = m2, i->fDefault[1] = m1, i->fDefault[0] = m0, i->fDefault[3] = m3;
}

void CHvType_Pointer_Value::BuildInfo(HVTYPEINFO_POINTER* i, const wchar_t* name, const wchar_t* label,
                                      const wchar_t* description) {
    SetTexts(i->texts, name, label, description);
}

// String

CHvType_String_Edit::~CHvType_String_Edit() {
    FreeBuffer();
}

void CHvType_String_Edit::FreeBuffer() {
    HvMem_Free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nLength = 0;
}

HRESULT CHvType_String_Edit::Init(const void* info, int size) {
    if (!info && size == 0) {
        m_info = HVTYPEINFO_STRING{};
        m_info.nEditor = 10;
    } else {
        if (!info || size != static_cast<int>(sizeof(HVTYPEINFO_STRING))) return E_FAIL;
        memcpy(&m_info, info, sizeof(m_info));
    }
    FreeBuffer();
    if (m_info.dwFlags & HVTYPE_STRING_FIXED) {
        if (m_info.nMaxLength < 2) return E_INVALIDARG;
        m_pBuffer = HvMem_AllocZ(static_cast<size_t>(m_info.nMaxLength) * GetCharSize());
        if (!m_pBuffer) return E_OUTOFMEMORY;
        m_nLength = m_info.nMaxLength;
    }
    return S_OK;
}

HRESULT CHvType_String_Edit::GetDescription(HVTYPEDESCRIPTION* out) {
    if (!out) return E_INVALIDARG;
    Describe(out, HVTYPE_KIND_STRING, m_info.texts);
    return S_OK;
}

HRESULT CHvType_String_Edit::GetValue(void* buffer, int size, int* outSize) {
    if (!buffer || size < GetBufferBytes()) return E_INVALIDARG;
    if (m_pBuffer) memcpy(buffer, m_pBuffer, GetBufferBytes());
    if (outSize) *outSize = GetBufferBytes();
    return S_OK;
}

HRESULT CHvType_String_Edit::SetValue(const void* buffer, int size, uint32_t flags) {
    if (!buffer || size < 0) return E_INVALIDARG;
    if (!IsNarrow() && (size & 1)) return E_INVALIDARG;
    if (m_info.dwFlags & HVTYPE_STRING_FIXED) {
        if (size > GetBufferBytes()) return E_INVALIDARG;
        memcpy(m_pBuffer, buffer, size);
    } else {
        if (size == 0) return E_INVALIDARG;
        // The text is taken to its terminator, whatever the size said.
        size_t chars = IsNarrow() ? strlen(static_cast<const char*>(buffer))
                                  : wcslen(static_cast<const wchar_t*>(buffer));
        if (chars >= 0x3FFFFFFF) return E_INVALIDARG;
        int length = static_cast<int>(chars) + 1;
        void* block = HvMem_AllocZ(static_cast<size_t>(length) * GetCharSize());
        if (!block) return E_OUTOFMEMORY;
        memcpy(block, buffer, chars * GetCharSize());
        FreeBuffer();
        m_pBuffer = block;
        m_nLength = length;
    }
    if (!(flags & HVTYPE_SETVALUE_QUIET)) m_dwState |= HVTYPE_STATE_SET;
    return S_OK;
}

HRESULT CHvType_String_Edit::GetValueSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = GetBufferBytes();
    return S_OK;
}

HRESULT CHvType_String_Edit::ValidateValue(void* buffer, int) {
    return buffer ? S_OK : E_INVALIDARG;
}

HRESULT CHvType_String_Edit::Clone(CHvType** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    auto* copy = new (std::nothrow) CHvType_String_Edit;
    if (!copy) return E_OUTOFMEMORY;
    HRESULT hr = copy->Init(&m_info, sizeof(m_info));
    int size = 0;
    if (SUCCEEDED(hr)) hr = GetValueSize(&size);
    if (SUCCEEDED(hr) && size > 0) {
        void* value = HvMem_AllocZ(size);
        hr = value ? GetValue(value, size, nullptr) : E_OUTOFMEMORY;
        if (SUCCEEDED(hr)) hr = copy->SetValue(value, size, HVTYPE_SETVALUE_QUIET);
        HvMem_Free(value);
    }
    if (FAILED(hr)) {
        delete copy;
        return hr;
    }
    copy->m_dwState = m_dwState;
    *out = copy;
    return S_OK;
}

HRESULT CHvType_String_Edit::GetInfo(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(m_info))) return E_INVALIDARG;
    memcpy(buffer, &m_info, sizeof(m_info));
    if (outSize) *outSize = sizeof(m_info);
    return S_OK;
}

HRESULT CHvType_String_Edit::GetInfoSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(m_info);
    return S_OK;
}

void CHvType_String_Edit::BuildInfo(HVTYPEINFO_STRING* i, int32_t maxLength, uint32_t flags,
                                    const wchar_t* name, const wchar_t* label, const wchar_t* description,
                                    int32_t editor) {
    SetTexts(i->texts, name, label, description);
    i->nMaxLength = maxLength, i->dwFlags = flags, i->nEditor = editor;
}

// Binary

CHvType_Binary_Edit::~CHvType_Binary_Edit() {
    FreeData();
}

void CHvType_Binary_Edit::FreeData() {
    HvMem_Free(m_pData);
    m_pData = nullptr;
    m_nLength = 0;
}

HRESULT CHvType_Binary_Edit::Init(const void* info, int size) {
    if (!info && size == 0) {
        m_info = HVTYPEINFO_BINARY{};
        m_info.nEditor = 16;
        return S_OK;
    }
    if (!info || size != static_cast<int>(sizeof(HVTYPEINFO_BINARY))) return E_FAIL;
    memcpy(&m_info, info, sizeof(m_info));
    return S_OK;
}

HRESULT CHvType_Binary_Edit::GetDescription(HVTYPEDESCRIPTION* out) {
    if (!out) return E_INVALIDARG;
    Describe(out, (m_info.dwFlags & HVTYPE_BINARY_ALT) ? HVTYPE_KIND_BINARY2 : HVTYPE_KIND_BINARY,
             m_info.texts);
    return S_OK;
}

HRESULT CHvType_Binary_Edit::GetValue(void* buffer, int size, int* outSize) {
    if (!buffer || size < m_nLength) return E_INVALIDARG;
    if (m_nLength) memcpy(buffer, m_pData, m_nLength);
    if (outSize) *outSize = m_nLength;
    return S_OK;
}

HRESULT CHvType_Binary_Edit::SetValue(const void* buffer, int size, uint32_t flags) {
    if (!buffer || size < 0) return E_INVALIDARG;
    if (size == 0) {
        FreeData();
    } else {
        void* block = HvMem_AllocZ(size);
        if (!block) return E_OUTOFMEMORY;
        memcpy(block, buffer, size);
        FreeData();
        m_pData = block;
        m_nLength = size;
    }
    if (!(flags & HVTYPE_SETVALUE_QUIET)) m_dwState |= HVTYPE_STATE_SET;
    return S_OK;
}

HRESULT CHvType_Binary_Edit::GetValueSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = m_nLength;
    return S_OK;
}

HRESULT CHvType_Binary_Edit::ValidateValue(void* buffer, int) {
    return buffer ? S_OK : E_INVALIDARG;
}

HRESULT CHvType_Binary_Edit::Clone(CHvType** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    auto* copy = new (std::nothrow) CHvType_Binary_Edit;
    if (!copy) return E_OUTOFMEMORY;
    copy->m_info = m_info;
    if (m_nLength) {
        HRESULT hr = copy->SetValue(m_pData, m_nLength, HVTYPE_SETVALUE_QUIET);
        if (FAILED(hr)) {
            delete copy;
            return hr;
        }
    }
    copy->m_dwState = m_dwState;
    *out = copy;
    return S_OK;
}

HRESULT CHvType_Binary_Edit::GetInfo(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(m_info))) return E_INVALIDARG;
    memcpy(buffer, &m_info, sizeof(m_info));
    if (outSize) *outSize = sizeof(m_info);
    return S_OK;
}

HRESULT CHvType_Binary_Edit::GetInfoSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(m_info);
    return S_OK;
}

void CHvType_Binary_Edit::BuildInfo(HVTYPEINFO_BINARY* i, uint32_t flags, const wchar_t* name,
                                    const wchar_t* label, const wchar_t* description, int32_t editor) {
    SetTexts(i->texts, name, label, description);
    i->dwFlags = flags, i->nEditor = editor;
}

// Enumeration

CHvType_Enum_ComboBox::~CHvType_Enum_ComboBox() {
    HvMem_Free(m_pInfo);
}

HRESULT CHvType_Enum_ComboBox::Init(const void* info, int size) {
    HvMem_Free(m_pInfo);
    m_pInfo = nullptr;
    m_fReady = 0;
    m_nIndex = 0;
    if (!info) {
        m_pInfo = BuildInfo(0, 1, 0, L"Default\0", L"", L"", L"", 10);
        return E_FAIL;
    }
    if (size < static_cast<int>(sizeof(HVTYPEINFO_ENUM))) return E_FAIL;
    m_pInfo = static_cast<HVTYPEINFO_ENUM*>(HvMem_AllocZ(size));
    if (!m_pInfo) return E_OUTOFMEMORY;
    memcpy(m_pInfo, info, size);
    m_pInfo->cbSize = static_cast<uint32_t>(size);
    m_nIndex = m_pInfo->nDefault;
    m_fReady = 1;
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::GetDescription(HVTYPEDESCRIPTION* out) {
    if (!out) return E_INVALIDARG;
    HVTYPETEXTS empty{};
    Describe(out, HVTYPE_KIND_ENUM, m_pInfo ? m_pInfo->texts : empty);
    return S_OK;
}

void CHvType_Enum_ComboBox::Clamp(int32_t& index) const {
    if (index < 0)
        index = 0;
    else if (index > m_pInfo->nItems)
        index = m_pInfo->nItems;
}

HRESULT CHvType_Enum_ComboBox::GetValue(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(int32_t))) return E_INVALIDARG;
    memcpy(buffer, &m_nIndex, sizeof(int32_t));
    if (outSize) *outSize = sizeof(int32_t);
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::SetValue(const void* buffer, int size, uint32_t flags) {
    if (!buffer || size != static_cast<int>(sizeof(int32_t))) return E_INVALIDARG;
    if (!m_fReady) return E_FAIL;
    int32_t index;
    memcpy(&index, buffer, sizeof(index));
    Clamp(index);
    m_nIndex = index;
    if (!(flags & HVTYPE_SETVALUE_QUIET)) m_dwState |= HVTYPE_STATE_SET;
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::GetValueSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(int32_t);
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::ValidateValue(void* buffer, int size) {
    if (!buffer || size != static_cast<int>(sizeof(int32_t))) return E_INVALIDARG;
    if (!m_fReady) return E_FAIL;
    int32_t index;
    memcpy(&index, buffer, sizeof(index));
    Clamp(index);
    memcpy(buffer, &index, sizeof(index));
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::Clone(CHvType** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!m_fReady) return E_INVALIDARG;
    auto* copy = new (std::nothrow) CHvType_Enum_ComboBox;
    if (!copy) return E_OUTOFMEMORY;
    HRESULT hr = copy->Init(m_pInfo, static_cast<int>(m_pInfo->cbSize));
    if (FAILED(hr)) {
        delete copy;
        return hr;
    }
    copy->m_nIndex = m_nIndex;
    copy->m_dwState = m_dwState;
    *out = copy;
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::GetInfo(void* buffer, int size, int* outSize) {
    if (!buffer || size != static_cast<int>(sizeof(HVTYPEINFO_ENUM)) || !m_pInfo) return E_INVALIDARG;
    memcpy(buffer, m_pInfo, sizeof(HVTYPEINFO_ENUM));
    if (outSize) *outSize = sizeof(HVTYPEINFO_ENUM);
    return S_OK;
}

HRESULT CHvType_Enum_ComboBox::GetInfoSize(int* out) {
    if (!out) return E_INVALIDARG;
    *out = sizeof(HVTYPEINFO_ENUM);
    return S_OK;
}

HVTYPEINFO_ENUM* CHvType_Enum_ComboBox::BuildInfo(int32_t editor1, int32_t itemCount, int32_t defaultIndex,
                                                  const wchar_t* items, const wchar_t* name,
                                                  const wchar_t* label, const wchar_t* description,
                                                  int32_t editor2) {
    if (itemCount < 0) itemCount = 0;
    size_t itemBytes = MultiStringBytes(items, itemCount);
    size_t total = sizeof(HVTYPEINFO_ENUM) + itemBytes;
    auto* info = static_cast<HVTYPEINFO_ENUM*>(HvMem_AllocZ(total));
    if (!info) return nullptr;
    info->cbSize = static_cast<uint32_t>(total);
    SetTexts(info->texts, name, label, description);
    info->nEditor1 = editor1, info->nItems = itemCount, info->nDefault = defaultIndex,
    info->nEditor2 = editor2;
    wcsncpy(info->szTag, L"Hello", 9);
    if (itemBytes) memcpy(info + 1, items, itemBytes);
    return info;
}
