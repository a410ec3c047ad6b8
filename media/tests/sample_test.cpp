#include "media/qmsample.h"

#include <gtest/gtest.h>

using namespace Quenmark_DirectShow;

namespace {

MediaSampleBase* NewSample() {
    return Quenmark::NewObject<MediaSampleBase>();
}

AM_MEDIA_TYPE TypeWithFormat(const GUID& major, ULONG bytes, BYTE fill) {
    AM_MEDIA_TYPE t{};
    t.majortype = major;
    t.subtype = MEDIASUBTYPE_PCM;
    t.formattype = FORMAT_WaveFormatEx;
    t.cbFormat = bytes;
    t.pbFormat = bytes ? static_cast<BYTE*>(CoTaskMemAlloc(bytes)) : nullptr;
    if (bytes) memset(t.pbFormat, fill, bytes);
    return t;
}

TEST(MediaTypes, CopyAssignAndCompare) {
    AM_MEDIA_TYPE broken{};
    broken.cbFormat = 8;
    AM_MEDIA_TYPE dst{};
    EXPECT_EQ(CopyMediaType(&dst, &broken), E_POINTER);
    EXPECT_EQ(dst.bFixedSizeSamples, TRUE); // the empty type
    EXPECT_EQ(dst.lSampleSize, 1u);
    AM_MEDIA_TYPE a = TypeWithFormat(MEDIATYPE_Audio, 20, 1), b = TypeWithFormat(MEDIATYPE_Audio, 20, 2);
    BYTE* kept = b.pbFormat;
    EXPECT_EQ(AssignMediaType(&b, &a), S_OK);
    EXPECT_EQ(b.pbFormat, kept); // same size: block reused
    EXPECT_TRUE(IsSameMediaType(&a, &b));
    AM_MEDIA_TYPE small = TypeWithFormat(MEDIATYPE_Audio, 8, 3);
    EXPECT_EQ(AssignMediaType(&b, &small), S_OK);
    EXPECT_EQ(b.cbFormat, 8u);
    EXPECT_EQ(b.pbFormat[7], 3);
    b.subtype = GUID_NULL;
    EXPECT_FALSE(IsSameMediaType(&a, &b));
    EXPECT_TRUE(IsPartiallySpecified(&b));
    AM_MEDIA_TYPE noFormat = a;
    noFormat.cbFormat = 0;
    noFormat.pbFormat = nullptr;
    EXPECT_TRUE(MatchMediaType(&a, &noFormat));
    AM_MEDIA_TYPE* created = nullptr;
    ASSERT_EQ(CreateMediaType(&created, &a), S_OK);
    EXPECT_TRUE(IsSameMediaType(created, &a));
    DeleteMediaType(created);
    FreeMediaType(&a);
    FreeMediaType(&b);
    FreeMediaType(&small);
}

TEST(MediaTypes, TransportStrideFormatsCompareByTheirRecord) {
    BYTE twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    BYTE forty[40] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99};
    AM_MEDIA_TYPE a{}, b{};
    a.majortype = b.majortype = MEDIATYPE_Stream;
    a.subtype = b.subtype = MEDIASUBTYPE_MPEG2_TRANSPORT_STRIDE;
    a.formattype = b.formattype = FORMAT_MPEG2TransportStride;
    a.cbFormat = 12, a.pbFormat = twelve;
    b.cbFormat = 40, b.pbFormat = forty;
    EXPECT_TRUE(IsSameMediaType(&a, &b));
    forty[11] = 0;
    EXPECT_FALSE(IsSameMediaType(&a, &b));
}

TEST(SampleFace, Times) {
    MediaSampleBase* s = NewSample();
    REFERENCE_TIME start = -1, stop = -1;
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    start = 100;
    s->SetTime(&start, nullptr);
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_S_NO_STOP_TIME);
    EXPECT_EQ(stop, 101);
    stop = 500;
    s->SetTime(&start, &stop);
    EXPECT_EQ(s->GetTime(&start, &stop), S_OK);
    s->SetTime(nullptr, nullptr);
    EXPECT_EQ(s->GetTime(&start, &stop), VFW_E_SAMPLE_TIME_NOT_SET);
    EXPECT_EQ(start, 0);
    LONGLONG ms = 5;
    EXPECT_EQ(s->SetMediaTime(&ms, nullptr), S_OK);
    EXPECT_EQ(s->GetMediaTime(&ms, &ms), VFW_S_NO_STOP_TIME);
    s->Release();
}

TEST(SampleFace, PropertiesAreChecked) {
    MediaSampleBase* s = NewSample();
    BYTE data[16] = {};
    s->SetBuffer(data, sizeof(data));
    AM_SAMPLE2_PROPERTIES p{};
    p.cbData = 64;
    p.dwSampleFlags = 0x400;
    EXPECT_EQ(s->SetProperties(64, reinterpret_cast<BYTE*>(&p)), E_INVALIDARG);
    p.dwSampleFlags = 0x11;
    EXPECT_EQ(s->SetProperties(20, reinterpret_cast<BYTE*>(&p)), E_INVALIDARG); // start time not given
    EXPECT_EQ(s->SetProperties(24, reinterpret_cast<BYTE*>(&p)), S_OK);
    EXPECT_EQ(s->IsSyncPoint(), S_OK);
    p.cbData = 65;
    EXPECT_EQ(s->SetProperties(64, reinterpret_cast<BYTE*>(&p)), E_INVALIDARG);
    p.dwSampleFlags = 0;
    EXPECT_EQ(s->SetProperties(2, reinterpret_cast<BYTE*>(&p)), S_OK); // too short to say anything
    EXPECT_EQ(s->IsSyncPoint(), S_OK);
    p.cbData = 64;
    p.lActual = 17; // beyond the buffer
    EXPECT_EQ(s->SetProperties(64, reinterpret_cast<BYTE*>(&p)), E_INVALIDARG);
    p.lActual = 4;
    p.dwSampleFlags = 0x8; // a type change without a type
    EXPECT_EQ(s->SetProperties(64, reinterpret_cast<BYTE*>(&p)), E_POINTER);
    BYTE out[12] = {};
    EXPECT_EQ(s->GetProperties(12, out), S_OK);
    EXPECT_EQ(reinterpret_cast<DWORD*>(out)[0], 64u);
    EXPECT_EQ(reinterpret_cast<DWORD*>(out)[2], 0x11u);
    s->Release();
}

TEST(SampleFace, MediaTypeAndReset) {
    MediaSampleBase* s = NewSample();
    BYTE data[8];
    s->SetBuffer(data, 8);
    s->SetActualDataLength(5);
    AM_MEDIA_TYPE t = TypeWithFormat(MEDIATYPE_Audio, 18, 7);
    EXPECT_EQ(s->SetMediaType(&t), S_OK);
    AM_MEDIA_TYPE* got = nullptr;
    ASSERT_EQ(s->GetMediaType(&got), S_OK);
    EXPECT_TRUE(IsSameMediaType(got, &t));
    DeleteMediaType(got);
    s->ResetSample();
    EXPECT_EQ(s->GetMediaType(&got), S_FALSE);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(s->GetActualDataLength(), 5);
    BYTE* p = nullptr;
    s->GetPointer(&p);
    EXPECT_EQ(p, data);
    IUnknown *a = nullptr, *b = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(s->QueryInterface(Quenmark_DirectShow::IID_IMediaSample2, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    FreeMediaType(&t);
    s->Release();
}

} // namespace
