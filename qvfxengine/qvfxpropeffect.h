// CQvfxPropertySetEffectDescriptor: the property set of an effect handle. While a plug-in describes itself it
// writes its labels, contexts, pixel depths and capabilities through it into its record; on an instance it is
// read-only apart from the instance data and answers the project and timing values of the instance.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

#include <stdint.h>

class CQvfxPlugIn;

enum { QVFX_MAX_LISTED = 10 };

class CQvfxPropertySetEffectDescriptor : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetEffectDescriptor(CQvfxPlugIn* record);
    ~CQvfxPropertySetEffectDescriptor() override;

    OfxStatus SetPointer(const char* name, int index, void* value) override;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override;

    CQvfxPlugIn* Record() const { return static_cast<CQvfxPlugIn*>(subject); }
    bool IsInstance() const;

    // Instance values, written by the instance code.
    double projectSize[2];
    double projectOffset[2];
    double projectExtent[2];
    double pixelAspectRatio;
    double effectDuration;
    double frameRate;
    int32_t valuesWritten;
    int32_t interactive;

    // The lists a descriptor was given (copies of the plug-in's texts).
    char* contexts[QVFX_MAX_LISTED];
    char* depths[QVFX_MAX_LISTED];
    int32_t depthCount;
    char* upliftTexts[QVFX_MAX_LISTED];

private:
    OfxStatus SetDescriptorString(const char* name, int index, const char* value);
    OfxStatus GetDescriptorString(const char* name, int index, char** value, bool instance);
    OfxStatus GetInstanceDouble(const char* name, int index, double* value);

    enum { kLabel, kShortLabel, kLongLabel, kGrouping, kDescription, kHelpFile, kPath, kCacheCount };
    QvfxUtf8Cache caches_[kCacheCount];
};

// "OfxImageEffectContext..." of a context kind ("QuenmarkImageEffectUnknown" for 0, General for Compositor).
const char* QvfxContextPropertyText(int contextKind);
