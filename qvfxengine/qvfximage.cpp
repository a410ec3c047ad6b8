#include "qvfxengine/qvfximage.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxpropclip.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvdib.h"

#include <cstdio>
#include <new>
#include <utility>

namespace {

volatile LONG g_qvfxImageCounter = 0;

// The frame's top row and its signed step to the next row down.
bool QvfxRowsOf(const BITMAPINFOHEADER* header, void* bits, LONG stride, BYTE** top, ptrdiff_t* step) {
    return SUCCEEDED(HvDibRowAccess(header, bits, stride, top, step));
}

} // namespace

void Qvfx_SwapRB(const BITMAPINFOHEADER* header, void* bits, LONG stride) {
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    if (!header || !bits || !QvfxRowsOf(header, bits, stride, &top, &step)) return;
    const LONG width = header->biWidth, height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    const bool floats = header->biBitCount == 128;
    for (LONG y = 0; y < height; ++y) {
        BYTE* row = top + step * y;
        if (floats) {
            auto* p = reinterpret_cast<float*>(row);
            for (LONG x = 0; x < width; ++x) std::swap(p[4 * x], p[4 * x + 2]);
        } else {
            for (LONG x = 0; x < width; ++x) std::swap(row[4 * x], row[4 * x + 2]);
        }
    }
}

CQvfxPropertySetImage::CQvfxPropertySetImage(CQvfxImage* image) : CQvfxPropertySetBase(image), uniqueId_{} {
    std::snprintf(uniqueId_, sizeof uniqueId_, "%ld", static_cast<long>(InterlockedIncrement(&g_qvfxImageCounter)));
}

OfxStatus CQvfxPropertySetImage::GetPointer(const char* name, int, void** value) {
    if (!QvfxIsName(name, kOfxImagePropData)) return kOfxStatErrUnknown;
    *value = Image()->data;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetImage::GetString(const char* name, int, char** value) {
    const CQvfxImage* image = Image();
    if (QvfxIsName(name, kOfxImageEffectPropPixelDepth))
        return QvfxAnswerString(value, image->pixelType == HVPIXELTYPE_BGRAF ? kOfxBitDepthFloat : kOfxBitDepthByte);
    if (QvfxIsName(name, kOfxImageEffectPropComponents)) return QvfxAnswerString(value, kOfxImageComponentRGBA);
    if (QvfxIsName(name, kOfxImageEffectPropPreMultiplication))
        return QvfxAnswerString(value, kOfxImageAlphaPremultiplied);
    if (QvfxIsName(name, kOfxImagePropUniqueIdentifier)) return QvfxAnswerString(value, uniqueId_);
    if (QvfxIsName(name, kOfxImagePropField)) {
        static const char* const kFields[] = {kOfxImageFieldNone, kOfxImageFieldBoth, kOfxImageFieldUpper,
                                              kOfxImageFieldLower};
        const int field = image->field;
        return QvfxAnswerString(value, field >= 0 && field <= 3 ? kFields[field] : kOfxImageFieldNone);
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetImage::GetDouble(const char* name, int index, double* value) {
    const CQvfxImage* image = Image();
    if (QvfxIsName(name, kOfxImagePropPixelAspectRatio)) {
        *value = image->pixelAspect;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropRenderScale)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = image->renderScale[index];
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetImage::GetInt(const char* name, int index, int* value) {
    const CQvfxImage* image = Image();
    if (QvfxIsName(name, kOfxImagePropRowBytes)) {
        *value = image->rowBytes;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImagePropBounds) || QvfxIsName(name, kOfxImagePropRegionOfDefinition)) {
        if (index < 0 || index > 3) return kOfxStatErrBadIndex;
        const int bounds[4] = {0, 0, image->width, image->height};
        *value = bounds[index];
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetImage::GetDimension(const char* name, int* count) {
    if (QvfxIsName(name, kOfxImagePropBounds) || QvfxIsName(name, kOfxImagePropRegionOfDefinition))
        *count = 4;
    else if (QvfxIsName(name, kOfxImageEffectPropRenderScale))
        *count = 2;
    else if (QvfxIsName(name, kOfxImagePropData) || QvfxIsName(name, kOfxImagePropRowBytes) ||
             QvfxIsName(name, kOfxImageEffectPropPixelDepth) || QvfxIsName(name, kOfxImageEffectPropComponents) ||
             QvfxIsName(name, kOfxImageEffectPropPreMultiplication) ||
             QvfxIsName(name, kOfxImagePropUniqueIdentifier) || QvfxIsName(name, kOfxImagePropField) ||
             QvfxIsName(name, kOfxImagePropPixelAspectRatio))
        *count = 1;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

CQvfxImage* CQvfxImage::FromHandle(OfxPropertySetHandle handle) {
    auto* set = static_cast<CQvfxPropertySetImage*>(CQvfxPropertySetBase::FromHandle(handle));
    return set ? set->Image() : nullptr;
}

CQvfxImage* CQvfxImage::Create(CQvfxClip* clip, const QvfxRenderFrame& frame, int64_t time, int field, int view,
                               bool swapRB) {
    if (!frame.header || !frame.bits) return nullptr;
    auto* image = new (std::nothrow) CQvfxImage();
    if (!image) return nullptr;
    image->clip = clip;
    image->header = frame.header;
    image->frameBits = frame.bits;
    image->frameStride = frame.stride;
    image->width = frame.header->biWidth;
    image->height = frame.header->biHeight < 0 ? -frame.header->biHeight : frame.header->biHeight;
    image->pixelType = HvGetPixelType(frame.header);
    image->pixelAspect = frame.pixelAspect > 0 ? frame.pixelAspect : 1.0;
    image->renderScale[0] = image->renderScale[1] = 1.0;
    image->field = field;
    image->view = view;
    image->time = time;
    image->swapNeeded = swapRB && !(clip && (clip->flags & QVFX_CLIP_ISMASK)) ? 1 : 0;
    const BITMAPINFOHEADER* header = frame.header;
    void* bits = frame.bits;
    LONG stride = frame.stride;
    if (image->swapNeeded && frame.readOnly) {
        // A shared frame stays as it is: the plug-in reads a private copy in its own channel order.
        if (SUCCEEDED(HvDibAlloc(&image->privateDib, image->pixelType, image->width, image->height))) {
            const RECT all{0, 0, image->width, image->height};
            if (FAILED(HvDibCopy(image->privateDib, HvDibGetBits(image->privateDib), &all, 0, frame.header,
                                 frame.bits, &all, frame.stride, 0, 0, 0))) {
                HvDibFree(image->privateDib);
                image->privateDib = nullptr;
            }
        }
        if (image->privateDib) {
            header = image->privateDib;
            bits = HvDibGetBits(image->privateDib);
            stride = 0;
        } else {
            image->swapNeeded = 0; // no copy: the plug-in sees the frame as it is
        }
    }
    if (image->swapNeeded) Qvfx_SwapRB(header, bits, stride);
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    if (!QvfxRowsOf(header, bits, stride, &top, &step)) {
        Destroy(image);
        return nullptr;
    }
    image->data = top + step * (image->height - 1);
    image->rowBytes = static_cast<LONG>(-step);
    image->propertySet = new (std::nothrow) CQvfxPropertySetImage(image);
    if (!image->propertySet) {
        Destroy(image);
        return nullptr;
    }
    if (clip && clip->propertySet && clip->propertySet->traceLog)
        image->propertySet->traceLog = clip->propertySet->traceLog;
    return image;
}

void CQvfxImage::Destroy(CQvfxImage* image) {
    if (!image) return;
    if (image->privateDib) {
        // An input's copy is dropped unread; an output's goes back into the frame in the frame's order.
        if (image->clip && !image->clip->isInput) {
            if (image->swapNeeded) Qvfx_SwapRB(image->privateDib, HvDibGetBits(image->privateDib), 0);
            const RECT all{0, 0, image->width, image->height};
            HvDibCopy(image->header, image->frameBits, &all, image->frameStride, image->privateDib,
                      HvDibGetBits(image->privateDib), &all, 0, 0, 0, 0);
        }
        HvDibFree(image->privateDib);
    } else if (image->swapNeeded) {
        Qvfx_SwapRB(image->header, image->frameBits, image->frameStride);
    }
    if (image->propertySet) image->propertySet->Destroy();
    delete image;
}
