// The media file I/O manager: opens a reader for a path through the registered reader classes (chosen by
// content first, then by extension), keeps the numbered media I/O options, and answers class lookups.
#pragma once
#include "hvreadif.h"

HV_DECLARE_IID(IHvReadFileClass, 0x3D0B5C61, 0x2F4E, 0x4A8B, 0x9C, 0x31, 0x6E, 0x1A, 0x52, 0x7D, 0x08, 0xB4)
HV_DECLARE_IID(IHvFileIOMgrForApp, 0x7A2E4F10, 0x5C1D, 0x4E36, 0xB2, 0x8F, 0x41, 0x90, 0x3C, 0x6D, 0xA5, 0x17)
HV_DECLARE_IID(IHvReadBwfMeta, 0x5E9B7A02, 0x84C3, 0x4F19, 0xA6, 0x2D, 0x13, 0x7F, 0xC8, 0x4E, 0x90, 0x5B)

// Class identities of the built-in reader classes.
HV_DECLARE_GUID(CLSID_HvWaveReader, 0xBB9E52AD, 0xA6A5, 0x11D3, 0x8C, 0xCB, 0x00, 0xAA, 0x00, 0x6B, 0xA2,
                0xBA)
HV_DECLARE_GUID(CLSID_HvAviReader, 0x4F6C2D8E, 0x1B7A, 0x4C55, 0x9E, 0x03, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA)
HV_DECLARE_GUID(CLSID_HvImageReader, 0x9A31E7C4, 0x6D2B, 0x4F80, 0xB1, 0x5E, 0x00, 0xAA, 0x00, 0x6B, 0xA2,
                0xBA)

// Result codes of the file I/O manager.
#define HV_E_NOREADER ((HRESULT)0x8004E047L) // no reader plug-in takes the file's format
#define HV_E_NOCODEC ((HRESULT)0x8004E011L)  // a stream's coding cannot be decoded
#define HV_S_PARTIAL ((HRESULT)0x0004E008L)  // some streams failed to open

// Media I/O option ids (0..53).
#define HVFIO_OPTION_COUNT 54
#define HVFIO_OPT_RENDER_LARGE_WAVE64 1
#define HVFIO_OPT_IGNORE_FACT_CHUNK 11
#define HVFIO_OPT_FAST_IDENTIFICATION 22

#pragma pack(push, 4)
// Creation record of HVFileIO_CreateInstance, 248 bytes.
typedef struct HVFILEIOCREATEINFO {
    int32_t cbSize;   // 248
    uint32_t dwFlags; // 4 = rescan the plug-ins
    uint8_t abReserved[16];
    uint64_t qwOptionMask;                 // at 24: bit n set when option n is given
    int32_t alOptions[HVFIO_OPTION_COUNT]; // at 32: option n at 32 + 4n
} HVFILEIOCREATEINFO;
#pragma pack(pop)
static_assert(sizeof(HVFILEIOCREATEINFO) == 248);
static_assert(offsetof(HVFILEIOCREATEINFO, qwOptionMask) == 24 &&
              offsetof(HVFILEIOCREATEINFO, alOptions) == 32);

// Class information by class id (IHvFileIOMgrForApp slot 38), 592 bytes.
typedef struct HVFIOCLASSINFO {
    int32_t cbSize;    // 592
    uint32_t dwFlags;  // 1 reader, 2 renderer
    GUID clsid;        // at 8
    GUID readerKey;    // at 24
    GUID rendererKey;  // at 40
    WCHAR szName[260]; // at 56
    uint8_t abReserved[16];
} HVFIOCLASSINFO;
static_assert(sizeof(HVFIOCLASSINFO) == 592);
static_assert(offsetof(HVFIOCLASSINFO, readerKey) == 24 && offsetof(HVFIOCLASSINFO, rendererKey) == 40);

#define HVFIOCLASS_READER 1
#define HVFIOCLASS_RENDERER 2

// A reader plug-in class.
struct IHvReadFileClass : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetName(LPWSTR text, int cch) = 0; // 3
    // Extensions without dots, separated by ';'.
    virtual HRESULT STDMETHODCALLTYPE GetExtensions(LPWSTR text, int cch) = 0; // 4
    // S_OK when the leading bytes of a file belong to this class, S_FALSE when not.
    virtual HRESULT STDMETHODCALLTYPE Identify(const void* head, int cb, LPCWSTR path) = 0; // 5
    virtual HRESULT STDMETHODCALLTYPE CreateReadFile(IHvReadFile** file) = 0;               // 6
    virtual HRESULT STDMETHODCALLTYPE GetClassRecord(GUID* record) = 0;                     // 7
    virtual HRESULT STDMETHODCALLTYPE GetStreamTypes(int* mask) = 0;                        // 8
    virtual HRESULT STDMETHODCALLTYPE IsAccessible() = 0;                                   // 9
    // E_NOTIMPL when the class cannot write metadata into its files.
    virtual HRESULT STDMETHODCALLTYPE GetMetaWriterClass(IUnknown** writerClass) = 0; // 10
};

// The application's media file I/O manager. Slots marked reserved answer E_NOTIMPL.
struct IHvFileIOMgrForApp : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;                        // 3
    virtual HRESULT STDMETHODCALLTYPE GetReadFileClassCount(int* count) = 0; // 4
    // 0 and the value when the option is known, E_INVALIDARG when not.
    virtual HRESULT STDMETHODCALLTYPE GetOption(int id, int* value) = 0;                              // 5
    virtual HRESULT STDMETHODCALLTYPE SetOption(int id, int value) = 0;                               // 6
    virtual HRESULT STDMETHODCALLTYPE GetReadFileClassByIndex(int index, IHvReadFileClass** cls) = 0; // 7
    // The class that would open a path (content first, then extension).
    virtual HRESULT STDMETHODCALLTYPE FindReadFileClassForPath(LPCWSTR path, IHvReadFileClass** cls) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE Reserved9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved12() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    virtual HRESULT STDMETHODCALLTYPE FindReadFileClass(REFCLSID clsid, IHvReadFileClass** cls) = 0; // 14
    virtual HRESULT STDMETHODCALLTYPE GetRenderFileClass(REFCLSID clsid, IUnknown** cls) = 0;        // 15
    virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenReadFile(LPCWSTR path, IHvReadFile** file, int flags) = 0; // 18
    // classRecord (16 bytes, in/out): the preferred class (all zero = any), then the class that opened it.
    virtual HRESULT STDMETHODCALLTYPE OpenReadFileEx(LPCWSTR path, IHvReadFile** file, GUID* classRecord,
                                                     int flags) = 0; // 19
    virtual HRESULT STDMETHODCALLTYPE Reserved20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved25() = 0;
    virtual int STDMETHODCALLTYPE GetRenderFileClassCount() = 0; // 26
    virtual HRESULT STDMETHODCALLTYPE Reserved27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved29() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderFileClassByIndex(int index, IUnknown** cls) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE Reserved31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved35() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved37() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClassInfo(REFCLSID clsid, HVFIOCLASSINFO* info) = 0; // 38
    virtual HRESULT STDMETHODCALLTYPE CreateClassEnumerator(int flags, int streamKind,
                                                            IUnknown** e) = 0; // 39
};

__CRT_UUID_DECL(IHvReadFileClass, 0x3D0B5C61, 0x2F4E, 0x4A8B, 0x9C, 0x31, 0x6E, 0x1A, 0x52, 0x7D, 0x08, 0xB4)
__CRT_UUID_DECL(IHvFileIOMgrForApp, 0x7A2E4F10, 0x5C1D, 0x4E36, 0xB2, 0x8F, 0x41, 0x90, 0x3C, 0x6D, 0xA5,
                0x17)

// Creates a manager. record may be null (all options at their defaults).
HVCORE_FN(HRESULT) HVFileIO_CreateInstance(IHvFileIOMgrForApp** out, int flags, const void* record);

// Upgrades a reader's older format record in place; S_OK for a current one.
HVCORE_FN(HRESULT)
HvFio_ConvertToV2ifV1(IHvReadFile* reader, int stream, _HVFILESTREAMFORMATINFOv2* record, int cb);

// Marker stream: 12-byte header (size, version 100, count), then per entry 28 bytes and the UTF-16 name.
#pragma pack(push, 4)
typedef struct HVMARKERSTREAMENTRY {
    int32_t cbEntry; // 28
    int64_t llPosition;
    int64_t llLength;
    int32_t fRegion;
    int32_t cbName; // bytes of the name that follows, terminator included
} HVMARKERSTREAMENTRY;
#pragma pack(pop)
static_assert(sizeof(HVMARKERSTREAMENTRY) == 28);

// Broadcast WAV description record (984 bytes), filled by bwfmeta_LoadInfo.
#define HVBWF_F_TEXT 0x1    // description, originator and reference are set
#define HVBWF_F_HISTORY 0x2 // hCodingHistory was allocated
#define HVBWF_F_TIME 0x4    // date, time and time reference are set
#pragma pack(push, 8)
typedef struct _tagHVBWF_Chunk {
    int32_t dwFlags;
    WCHAR szDescription[257];
    WCHAR szOriginator[33];
    WCHAR szOriginatorReference[33];
    WCHAR szOriginationDate[11];
    WCHAR szOriginationTime[9];
    int64_t llTimeReference; // samples since midnight
    int32_t nVersion;
    uint8_t abUMID[64];
    int16_t aLoudness[5];
    HGLOBAL hCodingHistory; // UTF-16 text
    int32_t cbCodingHistory;
    int32_t cchCodingHistory;
    uint8_t abReserved[184];
} _tagHVBWF_Chunk;
#pragma pack(pop)
static_assert(sizeof(_tagHVBWF_Chunk) == 984);

// Raw Broadcast WAV chunk of a file's metadata (an interface of the core library's metadata objects).
struct IHvReadBwfMeta : public IUnknown {
    // Copies at most cb bytes of the bext chunk; *needed gets its size. 0x8004E00A when the file has none.
    virtual HRESULT STDMETHODCALLTYPE GetBextChunk(void* data, int cb, int* needed) = 0;
};
__CRT_UUID_DECL(IHvReadBwfMeta, 0x5E9B7A02, 0x84C3, 0x4F19, 0xA6, 0x2D, 0x13, 0x7F, 0xC8, 0x4E, 0x90, 0x5B)

// Fills the record from a file's metadata; 0x8004E00A when it carries no Broadcast WAV description.
HVCORE_FN(HRESULT) bwfmeta_LoadInfo(IHvReadMeta* meta, _tagHVBWF_Chunk* chunk);
// Frees the coding-history text and clears HVBWF_F_HISTORY.
HVCORE_FN(void) bwfmeta_FreeInfo(_tagHVBWF_Chunk* chunk);
