#include "windows/searchdescription.h"

#include "hvcore/hvmem.h"

#include <cwchar>
#include <new>

namespace {

// Far above any text a condition holds: a damaged length cannot make a reader allocate without bound.
constexpr uint32_t kMaxTextBytes = 1u << 20;
constexpr int32_t kMaxConditions = 1 << 16;

HRESULT WriteDescriptionBytes(IStream* stream, const void* data, ULONG size) {
    ULONG written = 0;
    HRESULT hr = stream->Write(data, size, &written);
    if (FAILED(hr)) return hr;
    return written == size ? S_OK : STG_E_MEDIUMFULL;
}

// S_OK with all bytes, E_FAIL when fewer came.
HRESULT ReadDescriptionBytes(IStream* stream, void* data, ULONG size) {
    ULONG read = 0;
    HRESULT hr = stream->Read(data, size, &read);
    if (FAILED(hr)) return hr;
    return read == size ? S_OK : E_FAIL;
}

} // namespace

CSearchDescription::CSearchDescription() = default;

CSearchDescription::~CSearchDescription() {
    for (int i = 0; i < conditions_.nItems; ++i) HvMem_Free(At(i));
    HvList_Destroy(&conditions_);
}

ULONG CSearchDescription::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&refs_));
}

ULONG CSearchDescription::Release() {
    LONG left = InterlockedDecrement(&refs_);
    if (left == 0) {
        this->~CSearchDescription();
        HvMem_Free(this);
    }
    return static_cast<ULONG>(left);
}

HVSEARCHCONDITION* CSearchDescription::At(int i) const {
    if (i < 0 || i >= conditions_.nItems) return nullptr;
    return reinterpret_cast<HVSEARCHCONDITION**>(conditions_.pItems)[i];
}

HRESULT CSearchDescription::Append(HVSEARCHCONDITION* condition) {
    if (!condition) return E_INVALIDARG;
    if (!conditions_.pItems && FAILED(HvList_CreatePtrList(&conditions_, 10, 10))) return E_OUTOFMEMORY;
    return HvList_InsertList(&conditions_, -1, &condition, 1);
}

CSearchDescription* SearchDescription_Create() {
    void* block = HvMem_AllocZ(sizeof(CSearchDescription));
    return block ? new (block) CSearchDescription() : nullptr;
}

HVSEARCHCONDITION* SearchCondition_New() {
    auto* condition = static_cast<HVSEARCHCONDITION*>(HvMem_AllocZ(sizeof(HVSEARCHCONDITION)));
    if (condition) condition->anyField = 1;
    return condition;
}

HRESULT Stream_WriteLengthText(IStream* stream, const wchar_t* text) {
    if (!stream) return E_INVALIDARG;
    const uint32_t bytes = text ? static_cast<uint32_t>((std::wcslen(text) + 1) * sizeof(wchar_t)) : 0;
    HRESULT hr = WriteDescriptionBytes(stream, &bytes, sizeof bytes);
    if (SUCCEEDED(hr) && bytes) hr = WriteDescriptionBytes(stream, text, bytes);
    return hr;
}

HRESULT Stream_ReadLengthText(IStream* stream, wchar_t* text, int room) {
    if (!stream || !text || room <= 0) return E_INVALIDARG;
    text[0] = 0;
    uint32_t bytes = 0;
    HRESULT hr = ReadDescriptionBytes(stream, &bytes, sizeof bytes);
    if (FAILED(hr)) return hr;
    if (bytes == 0) return S_OK;
    if (bytes > kMaxTextBytes) return E_FAIL;
    auto* buffer = static_cast<wchar_t*>(HvMem_AllocZ(bytes + sizeof(wchar_t)));
    if (!buffer) return E_OUTOFMEMORY;
    ULONG read = 0;
    hr = stream->Read(buffer, bytes, &read);
    if (SUCCEEDED(hr)) {
        size_t characters = read / sizeof(wchar_t);
        if (characters > static_cast<size_t>(room - 1)) characters = static_cast<size_t>(room - 1);
        std::wmemcpy(text, buffer, characters);
        text[characters] = 0;
        hr = read == bytes ? S_OK : E_FAIL;
    }
    HvMem_Free(buffer);
    return hr;
}

HRESULT SearchCondition_Write(const HVSEARCHCONDITION* c, IStream* stream) {
    if (!c || !stream) return E_INVALIDARG;
    const int32_t words[3] = {c->anyField, c->fieldId, c->op};
    HRESULT hr = WriteDescriptionBytes(stream, words, sizeof words);
    if (FAILED(hr)) return hr;
    if (c->op == HVSEARCHOP_BETWEEN) {
        hr = Stream_WriteLengthText(stream, c->from);
        return SUCCEEDED(hr) ? Stream_WriteLengthText(stream, c->to) : hr;
    }
    return Stream_WriteLengthText(stream, c->text);
}

HRESULT SearchCondition_Read(IStream* stream, HVSEARCHCONDITION** out) {
    if (!stream || !out) return E_INVALIDARG;
    *out = nullptr;
    auto* c = static_cast<HVSEARCHCONDITION*>(HvMem_AllocZ(sizeof(HVSEARCHCONDITION)));
    if (!c) return E_OUTOFMEMORY;
    int32_t words[3];
    HRESULT hr = ReadDescriptionBytes(stream, words, sizeof words);
    if (SUCCEEDED(hr)) {
        c->anyField = words[0];
        c->fieldId = words[1];
        c->op = words[2];
        if (c->op == HVSEARCHOP_BETWEEN) {
            hr = Stream_ReadLengthText(stream, c->from, HVSEARCH_TEXT_ROOM);
            if (SUCCEEDED(hr)) hr = Stream_ReadLengthText(stream, c->to, HVSEARCH_TEXT_ROOM);
        } else {
            hr = Stream_ReadLengthText(stream, c->text, HVSEARCH_TEXT_ROOM);
        }
    }
    if (FAILED(hr)) {
        HvMem_Free(c);
        return hr;
    }
    *out = c;
    return S_OK;
}

HRESULT SearchDescription_Write(const CSearchDescription* d, IStream* stream) {
    if (!d || !stream) return E_INVALIDARG;
    const int32_t head[2] = {1, d->Count()};
    HRESULT hr = WriteDescriptionBytes(stream, head, sizeof head);
    for (int i = 0; SUCCEEDED(hr) && i < d->Count(); ++i) hr = SearchCondition_Write(d->At(i), stream);
    return hr;
}

HRESULT SearchDescription_Read(IStream* stream, CSearchDescription** out) {
    if (!stream || !out) return E_INVALIDARG;
    *out = nullptr;
    int32_t head[2];
    if (FAILED(ReadDescriptionBytes(stream, head, sizeof head)) || head[0] != 1) return E_FAIL;
    if (head[1] < 0 || head[1] > kMaxConditions) return E_FAIL;
    CSearchDescription* d = SearchDescription_Create();
    if (!d) return E_OUTOFMEMORY;
    HRESULT hr = S_OK;
    for (int32_t i = 0; SUCCEEDED(hr) && i < head[1]; ++i) {
        HVSEARCHCONDITION* c = nullptr;
        hr = SearchCondition_Read(stream, &c);
        if (SUCCEEDED(hr)) {
            hr = d->Append(c);
            if (FAILED(hr)) HvMem_Free(c);
        }
    }
    if (FAILED(hr)) {
        d->Release();
        return hr;
    }
    *out = d;
    return S_OK;
}
