// Video format descriptions: one raster (pixel format, size, frame rate, pixel aspect, field order, image
// size, pulldown) as a pooled read-only or writable object, made by the factory CreateVideoInfo.
#pragma once
#include "media/qmdshow.h"
#include "media/qmformat.h"
#include "media/qmlayout.h"
#include "windows/videoframeprops.h"

namespace Quenmark {

// {3BFC3EA8-F340-472F-A58F-84E5CE177FF1}
inline constexpr GUID IID_IVideoInfo = {
    0x3BFC3EA8, 0xF340, 0x472F, {0xA5, 0x8F, 0x84, 0xE5, 0xCE, 0x17, 0x7F, 0xF1}};
// {59024D05-D702-4A31-AC44-DBE8B32A8CCB}
inline constexpr GUID IID_IVideoInfoDS = {
    0x59024D05, 0xD702, 0x4A31, {0xAC, 0x44, 0xDB, 0xE8, 0xB3, 0x2A, 0x8C, 0xCB}};
// {07C70723-9E6F-436C-86E5-BE9A8D7A1D6D}
inline constexpr GUID IID_IVideoInfoHV = {
    0x07C70723, 0x9E6F, 0x436C, {0x86, 0xE5, 0xBE, 0x9A, 0x8D, 0x7A, 0x1D, 0x6D}};
// {1F914638-E909-4DD7-9143-2BE325B1DC20}
inline constexpr GUID IID_IEditVideoInfo = {
    0x1F914638, 0xE909, 0x4DD7, {0x91, 0x43, 0x2B, 0xE3, 0x25, 0xB1, 0xDC, 0x20}};
// {9FD5FFA3-5A30-40A8-A283-8FA34CBAD8E2}
inline constexpr GUID IID_IEditVideoInfoDS = {
    0x9FD5FFA3, 0x5A30, 0x40A8, {0xA2, 0x83, 0x8F, 0xA3, 0x4C, 0xBA, 0xD8, 0xE2}};
// {DB1150B1-0DB3-492F-B509-7812BCD51C2E}
inline constexpr GUID IID_IEditVideoInfoHV = {
    0xDB1150B1, 0x0DB3, 0x492F, {0xB5, 0x09, 0x78, 0x12, 0xBC, 0xD5, 0x1C, 0x2E}};
// {72BDF1CD-6983-44A8-B4E5-93C34F5B0365}
inline constexpr GUID IID_ICreateVideoInfo = {
    0x72BDF1CD, 0x6983, 0x44A8, {0xB4, 0xE5, 0x93, 0xC3, 0x4F, 0x5B, 0x03, 0x65}};
// {BCA004A3-24DF-442E-A9F5-4DBAA1170C48}
inline constexpr GUID IID_ICreateVideoInfoDS = {
    0xBCA004A3, 0x24DF, 0x442E, {0xA9, 0xF5, 0x4D, 0xBA, 0xA1, 0x17, 0x0C, 0x48}};
// {7D8B3D64-6635-4C15-8A04-AD7129A8F2C4}
inline constexpr GUID IID_ICreateVideoInfoHV = {
    0x7D8B3D64, 0x6635, 0x4C15, {0x8A, 0x04, 0xAD, 0x71, 0x29, 0xA8, 0xF2, 0xC4}};
// Pulldown cadences of the external monitor's two pulldown modes.
// {B50D9C3F-1863-442D-9A95-4D1592218E22}
inline constexpr GUID PULLDOWN_Mode1 = {
    0xB50D9C3F, 0x1863, 0x442D, {0x9A, 0x95, 0x4D, 0x15, 0x92, 0x21, 0x8E, 0x22}};
// {FC07B5F2-11C2-456C-97BB-2F2F94675480}
inline constexpr GUID PULLDOWN_Mode2 = {
    0xFC07B5F2, 0x11C2, 0x456C, {0x97, 0xBB, 0x2F, 0x2F, 0x94, 0x67, 0x54, 0x80}};

#define QM_VIDEOINFO_GETTERS                                                                                 \
    virtual int32_t STDMETHODCALLTYPE GetWidth() = 0;                                      /* 10 */          \
    virtual int32_t STDMETHODCALLTYPE GetHeight() = 0;                                     /* 11 */          \
    virtual double STDMETHODCALLTYPE GetFrameRate() = 0;                                   /* 12 */          \
    virtual double STDMETHODCALLTYPE GetPixelAspect() = 0;                                 /* 13 */          \
    virtual int32_t STDMETHODCALLTYPE GetFieldOrder() = 0;                                 /* 14 */          \
    virtual int64_t STDMETHODCALLTYPE GetImageSize() = 0;                                  /* 15 */          \
    virtual int32_t STDMETHODCALLTYPE GetAuxMode() = 0;                                    /* 16 */          \
    virtual HRESULT STDMETHODCALLTYPE GetPulldown(GUID* out) = 0;                          /* 17 */          \
    virtual HRESULT STDMETHODCALLTYPE GetFrameRateRatio(int32_t* num, int32_t* den) = 0;   /* 18 */          \
    virtual HRESULT STDMETHODCALLTYPE GetPixelAspectRatio(int32_t* num, int32_t* den) = 0; /* 19 */          \
    virtual HRESULT STDMETHODCALLTYPE IsUncompressed() = 0;                                /* 20 */          \
    virtual int64_t STDMETHODCALLTYPE GetStride() = 0;                                     /* 21 */          \
    virtual int32_t STDMETHODCALLTYPE GetBitsPerPixel() = 0;                               /* 22 */          \
    virtual int64_t STDMETHODCALLTYPE GetComputedImageSize() = 0;                          /* 23 */          \
    virtual double STDMETHODCALLTYPE GetExactFrameRate() = 0;                              /* 24 */          \
    virtual double STDMETHODCALLTYPE GetExactPixelAspect() = 0;                            /* 25 */          \
    virtual int64_t STDMETHODCALLTYPE GetFrameDuration() = 0;                              /* 26 */

#define QM_VIDEOINFO_DS_GETTERS                                                                              \
    virtual HRESULT STDMETHODCALLTYPE GetBitmapInfoHeader(void* dst, size_t len, size_t* outLen) = 0;        \
    virtual HRESULT STDMETHODCALLTYPE GetVideoInfoHeader(void* dst, size_t len, size_t* outLen) = 0;         \
    virtual HRESULT STDMETHODCALLTYPE GetVideoInfoHeader2(void* dst, size_t len, size_t* outLen) = 0;        \
    virtual HRESULT STDMETHODCALLTYPE GetBitmapInfoHeaderAlloc(void** out, size_t* outLen) = 0;              \
    virtual HRESULT STDMETHODCALLTYPE GetVideoInfoHeaderAlloc(void** out, size_t* outLen) = 0;               \
    virtual HRESULT STDMETHODCALLTYPE GetVideoInfoHeader2Alloc(void** out, size_t* outLen) = 0;

struct IVideoInfo : public IFormatInfo {
    QM_VIDEOINFO_GETTERS
};

struct IVideoInfoDS : public IVideoInfo {
    QM_VIDEOINFO_DS_GETTERS // 27-32
};

struct IVideoInfoHV : public IVideoInfoDS {
    virtual HRESULT STDMETHODCALLTYPE GetFrameProps(VideoFrameProps* out) = 0; // 33
};

struct IEditVideoInfo : public IVideoInfo {
    virtual HRESULT STDMETHODCALLTYPE SetFormatType(const GUID* format) = 0; // 27
    virtual HRESULT STDMETHODCALLTYPE SetSubtype(int32_t subtype) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetWidth(int32_t width) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHeight(int32_t height) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE SetFrameRate(double rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameRateAsIs(double rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPixelAspect(double aspect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPixelAspectAsIs(double aspect) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFieldOrder(int32_t order) = 0; // 35
    virtual HRESULT STDMETHODCALLTYPE SetImageSize(int64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAuxMode(int32_t mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPulldown(const GUID* pulldown) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDefaults() = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFrom(IUnknown* source) = 0; // 40
    virtual HRESULT STDMETHODCALLTYPE Assign(IVideoInfo* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormat(int32_t fourcc, int32_t width, int32_t height, double rate,
                                                double aspect, int32_t fieldOrder) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormatWithSize(int32_t fourcc, int32_t width, int32_t height,
                                                        double rate, double aspect, int32_t fieldOrder,
                                                        int64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormatAll(int32_t fourcc, int32_t width, int32_t height, double rate,
                                                   double aspect, int32_t fieldOrder, int64_t size,
                                                   int32_t auxMode, const GUID* pulldown) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFormatFrom(int32_t fourcc, IVideoInfo* source) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE SetFrameRateRatio(uint32_t num, uint32_t den) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDisplayAspect(int32_t x, int32_t y) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateImageSize() = 0;
    virtual HRESULT STDMETHODCALLTYPE SnapFrameRate() = 0;
    virtual HRESULT STDMETHODCALLTYPE SnapPixelAspect() = 0; // 50
};

struct IEditVideoInfoDS : public IEditVideoInfo {
    QM_VIDEOINFO_DS_GETTERS // 51-56
        virtual HRESULT STDMETHODCALLTYPE
        SetFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate, double aspect,
                                int32_t fieldOrder) = 0; // 57
    virtual HRESULT STDMETHODCALLTYPE SetFromVideoInfoHeader(const VIDEOINFOHEADER* header) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFromVideoInfoHeader2(const VIDEOINFOHEADER2* header) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaType(const AM_MEDIA_TYPE* type) = 0; // 60
    virtual HRESULT STDMETHODCALLTYPE UpdateFromBitmapInfoHeader(const BITMAPINFOHEADER* header) = 0;
    virtual HRESULT STDMETHODCALLTYPE UpdateFromVideoInfoHeader(const VIDEOINFOHEADER* header) = 0; // 62
};

struct IEditVideoInfoHV : public IEditVideoInfoDS {
    virtual HRESULT STDMETHODCALLTYPE GetFrameProps(VideoFrameProps* out) = 0; // 63
    virtual HRESULT STDMETHODCALLTYPE SetFromSizeAndFrameProps(const uint32_t size[2],
                                                               const VideoFrameProps* props) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                                           const VideoFrameProps* props) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameProps(const VideoFrameProps* props) = 0; // 66
};

struct ICreateVideoInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyCopy(IUnknown* source, IVideoInfoHV** out) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyCopyOfInfo(IVideoInfo* source, IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyWithFormat(int32_t fourcc, int32_t width, int32_t height,
                                                               double rate, double aspect, int32_t fieldOrder,
                                                               IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyWithFormatSize(int32_t fourcc, int32_t width,
                                                                   int32_t height, double rate, double aspect,
                                                                   int32_t fieldOrder, int64_t size,
                                                                   IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyWithFormatAll(int32_t fourcc, int32_t width,
                                                                  int32_t height, double rate, double aspect,
                                                                  int32_t fieldOrder, int64_t size,
                                                                  int32_t auxMode, const GUID* pulldown,
                                                                  IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyConverted(int32_t fourcc, IVideoInfo* source,
                                                              IVideoInfoHV** out) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE CreateEditableDefault(IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableCopy(IUnknown* source, IEditVideoInfoHV** out) = 0; // 10
    virtual HRESULT STDMETHODCALLTYPE CreateEditableCopyOfInfo(IVideoInfo* source,
                                                               IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWithFormat(int32_t fourcc, int32_t width, int32_t height,
                                                               double rate, double aspect, int32_t fieldOrder,
                                                               IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWithFormatSize(int32_t fourcc, int32_t width,
                                                                   int32_t height, double rate, double aspect,
                                                                   int32_t fieldOrder, int64_t size,
                                                                   IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWithFormatAll(int32_t fourcc, int32_t width,
                                                                  int32_t height, double rate, double aspect,
                                                                  int32_t fieldOrder, int64_t size,
                                                                  int32_t auxMode, const GUID* pulldown,
                                                                  IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableConverted(int32_t fourcc, IVideoInfo* source,
                                                              IEditVideoInfoHV** out) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE CheckDimensions(int32_t fourcc, int32_t width, int32_t height,
                                                      int64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckDimensionsOfType(const GUID* formatType, int32_t fourcc,
                                                            int32_t width, int32_t height, int64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsKnownSubtype(int32_t fourcc) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsKnownSubtypeOfType(const GUID* formatType, int32_t fourcc) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsUncompressedSubtype(int32_t fourcc) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE IsUncompressedSubtypeOfType(const GUID* formatType, int32_t fourcc) = 0;
    virtual int64_t STDMETHODCALLTYPE GetStrideOf(int32_t fourcc, int32_t width, int32_t height) = 0;
    virtual int64_t STDMETHODCALLTYPE GetStrideOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                                      int32_t height) = 0;
    virtual int32_t STDMETHODCALLTYPE GetBitsPerPixelOf(int32_t fourcc) = 0;
    virtual int32_t STDMETHODCALLTYPE GetBitsPerPixelOfType(const GUID* formatType, int32_t fourcc) = 0; // 25
    virtual int64_t STDMETHODCALLTYPE GetImageSizeOf(int32_t fourcc, int32_t width, int32_t height) = 0;
    virtual int64_t STDMETHODCALLTYPE GetImageSizeOfType(const GUID* formatType, int32_t fourcc,
                                                         int32_t width, int32_t height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLayout(int32_t fourcc, int32_t width, int32_t height,
                                                int32_t* uncompressed, int32_t* bitsPerPixel, int64_t* stride,
                                                int64_t* size) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLayoutOfType(const GUID* formatType, int32_t fourcc, int32_t width,
                                                      int32_t height, int32_t* uncompressed,
                                                      int32_t* bitsPerPixel, int64_t* stride,
                                                      int64_t* size) = 0;
    virtual double STDMETHODCALLTYPE ApproxFrameRateToExact(double rate) = 0; // 30
    virtual double STDMETHODCALLTYPE ApproxPixelAspectToExact(double aspect) = 0;
    virtual int64_t STDMETHODCALLTYPE FrameRateToDuration(double rate) = 0;
    virtual HRESULT STDMETHODCALLTYPE FrameRateToRatio(double rate, int32_t* num, int32_t* den) = 0;
    virtual double STDMETHODCALLTYPE PixelAspectFromDisplayAspect(int32_t x, int32_t y, int32_t width,
                                                                  int32_t height) = 0;
    virtual HRESULT STDMETHODCALLTYPE PixelAspectToRatio(double aspect, int32_t width, int32_t height,
                                                         int32_t* num,
                                                         int32_t* den) = 0; // 35
};

struct ICreateVideoInfoDS : public ICreateVideoInfo {
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromBitmapInfoHeader(const BITMAPINFOHEADER* header,
                                                                         double rate, double aspect,
                                                                         int32_t fieldOrder,
                                                                         IVideoInfoHV** out) = 0; // 36
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                                        IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                                         IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type,
                                                                  IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromBitmapInfoHeader(const BITMAPINFOHEADER* header,
                                                                         double rate, double aspect,
                                                                         int32_t fieldOrder,
                                                                         IEditVideoInfoHV** out) = 0; // 40
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                                        IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                                         IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromMediaType(const AM_MEDIA_TYPE* type,
                                                                  IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckBitmapInfoHeader(const BITMAPINFOHEADER* header) = 0;
    virtual HRESULT STDMETHODCALLTYPE CheckVideoInfoHeader(const VIDEOINFOHEADER* header) = 0; // 45
    virtual HRESULT STDMETHODCALLTYPE CheckVideoInfoHeader2(const VIDEOINFOHEADER2* header) = 0;
    virtual int32_t STDMETHODCALLTYPE SubtypeFromCompression(uint32_t compression,
                                                             int32_t bitCount) = 0; // 47
};

struct ICreateVideoInfoHV : public ICreateVideoInfoDS {
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromSizeAndFrameProps(const uint32_t size[2],
                                                                          const VideoFrameProps* props,
                                                                          IVideoInfoHV** out) = 0; // 48
    virtual HRESULT STDMETHODCALLTYPE CreateReadOnlyFromBitmapInfoHeaderAndFrameProps(
        const BITMAPINFOHEADER* header, const VideoFrameProps* props, IVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromSizeAndFrameProps(const uint32_t size[2],
                                                                          const VideoFrameProps* props,
                                                                          IEditVideoInfoHV** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromBitmapInfoHeaderAndFrameProps(
        const BITMAPINFOHEADER* header, const VideoFrameProps* props,
        IEditVideoInfoHV** out) = 0; // 51
};

// The header checks and the media-type check of video descriptions.
HRESULT CheckBitmapInfoHeader(const BITMAPINFOHEADER* header);
HRESULT CheckVideoInfoHeader(const VIDEOINFOHEADER* header);
HRESULT CheckVideoInfoHeader2(const VIDEOINFOHEADER2* header);
HRESULT CanConvertVideoMediaType(const AM_MEDIA_TYPE* type);

class VideoInfoBase;
class CreateVideoInfo;

struct VideoInfoInterfaces : public IEditVideoInfoHV, public IVideoInfoHV, public IMediaTypeToFormatInfo {};

class VideoInfoBase : public FormatInfo<VideoInfoBase, VideoInfoInterfaces, IVideoInfo> {
public:
    VideoInfoBase(CopyingPool<VideoInfoBase>* owner, ObjectPool<VideoInfoBase>* pool);

    IVideoInfoHV* ReadOnlyFace() { return static_cast<IVideoInfoHV*>(this); }
    IEditVideoInfoHV* EditFace() { return static_cast<IEditVideoInfoHV*>(this); }
    IMediaTypeToFormatInfo* MediaTypeFace() { return static_cast<IMediaTypeToFormatInfo*>(this); }

    // Main table.
    void CopyTo(VideoInfoBase* target) override { target->CopyFrom(this); }
    VideoInfoBase* CloneReadOnly() override;
    VideoInfoBase* CloneEditable() override;
    HRESULT CompareFields(IVideoInfo* other) override;
    void ReadFields(IVideoInfo* source) override;
    void CopyFields(VideoInfoBase* source) override;

    // IVideoInfo, IVideoInfoDS, IVideoInfoHV.
    STDMETHODIMP_(int32_t) GetWidth() override { return width_; }
    STDMETHODIMP_(int32_t) GetHeight() override { return height_; }
    STDMETHODIMP_(double) GetFrameRate() override { return frameRate_; }
    STDMETHODIMP_(double) GetPixelAspect() override { return pixelAspect_; }
    STDMETHODIMP_(int32_t) GetFieldOrder() override { return fieldOrder_; }
    STDMETHODIMP_(int64_t) GetImageSize() override { return imageSize_; }
    STDMETHODIMP_(int32_t) GetAuxMode() override { return auxMode_; }
    STDMETHODIMP GetPulldown(GUID* out) override;
    STDMETHODIMP GetFrameRateRatio(int32_t* num, int32_t* den) override;
    STDMETHODIMP GetPixelAspectRatio(int32_t* num, int32_t* den) override;
    STDMETHODIMP IsUncompressed() override;
    STDMETHODIMP_(int64_t) GetStride() override;
    STDMETHODIMP_(int32_t) GetBitsPerPixel() override;
    STDMETHODIMP_(int64_t) GetComputedImageSize() override;
    STDMETHODIMP_(double) GetExactFrameRate() override;
    STDMETHODIMP_(double) GetExactPixelAspect() override;
    STDMETHODIMP_(int64_t) GetFrameDuration() override;
    STDMETHODIMP GetBitmapInfoHeader(void* dst, size_t len, size_t* outLen) override;
    STDMETHODIMP GetVideoInfoHeader(void* dst, size_t len, size_t* outLen) override;
    STDMETHODIMP GetVideoInfoHeader2(void* dst, size_t len, size_t* outLen) override;
    STDMETHODIMP GetBitmapInfoHeaderAlloc(void** out, size_t* outLen) override;
    STDMETHODIMP GetVideoInfoHeaderAlloc(void** out, size_t* outLen) override;
    STDMETHODIMP GetVideoInfoHeader2Alloc(void** out, size_t* outLen) override;
    STDMETHODIMP GetFrameProps(VideoFrameProps* out) override;

    // IEditVideoInfo, IEditVideoInfoDS, IEditVideoInfoHV.
    STDMETHODIMP SetFormatType(const GUID* format) override { return FormatInfo::SetFormatType(format); }
    STDMETHODIMP SetSubtype(int32_t subtype) override;
    STDMETHODIMP SetWidth(int32_t width) override;
    STDMETHODIMP SetHeight(int32_t height) override;
    STDMETHODIMP SetFrameRate(double rate) override;
    STDMETHODIMP SetFrameRateAsIs(double rate) override;
    STDMETHODIMP SetPixelAspect(double aspect) override;
    STDMETHODIMP SetPixelAspectAsIs(double aspect) override;
    STDMETHODIMP SetFieldOrder(int32_t order) override;
    STDMETHODIMP SetImageSize(int64_t size) override;
    STDMETHODIMP SetAuxMode(int32_t mode) override;
    STDMETHODIMP SetPulldown(const GUID* pulldown) override;
    STDMETHODIMP SetDefaults() override;
    STDMETHODIMP AssignFrom(IUnknown* source) override { return FormatInfo::AssignFrom(source); }
    STDMETHODIMP Assign(IVideoInfo* source) override { return FormatInfo::Assign(source); }
    STDMETHODIMP SetFormat(int32_t fourcc, int32_t width, int32_t height, double rate, double aspect,
                           int32_t fieldOrder) override;
    STDMETHODIMP SetFormatWithSize(int32_t fourcc, int32_t width, int32_t height, double rate, double aspect,
                                   int32_t fieldOrder, int64_t size) override;
    STDMETHODIMP SetFormatAll(int32_t fourcc, int32_t width, int32_t height, double rate, double aspect,
                              int32_t fieldOrder, int64_t size, int32_t auxMode,
                              const GUID* pulldown) override;
    STDMETHODIMP SetFormatFrom(int32_t fourcc, IVideoInfo* source) override;
    STDMETHODIMP SetFrameRateRatio(uint32_t num, uint32_t den) override;
    STDMETHODIMP SetDisplayAspect(int32_t x, int32_t y) override;
    STDMETHODIMP UpdateImageSize() override;
    STDMETHODIMP SnapFrameRate() override;
    STDMETHODIMP SnapPixelAspect() override;
    STDMETHODIMP SetFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate, double aspect,
                                         int32_t fieldOrder) override;
    STDMETHODIMP SetFromVideoInfoHeader(const VIDEOINFOHEADER* header) override;
    STDMETHODIMP SetFromVideoInfoHeader2(const VIDEOINFOHEADER2* header) override;
    STDMETHODIMP SetMediaType(const AM_MEDIA_TYPE* type) override;
    STDMETHODIMP UpdateFromBitmapInfoHeader(const BITMAPINFOHEADER* header) override;
    STDMETHODIMP UpdateFromVideoInfoHeader(const VIDEOINFOHEADER* header) override;
    STDMETHODIMP SetFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props) override;
    STDMETHODIMP SetFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                      const VideoFrameProps* props) override;
    STDMETHODIMP SetFrameProps(const VideoFrameProps* props) override;

    // IMediaTypeToFormatInfo.
    STDMETHODIMP CanConvert(const AM_MEDIA_TYPE* type) override { return CanConvertVideoMediaType(type); }
    STDMETHODIMP Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) override;

protected:
    HRESULT AnswerReadOnly(REFIID riid, void** ppv);
    HRESULT AnswerEditable(REFIID riid, void** ppv);
    HRESULT CheckCurrent(int32_t fourcc, int32_t width, int32_t height);

    int32_t width_;
    int32_t height_;
    double frameRate_;
    double pixelAspect_;
    int32_t fieldOrder_;
    int64_t imageSize_;
    int32_t auxMode_;
    GUID pulldown_;
};

class VideoInfoRO final : public VideoInfoBase {
public:
    using VideoInfoBase::VideoInfoBase;
    QM_DELETING_DESTRUCTOR(VideoInfoRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class VideoInfo final : public VideoInfoBase {
public:
    using VideoInfoBase::VideoInfoBase;
    QM_DELETING_DESTRUCTOR(VideoInfo)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
};

// The factory of video descriptions. Counting and locking come from the embedding object (SetOuter) or a
// derived class; see OwnedFactory for a factory of its own.
class CreateVideoInfo : public CreateFormatInfo<VideoInfoBase>,
                        public ICreateVideoInfoHV,
                        public IMediaTypeToFormatInfo {
public:
    CreateVideoInfo() = default;

    HRESULT AllocReadOnly(VideoInfoBase** out) override;
    HRESULT AllocEditable(VideoInfoBase** out) override;

    ICreateVideoInfoHV* CreationFace() { return static_cast<ICreateVideoInfoHV*>(this); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CopyingPool::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CopyingPool::Release(); }

    STDMETHODIMP CreateReadOnlyCopy(IUnknown* source, IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyCopyOfInfo(IVideoInfo* source, IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyWithFormat(int32_t fourcc, int32_t width, int32_t height, double rate,
                                          double aspect, int32_t fieldOrder, IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyWithFormatSize(int32_t fourcc, int32_t width, int32_t height, double rate,
                                              double aspect, int32_t fieldOrder, int64_t size,
                                              IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyWithFormatAll(int32_t fourcc, int32_t width, int32_t height, double rate,
                                             double aspect, int32_t fieldOrder, int64_t size, int32_t auxMode,
                                             const GUID* pulldown, IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyConverted(int32_t fourcc, IVideoInfo* source, IVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableDefault(IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableCopy(IUnknown* source, IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableCopyOfInfo(IVideoInfo* source, IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableWithFormat(int32_t fourcc, int32_t width, int32_t height, double rate,
                                          double aspect, int32_t fieldOrder, IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableWithFormatSize(int32_t fourcc, int32_t width, int32_t height, double rate,
                                              double aspect, int32_t fieldOrder, int64_t size,
                                              IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableWithFormatAll(int32_t fourcc, int32_t width, int32_t height, double rate,
                                             double aspect, int32_t fieldOrder, int64_t size, int32_t auxMode,
                                             const GUID* pulldown, IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableConverted(int32_t fourcc, IVideoInfo* source, IEditVideoInfoHV** out) override;
    STDMETHODIMP CheckDimensions(int32_t fourcc, int32_t width, int32_t height, int64_t size) override;
    STDMETHODIMP CheckDimensionsOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                                       int64_t size) override;
    STDMETHODIMP IsKnownSubtype(int32_t fourcc) override;
    STDMETHODIMP IsKnownSubtypeOfType(const GUID* formatType, int32_t fourcc) override;
    STDMETHODIMP IsUncompressedSubtype(int32_t fourcc) override;
    STDMETHODIMP IsUncompressedSubtypeOfType(const GUID* formatType, int32_t fourcc) override;
    STDMETHODIMP_(int64_t) GetStrideOf(int32_t fourcc, int32_t width, int32_t height) override;
    STDMETHODIMP_(int64_t)
    GetStrideOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height) override;
    STDMETHODIMP_(int32_t) GetBitsPerPixelOf(int32_t fourcc) override;
    STDMETHODIMP_(int32_t) GetBitsPerPixelOfType(const GUID* formatType, int32_t fourcc) override;
    STDMETHODIMP_(int64_t) GetImageSizeOf(int32_t fourcc, int32_t width, int32_t height) override;
    STDMETHODIMP_(int64_t)
    GetImageSizeOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height) override;
    STDMETHODIMP GetLayout(int32_t fourcc, int32_t width, int32_t height, int32_t* uncompressed,
                           int32_t* bitsPerPixel, int64_t* stride, int64_t* size) override;
    STDMETHODIMP GetLayoutOfType(const GUID* formatType, int32_t fourcc, int32_t width, int32_t height,
                                 int32_t* uncompressed, int32_t* bitsPerPixel, int64_t* stride,
                                 int64_t* size) override;
    STDMETHODIMP_(double) ApproxFrameRateToExact(double rate) override;
    STDMETHODIMP_(double) ApproxPixelAspectToExact(double aspect) override;
    STDMETHODIMP_(int64_t) FrameRateToDuration(double rate) override;
    STDMETHODIMP FrameRateToRatio(double rate, int32_t* num, int32_t* den) override;
    STDMETHODIMP_(double)
    PixelAspectFromDisplayAspect(int32_t x, int32_t y, int32_t width, int32_t height) override;
    STDMETHODIMP PixelAspectToRatio(double aspect, int32_t width, int32_t height, int32_t* num,
                                    int32_t* den) override;
    STDMETHODIMP CreateReadOnlyFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate,
                                                    double aspect, int32_t fieldOrder,
                                                    IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                   IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                    IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyFromMediaType(const AM_MEDIA_TYPE* type, IVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromBitmapInfoHeader(const BITMAPINFOHEADER* header, double rate,
                                                    double aspect, int32_t fieldOrder,
                                                    IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromVideoInfoHeader(const VIDEOINFOHEADER* header,
                                                   IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromVideoInfoHeader2(const VIDEOINFOHEADER2* header,
                                                    IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromMediaType(const AM_MEDIA_TYPE* type, IEditVideoInfoHV** out) override;
    STDMETHODIMP CheckBitmapInfoHeader(const BITMAPINFOHEADER* header) override;
    STDMETHODIMP CheckVideoInfoHeader(const VIDEOINFOHEADER* header) override;
    STDMETHODIMP CheckVideoInfoHeader2(const VIDEOINFOHEADER2* header) override;
    STDMETHODIMP_(int32_t) SubtypeFromCompression(uint32_t compression, int32_t bitCount) override;
    STDMETHODIMP CreateReadOnlyFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props,
                                                     IVideoInfoHV** out) override;
    STDMETHODIMP CreateReadOnlyFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                                 const VideoFrameProps* props,
                                                                 IVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props,
                                                     IEditVideoInfoHV** out) override;
    STDMETHODIMP CreateEditableFromBitmapInfoHeaderAndFrameProps(const BITMAPINFOHEADER* header,
                                                                 const VideoFrameProps* props,
                                                                 IEditVideoInfoHV** out) override;

    STDMETHODIMP CanConvert(const AM_MEDIA_TYPE* type) override { return CanConvertVideoMediaType(type); }
    STDMETHODIMP Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) override;
};

} // namespace Quenmark
