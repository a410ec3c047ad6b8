// The built-in video templates and frame rates that the Video page offers.
#pragma once
#include <stdint.h>

struct VideoTemplateRow {
    unsigned name; // language string
    uint32_t width, height;
    int32_t fieldOrder;
    double pixelAspect;
    double frameRate;
};

struct VideoFrameRateRow {
    unsigned text; // a format that shows the rate with three decimals and a label
    double rate;
};

const VideoTemplateRow* VideoPresets_GetTemplateTable(int* count);
const VideoFrameRateRow* VideoPresets_GetFrameRateTable(int* count);
// The built-in template whose values match (aspect within 0.0001, rate within 0.005), or -1.
int VideoTemplate_FindBuiltIn(uint32_t width, uint32_t height, int fieldOrder, double pixelAspect, double frameRate,
                              int rotation, int stereoMode);
