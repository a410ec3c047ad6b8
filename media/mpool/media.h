// Media objects: one media file (or pseudo media) with its stream records. Reference counted; pools hold
// references by path.
#pragma once
#include "hvcore/hvlist.h"

#include <objidl.h>

#define HVMEDIA_F_REFERENCED 0x10u
#define HVMEDIA_F_OFFLINE 0x20u
#define HVMEDIA_F_RELOCATED 0x40u
#define HVMEDIA_F_PROPSCHANGED 0x80u
#define HVMEDIA_F_STORED9 0x200u // a flag the project record keeps
#define HVMEDIA_F_TRIMMEDCOPY 0x400u
#define HVMEDIA_F_FLAG800 0x800u
#define HVMEDIA_F_FLAG1000 0x1000u
#define HVMEDIA_F_SUBCLIP 0x2000u

#define HVMEDIASTREAM_F_UNAVAILABLE 0x1u
#define HVMEDIASTREAM_F_FLAG4 0x10u
#define HVMEDIASTREAM_F_STOREDPROPS 0x80u // the stream's properties were set by hand and are kept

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
    // Video properties the project record keeps; their meaning belongs to the video reader.
    int32_t videoWordA, videoWordB;
    int64_t videoValueC, videoValueD;
    double videoValueE;
    int32_t rotation;     // 0 to 3: 0, 90, 180, 270 degrees
    uint64_t videoValueF; // 3 halves and 5 doubles the pixel aspect ratio
    char colorSpace[64];  // ASCII, terminated
};

// A unique material identifier: 32 bytes (basic) or 64 (extended).
struct HvUMID {
    int32_t size; // 0: none
    uint8_t data[64];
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
    // User properties and what the project record carries unchanged.
    wchar_t comment[256];
    wchar_t tapeName[261];
    uint64_t valueA, valueB;
    int32_t wordC, wordD, wordE, wordF;
    tHVLIST oldIds;        // int32 ids the media had in earlier project files
    void* fxChain;         // the media's video effect chain, owned by the video plug-in host
    tHVLIST redEyeRegions; // 16-byte regions
    struct GenericMetadataContainer* metadata;
    HvUMID umid;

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
    // True when the media had this id in an earlier project file.
    static bool HasOldId(const HVMEDIA* media, int32_t id);
    static HRESULT AddOldId(HVMEDIA* media, int32_t id);
    // The user-edited texts: comment (at most 255 characters), tape name (260), display name (pseudo media;
    // 259). Null clears.
    static void SetComment(HVMEDIA* media, const wchar_t* text);
    static void SetTapeName(HVMEDIA* media, const wchar_t* text);
    static void SetDisplayName(HVMEDIA* media, const wchar_t* text);

    // The media project record (defined by the project model). With a replacement path the record stores it
    // instead of the media's own, and with newId as well a freshly drawn id.
    static HRESULT WriteProjectRecord(HVMEDIA* media, IStream* stream, const wchar_t* replacementPath,
                                      int newId);
    // Finds the stored media in the pool (or opens it, offline when its file is missing, and adds it) and
    // restores the stored properties onto it: S_OK, HV_S_OFFLINE when the media is offline, HV_S_UNMATCHED
    // when stored stream properties could not be matched, or a failure. takeAll applies every stored stream
    // property; takeFlag4 applies stream flag bit 4. With a pool the pool holds the media and *media carries
    // no reference of the caller's; without one *media holds the caller's only reference.
    static HRESULT ReadProjectRecord(IStream* stream, struct MediaPool* pool, HVMEDIA** media,
                                     uint32_t takeAll, int32_t takeFlag4, int32_t openFlags);
};

// The program-wide media id counter: a fresh id (never one the program-wide pool holds), and raising the
// counter past an id read from a file.
int32_t Media_NewId();
void Media_RaiseIdCounter(int32_t id);
int32_t Media_GetIdCounter();

// The media factory: a META pseudo path makes a pseudo media, any other path the file's media. A missing
// file gives HV_E_NOTFOUND together with an offline media object (flag 0x20). *media holds one object
// reference for the caller.
HRESULT HVMEDIA_Open(const wchar_t* path, const void* openParams, HVMEDIA** media, struct MediaPool* pool,
                     int openFlags);
// True for a path that begins with "META:\".
bool MetaPath_IsMetaPath(const wchar_t* path);
