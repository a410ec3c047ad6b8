// Audio format descriptions: subtype, sample rate, bits per sample and channels, converted to and from PCM
// WAVEFORMATEX; made and pooled by the factory CreateAudioInfo.
#pragma once
#include "media/qmdshow.h"
#include "media/qmformat.h"
#include "media/qmlayout.h"

namespace Quenmark {

// {B5346FF9-B198-48FF-96BC-3BF3B2BB76D0}
inline constexpr GUID IID_IAudioInfo = {
    0xB5346FF9, 0xB198, 0x48FF, {0x96, 0xBC, 0x3B, 0xF3, 0xB2, 0xBB, 0x76, 0xD0}};
// {ADEB536D-F2F0-4E5C-95AB-2DAA88BB7003}
inline constexpr GUID IID_IAudioInfoDS = {
    0xADEB536D, 0xF2F0, 0x4E5C, {0x95, 0xAB, 0x2D, 0xAA, 0x88, 0xBB, 0x70, 0x03}};
// {E61C5CDF-2986-43EE-B15E-BD03AA0D9B22}
inline constexpr GUID IID_IEditAudioInfo = {
    0xE61C5CDF, 0x2986, 0x43EE, {0xB1, 0x5E, 0xBD, 0x03, 0xAA, 0x0D, 0x9B, 0x22}};
// {C41F7A32-6D77-4C55-9086-BE787490F5C9}
inline constexpr GUID IID_IEditAudioInfoDS = {
    0xC41F7A32, 0x6D77, 0x4C55, {0x90, 0x86, 0xBE, 0x78, 0x74, 0x90, 0xF5, 0xC9}};
// {E44BAD50-1276-4268-B83B-DC6343D8ECBA}
inline constexpr GUID IID_ICreateAudioInfo = {
    0xE44BAD50, 0x1276, 0x4268, {0xB8, 0x3B, 0xDC, 0x63, 0x43, 0xD8, 0xEC, 0xBA}};
// {F919D8F3-0FC1-46E4-9358-F64B7AE5AC3C}
inline constexpr GUID IID_ICreateAudioInfoDS = {
    0xF919D8F3, 0x0FC1, 0x46E4, {0x93, 0x58, 0xF6, 0x4B, 0x7A, 0xE5, 0xAC, 0x3C}};
// {DAB4B214-4AE0-444B-AC55-BB06C178016E}: format type of audio descriptions.
inline constexpr GUID FORMATTYPE_Audio = {
    0xDAB4B214, 0x4AE0, 0x444B, {0xAC, 0x55, 0xBB, 0x06, 0xC1, 0x78, 0x01, 0x6E}};

inline constexpr int32_t FOURCC_PCMA = MakeFourCC('P', 'C', 'M', 'A'); // integer PCM

struct IAudioInfo : public IFormatInfo {
    virtual int32_t STDMETHODCALLTYPE GetSampleRate() = 0; // 10
    virtual int32_t STDMETHODCALLTYPE GetBitsPerSample() = 0;
    virtual int32_t STDMETHODCALLTYPE GetChannels() = 0; // 12
};

struct IAudioInfoDS : public IAudioInfo {
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormat(void* dst, size_t len, size_t* outLen) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormatAlloc(void** out, size_t* outLen) = 0;       // 14
};

struct IEditAudioInfo : public IAudioInfo {
    virtual HRESULT STDMETHODCALLTYPE SetFormatType(const GUID* format) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE SetSubtype(int32_t subtype) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSampleRate(int32_t rate) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE SetBitsPerSample(int32_t bits) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetChannels(int32_t channels) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaults() = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFrom(IUnknown* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE Assign(IAudioInfo* source) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE SetFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                                int32_t channels) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormatFrom(int32_t subtype, IAudioInfo* source) = 0; // 22
};

struct IEditAudioInfoDS : public IEditAudioInfo {
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormat(void* dst, size_t len, size_t* outLen) = 0; // 23
    virtual HRESULT STDMETHODCALLTYPE GetWaveFormatAlloc(void** out, size_t* outLen) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFromWaveFormat(const WAVEFORMATEX* format) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE* type) = 0;       // 26
};

struct ICreateAudioInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyCopy(IUnknown* source, IAudioInfoDS** out) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyCopyOfInfo(IAudioInfo* source, IAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyWithFormat(int32_t subtype, int32_t sampleRate,
                                                               int32_t bitsPerSample, int32_t channels,
                                                               IAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyConverted(int32_t subtype, IAudioInfo* source,
                                                              IAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableDefault(IEditAudioInfoDS** out) = 0; // 7
    virtual HRESULT STDMETHODCALLTYPE CreateEditableCopy(IUnknown* source, IEditAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableCopyOfInfo(IAudioInfo* source,
                                                               IEditAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWithFormat(int32_t subtype, int32_t sampleRate,
                                                               int32_t bitsPerSample, int32_t channels,
                                                               IEditAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableConverted(int32_t subtype, IAudioInfo* source,
                                                              IEditAudioInfoDS** out) = 0; // 11
};

struct ICreateAudioInfoDS : public ICreateAudioInfo {
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromWaveFormat(const WAVEFORMATEX* format,
                                                                   IAudioInfoDS** out) = 0; // 12
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type,
                                                                  IAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromWaveFormat(const WAVEFORMATEX* format,
                                                                   IEditAudioInfoDS** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromMediaType(const AM_MEDIA_TYPE* type,
                                                                  IEditAudioInfoDS** out) = 0; // 15
};

// The media-type check of audio descriptions: PCM audio with a WAVEFORMATEX block.
HRESULT CanConvertAudioMediaType(const AM_MEDIA_TYPE* type);

struct AudioInfoInterfaces : public IEditAudioInfoDS, public IAudioInfoDS, public IMediaTypeToFormatInfo {};

class AudioInfoBase : public FormatInfo<AudioInfoBase, AudioInfoInterfaces, IAudioInfo> {
public:
    AudioInfoBase(CopyingPool<AudioInfoBase>* owner, ObjectPool<AudioInfoBase>* pool);

    IAudioInfoDS* ReadOnlyFace() { return static_cast<IAudioInfoDS*>(this); }
    IEditAudioInfoDS* EditFace() { return static_cast<IEditAudioInfoDS*>(this); }

    void CopyTo(AudioInfoBase* target) override { target->CopyFrom(this); }
    AudioInfoBase* CloneReadOnly() override;
    AudioInfoBase* CloneEditable() override;
    HRESULT CompareFields(IAudioInfo* other) override;
    void ReadFields(IAudioInfo* source) override;
    void CopyFields(AudioInfoBase* source) override;

    STDMETHODIMP_(int32_t) GetSampleRate() override { return sampleRate_; }
    STDMETHODIMP_(int32_t) GetBitsPerSample() override { return bitsPerSample_; }
    STDMETHODIMP_(int32_t) GetChannels() override { return channels_; }
    STDMETHODIMP GetWaveFormat(void* dst, size_t len, size_t* outLen) override;
    STDMETHODIMP GetWaveFormatAlloc(void** out, size_t* outLen) override;

    STDMETHODIMP SetFormatType(const GUID* format) override { return FormatInfo::SetFormatType(format); }
    STDMETHODIMP SetSubtype(int32_t subtype) override;
    STDMETHODIMP SetSampleRate(int32_t rate) override;
    STDMETHODIMP SetBitsPerSample(int32_t bits) override;
    STDMETHODIMP SetChannels(int32_t channels) override;
    STDMETHODIMP SetDefaults() override;
    STDMETHODIMP AssignFrom(IUnknown* source) override { return FormatInfo::AssignFrom(source); }
    STDMETHODIMP Assign(IAudioInfo* source) override { return FormatInfo::Assign(source); }
    STDMETHODIMP SetFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                           int32_t channels) override;
    STDMETHODIMP SetFormatFrom(int32_t subtype, IAudioInfo* source) override;
    STDMETHODIMP SetFromWaveFormat(const WAVEFORMATEX* format) override;
    STDMETHODIMP SetMediaType(const AM_MEDIA_TYPE* type) override;

    STDMETHODIMP CanConvert(const AM_MEDIA_TYPE* type) override { return CanConvertAudioMediaType(type); }
    STDMETHODIMP Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) override;

protected:
    HRESULT AnswerReadOnly(REFIID riid, void** ppv);

    int32_t sampleRate_;
    int32_t bitsPerSample_;
    int32_t channels_;
};

class AudioInfoRO final : public AudioInfoBase {
public:
    using AudioInfoBase::AudioInfoBase;
    QM_DELETING_DESTRUCTOR(AudioInfoRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class AudioInfo final : public AudioInfoBase {
public:
    using AudioInfoBase::AudioInfoBase;
    QM_DELETING_DESTRUCTOR(AudioInfo)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
};

class CreateAudioInfo : public CreateFormatInfo<AudioInfoBase>,
                        public ICreateAudioInfoDS,
                        public IMediaTypeToFormatInfo {
public:
    HRESULT AllocReadOnly(AudioInfoBase** out) override;
    HRESULT AllocEditable(AudioInfoBase** out) override;

    ICreateAudioInfoDS* CreationFace() { return static_cast<ICreateAudioInfoDS*>(this); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CopyingPool::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CopyingPool::Release(); }

    STDMETHODIMP CreateReadOnlyCopy(IUnknown* source, IAudioInfoDS** out) override;
    STDMETHODIMP CreateReadOnlyCopyOfInfo(IAudioInfo* source, IAudioInfoDS** out) override;
    STDMETHODIMP CreateReadOnlyWithFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                          int32_t channels, IAudioInfoDS** out) override;
    STDMETHODIMP CreateReadOnlyConverted(int32_t subtype, IAudioInfo* source, IAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableDefault(IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableCopy(IUnknown* source, IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableCopyOfInfo(IAudioInfo* source, IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableWithFormat(int32_t subtype, int32_t sampleRate, int32_t bitsPerSample,
                                          int32_t channels, IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableConverted(int32_t subtype, IAudioInfo* source,
                                         IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateReadOnlyFromWaveFormat(const WAVEFORMATEX* format, IAudioInfoDS** out) override;
    STDMETHODIMP CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type, IAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableFromWaveFormat(const WAVEFORMATEX* format, IEditAudioInfoDS** out) override;
    STDMETHODIMP CreateEditableFromMediaType(const AM_MEDIA_TYPE* type, IEditAudioInfoDS** out) override;

    STDMETHODIMP CanConvert(const AM_MEDIA_TYPE* type) override { return CanConvertAudioMediaType(type); }
    STDMETHODIMP Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) override;
};

} // namespace Quenmark
