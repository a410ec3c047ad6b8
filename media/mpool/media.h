// Media objects: one media file (or pseudo media) with one stream record per stream of its reader. Pools
// hold references by path and decide when a media is opened, closed and destroyed; offline media keep their
// user data so that they can be reopened later.
#pragma once
#include "hvcore/hvfio.h"
#include "hvcore/hvlist.h"

#include <objidl.h>

// Media flags.
#define MEDIAF_LOCKED 0x1u
#define MEDIAF_KEEP_OFFLINE 0x2u
#define MEDIAF_REC_DISCARD 0x4u
#define MEDIAF_REC_TARGET 0x8u
#define MEDIAF_CHANGED 0x10u
#define MEDIAF_OFFLINE 0x20u
#define MEDIAF_RELOCATED 0x40u
#define MEDIAF_STREAMS_CHANGED 0x80u
#define MEDIAF_TC_OVERRIDE 0x200u
#define MEDIAF_GENERATED 0x400u
#define MEDIAF_IMAGESEQ 0x4800u
#define MEDIAF_RATE_SET 0x1000u
#define MEDIAF_SUBCLIP 0x2000u
#define MEDIAF_SNAP_NAMES 0x8000u

// Stream flags.
#define STREAMF_DONE 0x1u
#define STREAMF_FAILED 0x2u
#define STREAMF_PROXY 0x4u
#define STREAMF_PROXY_QUEUED 0x8u
#define STREAMF_PROXY_CANCELLED 0x10u
#define STREAMF_PROXY_HINT 0x60u
#define STREAMF_NEW 0x80u // also: the stream's properties were set by hand and are kept

// Stream kinds.
#define MEDIASTREAM_UNDESCRIBED 0
#define MEDIASTREAM_AUDIO 2
#define MEDIASTREAM_VIDEO 3
#define MEDIASTREAM_KIND4 4
#define MEDIASTREAM_CAPTION 5

// Media result codes.
#define HV_E_MEDIA_OPEN ((HRESULT)0x8004E007L)
#define HV_E_MEDIA_MISMATCH ((HRESULT)0x8004E00BL)
#define HV_E_STREAM_UNDESCRIBED ((HRESULT)0x8004E011L)
#define HV_S_SOME_STREAMS_FAILED ((HRESULT)0x0004E008L)
#define HV_E_MEDIA_LOCKED ((HRESULT)0x8004E0AAL)
#define HV_E_MEDIA_BUSY ((HRESULT)0x8004E005L)
#define HV_E_WRONG_STREAM_KIND ((HRESULT)0x8004E000L)
#define HV_E_UNKNOWN_STREAM_KIND ((HRESULT)0x8004E035L)

// Message ids of the language table.
#define IDS_MEDIA_OPEN_ERROR 16924
#define IDS_MEDIA_NOT_FOUND 16926
#define IDS_MEDIA_MISMATCH 16937
#define IDS_STREAM_NO_VIDEO_CODEC 17369
#define IDS_STREAM_NO_AUDIO_CODEC 17381
#define IDS_STREAM_UNKNOWN_ERROR 17382
#define IDS_STREAM_BAD_FORMAT 17384
#define IDS_CHANNEL_TOTAL 18417
#define IDS_STREAM_TOTAL 18418

struct HVMEDIA;
struct MediaPool;
struct PeakBuildTask;
struct IHvAudioPeakObject;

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
    int32_t tag;  // 9
    int32_t type; // MEDIASTREAM_*
    HVMEDIA* media;
    int32_t index;       // n-th stream of its type (from 0); -1 until described
    int32_t readerIndex; // absolute stream index in the reader; -1 until described
    int32_t serialId;
    uint32_t flags;              // STREAMF_*
    int64_t start;               // 100-ns units
    int64_t length;              // duration, 100-ns units
    IUnknown* typedReader;       // IHvReadAudioStream / IHvReadVideoStream / caption data
    IHvReadStream* streamReader; // the stream as opened from the reader
    // Proxy files (read in place of the source while STREAMF_PROXY is set).
    IHvReadFile* proxyFile;
    IHvReadStream* proxyStream;
    IHvReadVideoStream* proxyVideoStream;
    // Audio
    int32_t channels;
    int32_t sampleRate;
    int64_t sampleCount;
    WAVEFORMATEXTENSIBLE waveFormat; // the delivered format
    uint8_t audioExtension[32];
    int32_t compressed;
    int32_t bitsPerSample;
    int32_t peaksFailed;
    PeakBuildTask* peakTask;        // running peak build
    IHvAudioPeakObject* peakObject; // built peaks
    IHvPeakReader* peaks;           // peak data for level queries (the peak object, or a caller's)
    // Video
    int32_t hasVideoFormat;
    int32_t pixelType;
    int32_t width, height;
    double frameRate; // 0 for a still image
    double pixelAspect;
    int32_t orientation; // rotation in quarter turns, 0..3
    int32_t stereoMode;  // stereoscopic layout 2..6, 0 none
    int32_t stereoLayoutExtra;
    int64_t frameCount;
    BITMAPINFOHEADER bitmapHeader;
    tHVVIDEOEXTENSION videoExtension;
    uint8_t frameDescription[64];
    // Format block as read from the reader (zero size when undescribed).
    int32_t extraSize;
    _HVFILESTREAMFORMATINFOv2 format;
    // Video properties the project record keeps; their meaning belongs to the video reader.
    int32_t videoWordA, videoWordB;
    int64_t videoValueC, videoValueD;
    double videoValueE;
    uint64_t videoValueF; // 3 halves and 5 doubles the pixel aspect ratio
    char colorSpace[64];  // ASCII, terminated
    tHVLIST* usedRanges;  // UsedRange items the project's events use; null until collected
    // Cached frame description: the request it answers, the description and the frame's byte count.
    HVGETFRAMEARGS frameInfoKey;
    HVGETFRAMEINFO frameInfo;
    int32_t frameInfoStale; // 1 at initialisation
    int32_t frameInfoBytes;
};

// A time range of a media that the project's events use.
struct UsedRange {
    int64_t start;
    int64_t length;
    int64_t flags;
    int64_t reserved;
};
static_assert(sizeof(UsedRange) == 32);

// The metadata key of a unique material identifier.
inline constexpr GUID HVMEDIA_UMID_ITEM = {0x4C05A4B4, 0x4E50, 0x4E4E, {0x8F, 0x5A, 0x0D, 0x5F, 0x28, 0xEB, 0x9E, 0xDE}};

// A unique material identifier: 32 bytes (basic) or 64 (extended).
struct HvUMID {
    int32_t size; // 0: none
    uint8_t data[64];
};

struct HVMEDIA {
    volatile LONG objectRefs; // owners of the object (pools, creators)
    int32_t mediaId;
    uint32_t flags;
    int32_t useCount;  // references counted by pools
    int32_t objectTag; // 8
    int32_t timeFormat;
    int64_t timecodeOffset;
    int32_t versionMajor, versionMinor;
    // Attributes of the file, read when its streams are filled.
    int64_t fileTimecodeIn;  // "TCOD", never below 0
    int64_t fileTimecodeOut; // "TCDO", never below 0
    wchar_t* title;          // "INAM", sized to the text; null when none
    wchar_t rating[256];     // "RATE"
    wchar_t fileComment[256]; // "CMNT"
    int32_t dateWord1, dateWord2; // the two numbers of "DTIM"
    int32_t hasProjectLink;
    wchar_t projectLinkPath[260];
    uint8_t* projectLinkData; // the project-link data of kind "amad"
    int32_t projectLinkBytes;
    wchar_t path[584];
    wchar_t displayName[260]; // empty: the file name of the path
    tHVLIST streams;          // HVMEDIASTREAM* in the reader's order
    tHVLIST snapList;         // SnapEntry, sorted (empty until built)
    int32_t snapListBuilt;
    GUID readerClassId;
    int32_t frameChaseState;
    FILETIME lastWriteTime;
    IHvReadFile* reader;
    int32_t canWrite;
    int32_t classHasWriter;
    int32_t nestingDepth;
    HRESULT lastError;
    wchar_t* lastErrorText;
    wchar_t* lastErrorPathArg; // unused spare
    int64_t thumbnailFrame;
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
    // Subclips: the sources' count and starts, the range's length and direction.
    int32_t sourceCount;
    int64_t sourceStart[2];
    int64_t subclipLength;
    int32_t reversed;
    tHVLIST* usedRanges; // merged used ranges of the streams; null until collected
    tHVLIST fileIndexes; // int32 positions of the media's records in the media lists read (made on first use)

    // A new offline media of a path with no streams and one object reference; null when memory is short.
    static HVMEDIA* Create(const wchar_t* path);
    // Creates a media for a path and opens it; a META pseudo path gives an online pseudo media without
    // streams (its reader describes them). For a file path: S_OK (or HV_S_SOME_STREAMS_FAILED) with an online
    // media; HV_E_NOTFOUND with an offline media for a missing file; HV_E_MEDIA_OPEN with an offline media
    // whose stored error tells the precise failure; E_OUTOFMEMORY with no media.
    static HRESULT Create(const wchar_t* path, const GUID* preferredClass, HVMEDIA** out, MediaPool* pool,
                          int nestingDepth);
    static void AddRef(HVMEDIA* media);
    static void Release(HVMEDIA* media);

    static HRESULT OpenReader(HVMEDIA* media, IHvReadFile** out);
    static HRESULT CheckFileChanged(HVMEDIA* media);
    static HRESULT fillMediaStreams(HVMEDIA* media);
    static HRESULT VerifyStreams(HVMEDIA* media);
    static void AlignAudioToVideo(HVMEDIA* media);
    static HRESULT Reopen(HVMEDIA* media, int force);
    static HRESULT CloseReader(HVMEDIA* media, int closeProxies);
    static bool IsBusy(const HVMEDIA* media);
    static void AssignId(HVMEDIA* media, int32_t id);
    // The frame-chase interface's refresh of a growing file: refills the streams when it answers 0; 1 or 2 as
    // it answered, 0 otherwise.
    static int refreshFrameChaseState(HVMEDIA* media);
    // The reader class's metadata writer (tags are written through it) and the reader's path.
    static HRESULT GetMetaWriterClass(HVMEDIA* media, IUnknown** out, wchar_t* path, int capacity);
    static void SetLastError(HVMEDIA* media, HRESULT code, const wchar_t* text);
    static HRESULT GetLastError(const HVMEDIA* media, HRESULT* code, wchar_t* buffer, int capacity);
    static HRESULT GetStreamText(HVMEDIA* media, int stream, wchar_t* text, int capacity);
    // The file's average data rate in bytes per second (0 when the reader has none).
    static HRESULT GetFileInfo(HVMEDIA* media, int64_t* value);
    static int IsReversedSubclip(const HVMEDIA* media);
    static void AddFileListIndex(HVMEDIA* media, int32_t index);
    static bool FindFileListIndex(const HVMEDIA* media, int32_t index);
    // The size of the stream's embedded format block; 0 when the stream is not the media's.
    static int GetStreamExtraSize(const HVMEDIA* media, const HVMEDIASTREAM* stream);
    static const HvUMID* GetUMID(const HVMEDIA* media);
    // For every audio stream whose format differs in rate, byte rate, alignment or bits: takes the given one.
    // 1 unchanged, 0 changed, E_FAIL without streams.
    static HRESULT SetAudioFormat(HVMEDIA* media, const WAVEFORMATEX* format);

    static HVMEDIASTREAM* GetStream(const HVMEDIA* media, int index);
    static HVMEDIASTREAM* AddStream(HVMEDIA* media, int type);
    static HVMEDIASTREAM* FindStreamOfType(const HVMEDIA* media, int type);
    static HVMEDIASTREAM* FindNthStreamOfType(const HVMEDIA* media, int type, int n);
    static int CountStreamsOfType(const HVMEDIA* media, int type);
    // The media's names by kind (0 the path; 1 and 2 the index-th source path; 3 an identifying text for
    // files that belong to the media; 4 the display name in full path form; 5 the display name or file name;
    // 6 the same without extension); pseudo media build them from their META path. Returns the length.
    static int GetSourcePath(const HVMEDIA* media, wchar_t* buffer, int room, int kind, int index = 0);
    // True for a media whose names and reader come from its META path.
    static bool IsPseudo(const HVMEDIA* media);
    // A subclip's index-th source: its start, the subclip's length and direction (each optional), and with
    // source the source media of that path in the pool (null: the program-wide pool). E_UNEXPECTED unless
    // the media is a subclip, HV_E_NOTFOUND when the pool does not hold the source.
    static HRESULT GetSubclipSourceAt(HVMEDIA* media, MediaPool* pool, HVMEDIA** source, int64_t* start,
                                      int64_t* length, int* reversed, int index);
    static HRESULT GetSubclipSource(HVMEDIA* media, MediaPool* pool, HVMEDIA** source, int64_t* start,
                                    int64_t* length, int* reversed);
    static int64_t GetLength(const HVMEDIA* media);
    // The media's cached snap list (SnapEntry items), built on first use; null for offline media.
    static const tHVLIST* GetSnapList(HVMEDIA* media);
    static void DropSnapList(HVMEDIA* media);
    // The media's markers and regions (MediaMarker items; the list is emptied first). E_FAIL without a
    // reader or while the file is still being written.
    static HRESULT ReadMarkers(HVMEDIA* media, IHvReadFile* reader, tHVLIST* list, int includeMarkers,
                               double frameRate, int64_t tolerance);
    static HRESULT GetEmbeddedRegions(HVMEDIA* media, tHVLIST* list, int includeMarkers);
    // The name of the region that starts at start and lasts length (each within 5 samples): 0 found, 1 not
    // found; with fallback the file name without extension stands in.
    static HRESULT GetRegionNameAt(HVMEDIA* media, int64_t start, int64_t length, wchar_t* name, int capacity,
                                   int fallback);
    // The first marker or region of that name (case-sensitive): its position, and a region's length (-1 for a
    // marker).
    static HRESULT FindMarkerByName(HVMEDIA* media, const wchar_t* name, int64_t* position, int64_t* length);
    static bool HasSnapNames(HVMEDIA* media);

    // Peaks.
    static void BuildMissingPeaks(HVMEDIA* media);
    static HRESULT ResetPeakState(HVMEDIA* media, int failedValue, int discard);
    static int AreAudioPeaksReady(const HVMEDIA* media);
    static HRESULT DeletePeakFiles(HVMEDIA* media);

    // True when the media had this id in an earlier project file.
    static bool HasOldId(const HVMEDIA* media, int32_t id);
    static HRESULT AddOldId(HVMEDIA* media, int32_t id);
    // Appends the position of the media's record in a project file's media list to its file indexes.
    static HRESULT AddFileIndex(HVMEDIA* media, int32_t index);
    // The user-edited texts: comment (at most 255 characters), tape name (260), display name (pseudo media;
    // 259). Null clears.
    static void SetComment(HVMEDIA* media, const wchar_t* text);
    static void SetTapeName(HVMEDIA* media, const wchar_t* text);
    static void SetDisplayName(HVMEDIA* media, const wchar_t* text);
    // The file's rating and comment (at most 254 characters each), and the linked project's path (259).
    static void SetRating(HVMEDIA* media, const wchar_t* text);
    static void SetFileComment(HVMEDIA* media, const wchar_t* text);
    static void SetProjectLinkPath(HVMEDIA* media, const wchar_t* text);
    // Reads the file's summary attributes (title, tape name, date, rating, comment, time codes, time format,
    // version), its project link and its metadata items. Called at the end of every fill of the streams.
    static HRESULT ReadFileAttributes(HVMEDIA* media);
    // The same from a metadata object of the file.
    static HRESULT ReadFileAttributesFrom(HVMEDIA* media, IHvReadMeta* meta);
    // The file's metadata items and its unique material id, from the reader's metadata-list interface:
    // E_NOINTERFACE (the answer of the query) when the reader has none.
    static HRESULT ReadFileMetadata(HVMEDIA* media, IHvReadMeta* meta);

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

// The media's stream records as an array of its stream list's items.
inline HVMEDIASTREAM** Media_StreamArray(const HVMEDIA* media) {
    return reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems);
}

// Stream-record operations that reach the reader.
void MediaStream_Init(HVMEDIASTREAM* stream);
HRESULT MediaStream_Describe(HVMEDIASTREAM* stream, HVMEDIA* media, IHvReadFile* reader,
                             _HVFILESTREAMFORMATINFOv2* record, int* messageId);
void MediaStream_ReleaseReaders(HVMEDIASTREAM* stream);
// The source's readers only (the proxy file stays as it is).
void MediaStream_ReleaseSourceReaders(HVMEDIASTREAM* stream);
// E_FAIL unless the stream reads through a proxy file; else closes the proxy file.
HRESULT MediaStream_CloseProxyFile(HVMEDIASTREAM* stream);
// The proxy file's path: E_FAIL unless the stream reads through a proxy file, E_INVALIDARG for no room.
HRESULT MediaStream_GetProxyPath(HVMEDIASTREAM* stream, wchar_t* text, int cch);
HRESULT MediaStream_GetStreamReader(HVMEDIASTREAM* stream, IHvReadStream** out);
HRESULT MediaStream_GetAudioReader(HVMEDIASTREAM* stream, IHvReadAudioStream** out);
HRESULT MediaStream_GetVideoReader(HVMEDIASTREAM* stream, IHvReadVideoStream** out);

// Maps reader type bits to stream kinds and back.
int MediaStream_KindFromTypeBits(int bits);
int MediaStream_TypeBitsFromKind(int kind);

// The program-wide media busy count: raised around closing and reopening and by background work.
LONG Media_BusyCount();
void Media_EnterBusy();
void Media_LeaveBusy();
// The program's file I/O manager (made on first use; null when it cannot be had). No reference is added.
IHvFileIOMgrForApp* Media_GetFileIOManager();
// Frame rounding of nanotime lengths.
int64_t HvTime_RoundToFrame(int64_t time, double fps);

// The program-wide media id counter: a fresh id (never one the program-wide pool holds), and raising the
// counter past an id read from a file.
int32_t Media_NewId();
int32_t Media_NextId();
void Media_RaiseIdCounter(int32_t id);
int32_t Media_GetIdCounter();

// True for a path that begins with "META:\" (case-sensitive).
bool MetaPath_IsMetaPath(const wchar_t* path);
// True for a META path of the subclip kind.
bool MetaPath_IsSubclipPath(const wchar_t* path);
// The index-th source path (0 or 1) of a subclip's META path; false when it has none.
bool MetaPath_GetSubclipSource(const wchar_t* path, int index, wchar_t* out, int room);

// An empty list of UsedRange items, or null; and its destruction (the pointer is cleared).
tHVLIST* UsedRanges_Create();
void UsedRanges_Destroy(tHVLIST** list);

// Frame descriptions of a video stream, cached per request: a query with the request of the last one copies
// its description without asking the reader. E_INVALIDARG for a null request or output.
HRESULT MediaStream_GetFrameInfoCached(HVMEDIASTREAM* stream, int64_t frame, const HVGETFRAMEARGS* request,
                                       int preferProxy, HVGETFRAMEINFO* out);
void MediaStream_InvalidateFrameInfo(HVMEDIASTREAM* stream);
// Video: asks the reader to play at fps and sets the duration from the frame count; 1 for other streams.
HRESULT MediaStream_SetFrameRate(HVMEDIASTREAM* stream, double fps);
// The stream's attribute text from its reader (or from its format when the reader has none); with the
// channel summary, a file of several audio streams gets their channel or stream total appended.
HRESULT MediaStream_GetAttribsText(HVMEDIASTREAM* stream, wchar_t* text, int cch, int withChannelSummary);
// The stream's data rate in bytes per second.
HRESULT MediaStream_GetDataRate(HVMEDIASTREAM* stream, int64_t* out);
