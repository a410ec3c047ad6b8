// CQvfxPropertySetClip: the property set of a clip. A descriptor's clip takes its labels, field extraction,
// components and flags from the plug-in; an instance's clip is read-only and also answers what its current
// image and the instance's video format tell.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

class CQvfxClip;

class CQvfxPropertySetClip : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetClip(CQvfxClip* clip) : CQvfxPropertySetBase(clip) {}
    ~CQvfxPropertySetClip() override;

    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override;

    CQvfxClip* Clip() const { return static_cast<CQvfxClip*>(subject); }

private:
    const char* PixelDepthText(bool unmapped) const;

    enum { kName, kLabel, kShortLabel, kLongLabel, kCacheCount };
    QvfxUtf8Cache caches_[kCacheCount];
    char* components_[10] = {};
    int componentCount_ = 0;
    char typeName_[256] = {};
};
