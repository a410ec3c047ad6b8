#include "dialogs/prefs/prefs.h"
#include "project/project.h"
#include "project/videoformat.h"

#include <cwchar>

HRESULT Project_InitSettings(HVPROJECT* p, int applyUserDefaults) {
    if (!p) return E_POINTER;
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    p->settingsVersion = 0xC0000;
    p->length = 0;
    p->discOption = 1;
    p->discImagePath[0] = 0;

    // Every video format record starts from the preferences; record 0 then reserves its frames.
    int formats = Project_GetVideoFormatCount(p, 0);
    for (int i = 0; i < formats; ++i) {
        HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(p, i, 1);
        if (!format) continue;
        VideoFormat_InitDefaults(VideoFormat_Description(format));
        Project_UnlockVideoFormat(p, format, 1, 0);
    }
    if (formats > 0) {
        HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(p, 0, 1);
        int quality = format->desc.activeQuality;
        Project_ReserveVideoFormatMemory(p, nullptr, 0);
        if (format->desc.activeQuality != quality) Project_SetDirty(p, HVDIRTY_VIDEOQUALITY);
        Project_UnlockVideoFormat(p, format, 1, 0);
    }
    p->activeFormatIndex = formats > 0 ? 0 : -1;
    p->secondFormatIndex = -1;

    p->trimPreview = HVTRIMPREVIEW{-1, 0, 0, -1, 0, 0};
    p->videoBusMinimized = 0;
    p->videoBusShown = 0;
    p->videoBusHeight = prefs->defaultVideoTrackHeight;
    tCAMERASETTINGS::Init(&p->camera, prefs->defaultFieldOfView, 1);
    CompositeState_Init(&p->compositeState, -1, 0);
    ProjectAudio_InitDefaults(&p->audio);

    p->timeFormat = prefs->defaultTimeFormat;
    p->timeFormatSampleRate = prefs->defaultSampleRate;
    p->rulerFrameRate = prefs->defaultFrameRate;
    p->tempo = prefs->defaultTempo;
    p->rulerOffset = prefs->defaultRulerOffset;
    p->timeSignature = prefs->defaultTimeSignature;
    p->timeDisplayExtra = static_cast<int32_t>(prefs->tickResolution);

    p->resampleQuality = prefs->resampleQuality;
    for (int i = 0; i < 3; ++i) p->audioEngineOptions[i] = prefs->audioEngineOptions[i];
    p->previewOption = prefs->previewOption;
    p->formatDefaultFrameRate = prefs->defaultFrameRate;
    p->renderGeneration = 0;
    p->videoTracksOnTop = prefs->videoTracksOnTop;
    p->recordFolder[0] = p->prerenderFolder[0] = 0;
    if (prefs->copyFoldersToProject) {
        wcsncpy(p->recordFolder, prefs->recordPath, HVPROJECT_TEXT - 1);
        wcsncpy(p->prerenderFolder, prefs->prerenderFolderPath, HVPROJECT_TEXT - 1);
    }
    if (applyUserDefaults) {
        static const uint32_t kItems[] = {HVSUMMARY_ID('I', 'E', 'N', 'G'), HVSUMMARY_ID('I', 'N', 'A', 'M'),
                                          HVSUMMARY_ID('I', 'A', 'R', 'T'), HVSUMMARY_ID('I', 'C', 'O', 'P'),
                                          HVSUMMARY_ID('I', 'C', 'M', 'T')};
        const wchar_t* const texts[] = {prefs->summaryEngineer, prefs->summaryTitle, prefs->summaryArtist,
                                        prefs->summaryCopyright, prefs->summaryComments};
        for (int i = 0; i < 5; ++i)
            if (texts[i][0]) HvSummary_SetItem(&p->summary, kItems[i], texts[i]);
    }
    // The preference keeps the beats in the high half of its time signature, the map in the low half.
    const uint32_t signature = prefs->defaultTimeSignature;
    return TempoMap_Init(&p->tempoMap, TempoMap_DefaultTempoFromPreferences(), prefs->defaultProjectKey,
                         (signature >> 16) | (signature << 16));
}
