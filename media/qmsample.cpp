#include "media/qmsample.h"

#include <string.h>

namespace Quenmark_DirectShow {

MediaSampleMethods::MediaSampleMethods()
    : mediaStart_(0), mediaStop_(0), mediaStartValid_(FALSE), mediaStopValid_(FALSE) {
    memset(&props_, 0, sizeof(props_));
    props_.cbData = sizeof(props_);
    InitMediaType(&mediaType_);
}

MediaSampleMethods::~MediaSampleMethods() {
    FreeMediaType(&mediaType_);
}

HRESULT MediaSampleMethods::SampleQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMediaSample2 || riid == IID_IMediaSample || riid == IID_IUnknown) {
        *ppv = SampleFace();
        SampleFace()->AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT MediaSampleMethods::GetPointer(BYTE** out) {
    if (!out) return E_POINTER;
    *out = props_.pbBuffer;
    return S_OK;
}

HRESULT MediaSampleMethods::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    if (start) *start = props_.tStart;
    if (stop) *stop = props_.tStop;
    if (props_.dwSampleFlags & kSampleStopValid) return S_OK;
    if (props_.dwSampleFlags & kSampleTimeValid) return VFW_S_NO_STOP_TIME;
    return VFW_E_SAMPLE_TIME_NOT_SET;
}

HRESULT MediaSampleMethods::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    bool stopGiven = false;
    if (start) {
        props_.dwSampleFlags |= kSampleTimeValid;
        props_.tStart = *start;
        if (stop) {
            props_.dwSampleFlags |= kSampleStopValid;
            props_.tStop = *stop;
            stopGiven = true;
        }
    } else {
        props_.dwSampleFlags &= ~kSampleTimeValid;
        props_.tStart = 0;
    }
    if (!stopGiven) {
        props_.dwSampleFlags &= ~kSampleStopValid;
        props_.tStop = props_.tStart + 1;
    }
    return S_OK;
}

HRESULT MediaSampleMethods::SetActualDataLength(LONG length) {
    props_.lActual = length;
    return S_OK;
}

HRESULT MediaSampleMethods::GetMediaType(AM_MEDIA_TYPE** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(props_.dwSampleFlags & kSampleTypeChanged)) return S_FALSE;
    return CreateMediaType(out, &mediaType_);
}

HRESULT MediaSampleMethods::SetMediaType(AM_MEDIA_TYPE* type) {
    if (!type) {
        props_.dwSampleFlags &= ~kSampleTypeChanged;
        props_.pMediaType = nullptr;
        return S_OK;
    }
    HRESULT hr = AssignMediaType(&mediaType_, type);
    if (FAILED(hr)) return hr;
    props_.dwSampleFlags |= kSampleTypeChanged;
    props_.pMediaType = &mediaType_;
    return S_OK;
}

HRESULT MediaSampleMethods::GetMediaTime(LONGLONG* start, LONGLONG* stop) {
    if (start) *start = mediaStart_;
    if (stop) *stop = mediaStop_;
    if (mediaStopValid_) return S_OK;
    if (mediaStartValid_) return VFW_S_NO_STOP_TIME;
    return VFW_E_SAMPLE_TIME_NOT_SET;
}

HRESULT MediaSampleMethods::SetMediaTime(LONGLONG* start, LONGLONG* stop) {
    bool stopGiven = false;
    if (start) {
        mediaStartValid_ = TRUE;
        mediaStart_ = *start;
        if (stop) {
            mediaStopValid_ = TRUE;
            mediaStop_ = *stop;
            stopGiven = true;
        }
    } else {
        mediaStartValid_ = FALSE;
        mediaStart_ = 0;
    }
    if (!stopGiven) {
        mediaStopValid_ = FALSE;
        mediaStop_ = mediaStart_ + 1;
    }
    return S_OK;
}

HRESULT MediaSampleMethods::GetProperties(DWORD size, BYTE* out) {
    if (size == 0) return S_OK;
    if (!out) return E_POINTER;
    memcpy(out, &props_, size < sizeof(props_) ? size : sizeof(props_));
    return S_OK;
}

HRESULT MediaSampleMethods::SetProperties(DWORD size, const BYTE* data) {
    if (size >= sizeof(AM_SAMPLE2_PROPERTIES)) size = sizeof(AM_SAMPLE2_PROPERTIES);
    if (size < 4) return S_OK;
    if (!data) return E_POINTER;
    // Copy what is given into a full record so that no member beyond size is read.
    AM_SAMPLE2_PROPERTIES p{};
    memcpy(&p, data, size);
    if (p.cbData > sizeof(AM_SAMPLE2_PROPERTIES)) return E_INVALIDARG;
    DWORD n = size < p.cbData ? size : p.cbData;
    if (n >= 12) {
        if (p.dwSampleFlags & ~kSampleSettableFlags) return E_INVALIDARG;
        if (n < 24 && (p.dwSampleFlags & kSampleTimeValid) && !(props_.dwSampleFlags & kSampleTimeValid))
            return E_INVALIDARG;
        if (n < 32 && (p.dwSampleFlags & kSampleStopValid) && !(props_.dwSampleFlags & kSampleStopValid))
            return E_INVALIDARG;
        if (n >= 16 && p.lActual > props_.cbBuffer) return E_INVALIDARG;
        if (n >= 60 && p.cbBuffer != 0 && p.cbBuffer != props_.cbBuffer) return E_INVALIDARG;
        if (n >= 56 && p.pbBuffer && p.pbBuffer != props_.pbBuffer) return E_INVALIDARG;
        if (n >= 48 && (p.dwSampleFlags & kSampleTypeChanged) && !p.pMediaType) return E_POINTER;
    }
    HRESULT hr = S_OK;
    if (n >= 48 && (p.dwSampleFlags & kSampleTypeChanged)) {
        hr = SetMediaType(p.pMediaType);
        if (FAILED(hr)) return hr;
    } else {
        props_.dwSampleFlags &= ~kSampleTypeChanged;
        props_.pMediaType = nullptr;
    }
    if (n >= 8) props_.dwTypeSpecificFlags = p.dwTypeSpecificFlags;
    if (n >= 12) {
        // Keep the media-type flag as step 4 left it.
        props_.dwSampleFlags =
            (p.dwSampleFlags & ~kSampleTypeChanged) | (props_.dwSampleFlags & kSampleTypeChanged);
        SetSyncPoint(p.dwSampleFlags & kSampleSyncPoint);
    }
    if (n >= 16) props_.lActual = p.lActual;
    if (n >= 24) props_.tStart = p.tStart;
    if (n >= 32) props_.tStop = p.tStop;
    if (n >= 36) props_.dwStreamId = p.dwStreamId;
    return hr;
}

void MediaSampleMethods::ResetSample() {
    if (props_.dwSampleFlags & kSampleTypeChanged) SetMediaType(nullptr);
    props_.dwSampleFlags = 0;
    props_.dwTypeSpecificFlags = 0;
    props_.dwStreamId = 0;
}

} // namespace Quenmark_DirectShow
