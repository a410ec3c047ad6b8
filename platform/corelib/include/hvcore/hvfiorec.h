// Records that media readers, the file I/O manager and their callers exchange: the stream format record, the
// video and audio extensions, frame requests and descriptions, memory tokens, and the time conversions every
// reader uses so that lengths agree across readers. All layouts are little-endian and fixed.
#pragma once
#include "hvcore.h"

#include <mmreg.h>
#include <stddef.h>

// Stream type bits.
#define HVSTREAM_AUDIO 1
#define HVSTREAM_VIDEO 2
#define HVSTREAM_KIND4 4
#define HVSTREAM_KIND8 8

// Sample type codes of _hvwaveformat.
#define HVSAMPLE_UINT8 16
#define HVSAMPLE_INT16 17
#define HVSAMPLE_INT24 18
#define HVSAMPLE_INT32 19
#define HVSAMPLE_FLOAT32 32
#define HVSAMPLE_FLOAT64 64
#define HVSAMPLE_COMPRESSED 0

// Memory that a stream fills: plain memory of the owner process (kind 0) or a shared section (kind 1).
typedef struct _hvmemorytoken {
    uint64_t hSection;  // kind 1: section handle in the owner process; kind 0: 0
    uint64_t pBase;     // base address in the owner process
    int32_t cbSize;     // bytes of data
    int32_t cbCapacity; // bytes available
    int32_t cbOffset;   // offset of the data from the base
    int32_t dwReserved;
    int32_t eKind; // 0 plain memory, 1 shared section, 2 and 3 GPU objects
    uint32_t dwOwnerPid;
} _hvmemorytoken;
static_assert(sizeof(_hvmemorytoken) == 40);
static_assert(offsetof(_hvmemorytoken, cbSize) == 16 && offsetof(_hvmemorytoken, eKind) == 32);

// Fills a kind-0 token for memory of this process.
HVCORE_FN(void) HvMemoryToken_InitPlain(_hvmemorytoken* token, void* data, int32_t bytes);

typedef struct tHVALPHA {
    int32_t eType; // 0 none, 2 straight alpha in 32-bit and 128-bit frames
    uint32_t crBackground;
    double dReserved[2];
} tHVALPHA;

// Per-picture attributes of video beside the bitmap header.
typedef struct tHVVIDEOEXTENSION {
    int32_t cbSize; // 64
    int32_t eSpace; // colour space, -1 unknown
    uint32_t fdwBits;
    int32_t eInterlace; // 0 progressive, 1 upper field first, 2 lower field first
    double dFPS;
    double dPixelAspect;
    double dGamma;
    tHVALPHA Alpha;
} tHVVIDEOEXTENSION;
static_assert(sizeof(tHVVIDEOEXTENSION) == 64);
static_assert(offsetof(tHVVIDEOEXTENSION, eInterlace) == 12 && offsetof(tHVVIDEOEXTENSION, dFPS) == 16);
static_assert(offsetof(tHVVIDEOEXTENSION, dGamma) == 32 && offsetof(tHVVIDEOEXTENSION, Alpha) == 40);

typedef struct tHVAUDIOEXTENSION {
    int32_t cbSize; // 0 = no audio extension
    int32_t dwReserved[15];
} tHVAUDIOEXTENSION;
static_assert(sizeof(tHVAUDIOEXTENSION) == 64);

// Wave format as the core library keeps it: every field widened and the sample type decoded.
struct HVCORE_API _hvwaveformat {
    uint32_t dwInit;        // how it was made: 32 from a WAVEFORMATEX
    int32_t eSampleType;    // HVSAMPLE_*
    int32_t nSamplesPerSec; // +8
    int32_t nChannels;      // +12
    uint32_t dwChannelMask; // +16
    int32_t nBlockAlign;
    int32_t nAvgBytesPerSec;
    int32_t wBitsPerSample; // container bits of one sample
    int32_t wValidBitsPerSample;
    GUID SubFormat; // KSDATAFORMAT_SUBTYPE_* of the source format, zero when plain
    uint16_t wFormatTag;
    uint16_t cbExtra;    // bytes of abExtra in use
    uint8_t abExtra[40]; // codec data of compressed formats, cut to 40 bytes

    // Fills the format from a WAVEFORMATEX (or WAVEFORMATEXTENSIBLE); E_INVALIDARG for a malformed one.
    HRESULT Init(uint32_t how, const WAVEFORMATEX* wfx);
    HRESULT InitAsWfx(int formatTag, int sampleRate, int bits, int channels, uint32_t channelMask,
                      int validBits);
    int BitsPerSample() const;
    int FormatTag() const;
    bool IsCompressed() const;
    // WAVEFORMATEXTENSIBLE form (cbSize 22) when the format needs it, else a plain WAVEFORMATEX; returns
    // bytes.
    int ToWaveFormatEx(WAVEFORMATEXTENSIBLE* out) const;
};
static_assert(sizeof(_hvwaveformat) == 96);
static_assert(offsetof(_hvwaveformat, nSamplesPerSec) == 8 && offsetof(_hvwaveformat, nChannels) == 12);

#pragma pack(push, 4)
// The stream format record. The caller zero-fills it and sets cbSize before every call that fills one.
typedef struct _HVFILESTREAMFORMATINFOv2 {
    int32_t cbSize;      // 184
    int32_t eStreamType; // HVSTREAM_AUDIO or HVSTREAM_VIDEO
    int64_t llLength;    // frames or sample frames
    int64_t llReserved;  // 0
    union {
        tHVVIDEOEXTENSION vex; // at 24
        tHVAUDIOEXTENSION aex;
    };
    union {
        struct {
            BITMAPINFOHEADER bih; // at 88
            uint8_t abVideoTail[56];
        };
        _hvwaveformat wfx; // at 88
    };
} _HVFILESTREAMFORMATINFOv2;
#pragma pack(pop)
static_assert(sizeof(_HVFILESTREAMFORMATINFOv2) == 184);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, llLength) == 8);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex) == 24);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.eSpace) == 28);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.fdwBits) == 32);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.eInterlace) == 36);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.dFPS) == 40);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.dPixelAspect) == 48);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.dGamma) == 56);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, vex.Alpha.eType) == 64);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, bih) == 88);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, wfx) == 88);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, wfx.nSamplesPerSec) == 96);
static_assert(offsetof(_HVFILESTREAMFORMATINFOv2, wfx.nChannels) == 100);

// Frame request flags.
#define HVGFA_PIXELTYPE 0x2 // fccPixelType and cBitsPerPixel name the wanted pixel format
#define HVGFA_FORMATONLY 0x10

#pragma pack(push, 4)
typedef struct HVGETFRAMEARGS {
    uint32_t dwFlags;
    uint32_t fccPixelType; // FourCC, or BI_RGB (0) for RGB of cBitsPerPixel bits
    uint16_t cBitsPerPixel;
    uint16_t wReserved;
    int32_t eQuality;
    double dScale;
    uint8_t abReserved[32];
} HVGETFRAMEARGS;
#pragma pack(pop)
static_assert(sizeof(HVGETFRAMEARGS) == 56);
static_assert(offsetof(HVGETFRAMEARGS, fccPixelType) == 4 && offsetof(HVGETFRAMEARGS, cBitsPerPixel) == 8);
static_assert(offsetof(HVGETFRAMEARGS, eQuality) == 12 && offsetof(HVGETFRAMEARGS, dScale) == 16);

// Plane layout of a frame: the row stride, and for planar YUV the offsets and strides of U and V.
typedef struct tHVYUVPITCH {
    int32_t lPitch;
    int32_t lUOffset;
    int32_t lUPitch;
    int32_t lVOffset;
    int32_t lVPitch;
} tHVYUVPITCH;
static_assert(sizeof(tHVYUVPITCH) == 20);

#pragma pack(push, 4)
typedef struct HVGETFRAMEINFO {
    int64_t llFrame;
    int64_t llReserved;
    double dVideoScale; // 1.0
    int32_t cbFrame;    // frame buffer size in bytes
    int32_t dwReserved;
    tHVVIDEOEXTENSION vex; // at 32
    BITMAPINFOHEADER bih;  // at 96
    tHVYUVPITCH pitch;     // at 136
    uint8_t abReserved[12];
} HVGETFRAMEINFO;
#pragma pack(pop)
static_assert(sizeof(HVGETFRAMEINFO) == 168);
static_assert(offsetof(HVGETFRAMEINFO, dVideoScale) == 16 && offsetof(HVGETFRAMEINFO, cbFrame) == 24);
static_assert(offsetof(HVGETFRAMEINFO, vex) == 32 && offsetof(HVGETFRAMEINFO, vex.eInterlace) == 44);
static_assert(offsetof(HVGETFRAMEINFO, bih) == 96 && offsetof(HVGETFRAMEINFO, pitch) == 136);

// Time conversions shared by every reader (times in 100-ns units).
HVCORE_FN(int64_t) HvFio_SamplesFromTime(int64_t time, double sampleRate);
// E_FAIL when the sample rate is 0.
HVCORE_FN(HRESULT) HvFio_TimeFromSamples(int64_t samples, double sampleRate, int64_t* time);
HVCORE_FN(int64_t) HvFio_FramesFromTime(int64_t time, double fps);
// E_FAIL when the frame rate is not above 0.
HVCORE_FN(HRESULT) HvFio_TimeFromFrames(int64_t frames, double fps, int64_t* time);

// Bytes of one frame of a YUV FourCC (v210, I420, YUYV, UYVY, YUY2) and its plane layout; 0 for others.
HVCORE_FN(int32_t) HvYUVImageBytesAndOffsets(const BITMAPINFOHEADER* bih, tHVYUVPITCH* pitch);
// Bytes of one frame in a header's format: the YUV size for YUV FourCCs, else DWORD-aligned rows.
HVCORE_FN(int32_t) HvFio_FrameBytes(const BITMAPINFOHEADER* bih, tHVYUVPITCH* pitch);

// Fills a stream format record (three forms).
HVCORE_API HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const _hvwaveformat* wfx,
                                             const tHVAUDIOEXTENSION* aex, int64_t length);
HVCORE_API HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const WAVEFORMATEX* wfx,
                                             const tHVAUDIOEXTENSION* aex, int64_t length);
HVCORE_API HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const BITMAPINFOHEADER* bih,
                                             const tHVVIDEOEXTENSION* vex, int64_t length);
// Attribute texts of a format, as the readers give them ("48000 Hz, 16 Bit, Stereo, PCM"; "720x480x32");
// the length, the text cut to cch - 1 characters.
HVCORE_FN(int) HvAudio_GetAttribsText(const WAVEFORMATEX* wfx, LPWSTR text, int cch);
HVCORE_FN(int) HvVideo_GetAttribsText(const BITMAPINFOHEADER* bih, LPWSTR text, int cch);
// A default video extension: size 64, colour space unknown, square pixels unless told otherwise.
HVCORE_FN(void)
HvFio_InitVideoExtension(tHVVIDEOEXTENSION* vex, double fps, int interlace, double pixelAspect);
