#include "dialogs/projprops/videotemplates.h"

#include <cmath>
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

int VideoTemplate_FindBuiltIn(uint32_t width, uint32_t height, int fieldOrder, double pixelAspect, double frameRate,
                              int rotation, int stereoMode) {
    if (rotation != 0 || stereoMode != 0) return -1;
    int count = 0;
    const VideoTemplateRow* rows = VideoPresets_GetTemplateTable(&count);
    for (int i = 0; i < count; ++i) {
        const VideoTemplateRow& t = rows[i];
        if (t.width == width && t.height == height && t.fieldOrder == fieldOrder &&
            std::fabs(t.pixelAspect - pixelAspect) <= 0.0001 && std::fabs(t.frameRate - frameRate) <= 0.005)
            return i;
    }
    return -1;
}
