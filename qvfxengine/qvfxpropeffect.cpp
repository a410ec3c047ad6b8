#include "qvfxengine/qvfxpropeffect.h"

#include "qvfxengine/qvfxowner.h"
#include "qvfxengine/qvfxplugin.h"
#include "platform/openfx/ofxnames.h"
#include "windows/videofxowner.h"

#include <objbase.h>

namespace {

// The capability bits the plug-in sets and reads as ints.
struct QvfxEffectFlagName {
    const char* name;
    uint32_t bit;
};
const QvfxEffectFlagName kQvfxEffectFlagNames[] = {
    {kOfxImageEffectPropSupportsMultiResolution, QVFX_EFFECT_MULTIRESOLUTION},
    {kOfxImageEffectPropMultipleClipDepths, QVFX_EFFECT_MULTIPLECLIPDEPTHS},
    {kOfxImageEffectPropSupportsMultipleClipPARs, QVFX_EFFECT_MULTIPLECLIPPARS},
    {kOfxImageEffectPropSupportsTiles, QVFX_EFFECT_TILES},
    {kOfxImageEffectPropTemporalClipAccess, QVFX_EFFECT_TEMPORALCLIPACCESS},
    {kOfxImageEffectPluginPropFieldRenderTwiceAlways, QVFX_EFFECT_FIELDRENDERTWICE},
    {kOfxImageEffectPluginPropHostFrameThreading, QVFX_EFFECT_HOSTFRAMETHREADING},
    {kOfxImageEffectPluginPropSingleInstance, QVFX_EFFECT_SINGLEINSTANCE},
    {kOfxPropCraleDoNotCache, QVFX_EFFECT_DONOTCACHE},
};

const QvfxEffectFlagName* FindQvfxEffectFlag(const char* name) {
    for (const QvfxEffectFlagName& row : kQvfxEffectFlagNames)
        if (QvfxIsName(name, row.name)) return &row;
    return nullptr;
}

struct QvfxNamedMask {
    const char* text;
    uint32_t bit;
};
const QvfxNamedMask kQvfxContextBits[] = {
    {kOfxImageEffectContextGeneral, QVFX_CTXMASK_GENERAL},
    {kOfxImageEffectContextGenerator, QVFX_CTXMASK_GENERATOR},
    {kOfxImageEffectContextFilter, QVFX_CTXMASK_FILTER},
    {kOfxImageEffectContextTransition, QVFX_CTXMASK_TRANSITION},
    {kOfxImageEffectContextPaint, QVFX_CTXMASK_PAINT},
    {kOfxImageEffectContextRetimer, QVFX_CTXMASK_RETIMER},
};
const QvfxNamedMask kQvfxDepthBits[] = {
    {kOfxBitDepthByte, QVFX_DEPTH_RGBA_BYTE},        {kOfxBitDepthShort, QVFX_DEPTH_RGBA_SHORT},
    {kOfxBitDepthFloat, QVFX_DEPTH_RGBA_FLOAT},      {"OfxBitDepthByteBGR", QVFX_DEPTH_BGRA_BYTE},
    {"OfxBitDepthShortBGR", QVFX_DEPTH_BGRA_SHORT}, {"OfxBitDepthFloatBGR", QVFX_DEPTH_BGRA_FLOAT},
};

uint32_t QvfxMaskOf(const QvfxNamedMask* table, size_t count, const char* text) {
    for (size_t i = 0; i < count; ++i)
        if (QvfxIsName(text, table[i].text)) return table[i].bit;
    return 0;
}

const char* const kQvfxThreadSafetyTexts[] = {kOfxImageEffectRenderUnsafe, kOfxImageEffectRenderInstanceSafe,
                                              kOfxImageEffectRenderFullySafe};
const char* const kQvfxThumbnailTexts[] = {"OfxProbPluginCralePresetThumbnailDefault",
                                           "OfxProbPluginCralePresetThumbnailSolidImage",
                                           "OfxProbPluginCralePresetThumbnailImageWithAlpha"};

int QvfxIndexOfText(const char* const* table, int count, const char* text) {
    for (int i = 0; i < count; ++i)
        if (QvfxIsName(text, table[i])) return i;
    return -1;
}

// The record's text properties: name, record field.
wchar_t** QvfxRecordText(CQvfxPlugIn* record, const char* name, int* cache) {
    struct Row {
        const char* name;
        int cache;
    };
    static const Row kRows[] = {
        {kOfxPropLabel, 0},           {kOfxPropShortLabel, 1},         {kOfxPropLongLabel, 2},
        {kOfxImageEffectPluginPropGrouping, 3}, {kOfxPropPluginDescription, 4}, {kOfxImageEffectPropHelpFile, 5},
    };
    for (const Row& row : kRows) {
        if (!QvfxIsName(name, row.name)) continue;
        *cache = row.cache;
        switch (row.cache) {
            case 0: return &record->label;
            case 1: return &record->shortLabel;
            case 2: return &record->longLabel;
            case 3: return &record->grouping;
            case 4: return &record->description;
            default: return &record->helpFile;
        }
    }
    return nullptr;
}

const char* QvfxOwnerContextText(const CQvfxPlugIn* record) {
    if (!record->owner) return "OfxImageEffectPropCraleContextUnknown";
    switch (VideoFxChainOwner_GetKind(record->owner->owner)) {
        case 1: return "OfxImageEffectPropCraleContextEvent";
        case 2:
        case 3:
        case 9:
        case 11: return "OfxImageEffectPropCraleContextTrack";
        case 4: return "OfxImageEffectPropCraleContextProject";
        case 5: return "OfxImageEffectPropCraleContextGenerator";
        case 6: return "OfxImageEffectPropCraleContextMedia";
        case 7: return "OfxImageEffectPropCraleContextEventFadeIn";
        case 8: return "OfxImageEffectPropCraleContextEventFadeOut";
        default: return "OfxImageEffectPropCraleContextUnknown";
    }
}

} // namespace

const char* QvfxContextPropertyText(int contextKind) {
    switch (contextKind) {
        case QVFX_CONTEXT_COMPOSITOR:
        case QVFX_CONTEXT_GENERAL: return kOfxImageEffectContextGeneral;
        case QVFX_CONTEXT_FILTER: return kOfxImageEffectContextFilter;
        case QVFX_CONTEXT_GENERATOR: return kOfxImageEffectContextGenerator;
        case QVFX_CONTEXT_TRANSITION: return kOfxImageEffectContextTransition;
        case QVFX_CONTEXT_RETIMER: return kOfxImageEffectContextRetimer;
        case QVFX_CONTEXT_PAINT: return kOfxImageEffectContextPaint;
        default: return "QuenmarkImageEffectUnknown";
    }
}

CQvfxPropertySetEffectDescriptor::CQvfxPropertySetEffectDescriptor(CQvfxPlugIn* record)
    : CQvfxPropertySetBase(record), projectSize{}, projectOffset{}, projectExtent{}, pixelAspectRatio(0),
      effectDuration(0), frameRate(0), valuesWritten(0), interactive(0), contexts{}, depths{}, depthCount(0),
      upliftTexts{} {}

CQvfxPropertySetEffectDescriptor::~CQvfxPropertySetEffectDescriptor() {
    for (QvfxUtf8Cache& cache : caches_) cache.Free();
    for (int i = 0; i < QVFX_MAX_LISTED; ++i) {
        QvfxFree(contexts[i]);
        QvfxFree(depths[i]);
        QvfxFree(upliftTexts[i]);
    }
}

bool CQvfxPropertySetEffectDescriptor::IsInstance() const {
    return Record() && Record()->parent != nullptr;
}

const char* CQvfxPropertySetEffectDescriptor::GetTypeName() {
    return IsInstance() ? "EffectInstance" : "Effect";
}

OfxStatus CQvfxPropertySetEffectDescriptor::SetPointer(const char* name, int, void* value) {
    CQvfxPlugIn* record = Record();
    if (IsInstance()) {
        if (!QvfxIsName(name, kOfxPropInstanceData)) return kOfxStatErrValue;
        record->instanceData = value;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPluginPropOverlayInteractV1))
        record->overlayMain = reinterpret_cast<OfxPluginEntryPoint*>(value);
    else if (QvfxIsName(name, kOfxImageEffectPluginPropHWndInteractV1))
        record->hwndInteractMain = reinterpret_cast<OfxPluginEntryPoint*>(value);
    else if (QvfxIsName(name, kOfxImageEffectPluginPropHWndOverlayInteractV1))
        record->hwndOverlayMain = reinterpret_cast<OfxPluginEntryPoint*>(value);
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetEffectDescriptor::SetString(const char* name, int index, const char* value) {
    if (IsInstance()) return kOfxStatErrValue;
    return SetDescriptorString(name, index, value);
}

OfxStatus CQvfxPropertySetEffectDescriptor::SetDescriptorString(const char* name, int, const char* value) {
    CQvfxPlugIn* record = Record();
    int cache = 0;
    if (wchar_t** field = QvfxRecordText(record, name, &cache)) {
        wchar_t* copy = QvfxStrDupUtf8(value);
        QvfxFreeString(field);
        *field = copy;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPluginRenderThreadSafety)) {
        const int safety = QvfxIndexOfText(kQvfxThreadSafetyTexts, 3, value);
        if (safety < 0) return kOfxStatErrUnknown;
        record->threadSafety = safety;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedContexts)) {
        if (record->contextCount >= 0 && record->contextCount < QVFX_MAX_LISTED) {
            QvfxFree(contexts[record->contextCount]);
            contexts[record->contextCount] = QvfxStrDupA(value);
            ++record->contextCount;
        }
        // The mask grows even when the list is full.
        record->contextMask |= QvfxMaskOf(kQvfxContextBits, 6, value);
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedPixelDepths)) {
        if (QvfxIsName(value, kOfxBitDepthNone)) return kOfxStatOK;
        if (depthCount < QVFX_MAX_LISTED) depths[depthCount++] = QvfxStrDupA(value);
        record->bitDepths |= QvfxMaskOf(kQvfxDepthBits, 6, value);
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropClipPreferencesSlaveParam)) return kOfxStatOK;
    if (QvfxIsName(name, kOfxImageEffectPropCraleUpliftGUID)) {
        const int slot = record->upliftCount;
        if (slot < 0 || slot >= QVFX_MAX_UPLIFT) return kOfxStatOK;
        QvfxFree(upliftTexts[slot]);
        upliftTexts[slot] = QvfxStrDupA(value);
        // Only a text that parses as a GUID in registry form counts; the next one overwrites a bad one.
        wchar_t text[40] = L"";
        if (value) MultiByteToWideChar(CP_ACP, 0, value, -1, text, 39);
        text[39] = 0;
        GUID id;
        if (text[0] == L'{' && SUCCEEDED(CLSIDFromString(text, &id))) {
            record->upliftIds[slot] = id;
            ++record->upliftCount;
        }
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxProbPluginCralePresetThumbnail)) {
        const int kind = QvfxIndexOfText(kQvfxThumbnailTexts, 3, value);
        if (kind >= 0) record->presetThumbnail = kind;
        return kOfxStatOK;
    }
    const bool openCl = QvfxIsName(name, kOfxImageEffectPropOpenCLSupported);
    if (openCl || QvfxIsName(name, kOfxImageEffectPropOpenGLRenderSupported)) {
        const uint32_t bit = openCl ? QVFX_EFFECT_OPENCL : QVFX_EFFECT_OPENGL;
        if (QvfxIsName(value, "true") || QvfxIsName(value, "needed"))
            record->effectFlags |= bit;
        else
            record->effectFlags &= ~bit;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetEffectDescriptor::SetInt(const char* name, int, int value) {
    if (IsInstance()) return kOfxStatErrValue;
    CQvfxPlugIn* record = Record();
    if (QvfxIsName(name, kOfxImageEffectPropHelpContextID)) {
        record->helpContextId = value;
        return kOfxStatOK;
    }
    if (const QvfxEffectFlagName* row = FindQvfxEffectFlag(name)) {
        if (value & 1)
            record->effectFlags |= row->bit;
        else
            record->effectFlags &= ~row->bit;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetPointer(const char* name, int, void** value) {
    CQvfxPlugIn* record = Record();
    if (IsInstance()) {
        if (!QvfxIsName(name, kOfxPropInstanceData)) return kOfxStatErrUnknown;
        *value = record->instanceData;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPluginPropOverlayInteractV1))
        *value = reinterpret_cast<void*>(record->overlayMain);
    else if (QvfxIsName(name, kOfxImageEffectPluginPropHWndInteractV1))
        *value = reinterpret_cast<void*>(record->hwndInteractMain);
    else if (QvfxIsName(name, kOfxImageEffectPluginPropHWndOverlayInteractV1))
        *value = reinterpret_cast<void*>(record->hwndOverlayMain);
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetString(const char* name, int index, char** value) {
    if (QvfxIsName(name, kOfxPropType)) return QvfxAnswerString(value, kOfxTypeImageEffect);
    if (IsInstance() && QvfxIsName(name, kOfxImageEffectPropCraleContext))
        return QvfxAnswerString(value, QvfxOwnerContextText(Record()));
    return GetDescriptorString(name, index, value, IsInstance());
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetDescriptorString(const char* name, int index, char** value,
                                                                bool instance) {
    CQvfxPlugIn* record = Record();
    int cache = 0;
    if (wchar_t** field = QvfxRecordText(record, name, &cache))
        return QvfxAnswerString(value, caches_[cache].Set(*field));
    if (QvfxIsName(name, kOfxPluginPropFilePath)) return QvfxAnswerString(value, caches_[kPath].Set(record->GetPath()));
    if (QvfxIsName(name, kOfxImageEffectPluginRenderThreadSafety)) {
        const int safety = record->threadSafety;
        return QvfxAnswerString(value, safety >= 0 && safety < 3 ? kQvfxThreadSafetyTexts[safety] : "");
    }
    if (QvfxIsName(name, kOfxImageEffectPropContext))
        return QvfxAnswerString(value, QvfxContextPropertyText(record->contextKind));
    if (QvfxIsName(name, kOfxImageEffectPropSupportedContexts)) {
        const int count = record->contextCount < QVFX_MAX_LISTED ? record->contextCount : QVFX_MAX_LISTED;
        if (index < 0 || index >= count) return kOfxStatErrBadIndex;
        return QvfxAnswerString(value, !instance && contexts[index] ? contexts[index] : "");
    }
    if (QvfxIsName(name, kOfxImageEffectPropSupportedPixelDepths)) {
        const int count = instance ? 0 : depthCount;
        if (index < 0 || index >= count) return kOfxStatErrBadIndex;
        return QvfxAnswerString(value, depths[index] ? depths[index] : "");
    }
    if (QvfxIsName(name, kOfxImageEffectPropCraleUpliftGUID)) {
        const int count = instance ? 0 : record->upliftCount;
        if (index < 0 || index >= count) return kOfxStatErrBadIndex;
        return QvfxAnswerString(value, upliftTexts[index] ? upliftTexts[index] : "");
    }
    if (QvfxIsName(name, kOfxProbPluginCralePresetThumbnail)) {
        const int kind = record->presetThumbnail;
        return QvfxAnswerString(value, kind >= 0 && kind < 3 ? kQvfxThumbnailTexts[kind] : "");
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetDouble(const char* name, int index, double* value) {
    if (!IsInstance()) return kOfxStatErrUnknown;
    return GetInstanceDouble(name, index, value);
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetInstanceDouble(const char* name, int index, double* value) {
    const double* pair = nullptr;
    if (QvfxIsName(name, kOfxImageEffectPropProjectSize))
        pair = projectSize;
    else if (QvfxIsName(name, kOfxImageEffectPropProjectOffset))
        pair = projectOffset;
    else if (QvfxIsName(name, kOfxImageEffectPropProjectExtent))
        pair = projectExtent;
    if (pair) {
        if (index < 0 || index > 1) return kOfxStatErrBadIndex;
        *value = pair[index];
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropPixelAspectRatio))
        *value = pixelAspectRatio;
    else if (QvfxIsName(name, kOfxImageEffectInstancePropEffectDuration))
        *value = effectDuration;
    else if (QvfxIsName(name, kOfxImageEffectPropFrameRate))
        *value = frameRate;
    else
        return kOfxStatErrUnknown;
    return kOfxStatOK;
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetInt(const char* name, int, int* value) {
    CQvfxPlugIn* record = Record();
    if (IsInstance()) {
        if (!QvfxIsName(name, kOfxPropIsInteractive)) return kOfxStatErrUnknown;
        *value = interactive;
        return kOfxStatOK;
    }
    if (QvfxIsName(name, kOfxImageEffectPropHelpContextID)) {
        *value = record->helpContextId;
        return kOfxStatOK;
    }
    if (const QvfxEffectFlagName* row = FindQvfxEffectFlag(name)) {
        *value = (record->effectFlags & row->bit) ? 1 : 0;
        return kOfxStatOK;
    }
    return kOfxStatErrUnknown;
}

OfxStatus CQvfxPropertySetEffectDescriptor::GetDimension(const char* name, int* count) {
    CQvfxPlugIn* record = Record();
    int dimension = 0;
    if (QvfxIsName(name, kOfxPropType)) {
        dimension = 1;
    } else if (IsInstance()) {
        if (QvfxIsName(name, kOfxImageEffectPropProjectSize) || QvfxIsName(name, kOfxImageEffectPropProjectOffset) ||
            QvfxIsName(name, kOfxImageEffectPropProjectExtent))
            dimension = 2;
        else if (QvfxIsName(name, kOfxPropInstanceData) || QvfxIsName(name, kOfxImageEffectPropPixelAspectRatio) ||
                 QvfxIsName(name, kOfxImageEffectInstancePropEffectDuration) ||
                 QvfxIsName(name, kOfxImageEffectPropFrameRate) || QvfxIsName(name, kOfxImageEffectPropCraleContext) ||
                 QvfxIsName(name, kOfxPropIsInteractive))
            dimension = 1;
        else
            return kOfxStatErrUnknown;
    } else if (QvfxIsName(name, kOfxImageEffectPropSupportedContexts)) {
        dimension = record->contextCount < QVFX_MAX_LISTED ? record->contextCount : QVFX_MAX_LISTED;
    } else if (QvfxIsName(name, kOfxImageEffectPropSupportedPixelDepths)) {
        dimension = depthCount;
    } else if (QvfxIsName(name, kOfxImageEffectPropCraleUpliftGUID)) {
        dimension = record->upliftCount;
    } else {
        int cache = 0;
        static const char* const kSingles[] = {
            kOfxImageEffectPropHelpContextID, kOfxPluginPropFilePath, kOfxImageEffectPluginRenderThreadSafety,
            kOfxImageEffectPropContext, kOfxImageEffectPropClipPreferencesSlaveParam,
            kOfxImageEffectPluginPropOverlayInteractV1, kOfxImageEffectPluginPropHWndInteractV1,
            kOfxImageEffectPluginPropHWndOverlayInteractV1};
        bool single = QvfxRecordText(record, name, &cache) != nullptr || FindQvfxEffectFlag(name) != nullptr;
        for (const char* known : kSingles) single = single || QvfxIsName(name, known);
        if (!single) return kOfxStatErrUnknown;
        dimension = 1;
    }
    *count = dimension;
    return kOfxStatOK;
}
