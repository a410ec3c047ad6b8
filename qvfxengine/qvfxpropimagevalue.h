// CQvfxPropertySetImageValue: the property set through which a plug-in reads the bitmap of an image
// parameter. It is rebuilt from the bitmap each time the parameter's value is read.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

class CQvfxPropertySetImageValue : public CQvfxPropertySetBase {
public:
    CQvfxPropertySetImageValue() : CQvfxPropertySetBase(nullptr) {}
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "ImageValue"; }

    // From a header (null clears everything); pixels and stride default to those of the packed bitmap.
    void Rebuild(const BITMAPINFOHEADER* header, void* pixels = nullptr, int stride = 0);

    const BITMAPINFOHEADER* header = nullptr;
    void* pixels = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};
