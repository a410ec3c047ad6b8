// The preferences record: every user preference the program reads, with its default. The preference pages
// and the settings store fill it; everything else reads it through AppPrefs_Get.
#pragma once
#include <stdint.h>

struct tHVAPPPREFS {
    // Ruler and time display of new projects.
    int32_t defaultTimeFormat; // "Default Time Format"
    int32_t defaultSampleRate; // "Default Sample Rate"
    int32_t defaultBitDepth;
    double defaultFrameRate; // "Default Frame Rate"
    double defaultTempo;     // "Default Tempo" (BPM)
    double minDefaultTempo;  // minDefaultTempo
    double maxDefaultTempo;  // maxDefaultTempo
    uint32_t
        defaultTimeSignature;    // "Default Time Signature": beats in the high, note value in the low 16 bits
    int32_t defaultProjectKey;   // "Default Project Key"
    int64_t defaultRulerOffset;  // "Default Ruler Offset"
    uint32_t tickResolution;     // ticks per quarter note shown by the time display
    int32_t tempoRampResolution; // tempoRampResolution: a tempo ramp has 2^n points per half note
    // Tracks.
    int32_t defaultAudioTrackHeight; // "Default Audio Track Height"
    int32_t defaultVideoTrackHeight; // "Default Video Track Height"
    int32_t videoTracksOnTop;
    int32_t aShowAutomationCtrls;  // "A: Show automation ctrls"
    int32_t aAutomationWriting;    // "A: Automation writing (0=touch 1=latch)"
    int32_t aAutomationAdjustment; // "A: Automation adjustment (0=level 1=trim)"
    int32_t aAutomationState;      // "A: Automation state (0=off 1=read 2=write)"
    int32_t vShowAutomationCtrls;  // "V: Show automation ctrls"
    int32_t vAutomationWriting;    // "V: Automation writing (0=touch 1=latch)"
    int32_t vAutomationAdjustment; // "V: Automation adjustment (0=level 1=trim)"
    int32_t vAutomationState;      // "V: Automation state (0=off 1=read 2=write)"
    // Audio track parts.
    int32_t defaultRecordPort;    // "Default Record Port" (-1: the default input)
    int32_t defaultRecordChannel; // "Default Record Channel"
    float defaultTrackVolume;     // "Default Track Volume" (automation parameter 1)
    float defaultTrackPan;        // static pan of new tracks (parameter 3)
    float defaultTrackPan2;       // the second pan value of new tracks (parameter 5)
    uint32_t defaultPanBlock[3];  // words 2 to 4 of a track's pan block (two floats, the pan type)
    float defaultSendLevel;       // static level of effect and bus sends (parameters 10 and 14)
    int32_t defaultGraphWord;     // the first graph-holder word of a new audio track
    // Video track parts.
    int32_t defaultCompositingMode;     // compositing mode of a track's parent (-1: a plug-in compositor)
    wchar_t defaultCompositorClass[64]; // class id text of that compositor
    // Folders.
    wchar_t recordPath[260];          // "Record Path"
    wchar_t prerenderFolderPath[260]; // "Prerender Folder Path"
    int32_t copyFoldersToProject;     // the switch that copies the two folders into new projects
    // Summary texts of new projects: engineer, title, artist, copyright, comments.
    wchar_t summaryTexts[5][260];
    // Video format defaults.
    int32_t defVidPixelFormat;
    int32_t defVidRenderWidth;  // "Def Vid Render Width"
    int32_t defVidRenderHeight; // "Def Vid Render Height"
    int32_t defVidFrameInfo[2];
    double defVidPixelAspect;
    uint64_t defVidFrameInfoExtra;
    int32_t defVidRotation;
    uint32_t defVidOptionSwitches; // bits 1 to 4 of a video format record's option bits
    int32_t defVidQualityA, defVidQualityB;
    float defVidColor0[4];   // blue, green, red, alpha
    float defVidErrColor[4]; // "DefVidErrBlue", "DefVidErrGreen", "DefVidErrRed", "DefVidErrAlpha"
    float defVidFadeTop[4];
    float defVidFadeBottom[4];
    int32_t defVidOptionA;
    double defVidOptionB;
    int32_t defVidOptionC, defVidOption1, defVidOption2, defVidFieldMode;
    uint8_t defVidExtra[384];
    int64_t ntDefVideoStillLength;     // "ntDefVideoStillLength"
    int32_t enableDynamicVideoCaching; // "Enable Dynamic Video Caching"
    int32_t maxVideoRamBufferMB;       // "cmbMaxVideoRamBuffer_64"
    // Image buffers and frame operations on the GPU.
    int32_t enableOpenCLPath;       // "Enable OpenCL Path"
    int32_t openCLBlockingWrites;   // "OpenCL Blocking Writes"
    int32_t openCLFlushWrites;      // "OpenCL Flush Writes"
    int32_t openCLReadTechnique;    // "OpenCL Read Technique"
    int32_t openCLFlushReads;       // "OpenCL Flush Reads"
    int32_t openCLMapImages;        // "OpenCL Map Images"
    double defaultFieldOfView;         // "Default Field of View"
    int32_t previewOption;
    // Audio.
    int32_t resampleQuality;
    int32_t audioEngineOptions[3];
    // Closing.
    int32_t emptyClipboardOnClose; // "Empty Clipboard when closing projects"
    // Editing and the update pass.
    int32_t autoCrossfades;          // 10024
    int32_t audioQuickFades;         // 10247
    int64_t audioQuickFadeLength;    // 10248
    int32_t enableVideoQuickfade;    // 10337 "Enable Video Quickfade"
    int64_t videoQuickfadeSize;      // 10338 "Video Quickfade size"
    int64_t minProjectDisplayLength; // 10074 "Min project display length"
    int64_t playPastEndOfProject;    // 10104 "Play past end of project"
    // New events.
    int32_t defaultLoop;
    int32_t defEnvAudioASRType;       // "eDefEnvAudioASRType": default fade curve of audio events
    int32_t defEnvVideoASRType;       // "eDefEnvVideoASRType": default fade curve of video events
    int32_t defaultTimestretchMethod; // "Default Timestretch Method"
    int32_t defaultTimestretchMode1;  // "Default Timestretch Mode 1"
    int32_t defaultTimestretchMode2;  // "Default Timestretch Mode 2"
    int32_t defaultLockToStretch;
    int32_t defaultMaintainAspect;
    double normalizePeakLevel; // linear fraction of full scale
    int32_t defaultEnvelopeCurve;       // curve of new points of video envelopes
    int32_t defaultAudioEnvelopeCurve;  // curve of new points of audio envelopes
    int32_t defaultFxAutomationFadeType; // "Default FX Parameter Automation Fade Type"
    int32_t thinningGapMs;               // "Thinning gap threshold (ms)"
    float maxMotionBlurDuration;         // "Max Motion Blur duration"
    int32_t maxSupersamples;             // "Max Supersamples"
    float defEventBackground[4];
    float defEventFadeFrom[4];
    float defEventFadeTo[4];
    // Timeline: snapping, quantising, drawing and editing options.
    int32_t enableSnapping;            // 10188, command 32309 "Options.EnableSnapping"
    int32_t snapToGrid;                // 10061, command 32310 "Options.SnapToGrid"
    int32_t snapToMarkers;             // 10189, command 32311 "Options.SnapToMarkers"
    int32_t snapToAllEvents;           // 10859, command 32312 "Options.SnapToAllEvents"
    int32_t quantizeToFrames;          // 10504, command 32305 "Options.QuantizeToFrames"
    int32_t quantizeVideoOnly;         // 10967: frame quantising of drags only when video takes part
    int64_t gridSpacing;               // 10062: > 0 nanotime, -1 one frame, other negatives note codes, 0 ruler
    int32_t minimumVisibleGrid;        // 10192 "Minimum visible grid" (pixels)
    int32_t snapCursorToGrid;          // 10063 "Snap Cursor to grid"
    int32_t snapWidthPixels;           // 10149 "Snap Width (in pixels)"
    int64_t defaultTransitionSize;     // 10358 "Default Transition Size"
    int32_t slaveLoopToSelection;      // 10159 "Slave Loop to Selection": 0 independent, 1 follows, 2 always
    int32_t defeatGroupTimelock;       // 10357 "Defeat Group Timelock", command 32177
    int32_t lockEnvelopes;             // command 32176: envelopes follow the events they lie under
    int32_t autoRipple;                // 10595 "Auto-execute Post Edit Ripple", command 32550
    int32_t alwaysUseWindowsClipboard; // 10231 "Always use windows clipboard"
    int32_t legacyRazPathBehavior;     // "Legacy Raz Path Behavior" (read through its start-up copy)
    int32_t heavySelectionAlpha;       // 10562 "Heavy Selection Alpha"
    int32_t showXFadeMode;             // 10225 "Show XFade Mode"
    int32_t minTrackHeightForEnvelopes; // 10051 "Min Track Height for Envelopes"
    uint32_t defaultEventGroupFlags;   // 10453 "Default Event Group Flags"
    int32_t defaultExplorerDragMode;   // "Default Explorer Drag Mode": 0 across time, 1 across tracks, 2 takes
    int32_t useScrollWindowEx;         // 10077 "Use ScrollWindowEx"
    int32_t paintTrackviewDirect;      // 10007 "Paint Trackview Direct"
    int32_t supportKeyboardZoomSlider; // 10896 "Support keyboard zoom slider"
    int32_t drawGridInNonDataArea;     // 10985 "Draw Grid in Non-Data Area"
    uint32_t snapColors[12];           // 10876 "Default snap colors", 0x00BBGGRR
    // External monitor.
    int32_t pulldownModeForExternalMonitor; // "Pulldown Mode for External Monitor": 1 or 2 selects a cadence
    // Application-wide output folders by folder kind (media, renders, captures, disc images...); kinds 4 and 5
    // use prerenderFolderPath and recordPath.
    wchar_t folderPaths[22][260];
};

// The program's preferences record (defaults until the settings store is read).
tHVAPPPREFS* AppPrefs_Get();
// Fills a record with the built-in defaults.
void AppPrefs_SetDefaults(tHVAPPPREFS* prefs);
