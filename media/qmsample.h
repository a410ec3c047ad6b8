// The IMediaSample2 face shared by every library object that travels through a DirectShow graph as a sample.
#pragma once
#include "media/qmmediatype.h"

namespace Quenmark_DirectShow {

inline constexpr DWORD kSampleSyncPoint = 0x1;
inline constexpr DWORD kSamplePreroll = 0x2;
inline constexpr DWORD kSampleDiscontinuity = 0x4;
inline constexpr DWORD kSampleTypeChanged = 0x8;
inline constexpr DWORD kSampleTimeValid = 0x10;
inline constexpr DWORD kSampleStopValid = 0x100;
inline constexpr DWORD kSampleSettableFlags = 0x3DF;

// QueryInterface, AddRef and Release come from the class the face is mixed into.
class MediaSampleMethods : public IMediaSample2 {
public:
    MediaSampleMethods();
    virtual ~MediaSampleMethods();
    MediaSampleMethods(const MediaSampleMethods&) = delete;
    MediaSampleMethods& operator=(const MediaSampleMethods&) = delete;

    STDMETHODIMP GetPointer(BYTE** out) override;
    STDMETHODIMP_(LONG) GetSize() override { return props_.cbBuffer; }
    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    STDMETHODIMP IsSyncPoint() override { return Flag(kSampleSyncPoint); }
    STDMETHODIMP SetSyncPoint(BOOL value) override { return SetFlag(kSampleSyncPoint, value); }
    STDMETHODIMP IsPreroll() override { return Flag(kSamplePreroll); }
    STDMETHODIMP SetPreroll(BOOL value) override { return SetFlag(kSamplePreroll, value); }
    STDMETHODIMP_(LONG) GetActualDataLength() override { return props_.lActual; }
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** out) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP IsDiscontinuity() override { return Flag(kSampleDiscontinuity); }
    STDMETHODIMP SetDiscontinuity(BOOL value) override { return SetFlag(kSampleDiscontinuity, value); }
    STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    STDMETHODIMP GetProperties(DWORD size, BYTE* out) override;
    STDMETHODIMP SetProperties(DWORD size, const BYTE* props) override;
    // Back to no flags and no media type for the next use; times, length, pointer and size stay.
    virtual void ResetSample();

    // The sample IIDs (IMediaSample2, IMediaSample, IUnknown) answered with this face.
    HRESULT SampleQueryInterface(REFIID riid, void** ppv);
    IMediaSample2* SampleFace() { return static_cast<IMediaSample2*>(this); }
    const AM_SAMPLE2_PROPERTIES& Properties() const { return props_; }
    // The owner places the data.
    void SetBuffer(BYTE* pointer, LONG size) {
        props_.pbBuffer = pointer;
        props_.cbBuffer = size;
    }

protected:
    HRESULT Flag(DWORD bit) const { return (props_.dwSampleFlags & bit) ? S_OK : S_FALSE; }
    HRESULT SetFlag(DWORD bit, BOOL value) {
        if (value)
            props_.dwSampleFlags |= bit;
        else
            props_.dwSampleFlags &= ~bit;
        return S_OK;
    }

    AM_SAMPLE2_PROPERTIES props_;
    AM_MEDIA_TYPE mediaType_;
    LONGLONG mediaStart_;
    LONGLONG mediaStop_;
    BOOL mediaStartValid_;
    BOOL mediaStopValid_;
};

// The smallest complete sample: the COM base and the face; its identity is the sample face.
class MediaSampleBase final : public Quenmark::Unknown, public MediaSampleMethods {
public:
    QM_DELETING_DESTRUCTOR(MediaSampleBase)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return SampleQueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }
};

} // namespace Quenmark_DirectShow
