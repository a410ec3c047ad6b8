// The parameter block of a saved instance: each persistent parameter's name, its value record and its keys.
// Readers accept only records whose sizes add up; a parameter whose record does not read is set back to its
// default and the rest of the block still loads.
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxstrings.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

HRESULT QvfxSkip(IStream* stream, int64_t bytes) {
    LARGE_INTEGER move;
    move.QuadPart = bytes;
    return stream->Seek(move, STREAM_SEEK_CUR, nullptr);
}

HRESULT QvfxPutText(IStream* stream, const wchar_t* text) {
    const uint32_t count = QvfxStringFieldSize(text) - 4;
    HRESULT hr = QvfxWriteExact(stream, &count, 4);
    if (SUCCEEDED(hr) && count) hr = QvfxWriteExact(stream, text, count);
    return hr;
}

// Bytes of the value record itself (without the key section).
uint32_t QvfxValueBytes(const CQvfxPlugInParameter* p) {
    const int n = QvfxParamDimension(p->type);
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON: return 0;
        case QVFXPLUGIN_PARAMTYPE_GROUP: return 4;
        case QVFXPLUGIN_PARAMTYPE_STRING:
        case QVFXPLUGIN_PARAMTYPE_CUSTOM: return QvfxStringFieldSize(p->v.text);
        case QVFXPLUGIN_PARAMTYPE_IMAGE: {
            const BITMAPINFOHEADER* image = p->v.image;
            if (!image) return 12;
            return 12 + uint32_t(image->biWidth) * 4 * uint32_t(image->biHeight < 0 ? -image->biHeight : image->biHeight);
        }
        default: break;
    }
    return QvfxParamKindOf(p->type) == QVFX_KIND_INT ? 4u * n : 8u * n;
}

uint32_t QvfxKeyPayloadBytes(uint32_t type, const QvfxKey* key) {
    const int n = QvfxParamDimension(type);
    switch (QvfxParamKindOf(type)) {
        case QVFX_KIND_INT: return 4u * n;
        case QVFX_KIND_COLOR: return 8u * n;
        case QVFX_KIND_DOUBLE: return 40u * n;
        case QVFX_KIND_TEXT: return QvfxStringFieldSize(key->text);
        default: return 0;
    }
}

uint32_t QvfxKeySectionBytes(const CQvfxPlugInParameter* p) {
    uint32_t bytes = 4;
    for (int i = 0; i < QvfxKeys_Count(p->keys); ++i) bytes += 12 + QvfxKeyPayloadBytes(p->type, QvfxKeys_At(p->keys, i));
    return bytes;
}

HRESULT QvfxWriteValue(IStream* stream, CQvfxPlugInParameter* p) {
    const int n = QvfxParamDimension(p->type);
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON: return S_OK;
        case QVFXPLUGIN_PARAMTYPE_GROUP: return QvfxWriteExact(stream, &p->v.iValue[0], 4);
        case QVFXPLUGIN_PARAMTYPE_STRING:
        case QVFXPLUGIN_PARAMTYPE_CUSTOM: return QvfxPutText(stream, p->v.text);
        case QVFXPLUGIN_PARAMTYPE_IMAGE: {
            const BITMAPINFOHEADER* image = p->v.image;
            const int32_t head[3] = {0, image ? image->biWidth : 0,
                                     image ? (image->biHeight < 0 ? -image->biHeight : image->biHeight) : 0};
            HRESULT hr = QvfxWriteExact(stream, head, 12);
            const BYTE* bits = image ? static_cast<const BYTE*>(HvDibGetBits(image)) : nullptr;
            const DWORD stride = image ? HvDibRowBytes(image) : 0;
            for (int32_t y = 0; SUCCEEDED(hr) && bits && y < head[2]; ++y)
                hr = QvfxWriteExact(stream, bits + size_t(stride) * y, ULONG(head[1]) * 4);
            return hr;
        }
        default: break;
    }
    if (QvfxParamKindOf(p->type) == QVFX_KIND_INT) return QvfxWriteExact(stream, p->v.iValue, 4u * n);
    return QvfxWriteExact(stream, p->v.dValue, 8u * n);
}

HRESULT QvfxWriteKeys(IStream* stream, CQvfxPlugInParameter* p) {
    const uint32_t count = static_cast<uint32_t>(QvfxKeys_Count(p->keys));
    HRESULT hr = QvfxWriteExact(stream, &count, 4);
    const int n = QvfxParamDimension(p->type);
    for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
        QvfxKey* key = QvfxKeys_At(p->keys, int(i));
        BYTE head[12];
        std::memcpy(head, &key->time, 8);
        std::memcpy(head + 8, &key->kind, 4);
        hr = QvfxWriteExact(stream, head, 12);
        if (FAILED(hr)) break;
        switch (QvfxParamKindOf(p->type)) {
            case QVFX_KIND_INT: hr = QvfxWriteExact(stream, key->i, 4u * n); break;
            case QVFX_KIND_COLOR: hr = QvfxWriteExact(stream, key->d, 8u * n); break;
            case QVFX_KIND_DOUBLE: hr = QvfxWriteExact(stream, key->d, 40u * n); break;
            case QVFX_KIND_TEXT: hr = QvfxPutText(stream, key->text); break;
            default: break;
        }
    }
    return hr;
}

// Reads a value record and its key section of exactly size bytes.
HRESULT QvfxReadValue(IStream* stream, CQvfxPlugInParameter* p, uint32_t size) {
    if (!(p->flags & QVFX_PARAM_PERSISTENT)) return QvfxSkip(stream, size);
    const int n = QvfxParamDimension(p->type);
    uint32_t consumed = 0;
    HRESULT hr = S_OK;
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON: break;
        case QVFXPLUGIN_PARAMTYPE_GROUP:
            hr = QvfxReadExact(stream, &p->v.iValue[0], 4);
            consumed = 4;
            break;
        case QVFXPLUGIN_PARAMTYPE_STRING:
        case QVFXPLUGIN_PARAMTYPE_CUSTOM: {
            wchar_t* text = nullptr;
            uint32_t field = 0;
            hr = QvfxReadString(stream, &text, &field, size >= 4 ? size - 4 : 0);
            if (SUCCEEDED(hr)) {
                QvfxFreeString(&p->v.text);
                p->v.text = text;
                consumed = field;
            }
            break;
        }
        case QVFXPLUGIN_PARAMTYPE_IMAGE: {
            int32_t head[3];
            hr = QvfxReadExact(stream, head, 12);
            consumed = 12;
            if (FAILED(hr)) break;
            if (head[0] == 0 && p->v.image) {
                HvDibFree(p->v.image);
                p->v.image = nullptr;
            }
            if (head[1] > 0 && head[2] > 0) {
                if (uint64_t(head[1]) * 4 * uint64_t(head[2]) > size) return E_FAIL;
                BITMAPINFOHEADER* image = nullptr;
                hr = HvDibAlloc(&image, HVPIXELTYPE_BGRA32, head[1], head[2]);
                if (FAILED(hr)) break;
                BYTE* bits = static_cast<BYTE*>(HvDibGetBits(image));
                const DWORD stride = HvDibRowBytes(image);
                for (int32_t y = 0; SUCCEEDED(hr) && y < head[2]; ++y) {
                    hr = QvfxReadExact(stream, bits + size_t(stride) * y, ULONG(head[1]) * 4);
                    if (SUCCEEDED(hr)) consumed += ULONG(head[1]) * 4;
                }
                if (p->v.image) HvDibFree(p->v.image);
                p->v.image = image;
                ++p->v.changeCounter;
            }
            break;
        }
        default:
            if (QvfxParamKindOf(p->type) == QVFX_KIND_INT) {
                hr = QvfxReadExact(stream, p->v.iValue, 4u * n);
                consumed = 4u * n;
            } else {
                hr = QvfxReadExact(stream, p->v.dValue, 8u * n);
                consumed = 8u * n;
            }
            break;
    }
    if (FAILED(hr)) return hr;
    if (consumed > size || size - consumed < 4) return E_FAIL;
    uint32_t remaining = size - consumed;
    uint32_t count = 0;
    hr = QvfxReadExact(stream, &count, 4);
    if (FAILED(hr)) return hr;
    remaining -= 4;
    p->RemoveAnimation();
    if (count == 0) return remaining == 0 ? S_OK : E_FAIL;
    QvfxKeyList* list = QvfxKeys_Create(p);
    if (!list) return E_OUTOFMEMORY;
    for (uint32_t i = 0; SUCCEEDED(hr) && i < count; ++i) {
        BYTE head[12];
        if (remaining < 12) {
            hr = E_FAIL;
            break;
        }
        hr = QvfxReadExact(stream, head, 12);
        if (FAILED(hr)) break;
        remaining -= 12;
        double time;
        int32_t kind;
        std::memcpy(&time, head, 8);
        std::memcpy(&kind, head + 8, 4);
        QvfxKey* key = QvfxKeys_NewKey(list, time);
        if (!key) {
            hr = E_OUTOFMEMORY;
            break;
        }
        key->kind = kind;
        uint32_t payload = 0;
        switch (QvfxParamKindOf(p->type)) {
            case QVFX_KIND_INT: payload = 4u * n; hr = remaining >= payload ? QvfxReadExact(stream, key->i, payload) : E_FAIL; break;
            case QVFX_KIND_COLOR: payload = 8u * n; hr = remaining >= payload ? QvfxReadExact(stream, key->d, payload) : E_FAIL; break;
            case QVFX_KIND_DOUBLE: payload = 40u * n; hr = remaining >= payload ? QvfxReadExact(stream, key->d, payload) : E_FAIL; break;
            case QVFX_KIND_TEXT: {
                uint32_t field = 0;
                hr = remaining >= 4 ? QvfxReadString(stream, &key->text, &field, remaining - 4) : E_FAIL;
                payload = field;
                break;
            }
            default: break;
        }
        if (SUCCEEDED(hr) && payload > remaining) hr = E_FAIL;
        if (SUCCEEDED(hr)) {
            remaining -= payload;
            hr = list->keys.Append(key);
        }
        if (FAILED(hr)) QvfxKeys_FreeKey(key);
    }
    if (SUCCEEDED(hr) && remaining != 0) hr = E_FAIL;
    if (FAILED(hr)) {
        QvfxKeys_Destroy(list);
        return hr;
    }
    p->keys = list;
    return S_OK;
}

} // namespace

HRESULT CQvfxPlugIn::SaveParameters(IStream* stream) {
    if (!stream) return E_POINTER;
    SyncPrivateData();
    LockParameters();
    uint32_t total = 0, count = 0;
    for (int i = 0; i < parameters.Count(); ++i) {
        CQvfxPlugInParameter* p = parameters.At(i);
        if (!p || !(p->flags & QVFX_PARAM_PERSISTENT)) continue;
        total += 4 + QvfxStringFieldSize(p->name) + QvfxValueBytes(p) + QvfxKeySectionBytes(p);
        ++count;
    }
    const uint32_t head[2] = {total, count};
    HRESULT hr = QvfxWriteExact(stream, head, 8);
    for (int i = 0; SUCCEEDED(hr) && i < parameters.Count(); ++i) {
        CQvfxPlugInParameter* p = parameters.At(i);
        if (!p || !(p->flags & QVFX_PARAM_PERSISTENT)) continue;
        const uint32_t size = QvfxValueBytes(p) + QvfxKeySectionBytes(p);
        hr = QvfxWriteExact(stream, &size, 4);
        if (SUCCEEDED(hr)) hr = QvfxPutText(stream, p->name);
        if (SUCCEEDED(hr)) hr = QvfxWriteValue(stream, p);
        if (SUCCEEDED(hr)) hr = QvfxWriteKeys(stream, p);
    }
    UnlockParameters();
    return hr;
}

HRESULT CQvfxPlugIn::LoadParameters(IStream* stream) {
    if (!stream) return E_POINTER;
    uint32_t head[2];
    if (FAILED(QvfxReadExact(stream, head, 8))) return S_OK; // a block that is not there loads nothing
    std::vector<const wchar_t*> changed;
    HRESULT result = S_OK;
    LockParameters();
    for (uint32_t i = 0; i < head[1]; ++i) {
        uint32_t size = 0;
        HRESULT hr = QvfxReadExact(stream, &size, 4);
        wchar_t* name = nullptr;
        if (SUCCEEDED(hr)) hr = QvfxReadString(stream, &name, nullptr, 0x10000);
        if (FAILED(hr)) {
            result = hr;
            break;
        }
        CQvfxPlugInParameter* p = FindParameterByName(name);
        if (!p) {
            QvfxFreeString(&name);
            hr = QvfxSkip(stream, size);
            if (FAILED(hr)) {
                result = hr;
                break;
            }
            continue;
        }
        ULARGE_INTEGER at{};
        stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &at);
        hr = QvfxReadValue(stream, p, size);
        if (FAILED(hr)) {
            QVFX_LOG(GetTraceLog(), L"ERROR: Failed to read parameter (%s), setting to default and skipping...", name);
            LARGE_INTEGER end;
            end.QuadPart = LONGLONG(at.QuadPart) + size;
            stream->Seek(end, STREAM_SEEK_SET, nullptr);
            p->ResetToDefault();
        }
        if (p->flags & QVFX_PARAM_PERSISTENT) changed.push_back(p->name);
        QvfxFreeString(&name);
    }
    UnlockParameters();
    if (!changed.empty()) InstanceChangedBracket(kOfxTypeParameter, changed.data(), int(changed.size()));
    return result;
}

void CQvfxPlugIn::SkipSavedParameters(IStream* stream) {
    uint32_t total = 0;
    if (SUCCEEDED(QvfxReadExact(stream, &total, 4))) QvfxSkip(stream, int64_t(total) + 4);
}
