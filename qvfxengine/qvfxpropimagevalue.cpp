#include "qvfxengine/qvfxpropimagevalue.h"

#include "platform/openfx/ofxnames.h"

namespace {

// Where the pixels of a bitmap begin: after the colour table of an uncompressed bitmap (the colours-used
// count, or 2^bits entries for 8 bits or fewer when it is 0), after the three masks of a bit-field bitmap,
// and after the colours-used entries otherwise.
const void* QvfxImageValuePixels(const BITMAPINFOHEADER* h) {
    const BYTE* start = reinterpret_cast<const BYTE*>(h) + h->biSize;
    if (h->biCompression == BI_BITFIELDS) return reinterpret_cast<const BYTE*>(h) + 52;
    DWORD colours = h->biClrUsed;
    if (h->biCompression == BI_RGB && colours == 0 && h->biBitCount <= 8) colours = 1u << h->biBitCount;
    return start + colours * 4;
}

} // namespace

void CQvfxPropertySetImageValue::Rebuild(const BITMAPINFOHEADER* h, void* bits, int rowBytes) {
    header = h;
    if (!h) {
        pixels = nullptr;
        stride = width = height = 0;
        return;
    }
    pixels = bits ? bits : const_cast<void*>(QvfxImageValuePixels(h));
    stride = rowBytes ? rowBytes : static_cast<int>(((h->biBitCount * h->biWidth + 31) / 8) & ~3);
    width = h->biWidth;
    height = h->biHeight;
}

OfxStatus CQvfxPropertySetImageValue::GetPointer(const char* name, int, void** value) {
    if (!QvfxIsName(name, kOfxImagePropData)) return kOfxStatErrUnknown;
    *value = pixels;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetImageValue::GetString(const char* name, int, char** value) {
    if (QvfxIsName(name, kOfxPropType)) return QvfxAnswerString(value, kOfxTypeImage);
    if (QvfxIsName(name, kOfxImageEffectPropPixelDepth))
        return QvfxAnswerString(value, !header || header->biBitCount == 32 ? kOfxBitDepthByte : kOfxBitDepthFloat);
    if (QvfxIsName(name, kOfxImageEffectPropComponents)) return QvfxAnswerString(value, kOfxImageComponentRGBA);
    if (QvfxIsName(name, kOfxImageEffectPropPreMultiplication))
        return QvfxAnswerString(value, kOfxImageAlphaPremultiplied);
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetImageValue::GetDouble(const char* name, int, double* value) {
    if (!QvfxIsName(name, kOfxImagePropPixelAspectRatio)) return kOfxStatErrUnknown;
    *value = 1.0;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetImageValue::GetInt(const char* name, int index, int* value) {
    if (QvfxIsName(name, kOfxImagePropBounds) || QvfxIsName(name, kOfxImagePropRegionOfDefinition)) {
        const int bounds[4] = {0, 0, width, height};
        if (index < 0 || index > 3) return kOfxStatErrBadIndex;
        *value = bounds[index];
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImagePropRowBytes)) {
        *value = stride;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetImageValue::GetDimension(const char* name, int* count) {
    static const char* const kSingles[] = {kOfxPropType,
                                           kOfxImagePropData,
                                           kOfxImageEffectPropPixelDepth,
                                           kOfxImageEffectPropComponents,
                                           kOfxImageEffectPropPreMultiplication,
                                           kOfxImagePropUniqueIdentifier,
                                           "OfxImageEffectPropPixelOrder",
                                           kOfxImagePropPixelAspectRatio,
                                           kOfxImagePropRowBytes};
    if (QvfxIsName(name, kOfxImagePropBounds) || QvfxIsName(name, kOfxImagePropRegionOfDefinition)) {
        *count = 4;
        return kOfxStatOK;
    }
    for (const char* single : kSingles) {
        if (QvfxIsName(name, single)) {
            *count = 1;
            return kOfxStatOK;
        }
    }
    return kOfxStatErrUnknown;
}
