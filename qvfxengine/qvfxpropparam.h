// The property sets of OpenFX parameters: CQvfxPropertySetParam answers what every parameter has,
// CQvfxPropertySetParamValue what every parameter with a value has, and one class per type adds that type's
// properties and passes every other name to its base. Writes go straight into the parameter and mark what
// changed: 8 the value or its user interface, 1024 the description, 8192 the secret flag.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

class CQvfxPlugInParameter;

class CQvfxPropertySetParam : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetParam(CQvfxPlugInParameter* parameter) : CQvfxPropertySetBase(parameter) {}
    ~CQvfxPropertySetParam() override;

    OfxStatus SetPointer(const char* name, int index, void* value) override;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override;

    CQvfxPlugInParameter* Param() const { return static_cast<CQvfxPlugInParameter*>(subject); }
    void Mark(uint32_t flags);

protected:
    // UTF-8 copies handed out: one per text property; kExtra is the option or default text of the choice,
    // string and custom sets.
    enum { kName, kLabel, kHint, kParent, kExtra, kCacheCount };
    QvfxUtf8Cache caches_[kCacheCount];

private:
    void* dataPtr_ = nullptr;
    char* shortLabel_ = nullptr;
    char* longLabel_ = nullptr;
    char typeName_[256] = {};
};

class CQvfxPropertySetParamValue : public CQvfxPropertySetParam {
public:
    using CQvfxPropertySetParam::CQvfxPropertySetParam;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamPage : public CQvfxPropertySetParam {
public:
    using CQvfxPropertySetParam::CQvfxPropertySetParam;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamGroup : public CQvfxPropertySetParam {
public:
    using CQvfxPropertySetParam::CQvfxPropertySetParam;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamBoolean : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamChoice : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus Reset(const char* name) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamString : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

class CQvfxPropertySetParamCustom : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetPointer(const char* name, int index, void* value) override;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

// Integer, Integer2D and Integer3D.
class CQvfxPropertySetParamInt : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};
class CQvfxPropertySetParamInt1D : public CQvfxPropertySetParamInt {
public:
    using CQvfxPropertySetParamInt::CQvfxPropertySetParamInt;
};
class CQvfxPropertySetParamInt2D : public CQvfxPropertySetParamInt {
public:
    using CQvfxPropertySetParamInt::CQvfxPropertySetParamInt;
};
class CQvfxPropertySetParamInt3D : public CQvfxPropertySetParamInt {
public:
    using CQvfxPropertySetParamInt::CQvfxPropertySetParamInt;
};

// Double, Double2D and Double3D.
class CQvfxPropertySetParamDouble : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetDouble(const char* name, int index, double value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};
class CQvfxPropertySetParamDouble1D : public CQvfxPropertySetParamDouble {
public:
    using CQvfxPropertySetParamDouble::CQvfxPropertySetParamDouble;
};
class CQvfxPropertySetParamDouble2D : public CQvfxPropertySetParamDouble {
public:
    using CQvfxPropertySetParamDouble::CQvfxPropertySetParamDouble;
};
class CQvfxPropertySetParamDouble3D : public CQvfxPropertySetParamDouble {
public:
    using CQvfxPropertySetParamDouble::CQvfxPropertySetParamDouble;
};

// RGB and RGBA.
class CQvfxPropertySetParamColor : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetDouble(const char* name, int index, double value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};
class CQvfxPropertySetParamRGB : public CQvfxPropertySetParamColor {
public:
    using CQvfxPropertySetParamColor::CQvfxPropertySetParamColor;
};
class CQvfxPropertySetParamRGBA : public CQvfxPropertySetParamColor {
public:
    using CQvfxPropertySetParamColor::CQvfxPropertySetParamColor;
};

class CQvfxPropertySetParamImage : public CQvfxPropertySetParamValue {
public:
    using CQvfxPropertySetParamValue::CQvfxPropertySetParamValue;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
};

// The set of the parameter's type; null when memory runs out.
CQvfxPropertySetBase* QvfxParamPropertySet_Create(CQvfxPlugInParameter* parameter);
