#include "dialogs/projprops/videotemplates.h"

#include "shell/services/shelltext.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace videotemplates {

constexpr double kNtsc = 30000.0 / 1001, kNtscFilm = 24000.0 / 1001, kNtscDouble = 60000.0 / 1001;

const VideoTemplateRow kTemplates[] = {
    {17452, 320, 240, 0, 1.0, kNtsc},
    {33267, 640, 480, 0, 1.0, kNtsc},
    {33268, 640, 480, 0, 1.0, 25},
    {33269, 640, 360, 0, 1.0, kNtsc},
    {33270, 640, 360, 0, 1.0, 25},
    {17447, 720, 480, 2, 10.0 / 11, kNtsc},
    {17459, 720, 480, 2, 40.0 / 33, kNtsc},
    {17858, 720, 480, 0, 10.0 / 11, kNtscFilm},
    {17801, 720, 480, 0, 40.0 / 33, kNtscFilm},
    {17449, 720, 486, 2, 10.0 / 11, kNtsc},
    {17758, 720, 486, 1, 10.0 / 11, kNtsc},
    {17759, 720, 486, 1, 40.0 / 33, kNtsc},
    {17760, 720, 486, 0, 10.0 / 11, kNtscFilm},
    {17761, 720, 486, 0, 40.0 / 33, kNtscFilm},
    {17462, 720, 576, 2, 59.0 / 54, 25},
    {17460, 720, 576, 2, 118.0 / 81, 25},
    {17762, 720, 576, 1, 59.0 / 54, 25},
    {17763, 720, 576, 1, 118.0 / 81, 25},
    {17746, 1280, 720, 0, 1.0, kNtsc},
    {17747, 1280, 720, 0, 1.0, 25},
    {17764, 1280, 720, 0, 1.0, kNtscFilm},
    {17749, 1440, 1080, 1, 4.0 / 3, kNtsc},
    {17750, 1440, 1080, 1, 4.0 / 3, 25},
    {17765, 1440, 1080, 0, 4.0 / 3, kNtscFilm},
    {17850, 1280, 720, 0, 1.0, kNtscDouble},
    {18232, 1280, 720, 0, 1.0, 50},
    {17853, 1920, 1080, 1, 1.0, kNtsc},
    {17949, 1920, 1080, 1, 1.0, 25},
    {17851, 1920, 1080, 0, 1.0, kNtscFilm},
    {17871, 2048, 1152, 0, 1.0, kNtscFilm},
    {17872, 4096, 2304, 0, 1.0, kNtscFilm},
};

const VideoFrameRateRow kFrameRates[] = {
    {17168, 12},       {17172, 12.5}, {17170, 15000.0 / 1001}, {17166, 15}, {17810, kNtscFilm},
    {17167, 24},       {17171, 25},   {17169, kNtsc},          {17753, 50}, {17752, kNtscDouble},
};

} // namespace videotemplates

const VideoTemplateRow* VideoPresets_GetTemplateTable(int* count) {
    if (count) *count = static_cast<int>(std::size(videotemplates::kTemplates));
    return videotemplates::kTemplates;
}

const VideoFrameRateRow* VideoPresets_GetFrameRateTable(int* count) {
    if (count) *count = static_cast<int>(std::size(videotemplates::kFrameRates));
    return videotemplates::kFrameRates;
}

void VideoTemplate_BuiltInRecord(int index, VIDEOTEMPLATE* record) {
    std::memset(record, 0, sizeof *record);
    if (index < 0 || index >= static_cast<int>(std::size(videotemplates::kTemplates))) return;
    const VideoTemplateRow& t = videotemplates::kTemplates[index];
    record->valid = 1;
    record->fieldOrder = t.fieldOrder;
    record->width = t.width;
    record->height = t.height;
    record->pixelAspect = t.pixelAspect;
    record->frameRate = t.frameRate;
    record->nameId = t.name;
    for (int mode = 5; mode <= 9; ++mode) record->stereo[mode].crosstalkWhenRendering = 1;
}

void VideoTemplate_FromRecord(const tHVPROJPROPSDATA* r, VIDEOTEMPLATE* out) {
    std::memset(out, 0, sizeof *out);
    out->valid = 1;
    out->fieldOrder = r->fieldOrder;
    out->width = r->width;
    out->height = r->height;
    out->pixelAspect = r->pixelAspect;
    out->frameRate = r->frameRate;
    out->rotation = r->rotation;
    out->stereoMode = r->stereoMode;
    std::memcpy(out->stereo, r->stereoRows, sizeof out->stereo);
}

int VideoTemplate_FormatName(int row, wchar_t* text, int capacity) {
    if (!text || capacity <= 0) return 0;
    text[0] = 0;
    if (row < 0 || row >= static_cast<int>(std::size(videotemplates::kTemplates))) return 0;
    const VideoTemplateRow& t = videotemplates::kTemplates[row];
    wchar_t name[128] = {}, format[128] = {};
    Shell_LoadString(t.name, name, 128);
    if (!Shell_LoadString(17157, format, 128)) wcscpy(format, L"%ls (%ux%u; %.3f fps)");
    swprintf(text, capacity, format, name, t.width, t.height, t.frameRate);
    return static_cast<int>(wcslen(text));
}

bool VideoTemplate_IsBuiltInName(const wchar_t* text) {
    for (int i = 0; text && i < static_cast<int>(std::size(videotemplates::kTemplates)); ++i) {
        wchar_t name[VIDEOTEMPLATE_NAME];
        VideoTemplate_FormatName(i, name, VIDEOTEMPLATE_NAME);
        if (std::wcscmp(name, text) == 0) return true;
    }
    return false;
}

int VideoTemplate_FindMatch(const tHVPROJPROPSDATA* record, bool withStored) {
    VIDEOTEMPLATE values;
    VideoTemplate_FromRecord(record, &values);
    for (int i = 0; i < static_cast<int>(std::size(videotemplates::kTemplates)); ++i) {
        VIDEOTEMPLATE row;
        VideoTemplate_BuiltInRecord(i, &row);
        values.nameId = row.nameId;
        if (std::memcmp(&values, &row, sizeof row) == 0) return i;
    }
    if (!withStored) return -1;
    values.nameId = 0;
    const int count = VideoProfiles_Count();
    for (int id = 0; id < count; ++id) {
        VIDEOTEMPLATE stored;
        if (VideoProfiles_Read(id, &stored) && std::memcmp(&values, &stored, sizeof stored) == 0)
            return VIDEOTEMPLATE_BUILTIN_COUNT + id;
    }
    return -1;
}

namespace videotemplates {

bool Matches(const VIDEOTEMPLATE& t, uint32_t width, uint32_t height, int fieldOrder, double pixelAspect, int rotation,
             int stereoMode, const HVPROJPROPSSTEREO* stereoRows, double frameRate) {
    return t.width == width && t.height == height && t.fieldOrder == fieldOrder && t.rotation == rotation &&
           t.stereoMode == stereoMode && std::memcmp(t.stereo, stereoRows, sizeof t.stereo) == 0 &&
           std::fabs(t.pixelAspect - pixelAspect) <= 0.0001 && std::fabs(t.frameRate - frameRate) <= 0.005;
}

} // namespace videotemplates

int VideoTemplate_FindName(uint32_t width, uint32_t height, int fieldOrder, double pixelAspect, int rotation,
                           int stereoMode, const HVPROJPROPSSTEREO* stereoRows, double frameRate, wchar_t* text,
                           int capacity) {
    HVPROJPROPSSTEREO none[PROJPROPS_STEREO_MODES] = {};
    if (!stereoRows) stereoRows = none;
    for (int i = 0; i < static_cast<int>(std::size(videotemplates::kTemplates)); ++i) {
        VIDEOTEMPLATE row;
        VideoTemplate_BuiltInRecord(i, &row);
        if (videotemplates::Matches(row, width, height, fieldOrder, pixelAspect, rotation, stereoMode, stereoRows,
                                    frameRate)) {
            VideoTemplate_FormatName(i, text, capacity);
            return 1;
        }
    }
    const int count = VideoProfiles_Count();
    for (int id = 0; id < count; ++id) {
        VIDEOTEMPLATE stored;
        if (VideoProfiles_Read(id, &stored) &&
            videotemplates::Matches(stored, width, height, fieldOrder, pixelAspect, rotation, stereoMode, stereoRows,
                                    frameRate) &&
            VideoProfiles_GetName(id, text, capacity))
            return 1;
    }
    return 0;
}
