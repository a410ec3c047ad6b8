#include "project/takes.h"

#include "media/mpool/media.h"
#include "project/projectaccess.h"

#include <algorithm>
#include <cmath>

int64_t Event_TimeToSourceFrame(HVPROJECT*, const HVEVENT* event, int takeIndex, int64_t time, double* speed,
                                double* phase) {
    if (speed) *speed = 1.0;
    if (phase) *phase = 0.0;
    if (!event || event->length <= 0) return -1;
    const HVTAKE* take = takeIndex >= 0 ? Event_GetTake(event, takeIndex) : event->activeTake;
    const HVMEDIASTREAM* stream = Take_GetMediaStream(take);
    if (!stream) return 0;
    const double rate = event->playbackRate > 0 ? event->playbackRate : 1.0;
    if (speed) *speed = rate;
    const double fps = stream->frameRate;
    const int64_t frames = stream->frameCount > 0 ? stream->frameCount : 1;
    if (!(fps > 0)) return 0; // a still image has one frame
    // Media time of the moment, and 30 units later to land inside the frame that starts there.
    double position = double(take->offset + (time - event->start)) * rate;
    double shifted = position + 30.0 * rate;
    const double length = double(stream->length);
    if ((event->flags & HVEVENT_F_LOOP) && length > 0) {
        position = std::fmod(position, length);
        shifted = std::fmod(shifted, length);
        if (position < 0) position += length;
        if (shifted < 0) shifted += length;
    }
    int64_t frame = int64_t(std::floor(shifted * fps / 10000000.0));
    frame = std::clamp<int64_t>(frame, 0, frames - 1);
    if (phase) {
        const double exact = position * fps / 10000000.0 - double(frame);
        *phase = exact > 0.0001 && exact < 1.0 ? exact : 0.0;
    }
    return frame;
}
