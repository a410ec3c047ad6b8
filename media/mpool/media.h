// Media objects: one media file (or pseudo media) with its stream records. Reference counted; pools hold
// references by path.
#pragma once
#include "hvcore/hvlist.h"

#define HVMEDIA_F_REFERENCED 0x10u
#define HVMEDIA_F_OFFLINE 0x20u
#define HVMEDIA_F_PROPSCHANGED 0x80u
#define HVMEDIA_F_TRIMMEDCOPY 0x400u
#define HVMEDIA_F_SUBCLIP 0x2000u

#define HVMEDIASTREAM_F_UNAVAILABLE 0x1u

// Peak data of an audio stream: per-channel 16-bit minimum and maximum pairs.
struct IHvPeakReader {
    // Fills `points` peak points over [firstSample, firstSample + sampleCount) into buffer (room bytes).
    // *format comes in as the wanted format (2: one min/max pair per channel per point) and goes out as the
    // format given (2, or 1: one pair per point). Negative on failure.
    virtual HRESULT ReadPeaks(int64_t firstSample, int64_t sampleCount, void* buffer, int room, int points,
                              int* format, int flags) = 0;

protected:
    ~IHvPeakReader() = default;
};

struct HVMEDIASTREAM {
    int32_t type;  // 2 audio, 3 video
    int32_t index; // among the media's streams of this type
    uint32_t flags;
    int32_t reserved;
    int64_t length; // media time (nanotime)
    // Audio
    int32_t channels;
    int32_t sampleRate;
    int64_t sampleCount;
    IHvPeakReader* peaks; // not owned
    // Video
    int32_t hasVideoFormat;
    int32_t pixelType;
    int32_t width, height;
    double frameRate; // 0 for a still image
    double pixelAspect;
    int32_t orientation; // 1 or 3: turned by a quarter
    int32_t stereoMode;  // 3 side by side, 5 over/under
    uint8_t frameDescription[64];
};

struct HVMEDIA {
    volatile LONG objectRefs; // owners of the object (pools, creators)
    int32_t mediaId;
    uint32_t flags;
    int32_t useCount; // references counted by pools
    wchar_t path[260];
    wchar_t displayName[260]; // empty: the file name of the path
    tHVLIST streams;          // HVMEDIASTREAM* in order
    tHVLIST snapList;         // int64 marker positions and region ends, sorted (empty: none)

    // A new media of a path with no streams and one object reference; null when memory is short.
    static HVMEDIA* Create(const wchar_t* path);
    static void AddRef(HVMEDIA* media);
    static void Release(HVMEDIA* media);
    static HVMEDIASTREAM* AddStream(HVMEDIA* media, int type);
    static HVMEDIASTREAM* FindStreamOfType(const HVMEDIA* media, int type);
    static HVMEDIASTREAM* FindNthStreamOfType(const HVMEDIA* media, int type, int n);
    static int CountStreamsOfType(const HVMEDIA* media, int type);
    // Kind 6: the display name; any other kind: the path. Returns the length written.
    static int GetSourcePath(const HVMEDIA* media, wchar_t* buffer, int room, int kind);
    static int64_t GetLength(const HVMEDIA* media);
    // The media's sorted marker and region positions (the list may be empty).
    static const tHVLIST* GetSnapList(const HVMEDIA* media);
};
