// Brings a preferences record into a consistent state. It runs on the live record when it is loaded, on the
// Preferences sheet's copy and before an edited record is installed, so it must hold for any stored value.
#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "dialogs/prefs/prefs_machine.h"
#include "dialogs/prefs/prefs_table.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvuifont.h"

#include <objbase.h>
#include <shlobj.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace {

constexpr int kLocalAppData = 28; // CSIDL_LOCAL_APPDATA
constexpr int kDocuments = 5;     // CSIDL_PERSONAL

template <typename T, typename U>
void Clamp(T& value, U low, U high) {
    if (value < static_cast<T>(low)) value = static_cast<T>(low);
    if (value > static_cast<T>(high)) value = static_cast<T>(high);
}

// The 32-bit value seen as unsigned, whatever the field's declared type.
template <typename T>
void ClampUnsigned(T& field, uint32_t low, uint32_t high) {
    static_assert(sizeof(T) == 4, "32-bit fields");
    uint32_t v;
    std::memcpy(&v, &field, 4);
    if (v < low) v = low;
    if (v > high) v = high;
    std::memcpy(&field, &v, 4);
}

template <typename T>
void AtMostUnsigned(T& field, uint32_t high) {
    ClampUnsigned(field, 0u, high);
}

void Switch(int32_t& value) {
    Clamp(value, 0, 1);
}

bool IsFolder(const wchar_t* path) {
    const DWORD a = GetFileAttributesW(path);
    return path[0] && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void MapLegacyEffect(wchar_t* text, int capacity) {
    GUID legacy, current;
    if (FAILED(IIDFromString(text, &legacy))) return;
    if (!Prefs_Hooks().mapLegacyEffectId(&legacy, &current)) return;
    wchar_t mapped[64];
    if (StringFromGUID2(current, mapped, 64) > 0) lstrcpynW(text, mapped, capacity);
}

void WritableSpecial(wchar_t* path, int special) {
    Prefs_Hooks().getWritableSpecialFolder(path, MAX_PATH, special);
    path[MAX_PATH - 1] = 0;
}

void Folders(tHVAPPPREFS* p) {
    const PrefsHooks& hooks = Prefs_Hooks();
    wchar_t* local[] = {p->pref10060,          p->prerenderFolderPath,  p->bdBurnImagePath,
                        p->vcdBurnImagePath,   p->printToTapeImagePath, p->pspRenderImagePath,
                        p->multimediaBurnImagePath, p->daoBurnImagePath, p->discImagesPathForMakeMovieWizard};
    for (wchar_t* path : local) WritableSpecial(path, kLocalAppData);

    if (!p->exportBdmuxDataPath[0]) {
        wchar_t desktop[MAX_PATH];
        if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, SHGFP_TYPE_CURRENT, desktop))) {
            wchar_t joined[MAX_PATH * 2];
            const size_t n = std::wcslen(desktop);
            const bool slash = n && (desktop[n - 1] == L'\\' || desktop[n - 1] == L'/');
            swprintf(joined, MAX_PATH * 2, L"%ls%lsBdMuxExport", desktop, slash ? L"" : L"\\");
            lstrcpynW(p->exportBdmuxDataPath, joined, MAX_PATH);
        }
    }

    if (!p->projectsFolderPath[0]) hooks.getProjectRootFolderPath(nullptr, p->projectsFolderPath, MAX_PATH, 1);
    Prefs_DefaultProjectsFolder(p->projectsFolderPath, MAX_PATH);

    for (wchar_t* path : {p->pref10952, p->pref10957}) {
        if (!IsFolder(path)) hooks.getProjectRootFolderPath(nullptr, path, MAX_PATH, 1);
        WritableSpecial(path, kDocuments);
    }
    wchar_t* documents[] = {p->recordPath,         p->pref10249,          p->lastOpenFolder,
                            p->lastInterchangeFolder, p->pref10661,       p->vobImportPath,
                            p->importedMediaPath,  p->capturePath,        p->cdExtractPath,
                            p->getMediaPath,       p->mediaPath,          p->renderedMediaPath,
                            p->photoPathForWIA,    p->generatedMusicPath, p->renderPath,
                            p->mixToNewTrackPath,  p->newTakesPath};
    for (wchar_t* path : documents) WritableSpecial(path, kDocuments);
}

void SkinFiles(tHVAPPPREFS* p) {
    if (!p->skinsFilename[0]) lstrcpynW(p->skinsFilename, L"skins\\hvcolcfg.ini", MAX_PATH);
    if (!p->skinsFileSectionIcons[0]) lstrcpynW(p->skinsFileSectionIcons, L"glyphs", MAX_PATH);
    if (!p->skinsFileSectionColors[0]) lstrcpynW(p->skinsFileSectionColors, L"colors", MAX_PATH);
}

// A float or double that a damaged store made infinite or not a number takes its default: every range rule
// below compares, and comparisons with such a value are always false.
void FiniteNumbers(tHVAPPPREFS* p) {
    for (const tHVPREFFIELD& row : Prefs_FieldTable) {
        const uint16_t type = row.type & HVPREF_TYPE_MASK;
        if (type != HVPREF_FLOAT && type != HVPREF_DOUBLE) continue;
        uint8_t* field = reinterpret_cast<uint8_t*>(p) + row.offset;
        const uint8_t* def = reinterpret_cast<const uint8_t*>(&Prefs_Defaults) + row.offset;
        bool finite = true;
        if (row.size == sizeof(float)) {
            float v;
            std::memcpy(&v, field, sizeof v);
            finite = std::isfinite(v);
        } else if (row.size == sizeof(double)) {
            double v;
            std::memcpy(&v, field, sizeof v);
            finite = std::isfinite(v);
        }
        if (!finite) std::memcpy(field, def, row.size);
    }
}

bool IsFadeCurve(int32_t v) {
    return v == 1 || v == 2 || v == -2 || v == 4 || v == -4 || v == 0;
}

uint32_t UiFontHeight() {
    SIZE size = {};
    return HvGetUIFontSize(HVUIFONT_STANDARD, &size) && size.cy > 0 ? static_cast<uint32_t>(size.cy) : 13u;
}

uint64_t PhysicalMB() {
    MEMORYSTATUSEX status = {sizeof status};
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys / (1024 * 1024);
}

void ReaderPool(tHVAPPPREFS* p) {
    constexpr uint32_t kMin = 8u << 20;
    if (p->readerPoolMinSize < kMin) {
        p->readerPoolMinSize = kMin;
        return;
    }
    const uint64_t mb = PhysicalMB();
    if (mb <= 16) return;
    uint64_t high = (mb - 16) / 2 * (1u << 20);
    if (high > 0xFFFFFFFFu) high = 0xFFFFFFFFu;
    if (p->readerPoolMinSize > high) p->readerPoolMinSize = static_cast<uint32_t>(high);
}

// Safe-area fractions kept as percentages by older versions: a value above 1 is a percentage. A percentage
// above 100 ends as the whole frame, so that normalising twice gives what normalising once gave.
void SafeAreaFraction(double& value) {
    if (value > 1.0) value /= 100.0;
    if (value > 1.0) value = 1.0;
}

void Histogram(tHVAPPPREFS* p) {
    if (p->pref10405 != -1) p->pref10406 = p->pref10407 = p->eHistogram = 0;
    if (p->pref10406) p->pref10407 = p->eHistogram = 0;
    if (p->pref10407) p->eHistogram = 0;
    Clamp(p->eHistogram, 0, 5);
}

void GroupHeaders(tHVAPPPREFS* p) {
    AtMostUnsigned(p->groupHeaderModeForDrawingEvents, 3);
    ClampUnsigned(p->desiredGroupHeaderHeightForDrawing, 1, 250);
    ClampUnsigned(p->widthOfGroupingLane, 1, 50);
    ClampUnsigned(p->pref11139, 1, 3);
    if (p->eventHeightWhenDrawnInGroupHeader < 1) p->eventHeightWhenDrawnInGroupHeader = 1;
    AtMostUnsigned(p->eventHeightWhenDrawnInGroupHeader, p->desiredGroupHeaderHeightForDrawing - 4u);
    p->groupHeaderHeightForDrawing = Prefs_Hooks().groupHeaderHeight(p->desiredGroupHeaderHeightForDrawing);
}

void KeyboardFolder(tHVAPPPREFS* p) {
    if (p->keyboardMappingFolder[0] && SUCCEEDED(HvCreateDirectory(p->keyboardMappingFolder))) return;
    wchar_t folder[MAX_PATH];
    if (SUCCEEDED(HvGetSpecialFolderVer(folder, MAX_PATH, CSIDL_APPDATA, L"$(AppName.ForPaths)", 12, 0)))
        lstrcpynW(p->keyboardMappingFolder, folder, MAX_PATH);
}

void Ranges(tHVAPPPREFS* p) {
    Clamp(p->enableRecentFilesMenu, 0, 1);
    Clamp(p->showFullPathsForRecentFiles, 0, 1);
    if (p->maximumRecentFilesInMenu == 0)
        p->maximumRecentFilesInMenu = 1;
    else
        AtMostUnsigned(p->maximumRecentFilesInMenu, 9);
    Clamp(p->audioQuickFadeLength, 0, 20000000);
    Clamp(p->pref10655, 1000000, 200000000);
    Clamp(p->envelopeFollowSnapMin, 0, 1000000000);
    AtMostUnsigned(p->pref10001, 0xFFFF);
    Clamp(p->pref10004, 0, 1);
    Clamp(p->snapToGrid, 0, 2);
    Clamp(p->quantizeToFrames, 0, 1);
    Clamp(p->snapToAllEvents, 0, 1);
    if (p->gridSpacing < -65) p->gridSpacing = -65;
    const int32_t floor = p->defaultMeterFloor;
    if (floor & (floor - 1)) p->defaultMeterFloor = Prefs_Defaults.defaultMeterFloor;
    if (p->meterRange != 0x800000) p->meterRange = 0x8000;
    Clamp(p->maxNumberOfFXPerGraph, 2, 199);
    Clamp(p->pref10078, 2, 16384);
    Clamp(p->pref10088, 2, 16384);
    Clamp(p->pref10345, 2, 16384);
    Clamp(p->pref10507, 0, 1);
    Clamp(p->pref10346, 0.0f, 1.0f);
    Clamp(p->pref10443, 0.0f, 1.0f);
    for (int32_t* v : {&p->pref10083, &p->pref10084, &p->pref10085, &p->pref10086}) Clamp(*v, 0, 16384);
    const int32_t fontLow = static_cast<int32_t>(UiFontHeight() + 2);
    Clamp(p->pref10082, fontLow, 16384);
    Clamp(p->pref10251, fontLow, 16384);
    Clamp(p->pref10141, 0.25f, 1.0f);
    Clamp(p->defaultTrackVolume, 0.0f, 2.0f);
    Clamp(p->pref10150, 1u, 2u);
    if (p->pref10150 == 1)
        p->pref10583 = 2;
    else
        ClampUnsigned(p->pref10583, 3, 6);
    AtMostUnsigned(p->pref10152, 32);
    if (p->pref10151 > p->pref10152) p->pref10151 = p->pref10152;
    if (p->skinID0To9 >= 100) p->skinID0To9 = (p->skinID0To9 % 100) / 10;
    AtMostUnsigned(p->skinID0To9, 9);
    Clamp(p->pref10080, 100000, 10000000);
    ClampUnsigned(p->mixerCircbufMultiplier, 2, 10);
    p->pref10265 = p->pref10080 * static_cast<int64_t>(p->mixerCircbufMultiplier) / 2;
    Clamp(p->pref10184, 100000, 20000000);
    if (p->pref10185 < 100000)
        p->pref10185 = 100000;
    else if (p->pref10185 > p->pref10184)
        p->pref10185 = p->pref10184;
    ClampUnsigned(p->mixerRenderBufSizeMs, 100, 2000);
    ClampUnsigned(p->mixerRenderCircBufMultiplier, 2, 10);
    Clamp(p->trackViewRateSelectionOutlineFades, 0.0, 20.0);
    Clamp(p->trackViewFadeRepeatCount, -1, 10);
    ReaderPool(p);
    Clamp(p->ntDefVideoStillLength, 0, 600000000);
    Clamp(p->defaultTransitionSize, 0, 600000000);
    Clamp(p->defaultTransitionAlignment, -1, 1);
    Clamp(p->videoFrameNumFormat, 0, 2);
    Clamp(p->videoThumbnailsShown, 0, 4);
    Clamp(p->pref10425, 0, 2);
    Clamp(p->pref10430, 0, 100000000);
    Clamp(p->pref10969, 0, 50000000);
    Clamp(p->pref10970, 0, 2);
    Clamp(p->trimmerVideoAudioRelativeHeights, 0, 2);
    if (p->trimmerNonDataArea < 1) p->trimmerNonDataArea = 1;
    ClampUnsigned(p->slaveLoopToSelection, 1, 2);
    Clamp(p->eventGroupSelection, 0, 1);
    p->defaultEventGroupFlags = p->eventGroupSelection == 1 ? 2 : 1;
    Clamp(p->defaultExplorerDragMode, 0, 2);
    ClampUnsigned(p->defaultSampleRate, 2000, 192000);
    ClampUnsigned(p->pref10111, 2000, 192000);
    ClampUnsigned(p->pref10114, 2000, 192000);
    ClampUnsigned(p->defaultBitDepth, 8, 24);
    if (p->saveProjectDataInRenders > 2) p->saveProjectDataInRenders = 0;
    Histogram(p);
    Clamp(p->jklShuttleSpeed, 0, 2);
    struct Curve {
        int32_t* field;
        int32_t def;
    };
    const Curve curves[] = {{&p->pref10593, Prefs_Defaults.pref10593},
                            {&p->defEnvAudioASRType, Prefs_Defaults.defEnvAudioASRType},
                            {&p->defaultFXParameterAutomationFadeType, Prefs_Defaults.defaultFXParameterAutomationFadeType},
                            {&p->pref10594, Prefs_Defaults.pref10594},
                            {&p->defEnvVideoASRType, Prefs_Defaults.defEnvVideoASRType}};
    for (const Curve& c : curves)
        if (!IsFadeCurve(*c.field)) *c.field = c.def;
    Clamp(p->eDefEnvVideoKeyframeType, 0, 5);
    Clamp(p->eDefEnvVideoMotionType, 0, 5);
    Clamp(p->trackMotionDefaultSmoothness, 0.0f, 100.0f);
    Clamp(p->panCropDefaultSmoothness, 0.0f, 100.0f);
    GroupHeaders(p);
    Clamp(p->maxRecordedBytesBeforeWritingRIFF64, int64_t(0),
          p->allowWaveRendersUpTo4GB ? int64_t(4000000000) : int64_t(2000000000));
    AtMostUnsigned(p->flyoutPaneAlpha, 100);
    AtMostUnsigned(p->showFlyoutPaneAnimationTime, 5000);
    AtMostUnsigned(p->hideFlyoutPaneAnimationTime, 5000);
    {
        int32_t width = static_cast<int32_t>(p->flyoutPaneMaxWidth);
        Clamp(width, 0, 500);
        p->flyoutPaneMaxWidth = static_cast<uint32_t>(width);
    }
    AtMostUnsigned(p->regionInformationBackgroundOpacity, 255);
    if (p->runMarker) p->lastOpenProject[0] = 0;
    p->runMarker = 0;
    ClampUnsigned(p->multilineTooltipDisplayTime, 5000, 60000);
    SafeAreaFraction(p->pref10299);
    SafeAreaFraction(p->pref10300);
    const uint32_t ripple = p->autoExecutePostEditRippleCommand;
    if (ripple != 32190 && ripple != 32191 && ripple != 32192) p->autoExecutePostEditRippleCommand = 32192;
    if (p->audioPlaybackSpeedUpperBound > p->maximumScrubSpeed)
        p->maximumScrubSpeed = p->audioPlaybackSpeedUpperBound;
    p->enableVideoQuickfade = 0;
    p->videoQuickfadeSize = 0;
    if (p->autocalculateVideoMemory64Bit) {
        const uint32_t computed = Prefs_DefaultRamPreviewMB();
        p->maxVideoRamBufferMB = p->ramPreviewLimit64MB < computed ? p->ramPreviewLimit64MB : computed;
        p->autocalculateVideoMemory64Bit = 0;
    }
    if (p->maxVideoRamBufferMB > p->ramPreviewLimit64MB) p->maxVideoRamBufferMB = p->ramPreviewLimit64MB;
    KeyboardFolder(p);
    int32_t* switches[] = {
        &p->pref10666, &p->pref10667, &p->pref10668, &p->pref11112,
        &p->trackViewAddNewMediaToEndOfProject, &p->trackViewAutoScrollToShowNewMedia,
        &p->trackViewAutoZoomToShowNewMedia, &p->trackViewDrawEventButtonsHorizontally,
        &p->trackViewAutoArrangeEventButtons, &p->trackViewDisableDefaultZoom, &p->trackViewZoomInOnShortEvents,
        &p->trackViewEnableSelectionOutline, &p->trackViewShowSelectionAnimAsOutline,
        &p->trackViewShowSelectionAnimAsFlash, &p->exportBdmuxDataForDebugging,
        &p->trackViewEnableFadeEnvelopeHandles, &p->trackViewEnableHotFadeHandles,
        &p->tabCtrlEnableTabHighlightAnimation, &p->trackViewEnableSelectionAnim, &p->useDefaultTicks,
        &p->pref10428, &p->pref10914, &p->pref10448, &p->pref10429, &p->pref10978, &p->pref10431,
        &p->pref10441, &p->pref10968, &p->pref10306, &p->pref10343, &p->showTrimmerHistoryWithFilenameFirstThenFolder,
        &p->trimmerUsesMediaFrameRate, &p->rippleMarkers, &p->enableRecordInputMonitoring, &p->pref10442,
        &p->fMultiDevicePreviewPlayback, &p->pref10917, &p->pref10492, &p->legacyArvexPathBehavior,
        &p->lastManageProjectFiles, &p->fNewMenus, &p->showLaunchDialogForEditSourceProject,
        &p->fEnableVideoOverlays, &p->fPreviousGrayscale, &p->pref10784, &p->pref10785,
        &p->useCompatibleMethodToReadDiscCapacity, &p->pref10826, &p->pref10534, &p->pref10809, &p->pref10890,
        &p->pref10877, &p->pref10887, &p->pref11018, &p->enableXDCAMExplorer, &p->enableDeviceExplorer,
        &p->flyoutPanePinned, &p->closeFlyoutPaneOnLossOfFocus, &p->animateFlyoutPane, &p->flyoutPaneShown,
        &p->useManagedTaskPane, &p->useCraleColorScheme, &p->enableWindowsThemeSupport,
        &p->colorizeMenusIfCraleColorSchemeEnabled, &p->useCraleColorsGlyphsForStandardColors,
        &p->skinToolbarsForCraleColors, &p->skinDialogsForCraleColors, &p->skinTooltipsForCraleColors,
        &p->skinMetersForCraleColors};
    for (int32_t* s : switches) Switch(*s);
}

} // namespace

void Prefs_Normalize(tHVAPPPREFS* p) {
    if (!p) return;
    p->recordSize = HVAPPPREFS_SIZE;
    FiniteNumbers(p);
    for (wchar_t* effect : {p->insertEffect1, p->insertEffect2, p->insertEffect3, p->insertEffect4})
        MapLegacyEffect(effect, static_cast<int>(sizeof p->insertEffect1 / sizeof(wchar_t)));
    p->enableDynamicVideoCaching = 1;
    p->newTransitionSemantics = 1;
    p->drawVideoFrames = 1;
    if (p->pref10179 == 0)
        p->pref10179 = 1;
    else if (p->pref10179 > 4)
        p->pref10179 = 4;
    if (p->videoPreviewStretch == 2) p->videoPreviewStretch = 1;
    Folders(p);
    SkinFiles(p);
    p->audioEditorKind = Prefs_DetectAudioEditor(p);
    p->captureAppKind = Prefs_DetectCaptureApp(p);
    p->imageEditorKind = Prefs_DetectImageEditor(p);
    p->pref10424 = 0;
    p->version = HVAPPPREFS_VERSION;
    Ranges(p);
}

void Prefs_Validate(tHVAPPPREFS* prefs) {
    Prefs_Normalize(prefs);
}
