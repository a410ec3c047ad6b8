#include "media/qmaudioinfo.h"

#include <string.h>

namespace Quenmark {

namespace DS = Quenmark_DirectShow;

namespace {
const FormatHeader kAudioDefaults = {IID_IAudioInfo, FORMATTYPE_Audio, FOURCC_PCMA};
constexpr size_t kWaveFormatBytes = 18;
} // namespace

HRESULT CanConvertAudioMediaType(const AM_MEDIA_TYPE* type) {
    if (!type) return E_POINTER;
    bool pcm = type->majortype == DS::MEDIATYPE_Audio && type->subtype == DS::MEDIASUBTYPE_PCM &&
               type->formattype == DS::FORMAT_WaveFormatEx && type->cbFormat >= kWaveFormatBytes &&
               type->pbFormat;
    return pcm ? S_OK : S_FALSE;
}

AudioInfoBase::AudioInfoBase(CopyingPool<AudioInfoBase>* owner, ObjectPool<AudioInfoBase>* pool)
    : FormatInfo(kAudioDefaults, owner, pool), sampleRate_(0), bitsPerSample_(0), channels_(0) {}

HRESULT AudioInfoBase::AnswerReadOnly(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IAudioInfoDS || riid == IID_IAudioInfo || riid == IID_IFormatInfo || riid == IID_ICopying)
        *ppv = ReadOnlyFace();
    else if (riid == IID_IMediaTypeToFormatInfo)
        *ppv = static_cast<IMediaTypeToFormatInfo*>(this);
    else if (riid == IID_IUnknown)
        *ppv = static_cast<Unknown*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT AudioInfo::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && (riid == IID_IEditAudioInfoDS || riid == IID_IEditAudioInfo)) {
        *ppv = EditFace();
        AddRef();
        return S_OK;
    }
    return AnswerReadOnly(riid, ppv);
}

AudioInfoBase* AudioInfoBase::CloneReadOnly() {
    AudioInfoBase* copy = NewObject<AudioInfoRO>(owner_, OwnerPool(true));
    if (copy) copy->CopyFrom(this);
    return copy;
}

AudioInfoBase* AudioInfoBase::CloneEditable() {
    AudioInfoBase* copy = NewObject<AudioInfo>(owner_, OwnerPool(false));
    if (copy) copy->CopyFrom(this);
    return copy;
}

HRESULT AudioInfoBase::CompareFields(IAudioInfo* other) {
    return other->GetSampleRate() == sampleRate_ && other->GetBitsPerSample() == bitsPerSample_ &&
                   other->GetChannels() == channels_
               ? S_OK
               : S_FALSE;
}

void AudioInfoBase::ReadFields(IAudioInfo* source) {
    sampleRate_ = source->GetSampleRate();
    bitsPerSample_ = source->GetBitsPerSample();
    channels_ = source->GetChannels();
}

void AudioInfoBase::CopyFields(AudioInfoBase* source) {
    sampleRate_ = source->sampleRate_;
    bitsPerSample_ = source->bitsPerSample_;
    channels_ = source->channels_;
}

HRESULT AudioInfoBase::GetWaveFormat(void* dst, size_t len, size_t* outLen) {
    if (outLen)
        *outLen = 0;
    else if (!dst || !len)
        return E_POINTER;
    if (header_.subtype != FOURCC_PCMA) return E_UNEXPECTED;
    if (!dst || !len) {
        *outLen = kWaveFormatBytes;
        return S_OK;
    }
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<WORD>(channels_);
    w.nSamplesPerSec = static_cast<DWORD>(sampleRate_);
    w.wBitsPerSample = static_cast<WORD>(bitsPerSample_);
    w.nBlockAlign = static_cast<WORD>(static_cast<WORD>(channels_) * static_cast<WORD>(bitsPerSample_ / 8));
    w.nAvgBytesPerSec = static_cast<DWORD>(sampleRate_) * w.nBlockAlign;
    w.cbSize = 0;
    size_t n = len < kWaveFormatBytes ? len : kWaveFormatBytes;
    memset(dst, 0, len);
    memcpy(dst, &w, n);
    if (outLen) *outLen = n;
    return S_OK;
}

HRESULT AudioInfoBase::GetWaveFormatAlloc(void** out, size_t* outLen) {
    if (outLen) *outLen = 0;
    if (!out) return E_POINTER;
    *out = nullptr;
    size_t bytes = 0;
    HRESULT hr = GetWaveFormat(nullptr, 0, &bytes);
    if (FAILED(hr)) return hr;
    void* block = CoTaskMemAlloc(bytes);
    if (!block) return E_OUTOFMEMORY;
    hr = GetWaveFormat(block, bytes, outLen);
    if (FAILED(hr)) {
        CoTaskMemFree(block);
        return hr;
    }
    *out = block;
    return hr;
}

HRESULT AudioInfoBase::SetSubtype(int32_t subtype) {
    header_.subtype = subtype;
    return S_OK;
}

HRESULT AudioInfoBase::SetSampleRate(int32_t rate) {
    sampleRate_ = rate;
    return S_OK;
}

HRESULT AudioInfoBase::SetBitsPerSample(int32_t bits) {
    bitsPerSample_ = bits;
    return S_OK;
}

HRESULT AudioInfoBase::SetChannels(int32_t channels) {
    channels_ = channels;
    return S_OK;
}

HRESULT AudioInfoBase::SetDefaults() {
    header_.subtype = kAudioDefaults.subtype;
    sampleRate_ = bitsPerSample_ = channels_ = 0;
    return S_OK;
}

HRESULT AudioInfoBase::SetFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                 int32_t channels) {
    header_.subtype = subtype;
    sampleRate_ = sampleRate;
    bitsPerSample_ = bitsPerSample;
    channels_ = channels;
    return S_OK;
}

HRESULT AudioInfoBase::SetFormatFrom(int32_t subtype, IAudioInfo* source) {
    if (!source) return E_POINTER;
    return SetFormat(subtype, source->GetSampleRate(), source->GetBitsPerSample(), source->GetChannels());
}

HRESULT AudioInfoBase::SetFromWaveFormat(const WAVEFORMATEX* format) {
    if (!format) return E_POINTER;
    return SetFormat(FOURCC_PCMA, static_cast<int32_t>(format->nSamplesPerSec), format->wBitsPerSample,
                     format->nChannels);
}

HRESULT AudioInfoBase::SetMediaType(const AM_MEDIA_TYPE* type) {
    HRESULT hr = CanConvertAudioMediaType(type);
    if (hr == S_FALSE) return E_INVALIDARG;
    if (FAILED(hr)) return hr;
    return SetFromWaveFormat(reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat));
}

HRESULT AudioInfoBase::Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) {
    return ConvertMediaType<AudioInfoRO>(type, out);
}

// ---- factory ----

HRESULT CreateAudioInfo::AllocReadOnly(AudioInfoBase** out) {
    *out = NewObject<AudioInfoRO>(this, &readOnly_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateAudioInfo::AllocEditable(AudioInfoBase** out) {
    *out = NewObject<AudioInfo>(this, &editable_);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateAudioInfo::QueryInterface(REFIID riid, void** ppv) {
    return AnswerFactory(riid, ppv, riid == IID_ICreateAudioInfoDS || riid == IID_ICreateAudioInfo,
                         CreationFace(), static_cast<IMediaTypeToFormatInfo*>(this));
}

HRESULT CreateAudioInfo::CreateReadOnlyCopy(IUnknown* source, IAudioInfoDS** out) {
    return ReadOnlyCopyOf(source, out);
}

HRESULT CreateAudioInfo::CreateReadOnlyCopyOfInfo(IAudioInfo* source, IAudioInfoDS** out) {
    return ReadOnlyCopyOfInfo(source, out);
}

HRESULT CreateAudioInfo::CreateReadOnlyWithFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                                  int32_t channels, IAudioInfoDS** out) {
    return MakeReadOnly(
        out, [&](AudioInfoBase* o) { return o->SetFormat(subtype, sampleRate, bitsPerSample, channels); });
}

HRESULT CreateAudioInfo::CreateReadOnlyConverted(int32_t subtype, IAudioInfo* source, IAudioInfoDS** out) {
    return MakeReadOnly(out, [&](AudioInfoBase* o) { return o->SetFormatFrom(subtype, source); });
}

HRESULT CreateAudioInfo::CreateEditableDefault(IEditAudioInfoDS** out) {
    return MakeEditable(out, [](AudioInfoBase*) { return S_OK; });
}

HRESULT CreateAudioInfo::CreateEditableCopy(IUnknown* source, IEditAudioInfoDS** out) {
    return MakeEditable(out, [&](AudioInfoBase* o) { return o->AssignFrom(source); });
}

HRESULT CreateAudioInfo::CreateEditableCopyOfInfo(IAudioInfo* source, IEditAudioInfoDS** out) {
    return MakeEditable(out, [&](AudioInfoBase* o) { return o->Assign(source); });
}

HRESULT CreateAudioInfo::CreateEditableWithFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                                  int32_t channels, IEditAudioInfoDS** out) {
    return MakeEditable(
        out, [&](AudioInfoBase* o) { return o->SetFormat(subtype, sampleRate, bitsPerSample, channels); });
}

HRESULT CreateAudioInfo::CreateEditableConverted(int32_t subtype, IAudioInfo* source,
                                                 IEditAudioInfoDS** out) {
    return MakeEditable(out, [&](AudioInfoBase* o) { return o->SetFormatFrom(subtype, source); });
}

HRESULT CreateAudioInfo::CreateReadOnlyFromWaveFormat(const WAVEFORMATEX* format, IAudioInfoDS** out) {
    return MakeReadOnly(out, [&](AudioInfoBase* o) { return o->SetFromWaveFormat(format); });
}

HRESULT CreateAudioInfo::CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type, IAudioInfoDS** out) {
    return MakeReadOnly(out, [&](AudioInfoBase* o) { return o->SetMediaType(type); });
}

HRESULT CreateAudioInfo::CreateEditableFromWaveFormat(const WAVEFORMATEX* format, IEditAudioInfoDS** out) {
    return MakeEditable(out, [&](AudioInfoBase* o) { return o->SetFromWaveFormat(format); });
}

HRESULT CreateAudioInfo::CreateEditableFromMediaType(const AM_MEDIA_TYPE* type, IEditAudioInfoDS** out) {
    return MakeEditable(out, [&](AudioInfoBase* o) { return o->SetMediaType(type); });
}

HRESULT CreateAudioInfo::Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) {
    if (!out) return E_POINTER;
    IAudioInfoDS* info = nullptr;
    HRESULT hr = CreateReadOnlyFromMediaType(type, &info);
    *out = info;
    return hr;
}

} // namespace Quenmark
