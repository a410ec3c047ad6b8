// The project record: the document. One zero-filled record holds everything an edit can change and the
// edit lock that serialises those changes; it is reached by pointer and changed through Project_ functions.
#pragma once
#include "audio/envelope.h"
#include "hvcore/hvcamera.h"
#include "hvcore/hvsummary.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metadata.h"
#include "project/persist/undostate.h"
#include "project/projectlock.h"
#include "project/projectfolders.h"
#include "project/projectparts.h"
#include "timeline/trackrow.h"
#include "video2/render/compositestate.h"

#include <stddef.h>

struct HVTRACK;
struct HVMEDIABIN;
struct UndoLog;
class CVideoBusAutomationInterface;

// Dirty bits of the project's dirty word.
enum : uint32_t {
    HVDIRTY_MEDIABINS = 0x1,
    HVDIRTY_FADECURVES = 0x2,
    HVDIRTY_EVENTLIST = 0x4,
    HVDIRTY_EVENTCONTENT = 0x8,
    HVDIRTY_EVENTORDER = 0x20,
    HVDIRTY_EVENTPROPS = 0x40,
    HVDIRTY_EVENTPOSITION = 0x80,
    HVDIRTY_RULER = 0x100,
    HVDIRTY_BUSFX = 0x800,
    HVDIRTY_AUDIORECORD = 0x1000,
    HVDIRTY_AUDIO = 0x2000,
    HVDIRTY_MUTESOLO = 0x4000,
    HVDIRTY_TRACKLIST = 0x8000,
    HVDIRTY_TRACKCONTENT = 0x10000,
    HVDIRTY_VIDEOTRACKOPTIONS = 0x20000,
    HVDIRTY_VIDEOFORMAT = 0x40000,
    HVDIRTY_VIDEOCONTENT = 0x80000,
    HVDIRTY_LENGTH = 0x200000,
    HVDIRTY_TRACKORDER = 0x400000,
    HVDIRTY_TRACKHEADERS = 0x800000,
    HVDIRTY_ROWLAYOUT = 0x1000000,
    HVDIRTY_VIDEOQUALITY = 0x2000000,
    HVDIRTY_TRACKAUDIOFX = 0x10000000,
};

// Option flags.
enum : uint32_t {
    HVPROJOPT_MODIFIED = 0x1, // changed by an edit the undo log does not record
    HVPROJOPT_PRERENDERCHANGED = 0x2,
    HVPROJOPT_SURROUNDASKED = 0x4,   // stored in the project file
    HVPROJOPT_VIDEOMATCHASKED = 0x8, // stored in the project file
};

// Language strings of the model.
enum : unsigned {
    IDS_MEDIABINS_ROOT = 422,
    IDS_VIDEOBUS_NAME = 16490,
    IDS_DEFAULT_TAKE_NAME = 16929,
    IDS_RECORDING_TAKE_NAME = 16930, // the take an event is being recorded into
    IDS_UNTITLED_PROJECT = 17058,
};

#define HVPROJECT_TEXT 260

struct HVTRIMPREVIEW {
    int64_t eventA;
    int32_t edgeA;
    int32_t reserved1;
    int64_t eventB;
    int32_t edgeB;
    int32_t reserved2;
};

struct HVSMARTFOLDERS {
    int32_t count;
    int32_t reserved;
    void* item;
    tHVLIST list; // CSearchSmartFolder*
};

struct HVPROJECT {
    uint32_t* dirtyWordPtr;
    uint32_t ownDirtyWord;
    HVPROJECTLOCK editLock;
    wchar_t title[HVPROJECT_TEXT];
    wchar_t pathInfo[2][HVPROJECT_TEXT];
    HvSummary summary;
    int32_t untitled;
    // The file family the project was opened from: a kind-2 or a kind-3 project file (neither for kind 1).
    int32_t openedKind2;
    int32_t openedKind3;
    int64_t length;
    HVTRACK* videoBus;
    tHVLIST* trackList;     // HVTRACK* in display order
    tHVLIST* deletedTracks; // HVTRACK* waiting to be freed
    MediaPool mediaPool;
    void* previewState;
    tHVLIST* markerList;
    tHVLIST* commandMarkerList;
    tHVLIST* keyframeMarkerList;
    tHVLIST* eventGroups;
    int64_t nextEventId;
    int32_t scriptObjectCounter;
    tHVLIST* prerenderedRanges;
    tHVLIST* prerenderedFiles;
    int64_t prerenderCounter;
    tHVLIST* cdMarkerList;
    wchar_t discImagePath[HVPROJECT_TEXT];
    int32_t discOption;
    uint32_t settingsVersion;
    UndoLog* undoLog;
    uint32_t optionFlags;
    // The ruler block: five 64-bit words that become the shell's time display settings.
    alignas(8) int32_t timeFormat;
    int32_t timeFormatSampleRate;
    double rulerFrameRate;
    double tempo;
    int64_t rulerOffset;
    uint32_t timeSignature;
    int32_t timeDisplayExtra;
    wchar_t recordFolder[HVPROJECT_TEXT];
    wchar_t prerenderFolder[HVPROJECT_TEXT];
    const struct ProjectFolderService* folderService;
    HVPROJECTFOLDERS folders;
    wchar_t lastSaveInfoPath[HVPROJECT_TEXT];
    int64_t lastSaveInfo[2];
    CHvUndoLogicalTimeStamp undoStamp;
    CHvUndoMuteSoloState muteSoloState;
    HVPENDINGRIPPLE pendingRipple;
    int32_t nestingDepth;
    int32_t nestedAudioFlag;
    HVPROJECTAUDIO audio;
    HVTEMPOMAP tempoMap;
    int32_t resampleQuality;
    int32_t audioEngineOptions[3];
    void* pendingBlock;
    uint32_t folderFlags;
    int32_t videoBusOwner; // owner kind 73 of the video bus envelope set
    HVPROJECT* videoBusOwnerProject;
    int32_t videoTracksOnTop;
    tHVLIST* videoFormats; // HVPROJECTVIDEOFORMAT*
    int32_t secondFormatIndex;
    int32_t activeFormatIndex;
    void* videoOutputFx;
    int32_t videoOutputFxId;
    tCAMERASETTINGS camera;
    int32_t previewOption;
    double formatDefaultFrameRate;
    int32_t renderGeneration;
    HVTRIMPREVIEW trimPreview;
    int32_t videoBusMinimized;
    int32_t videoBusShown;
    int32_t videoBusShowAutomation;
    int32_t videoBusHeight;
    tHVENVELOPESET videoBusEnvelopes;
    CompositeState compositeState;
    HVTRACKROW videoBusRow;
    CVideoBusAutomationInterface* videoBusAutomation;
    tHVLIST* videoServicesInfo; // two lists: the transport's video outputs and their descriptions
    int32_t multicamEnabled;
    HVMEDIABIN* rootMediaBin;
    HVSMARTFOLDERS smartFolders;
    wchar_t uniqueId[HVPROJECT_TEXT];
    uint32_t recaptureSize; // disc-camera recapture information kept as read
    HGLOBAL recaptureData;
    int32_t interchangeCount;
    void* interchangeBlock;
    HVRENDERLINK renderLink;
    GenericMetadataContainer metadata;
};

static_assert(offsetof(HVPROJECT, ownDirtyWord) == 8, "the dirty word follows its pointer");
static_assert(offsetof(HVPROJECT, editLock) == 16, "the edit lock follows the dirty-word fields");
static_assert(offsetof(HVPROJECT, timeDisplayExtra) + 4 - offsetof(HVPROJECT, timeFormat) == 40,
              "the ruler block is five 64-bit words");

// A new empty project (applyUserDefaults 1 for new and opened top-level projects), or null.
HVPROJECT* Project_Create(int applyUserDefaults, int nestingDepth);
// Destroys the project and frees the record; returns 0. Runs on the lock's owner thread.
int Project_Close(HVPROJECT* project, int mixerReleaseMode, int purgeGlobalPool);
// A bare record that only holds media bins, used while the bins of other project files are imported.
HVPROJECT* Project_CreateBinHolder(const wchar_t* title);
void Project_DestroyBinHolder(HVPROJECT* project);

// ORs bits into the project's dirty word.
inline void Project_SetDirty(HVPROJECT* project, uint32_t bits) {
    if (project && bits) __atomic_fetch_or(project->dirtyWordPtr, bits, __ATOMIC_RELAXED);
}

// Default settings of a new project (ruler, folders, formats, audio, tempo map...).
HRESULT Project_InitSettings(HVPROJECT* project, int applyUserDefaults);
// Frees the tracks, groups, markers and other contents of a project being closed.
void Project_FreeContents(HVPROJECT* project);
// Gives the tracks their display numbers and list indexes.
void Project_RenumberTracks(HVPROJECT* project);
// Lets the project file and undo code reach the model (path, undo log, lock); done by Project_Create.
void Project_InstallPersistHooks();
// The folder of a folder kind from the project's folder service (the default service when it has none); with
// create the folder is made. See ProjectFolderService.
HRESULT Project_GetFolderPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind);
// Loads a language string of the model into buffer; its length.
int Project_LoadString(unsigned id, wchar_t* buffer, int room);
