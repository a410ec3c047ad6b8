// The project properties sheet: one modal property sheet over the settings of a project, or over the settings
// record a new project is about to be made from. The pages edit one working record; the caller's callbacks
// move it to and from its target.
#pragma once
#include <windows.h>

#include "hvcore/hvsummary.h"
#include "project/projectparts.h"

#include <stdint.h>

struct HVPROJECT;

#define PROJPROPS_TEXT 260
#define PROJPROPS_STEREO_MODES 15
#define PROJPROPS_FOLDER_NAMES 8

// Pending parts, set by a page just before it hands the record to the apply callback.
enum ProjPropsPart : int {
    PROJPROPS_PART_AUDIO = 0,
    PROJPROPS_PART_VIDEO = 1,
    PROJPROPS_PART_RULER = 2,
    PROJPROPS_PART_SUMMARY = 3,
    PROJPROPS_PART_AUDIOCD = 4,
    PROJPROPS_PART_FOLDERS = 5,     // folder names and paths
    PROJPROPS_PART_FOLDERPATHS = 6, // folder paths only
    PROJPROPS_PART_COUNT = 7,
};

// The project's ruler block: compared and copied whole.
struct HVPROJPROPSRULER {
    int32_t timeFormat;
    int32_t timeFormatSampleRate;
    double rulerFrameRate;
    double tempo;
    int64_t startOffset; // stored negated: a ruler starting at 10 s holds -10 s
    uint32_t timeSignature; // beats per measure in the high 16 bits, note value in the low 16 bits
    int32_t extra;
};
static_assert(sizeof(HVPROJPROPSRULER) == 40, "the ruler block is five 64-bit words");

struct HVPROJPROPSSTEREO {
    int32_t swap;
    float crosstalk;
    int32_t crosstalkWhenRendering;
};

static_assert(sizeof(HVPROJPROPSSTEREO) * PROJPROPS_STEREO_MODES == 180, "the stored stereoscopic rows");

struct tHVPROJPROPSDATA;
typedef int (*PFNPROJPROPSCALLBACK)(tHVPROJPROPSDATA* record);

struct tHVPROJPROPSDATA {
    HWND parent;
    wchar_t caption[32];
    wchar_t szFilePath[PROJPROPS_TEXT];
    wchar_t szOldBasePath[PROJPROPS_TEXT];
    wchar_t szNewBasePath[PROJPROPS_TEXT];
    wchar_t legacyRecordPath[PROJPROPS_TEXT];
    wchar_t legacyPreviewPath[PROJPROPS_TEXT];
    wchar_t szMediaPath[PROJPROPS_TEXT];          // folder kind 0
    wchar_t szGeneratedMusicPath[PROJPROPS_TEXT]; // 1
    wchar_t szRenderedMediaPath[PROJPROPS_TEXT];  // 2
    wchar_t szRecordingsPath[PROJPROPS_TEXT];     // 5
    wchar_t szRenderPath[PROJPROPS_TEXT];         // 3
    wchar_t szPrerenderPath[PROJPROPS_TEXT];      // 4
    wchar_t folder15[PROJPROPS_TEXT];
    wchar_t szMediaFolderName[PROJPROPS_TEXT];
    wchar_t szGeneratedMusicFolderName[PROJPROPS_TEXT];
    wchar_t szRenderedMediaFolderName[PROJPROPS_TEXT];
    wchar_t szRecordingsFolderName[PROJPROPS_TEXT];
    wchar_t szRenderFolderName[PROJPROPS_TEXT];
    wchar_t szPrerenderFolderName[PROJPROPS_TEXT];
    wchar_t szDiscImagesFolderName[PROJPROPS_TEXT];
    wchar_t szBDBurnImageFolderName[PROJPROPS_TEXT];
    wchar_t szVOBImportDest[PROJPROPS_TEXT];     // 7
    wchar_t szImportedMediaPath[PROJPROPS_TEXT]; // 6
    wchar_t szCapturePath[PROJPROPS_TEXT];       // 8
    wchar_t szCDExtractPath[PROJPROPS_TEXT];     // 9
    wchar_t szGetMediaPath[PROJPROPS_TEXT];      // 10
    wchar_t szSnapshotPath[PROJPROPS_TEXT];      // 11
    wchar_t folder12[PROJPROPS_TEXT];
    wchar_t szMixToNewPath[PROJPROPS_TEXT];    // 13
    wchar_t szNewTakePath[PROJPROPS_TEXT];     // 14
    wchar_t szBDBurnImagePath[PROJPROPS_TEXT]; // 16
    wchar_t szBDBurnIsoFilename[PROJPROPS_TEXT];
    wchar_t szVCDBurnImagePath[PROJPROPS_TEXT];     // 17
    wchar_t szPrintToTapeImagePath[PROJPROPS_TEXT]; // 18
    wchar_t szPSPRenderImagePath[PROJPROPS_TEXT];   // 19
    wchar_t szMultimediaImagePath[PROJPROPS_TEXT];  // 20
    wchar_t szDAOBurnImagePath[PROJPROPS_TEXT];     // 21
    PFNPROJPROPSCALLBACK apply;
    void* target;
    HvSummary summary;
    HVPROJECTAUDIO audio;
    HVPROJECTAUDIO loadedAudio;
    int32_t resampleQuality; // 0 preview, 1 good, 2 best
    int32_t lfeLowpassOn;
    int32_t lfeCutoff; // hertz, 20..240
    int32_t lfeQuality; // 0..2
    HVPROJPROPSRULER ruler;
    int32_t hideApply;
    int32_t pending[PROJPROPS_PART_COUNT];
    int32_t changed;
    int32_t applied;
    int32_t centreOnce;
    int32_t initialising;
    int32_t templateRefreshLocked;
    int32_t gridBusy;
    int32_t startNewProjects;
    double rulerFrameRateOverride;
    int32_t overrideInUse;
    int32_t recordFolderChosen;
    int32_t templateIndex;
    // Video values.
    uint32_t width, height;
    int32_t fieldOrder; // 0 progressive, 1 upper field first, 2 lower field first
    double pixelAspect;
    int32_t rotation; // 0, 90 clockwise, 180, 90 counter-clockwise
    int32_t stereoMode;
    HVPROJPROPSSTEREO stereoRows[PROJPROPS_STEREO_MODES];
    int32_t renderQuality; // 1 draft .. 4 best
    int32_t motionBlurOption;
    double motionBlurAmount;
    int32_t motionBlurType;
    double frameRate;
    double gamma; // 0 with 32-bit video levels
    float colour[4];
    int32_t pixelFormat; // 28 eight-bit, 32 floating point
    int32_t deinterlaceMethod;
    int32_t adjustSourceMedia;
    int32_t viewDisplay, viewIndex;
    wchar_t discCode[PROJPROPS_TEXT]; // stored form, thirteen digits
    int32_t firstTrackNumber;         // 1..99
    void* internalRows;
    int32_t internalRowCount;
    void* filteredRows;
    int32_t filteredRowCount;
};

// Shows the sheet on a start page (0 Video, 1 Audio, 2 Ruler, 3 Summary, 4 Audio CD; beyond the last opens
// the last). 1 when any part was applied; 0 otherwise and when refused (a sheet already shows, or the
// transport records).
int ProjProps_ShowDialog(HWND parent, int startPage, PFNPROJPROPSCALLBACK load, PFNPROJPROPSCALLBACK apply,
                         PFNPROJPROPSCALLBACK saveAsDefaults, void* target);
// 1 while a sheet shows.
int ProjProps_IsShowing();

// The project pair: also used without the sheet by code that changes a project's settings.
int ProjProps_LoadFromProject(tHVPROJPROPSDATA* record);
int ProjProps_ApplyToProject(tHVPROJPROPSDATA* record);
int ProjProps_ApplyAudio(HVPROJECT* project, tHVPROJPROPSDATA* record);
// Copies the record into the preferences' defaults for new projects.
int ProjProps_SaveAsDefaults(tHVPROJPROPSDATA* record);
// Clears the once-marks of the undo parts saved by the sheet's applies.
void ProjProps_ClearUndoParts();

// The Project Properties command's sheet over the current project. 1 when something was applied.
int ProjProps_ShowForCurrentProject(HWND parent, int startPage);

// The record's path field of a project folder kind (0-21) and its field of managed sub-folder name index (0-7);
// null outside.
wchar_t* ProjProps_FolderField(tHVPROJPROPSDATA* record, int kind);
wchar_t* ProjProps_FolderNameField(tHVPROJPROPSDATA* record, int index);

// Display and stored forms of a disc's UPC/EAN code: "0-0-0000-00000-0-0" and thirteen digits. Non-digits
// are skipped; missing digits are leading zeros; surplus leading digits are dropped; empty stays empty.
void DiscCode_Format(const wchar_t* text, wchar_t* result, int display);
