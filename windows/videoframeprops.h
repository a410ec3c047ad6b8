// The preview's video frame-properties record, as the media library's video descriptions read and fill it.
#pragma once
#include <stdint.h>
#include <stddef.h>
#include <string.h>

struct VideoFrameProps {
    int32_t size;       // 64
    int32_t index;      // -1 when unused
    int32_t reserved0;  // 0
    int32_t fieldOrder; // 0 progressive, 1 upper field first, 2 lower field first; others: the default order
    double frameRate;   // frames per second
    double pixelAspect; // width of a pixel over its height
    uint8_t reserved[32];
};
static_assert(sizeof(VideoFrameProps) == 64, "VideoFrameProps is a 64-byte record");
static_assert(offsetof(VideoFrameProps, frameRate) == 16 && offsetof(VideoFrameProps, pixelAspect) == 24,
              "VideoFrameProps field offsets");

inline void VideoFrameProps_Init(VideoFrameProps* props, double frameRate, int32_t fieldOrder,
                                 double pixelAspect) {
    memset(props, 0, sizeof(*props));
    props->size = sizeof(VideoFrameProps);
    props->index = -1;
    props->fieldOrder = fieldOrder;
    props->frameRate = frameRate;
    props->pixelAspect = pixelAspect > 0 ? pixelAspect : 1.0;
}
