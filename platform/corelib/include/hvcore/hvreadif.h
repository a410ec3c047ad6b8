// Media reader interfaces. The core library's readers implement them, and so does the program for its own
// pseudo-media; engines call them by slot, so the order of the methods below is the binary contract.
#pragma once
#include "hvfiorec.h"

#include <objidl.h>

struct IHvReadFile;
struct IHvReadStream;
struct IHvReadMeta;
struct IHvReadFileClass;

#define HV_DECLARE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                     \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};
#define HV_DECLARE_IID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                                      \
    HV_DECLARE_GUID(IID_##name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)

HV_DECLARE_IID(IHvReadFile, 0x08458FE3, 0x09B8, 0x4C25, 0x8B, 0x42, 0xFA, 0x7A, 0x46, 0x0D, 0xFC, 0x47)
HV_DECLARE_IID(IHvReadStream, 0x60FD1C41, 0x7825, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)
HV_DECLARE_IID(IHvReadVideoStream, 0xD8E86F3C, 0x4C2F, 0x403C, 0xAC, 0x5B, 0x43, 0xF0, 0x2A, 0xF1, 0xB4, 0x27)
HV_DECLARE_IID(IHvReadAudioStream, 0x6E362EA8, 0xF473, 0x4167, 0xB8, 0x5F, 0x07, 0x4E, 0xAB, 0x32, 0x90, 0xCE)
HV_DECLARE_IID(IHvReadVideoRenderStream, 0x68EFE083, 0x5F0C, 0x4415, 0x93, 0x34, 0xF6, 0xCE, 0x84, 0x48, 0x78,
               0x29)
HV_DECLARE_IID(IHvReadMeta, 0x001420E1, 0x938C, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)
HV_DECLARE_IID(IHvReadProjectLinkMeta, 0xAF5F58C0, 0xF8E2, 0x4F2A, 0xB1, 0x48, 0x82, 0x92, 0x9D, 0x17, 0x2D,
               0xBF)
HV_DECLARE_IID(IHvReadMediaMgrMeta, 0x50FEB89B, 0x8026, 0x4FCC, 0xA2, 0xCC, 0x85, 0x5B, 0xCF, 0x8F, 0xF7,
               0x4F)
HV_DECLARE_IID(IHvNestedAudioProxy, 0x8148B37C, 0x9318, 0x4B83, 0xA6, 0x06, 0x50, 0xEF, 0x3E, 0x64, 0x89,
               0xF8)
HV_DECLARE_IID(IHvReadMetadataList, 0x960A6634, 0x5DE0, 0x4C22, 0x90, 0xE0, 0x35, 0xD0, 0x1A, 0x0C, 0xF9, 0x71)
HV_DECLARE_IID(IVideoStreamScaleAndQuality, 0x822EE15A, 0x83DE, 0x4790, 0xA7, 0x0B, 0x9C, 0xB2, 0x71, 0x98,
               0x6C, 0x83)

// IHvReadFile::GetStreamText kinds.
#define HVSTREAMTEXT_FORMATNAME 1
#define HVSTREAMTEXT_ATTRIBUTES 2
// IHvReadFile::GetFileInfo / GetStreamInfo kinds.
#define HVFILEINFO_DATARATE 1   // file: int64 bytes per second
#define HVSTREAMINFO_DATARATE 2 // stream: int64 bytes per second
#define HVSTREAMINFO_ROTATION 8 // video: double degrees
#define HVSTREAMINFO_STEREO3D 9 // video: int32 layout

// A media file opened for reading (24 slots).
struct IHvReadFile : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) = 0;                      // 3
    virtual HRESULT STDMETHODCALLTYPE GetFormatName(LPWSTR text, int cch) = 0;                       // 4
    virtual HRESULT STDMETHODCALLTYPE GetStreamText(LPWSTR text, int cch, int stream, int kind) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE GetFileInfo(void* value, int cb, int kind) = 0;                // 6
    virtual HRESULT STDMETHODCALLTYPE GetStreamInfo(void* value, int cb, int stream, int kind) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE GetFileData(int kind, void* data, int cb) = 0;                 // 8
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                                   // 9
    virtual HRESULT STDMETHODCALLTYPE IsOpen() = 0;                                                  // 10
    virtual HRESULT STDMETHODCALLTYPE Open(int mode, int flags) = 0;                                 // 11
    virtual HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR path) = 0;                                     // 12
    virtual HRESULT STDMETHODCALLTYPE GetPath(LPWSTR path, int cch) = 0;                             // 13
    virtual HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) = 0;                                // 14
    virtual HRESULT STDMETHODCALLTYPE GetStreamCount(int* count) = 0;                                // 15
    virtual HRESULT STDMETHODCALLTYPE GetStreamTypeMask(int* mask) = 0;                              // 16
    virtual HRESULT STDMETHODCALLTYPE GetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* records, int first,
                                                          int count) = 0;                      // 17
    virtual HRESULT STDMETHODCALLTYPE GetStreamType(int stream, int* type, int* nth) = 0;      // 18
    virtual HRESULT STDMETHODCALLTYPE FindNthStreamOfType(int nth, int type, int* stream) = 0; // 19
    // type -1: index is absolute; format: an optional requested delivery format.
    virtual HRESULT STDMETHODCALLTYPE OpenStream(IHvReadStream** stream, int type, int index, int flags,
                                                 _HVFILESTREAMFORMATINFOv2* format) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE NegotiateStreamFormat(int stream, int flags,
                                                            _HVFILESTREAMFORMATINFOv2* format) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE GetMeta(IHvReadMeta** meta) = 0;                              // 22
    virtual HRESULT STDMETHODCALLTYPE GetTimeValue(int64_t* value) = 0;                             // 23
};

// Base of every stream interface (12 slots).
struct IHvReadStream : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile** file) = 0;                        // 4
    virtual HRESULT STDMETHODCALLTYPE GetStreamFlags(int* flags) = 0;                         // 5
    virtual HRESULT STDMETHODCALLTYPE GetStreamPosition(int* type, int* nth, int* index) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) = 0;                         // 7
    virtual HRESULT STDMETHODCALLTYPE GetStart(int64_t* time) = 0;                            // 8
    virtual HRESULT STDMETHODCALLTYPE Control(unsigned code) = 0;                             // 9
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;                                            // 10
    virtual HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) = 0;                         // 11
};

// A video stream (23 slots).
struct IHvReadVideoStream : public IHvReadStream {
    virtual HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 12
    virtual HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 14
    virtual HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t frame, const HVGETFRAMEARGS* args,
                                                         int* bytes) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE GetFrameInfo(int64_t frame, const HVGETFRAMEARGS* args,
                                                   HVGETFRAMEINFO* info) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE ReadFrame(int64_t frame, const HVGETFRAMEARGS* args,
                                                _hvmemorytoken* token, HVGETFRAMEINFO* info,
                                                int* extra) = 0;         // 17
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;                  // 18
    virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;                  // 19
    virtual HRESULT STDMETHODCALLTYPE QueryOption20() = 0;               // 20
    virtual HRESULT STDMETHODCALLTYPE GetAspectValue(double* value) = 0; // 21
    virtual HRESULT STDMETHODCALLTYPE GetFrameRate(double* fps) = 0;     // 22
};

// An audio stream (19 slots).
struct IHvReadAudioStream : public IHvReadStream {
    virtual HRESULT STDMETHODCALLTYPE GetBlockAlign(int* bytes) = 0;                          // 12
    virtual HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 13
    virtual HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) = 0; // 14
    virtual HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 15
    // Up to count sample frames from position; S_FALSE and 0 read at or past the end.
    virtual HRESULT STDMETHODCALLTYPE ReadSamples(int64_t position, _hvmemorytoken* token, unsigned count,
                                                  unsigned* read) = 0;              // 16
    virtual HRESULT STDMETHODCALLTYPE ReadSamplesEx(void* a, void* b, void* c) = 0; // 17
    virtual HRESULT STDMETHODCALLTYPE SetReadPosition(int64_t position) = 0;        // 18
};

// Video produced by the render pipeline (19 slots).
struct IHvReadVideoRenderStream : public IHvReadStream {
    virtual HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 12
    virtual HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) = 0; // 13
    virtual HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) = 0;       // 14
    virtual HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t frame, const HVGETFRAMEARGS* args,
                                                         int* bytes) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE RenderFrame(int64_t frame, _hvmemorytoken* token, void** frameHandle,
                                                  HVGETFRAMEINFO* info, int* extra) = 0; // 16
    virtual HRESULT STDMETHODCALLTYPE ReleaseFrame(void* frameHandle) = 0;               // 17
    virtual HRESULT STDMETHODCALLTYPE RenderFrameInto(int64_t frame, _HVFILESTREAMFORMATINFOv2* format,
                                                      _hvmemorytoken* token, HVGETFRAMEINFO* info,
                                                      int* extra) = 0; // 18
};

// Scale and quality of a render stream (5 slots, 3 and 4 used).
struct IVideoStreamScaleAndQuality : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetScaleAndQuality(double scale, int quality) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE GetScaleAndQuality(double* scale, int* quality) = 0; // 4
};

// Metadata of a file (8 slots). Each stream is a fresh IStream positioned at its start.
struct IHvReadMeta : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetMarkerStream(IStream** stream) = 0;             // 3
    virtual HRESULT STDMETHODCALLTYPE GetCommandStream(IStream** stream) = 0;            // 4
    virtual HRESULT STDMETHODCALLTYPE GetKeyFrameStream(IStream** stream) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE GetSummaryText(int key, LPWSTR text, int cch) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE GetSummaryStream(IStream** stream) = 0;            // 7
};

// Project-link items of a rendered file (12 slots).
struct IHvReadProjectLinkMeta : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetProjectPathStream(IStream** stream) = 0;               // 3
    virtual HRESULT STDMETHODCALLTYPE GetCommandLineStream(IStream** stream) = 0;               // 4
    virtual HRESULT STDMETHODCALLTYPE GetRendererGuidStream(IStream** stream) = 0;              // 5
    virtual HRESULT STDMETHODCALLTYPE GetTemplateNameStream(IStream** stream) = 0;              // 6
    virtual HRESULT STDMETHODCALLTYPE GetTemplateDataStream(IStream** stream) = 0;              // 7
    virtual HRESULT STDMETHODCALLTYPE GetAppTemplateDataStream(IStream** stream) = 0;           // 8
    virtual HRESULT STDMETHODCALLTYPE GetProjectDataStream(IStream** stream) = 0;               // 9
    virtual HRESULT STDMETHODCALLTYPE GetCreatorAppInfoStream(IStream** stream) = 0;            // 10
    virtual HRESULT STDMETHODCALLTYPE GetCreatorAppWindowClassNameStream(IStream** stream) = 0; // 11
};

// Tag metadata (5 slots).
struct IHvReadMediaMgrMeta : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTagStream(IStream** stream) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE GetTagInfo(void* info12) = 0;       // 4
};

// GUID-keyed metadata items of a file (5 slots): Next hands out one stream after another, each a 28-byte list
// header {int32 28, int32 100, int32 item count, 16 bytes} followed by its items (28-byte item header
// {int32 28, int32 100, GUID, int32 payload size} and the payload); S_FALSE and no stream after the last.
struct IHvReadMetadataList : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                 // 3
    virtual HRESULT STDMETHODCALLTYPE Next(IStream** stream) = 0;  // 4
};

// Audio proxy of a nested project (4 slots).
struct IHvNestedAudioProxy : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE UpdateAudioProxy(int discard) = 0; // 3
};

__CRT_UUID_DECL(IHvReadFile, 0x08458FE3, 0x09B8, 0x4C25, 0x8B, 0x42, 0xFA, 0x7A, 0x46, 0x0D, 0xFC, 0x47)
__CRT_UUID_DECL(IHvReadStream, 0x60FD1C41, 0x7825, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)
__CRT_UUID_DECL(IHvReadVideoStream, 0xD8E86F3C, 0x4C2F, 0x403C, 0xAC, 0x5B, 0x43, 0xF0, 0x2A, 0xF1, 0xB4,
                0x27)
__CRT_UUID_DECL(IHvReadAudioStream, 0x6E362EA8, 0xF473, 0x4167, 0xB8, 0x5F, 0x07, 0x4E, 0xAB, 0x32, 0x90,
                0xCE)
__CRT_UUID_DECL(IHvReadVideoRenderStream, 0x68EFE083, 0x5F0C, 0x4415, 0x93, 0x34, 0xF6, 0xCE, 0x84, 0x48,
                0x78, 0x29)
__CRT_UUID_DECL(IHvReadMeta, 0x001420E1, 0x938C, 0x11D3, 0xA4, 0x83, 0x00, 0x10, 0x5A, 0x24, 0xAA, 0x37)
__CRT_UUID_DECL(IHvReadProjectLinkMeta, 0xAF5F58C0, 0xF8E2, 0x4F2A, 0xB1, 0x48, 0x82, 0x92, 0x9D, 0x17, 0x2D,
                0xBF)
__CRT_UUID_DECL(IHvReadMediaMgrMeta, 0x50FEB89B, 0x8026, 0x4FCC, 0xA2, 0xCC, 0x85, 0x5B, 0xCF, 0x8F, 0xF7,
                0x4F)
__CRT_UUID_DECL(IHvNestedAudioProxy, 0x8148B37C, 0x9318, 0x4B83, 0xA6, 0x06, 0x50, 0xEF, 0x3E, 0x64, 0x89,
                0xF8)
__CRT_UUID_DECL(IHvReadMetadataList, 0x960A6634, 0x5DE0, 0x4C22, 0x90, 0xE0, 0x35, 0xD0, 0x1A, 0x0C, 0xF9,
                0x71)
__CRT_UUID_DECL(IVideoStreamScaleAndQuality, 0x822EE15A, 0x83DE, 0x4790, 0xA7, 0x0B, 0x9C, 0xB2, 0x71, 0x98,
                0x6C, 0x83)
