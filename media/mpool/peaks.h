// Peak files of audio streams (".hvk" beside the media file): a 64-byte header, then per group of sample
// frames (512 unless the "Normal Peak Ratio" preference sets another) and per channel a minimum and a
// maximum of 16 bits (8 with the "Build 8-Bit Peak Files" preference). Built once in the background;
// afterwards they serve waveform drawing and level queries.
#pragma once
#include "media/mpool/media.h"

#include <cstdint>

#define HVPEAK_FRAMES_PER_PEAK 512
#define HVPEAK_HEADER_SIZE 64
#define HV_S_NO_NEW_PEAKS ((HRESULT)0x0004E00FL)

#pragma pack(push, 4)
struct HvPeakFileHeader {
    char magic[4];         // "HVPK"
    int32_t version;       // 1
    int32_t headerSize;    // 64
    uint32_t dosTimeLocal; // the media file's last write, MS-DOS form, local time
    int32_t bits;          // 16, or 8
    int32_t channels;
    int32_t framesPerPeak; // 512 by default
    uint32_t frames;       // sample frames of the stream
    int32_t reserved;      // 0
    uint32_t dosTimeUtc;   // the media file's last write, MS-DOS form, UTC
    uint8_t zero[24];
};
#pragma pack(pop)
static_assert(sizeof(HvPeakFileHeader) == 64);
static_assert(offsetof(HvPeakFileHeader, frames) == 28 && offsetof(HvPeakFileHeader, dosTimeUtc) == 36);

// Progress of a peak build; Begin and Progress answer 0 to stop.
struct CHvPeakBuildProgress {
    virtual ~CHvPeakBuildProgress() = default;
    virtual int Begin(int ignored, int64_t total) = 0;
    virtual int Progress(int64_t done) = 0;
    virtual void End(HRESULT result) = 0;
};

// Build modes: bit 0 writes 16-bit peaks (else 8-bit), bit 2 the file is still growing.
#define HVPEAK_MODE_16BIT 0x1
#define HVPEAK_MODE_GROWING 0x4

// The peak object of one audio stream.
struct IHvAudioPeakObject : IHvPeakReader {
    virtual ULONG Release() = 0;
    virtual HRESULT GetPeakFilePath(wchar_t* text, int cch) = 0;
    // Loads a valid peak file, or reads the stream and writes one (HV_S_NO_NEW_PEAKS when the file was
    // valid).
    virtual HRESULT Build(int mode, CHvPeakBuildProgress* progress) = 0;
    // Deletes the peak file that this object's build wrote (a failed or unwanted build).
    virtual void DiscardFile() = 0;
    virtual HRESULT Refresh(int a, int b) = 0;
    // (minimum, maximum) pairs per point and channel over a sample range; *points in: wanted, out: given.
    virtual HRESULT GetMinMax(int64_t first, int64_t count, int16_t* result, int* points) = 0;
    virtual int IsReady() const = 0;
    virtual int Channels() const = 0;
    virtual int FramesPerPeak() const = 0;

protected:
    ~IHvAudioPeakObject() = default;
};

// Makes the peak object of an audio stream of an online media; the stream's own reader is not shared. path
// names the media (the peak file lies beside it); reserved is 0. normalRatio: sample frames per peak (0 the
// default 512, others kept within 16..65536; negative: E_INVALIDARG); superRatio: peaks per coarse peak of
// the level that answers long ranges (below 2: none). E_NOTIMPL without a path.
HRESULT HvAudioPeak_CreateInstance(IHvAudioPeakObject** out, HVMEDIASTREAM* stream, const wchar_t* path,
                                   int reserved, int normalRatio, int superRatio, int flags);
// The peak file path of a media path: its extension (a short run of letters and digits after the name's last
// dot) replaced by ".hvk", or ".hvk" appended when it has none.
void HvAudioPeak_PathFor(const wchar_t* mediaPath, wchar_t* out, int cch);

// Peak builds on the background thread: 0 when a task was queued or nothing is to be done, 1 when not possible
// now (an earlier creation failed, the file is still growing), E_ABORT when the preferences turn peak files
// off, else the failure (the stream is then marked peak-failed).
HRESULT MediaStream_StartPeakBuild(HVMEDIASTREAM* stream);
HRESULT MediaStream_ResetPeaks(HVMEDIASTREAM* stream, int failedValue, int force);
// True when the volume that holds the path reports the file system "XdsUDF".
bool Media_IsXdsUdfVolume(const wchar_t* path);

// Messages of peak building.
#define IDS_PEAKS_FAILED 17144
#define IDS_PEAKS_BUILDING 17145
// The update bit of the second change mask raised when peaks changed (waveforms are redrawn).
#define HVUPD2_PEAKS 0x40u
