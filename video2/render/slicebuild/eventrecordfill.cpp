#include "video2/render/slicebuild/recordfill.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvreadif.h"
#include "media/mpool/media.h"
#include "project/event.h"
#include "project/persist/crc32.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "video2/render/framereader.h"
#include "video2/render/sourcerequests.h"
#include "video2/render/videoservices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

constexpr uint32_t kKeepAspect = 0x1;
constexpr uint32_t kResampleOption = 0x80;
constexpr uint32_t kFieldOption = 0x100;
constexpr uint32_t kResampleChoice = 0x200;

LONG Fixed(double pixels) {
    return LONG(std::lround(pixels * 16384.0));
}

HvFrameDescription FormatOfStream(const HVMEDIASTREAM* s) {
    HvFrameDescription f{};
    f.size = 64;
    f.fieldOrder = s->videoExtension.eInterlace;
    f.frameRate = s->frameRate;
    f.pixelAspect = s->pixelAspect > 0 ? s->pixelAspect : 1.0;
    return f;
}

// The 32-bit key of the media, its path and the reader: it changes whenever any of them changes.
uint32_t MediaCacheKey(const HVMEDIA* media, const HVMEDIASTREAM* stream, IHvReadVideoStream* reader) {
    const int64_t id = media->mediaId;
    uint32_t key = Crc32_Update(0, &id, sizeof(id));
    auto add = [&key](const void* bytes, size_t n) { key += Crc32_Update(key, bytes, n); };
    add(media->path, std::wcslen(media->path) * sizeof(wchar_t));
    add(&media->wordC, sizeof(media->wordC));
    add(&media->wordD, sizeof(media->wordD));
    add(&stream->index, sizeof(stream->index));
    const uint64_t address = uint64_t(uintptr_t(reader));
    add(&address, sizeof(address));
    const double value = 1.0;
    add(&value, sizeof(value));
    return key;
}

} // namespace

void HvEventFrame_PlaceRect(RECT* dest, RECT* crop, RECT* fitted, SIZE src, SIZE out, int keepAspect, int cropInUse,
                            double sourceAspect, double outputAspect) {
    if (cropInUse) {
        if (crop->left > crop->right) std::swap(crop->left, crop->right);
        if (crop->top > crop->bottom) std::swap(crop->top, crop->bottom);
    }
    const RECT whole{0, 0, out.cx * 16384, out.cy * 16384};
    if (keepAspect) {
        // The source's display size (the whole source, or the crop) fitted into the output at its own aspect.
        const double sw = cropInUse ? src.cx : (crop->right - crop->left) / 16384.0;
        const double sh = cropInUse ? src.cy : (crop->bottom - crop->top) / 16384.0;
        const double sourceDisplay = sh > 0 ? sw * sourceAspect / sh : 1.0;
        const double outputDisplay = double(out.cx) * outputAspect / double(out.cy);
        double fw = out.cx, fh = out.cy;
        if (sourceDisplay >= outputDisplay)
            fh = double(out.cx) * outputAspect / sourceDisplay;
        else
            fw = double(out.cy) * sourceDisplay / outputAspect;
        const double x0 = (out.cx - fw) / 2, y0 = (out.cy - fh) / 2;
        *fitted = RECT{Fixed(x0), Fixed(y0), Fixed(x0 + fw), Fixed(y0 + fh)};
        if (cropInUse) {
            const double kx = fw / src.cx, ky = fh / src.cy;
            *dest = RECT{LONG(fitted->left + crop->left * kx), LONG(fitted->top + crop->top * ky),
                         LONG(fitted->left + crop->right * kx), LONG(fitted->top + crop->bottom * ky)};
        } else {
            *dest = *fitted;
        }
    } else {
        *fitted = whole;
        if (cropInUse) {
            const double kx = double(out.cx) / src.cx, ky = double(out.cy) / src.cy;
            *dest = RECT{LONG(crop->left * kx), LONG(crop->top * ky), LONG(crop->right * kx), LONG(crop->bottom * ky)};
        } else {
            *dest = whole;
        }
    }
    // A crop reaching past the source is cut, and the destination shrinks with it.
    const RECT frame{0, 0, src.cx * 16384, src.cy * 16384};
    const double w = double(crop->right - crop->left), h = double(crop->bottom - crop->top);
    if (w > 0 && h > 0) {
        const double dw = double(dest->right - dest->left) / w, dh = double(dest->bottom - dest->top) / h;
        if (crop->left < frame.left) dest->left += LONG((frame.left - crop->left) * dw), crop->left = frame.left;
        if (crop->top < frame.top) dest->top += LONG((frame.top - crop->top) * dh), crop->top = frame.top;
        if (crop->right > frame.right) dest->right -= LONG((crop->right - frame.right) * dw), crop->right = frame.right;
        if (crop->bottom > frame.bottom)
            dest->bottom -= LONG((crop->bottom - frame.bottom) * dh), crop->bottom = frame.bottom;
    }
}

void HvEventFrame_FitNearAspect(const HvFrameDescription* output, SIZE outputSize, HvFrameDescription* source, SIZE* size,
                                double decodeScale, int32_t adjust[8]) {
    std::memset(adjust, 0, sizeof(int32_t) * 8);
    if (double(std::max(size->cx, size->cy)) / decodeScale > 2047) return;
    const double a = double(outputSize.cx) * output->pixelAspect / double(outputSize.cy);
    const double r = (double(size->cx) * source->pixelAspect / double(size->cy)) / a;
    const bool bothInterlaced = (source->fieldOrder == 1 || source->fieldOrder == 2) &&
                                (output->fieldOrder == 1 || output->fieldOrder == 2);
    const SIZE before = *size;
    if (r > 1 && r < 1.04) {
        const double shortfall = 1.0 - double(size->cy) / (double(outputSize.cy) * decodeScale);
        if (shortfall > 0 && shortfall < 0.02) {
            const int32_t n = int32_t(std::lround(outputSize.cy * decodeScale)) - size->cy;
            int32_t top = n / 2;
            if (std::fabs(decodeScale - 1.0) < 0.01) {
                const bool sameOrder = source->fieldOrder == output->fieldOrder;
                if ((top % 2 == 0) != sameOrder) top = top > 0 ? top - 1 : top + 1;
                source->fieldOrder = output->fieldOrder;
            }
            adjust[6] = top;
            adjust[7] = n - top;
            size->cy += n;
        } else {
            const int32_t w = int32_t(std::lround(size->cy * a / source->pixelAspect));
            adjust[1] = (size->cx - w) / 2, adjust[2] = 0, adjust[3] = adjust[1] + w, adjust[4] = size->cy;
            size->cx = w;
        }
    } else if (r > 0.96 && r < 1) {
        const int32_t h = int32_t(std::lround(size->cx * source->pixelAspect / a));
        int32_t top = (size->cy - h) / 2;
        if (bothInterlaced) {
            const bool sameOrder = source->fieldOrder == output->fieldOrder;
            if ((top % 2 == 0) != sameOrder) top = top > 0 ? top - 1 : top + 1;
            source->fieldOrder = output->fieldOrder;
        }
        adjust[1] = 0, adjust[2] = top, adjust[3] = size->cx, adjust[4] = top + h;
        size->cy = h;
    }
    adjust[0] = (size->cx != before.cx || size->cy != before.cy) ? 1 : 0;
    if (bothInterlaced && source->fieldOrder != output->fieldOrder) {
        adjust[5] = source->fieldOrder == 1 ? -1 : 1;
        source->fieldOrder = output->fieldOrder;
    }
}

void HvEventRenderRecord_Fill(HvEventRenderRecord* e, int32_t* needsUpdate, const HvRenderDescription* d,
                              HVPROJECT* project, HVEVENT* event, int takeIndex, int gridCount, const float fade[2],
                              int64_t time, int64_t secondTime, double outputRate, int64_t, const HvSourceDescription* source,
                              int32_t pass) {
    auto raise = [needsUpdate] {
        if (needsUpdate) *needsUpdate = 1;
    };
    e->fade[0] = fade[0];
    e->fade[1] = fade[1];
    if (source && ((source->kind == 1 && source->subKind == 1) || source->kind == 6)) e->directSource = 1;
    if (source && ((source->kind == 1 && source->subKind == 2) || source->kind == 7 || source->kind == 8))
        e->fade[0] = e->fade[1] = 1.0f;
    const bool outRotated = d->rotation == 1 || d->rotation == 3;
    const SIZE outSize{outRotated ? d->height : d->width, outRotated ? d->width : d->height};
    const double outAspect = outRotated && d->frame.pixelAspect != 0 ? 1.0 / d->frame.pixelAspect : d->frame.pixelAspect;
    HvFrameDescription outFormat = d->frame;
    outFormat.pixelAspect = outAspect;
    const int takes = Event_GetTakeCount(event);
    HVTAKE* take = takeIndex >= 0 && takeIndex < takes ? Event_GetTake(event, takeIndex) : event->activeTake;
    HVMEDIASTREAM* stream = Take_GetMediaStream(take);
    IHvReadVideoStream* reader = nullptr;
    if (stream && stream->media && !(stream->media->flags & MEDIAF_OFFLINE)) MediaStream_GetVideoReader(stream, &reader);
    double speed = 1.0, phase = 0.0;
    int64_t frame = take ? Event_TimeToSourceFrame(project, event, takeIndex < takes ? takeIndex : -1, time, &speed, &phase) : 0;
    if (source && source->kind == 6) frame = 0;
    e->eventOption = int32_t(event->video.videoSwitches);
    if (!reader) {
        e->flags |= HVEVT_F_NOSOURCE;
        e->sourceFormat = e->workFormat = outFormat;
        e->sourceSize = e->decodedSize = e->readSize = outSize;
    } else {
        e->sourceFormat = FormatOfStream(stream);
        e->sourceSize = SIZE{stream->width, stream->height};
        e->rotation = stream->orientation;
        e->stereoLayout = stream->stereoMode;
        if (e->rotation == 1 || e->rotation == 3) {
            std::swap(e->sourceSize.cx, e->sourceSize.cy);
            e->sourceFormat.pixelAspect = 1.0 / e->sourceFormat.pixelAspect;
        }
        e->quality = d->quality;
        if (takeIndex >= 0 || gridCount > 1) e->quality = std::min(e->quality, 2);
        const double scale = 1.0 / std::max(gridCount, 1);
        const double log2s = std::log2(scale);
        const int level = e->quality < 3 ? int(std::nearbyint(1.5e-8 - log2s)) : int(std::nearbyint(-(log2s + 0.499999985)));
        e->level = std::max(level, 0);
        HVGETFRAMEARGS request{};
        request.dwFlags = d->pixelType == 32 ? 0x80 : 0x20;
        request.fccPixelType = BI_RGB;
        request.cBitsPerPixel = uint16_t(d->pixelType == 32 ? 128 : 32);
        request.eQuality = e->quality & 0xF;
        request.dScale = std::ldexp(1.0, -e->level);
        HVGETFRAMEINFO info{};
        if (FAILED(reader->GetFrameInfo(std::max<int64_t>(frame, 0), &request, &info))) {
            e->level = 0;
            e->quality = 3;
            e->decodedSize = e->sourceSize;
            e->decodedPixelType = d->pixelType;
        } else {
            e->decodedSize = SIZE{info.bih.biWidth, std::abs(info.bih.biHeight)};
            e->decodedPixelType = int32_t(HvGetPixelType(&info.bih));
            if (info.dVideoScale < 1) e->sourceFormat.fieldOrder = 0;
            e->alphaType = info.vex.Alpha.eType;
        }
        e->workFormat = e->sourceFormat;
        if (d->nearAspect) {
            SIZE size = e->decodedSize;
            HvEventFrame_FitNearAspect(&outFormat, outSize, &e->workFormat, &size, std::ldexp(1.0, -e->level), e->adjust);
            e->decodedSize = size;
        }
        e->readSize = e->decodedSize;
        if (std::fabs(e->sourceFormat.pixelAspect - outAspect) <= 0.0001) e->sourceFormat.pixelAspect = outAspect;
        if (std::fabs(e->sourceFormat.frameRate - outputRate) <= 0.005) e->sourceFormat.frameRate = outputRate;
        e->outputPixelType = d->pixelType;
        e->streamEnd = stream->frameCount > 0 ? stream->frameCount : 1;
        const bool interlaced = e->sourceFormat.fieldOrder == 1 || e->sourceFormat.fieldOrder == 2;
        if (interlaced && secondTime != time && e->sourceFormat.frameRate == outputRate) {
            double speed2 = 1.0, phase2 = 0.0;
            const int64_t at = std::max(secondTime, event->start);
            const int64_t second = Event_TimeToSourceFrame(project, event, -1, at, &speed2, &phase2);
            if (speed2 >= 0.99999 && speed2 <= 1.00001) frame = std::min(second, e->streamEnd - 1);
        }
        const double rate = e->sourceFormat.frameRate;
        const bool rateDiffers = std::fabs(std::fabs(speed) * rate - outputRate) > 0.005;
        const bool reverse = speed < 0 && e->sourceFormat.fieldOrder != 0 && (pass == 2 || pass == 3);
        const uint32_t option = event->video.videoSwitches;
        bool resample;
        if (!(option & kResampleChoice))
            resample = (d->resample || (option & kResampleOption)) && e->quality > 2 && (rateDiffers || reverse) &&
                       rate != 1000.0;
        else
            resample = outputRate >= 23.0 && e->quality >= 3 && (rateDiffers || reverse) && rate != 1000.0;
        if (resample && rate > 0) e->flags |= HVEVT_F_RESAMPLE;
        if ((option & kFieldOption) && (pass == 2 || pass == 3)) {
            e->flags |= HVEVT_F_FIELDOPTION;
            raise();
        }
        if (event->playbackRate != 1.0) {
            e->flags |= HVEVT_F_RATE;
            e->flags &= ~uint32_t(HVEVT_F_RESAMPLE);
            phase = 0;
            raise();
        }
        e->cacheKey = MediaCacheKey(stream->media, stream, reader);
        e->mediaFxCount = HvEffectEntries_Build(&e->mediaFx, needsUpdate, stream->media->fxChain, time, event->start,
                                                event->length, 0, 0, 0, 0, 0);
        if (pass != 0 && (interlaced || e->sourceFormat.fieldOrder != d->frame.fieldOrder || e->rotation != d->rotation))
            raise();
    }
    e->speed = std::fabs(speed);
    e->phase = phase;
    e->kind = 2;
    e->sourceFrame = std::max<int64_t>(frame, 0);
    e->fx1Count = HvEffectEntries_Build(&e->fx1, needsUpdate, event->video.fxChains[0], time, event->start,
                                        event->length, 0, 0, 0, 0, 1);
    e->fx2Count = HvEffectEntries_Build(&e->fx2, needsUpdate, event->video.fxChains[0], time, event->start,
                                        event->length, 0, 0, 0, 0, 2);
    // Requests of the source frames this slice needs.
    if (reader) {
        e->main.source = reader;
        reader->AddRef();
        e->main.tag = int64_t(e->cacheKey & 0x7FFFFFFF);
        e->main.services = HvVideoServices_Get();
        HvSourceRequests_Add(&e->main, 0, e->sourceFrame, d->pixelType, d->pixelType == 32 ? d->frame.gamma : 0.0,
                             e->level, &e->readRect, uint32_t(e->quality), e->readerFrameValue);
        HvSourceRequests_Plan(e, outputRate, e->directSource);
        reader->Release();
    }
    e->timeInEvent = std::max<int64_t>(0, time - event->start);
    // Placement: the whole decoded frame (the crop of pan/crop once events carry one) into the output.
    e->crop = RECT{0, 0, e->decodedSize.cx * 16384, e->decodedSize.cy * 16384};
    e->flags &= ~uint32_t(HVEVT_F_CROPPED);
    HvEventFrame_PlaceRect(&e->dest, &e->crop, &e->fitted, e->decodedSize, outSize,
                           (event->video.videoSwitches & kKeepAspect) ? 1 : 0, 0, e->sourceFormat.pixelAspect,
                           outAspect);
}
