// Moving settings between the sheet's working record and a project, and from the record into the preferences'
// defaults for new projects. Every change an apply makes is preceded by saving the project part it touches
// into the sheet's open undo step, once per sheet.
#include "dialogs/projprops/projprops.h"
#include "dialogs/projprops/projprops_hooks.h"

#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_apply.h"
#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectfolderpath.h"
#include "project/projectaccess.h"
#include "project/videoformat.h"
#include "shell/services/appupdate.h"
#include "shell/services/shelltext.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <memory>

namespace projprops_project {

// Undo parts an apply saves, with their once-marks in the per-sheet mask.
enum : int {
    kPartSettings = 23,   // "prja": audio properties and ruler
    kPartSummary = 24,    // "prjs"
    kPartMixer = 25,      // "prm "
    kPartMixerLevels = 26, // "prml"
    kPartVideo = 27,      // "prjv"
    kPartFolders = 31,    // "prjf"
};

constexpr unsigned kCaptionProject = 16045;
constexpr uint32_t kSummaryIds[] = {HVSUMMARY_ID('I', 'N', 'A', 'M'), HVSUMMARY_ID('I', 'A', 'R', 'T'),
                                    HVSUMMARY_ID('I', 'E', 'N', 'G'), HVSUMMARY_ID('I', 'C', 'O', 'P'),
                                    HVSUMMARY_ID('I', 'C', 'M', 'T')};

uint64_t g_savedParts = 0;

// Saves a part of the project into the sheet's undo step before its first change.
void SaveOnce(HVPROJECT* project, int part) {
    const uint64_t bit = 1ull << part;
    if (g_savedParts & bit) return;
    ProjProps_Hooks().undoSaveProjectPart(project, part, 1);
    g_savedParts |= bit;
}

void CopySummary(HvSummary* to, const HvSummary* from) {
    HvSummary_Free(to);
    const int count = HvSummary_GetCount(from);
    for (int i = 0; i < count; ++i) {
        const tHVSUMMARYITEM* item = HvSummary_GetItem(from, i);
        if (item) HvSummary_SetItem(to, item->id, item->text);
    }
}

bool SummariesEqual(const HvSummary* a, const HvSummary* b) {
    if (HvSummary_GetCount(a) != HvSummary_GetCount(b)) return false;
    const int count = HvSummary_GetCount(a);
    for (int i = 0; i < count; ++i) {
        const tHVSUMMARYITEM* item = HvSummary_GetItem(a, i);
        const wchar_t* other = item ? HvSummary_GetItemText(b, item->id) : nullptr;
        if (!item || !other || std::wcscmp(other, item->text ? item->text : L"") != 0) return false;
    }
    return true;
}

void CopyText(wchar_t* to, const wchar_t* from) {
    wcsncpy(to, from ? from : L"", PROJPROPS_TEXT - 1);
    to[PROJPROPS_TEXT - 1] = 0;
}

wchar_t* FolderField(tHVPROJPROPSDATA* r, int kind) {
    return ProjProps_FolderField(r, kind);
}

bool Legacy() {
    return g_AppPrefs.legacyArvexPathBehaviorInEffect != 0;
}

bool AudioDiffers(const HVPROJECTAUDIO& a, const HVPROJECTAUDIO& b) {
    return a.sampleRate != b.sampleRate || a.bitDepth != b.bitDepth || a.masterMode != b.masterMode ||
           a.busCount != b.busCount || a.channelCount != b.channelCount;
}

void Applied(tHVPROJPROPSDATA* r) {
    r->changed = 0;
    r->applied = 1;
}

void LoadVideo(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    const int index = Project_GetVideoFormatIndex(p, 0);
    int pixelFormat = 0, rotation = 0, display = -1, view = -1;
    HVFRAMEINFO info{};
    SIZE size{};
    const double rate = Project_GetVideoFormat(p, index, &pixelFormat, &info, &size, &rotation, &r->stereoMode,
                                               r->stereoRows, &display, &view);
    r->pixelFormat = pixelFormat;
    r->width = static_cast<uint32_t>(size.cx);
    r->height = static_cast<uint32_t>(size.cy);
    r->rotation = rotation;
    r->fieldOrder = info.field2;
    r->pixelAspect = info.pixelAspect;
    r->frameRate = info.frameRate > 0 ? info.frameRate : rate;
    r->gamma = info.compositingGamma;
    r->viewDisplay = display;
    r->viewIndex = view;
    Project_GetVideoFormatTriple(p, index, &r->motionBlurOption, &r->motionBlurAmount, &r->motionBlurType);
    r->deinterlaceMethod = Project_GetDeinterlaceMethod(p, index);
    r->adjustSourceMedia = Project_GetAdjustSourceMedia(p, index);
    r->renderQuality = Project_GetVideoFormatValue(p, index, 1);
    Project_GetVideoFormatColor(p, index, 0, r->colour);
    r->templateIndex = 0;
}

bool VideoDiffers(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    tHVPROJPROPSDATA* now = new tHVPROJPROPSDATA();
    LoadVideo(p, now);
    const bool differs = now->width != r->width || now->height != r->height || now->fieldOrder != r->fieldOrder ||
                         now->pixelAspect != r->pixelAspect || now->rotation != r->rotation ||
                         now->frameRate != r->frameRate || now->gamma != r->gamma ||
                         now->pixelFormat != r->pixelFormat || now->renderQuality != r->renderQuality ||
                         now->motionBlurType != r->motionBlurType || now->deinterlaceMethod != r->deinterlaceMethod ||
                         now->adjustSourceMedia != r->adjustSourceMedia || now->viewDisplay != r->viewDisplay ||
                         now->viewIndex != r->viewIndex ||
                         (Legacy() && std::wcscmp(p->prerenderFolder, r->szPrerenderPath) != 0);
    delete now;
    return differs;
}

void ApplyVideo(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    if (!VideoDiffers(p, r)) return;
    SaveOnce(p, kPartVideo);
    Project_BumpRenderGeneration(p, 1);
    const int index = Project_GetVideoFormatIndex(p, 0);
    HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(p, index, 1);
    HVFRAMEINFO info{};
    Project_GetVideoFormat(p, index, nullptr, &info, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    info.size = 64;
    info.field2 = r->fieldOrder;
    info.frameRate = r->frameRate;
    info.pixelAspect = r->pixelAspect;
    info.compositingGamma = r->gamma;
    const SIZE size{static_cast<LONG>(r->width), static_cast<LONG>(r->height)};
    Project_SetVideoFormat(p, index, r->pixelFormat, &info, &size, &r->rotation, nullptr, nullptr, r->frameRate,
                           &r->viewDisplay, &r->viewIndex);
    Project_SetVideoFormatTriple(p, index, r->motionBlurOption, r->motionBlurAmount, r->motionBlurType);
    Project_SetDeinterlaceMethod(p, index, r->deinterlaceMethod);
    Project_SetAdjustSourceMedia(p, index, r->adjustSourceMedia);
    Project_SetVideoFormatColor(p, index, 0, r->colour);
    Project_SetVideoFormatValue(p, index, r->renderQuality, 1);
    Project_UnlockVideoFormat(p, format, 1, 1);
    if (r->frameRate != p->rulerFrameRate) {
        Project_SetRulerFrameRate(p, r->frameRate);
        HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_SAMPLERATE);
    }
    if (Legacy() && std::wcscmp(p->prerenderFolder, r->szPrerenderPath) != 0) CopyText(p->prerenderFolder, r->szPrerenderPath);
    Project_SetDirty(p, HVDIRTY_VIDEOFORMAT);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, 0x8000);
    Applied(r);
}

void ApplyRuler(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    HVPROJPROPSRULER now;
    std::memcpy(&now, &p->timeFormat, sizeof now);
    if (std::memcmp(&now, &r->ruler, sizeof now) == 0) return;
    SaveOnce(p, kPartSettings);
    r->ruler.rulerFrameRate = r->frameRate > 0 ? r->frameRate : r->ruler.rulerFrameRate;
    {
        ProjectLockHold hold(p, 1);
        std::memcpy(&p->timeFormat, &r->ruler, sizeof r->ruler);
    }
    Project_SetDirty(p, HVDIRTY_RULER);
    HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_SAMPLERATE);
    Applied(r);
}

void ApplySummary(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    if (SummariesEqual(&p->summary, &r->summary)) return;
    SaveOnce(p, kPartSummary);
    CopySummary(&p->summary, &r->summary);
    Applied(r);
}

// The Internal page's folders: every path that differs from what the folder service answers is remembered for
// its kind and, with names, every folder name that differs is set; one undo part covers both.
void ApplyFolders(HVPROJECT* p, tHVPROJPROPSDATA* r, bool names) {
    bool pathDiffers[HVFOLDER_KINDS] = {};
    bool nameDiffers[PROJPROPS_FOLDER_NAMES] = {};
    bool any = false;
    for (int kind = 0; kind < HVFOLDER_KINDS; ++kind) {
        wchar_t current[PROJPROPS_TEXT] = {};
        Project_GetFolderPath(current, PROJPROPS_TEXT, p, 0, kind);
        pathDiffers[kind] = _wcsicmp(current, FolderField(r, kind)) != 0;
        any = any || pathDiffers[kind];
    }
    for (int i = 0; names && i < PROJPROPS_FOLDER_NAMES; ++i) {
        nameDiffers[i] = std::wcscmp(p->folders.names[i], ProjProps_FolderNameField(r, i)) != 0;
        any = any || nameDiffers[i];
    }
    if (!any) return;
    SaveOnce(p, kPartFolders);
    for (int kind = 0; kind < HVFOLDER_KINDS; ++kind)
        if (pathDiffers[kind]) Project_RememberFolderPath(FolderField(r, kind), p, 1, kind);
    for (int i = 0; i < PROJPROPS_FOLDER_NAMES; ++i)
        if (nameDiffers[i]) Project_SetFolderName(p, i, ProjProps_FolderNameField(r, i));
    Applied(r);
    Project_SetDirty(p, HVDIRTY_VIDEOFORMAT);
}

void ApplyAudioCd(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    CopyText(p->discImagePath, r->discCode);
    p->discOption = r->firstTrackNumber;
    Project_SetDirty(p, HVDIRTY_RULER);
    Applied(r);
}

} // namespace projprops_project

void ProjProps_ClearUndoParts() {
    projprops_project::g_savedParts = 0;
}

wchar_t* ProjProps_FolderField(tHVPROJPROPSDATA* r, int kind) {
    wchar_t* fields[HVFOLDER_KINDS] = {
        r->szMediaPath,     r->szGeneratedMusicPath, r->szRenderedMediaPath, r->szRenderPath,
        r->szPrerenderPath, r->szRecordingsPath,     r->szImportedMediaPath, r->szVOBImportDest,
        r->szCapturePath,   r->szCDExtractPath,      r->szGetMediaPath,      r->szSnapshotPath,
        r->folder12,        r->szMixToNewPath,       r->szNewTakePath,       r->folder15,
        r->szBDBurnImagePath, r->szVCDBurnImagePath, r->szPrintToTapeImagePath, r->szPSPRenderImagePath,
        r->szMultimediaImagePath, r->szDAOBurnImagePath};
    return kind >= 0 && kind < HVFOLDER_KINDS ? fields[kind] : nullptr;
}

wchar_t* ProjProps_FolderNameField(tHVPROJPROPSDATA* r, int index) {
    wchar_t* names[PROJPROPS_FOLDER_NAMES] = {
        r->szMediaFolderName,      r->szGeneratedMusicFolderName, r->szRenderedMediaFolderName,
        r->szRecordingsFolderName, r->szRenderFolderName,         r->szPrerenderFolderName,
        r->szDiscImagesFolderName, r->szBDBurnImageFolderName};
    return index >= 0 && index < PROJPROPS_FOLDER_NAMES ? names[index] : nullptr;
}

int ProjProps_LoadFromProject(tHVPROJPROPSDATA* r) {
    using namespace projprops_project;
    HVPROJECT* p = r ? static_cast<HVPROJECT*>(r->target) : nullptr;
    if (!p) return 0;
    std::memcpy(&r->audio, &p->audio, sizeof r->audio);
    std::memcpy(&r->loadedAudio, &p->audio, sizeof r->loadedAudio);
    // The copies share the project's pending streams by pointer; the record never releases them.
    r->resampleQuality = std::min(Project_GetResampleQuality(p), 2);
    const int32_t* engine = Project_GetAudioEngineOptions(p);
    r->lfeLowpassOn = engine[0] ? 1 : 0;
    r->lfeCutoff = std::clamp(static_cast<int32_t>(static_cast<uint32_t>(engine[1]) > 240u ? 240 : engine[1]), 20, 240);
    r->lfeQuality = std::min(std::max(engine[2], 0), 2);
    CopySummary(&r->summary, &p->summary);
    CopyText(r->discCode, p->discImagePath);
    r->firstTrackNumber = p->discOption ? p->discOption : 1;
    std::memcpy(&r->ruler, &p->timeFormat, sizeof r->ruler);
    CopyText(r->szFilePath, Project_GetFilePath(p));
    CopyText(r->legacyRecordPath, p->recordFolder);
    CopyText(r->legacyPreviewPath, p->prerenderFolder);
    for (int kind = 0; kind < HVFOLDER_KINDS; ++kind)
        Project_GetFolderPath(FolderField(r, kind), PROJPROPS_TEXT, p, 0, kind);
    for (int i = 0; i < PROJPROPS_FOLDER_NAMES; ++i) CopyText(ProjProps_FolderNameField(r, i), p->folders.names[i]);
    r->recordFolderChosen = p->folderFlags & 1;
    r->rulerFrameRateOverride = 0.0;
    LoadVideo(p, r);
    r->hideApply = 0;
    Shell_LoadString(kCaptionProject, r->caption, 32);
    return 1;
}

int ProjProps_ApplyToProject(tHVPROJPROPSDATA* r) {
    using namespace projprops_project;
    HVPROJECT* p = r ? static_cast<HVPROJECT*>(r->target) : nullptr;
    if (!p) return 0;
    if (!r->changed && !r->applied) return 1;
    int result = 1;
    int* pending = r->pending;
    if (pending[PROJPROPS_PART_AUDIO]) {
        result = ProjProps_ApplyAudio(p, r);
    } else if (pending[PROJPROPS_PART_VIDEO]) {
        pending[PROJPROPS_PART_VIDEO] = 0;
        ApplyVideo(p, r);
    } else if (pending[PROJPROPS_PART_RULER]) {
        pending[PROJPROPS_PART_RULER] = 0;
        ApplyRuler(p, r);
    } else if (pending[PROJPROPS_PART_SUMMARY]) {
        pending[PROJPROPS_PART_SUMMARY] = 0;
        ApplySummary(p, r);
    } else {
        const bool any = pending[PROJPROPS_PART_AUDIOCD] || pending[PROJPROPS_PART_FOLDERS] ||
                         pending[PROJPROPS_PART_FOLDERPATHS];
        if (pending[PROJPROPS_PART_AUDIOCD]) {
            pending[PROJPROPS_PART_AUDIOCD] = 0;
            ApplyAudioCd(p, r);
        }
        if (pending[PROJPROPS_PART_FOLDERS]) {
            pending[PROJPROPS_PART_FOLDERS] = 0;
            ApplyFolders(p, r, true);
        }
        if (pending[PROJPROPS_PART_FOLDERPATHS]) {
            pending[PROJPROPS_PART_FOLDERPATHS] = 0;
            ApplyFolders(p, r, false);
        }
        if (!any) result = 0;
    }
    if (r->applied && p == App_GetCurrentProject()) HvApp_FlushFrameUpdates();
    return result;
}

int ProjProps_ApplyAudio(HVPROJECT* p, tHVPROJPROPSDATA* r) {
    using namespace projprops_project;
    r->pending[PROJPROPS_PART_AUDIO] = 0;
    if (AudioDiffers(r->audio, p->audio)) {
        const bool busses = r->audio.busCount != p->audio.busCount;
        if (!busses && !(g_savedParts & ((1ull << kPartMixer) | (1ull << kPartMixerLevels)))) SaveOnce(p, kPartMixerLevels);
        if (busses) SaveOnce(p, kPartMixer);
        {
            ProjectLockHold hold(p, 1);
            p->audio.sampleRate = r->audio.sampleRate;
            p->audio.bitDepth = r->audio.bitDepth;
            p->audio.masterMode = r->audio.masterMode;
            p->audio.channelCount = r->audio.channelCount;
            p->audio.busCount = r->audio.busCount;
        }
        Project_SetDirty(p, HVDIRTY_AUDIO);
        HvApp_OrUpdateWord(HVUPDATE_FIRST, HVUPD1_SAMPLERATE);
        Applied(r);
    }
    if (r->resampleQuality != Project_GetResampleQuality(p)) {
        SaveOnce(p, kPartSettings);
        Project_SetResampleQuality(p, r->resampleQuality);
        Applied(r);
    }
    if (Legacy() && _wcsicmp(r->szRecordingsPath, p->recordFolder) != 0 && r->szRecordingsPath[0]) {
        SaveOnce(p, kPartSettings);
        CopyText(p->recordFolder, r->szRecordingsPath);
        r->recordFolderChosen = 1;
        Project_SetRecordFolderChosen(p);
        Applied(r);
    }
    int32_t* engine = Project_GetAudioEngineOptions(p);
    const int32_t lfe[3] = {r->lfeLowpassOn, r->lfeCutoff, r->lfeQuality};
    for (int i = 0; i < 3; ++i) {
        if (engine[i] == lfe[i]) continue;
        SaveOnce(p, kPartSettings);
        engine[i] = lfe[i];
        Applied(r);
    }
    return 1;
}

int ProjProps_SaveAsDefaults(tHVPROJPROPSDATA* r) {
    using namespace projprops_project;
    if (!r) return 0;
    // The defaults are edited on a copy and installed like every other change of the preferences.
    auto edited = std::make_unique<tHVAPPPREFS>(g_AppPrefs);
    tHVAPPPREFS& prefs = *edited;
    prefs.pref10414 = r->resampleQuality;
    prefs.pref10114 = r->audio.sampleRate;
    prefs.defaultBitDepth = r->audio.bitDepth;
    prefs.pref10150 = r->audio.masterMode;
    prefs.pref10583 = r->audio.channelCount;
    prefs.pref10151 = r->audio.busCount;
    prefs.pref10617 = r->lfeLowpassOn;
    prefs.pref10618 = r->lfeCutoff;
    prefs.pref10622 = r->lfeQuality;
    prefs.defaultTimeFormat = r->ruler.timeFormat;
    prefs.defaultTempo = r->ruler.tempo;
    prefs.defaultTimeSignature = r->ruler.timeSignature;
    prefs.defaultRulerOffset = r->ruler.startOffset;
    prefs.defVidRenderWidth = static_cast<int32_t>(r->width);
    prefs.defVidRenderHeight = static_cast<int32_t>(r->height);
    prefs.pref10172 = r->fieldOrder;
    prefs.pref10913 = r->rotation;
    prefs.pref10180 = r->pixelAspect;
    prefs.pref10146 = r->renderQuality;
    prefs.pref10296 = 1;
    prefs.pref10297 = r->motionBlurAmount;
    prefs.pref10298 = r->motionBlurType;
    prefs.defaultFrameRate = r->frameRate;
    prefs.pref10181 = r->gamma;
    prefs.defVidPixelFormat = r->pixelFormat;
    prefs.pref10164 = r->colour[2];
    prefs.pref10165 = r->colour[1];
    prefs.pref10166 = r->colour[0];
    prefs.pref10167 = r->colour[3];
    prefs.pref10349 = r->deinterlaceMethod;
    prefs.pref10983 = r->adjustSourceMedia;
    prefs.pref11120 = r->stereoMode;
    std::memcpy(prefs.pref11121, r->stereoRows, std::min(sizeof prefs.pref11121, sizeof r->stereoRows));
    struct {
        uint32_t id;
        wchar_t* field;
        size_t room;
    } const texts[] = {{kSummaryIds[2], prefs.summaryEngineer, std::size(prefs.summaryEngineer)},
                       {kSummaryIds[0], prefs.summaryTitle, std::size(prefs.summaryTitle)},
                       {kSummaryIds[1], prefs.summaryArtist, std::size(prefs.summaryArtist)},
                       {kSummaryIds[3], prefs.summaryCopyright, std::size(prefs.summaryCopyright)},
                       {kSummaryIds[4], prefs.summaryComments, std::size(prefs.summaryComments)}};
    for (const auto& t : texts) {
        const wchar_t* text = HvSummary_GetItemText(&r->summary, t.id);
        if (!text) continue;
        wcsncpy(t.field, text, t.room - 1);
        t.field[t.room - 1] = 0;
    }
    if (Legacy()) {
        CopyText(prefs.recordPath, r->szRecordingsPath);
        CopyText(prefs.prerenderFolderPath, r->szPrerenderPath);
    }
    Prefs_Apply(edited.get(), &g_AppPrefs);
    return 1;
}
