#include "dialogs/appprefs.h"

#include <cstring>

namespace {

void SetColor(float* c, float blue, float green, float red, float alpha) {
    c[0] = blue, c[1] = green, c[2] = red, c[3] = alpha;
}

tHVAPPPREFS* MakeDefaults() {
    static tHVAPPPREFS prefs;
    AppPrefs_SetDefaults(&prefs);
    return &prefs;
}

} // namespace

void AppPrefs_SetDefaults(tHVAPPPREFS* p) {
    std::memset(p, 0, sizeof(*p));
    p->defaultTimeFormat = 0;
    p->defaultSampleRate = 48000;
    p->defaultBitDepth = 16;
    p->defaultFrameRate = 30000.0 / 1001.0;
    p->defaultTempo = 120.0;
    p->minDefaultTempo = 30.0;
    p->maxDefaultTempo = 400.0;
    p->defaultTimeSignature = (4u << 16) | 4u;
    p->defaultProjectKey = 57;
    p->tickResolution = 24576;
    p->tempoRampResolution = 1;
    p->defaultAudioTrackHeight = 68;
    p->defaultVideoTrackHeight = 64;
    p->aAutomationState = 2;
    p->vAutomationState = 2;
    p->defaultRecordPort = -1;
    p->defaultTrackVolume = 1.0f;
    p->defaultPanBlock[1] = 0x3F800000u; // 1.0f
    p->defaultSendLevel = 1.0f;
    p->defaultCompositingMode = 4;
    p->defVidPixelFormat = 28; // the 8-bit format; project files hold 28 or 32 only
    p->defVidRenderWidth = 1920;
    p->defVidRenderHeight = 1080;
    p->defVidPixelAspect = 1.0;
    p->defVidQualityA = 2;
    p->defVidQualityB = 1;
    SetColor(p->defVidColor0, 0, 0, 0, 1);
    SetColor(p->defVidErrColor, 0, 0, 1, 1);
    SetColor(p->defVidFadeTop, 0, 0, 0, 1);
    SetColor(p->defVidFadeBottom, 1, 1, 1, 1);
    p->ntDefVideoStillLength = 50000000;
    p->enableDynamicVideoCaching = 1;
    p->maxVideoRamBufferMB = 200;
    p->enableOpenCLPath = 1;
    p->defaultFieldOfView = 45.0;
    p->resampleQuality = 1;
    p->autoCrossfades = 1;
    p->enableSnapping = 1;
    p->snapToGrid = 0;
    p->snapToMarkers = 1;
    p->snapToAllEvents = 1;
    p->quantizeToFrames = 1;
    p->quantizeVideoOnly = 1;
    p->gridSpacing = 0;
    p->minimumVisibleGrid = 9;
    p->snapCursorToGrid = 1;
    p->snapWidthPixels = 7;
    p->defaultTransitionSize = 10000000;
    p->slaveLoopToSelection = 1;
    p->defeatGroupTimelock = 0;
    p->lockEnvelopes = 0;
    p->autoRipple = 0;
    p->alwaysUseWindowsClipboard = 0;
    p->legacyRazPathBehavior = 1;
    p->heavySelectionAlpha = 110;
    p->showXFadeMode = 2;
    p->minTrackHeightForEnvelopes = 25;
    p->defaultEventGroupFlags = 3;
    p->defaultExplorerDragMode = 0;
    p->useScrollWindowEx = 1;
    p->paintTrackviewDirect = 0;
    p->supportKeyboardZoomSlider = 1;
    p->drawGridInNonDataArea = 1;
    static const uint32_t kSnapColors[12] = {0x0000FFFF, 0x00FF8000, 0x0000C000, 0x00C0C0C0, 0x000080FF, 0x0000C0FF,
                                             0x00FF00FF, 0x00C000C0, 0x00FFC000, 0x0000FFFF, 0x0080FFFF, 0x00808080};
    for (int i = 0; i < 12; ++i) p->snapColors[i] = kSnapColors[i];
    p->audioQuickFades = 1;
    p->audioQuickFadeLength = 100000;
    p->enableVideoQuickfade = 0;
    p->videoQuickfadeSize = 1500000;
    p->minProjectDisplayLength = 1200000000;
    p->playPastEndOfProject = 20000000;
    p->defEnvAudioASRType = 4;
    p->defEnvVideoASRType = 1;
    p->defaultMaintainAspect = 1;
    p->normalizePeakLevel = 0.98855309465; // -0.1 dB
    p->defaultEnvelopeCurve = 1;
    p->defaultAudioEnvelopeCurve = 1;
    p->defaultFxAutomationFadeType = 1;
    p->thinningGapMs = 100;
    p->maxMotionBlurDuration = 1.0f;
    p->maxSupersamples = 8;
    SetColor(p->defEventBackground, 0, 0, 0, 0);
    SetColor(p->defEventFadeFrom, 0, 0, 0, 1);
    SetColor(p->defEventFadeTo, 0, 0, 0, 1);
    // Audio engine and host.
    p->maxTrackBufferSize = 524288;
    p->trackBufferInitialSize = 23148;
    p->trackRenderBuffer = 4096;
    p->trackRenderChunkSize = 2048;
    p->trackRenderPrebuffer = 32768;
    p->enableRecordInputMonitoring = 1;
    p->resetFpuParanoia = 1;
    p->trackBasedInputMonitoring = 1;
    p->trackRenderThreadEnable = 1;
    p->trackRenderLatency = 2500000;
    p->boostTrackRenderPriority = 1;
    p->useThreadedReadScheduling = 1;
    p->audioPrerollDelay = 200;
    p->audioPrerollStrobe = 100;
    p->dimAttenuation = 20;
    p->rmsVuMeterMode = 1;
    p->playbackSpeedUpperBound = 4.0f;
    p->playbackSpeedLowerBound = -4.0f;
    p->mixerProperty6 = 1000000;
    p->mixerCircbufMultiplier = 2;
    p->mixerCircbufLength = 2500000;
    p->mixerProperty10 = 20000000;
    p->mixerProperty11 = 500000;
    p->mixSampleFormatTag = 3;
    p->mixBitsPerSample = 32;
    p->maxFxPerGraph = 32;
    p->mixerBlockSize = 2048;
    p->meterPeakSampleSize = 512;
    p->mixerProperty112 = 1;
    p->closePortsOnFocusLoss = 1;
    p->mixerProperty144 = 1;
    p->defaultPreviewLevel = 1.0f;
    p->mixerStreaming = 1;
    p->midiAlwaysActive = 1;
    p->hogMidiInputPorts = 1;
    p->hogMidiOutputPorts = 1;
    p->midiDriverType = 1;
    p->masterMode = 1;
    p->outputPortTableSize = 26;
    p->defaultBusPan[2] = 1.0f;
    p->defaultBusRouting = 55;
    p->transportCreationFlags = 0xF0000000u;
    p->mixerCreationFlags = 65536;
    p->mixerAudioCreationFlags = 3;
    p->mixerMidiCreationFlags = 77824;
    p->meterRefreshRate = 33;
    p->playWhileRecording = 1;
    AppPrefs_SetVideoRenderDefaults(p);
}

tHVAPPPREFS* AppPrefs_Get() {
    static tHVAPPPREFS* prefs = MakeDefaults();
    return prefs;
}
