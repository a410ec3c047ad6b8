#include "media/qmmediatype.h"

#include <string.h>

namespace Quenmark_DirectShow {

namespace {
constexpr ULONG kStrideRecordBytes = 12; // MPEG2_TRANSPORT_STRIDE: offset, packet length, stride

bool SameFormatBytes(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b) {
    if (a->cbFormat == b->cbFormat)
        return a->cbFormat == 0 ||
               (a->pbFormat && b->pbFormat && memcmp(a->pbFormat, b->pbFormat, a->cbFormat) == 0);
    return IsSameStreamFormat(a, b->pbFormat, b->cbFormat);
}
} // namespace

void InitMediaType(AM_MEDIA_TYPE* type) {
    memset(type, 0, sizeof(*type));
    type->bFixedSizeSamples = TRUE;
    type->lSampleSize = 1;
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
    *dst = *src;
    dst->pbFormat = nullptr;
    if (src->cbFormat == 0) return S_OK;
    if (!src->pbFormat) {
        InitMediaType(dst);
        return E_POINTER;
    }
    dst->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
    if (!dst->pbFormat) {
        InitMediaType(dst);
        return E_OUTOFMEMORY;
    }
    memcpy(dst->pbFormat, src->pbFormat, src->cbFormat);
    return S_OK;
}

HRESULT AssignMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src) {
    if (dst == src) return S_OK;
    if (src->cbFormat && !src->pbFormat) return E_POINTER;
    BYTE* block = dst->pbFormat;
    if (src->cbFormat == 0) {
        if (dst->cbFormat) CoTaskMemFree(block);
        block = nullptr;
    } else if (src->cbFormat != dst->cbFormat || !block) {
        BYTE* fresh = static_cast<BYTE*>(CoTaskMemAlloc(src->cbFormat));
        if (!fresh) return E_OUTOFMEMORY;
        if (dst->cbFormat) CoTaskMemFree(block);
        block = fresh;
    }
    if (block) memcpy(block, src->pbFormat, src->cbFormat);
    *dst = *src;
    dst->pbFormat = block;
    return S_OK;
}

void FreeMediaType(AM_MEDIA_TYPE* type) {
    if (type->cbFormat) CoTaskMemFree(type->pbFormat);
    InitMediaType(type);
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
    if (!type) return;
    FreeMediaType(type);
    CoTaskMemFree(type);
}

HRESULT CreateMediaType(AM_MEDIA_TYPE** out, const AM_MEDIA_TYPE* src) {
    if (!out) return E_POINTER;
    *out = nullptr;
    AM_MEDIA_TYPE* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!type) return E_OUTOFMEMORY;
    HRESULT hr = CopyMediaType(type, src);
    if (FAILED(hr)) {
        DeleteMediaType(type);
        return hr;
    }
    *out = type;
    return S_OK;
}

bool IsPartiallySpecified(const AM_MEDIA_TYPE* type) {
    return type->majortype == GUID_NULL || type->subtype == GUID_NULL || type->formattype == GUID_NULL;
}

bool IsSameMediaType(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b) {
    return a->majortype == b->majortype && a->subtype == b->subtype && a->formattype == b->formattype &&
           SameFormatBytes(a, b);
}

bool MatchMediaType(const AM_MEDIA_TYPE* a, const AM_MEDIA_TYPE* b) {
    auto match = [](const GUID& x, const GUID& y) { return x == GUID_NULL || y == GUID_NULL || x == y; };
    if (!match(a->majortype, b->majortype) || !match(a->subtype, b->subtype)) return false;
    if (a->formattype == GUID_NULL || b->formattype == GUID_NULL) return true;
    if (a->formattype != b->formattype) return false;
    if (!a->cbFormat || !b->cbFormat) return true;
    return SameFormatBytes(a, b);
}

bool IsSameStreamFormat(const AM_MEDIA_TYPE* a, const BYTE* bFormat, ULONG bSize) {
    return a->majortype == MEDIATYPE_Stream && a->subtype == MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE &&
           a->formattype == FORMAT_MPEG2TransportStride && a->cbFormat >= kStrideRecordBytes && a->pbFormat &&
           bFormat && bSize >= kStrideRecordBytes && memcmp(a->pbFormat, bFormat, kStrideRecordBytes) == 0;
}

} // namespace Quenmark_DirectShow
