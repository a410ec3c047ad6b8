// The preferences record: every user preference of the program in one block of fixed size, with one member
// per stored field in the order of the field table (prefs_table.h), and the run-time fields that each run
// starts from their defaults. The live record is g_AppPrefs (prefs.h); the comment of each member gives its
// metric id in the settings store and its display name.
#pragma once
#include <stdint.h>

#define HVAPPPREFS_SIZE 81320
#define HVAPPPREFS_VERSION 409
// Words of the two colour schemes that the colour-set swap keeps beside the active colour fields.
#define HVAPPPREFS_SCHEME_WORDS 155
// Room left after the run-time fields; grows smaller as Parts add run-time fields of their own.
#define HVAPPPREFS_RESERVED 1100

struct tHVAPPPREFS {
    uint32_t recordSize; // always HVAPPPREFS_SIZE; not stored
    uint32_t version;    // 10000; HVAPPPREFS_VERSION
    // Record version and the reset switch.
    int32_t resetAllSettingsOnStartup; // 10066 "Reset all settings on startup"
    // Start-up, recent files, projects folder, outside applications, language.
    uint32_t pref10240; // 10240
    uint32_t pref10241; // 10241
    int32_t pref10242; // 10242
    int32_t runMarker; // 10005
    int32_t hideLogoSplashScreenOnStartup; // 10059 "Hide logo splash screen on startup"
    int32_t currentTipOfTheDay; // 10237 "Current Tip of the Day"
    uint32_t minSplashTimeMs; // 10058 "Min Splash Time (ms)"
    int32_t pref10457; // 10457
    int32_t useMultiMonitorAPIs; // 10053 "Use Multi Monitor API's"
    int32_t useScrollWindowEx; // 10077 "Use ScrollWindowEx"
    int32_t passOnExceptions; // 10057 "Pass on exceptions"
    int32_t alwaysUseWindowsClipboard; // 10231 "Always use windows clipboard"
    int32_t pref10004; // 10004
    uint32_t maximumModalDialogsShownAtAppInit; // 10959 "Maximum Modal Dialogs Shown at App Init"
    wchar_t lastOpenProject[260]; // 10006 "Last open project"
    wchar_t pref10060[260]; // 10060
    wchar_t projectsFolderPath[260]; // 10824 "Projects Folder Path"
    int32_t legacyArvexPathBehavior; // 11023 "Legacy Arvex Path Behavior"
    int32_t lastManageProjectFiles; // 11032 "Last Manage Project Files"
    int32_t forceWinXPDrawBehavior; // 11020 "Force WinXP Draw Behavior"
    int32_t lastNewProjectAudioType; // 11027 "Last new project audio type"
    int32_t lastNewProjectVideoStandard; // 11028 "Last new project video standard"
    int32_t lastNewProjectType; // 11029 "Last new project type"
    wchar_t lastNewProjectTemplateFilename[260]; // 11030 "Last new project template filename"
    wchar_t lastNewProjectMatchMediaFilename[260]; // 11031 "Last new project match media filename"
    int32_t useQuickProjectNameAsSummaryTitle; // 11034 "Use quick project name as summary title"
    wchar_t soundEditor[260]; // 10073 "Sound Editor"
    int32_t openPellorInDirectMode; // 10458 "Open Pellor in Direct Mode"
    int32_t pref10783; // 10783
    int32_t askAboutCaptureApp; // 10817 "Ask about capture app"
    wchar_t videoCaptureApp[260]; // 10410 "Video Capture App"
    wchar_t captureSettingsPath[260]; // 10851 "Capture Settings Path"
    wchar_t renderAsSettingsPath[260]; // 11150 "RenderAs Settings Path"
    wchar_t extCaptorCommandFilePath[260]; // 10960 "Ext. Captor Command File Path"
    int32_t extCaptorUseCommandFileDontDelete; // 10961 "Ext. Captor Use Command File, Don't Delete"
    wchar_t ombrelPath[260]; // 10427 "Ombrel Path"
    int32_t enableRecentFilesMenu; // 10067 "Enable Recent Files Menu"
    int32_t showFullPathsForRecentFiles; // 10068 "Show Full Paths for Recent Files"
    uint32_t maximumRecentFilesInMenu; // 10069 "Maximum Recent Files in Menu"
    wchar_t languageIdentifier[260]; // 10290 "Language Identifier"
    int32_t pref10291; // 10291
    // Skin.
    uint32_t skinID0To9; // 10135 "Skin ID (0 to 9)"
    uint32_t skinOptionFlags; // 10092 "Skin Option Flags"
    // Insert effects and related texts.
    wchar_t insertEffect1[40]; // 10136 "Insert Effect 1"
    wchar_t insertEffect2[40]; // 10137 "Insert Effect 2"
    wchar_t insertEffect3[40]; // 10138 "Insert Effect 3"
    wchar_t insertEffect4[40]; // 10139 "Insert Effect 4"
    wchar_t summaryEngineer[128]; // 10099
    wchar_t summaryTitle[128]; // 10100
    wchar_t summaryArtist[128]; // 10101
    wchar_t summaryCopyright[128]; // 10102
    wchar_t summaryComments[1024]; // 10103
    // Grid, track view drawing, meters.
    uint32_t pref10001; // 10001
    int32_t pref10009; // 10009
    int32_t pref10194; // 10194
    int32_t pref10010; // 10010
    int32_t pref10131; // 10131
    int32_t pref10230; // 10230
    int32_t enableSnapping; // 10188
    int32_t snapToGrid; // 10061
    int32_t quantizeToFrames; // 10504
    int32_t quantizeVideoOnly; // 10967
    int32_t snapToMarkers; // 10189
    int32_t snapToAllEvents; // 10859
    int64_t gridSpacing; // 10062
    int32_t minimumVisibleGrid; // 10192 "Minimum visible grid"
    int32_t drawGridInNonDataArea; // 10985 "Draw Grid in Non-Data Area"
    int32_t snapCursorToGrid; // 10063 "Snap Cursor to grid"
    int32_t newTransitionSemantics; // 10055 "New Transition Semantics"
    int32_t paintTrackviewDirect; // 10007 "Paint Trackview Direct"
    int32_t usePellorLikeWaveforms; // 10096 "Use Pellor-Like Waveforms"
    int32_t cachePeaksOnEvents; // 10153 "Cache Peaks On Events"
    uint32_t meterRefreshRateMs; // 10008 "Meter Refresh Rate (ms)"
    uint32_t cpuMeterThrottleMs; // 10409 "CPU Meter Throttle (ms)"
    int32_t smoothScrollTrackview; // 10235 "Smooth Scroll Trackview"
    int32_t smoothScrollTrimmer; // 10236 "Smooth Scroll Trimmer"
    uint32_t tvDeferKeyDelayMillisec; // 10695 "tvDeferKey delay (millisec)"
    // Metronome (first set of rows).
    int32_t metronomeActive; // 10341 "Metronome Active"
    wchar_t metronomeNormalTick[260]; // 10339 "Metronome Normal Tick"
    wchar_t metronomeAccentTick[260]; // 10340 "Metronome Accent Tick"
    uint32_t metronomeFlags; // 11038 "Metronome Flags"
    int32_t metronomeCountInBars11039; // 11039 "Metronome Count-in bars"
    int8_t metronomeMIDIChannel; // 11040 "Metronome MIDI Channel"
    int8_t metronomeCountInBars11041; // 11041 "Metronome Count-in bars"
    uint8_t metronomeCountInBars11042; // 11042 "Metronome Count-in bars"
    uint8_t metronomeCountInBars11043; // 11043 "Metronome Count-in bars"
    int8_t metronomeCountInBars11044; // 11044 "Metronome Count-in bars"
    // Event, envelope and keyframe colours, time display, project defaults.
    uint32_t eventSatLumNormalMode; // 10026 "Event Sat,Lum (Normal mode)"
    uint32_t eventSatLumEnvMode; // 10027 "Event Sat,Lum (Env mode)"
    uint32_t envelopeSatLumNormalMode; // 10028 "Envelope Sat,Lum (Normal mode)"
    uint32_t envelopeSatLumEnvMode; // 10029 "Envelope Sat,Lum (Env mode)"
    uint32_t emptyTrackColor; // 10043 "Empty Track color"
    uint32_t eventOutlineColor; // 10187 "Event Outline color"
    uint32_t eventSyncLinkOutlineColor; // 11160 "Event Sync Link Outline color"
    uint32_t eventSyncColor; // 10790 "Event Sync Color"
    uint32_t eventSyncTint; // 10791 "Event Sync Tint"
    uint32_t keyframeHoldColor; // 10546 "Keyframe Hold color"
    uint32_t keyframeLinearColor; // 10547 "Keyframe Linear color"
    uint32_t keyframeFastColor; // 10548 "Keyframe Fast color"
    uint32_t keyframeSlowColor; // 10549 "Keyframe Slow color"
    uint32_t keyframeSmoothColor; // 10550 "Keyframe Smooth color"
    uint32_t keyframeSharpColor; // 10689 "Keyframe Sharp color"
    int32_t drawKeyframeGradients; // 10551 "Draw Keyframe Gradients"
    int32_t showSurroundAutomationEnvelopes; // 10653 "Show Surround Automation Envelopes"
    wchar_t fontForTimeDisplay[64]; // 10065 "Font for Time display"
    uint32_t timeTextColorActive; // 10134 "Time Text Color (Active)"
    uint32_t timeBackgroundColorActive; // 10142 "Time Background Color (Active)"
    uint32_t defaultTimeFormat; // 10013 "Default Time Format"
    double defaultTempo; // 10014 "Default Tempo"
    uint32_t defaultTimeSignature; // 10015 "Default Time Signature"
    uint32_t defaultSampleRate; // 10016 "Default Sample Rate"
    double defaultFrameRate; // 10017 "Default Frame Rate"
    int64_t defaultRulerOffset; // 10233 "Default Ruler Offset"
    uint32_t pref10234; // 10234
    int32_t pref10273; // 10273
    int32_t truncateTimeDisplay; // 10283 "Truncate Time Display"
    int32_t timeDisplayLazyPaint; // 10195 "TimeDisplayLazyPaint"
    int32_t timeDisplayPaintOffscreen; // 10196 "TimeDisplayPaintOffscreen"
    int32_t timeDisplayWidthChars; // 10197 "TimeDisplayWidth (chars)"
    // Ripple, envelope follow, window layout values.
    int32_t rippleMarkers; // 10455 "Ripple Markers"
    int32_t lockEnvelopes; // 10375
    uint32_t envelopeFollowType; // 10377 "Envelope Follow Type"
    int32_t autoCrossfades; // 10024
    int32_t audioQuickFades; // 10247
    int64_t audioQuickFadeLength; // 10248
    int64_t envelopeFollowSnapMin; // 10380 "Envelope Follow Snap Min"
    uint32_t pref10056; // 10056
    int32_t pref10078; // 10078
    int32_t pref10507; // 10507
    int32_t pref10088; // 10088
    int32_t pref10345; // 10345
    float pref10346; // 10346
    float pref10443; // 10443
    int32_t pref10083; // 10083
    int32_t pref10084; // 10084
    int32_t pref10085; // 10085
    int32_t pref10086; // 10086
    int32_t pref10087; // 10087
    int32_t frameDockAtTheTop; // 10745 "Frame Dock at the Top"
    int32_t dorvelDragOffset; // 10433 "Dorvel Drag Offset"
    // Regions, dragging, waveform drawing, peaks.
    int32_t pref10022; // 10022
    int32_t drawRegionInformationBorder; // 11166 "Draw Region Information Border"
    uint32_t regionInformationBackgroundOpacity; // 11167 "Region Information Background Opacity"
    int32_t showWaveforms; // 10021
    int32_t dragTransparency; // 10304 "Drag Transparency"
    uint32_t pref10157; // 10157
    uint32_t pref10654; // 10654
    uint32_t pref10344; // 10344
    uint32_t pref10158; // 10158
    uint32_t pref10533; // 10533
    float pref10229; // 10229
    uint32_t pref10226; // 10226
    int32_t hideDaZeziFont; // 10447 "Hide DaZezi Font"
    int32_t drawEventData; // 10052 "Draw Event Data"
    int32_t drawMonoAsStereo; // 10025 "Draw Mono as Stereo"
    int32_t drawStereoAsMono; // 10047 "Draw Stereo as Mono"
    int32_t drawNormalizedWaves; // 10140 "Draw Normalized Waves"
    float pref10141; // 10141
    int32_t build8BitPeakFiles; // 10193 "Build 8-Bit Peak Files"
    int32_t normalPeakRatio; // 10199 "Normal Peak Ratio"
    int32_t superPeakRatio; // 10200 "Super Peak Ratio"
    int32_t defeatGroupTimelock; // 10357 "Defeat Group Timelock"
    int32_t pref10964; // 10964
    int32_t defaultExplorerDragMode; // 10376 "Default Explorer Drag Mode"
    // Video drawing, trimmer, preview playback, transitions.
    int32_t pref10093; // 10093
    int32_t videoDecompressFull; // 10020 "Video Decompress Full"
    int32_t initVideoOnStartup; // 10210 "Init Video on Startup"
    int32_t drawVideoFrames; // 10048 "Draw Video Frames"
    int32_t failedVideoDrawColor; // 10095 "Failed video draw color"
    int32_t drawEndFramesOnly; // 10049 "Draw End Frames Only"
    int32_t drawVideoFrameNums; // 10075 "Draw Video Frame Nums"
    int32_t videoFrameNumFormat; // 10383 "Video Frame Num Format"
    int32_t videoThumbnailsShown; // 10951 "Video Thumbnails Shown"
    int32_t animateVideoFramesInTrimmer; // 10081 "Animate video frames in Trimmer"
    int32_t trimmerSingleFrame; // 10916 "Trimmer Single Frame"
    int32_t drawThumbnailsIn555; // 10076 "Draw thumbnails in 555"
    int32_t defaultCachedThumbnailsPerEvent; // 10079 "Default Cached Thumbnails Per Event"
    int32_t pref10082; // 10082
    int32_t videoPreviewStretch; // 10089 "Video Preview Stretch"
    int32_t pref10090; // 10090
    int32_t pref10132; // 10132
    int32_t fVideoPreviewScaleToFit; // 10841 "fVideoPreviewScaleToFit"
    int32_t pref10984; // 10984
    int32_t playbackFirstSlowCount; // 10998 "Playback: First Slow Count"
    int32_t playbackAdditionalSlowCount; // 10999 "Playback: Additional Slow Count"
    int32_t playbackPostAverageCount; // 11000 "Playback: Post Average Count"
    int32_t playbackPercentSwitchbackThreshold; // 11001 "Playback: Percent Switchback Threshold"
    int32_t playbackAdditionalAfterSwitchback; // 11002 "Playback: Additional After Switchback"
    int32_t pref10133; // 10133
    int64_t ntDefVideoStillLength; // 10155 "ntDefVideoStillLength"
    int32_t videoPreviewLazyPaint; // 10198 "VideoPreviewLazyPaint"
    int32_t fVideoPreviewShowToolbar; // 10201 "fVideoPreviewShowToolbar"
    int32_t pref10154; // 10154
    int32_t pref10156; // 10156
    int32_t pref10978; // 10978
    int32_t enableVideoQuickfade; // 10337 "Enable Video Quickfade"
    int64_t videoQuickfadeSize; // 10338 "Video Quickfade size"
    int64_t defaultTransitionSize; // 10358 "Default Transition Size"
    int32_t defaultTransitionAlignment; // 10359 "Default Transition Alignment"
    int32_t autoOverlapCutConversions; // 10360 "Auto Overlap Cut Conversions"
    wchar_t standardTransition1[260]; // 10364 "Standard Transition 1"
    wchar_t standardTransition2[260]; // 10365 "Standard Transition 2"
    wchar_t standardTransition3[260]; // 10366 "Standard Transition 3"
    wchar_t mruTransition1[260]; // 10367 "MRU Transition 1"
    wchar_t mruTransition2[260]; // 10368 "MRU Transition 2"
    wchar_t mruTransition3[260]; // 10369 "MRU Transition 3"
    wchar_t mruTransition4[260]; // 10370 "MRU Transition 4"
    wchar_t mruTransition5[260]; // 10371 "MRU Transition 5"
    // Rows without display names.
    int32_t pref10204; // 10204
    int32_t pref10205; // 10205
    int32_t pref11128; // 11128
    int32_t pref10206; // 10206
    int32_t pref10207; // 10207
    int32_t pref10208; // 10208
    int32_t pref10209; // 10209
    int32_t pref10214; // 10214
    int32_t pref10215; // 10215
    int32_t pref10216; // 10216
    int32_t pref10217; // 10217
    int32_t pref10218; // 10218
    // File dialogs, import, render folder.
    int32_t vistaFileOpenSaveDialogs; // 11188 "Vista file open/save dialogs"
    int32_t importBinsWhenImportingProjectMedia; // 11221 "Import bins when importing project media"
    int32_t mergeImportedBinsWhenImportingProjectMedia; // 11234 "Merge imported bins when importing project media"
    wchar_t lastOpenFolder[260]; // 10347
    wchar_t pref10957[260]; // 10957
    wchar_t lastInterchangeFolder[260]; // 10958
    int32_t lastOpenFilterIndex; // 10348
    wchar_t pref10249[260]; // 10249
    wchar_t pref10952[260]; // 10952
    wchar_t pref10250[6]; // 10250
    wchar_t pref10955[6]; // 10955
    wchar_t pref10956[6]; // 10956
    wchar_t pref10953[6]; // 10953
    int32_t pref10416; // 10416
    int32_t pref10417; // 10417
    int32_t pref10418; // 10418
    uint32_t openFolderAfterRenderOptions; // 10808 "Open Folder After Render Options"
    int32_t pref11217; // 11217
    int32_t alwaysMatchSettingsToFirstVideo; // 11218 "Always match settings to first video"
    // Templates, trimmer preview, paste repeat, undo.
    uint32_t cMaxTemplateMRUEntries; // 10932 "cMaxTemplateMRUEntries"
    int32_t pref10261; // 10261
    int32_t pref10262; // 10262
    int32_t pref10282; // 10282
    int32_t pref10251; // 10251
    int32_t enableTrimmerVideoPreview; // 10915 "Enable trimmer video preview"
    int32_t useTimeSetEventInVideoRender; // 10259 "Use timeSetEvent In Video Render"
    int32_t videoSeekScrubUpdateInterval; // 10274 "Video SeekScrub Update Interval"
    int32_t pasteRepeatMaximumCount; // 10276 "Paste Repeat Maximum Count"
    int32_t showPostRecordDialog; // 10279 "Show Post Record Dialog"
    int32_t groupFxWithBuses; // 10266 "GroupFxWithBuses"
    int32_t createUndosForFxParameterChanges; // 10284 "Create undos for fx parameter changes"
    // MIDI ports.
    int32_t closePortsOnFocusLoss; // 10603 "Close Ports on Focus Loss"
    int32_t enableMIDIMonitoring; // 10604 "Enable MIDI Monitoring"
    int32_t routeMIDIInputAutomatically; // 11048 "Route MIDI input automatically"
    int32_t allowMultipleAutoRoutes; // 11049 "Allow Multiple Auto Routes"
    // Threading of the mixer.
    int32_t threadSoftSynths; // 11055 "Thread Soft-synths"
    int32_t threadSubBusses; // 11058 "Thread Sub Busses"
    int32_t threadFXBusses; // 11059 "Thread FX Busses"
    int32_t threadMixerUsingMulticore; // 11056 "Thread Mixer using multicore"
    int32_t allowThreadedSoftSynths; // 11057 "Allow Threaded Soft-synths"
    int32_t hogMIDIOutputPorts; // 11060 "Hog MIDI Output ports"
    int32_t hogMIDIInputPorts; // 11046 "Hog MIDI Input ports"
    int32_t multipleDefDrumMapTemplateFiles; // 11061 "Multiple Def DrumMap Template Files"
    // Master bus and default outputs.
    int32_t masterShowPreviewFader; // 10211 "Master Show Preview Fader"
    int32_t masterShowFX; // 10212 "Master Show FX"
    int32_t masterShowMono; // 10213 "Master Show Mono"
    int32_t defaultMasterPort; // 10501 "Default Master Port"
    wchar_t defaultMasterPortLabel[260]; // 10502 "Default Master Port Label"
    int32_t defaultRearSurroundPort; // 10600 "Default Rear Surround Port"
    wchar_t defaultRearSurround[260]; // 10599 "Default Rear Surround"
    int32_t defaultCenterLFEPort; // 10602 "Default Center/LFE Port"
    wchar_t defaultCenterLFE[260]; // 10601 "Default Center/LFE"
    // Recording ports and input monitoring.
    int32_t defaultRecordPort; // 10268 "Default Record Port"
    wchar_t defaultRecordPortLabel[64]; // 10239 "Default Record Port Label"
    int32_t defaultRecordChannel; // 10640 "Default Record Channel"
    int32_t enableRecordInputMonitoring; // 10641 "Enable Record Input Monitoring"
    int32_t busBasedRecordInputMonitoring; // 10652 "Bus-based Record Input Monitoring"
    int32_t recordInputMonitoringMode; // 10642 "Record Input Monitoring Mode"
    int32_t audioTrackDefaultMonitorMode; // 10756 "Audio Track Default Monitor Mode"
    int32_t trackBasedRecordInputMonitoring; // 10651 "Track-based Record Input Monitoring"
    int32_t enableInputMonitoringOnNewTracks; // 10674 "Enable Input Monitoring on New Tracks"
    int32_t boundNoteOffsToLoop; // 11045 "Bound Note Offs to Loop"
    // Recording sources.
    int32_t canRecordFromSubBuses; // 11094 "Can Record from Sub Buses"
    int32_t canRecordFromSoftSynths; // 11095 "Can Record from Soft-Synths"
    // Rows without display names.
    float pref10605; // 10605
    float pref10606; // 10606
    float pref10607; // 10607
    float pref10608; // 10608
    uint32_t pref10609; // 10609
    float pref10610; // 10610
    float pref10611; // 10611
    float pref10612; // 10612
    float pref10613; // 10613
    uint32_t pref10614; // 10614
    // Paste repeat.
    int32_t pasteRepeatEvenSpacing; // 10243 "Paste Repeat Even Spacing"
    int32_t pasteRepeatDefaultFormat; // 10244 "Paste Repeat Default Format"
    int32_t pasteRepeatObjectCount; // 10245 "Paste Repeat Object Count"
    double pasteRepeatDefaultSpacing; // 10246 "Paste Repeat Default Spacing"
    int32_t pref10252; // 10252
    int32_t pref10253; // 10253
    // Optional views and effects.
    wchar_t optView1[40]; // 11062 "OPT View 1"
    wchar_t optView2[40]; // 11063 "OPT View 2"
    wchar_t optView3[40]; // 11064 "OPT View 3"
    wchar_t optView4[40]; // 11065 "OPT View 4"
    wchar_t optFX1[40]; // 11066 "OPT FX 1"
    wchar_t optFX2[40]; // 11067 "OPT FX 2"
    wchar_t optFX3[40]; // 11068 "OPT FX 3"
    // Project display, meters, track heights, visible items.
    int64_t minProjectDisplayLength; // 10074 "Min project display length"
    int64_t playPastEndOfProject; // 10104 "Play past end of project"
    int32_t defaultMeterFloor; // 10070 "Default Meter Floor"
    int32_t meterRange; // 10071 "Meter Range"
    int32_t mixerMeterFloor; // 10285 "MixerMeterFloor"
    uint32_t mixerMeterStyle; // 10286 "MixerMeterStyle"
    int32_t pref10091; // 10091
    int32_t pref10094; // 10094
    uint32_t pref10232[20]; // 10232
    int32_t moveSelectionOnEdit; // 10202 "Move Selection on Edit"
    int32_t defaultAudioTrackHeight; // 10050 "Default Audio Track Height"
    int32_t defaultMIDITrackHeight; // 11106 "Default MIDI Track Height"
    int32_t defaultVideoTrackHeight; // 10423 "Default Video Track Height"
    int32_t minTrackHeightForEnvelopes; // 10051 "Min Track Height for Envelopes"
    uint32_t snapWidthInPixels; // 10149 "Snap Width (in pixels)"
    int32_t defaultHorzZoom; // 10064 "Default horz zoom"
    uint32_t dragScrollRate; // 10203 "DragScroll Rate"
    uint32_t slaveLoopToSelection; // 10159 "Slave Loop to Selection"
    int32_t showMarkers; // 10011 "Show Markers"
    int32_t showRegions; // 10012 "Show Regions"
    int32_t showHiddenEvents; // 10018 "Show Hidden Events"
    int32_t showHiddenTracks; // 10019 "Show Hidden Tracks"
    int32_t showTrackEnvelopes; // 10097 "Show Track Envelopes"
    int32_t showEventEnvelopes; // 10023 "Show Event Envelopes"
    int32_t showASRs; // 10046 "Show ASR's"
    uint32_t showXFadeMode; // 10225 "Show XFade Mode"
    int32_t showSnapMarks; // 10098 "Show Snap Marks"
    int32_t showMediaMarkers; // 10650 "Show Media Markers"
    // Transport and mixer.
    uint32_t transportCreationFlags; // 10527 "Transport Creation Flags"
    uint32_t mixerCreationFlags; // 10528 "Mixer Creation Flags"
    uint32_t mixerAudioCreationFlags; // 10529 "Mixer Audio Creation Flags"
    uint32_t mixerMIDICreationFlags; // 10530 "Mixer MIDI Creation Flags"
    int32_t mixerEnableSurroundMapper; // 10633 "Mixer Enable Surround Mapper"
    int32_t mixerEnableReWireDevices; // 10697 "Mixer Enable ReWire Devices"
    int64_t pref10265; // 10265
    int64_t pref10080; // 10080
    uint32_t mixerCircbufMultiplier; // 10438 "Mixer Circbuf Multiplier"
    int64_t pullerBufferBeforeStart; // 10288 "Puller Buffer Before Start"
    int64_t pref10184; // 10184
    int64_t pref10185; // 10185
    int32_t allowRecordPunchIn; // 10710 "Allow Record Punch-in"
    int32_t createPeakFilesDuringRecord; // 10711 "Create Peak Files during record"
    int32_t realTimePeakBufferSize; // 10712 "Real-time Peak buffer size"
    int32_t realTimePeakBufferFrameSize; // 10713 "Real-time Peak buffer frame size"
    int32_t recordBufferAllocationGranularity; // 10714 "Record buffer allocation granularity"
    int32_t punchInPrePostBuffer; // 10715 "Punch-in Pre/Post buffer"
    uint32_t pref10219; // 10219
    uint32_t pref10221; // 10221
    int32_t mixerDriverModel; // 10459 "Mixer Driver Model"
    wchar_t mixerDriverModelName[260]; // 10460 "Mixer Driver Model Name"
    int32_t useMediaFormatOnCopyExternal; // 10461 "Use media format on Copy External"
    // Recording and media folders.
    int32_t pref10227; // 10227
    int32_t pref10280; // 10280
    int32_t pref10228; // 10228
    int32_t pref10281; // 10281
    int32_t try24BitPackedFirstOnPlay; // 10269 "Try 24 bit Packed first on Play"
    int32_t pref10270; // 10270
    int32_t try24BitPackedFirstOnRec; // 10271 "Try 24 bit Packed first on Rec "
    int32_t playWhileRecordingSRP; // 10272 "Play while Recording (SRP) "
    uint32_t filterBelowSampleRate; // 10289 "Filter below sample Rate"
    int32_t maxNumberOfFXPerGraph; // 10275 "Max number of FX per Graph"
    int32_t pref10277; // 10277
    int32_t pref10278; // 10278
    int32_t recordBufSize; // 10190 "Record Buf Size"
    wchar_t recordPath[260]; // 10191 "Record Path"
    wchar_t vobImportPath[260]; // 10836 "VOB Import Path"
    wchar_t bdBurnImagePath[260]; // 10906 "BD Burn Image Path"
    wchar_t importedMediaPath[260]; // 10930 "Imported Media Path"
    wchar_t capturePath[260]; // 10939 "Capture Path"
    wchar_t cdExtractPath[260]; // 10940 "CD Extract Path"
    wchar_t getMediaPath[260]; // 10942 "Get Media Path"
    wchar_t mediaPath[260]; // 10987 "Media Path"
    wchar_t renderedMediaPath[260]; // 10988 "Rendered Media Path"
    wchar_t photoPathForWIA[260]; // 10989 "Photo Path (for WIA)"
    wchar_t discImagesPathForMakeMovieWizard[260]; // 10990 "Disc Images Path (for Make Movie Wizard)"
    wchar_t vcdBurnImagePath[260]; // 10991 "VCD Burn Image Path"
    wchar_t printToTapeImagePath[260]; // 10992 "Print To Tape Image Path"
    wchar_t pspRenderImagePath[260]; // 10993 "PSP Render Image Path"
    wchar_t multimediaBurnImagePath[260]; // 10994 "Multimedia Burn Image Path"
    wchar_t daoBurnImagePath[260]; // 10995 "DAO Burn Image Path"
    int64_t maxRecordedBytesBeforeWritingRIFF64; // 10186 "Max. recorded bytes before writing RIFF64"
    int32_t allowAnyFXAsTrackInsert; // 10432 "Allow any FX as track insert"
    // MIDI drivers, busses, meters, pan.
    uint32_t pref10150; // 10150
    uint32_t midiDriverType; // 10463 "MIDI Driver Type"
    wchar_t midiDriverTypeName[260]; // 10464 "MIDI Driver Type Name"
    uint32_t midiDefaultSoftsynthType; // 10615 "MIDI Default Softsynth Type"
    wchar_t midiDefaultSoftsynthName[260]; // 10616 "MIDI Default Softsynth Name"
    uint32_t pref10583; // 10583
    uint32_t pref10151; // 10151
    uint32_t pref10152; // 10152
    int32_t allowBusToBusAssignments; // 10450 "Allow Bus to Bus Assignments"
    uint32_t maxLevelOfBusIndirection; // 10576 "Max level of Bus indirection"
    uint32_t pref10109; // 10109
    uint32_t pref10110; // 10110
    uint32_t pref10414; // 10414
    uint32_t pref10111; // 10111
    uint32_t pref10220; // 10220
    uint32_t pref10222; // 10222
    uint32_t pref10112; // 10112
    uint32_t defaultBitDepth; // 10113
    uint32_t pref10114; // 10114
    uint32_t pref10147; // 10147
    uint32_t meterPeakSampleSize; // 10148 "Meter Peak Sample size"
    uint32_t vuMeterType; // 11115 "VU Meter Type"
    int32_t rmsVUMeterMode; // 11116 "RMS VU Meter Mode"
    int32_t pref10223; // 10223
    int32_t pref10224; // 10224
    float defaultPreviewLevel; // 10108 "Default Preview Level"
    int32_t pref10420; // 10420
    int64_t pref10421; // 10421
    int32_t transportUsesPassiveClock; // 10439 "Transport Uses Passive Clock"
    int32_t mixerStreaming; // 10693 "Mixer Streaming"
    int32_t midiAlwaysActive; // 10694 "MIDI Always Active"
    int32_t mixConsoleChannelVisiblityNotLocal; // 10975 "Mix Console Channel Visiblity not local"
    uint32_t defaultTrackPanType; // 10462 "Default Track Pan Type"
    // Metronome.
    int32_t useDefaultTicks; // 10426 "Use default ticks"
    int32_t metronomeBUSID; // 10342 "Metronome BUS ID"
    // MIDI time code input.
    wchar_t mtcInputDeviceName[260]; // 10307 "MTC Input Device Name"
    int32_t mtcInputDevice; // 10645 "MTC Input Device"
    uint32_t mtcInputSMPTEFormat; // 10308 "MTC Input SMPTE Format"
    int64_t mtcInputOffset; // 10309 "MTC Input Offset"
    int64_t mtcInputFrameOffSet; // 10310 "MTC Input FrameOffSet"
    int32_t mtcInputFreeWheel; // 10311 "MTC Input FreeWheel"
    int64_t mtcInputFreeWheelTime; // 10312 "MTC Input FreeWheel Time"
    int64_t mtcInputFreeWheelSlack; // 10313 "MTC Input FreeWheel Slack"
    int32_t mtcInputUseAsMstClk; // 10314 "MTC Input Use as Mst Clk"
    int32_t mtcInputChase; // 10315 "MTC Input Chase"
    int32_t mtcInputAlwaysListen; // 10316 "MTC Input Always Listen"
    int32_t mtcInputIgnoreFFMsgs; // 10317 "MTC Input Ignore FF Msgs"
    int32_t mtcInputQuarterFrameAdjust; // 10532 "MTC Input QuarterFrame adjust"
    uint32_t mtcInputQuarterFrameToLock; // 10531 "MTC Input QuarterFrame to Lock"
    // MIDI time code output.
    wchar_t mtcOutputDeviceName[260]; // 10318 "MTC Output Device Name"
    int32_t mtcOutputDevice; // 10646 "MTC Output Device"
    uint32_t mtcOutputSMPTEFormat; // 10319 "MTC Output SMPTE Format"
    int64_t mtcOutputOffset; // 10320 "MTC Output Offset"
    int32_t mtcOutputUseInternalTimer; // 10321 "MTC Output Use Internal Timer"
    int32_t mtcOutputSendFFMsgs; // 10322 "MTC Output Send FF Msgs"
    int32_t mtcOutputGenOnRec; // 10323 "MTC Output Gen on Rec"
    int32_t mtcOutputAlwaysOpen; // 10324 "MTC Output Always Open"
    uint32_t mtcOutputTimerRes; // 10325 "MTC Output TimerRes"
    uint32_t mtcOutputTimerPer; // 10326 "MTC Output TimerPer"
    // MIDI clock output.
    wchar_t mclkOutputDeviceName[260]; // 10327 "MCLK Output Device Name"
    int32_t mclkOutputDevice; // 10647 "MCLK Output Device"
    uint32_t mclkOutputTempo; // 10328 "MCLK Output Tempo"
    uint32_t mclkOutputStartMsg; // 10329 "MCLK Output Start Msg"
    int32_t mclkOutputStartSPP; // 10330 "MCLK Output Start SPP"
    int32_t mclkOutputSendSPP; // 10331 "MCLK Output Send SPP"
    int32_t mclkOutputAlwaysOpen; // 10332 "MCLK Output Always Open"
    int32_t mclkOutputUseInternalTimer; // 10333 "MCLK Output Use Internal Timer"
    uint32_t mclkOutputTimerRes; // 10334 "MCLK Output TimerRes"
    uint32_t mclkOutputTimerPer; // 10335 "MCLK Output TimerPer"
    int32_t mclkOutputGenOnRec; // 10336 "MCLK Output Gen on Rec"
    // Control surface.
    wchar_t ctrlSurfaceHardware[260]; // 10384 "Ctrl Surface Hardware"
    wchar_t ctrlSurfaceMap[260]; // 10385 "Ctrl Surface Map"
    wchar_t ctrlSurfaceInputDeviceName[260]; // 10386 "Ctrl Surface Input Device Name"
    int32_t ctrlSurfaceInputDevice; // 10387 "Ctrl Surface Input Device"
    wchar_t ctrlSurfaceOutputDeviceName[260]; // 10388 "Ctrl Surface Output Device Name"
    int32_t ctrlSurfaceOutputDevice; // 10389 "Ctrl Surface Output Device"
    // Media reader.
    uint32_t readerMaxOutstandingIOs; // 10254 "Reader Max Outstanding IO's"
    uint32_t readerBufferSizeBytes; // 10255 "Reader buffer size (bytes)"
    uint32_t readerRenderingBufferSizeBytes; // 10738 "Reader rendering buffer size (bytes)"
    uint32_t readerPoolMinSize; // 10267 "Reader pool min  size (bytes)"
    uint32_t readerPoolGrowSizeBytes; // 10256 "Reader pool grow size (bytes)"
    uint32_t readerPoolLimitBytes; // 10257 "Reader pool limit (bytes)"
    uint32_t readerRenderingPoolLimitBytes; // 10739 "Reader rendering pool limit (bytes)"
    int32_t readerDisableOverlappedIO; // 10258 "Reader Disable OverlappedIO"
    // Video defaults, trimmer, event groups, previews, prerender.
    float pref10164; // 10164
    float pref10165; // 10165
    float pref10166; // 10166
    float pref10167; // 10167
    float defVidTrackRed; // 10115 "DefVidTrackRed"
    float defVidTrackGreen; // 10116 "DefVidTrackGreen"
    float defVidTrackBlue; // 10117 "DefVidTrackBlue"
    float defVidTrackAlpha; // 10118 "DefVidTrackAlpha"
    float pref10160; // 10160
    float pref10161; // 10161
    float pref10162; // 10162
    float pref10163; // 10163
    float pref10119; // 10119
    float pref10120; // 10120
    float pref10121; // 10121
    float pref10122; // 10122
    float pref10123; // 10123
    float pref10124; // 10124
    float pref10125; // 10125
    float pref10126; // 10126
    float defVidErrRed; // 10127 "DefVidErrRed"
    float defVidErrGreen; // 10128 "DefVidErrGreen"
    float defVidErrBlue; // 10129 "DefVidErrBlue"
    float defVidErrAlpha; // 10130 "DefVidErrAlpha"
    int32_t pref10182; // 10182
    int32_t pref10183; // 10183
    int32_t defVidRenderWidth; // 10168 "Def Vid Render Width"
    int32_t defVidRenderHeight; // 10169 "Def Vid Render Height"
    int32_t defVidPixelFormat; // 10170
    uint32_t pref10171; // 10171
    int32_t pref10172; // 10172
    int32_t pref10913; // 10913
    double pref10180; // 10180
    double pref10181; // 10181
    int32_t pref10173; // 10173
    int32_t pref10174; // 10174
    int32_t pref10175; // 10175
    int32_t pref10176; // 10176
    int32_t pref10349; // 10349
    int32_t pref10983; // 10983
    int32_t pref10177; // 10177
    int32_t pref10178; // 10178
    uint32_t pref10143; // 10143
    uint32_t pref10146; // 10146
    uint32_t pref10179; // 10179
    int32_t pref10296; // 10296
    double pref10297; // 10297
    int32_t pref10298; // 10298
    int32_t pref10292; // 10292
    int32_t pref10293; // 10293
    double pref10299; // 10299
    double pref10300; // 10300
    int32_t pref10301; // 10301
    int32_t pref10302; // 10302
    int32_t pref10398; // 10398
    int32_t pref10391; // 10391
    wchar_t pref10392[260]; // 10392
    int32_t pref10393; // 10393
    int32_t pref10394; // 10394
    int32_t pref10395; // 10395
    int32_t pref10303; // 10303
    int32_t pref10350; // 10350
    int32_t pref10351; // 10351
    int32_t pref10352; // 10352
    int32_t pref10353; // 10353
    int32_t pref10354; // 10354
    double pref10355; // 10355
    double pref10356; // 10356
    int32_t pref10422; // 10422
    int32_t pref10305; // 10305
    int32_t pref10306; // 10306
    int32_t pref10343; // 10343
    // 10402 "Show trimmer history with filename first, then folder"
    int32_t showTrimmerHistoryWithFilenameFirstThenFolder;
    int32_t trimmerUsesMediaFrameRate; // 10434 "Trimmer Uses Media Frame Rate"
    int32_t trimmerVideoAudioRelativeHeights; // 10451 "Trimmer Video/Audio Relative Heights"
    int32_t trimmerNonDataArea; // 10454 "Trimmer Non-Data Area"
    int32_t eventGroupSelection; // 10452 "Event Group Selection"
    uint32_t defaultEventGroupFlags; // 10453 "Default Event Group Flags"
    int32_t autoCleanPreviewFolder; // 10361 "Auto clean preview folder"
    uint32_t minMBToTriggerPreviewDriveCleanup; // 10362 "Min MB to trigger preview drive cleanup"
    int32_t showQuenmarkVideoPlugInsOnly; // 10363 "Show Quenmark Video Plug-ins Only"
    int32_t saveMarkers; // 10372 "Save Markers"
    uint32_t saveProjectDataInRenders; // 10777 "Save Project Data in Renders"
    int32_t showLaunchDialogForEditSourceProject; // 10778 "Show Launch Dialog for Edit Source Project"
    // 10373 "Show progress in Video Preview window while rendering"
    int32_t showProgressInVideoPreviewWindowWhileRendering;
    uint32_t updatePreviewEveryXFrames; // 10374 "Update Preview Every X Frames"
    int32_t pref10378; // 10378
    wchar_t prerenderFolderPath[260]; // 10379 "Prerender Folder Path"
    int32_t crushDraggedEventsToBottom; // 10381 "Crush Dragged Events To Bottom"
    int32_t crushDraggedEventsToSelected; // 10382 "Crush Dragged Events To Selected"
    int32_t pref10390; // 10390
    // Loop-music import.
    uint32_t zeltoLoadMethod2All0None; // 10396 "Zelto Load Method 2=all 0=none"
    // Burning, track view selection and fades, tab highlight.
    uint32_t pref10468; // 10468
    wchar_t pref10469[80]; // 10469
    wchar_t pref10470[80]; // 10470
    wchar_t pref10471[80]; // 10471
    int32_t pref10472; // 10472
    int32_t pref10473; // 10473
    int32_t pref10474; // 10474
    int32_t pref10656; // 10656
    uint32_t pref10657; // 10657
    int32_t pref10832; // 10832
    uint32_t pref10833; // 10833
    int32_t pref10475; // 10475
    uint32_t pref10476; // 10476
    int32_t testWriteBeforeBurn; // 10477 "Test Write Before Burn"
    uint32_t pref10478; // 10478
    wchar_t pref10479[80]; // 10479
    wchar_t pref10480[80]; // 10480
    wchar_t pref10481[80]; // 10481
    int32_t pref10482; // 10482
    int32_t pref10483; // 10483
    int32_t pref10484; // 10484
    int32_t pref10485; // 10485
    uint32_t pref10486; // 10486
    int32_t pref10487; // 10487
    int32_t pref10488; // 10488
    int32_t pref10666; // 10666
    int32_t pref10667; // 10667
    int32_t pref10668; // 10668
    int32_t pref11112; // 11112
    int32_t trackViewAddNewMediaToEndOfProject; // 11192 "TrackView - Add new media to end of Project"
    int32_t trackViewAutoScrollToShowNewMedia; // 11193 "TrackView - Auto scroll to show new media"
    int32_t trackViewAutoZoomToShowNewMedia; // 11194 "TrackView - Auto zoom to show new media"
    int32_t trackViewDrawEventButtonsHorizontally; // 11195 "TrackView - Draw event buttons horizontally"
    int32_t trackViewAutoArrangeEventButtons; // 11196 "TrackView - Auto arrange event buttons"
    int32_t trackViewDisableDefaultZoom; // 11197 "TrackView - Disable default zoom"
    int32_t trackViewZoomInOnShortEvents; // 11198 "TrackView - ZoomInOnShortEvents"
    int32_t trackViewEnableSelectionOutline; // 11199 "TrackView - Enable selection outline"
    int32_t trackViewShowSelectionAnimAsOutline; // 11200 "TrackView - Show selection anim as outline"
    int32_t trackViewShowSelectionAnimAsFlash; // 11201 "TrackView - Show selection anim as flash"
    int32_t trackViewEnableFadeEnvelopeHandles; // 11210 "TrackView - Enable Fade Envelope Handles"
    int32_t trackViewEnableHotFadeHandles; // 11211 "TrackView - Enable Hot Fade Handles"
    int32_t trackViewEnableSelectionAnim; // 11222 "TrackView - Enable Selection Anim"
    double trackViewRateSelectionOutlineFades; // 11202 "TrackView - rate selection outline fades"
    int32_t trackViewFadeRepeatCount; // 11203 "TrackView - fade repeat count"
    uint32_t trackViewEventSelectionColor; // 11204 "TrackView - Event selection color"
    uint32_t trackViewFadeHandleColor; // 11205 "TrackView - Fade Handle color"
    uint32_t trackViewFadeHandleHotColor; // 11206 "TrackView - Fade Handle Hot color"
    uint32_t trackViewQuickFadeColor; // 11207 "TrackView - Quick fade color"
    uint32_t trackViewFadeLineColor; // 11208 "TrackView - Fade Line color"
    uint32_t trackViewFadeLineSelectedColor; // 11209 "TrackView - Fade Line Selected color"
    int32_t tabCtrlEnableTabHighlightAnimation; // 11212 "TabCtrl - Enable Tab Highlight animation"
    uint32_t tabCtrlTabHighlightAnimColor; // 11213 "TabCtrl - Tab highlight anim color"
    int32_t exportBdmuxDataForDebugging; // 11113 "Export bdmux data for debugging"
    wchar_t exportBdmuxDataPath[260]; // 11114 "Export bdmux Data Path"
    // Media, preview, rendering, print to tape, panes.
    int32_t createAudioProxyFiles; // 10397 "Create Audio Proxy Files"
    int32_t enableInverseTelecine; // 10399 "Enable Inverse Telecine"
    int32_t enableAdvancedMouseWheelSupport; // 10400 "Enable Advanced Mouse Wheel Support"
    int32_t pref10401; // 10401
    int32_t pref10405; // 10405
    int32_t pref10406; // 10406
    int32_t pref10407; // 10407
    int32_t pref10408; // 10408
    int32_t pref10799; // 10799
    int32_t fMultiDevicePreviewPlayback; // 10839 "fMultiDevicePreviewPlayback"
    int32_t pref10917; // 10917
    int32_t ePreviewDisplayOption; // 10840 "ePreviewDisplayOption"
    wchar_t pref10412[40]; // 10412
    wchar_t pref10795[40]; // 10795
    // 10413 "Automatically name regions and markers if not playing"
    int32_t automaticallyNameRegionsAndMarkersIfNotPlaying;
    int32_t pref10424; // 10424
    int32_t refreshNetworkDriveIfAutoRefreshOn; // 10449 "Refresh network drive if auto-refresh on"
    int32_t pref10425; // 10425
    int32_t pref10428; // 10428
    int32_t pref10914; // 10914
    int32_t pref10431; // 10431
    int32_t pref10429; // 10429
    int64_t pref10430; // 10430
    int32_t pref10968; // 10968
    int64_t pref10969; // 10969
    int32_t pref10970; // 10970
    wchar_t pref10415[260]; // 10415
    int32_t enableXAVCRender; // 11245 "Enable XAVC Render"
    int32_t ignoreThirdPartyDVCodecs; // 10435 "Ignore third party DV codecs"
    int32_t useMicrosoftDVCodec; // 10523 "Use Microsoft DV codec"
    int32_t strictlyConformToAVI2Specification; // 10436 "Strictly conform to AVI2 specification"
    int32_t disableMultiProcessorAVIRendering; // 10552 "Disable multi-processor AVI rendering"
    uint32_t videoRenderSeekSwait; // 10437 "Video render seek swait"
    int32_t createProjectFileBackups; // 10440 "Create project file backups (.crp.bak)"
    int32_t pref10441; // 10441
    int32_t pref10442; // 10442
    float defaultTrackVolume; // 10444 "Default Track Volume"
    int32_t enableVideoPreviewCachedDrawing; // 10445 "Enable VideoPreview Cached Drawing"
    int32_t pref10446; // 10446
    int32_t pref10448; // 10448
    int32_t enableAutoSave; // 10465 "Enable AutoSave"
    int32_t enable3DBDBuring; // 11243 "Enable 3D BD Buring"
    int32_t cxTransitionPaneSplitter; // 10466 "cxTransitionPaneSplitter"
    int32_t cxVideoFxPaneSplitter; // 10467 "cxVideoFxPaneSplitter"
    int32_t cxMediaPoolPaneSplitter; // 10665 "cxMediaPoolPaneSplitter"
    int32_t fCreateNewGeneratorInstance; // 10456 "fCreateNewGeneratorInstance"
    uint32_t maxRunLengthOfVideoPreRendersFrames; // 10490 "Max run-length of video pre-renders (frames)"
    int32_t useAlphaBlendForTrackMute; // 10491 "Use AlphaBlend For TrackMute"
    int32_t pref10492; // 10492
    int64_t ntGroupEdgeSlop; // 10493 "ntGroupEdgeSlop"
    int32_t dVPrintFPrintRenderAudioRealtime; // 10860 "DVPrint fPrintRenderAudioRealtime"
    int32_t dVPrintFPrintAudioTone; // 10494 "DVPrint fPrintAudioTone"
    int32_t dVPrintFPrintAddTestPattern; // 10846 "DVPrint fPrintAddTestPattern"
    int32_t dVPrintFPrintAddBlackLeader; // 10847 "DVPrint fPrintAddBlackLeader"
    int32_t dVPrintFPrintAddBlackTrailer; // 10848 "DVPrint fPrintAddBlackTrailer"
    uint32_t dVPrintBcdPrintLeader; // 10495 "DVPrint bcdPrintLeader"
    uint32_t dVPrintBcdPrintLeaderBlack; // 10496 "DVPrint bcdPrintLeaderBlack"
    uint32_t dVPrintBcdPrintTrailerBlack; // 10497 "DVPrint bcdPrintTrailerBlack"
    int32_t dVPrintIxPrintPatternPreset; // 10498 "DVPrint ixPrintPatternPreset"
    int32_t dVPrintIPrintMode; // 10786 "DVPrint iPrintMode"
    int32_t dVPrintIAutoEditPresets; // 10858 "DVPrint iAutoEditPresets"
    double dVPrintDsPrintManualDelay; // 10499 "DVPrint dsPrintManualDelay"
    int32_t dVPrintFBeepDuringCountDown; // 10500 "DVPrint fBeepDuringCountDown"
    int32_t fLimitVariableFramerateToFrames; // 10503 "fLimitVariableFramerateToFrames"
    uint32_t cmbMaxVideoRamBufferByBitness; // 10893 "cmbMaxVideoRamBuffer_ByBitness"
    uint32_t maxVideoRamBufferMB; // 11007 "cmbMaxVideoRamBuffer_64"
    int32_t loadFFPluginsFromAllHives; // 10505 "Load FF plugins from all hives"
    int32_t refreshFileioPluginCache; // 10585 "Refresh fileio plugin cache"
    int32_t doFastFileIdentificationOnly; // 10856 "Do fast file identification only"
    int32_t useWMF9ReaderInPreferenceToWMF8; // 10637 "Use WMF9 reader in preference to WMF8"
    int32_t writeEncodeStatisticsToTextFile; // 10506 "Write encode statistics to text file"
    int32_t writeEncodeLogToTextFile; // 10698 "Write encode log to text file"
    int32_t saveWMF9RenderProfileToTextFile; // 10692 "Save WMF9 render profile to text file"
    int32_t scanEntireMP3FileToDetermineSampleCount; // 10787 "Scan entire MP3 file to determine sample count"
    // 10681 "Ignore fact chunk when opening compressed WAV files"
    int32_t ignoreFactChunkWhenOpeningCompressedWAVFiles;
    int32_t renderLargeWaveFilesAsWave64; // 10403 "Render large Wave files as Wave64"
    int32_t allowWaveRendersUpTo4GB; // 10929 "Allow wave renders up to 4 GB"
    int32_t useSingleThreadedQuenmarkMP4Encoder; // 10837 "Use single-threaded Quenmark MP4 encoder"
    uint32_t bwfImportAutoArrangeSetting; // 10798 "BWF import auto-arrange setting"
    uint32_t bwfImportSortTracks; // 10805 "BWF import sort tracks"
    uint32_t bwfImportPositioning; // 10801 "BWF import positioning"
    int32_t fNewMenus; // 10508 "fNewMenus"
    int32_t eHistogram; // 10509 "eHistogram"
    int32_t fEnableVideoOverlays; // 10510 "fEnableVideoOverlays"
    int32_t fPreviousGrayscale; // 10511 "fPreviousGrayscale"
    int32_t cxGeneratorPaneSplitter; // 10512 "cxGeneratorPaneSplitter"
    uint32_t rgbChecker1; // 10513 "rgbChecker1"
    uint32_t rgbChecker2; // 10514 "rgbChecker2"
    uint32_t msAutoSaveInterval; // 10515 "msAutoSaveInterval"
    int32_t makeMovieTargetDefault; // 10517 "Make Movie Target Default"
    wchar_t makeMoviePlayerInstaller[260]; // 10516 "Make Movie Player Installer"
    int32_t eDefEnvVideoKeyframeType; // 10519 "eDefEnvVideoKeyframeType"
    int32_t eDefEnvVideoMotionType; // 10520 "eDefEnvVideoMotionType"
    int32_t defEnvVideoASRType; // 10521 "eDefEnvVideoASRType"
    int32_t defEnvAudioASRType; // 10522 "eDefEnvAudioASRType"
    // Snapshot.
    int32_t saveSnapshotAsPNG; // 10524 "Save snapshot as PNG"
    wchar_t pref10525[260]; // 10525
    int32_t pref10526; // 10526
    // Scrubbing, selection drawing, scripting, automation, control plug-ins, skins, track motion, tutorials, task pane, music generation, window layouts, track render, MXF.
    int32_t pref10534; // 10534
    int32_t cdAutodetectDrives; // 10535 "CD Autodetect Drives"
    int32_t cdWriteRegionsWhenExtracting; // 10800 "CD Write regions when extracting"
    int32_t enableDynamicVideoCaching; // 10536 "Enable Dynamic Video Caching"
    wchar_t snapshotSavePath[260]; // 10537 "Snapshot Save Path"
    int32_t pref10538; // 10538
    int32_t pref10539; // 10539
    wchar_t pref10540[40]; // 10540
    wchar_t pref10541[40]; // 10541
    wchar_t pref10542[40]; // 10542
    wchar_t pref10543[40]; // 10543
    wchar_t pref10544[40]; // 10544
    uint32_t pref10545; // 10545
    int32_t pref10553; // 10553
    int64_t pref10554; // 10554
    int32_t showRecordGainFader; // 10555 "Show Record Gain fader"
    int32_t linearScrub; // 10556 "Linear Scrub"
    int32_t positionalTimelineScrub; // 10557 "Positional Timeline Scrub"
    int32_t allowCtrlDragScrubOverEvents; // 10574 "Allow Ctrl+drag scrub over events"
    int32_t swapJKLKeys; // 10558 "Swap JKL keys"
    // 10559 "Make spacebar and F12 Play/Pause instead of Play/Stop"
    int32_t makeSpacebarAndF12PlayPauseInsteadOfPlayStop;
    int32_t pref10560; // 10560
    uint32_t lightSelectionAlpha; // 10561 "Light Selection Alpha"
    uint32_t heavySelectionAlpha; // 10562 "Heavy Selection Alpha"
    uint32_t headerSelectionAlpha; // 10565 "Header Selection Alpha"
    uint32_t selectedEventSelectionsIntersectionAlpha; // 10566 "Selected Event Selections Intersection Alpha"
    int32_t blendWaveformsWithSelectionColor; // 10563 "Blend waveforms with selection color"
    int32_t eventSelectionOutlineThickness; // 10564 "Event selection outline thickness"
    int32_t useEventDataInversionToDrawEvents; // 10567 "Use Event Data Inversion to draw events"
    int32_t drawEnvelopeHighlights; // 10568 "Draw Envelope Highlights"
    int32_t closeRenderDialogOnComplete; // 10586 "Close Render Dialog on Complete"
    int32_t pref10569; // 10569
    int32_t disablePopupAnimations; // 10570 "Disable popup animations"
    int32_t memoryNeededByCraleMB; // 10571 "Memory needed by Crale (MB)"
    int32_t memoryNeededByCrale64BitMB; // 11008 "Memory needed by Crale 64-bit (MB)"
    wchar_t videoPlugInPath[260]; // 10572 "Video Plug-In Path"
    int32_t doNotPromptForRecordFilesPath; // 10573 "Do not prompt for Record Files Path"
    wchar_t defaultVideoTemplate[260]; // 10575 "Default VideoTemplate"
    wchar_t pref10577[80]; // 10577
    wchar_t pref10578[80]; // 10578
    wchar_t pref10579[80]; // 10579
    int32_t pref10580; // 10580
    int32_t pref10581; // 10581
    int32_t pref10582; // 10582
    int32_t doNotWarnNonAdministrativeLogin; // 10584 "Do not warn Non-Administrative Login"
    int32_t pref10587; // 10587
    int32_t enableVideoBypassSelection; // 10588 "Enable Video Bypass Selection"
    float videoBypassSelectionX; // 10589 "video Bypass Selection x"
    float videoBypassSelectionY; // 10590 "Video Bypass Selection y"
    float videoBypassSelectionWidth; // 10591 "Video Bypass Selection width"
    float videoBypassSelectionHeight; // 10592 "Video Bypass Selection height"
    int32_t pref10593; // 10593
    int32_t pref10594; // 10594
    int32_t defaultFXParameterAutomationFadeType; // 10638 "Default FX Parameter Automation Fade Type"
    int32_t autoExecutePostEditRipple; // 10595 "Auto-execute Post Edit Ripple"
    uint32_t autoExecutePostEditRippleCommand; // 10596 "Auto-execute Post Edit Ripple Command"
    int32_t pref10597; // 10597
    int32_t useLastVideoTracksEnvelopesForMotionBlur; // 10598 "Use last video track's envelopes for motion blur"
    // 10627 "Don't show warning on disable of parameter in FX Automation Chooser."
    int32_t dontShowWarningOnDisableOfParameterInFXAutomationChooser;
    // 10628 "Don't show warning on removal of automatable plugin in Plug-In Chooser."
    int32_t dontShowWarningOnRemovalOfAutomatablePluginInPlugInChooser;
    int32_t pref10617; // 10617
    uint32_t pref10618; // 10618
    uint32_t pref10622; // 10622
    int32_t fWarnAboutAutomaticMaskFilterBypass; // 10629 "fWarnAboutAutomaticMaskFilterBypass"
    uint32_t engineReadBehindMilliseconds; // 10619 "Engine read behind milliseconds"
    uint32_t engineReadAheadMilliseconds; // 10620 "Engine read ahead milliseconds"
    uint32_t engineRenderingReadAheadMilliseconds; // 10741 "Engine rendering read ahead milliseconds"
    float pref51StereoDownmixFrontRatio; // 10669 "5.1->Stereo Downmix front ratio"
    float pref51StereoDownmixRearRatio; // 10670 "5.1->Stereo Downmix rear ratio"
    float pref51StereoDownmixCenterRatio; // 10671 "5.1->Stereo Downmix center ratio"
    int32_t jpegSaveQuality; // 10630 "JPEG save quality"
    int32_t auxilaryVideoSource; // 10631 "Auxilary Video Source"
    int32_t busTrackRulerHeight; // 10626 "Bus Track Ruler Height"
    int32_t audioBusTrackRulerVisible; // 10632 "Audio Bus Track Ruler Visible"
    int32_t videoBusTrackRulerVisible; // 10672 "Video Bus Track Ruler Visible"
    float maximumScrubSpeed; // 10634 "Maximum Scrub speed"
    float audioPlaybackSpeedUpperBound; // 10635 "Audio playback speed upper bound"
    float audioPlaybackSpeedLowerBound; // 10636 "Audio playback speed lower bound"
    float transportRewindRate; // 10735 "Transport Rewind Rate"
    float transportFastForwardRate; // 10736 "Transport Fast Forward Rate"
    int32_t dimMixerOutput; // 10658 "Dim Mixer Output"
    int32_t dimAttenuation; // 10659 "Dim Attenuation"
    uint32_t craleCOMVersion; // 10660 "Crale COM Version"
    wchar_t pref10661[260]; // 10661
    wchar_t scriptMenuPath[260]; // 10748 "Script Menu Path"
    uint32_t scriptEditOptionFlags; // 10779 "Script Edit Option Flags"
    int32_t heightOfScriptOutput; // 10831 "Height of Script Output"
    uint32_t defaultEnvelopeColors[40]; // 10639 "Default envelope colors"
    int32_t showUnquantizedEventStart; // 10643 "Show Unquantized event start"
    int32_t showUnquantizedEventEnd; // 10644 "Show Unquantized event end"
    int32_t buildPeaksForVisibleEventsOnly; // 10648 "Build peaks for visible events only"
    int64_t pref10655; // 10655
    int32_t jklShuttleSpeed; // 10662 "JKL / shuttle speed"
    float maxMotionBlurDuration; // 10663 "Max Motion Blur duration"
    int32_t maxSupersamples; // 10664 "Max Supersamples"
    int32_t emptyClipboardOnClose; // 10673 "Empty Clipboard when closing projects"
    int32_t useEventCenterRippleMethodForMetaData; // 10675 "Use Event Center Ripple Method for Meta-Data"
    int32_t enableJoystickSupport; // 10676 "Enable joystick support"
    int32_t enableWindowsThemeSupport; // 10706 "Enable Windows Theme support"
    int32_t saveEvenNOPERSISTKeyBindings; // 10707 "Save even NOPERSIST key bindings"
    wchar_t keyboardMappingFolder[260]; // 10708 "Keyboard Mapping Folder"
    wchar_t currentKeyboardMappingFile[260]; // 10709 "Current Keyboard Mapping File"
    int32_t useThreadedRenderingMixer; // 10677 "Use Threaded Rendering Mixer"
    int32_t useHighPriorityRenderingThread; // 10678 "Use High Priority Rendering Thread"
    uint32_t mixerRenderBufSizeMs; // 10679 "Mixer Render buf size (ms)"
    uint32_t mixerRenderCircBufMultiplier; // 10680 "Mixer Render CircBuf Multiplier"
    // 10682 "Timeslice for trackview updates during record (in ms)"
    int32_t timesliceForTrackviewUpdatesDuringRecordInMs;
    // 10683 "Minimum time between screen updates for record data (in ms)"
    int32_t minimumTimeBetweenScreenUpdatesForRecordDataInMs;
    float timestretchQuality; // 10684 "Timestretch Quality"
    int32_t defaultTimestretchMethod; // 11014 "Default Timestretch Method"
    int32_t defaultTimestretchMode1; // 10624 "Default Timestretch Mode 1"
    int32_t defaultTimestretchMode2; // 11015 "Default Timestretch Mode 2"
    int32_t alwaysWaitForDiskReads; // 10686 "Always wait for Disk Reads"
    int32_t allowInverseTelecineOfAVIDV; // 10685 "Allow inverse telecine of AVI/DV"
    int32_t prerollCountForExternalVideoPlayback; // 10687 "Preroll count for external video playback"
    int32_t pulldownModeForExternalMonitor; // 10688 "Pulldown Mode for External Monitor"
    int32_t pauseScrub0Off1Dig2Analog; // 10690 "Pause scrub (0=off 1=dig 2=analog)"
    int32_t pauseScrubMaxPlayMS; // 10797 "Pause scrub max play (mS)"
    int32_t scrubMaxRateDivisor; // 10802 "Scrub max rate divisor"
    double maxPlayheadScrubRate; // 10811 "Max playhead scrub rate"
    int32_t pref10691; // 10691
    int32_t applyGammaCorrectionIn3DRasterizer; // 10696 "Apply gamma correction in 3D rasterizer"
    int32_t aShowAutomationCtrls; // 10757 "A: Show automation ctrls"
    int32_t aAutomationWriting; // 10699 "A: Automation writing (0=touch 1=latch)"
    int32_t aAutomationAdjustment; // 10700 "A: Automation adjustment (0=level 1=trim)"
    int32_t aAutomationState; // 10737 "A: Automation state (0=off 1=read 2=write)"
    int32_t vShowAutomationCtrls; // 10758 "V: Show automation ctrls"
    int32_t vAutomationWriting; // 10759 "V: Automation writing (0=touch 1=latch)"
    int32_t vAutomationAdjustment; // 10760 "V: Automation adjustment (0=level 1=trim)"
    int32_t vAutomationState; // 10761 "V: Automation state (0=off 1=read 2=write)"
    int32_t automationFadeInTimeMs; // 10701 "Automation fade in time (ms)"
    int32_t automationFadeOutTimeMs; // 10702 "Automation fade out time (ms)"
    int32_t automationHoldThresholdMs; // 10705 "Automation hold threshold (ms)"
    int32_t automationNonTouchReleaseMs; // 10703 "Automation non-touch release (ms)"
    int32_t automationRecordRateLimitingMs; // 10704 "Automation record rate limiting (ms)"
    int32_t thinningGapThresholdMs; // 10749 "Thinning gap threshold (ms)"
    int32_t automationGUIUpdatePeriodMs; // 10754 "Automation GUI update period (ms)"
    int32_t pref10716; // 10716
    int32_t pref10717; // 10717
    int32_t pref10764; // 10764
    int32_t pref10753; // 10753
    int32_t numberOfControlPlugInsAllowed; // 10718 "Number of Control Plug-ins allowed"
    int32_t externalControlActiveOnStartup; // 10742 "External Control Active on Startup"
    int32_t throttleExternalControlScrub; // 10762 "Throttle External Control Scrub"
    int32_t externalControlScrubSampleDelta; // 10763 "External Control Scrub sample delta"
    wchar_t controlPlugIn1[40]; // 10719 "Control Plug-in 1"
    wchar_t controlPlugIn2[40]; // 10720 "Control Plug-in 2"
    wchar_t controlPlugIn3[40]; // 10721 "Control Plug-in 3"
    wchar_t controlPlugIn4[40]; // 10722 "Control Plug-in 4"
    wchar_t controlPlugIn5[40]; // 10723 "Control Plug-in 5"
    wchar_t controlPlugIn6[40]; // 10724 "Control Plug-in 6"
    float controlSurfacePeakFloor; // 10747 "Control Surface Peak Floor"
    int32_t pref10725; // 10725
    int32_t pref10726; // 10726
    int32_t pref10727; // 10727
    uint32_t pref10728; // 10728
    int32_t pref10729; // 10729
    int32_t pref10730; // 10730
    int32_t allowMultipleAudioReadsPerStream; // 10731 "Allow multiple audio reads per stream"
    int32_t audioPrerollDelayMS; // 10732 "Audio preroll delay (mS)"
    int32_t audioPrerollStrobeMS; // 10733 "Audio preroll strobe (mS)"
    int32_t useThreadedReadScheduling; // 10734 "Use threaded read scheduling"
    int64_t audioMuteEnvelopeQuickfadeNanos; // 10746 "Audio Mute Envelope Quickfade (nanos)"
    int32_t pref10740; // 10740
    int32_t fUnloadExtPreviewDeviceOnLossOfFocus; // 10743 "fUnloadExtPreviewDeviceOnLossOfFocus"
    double defaultFieldOfView; // 10744 "Default Field of View"
    float uiBlendLevel; // 10750 "UI Blend Level"
    float uiSaturationLevel; // 10751 "UI Saturation Level"
    int32_t useCraleColorScheme; // 10972 "Use Crale Color Scheme"
    int32_t colorizeMenusIfCraleColorSchemeEnabled; // 10996 "Colorize Menus if Crale Color Scheme Enabled"
    int32_t useCraleColorsGlyphsForStandardColors; // 11012 "Use Crale Colors Glyphs for Standard Colors"
    int32_t reloadSkinsIconsOnly; // 10965 "Reload Skins (Icons Only)"
    int32_t useSkinsFile; // 10976 "Use Skins File"
    wchar_t skinsFilename[260]; // 10977 "Skins Filename"
    wchar_t skinsFileSectionIcons[260]; // 10966 "Skins File Section (Icons)"
    wchar_t skinsFileSectionColors[260]; // 10973 "Skins File Section (Colors)"
    int32_t skinDialogsForCraleColors; // 11021 "Skin Dialogs for Crale Colors"
    int32_t skinToolbarsForCraleColors; // 11013 "Skin Toolbars for Crale Colors"
    int32_t skinTooltipsForCraleColors; // 11022 "Skin Tooltips for Crale Colors"
    int32_t skinMetersForCraleColors; // 11140 "Skin Meters for Crale Colors"
    uint32_t toolbarSkinStyleForCraleColors; // 11142 "Toolbar Skin Style for Crale Colors"
    // 10979 "Draw Trackview Scrollbars from Bitmaps if Crale Colors"
    int32_t drawTrackviewScrollbarsFromBitmapsIfCraleColors;
    // 10997 "Draw Trackview Scrollbars from Bitmaps if Standard Colors"
    int32_t drawTrackviewScrollbarsFromBitmapsIfStandardColors;
    uint32_t uiTrackColors[8]; // 10752 "UI Track colors"
    int32_t pref10755; // 10755
    uint32_t trackMotionPropertyControlState; // 10765 "Track Motion Property Control State"
    int32_t trackMotionPropertyPaneWidth; // 10766 "Track Motion Property Pane Width"
    int32_t trackMotionKeyframePaneHeight; // 10767 "Track Motion Keyframe Pane Height"
    int32_t trackMotion3DLayoutPreset; // 10768 "Track Motion 3D Layout preset"
    // 10769 "Skip Composite Model Conversion When Loading Older Projects"
    int32_t skipCompositeModelConversionWhenLoadingOlderProjects;
    int32_t warnAboutDataLossWhenEntering3DMode; // 10770 "Warn About Data Loss When Entering 3D Mode"
    int32_t warnAboutDataLossWhenEntering2DMode; // 10771 "Warn About Data Loss When Entering 2D Mode"
    uint32_t trackMotionEditStateFlags; // 10772 "Track Motion Edit State Flags"
    int32_t trackMotionGrids; // 10773 "Track Motion Grids"
    int32_t trackMotionRotationSnapDegrees; // 10774 "Track Motion Rotation Snap Degrees"
    int32_t maxTrackCacheElementsFor3DRendering; // 10775 "Max Track Cache Elements for 3D Rendering"
    int32_t ramCacheInsertionThresholdPercent; // 10776 "RAM Cache Insertion Threshold (percent)"
    int32_t importAudioAtProjectTempo; // 10780 "Import audio at project tempo"
    float trackMotionDefaultSmoothness; // 10781 "Track Motion Default Smoothness"
    int32_t maximumNestingDepth; // 10782 "Maximum Nesting Depth"
    int32_t explorerDoubleClickToLoadCrpAsMedia; // 10810 "Explorer Double Click To Load Crp As Media"
    int32_t pref10784; // 10784
    int32_t pref10785; // 10785
    int32_t enableVideoRenderProfileMode; // 10788 "Enable Video Render Profile Mode"
    int32_t useVideoReaderThread; // 10789 "Use Video Reader Thread"
    int32_t maximumVideoRenderThreads; // 10792 "Maximum Video Render Threads"
    int32_t maximumVideoRenderThreads64Bit; // 11009 "Maximum Video Render Threads (64-bit)"
    int32_t minimumVideoRenderThreads; // 10793 "Minimum Video Render Threads"
    int32_t disableMultiCoreRendering; // 10794 "Disable multi-core rendering"
    int32_t supportTemplateSpecificFileExtensions; // 10897 "Support template-specific file extensions"
    int32_t disableDecompressInPlace; // 10803 "Disable Decompress In Place"
    int32_t useCompatibleMethodToReadDiscCapacity; // 10804 "Use compatible method to read disc capacity"
    int32_t enableMultiCoreRenderingForPlayback; // 10806 "Enable multi-core rendering for playback"
    int32_t lastUsedPublishBrowseFilter; // 10807 "Last used publish browse filter"
    int32_t pref10809; // 10809
    int32_t pref10890; // 10890
    int32_t pref10877; // 10877
    int32_t hDVPrintIHDVPrintMode; // 10812 "HDVPrint iHDVPrintMode"
    wchar_t hDVPrintSzHDVPrintRenderFile[260]; // 10813 "HDVPrint szHDVPrintRenderFile"
    int32_t hDVPrintFHDVUseExistingFile; // 10814 "HDVPrint fHDVUseExistingFile"
    int32_t hDVPrintFHDVPrintDeleteRenderFile; // 10816 "HDVPrint fHDVPrintDeleteRenderFile"
    uint32_t hDVPrintIxHDVPrintTemplate; // 10815 "HDVPrint ixHDVPrintTemplate"
    uint32_t ramPreviewLimitMB; // 10829 "RAM Preview Limit (MB)"
    uint32_t ramPreviewLimit64MB; // 11010 "RAM Preview Limit (64-bit) (MB)"
    int32_t showTutorHTMLFilenames; // 10818 "Show Tutor HTML Filenames"
    int32_t tutorUseAlphaArrow; // 10819 "Tutor Use Alpha Arrow"
    int32_t tutorUseAlphaRect; // 10820 "Tutor Use Alpha Rect"
    int32_t minUsableXFrameSize; // 10821 "Min Usable X Frame Size"
    int32_t minUsableYFrameSize; // 10002 "Min Usable Y Frame Size"
    int32_t showGettingStartedTutor; // 10823 "Show Getting Started Tutor"
    int32_t showWelcomeScreenOnStartup; // 11026 "Show Welcome Screen On Startup"
    int32_t flyoutPanePinned; // 11143 "Flyout Pane Pinned"
    int32_t closeFlyoutPaneOnLossOfFocus; // 11144 "Close Flyout Pane On Loss of Focus"
    int32_t animateFlyoutPane; // 11145 "Animate Flyout Pane"
    uint32_t flyoutPaneAlpha; // 11146 "Flyout Pane Alpha"
    uint32_t showFlyoutPaneAnimationTime; // 11147 "Show Flyout Pane Animation Time"
    uint32_t hideFlyoutPaneAnimationTime; // 11148 "Hide Flyout Pane Animation Time"
    int32_t flyoutPaneShown; // 11149 "Flyout Pane Shown"
    int32_t useManagedTaskPane; // 11151 "Use Managed Task Pane"
    uint32_t flyoutPaneMaxWidth; // 11152 "Flyout Pane Max Width"
    wchar_t removableDriveForQUENMARKMedia[260]; // 10825 "Removable Drive for QUENMARK media"
    int32_t pref10826; // 10826
    int32_t shutdownMelvanePlugInAfterEachUse; // 10830 "Shutdown Melvane Plug-In After Each Use"
    int32_t pref10834; // 10834
    int32_t showDockTabsAbovePanes; // 10835 "Show Dock Tabs Above Panes"
    wchar_t generatedMusicPath[260]; // 10941 "Generated Music Path"
    wchar_t renderPath[260]; // 10943 "Render Path"
    wchar_t mixToNewTrackPath[260]; // 10944 "Mix to New Track Path"
    wchar_t newTakesPath[260]; // 10945 "New Takes Path"
    int32_t copyGeneratedMusicToProjectFolder; // 10946 "Copy Generated Music to Project Folder"
    int32_t enableEnvelopePainting; // 10838 "Enable Envelope Painting"
    int32_t showMediaMarkerLabels; // 10842 "Show Media Marker Labels"
    int32_t useCurrentAudioDeviceInMelvanePlugIn; // 10843 "Use Current Audio Device in Melvane Plug-In"
    int32_t pref10844; // 10844
    int32_t createUniqueFilenamesInMelvanePlugIn; // 10845 "Create Unique Filenames in Melvane Plug-In"
    int32_t pref10887; // 10887
    int32_t pref11018; // 11018
    int32_t groupMultichannelStereoPairs; // 10849 "Group Multichannel Stereo Pairs"
    int32_t setPanForNewTracksFromMultichannel; // 10850 "Set Pan for New Tracks from Multichannel"
    int32_t enableMultiStreamRender; // 10852 "Enable Multi Stream Render"
    wchar_t melvanePlugInUIDLLFilePath[260]; // 10853 "Melvane Plug-In UI DLL File Path"
    int32_t refreshExplorerOnMediaChange; // 10854 "Refresh Explorer on Media Change"
    int32_t readerThreadMax; // 10855 "Reader thread Max"
    int32_t graceNoteTestSubmitMode; // 10857 "GraceNote Test Submit Mode"
    int32_t pref10861; // 10861
    int32_t pref10862; // 10862
    int32_t lastWindowLayout; // 10863 "Last Window Layout"
    wchar_t lastSaveLayoutAsDir[260]; // 10864 "Last Save Layout As Dir"
    wchar_t lastOrganizeLayoutsDir[260]; // 10865 "Last Organize Layouts Dir"
    wchar_t windowLayoutPath0[260]; // 10866 "Window Layout Path 0"
    wchar_t windowLayoutPath1[260]; // 10867 "Window Layout Path 1"
    wchar_t windowLayoutPath2[260]; // 10868 "Window Layout Path 2"
    wchar_t windowLayoutPath3[260]; // 10869 "Window Layout Path 3"
    wchar_t windowLayoutPath4[260]; // 10870 "Window Layout Path 4"
    wchar_t windowLayoutPath5[260]; // 10871 "Window Layout Path 5"
    wchar_t windowLayoutPath6[260]; // 10872 "Window Layout Path 6"
    wchar_t windowLayoutPath7[260]; // 10873 "Window Layout Path 7"
    wchar_t windowLayoutPath8[260]; // 10874 "Window Layout Path 8"
    wchar_t windowLayoutPath9[260]; // 10875 "Window Layout Path 9"
    uint32_t defaultSnapColors[12]; // 10876 "Default snap colors"
    int32_t copyTrimAudioWVideo; // 10878 "Copy Trim Audio w/ Video"
    int32_t regenerateMusicAsNewTakes; // 10879 "Regenerate Music As New Takes"
    int32_t maximumTrackBufferSize; // 10625 "Maximum Track Buffer Size"
    uint32_t trackBufferInitialSize; // 10621 "Track Buffer Initial Size"
    int32_t trackrenderBufferSamples; // 10880 "Trackrender buffer (samples)"
    int32_t trackrenderChunkSizeSamples; // 10881 "Trackrender chunk size (samples)"
    int32_t trackrenderPrebufferSamples; // 10882 "Trackrender prebuffer (samples)"
    int32_t trackrenderThreadDelta; // 10883 "Trackrender thread delta"
    int32_t pref10649; // 10649
    int32_t preFaderSendsListenToMute; // 10919 "Pre-Fader sends listen to mute"
    int32_t fResetFPUParanoia; // 10518 "fResetFPUParanoia"
    int32_t trackrenderThreadEnable; // 10884 "Trackrender thread enable"
    int64_t trackRenderBufferingLatency; // 10287 "Track Render Buffering/Latency"
    int32_t pref11244; // 11244
    // 10885 "Boost track buffer thread priority (requires restart)"
    int32_t boostTrackBufferThreadPriorityRequiresRestart;
    int32_t setTrackRenderThreadAffinity; // 11019 "Set track render thread affinity"
    int32_t normalizeAudioDownmixLevels; // 10891 "Normalize Audio Downmix levels"
    int32_t recordFilesAsBroadcastWave; // 11035 "Record files as broadcast wave"
    wchar_t defaultBroadcastWaveDescription[257]; // 11036 "Default broadcast wave description"
    wchar_t defaultBroadcastWaveOriginator[33]; // 11037 "Default broadcast wave originator"
    float panCropDefaultSmoothness; // 10886 "Pan/Crop Default Smoothness"
    int32_t enableXDCAMExplorer; // 10888 "Enable XDCAM Explorer"
    int32_t maxTotalCacheElementsFor3DRendering; // 10889 "Max Total Cache Elements for 3D Rendering"
    int32_t useNewEventDeleteRippleLogic; // 10892 "Use new event delete ripple logic"
    int32_t autocalculateVideoMemory; // 10894 "Autocalculate Video Memory"
    int32_t autocalculateVideoMemory64Bit; // 10895 "Autocalculate Video Memory (64-bit)"
    int32_t supportKeyboardZoomSlider; // 10896 "Support keyboard zoom slider"
    int32_t multicamMaxTiling; // 10898 "Multicam max tiling"
    int32_t multicamIndicatorWidthDivisor; // 10899 "Multicam indicator width divisor"
    uint32_t multicamVideoColor; // 10900 "Multicam video color"
    uint32_t multicamAudioColor; // 10901 "Multicam audio color"
    int32_t pref10903; // 10903
    int32_t pref10904; // 10904
    int32_t pref10905; // 10905
    int32_t pref11126; // 11126
    int32_t pref10902; // 10902
    uint32_t pref10907; // 10907
    uint32_t lastVideoRenedererUsedBySMBDDialog; // 10908 "Last Video renederer used by SMBD dialog"
    uint32_t lastVideoTemplateUsedBySMBDDialog; // 10909 "Last Video template used by SMBD dialog"
    uint32_t lastAudioRenedererUsedBySMBDDialog; // 10910 "Last Audio renederer used by SMBD dialog"
    uint32_t lastAudioTemplateUsedBySMBDDialog; // 10911 "Last Audio template used by SMBD dialog"
    uint32_t lastBluRayOperation; // 10918 "Last Blu-ray operation"
    int32_t enableYUVIO; // 10920 "Enable YUV IO"
    int32_t pref10921; // 10921
    int32_t thumbnailPlaybackThrottleMS; // 10922 "Thumbnail Playback Throttle (mS)"
    int32_t checkForMediaDataWhileBurnBDDisc; // 10923 "Check for media data while burn BD disc"
    // 10924 "Erase intermediate media files while muxing BD image"
    int32_t eraseIntermediateMediaFilesWhileMuxingBDImage;
    int32_t pref10935; // 10935
    int32_t pref10949; // 10949
    int32_t pref10950; // 10950
    int32_t pref10982; // 10982
    int32_t pref10948; // 10948
    wchar_t publishToYouTubePreferencesPath[260]; // 10947 "Publish to YouTube Preferences Path"
    int32_t use601709DiscriminationWithCFHD; // 10962 "Use 601/709 discrimination with CFHD"
    int32_t usePreviewSizeDecodingWithCFHD; // 10963 "Use preview-size decoding with CFHD"
    // Test values and limits.
    int32_t testPreference1; // 10925 "test preference 1"
    int32_t testPreference2; // 10926 "test preference 2"
    int32_t testPreference3; // 10927 "test preference 3"
    int32_t testPreference4; // 10928 "test preference 4"
    int32_t maxForMaximumVideoRenderThreads; // 10931 "Max For Maximum Video Render Threads"
    int32_t maxForMaximumVideoRenderThreads64Bit; // 11011 "Max For Maximum Video Render Threads (64-bit)"
    uint32_t maxNumberOfOpenedWMStreamsBeforeThrottling; // 10933 "Max number of opened WM streams before throttling"
    // 10934 "Max number of opened MPEG streams before throttling"
    uint32_t maxNumberOfOpenedMPEGStreamsBeforeThrottling;
    uint32_t tileWidth; // 10936 "Tile Width"
    uint32_t tileHeight; // 10937 "Tile Height"
    int32_t videoCacheMaxExpected; // 10938 "Video Cache max expected"
    int32_t enableSynchronizationDetection; // 10971 "Enable Synchronization Detection"
    int32_t enableDeviceExplorer; // 10974 "Enable Device Explorer"
    uint32_t userColorSetStandard[62]; // 11016 "User color set (standard)"
    uint32_t userColorSetCustom[62]; // 11017 "User color set (custom)"
    int32_t enableCrashTestDummy; // 11003 "Enable Crash Test Dummy"
    uint32_t mxfCapturePerformanceMode; // 11006 "MXF Capture Performance Mode"
    uint32_t mxfCaptureQualityIMX; // 11004 "MXF Capture Quality (IMX)"
    uint32_t mxfCaptureQualityHD422; // 11005 "MXF Capture Quality (HD422)"
    wchar_t slideshowCreatorPreferencesPath[260]; // 11024 "Slideshow Creator Preferences Path"
    wchar_t lastSlideshowAddPicturesDir[260]; // 11025 "Last Slideshow Add Pictures Dir"
    int32_t reduceInterlaceFlickerOnSlideshowEvents; // 11033 "Reduce interlace flicker on slideshow events"
    // MIDI editing.
    uint32_t midiEnvelopResolution; // 11047 "MIDI Envelop Resolution"
    uint32_t midiLaneEditThresholdSize; // 11069 "MIDI Lane Edit Threshold Size"
    int32_t enableMIDIEditMode; // 11070 "Enable MIDI Edit Mode"
    int32_t maximizeMIDITrackOnEditMode; // 11071 "Maximize MIDI Track on Edit Mode"
    int32_t drawMIDILanesOnTrack; // 11072 "Draw MIDI lanes on track"
    int32_t drawGridLinesOnEditableMIDITrack; // 11073 "Draw Grid Lines on Editable MIDI track"
    int32_t allowMultipleEventEdgeEditing; // 11074 "Allow Multiple Event Edge Editing"
    int32_t showMIDINoteOnVelocityStemsInEditMode; // 11075 "Show MIDI Note-On Velocity Stems in Edit Mode"
    int32_t showMIDINoteOffVelocityStemsInEditMode; // 11076 "Show MIDI Note-Off Velocity Stems in Edit Mode"
    uint32_t midiVelocityStemHeadSize; // 11077 "MIDI Velocity Stem Head Size"
    int32_t drawKeyboardWithColor; // 11078 "Draw Keyboard with Color"
    int32_t displayMIDINoteNumberInsteadOfName; // 11079 "Display MIDI note number instead of name"
    int32_t showMIDINoteLengthsInDrumGridMode; // 11080 "Show MIDI Note Lengths in Drum Grid Mode"
    int32_t playMIDINotesWhenEditingDuringPlayback; // 11081 "Play MIDI Notes When Editing During Playback"
    uint32_t midiNoteEventDrawStyle; // 11082 "MIDI Note Event Draw Style"
    // Track freeze.
    int32_t allowMIDITrackFreeze; // 11083 "Allow MIDI Track Freeze"
    int8_t trackFreezeFrameOverlayAlpha; // 11084 "Track Freeze Frame Overlay Alpha"
    uint32_t trackFreezeBaseColor; // 11085 "Track Freeze Base Color"
    double trackFreezeDesaturation; // 11086 "Track Freeze Desaturation"
    // Tempo and key.
    int32_t minDefaultTempo; // 11091
    int32_t maxDefaultTempo; // 11092
    int32_t defaultProjectKey; // 11093 "Default Project Key"
    int32_t tempoRampResolution; // 11088
    int32_t hideTempoMarkerStems; // 11090 "Hide tempo marker stems"
    int32_t showGeneratedTempoMarkers; // 11089 "Show generated tempo markers"
    // VST.
    uint32_t vstGrovelTimeOut; // 11087 "VST Grovel Time Out"
    // Track meters.
    int32_t pref11096; // 11096
    int32_t pref11097; // 11097
    int32_t showTrackFaderTicks; // 11098 "Show track fader ticks"
    int32_t trackInputMeterFloor; // 11099 "Track Input Meter Floor"
    uint32_t trackInputMeterStyle; // 11100 "Track Input Meter Style"
    int32_t trackOutputMeterFloor; // 11101 "Track Output Meter Floor"
    uint32_t trackOutputMeterStyle; // 11102 "Track Output Meter Style"
    int32_t midiPeakVelCurve; // 11105 "MIDI Peak Vel Curve"
    int32_t midiPeakFloor; // 11103 "MIDI Peak Floor"
    // Track headers, grouping, OpenCL, tooltips, media pool tags, proxies, colour management, runtime.
    int32_t busTracksMixedWithAudioMidiTracks; // 11107 "Bus Tracks mixed with audio/midi tracks"
    int32_t useCommonTrackHeaderDrawingCode; // 11108 "Use common track header drawing code"
    int32_t useCommonBusTrackHeaderDrawingCode; // 11127 "Use common bus track header drawing code"
    int32_t eventHeightWhenDrawnInGroupHeader; // 11130 "Event height when drawn in group header"
    uint32_t groupHeaderModeForDrawingEvents; // 11129 "Group header mode for drawing events"
    uint32_t groupHeaderHeightForDrawing; // 11131 "Group header height for drawing"
    uint32_t desiredGroupHeaderHeightForDrawing; // 11132 "Desired group header height for drawing"
    uint32_t widthOfGroupingLane; // 11133 "Width of grouping lane"
    int32_t pref11109; // 11109
    int32_t useTogglePlayToolbarButtonInTrimmer; // 11110 "Use toggle play toolbar button in Trimmer"
    wchar_t lastCommandType[1000]; // 11117 "Last Command Type"
    int32_t showTransportInPreviewWindow; // 11111 "Show Transport in Preview Window"
    uint32_t pref11120; // 11120
    uint32_t pref11121[96]; // 11121
    uint32_t pref11122; // 11122
    uint32_t pref11123[96]; // 11123
    uint32_t pref11124; // 11124
    uint32_t pref11125[96]; // 11125
    wchar_t ofxDetailedPluginLog[260]; // 11134 "OFX Detailed Plugin Log"
    uint32_t pref11139; // 11139
    int32_t testAVCDecoderLightModes; // 11135 "Test AVC Decoder Light Modes"
    int32_t disableDeblockingForAVCDecoderLightModeTest; // 11137 "Disable deblocking for AVC Decoder Light Mode test"
    uint32_t mvCoarsenessForAVCDecoderLightModeTest; // 11138 "MV coarseness for AVC Decoder Light Mode test"
    int32_t enableScanningForClosedCaption; // 11141 "Enable scanning for closed caption"
    uint32_t pref11161; // 11161
    wchar_t pref11162[260]; // 11162
    int32_t enableOpenCLPath; // 11153 "Enable OpenCL Path"
    int32_t enableOpenCLGLInterop; // 11219 "Enable OpenCL/GL Interop"
    int32_t openCLPerCallLock; // 11154 "OpenCL Per-Call Lock"
    int32_t openCLPerThreadCommandQueue; // 11155 "OpenCL Per-Thread Command Queue"
    int32_t openCLBlockingWrites; // 11156 "OpenCL Blocking Writes"
    int32_t openCLFlushKernels; // 11157 "OpenCL Flush Kernels"
    int32_t openCLFlushUnmaps; // 11175 "OpenCL Flush Unmaps"
    int32_t openCLFlushWrites; // 11158 "OpenCL Flush Writes"
    uint32_t openCLReadTechnique; // 11182 "OpenCL Read Technique"
    int32_t openCLFlushReads; // 11159 "OpenCL Flush Reads"
    int32_t openCLMapImages; // 11169 "OpenCL Map Images"
    int32_t openCLTrackBypass; // 11187 "OpenCL Track Bypass"
    uint32_t openCLVendorFilter; // 11170 "OpenCL Vendor Filter"
    uint32_t openCLDeviceTypeFilter; // 11163 "OpenCL Device Type Filter"
    uint32_t openCLImageWidthFilter; // 11164 "OpenCL Image Width Filter"
    uint32_t openCLImageHeightFilter; // 11165 "OpenCL Image Height Filter"
    uint32_t openCLMemorySizeFilter; // 11168 "OpenCL Memory Size Filter"
    uint32_t openCLDimensionFilter; // 11184 "OpenCL Dimension Filter"
    uint32_t openCL1DWorkgroupFilter; // 11185 "OpenCL 1D Workgroup Filter"
    uint32_t openCL2DWorkgroupFilter; // 11186 "OpenCL 2D Workgroup Filter"
    wchar_t openCLVendor0[260]; // 11171 "OpenCL Vendor 0"
    wchar_t openCLVendor1[260]; // 11172 "OpenCL Vendor 1"
    wchar_t openCLVendor2[260]; // 11173 "OpenCL Vendor 2"
    wchar_t openCLVendor0BL0[260]; // 11174 "OpenCL Vendor 0 BL 0"
    wchar_t openCLVendor1OldDriver[260]; // 11183 "OpenCL Vendor 1 Old Driver"
    uint32_t openCLVendor1CCMaj; // 11176 "OpenCL Vendor 1 CC Maj"
    uint32_t openCLVendor1CCMin; // 11177 "OpenCL Vendor 1 CC Min"
    wchar_t openCLVendor1NewDriver[260]; // 11179 "OpenCL Vendor 1 New Driver"
    uint32_t openCLVendor1CCNewMaj; // 11180 "OpenCL Vendor 1 CC New Maj"
    uint32_t openCLVendor1CCNewMin; // 11181 "OpenCL Vendor 1 CC New Min"
    wchar_t openCLVendor0Serialize[260]; // 11178 "OpenCL Vendor 0 Serialize"
    wchar_t openCLVendor0Skiplist[260]; // 11189 "OpenCL Vendor 0 Skiplist"
    wchar_t openCLVendor1Skiplist[260]; // 11190 "OpenCL Vendor 1 Skiplist"
    wchar_t openCLVendor2Skiplist[260]; // 11191 "OpenCL Vendor 2 Skiplist"
    wchar_t openCLVendor0NewDriver[260]; // 11214 "OpenCL Vendor 0 New Driver"
    wchar_t openCLVendor2NewDriver[260]; // 11251 "OpenCL Vendor 2 New Driver"
    wchar_t openCLVendor0Skiplist2[260]; // 11215 "OpenCL Vendor 0 Skiplist 2"
    int32_t openCLVendor2CLGLInterop; // 11237 "OpenCL Vendor 2 CL/GL Interop"
    uint32_t multilineTooltipDisplayTime; // 11216 "Multiline Tooltip DisplayTime"
    int32_t callPostMessageToForwardCommandToUI; // 11220 "Call PostMessage to forward command to UI"
    wchar_t mediaPoolQuickTagSetting1[260]; // 11223 "Media Pool Quick Tag Setting 1"
    wchar_t mediaPoolQuickTagSetting2[260]; // 11224 "Media Pool Quick Tag Setting 2"
    wchar_t mediaPoolQuickTagSetting3[260]; // 11225 "Media Pool Quick Tag Setting 3"
    wchar_t mediaPoolQuickTagSetting4[260]; // 11226 "Media Pool Quick Tag Setting 4"
    wchar_t mediaPoolQuickTagSetting5[260]; // 11227 "Media Pool Quick Tag Setting 5"
    wchar_t mediaPoolQuickTagSetting6[260]; // 11228 "Media Pool Quick Tag Setting 6"
    wchar_t mediaPoolQuickTagSetting7[260]; // 11229 "Media Pool Quick Tag Setting 7"
    wchar_t mediaPoolQuickTagSetting8[260]; // 11230 "Media Pool Quick Tag Setting 8"
    wchar_t mediaPoolQuickTagSetting9[260]; // 11231 "Media Pool Quick Tag Setting 9"
    wchar_t mediaPoolQuickTagSetting0[260]; // 11232 "Media Pool Quick Tag Setting 0"
    int32_t mediaPoolShowTagInput; // 11233 "Media Pool Show Tag Input"
    int32_t hideVideoProxyInfoMessage; // 11235 "Hide Video Proxy Info Message"
    wchar_t videoProxyRendererGUID[40]; // 11239 "Video Proxy Renderer GUID"
    wchar_t videoProxyRenderTemplateGUID[40]; // 11240 "Video Proxy Render Template GUID"
    wchar_t openColorIOConfiguration[260]; // 11236 "OpenColorIO Configuration"
    int32_t useNETCLRV4; // 11238 "Use .NET CLR v4"
    uint32_t availableFramesColor; // 11241 "Available frames color"
    double availableFramesAlphaBlend; // 11242 "Available frames alpha blend"
    // 11246 "mxfxavc: Single decoder instance; run in GetFrame() caller thread only"
    int32_t mxfxavcSingleDecoderInstanceRunInGetFrameCallerThreadOnly;
    int32_t mxfxavcCollectStatsInCUsersUserLocalTemp; // 11247 "mxfxavc: Collect stats (in c:/users/user/local/temp)"
    // 11248 "mxfxavc: Video decoders per plugin/file (0 = calc internally; max = #CPUs)"
    uint32_t mxfxavcVideoDecodersPerPluginFile0CalcInternallyMaxCPUs;
    // 11249 "mxfxavc: Threads per video decoder (0 = calc internally; max = 8)"
    uint32_t mxfxavcThreadsPerVideoDecoder0CalcInternallyMax8;
    // 11250 "mxfxavc: Use frame prediction (mask = 0:none; 1:engine I/F; 2:plug-in); ignored, if single-instance"
    uint32_t mxfxavcUseFramePredictionMask0None1EngineIF2PlugInIgnoredIfSingleInstance;
    // The checksum of everything above, from the end of the version field (Prefs_Checksum).
    uint32_t checksum; // 10072

    // Run-time fields: never stored.
    // The "Legacy Arvex Path Behavior" in effect: the stored switch as it was loaded at start-up.
    int32_t legacyArvexPathBehaviorInEffect;
    // Kinds of the outside audio editor (0 generic, 1 and 2 two editions of the maker's editor), capture
    // application (0 or 1) and image editor (1 or 2), refreshed by every normalisation.
    int32_t audioEditorKind;
    int32_t captureAppKind;
    int32_t imageEditorKind;
    int32_t resetAtThisStart; // the preferences were reset when they were loaded at this start
    int32_t activeColorScheme; // 0 standard, 1 custom
    uint32_t colorSchemes[2][HVAPPPREFS_SCHEME_WORDS];
    // Defaults of new projects, tracks and events that the settings store does not keep yet.
    uint32_t tickResolution; // ticks per quarter note shown by the time display
    int32_t videoTracksOnTop;
    float defaultTrackPan;       // static pan of new audio tracks (automation parameter 3)
    float defaultTrackPan2;      // the second pan value of new tracks (parameter 5)
    uint32_t defaultPanBlock[3]; // words 2 to 4 of a track's pan block (two floats, the pan type)
    float defaultSendLevel;      // static level of effect and bus sends (parameters 10 and 14)
    int32_t defaultGraphWord;    // the first graph-holder word of a new audio track
    int32_t defaultCompositingMode;     // compositing mode of a track's parent (-1: a plug-in compositor)
    wchar_t defaultCompositorClass[64]; // class id text of that compositor
    int32_t copyFoldersToProject;       // new projects take "Record Path" and "Prerender Folder Path"
    int32_t defVidFrameInfo[2];
    double defVidPixelAspect;
    uint64_t defVidFrameInfoExtra;
    int32_t defVidRotation;
    uint32_t defVidOptionSwitches; // bits 1 to 4 of a video format record's option bits
    int32_t defVidQualityA, defVidQualityB;
    float defVidColor0[4];     // blue, green, red, alpha
    float defVidFadeTop[4];    // blue, green, red, alpha
    float defVidFadeBottom[4]; // blue, green, red, alpha
    int32_t defVidOptionA;
    double defVidOptionB;
    int32_t defVidOptionC, defVidOption1, defVidOption2, defVidFieldMode;
    uint8_t defVidExtra[384];
    int32_t previewOption;
    int32_t resampleQuality;
    int32_t audioEngineOptions[3];
    int32_t defaultLoop;
    int32_t defaultLockToStretch;
    int32_t defaultMaintainAspect;
    double normalizePeakLevel; // linear fraction of full scale
    int32_t defaultEnvelopeCurve;      // curve of new points of video envelopes
    int32_t defaultAudioEnvelopeCurve; // curve of new points of audio envelopes
    float defEventBackground[4]; // blue, green, red, alpha
    float defEventFadeFrom[4];
    float defEventFadeTo[4];
    uint32_t doneBarDisplayOption; // display option bits of the progress done bars (1: the percentage text)
    int32_t loopClamp; // a looped playback start before or after the loop region moves into the region
    uint8_t reserved[HVAPPPREFS_RESERVED];
};
static_assert(sizeof(tHVAPPPREFS) == HVAPPPREFS_SIZE, "the record has its fixed size");
