#include "qvfxengine/qvfxpropclip.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxplugin.h"
#include "platform/openfx/ofxnames.h"
#include "hvcore/hvdib.h"

#include <initializer_list>

namespace {

const char* const kQvfxFieldExtractions[] = {kOfxImageFieldBoth, kOfxImageFieldSingle, kOfxImageFieldDoubled};

uint32_t QvfxClipFlagOf(const char* name) {
    if (QvfxIsName(name, kOfxImageEffectPropTemporalClipAccess)) return QVFX_CLIP_TEMPORAL;
    if (QvfxIsName(name, kOfxImageClipPropOptional)) return QVFX_CLIP_OPTIONAL;
    if (QvfxIsName(name, kOfxImageClipPropIsMask)) return QVFX_CLIP_ISMASK;
    if (QvfxIsName(name, kOfxImageEffectPropSupportsTiles)) return QVFX_CLIP_TILES;
    return 0;
}

wchar_t** QvfxClipText(CQvfxClip* clip, const char* name, int* cache) {
    if (QvfxIsName(name, kOfxPropLabel)) return *cache = 1, &clip->label;
    if (QvfxIsName(name, kOfxPropShortLabel)) return *cache = 2, &clip->shortLabel;
    if (QvfxIsName(name, kOfxPropLongLabel)) return *cache = 3, &clip->longLabel;
    return nullptr;
}

bool QvfxIsInstanceClipName(const char* name) {
    for (const char* n : {kOfxImageEffectPropComponents, kOfxImageEffectPropPreMultiplication,
                          kOfxImageClipPropFieldOrder, kOfxImageClipPropUnmappedPixelDepth,
                          kOfxImageClipPropUnmappedComponents, kOfxImageEffectPropFrameRate,
                          kOfxImageEffectPropUnmappedFrameRate, kOfxImageEffectPropFrameRange,
                          kOfxImageEffectPropUnmappedFrameRange, kOfxImagePropPixelAspectRatio})
        if (QvfxIsName(name, n)) return true;
    return false;
}

const char* QvfxFieldOrderText(int fieldOrder) {
    return fieldOrder == 1 ? kOfxImageFieldUpper : (fieldOrder == 2 ? kOfxImageFieldLower : kOfxImageFieldNone);
}

} // namespace

CQvfxPropertySetClip::~CQvfxPropertySetClip() {
    for (QvfxUtf8Cache& cache : caches_) cache.Free();
    for (char* text : components_) QvfxFree(text);
}

const char* CQvfxPropertySetClip::GetTypeName() {
    char name[256];
    QvfxWideToAnsi(Clip()->name, name, 256);
    lstrcpynA(typeName_, "Clip", 256);
    lstrcpynA(typeName_ + 4, name, 256 - 4);
    return typeName_;
}

// The pixel type (of the current image, else of the instance's format) as an OpenFX depth; a float image
// counts as 8-bit for a plug-in that renders no float.
const char* CQvfxPropertySetClip::PixelDepthText(bool unmapped) const {
    const CQvfxClip* clip = Clip();
    const CQvfxPlugIn* owner = clip->owner;
    DWORD type = HVPIXELTYPE_NONE;
    if (clip->image.present && (!unmapped || clip->image.hasFrameFormat))
        type = clip->image.pixelType;
    else if (owner)
        type = owner->videoFormat.pixelType;
    const uint32_t depths = owner ? owner->bitDepths : 0;
    if (type == HVPIXELTYPE_BGRAF && !(depths & (QVFX_DEPTH_RGBA_FLOAT | QVFX_DEPTH_BGRA_FLOAT)))
        type = HVPIXELTYPE_BGRA32;
    if (type == HVPIXELTYPE_BGRA32 || type == HVPIXELTYPE_BGRA32_HV) return kOfxBitDepthByte;
    if (type == HVPIXELTYPE_BGRAF) return kOfxBitDepthFloat;
    return kOfxBitDepthNone;
}

OfxStatus CQvfxPropertySetClip::SetString(const char* name, int, const char* value) {
    CQvfxClip* clip = Clip();
    if (clip->instanceFlag) return kOfxStatErrValue;
    int cache = 0;
    if (wchar_t** field = QvfxClipText(clip, name, &cache)) {
        wchar_t* copy = QvfxStrDupUtf8(value);
        QvfxFreeString(field);
        *field = copy;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageClipPropFieldExtraction)) {
        for (int i = 0; i < 3; ++i) {
            if (QvfxIsName(value, kQvfxFieldExtractions[i])) {
                clip->fieldExtraction = i;
                return kOfxStatOK;
            }
        }
        return kOfxStatErrValue;
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedComponents)) {
        if (componentCount_ < 10) components_[componentCount_++] = QvfxStrDupA(value);
        if (QvfxIsName(value, kOfxImageComponentNone))
            clip->components |= QVFX_COMPONENT_NONE;
        else if (QvfxIsName(value, kOfxImageComponentRGBA))
            clip->components |= QVFX_COMPONENT_RGBA;
        else if (QvfxIsName(value, kOfxImageComponentAlpha))
            clip->components |= QVFX_COMPONENT_ALPHA;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetClip::SetInt(const char* name, int, int value) {
    CQvfxClip* clip = Clip();
    if (clip->instanceFlag) return kOfxStatErrValue;
    const uint32_t bit = QvfxClipFlagOf(name);
    if (!bit) return kOfxStatErrUnknown;
    if (value & 1)
        clip->flags |= bit;
    else
        clip->flags &= ~bit;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetClip::GetString(const char* name, int index, char** value) {
    CQvfxClip* clip = Clip();
    if (QvfxIsName(name, kOfxPropType)) return QvfxAnswerString(value, kOfxTypeClip);
    if (QvfxIsName(name, kOfxPropName)) return QvfxAnswerString(value, caches_[kName].Set(clip->name));
    int cache = 0;
    if (wchar_t** field = QvfxClipText(clip, name, &cache)) return QvfxAnswerString(value, caches_[cache].Set(*field));
    if (QvfxIsName(name, kOfxImageClipPropFieldExtraction)) {
        const int extraction = clip->fieldExtraction;
        if (extraction < 0 || extraction > 2) return kOfxStatErrValue;
        return QvfxAnswerString(value, kQvfxFieldExtractions[extraction]);
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedComponents)) {
        if (index < 0 || index >= componentCount_) return kOfxStatErrBadIndex;
        return QvfxAnswerString(value, components_[index] ? components_[index] : "");
    }
    if (QvfxIsName(name, kOfxImageEffectPropPixelDepth)) return QvfxAnswerString(value, PixelDepthText(false));
    if (QvfxIsName(name, "OfxImageEffectPropPixelOrder")) {
        const uint32_t depths = clip->owner ? clip->owner->bitDepths : 0;
        const bool bgra = (depths & (QVFX_DEPTH_BGRA_BYTE | QVFX_DEPTH_BGRA_FLOAT)) != 0;
        return QvfxAnswerString(value, bgra ? "OfxImagePixelOrderBGRA" : "OfxImagePixelOrderRGBA");
    }
    if (!clip->instanceFlag) return kOfxStatErrUnknown;
    if (QvfxIsName(name, kOfxImageEffectPropComponents)) return QvfxAnswerString(value, kOfxImageComponentRGBA);
    if (QvfxIsName(name, kOfxImageEffectPropPreMultiplication))
        return QvfxAnswerString(value, kOfxImageAlphaPremultiplied);
    if (QvfxIsName(name, kOfxImageClipPropFieldOrder)) {
        const char* text = kOfxImageFieldNone;
        if (clip->fieldExtraction <= 2) {
            if (clip->image.present && clip->image.hasFrameFormat)
                text = QvfxFieldOrderText(clip->image.fieldOrder);
            else if (clip->owner && clip->owner->videoFormat.present)
                text = QvfxFieldOrderText(clip->owner->videoFormat.fieldOrder);
        }
        return QvfxAnswerString(value, text);
    }
    if (QvfxIsName(name, kOfxImageClipPropUnmappedPixelDepth)) return QvfxAnswerString(value, PixelDepthText(true));
    if (QvfxIsName(name, kOfxImageClipPropUnmappedComponents))
        return QvfxAnswerString(value, clip->image.present ? kOfxImageComponentRGBA : kOfxImageComponentNone);
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetClip::GetDouble(const char* name, int index, double* value) {
    CQvfxClip* clip = Clip();
    if (!clip->instanceFlag) return kOfxStatErrValue;
    if (QvfxIsName(name, kOfxImageEffectPropFrameRate) || QvfxIsName(name, kOfxImageEffectPropUnmappedFrameRate)) {
        *value = clip->frameRate;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropFrameRange) || QvfxIsName(name, kOfxImageEffectPropUnmappedFrameRange)) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = clip->frameRange[index];
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImagePropPixelAspectRatio)) {
        if (clip->image.present && clip->image.hasFrameFormat)
            *value = clip->image.pixelAspect;
        else if (clip->owner && clip->owner->videoFormat.present)
            *value = clip->owner->videoFormat.pixelAspect;
        else
            *value = 1.0;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetClip::GetInt(const char* name, int, int* value) {
    CQvfxClip* clip = Clip();
    if (const uint32_t bit = QvfxClipFlagOf(name)) {
        *value = (clip->flags & bit) ? 1 : 0;
    } else if (QvfxIsName(name, kOfxImageClipPropConnected)) {
        *value = (clip->flags & QVFX_CLIP_CONNECTED) ? 1 : 0;
    } else if (QvfxIsName(name, kOfxImageClipPropContinuousSamples)) {
        *value = 0;
    } else {
        return kOfxStatErrUnknown;
    }
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetClip::GetDimension(const char* name, int* count) {
    CQvfxClip* clip = Clip();
    int cache = 0;
    if (QvfxIsName(name, kOfxImageEffectPropSupportedComponents)) {
        *count = componentCount_;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxPropType) || QvfxIsName(name, kOfxPropName) || QvfxClipText(clip, name, &cache) ||
        QvfxIsName(name, kOfxImageClipPropFieldExtraction) || QvfxClipFlagOf(name) ||
        QvfxIsName(name, kOfxImageClipPropConnected) || QvfxIsName(name, kOfxImageClipPropContinuousSamples) ||
        QvfxIsName(name, kOfxImageEffectPropPixelDepth)) {
        *count = 1;
        return kOfxStatOK;
    }
    if (clip->instanceFlag && QvfxIsInstanceClipName(name)) {
        const bool range =
            QvfxIsName(name, kOfxImageEffectPropFrameRange) || QvfxIsName(name, kOfxImageEffectPropUnmappedFrameRange);
        *count = range ? 2 : 1;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}
