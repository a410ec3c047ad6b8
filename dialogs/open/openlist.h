// The open list: every request to open files (the Open command, drops, recent files, the command line,
// scripts) builds a list of entries, one per path. Each entry is classified into an open kind by its extension
// and content, probed when it is media, ordered so that project-like files come first, and opened by the
// routine of its kind: media onto the timeline or into the media pool, project files on the background queue.
// All media entries opened in one pass form one undo step. UI thread only.
#pragma once
#include "hvcore/hvlist.h"

#include <windows.h>

#include <stdint.h>

// Open kinds.
enum OpenKind : int32_t {
    OPENKIND_NONE = 0,
    OPENKIND_MEDIA = 1, // not yet probed, or probing failed
    OPENKIND_MEDIA_NOAV = 2,
    OPENKIND_MEDIA_AUDIO = 3,
    OPENKIND_MEDIA_VIDEO = 4,
    OPENKIND_MEDIA_AV = 5,
    OPENKIND_PROJECT = 6,
    OPENKIND_SELFREG_PLUGIN = 7,
    OPENKIND_PLUGIN = 8,
    OPENKIND_PLUGIN_PACKAGE = 9,
    OPENKIND_TEXT = 10,
    OPENKIND_SCRIPT = 11,
    OPENKIND_EDL_NATIVE = 12,
    OPENKIND_AAF = 13,
    OPENKIND_EDL_CMX_PREMIERE = 14,
    OPENKIND_EDL_CMX = 15,
    OPENKIND_EDL_BVE_PREMIERE = 16,
    OPENKIND_EDL_BVE = 17,
    OPENKIND_CD_PROJECT = 18,
    OPENKIND_ARCHIVE = 19,
    OPENKIND_CD_TRACK = 20,
    OPENKIND_PEAK_FILE = 21,
    OPENKIND_DEVICE_FILE = 22,
};

// Flags set by the pipeline (bits 0-15); bits 16-31 are the caller's.
enum : uint32_t {
    OPENLIST_F_SEVERAL = 0x1,
    OPENLIST_F_FIRST = 0x2,
    OPENLIST_F_LAST = 0x4,
    OPENLIST_F_RANGE = 0x8, // a range or stream selection was given: probing does not read the length
    OPENLIST_F_OPENSUNDO = 0x40,
    OPENLIST_F_CLOSESUNDO = 0x80,
    OPENLIST_F_ATPOSITION = 0x100, // place at timelinePosition
};

// The open list does not open this kind of file itself.
#define HV_E_OPENLIST_NOTOPENED ((HRESULT)0x8004E016L)
// Success, but the file's reader plug-in reported a problem.
#define HV_S_READERPROBLEM ((HRESULT)0x0004E016L)
// No reader plug-in can read the file; a reader plug-in exists but may not be used.
#define HV_E_NOREADER ((HRESULT)0x8004E047L)
#define HV_E_READERLOCKED ((HRESULT)0x8004E086L)

struct tHVOPENLISTITEM {
    wchar_t path[520];
    OpenKind kind;
    int64_t callerValue; // media: the target track (-1 default, -2 new tracks)
    HRESULT classifyResult;
    uint32_t flags;
    int32_t streamUse; // 1 audio, 2 video
    int64_t rangeStart;
    int64_t rangeLength; // -1 to the end
    uint16_t streamValueA;
    uint16_t streamValueB;
    int32_t selectedStream;
    int32_t streamCount;
    int32_t streamKinds; // bit 0 audio, bit 1 video
    int64_t timelinePosition;
};

// Whether a kind is project-like (kinds 6 and 12 to 19).
bool OpenKind_IsProjectLike(OpenKind kind);

OpenKind OpenList_ClassifyFile(const wchar_t* path);
HRESULT OpenList_ClassifyEntry(const wchar_t* path, OpenKind* kind, tHVOPENLISTITEM* entry, int mediaOnly);
// The EDL kind of an open text file (12, 14 to 17) or 0; the file is rewound.
OpenKind OpenList_SniffEDLText(HANDLE file);
bool Path_IsCDAudioTrack(const wchar_t* path);

// Creates the list on the first call (*list null). The eleventh argument is not used.
HRESULT OpenList_AddFile(tHVLIST** list, const wchar_t* path, int32_t streamUse, uint16_t streamValueA,
                         uint16_t streamValueB, int64_t rangeStart, int64_t rangeLength, uint32_t callerFlags,
                         int64_t callerValue, OpenKind kind, int ignored, int allowSecondProject, int mediaOnly);
// Deletes the entries and destroys the list; clears the pointer.
void OpenList_Free(tHVLIST** list);
int OpenList_GetCount(const tHVLIST* list);
tHVOPENLISTITEM* OpenList_GetEntry(tHVLIST* list, int index);

HRESULT OpenList_Prepare(tHVLIST* list, int keepOneProject, uint32_t* kindMask, int dropUnopenable, int mediaOnly);
HRESULT OpenList_ResolveReaderProblems(tHVLIST* list, uint32_t* kindMask, int dropUnresolved, int keepOneProject,
                                       int dropUnopenable, int mediaOnly);
HRESULT OpenList_OpenFiles(tHVLIST* list, int deferred, int toMediaPool, int importProjectMedia, int aafIntoCurrent,
                           int placeOnTrack3);
HRESULT OpenList_OpenItem(tHVOPENLISTITEM* entry, int deferred, int toMediaPool, int importProjectMedia,
                          int aafIntoCurrent, int placeOnTrack3, int markAlways);
HRESULT OpenList_OpenFirstProjectLike(tHVLIST* list);
HRESULT OpenList_OpenFile(const wchar_t* path, uint32_t callerFlags, int64_t callerValue, int toMediaPool);
HRESULT OpenList_OpenFileAgain(const wchar_t* path, uint32_t callerFlags, int64_t callerValue, int toMediaPool);
