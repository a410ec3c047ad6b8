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
    // Audio engine: track render-ahead and the engine's tuning (ids of the field table in brackets).
    int32_t maxTrackBufferSize;           // 10625 "Maximum Track Buffer Size"
    uint32_t trackBufferInitialSize;      // 10621 "Track Buffer Initial Size"
    int32_t trackRenderBuffer;            // 10880 "Trackrender buffer (samples)"
    int32_t trackRenderChunkSize;         // 10881 "Trackrender chunk size (samples)"
    int32_t trackRenderPrebuffer;         // 10882 "Trackrender prebuffer (samples)"
    int32_t trackRenderThreadDelta;       // 10883 "Trackrender thread delta"
    int32_t enableRecordInputMonitoring;  // 10641 "Enable Record Input Monitoring"
    int32_t setting10649;                 // 10649 (its negation goes to effect chains and the mixer)
    int32_t resetFpuParanoia;             // 10518 "fResetFPUParanoia"
    int32_t trackBasedInputMonitoring;    // 10651 "Track-based Record Input Monitoring"
    int32_t trackRenderThreadEnable;      // 10884 "Trackrender thread enable"
    int64_t trackRenderLatency;           // 10287 "Track Render Buffering/Latency" (nanotime)
    int32_t boostTrackRenderPriority;     // 10885 "Boost track buffer thread priority (requires restart)"
    int32_t trackRenderAffinity;          // 11019 "Set track render thread affinity"
    int32_t useThreadedReadScheduling;    // 10734 "Use threaded read scheduling"
    int32_t dimMixerOutput;               // 10658 "Dim Mixer Output"
    int32_t audioPrerollDelay;            // 10732 "Audio preroll delay (mS)"
    int32_t audioPrerollStrobe;           // 10733 "Audio preroll strobe (mS)"
    int32_t dimAttenuation;               // 10659 "Dim Attenuation" (dB)
    int32_t preFaderSendsListenToMute;    // 10919 "Pre-Fader sends listen to mute"
    int32_t setting10921;                 // 10921
    int32_t rmsVuMeterMode;               // 11116 "RMS VU Meter Mode"
    uint32_t vuMeterType;                 // 11115 "VU Meter Type"
    float playbackSpeedUpperBound;        // 10635 "Audio playback speed upper bound"
    float playbackSpeedLowerBound;        // 10636 "Audio playback speed lower bound"
    // Audio engine host: the mixer, its driver and the transport.
    int64_t mixerProperty6;               // 10080 (nanotime)
    uint32_t mixerCircbufMultiplier;      // 10438 "Mixer Circbuf Multiplier"
    int64_t mixerCircbufLength;           // 10265 (nanotime; written whenever engine property 7 is computed)
    int64_t mixerProperty10;              // 10184 (nanotime)
    int64_t mixerProperty11;              // 10185 (nanotime)
    uint32_t mixSampleFormatTag;          // 10109
    uint32_t mixBitsPerSample;            // 10110
    int32_t maxFxPerGraph;                // 10275 "Max number of FX per Graph"
    uint32_t mixerBlockSize;              // 10147
    uint32_t meterPeakSampleSize;         // "Meter Peak Sample size"
    uint32_t mixerProperty112;            // 10219
    uint32_t mixerProperty113;            // 10221
    int32_t try24BitPackedOnPlay;         // "Try 24 bit Packed first on Play"
    int32_t mixerProperty115;             // 10270
    int32_t try24BitPackedOnRec;          // "Try 24 bit Packed first on Rec " (the name ends with a blank)
    int32_t mixerProperty128;             // 10223
    int32_t mixerProperty129;             // 10224
    int32_t closePortsOnFocusLoss;        // "Close Ports on Focus Loss"
    int32_t groupFxWithBuses;             // "GroupFxWithBuses"
    int32_t mixerProperty144;             // 10420
    int64_t mixerProperty145;             // 10421 (nanotime)
    float defaultPreviewLevel;            // "Default Preview Level"
    int32_t mixerStreaming;               // "Mixer Streaming"
    int32_t midiAlwaysActive;             // "MIDI Always Active"
    int32_t hogMidiInputPorts;            // "Hog MIDI Input ports"
    int32_t hogMidiOutputPorts;           // "Hog MIDI Output ports"
    int32_t threadSoftSynths;             // "Thread Soft-synths"
    int32_t threadSubBusses;              // "Thread Sub Busses"
    int32_t threadFxBusses;               // "Thread FX Busses"
    int32_t mixerDriverModel;             // 10459 "Mixer Driver Model"
    wchar_t mixerDriverModelName[260];    // 10460 "Mixer Driver Model Name"
    uint32_t midiDriverType;              // "MIDI Driver Type"
    uint32_t midiDefaultSoftsynthType;    // "MIDI Default Softsynth Type"
    int32_t defaultMasterPort;            // "Default Master Port"
    wchar_t defaultMasterPortLabel[260];  // "Default Master Port Label"
    int32_t masterMode;                   // 10150 (1 stereo, 2 5.1)
    uint32_t busCount;                    // 10151
    uint32_t outputPortTableSize;         // 10152
    float defaultBusPan[3];               // 10610, 10611, 10612
    uint32_t defaultBusRouting;           // 10614
    uint32_t defaultTrackPanType;         // "Default Track Pan Type"
    uint32_t transportCreationFlags;      // 10527 "Transport Creation Flags"
    uint32_t mixerCreationFlags;          // 10528 "Mixer Creation Flags"
    uint32_t mixerAudioCreationFlags;     // 10529 "Mixer Audio Creation Flags"
    uint32_t mixerMidiCreationFlags;      // 10530 "Mixer MIDI Creation Flags"
    uint32_t meterRefreshRate;            // "Meter Refresh Rate (ms)"
    int32_t playWhileRecording;           // "Play while Recording (SRP) " (the name ends with a blank)
    int32_t spacebarPlayPause;            // 10559 "Make spacebar and F12 Play/Pause instead of Play/Stop"
    int32_t loopClamp;                    // clamps a looped start into the loop region (no settings key)
    // Video rendering: video services, the reader service and the frame render driver.
    int32_t useVideoReaderThread;         // "Use Video Reader Thread"
    int32_t readerThreadMax;              // "Reader thread Max"
    int32_t maxTrackCacheElements3D;      // "Max Track Cache Elements for 3D Rendering"
    int32_t maxTotalCacheElements3D;      // "Max Total Cache Elements for 3D Rendering"
    int32_t minVideoRenderThreads;        // "Minimum Video Render Threads"
    int32_t maxVideoRenderThreads64;      // "Maximum Video Render Threads (64-bit)"
    int32_t maxForMaxVideoRenderThreads;  // "Max For Maximum Video Render Threads (64-bit)"
    int32_t disableMultiCoreRendering;    // "Disable multi-core rendering"
    int32_t videoCacheMaxExpected;        // "Video Cache max expected"
    int32_t ramCacheInsertionThreshold;   // "RAM Cache Insertion Threshold (percent)"
    int32_t enableVideoBypassSelection;   // "Enable Video Bypass Selection"
    float videoBypassSelection[4];        // "video Bypass Selection x", "... y", "... width", "... height"
    int32_t auxilaryVideoSource;          // "Auxilary Video Source"
    int32_t tileWidth, tileHeight;        // "Tile Width", "Tile Height"
    int32_t openCLFlushKernels;           // "OpenCL Flush Kernels"
    int32_t openCLFlushUnmaps;            // "OpenCL Flush Unmaps"
    int32_t openCLTrackBypass;            // "OpenCL Track Bypass"
    uint32_t rgbChecker1, rgbChecker2;    // "rgbChecker1", "rgbChecker2"
};

// The program's preferences record (defaults until the settings store is read).
tHVAPPPREFS* AppPrefs_Get();
// Fills a record with the built-in defaults.
void AppPrefs_SetDefaults(tHVAPPPREFS* prefs);
// The defaults of the video rendering preferences (part of AppPrefs_SetDefaults).
void AppPrefs_SetVideoRenderDefaults(tHVAPPPREFS* prefs);
