#include "dialogs/prefs/prefs.h"

#include <stddef.h>

namespace {

// The application-wide folder field of each project folder kind.
constexpr size_t kFolderFields[HVPREFS_FOLDER_KINDS] = {
    offsetof(tHVAPPPREFS, mediaPath),
    offsetof(tHVAPPPREFS, generatedMusicPath),
    offsetof(tHVAPPPREFS, renderedMediaPath),
    offsetof(tHVAPPPREFS, renderPath),
    offsetof(tHVAPPPREFS, prerenderFolderPath),
    offsetof(tHVAPPPREFS, recordPath),
    offsetof(tHVAPPPREFS, importedMediaPath),
    offsetof(tHVAPPPREFS, vobImportPath),
    offsetof(tHVAPPPREFS, capturePath),
    offsetof(tHVAPPPREFS, cdExtractPath),
    offsetof(tHVAPPPREFS, getMediaPath),
    offsetof(tHVAPPPREFS, snapshotSavePath),
    offsetof(tHVAPPPREFS, photoPathForWIA),
    offsetof(tHVAPPPREFS, mixToNewTrackPath),
    offsetof(tHVAPPPREFS, newTakesPath),
    offsetof(tHVAPPPREFS, discImagesPathForMakeMovieWizard),
    offsetof(tHVAPPPREFS, bdBurnImagePath),
    offsetof(tHVAPPPREFS, vcdBurnImagePath),
    offsetof(tHVAPPPREFS, printToTapeImagePath),
    offsetof(tHVAPPPREFS, pspRenderImagePath),
    offsetof(tHVAPPPREFS, multimediaBurnImagePath),
    offsetof(tHVAPPPREFS, daoBurnImagePath),
};
static_assert(sizeof(tHVAPPPREFS::mediaPath) == 520, "folder fields hold 260 characters");

} // namespace

wchar_t* Prefs_GetFolderField(tHVAPPPREFS* prefs, int kind) {
    if (!prefs || kind < 0 || kind >= HVPREFS_FOLDER_KINDS) return nullptr;
    return reinterpret_cast<wchar_t*>(reinterpret_cast<uint8_t*>(prefs) + kFolderFields[kind]);
}
