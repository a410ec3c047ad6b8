// CQvfxPlugInParameter: one OpenFX parameter in the host, with its type, name, flags, property set, typed
// value block (default, static value, limits and display hints) and optional keyframe list. Plug-ins reach it
// through the parameter suite; the host reads and changes it through the accessors below, which act on an
// instance's parameters (a descriptor's parameters only describe).
#pragma once
#include <windows.h>
#include <oaidl.h>

#include "hvcore/hvheapobject.h"
#include "hvcore/hvlist.h"
#include "platform/openfx/ofxapi.h"
#include "qvfxengine/qvfxstrings.h"

#include <stdint.h>

class CQvfxPlugIn;
class CQvfxPropertySetBase;
class CQvfxPropertySetImageValue;
struct QvfxKeyList;

// Parameter types: the row of the type name in the suite's table, stored with the parameter and in saved data.
enum QvfxParamType : uint32_t {
    QVFXPLUGIN_PARAMTYPE_PAGE = 1,
    QVFXPLUGIN_PARAMTYPE_GROUP = 2,
    QVFXPLUGIN_PARAMTYPE_PUSHBUTTON = 3,
    QVFXPLUGIN_PARAMTYPE_BOOLEAN = 4,
    QVFXPLUGIN_PARAMTYPE_CHOICE = 5,
    QVFXPLUGIN_PARAMTYPE_RGB = 6,
    QVFXPLUGIN_PARAMTYPE_RGBA = 7,
    QVFXPLUGIN_PARAMTYPE_INTEGER = 8,
    QVFXPLUGIN_PARAMTYPE_INTEGER2D = 9,
    QVFXPLUGIN_PARAMTYPE_INTEGER3D = 10,
    QVFXPLUGIN_PARAMTYPE_DOUBLE = 11,
    QVFXPLUGIN_PARAMTYPE_DOUBLE2D = 12,
    QVFXPLUGIN_PARAMTYPE_DOUBLE3D = 13,
    QVFXPLUGIN_PARAMTYPE_STRING = 14,
    QVFXPLUGIN_PARAMTYPE_CUSTOM = 15,
    QVFXPLUGIN_PARAMTYPE_IMAGE = 16,
};
// "OfxParamTypePage" ... "OfxParamTypeImage"; null outside 1..16.
const char* QvfxParamTypeName(uint32_t type);
// The type of a type name (exact comparison); 0 when it is not in the table.
uint32_t QvfxParamTypeFromName(const char* name);
// "PAGE" ... "IMAGE" for the parameter dump; null outside 1..16.
const char* QvfxParamTypeEnumName(uint32_t type);

enum QvfxParamKind { QVFX_KIND_NONE, QVFX_KIND_INT, QVFX_KIND_DOUBLE, QVFX_KIND_COLOR, QVFX_KIND_TEXT, QVFX_KIND_IMAGE };
// How a type's value is kept: ints (Boolean, Choice, Integer types), doubles, colours, texts or an image.
QvfxParamKind QvfxParamKindOf(uint32_t type);
// Components of the value: 1, 2, 3 (integer and double types, Boolean, Choice) or 3, 4 (RGB, RGBA); 0 for
// types without a value.
int QvfxParamDimension(uint32_t type);

// Parameter flags.
enum : uint32_t {
    QVFX_PARAM_ENABLED = 0x1,
    QVFX_PARAM_SECRET = 0x2,
    QVFX_PARAM_SLAVED = 0x4,
    QVFX_PARAM_CHANGED = 0x8,
    QVFX_PARAM_ANIMATES = 0x10,
    QVFX_PARAM_PERSISTENT = 0x20,
    QVFX_PARAM_EVALONCHANGE = 0x40,
    QVFX_PARAM_KEYSCHANGED = 0x80,
    QVFX_PARAM_HOSTDRIVEN = 0x100,
    QVFX_PARAM_EXPANDED = 0x200,
    QVFX_PARAM_DESCCHANGED = 0x400,
    QVFX_PARAM_SYNCED = 0x800,
    QVFX_PARAM_USEHOSTOVERLAY = 0x1000,
    QVFX_PARAM_SECRETCHANGED = 0x2000,
};

// Double-type bits of Double parameters...
enum : uint32_t {
    QVFX_DOUBLE_PLAIN = 0x1,
    QVFX_DOUBLE_ANGLE = 0x2,
    QVFX_DOUBLE_SCALE = 0x4,
    QVFX_DOUBLE_TIME = 0x8,
    QVFX_DOUBLE_ABSOLUTETIME = 0x10,
    QVFX_DOUBLE_NORMALISEDX = 0x20,
    QVFX_DOUBLE_NORMALISEDXABSOLUTE = 0x40,
    QVFX_DOUBLE_NORMALISEDY = 0x80,
    QVFX_DOUBLE_NORMALISEDYABSOLUTE = 0x100,
};
// ... and of Double2D parameters.
enum : uint32_t {
    QVFX_DOUBLE2D_PLAIN = 0x1,
    QVFX_DOUBLE2D_SCALE = 0x2,
    QVFX_DOUBLE2D_NORMALISEDXY = 0x4,
    QVFX_DOUBLE2D_NORMALISEDXYABSOLUTE = 0x8,
    QVFX_DOUBLE2D_POLAR = 0x10,
    QVFX_DOUBLE2D_CHROMINANCE = 0x20,
};

// A page's child entry and a choice's option entry (items of the value block's list).
struct QvfxPageChild {
    class CQvfxPlugInParameter* parent;
    int32_t index;
    class CQvfxPlugInParameter* child;
};
struct QvfxChoiceOption {
    class CQvfxPlugInParameter* parent;
    int32_t index;
    wchar_t* text;
};

// The typed value block. Integer and double types keep their components in arrays of three; colours use the
// four default and value slots of the double arrays.
struct QvfxParamValues {
    tHVLIST list; // Page: QvfxPageChild; Choice: QvfxChoiceOption
    int32_t iDefault[3], iValue[3], iMin[3], iMax[3], iDisplayMin[3], iDisplayMax[3];
    double dDefault[4], dValue[4], dMin[3], dMax[3], dDisplayMin[3], dDisplayMax[3];
    wchar_t* labels[3]; // dimension labels of the 2D and 3D types
    uint32_t doubleType;
    double increment;
    int32_t digits;
    double wheelLevel;
    int32_t colorSpace; // RGB and RGBA: 0 RGB, 1 HSL, 2 HSV, 3 Lab
    wchar_t* text;      // String and Custom: the static value
    wchar_t* textDefault;
    int32_t stringMode; // 0 single line ... 5 rich text
    int32_t filePathExists;
    QvfxUtf8Cache textReturn; // the UTF-8 copy handed to the plug-in
    int32_t changeCounter;    // Custom and Image
    OfxCustomParamInterpFuncV1* interpolate;
    BITMAPINFOHEADER* image; // Image: a packed 32-bit bitmap
    CQvfxPropertySetImageValue* imageSet;
    uint32_t grabFlags; // Image: 1 hide grab from preview, 2 hide grab controls
};

class CQvfxPlugInParameter final {
public:
    HV_HEAP_OBJECT()

    // A new descriptor parameter of the type with its defaults and property set, owned by the record (not yet
    // in its list). Null with *hr E_OUTOFMEMORY or E_INVALIDARG (type outside 1..16).
    static CQvfxPlugInParameter* Create(CQvfxPlugIn* owner, uint32_t type, const wchar_t* name, HRESULT* hr);
    // Frees everything the parameter owns and the parameter (it must be out of its record's list).
    static void Delete(CQvfxPlugInParameter* parameter);

    // The four property readers by name (UTF-16 names, through the parameter's property set).
    virtual HRESULT GetPropertyString(const wchar_t* name, int index, BSTR* value);
    virtual HRESULT GetPropertyDouble(const wchar_t* name, int index, double* value);
    virtual HRESULT GetPropertyInt(const wchar_t* name, int index, int* value);
    virtual HRESULT GetPropertyDimension(const wchar_t* name, int* count);

    // Typed host accessors: Get (static value), GetAt (at a time in 100-ns ticks), Set (static, clamped, no
    // change mark), SetKey (key at a time). E_FAIL for another type or a descriptor's parameter.
    HRESULT GetBool(int* value);
    HRESULT GetBoolAt(int64_t ticks, int* value);
    HRESULT SetBool(int value);
    HRESULT SetBoolKey(int64_t ticks, int value);
    HRESULT GetChoice(int* value);
    HRESULT GetChoiceAt(int64_t ticks, int* value);
    HRESULT SetChoice(int value);
    HRESULT SetChoiceKey(int64_t ticks, int value);
    HRESULT GetInt(int* value);
    HRESULT GetIntAt(int64_t ticks, int* value);
    HRESULT SetInt(int value);
    HRESULT SetIntKey(int64_t ticks, int value);
    HRESULT GetInt2D(int* x, int* y);
    HRESULT GetInt2DAt(int64_t ticks, int* x, int* y);
    HRESULT SetInt2D(int x, int y);
    HRESULT SetInt2DKey(int64_t ticks, int x, int y);
    HRESULT GetInt3D(int* x, int* y, int* z);
    HRESULT GetInt3DAt(int64_t ticks, int* x, int* y, int* z);
    HRESULT SetInt3D(int x, int y, int z);
    HRESULT SetInt3DKey(int64_t ticks, int x, int y, int z);
    HRESULT GetRGB(double* r, double* g, double* b);
    HRESULT GetRGBAt(int64_t ticks, double* r, double* g, double* b);
    HRESULT SetRGB(double r, double g, double b);
    HRESULT SetRGBKey(int64_t ticks, double r, double g, double b);
    HRESULT GetRGBA(double* r, double* g, double* b, double* a);
    HRESULT GetRGBAAt(int64_t ticks, double* r, double* g, double* b, double* a);
    HRESULT SetRGBA(double r, double g, double b, double a);
    HRESULT SetRGBAKey(int64_t ticks, double r, double g, double b, double a);
    HRESULT GetDouble(double* value);
    HRESULT GetDoubleAt(int64_t ticks, double* value);
    HRESULT SetDouble(double value);
    HRESULT SetDoubleKey(int64_t ticks, double value);
    HRESULT GetDouble2D(double* x, double* y);
    HRESULT GetDouble2DAt(int64_t ticks, double* x, double* y);
    HRESULT SetDouble2D(double x, double y);
    HRESULT SetDouble2DKey(int64_t ticks, double x, double y);
    HRESULT GetDouble3D(double* x, double* y, double* z);
    HRESULT GetDouble3DAt(int64_t ticks, double* x, double* y, double* z);
    HRESULT SetDouble3D(double x, double y, double z);
    HRESULT SetDouble3DKey(int64_t ticks, double x, double y, double z);

    // String and Custom texts. The copies always terminate (an empty text first; truncation allowed); the
    // pointer getters give the stored text or a constant empty text.
    HRESULT CopyString(wchar_t* buffer, int room);
    HRESULT CopyStringAt(int64_t ticks, wchar_t* buffer, int room);
    const wchar_t* GetString();
    const wchar_t* GetStringAt(int64_t ticks);
    HRESULT SetString(const wchar_t* text);
    HRESULT SetStringKey(int64_t ticks, const wchar_t* text);
    HRESULT CopyCustom(wchar_t* buffer, int room);
    HRESULT CopyCustomAt(int64_t ticks, wchar_t* buffer, int room);
    const wchar_t* GetCustom();
    const wchar_t* GetCustomAt(int64_t ticks);
    HRESULT SetCustom(const wchar_t* text);
    HRESULT SetCustomKey(int64_t ticks, const wchar_t* text);

    // Image: the stored bitmap (not copied); a copy of a bitmap (null header: no image).
    HRESULT GetImage(BITMAPINFOHEADER** image);
    HRESULT SetImage(const BITMAPINFOHEADER* header, const void* bits, const RGBQUAD* palette, int stride);
    // The copy itself, on any parameter: replaces the bitmap and counts the change.
    void StoreImage(const BITMAPINFOHEADER* header, const void* bits, int stride);

    // Choice options.
    HRESULT ClearChoiceOptions();
    HRESULT AddChoiceOption(const char* utf8Label);
    HRESULT SetChoiceOption(int index, const char* utf8Label);
    int GetChoiceCount() const;
    const wchar_t* GetChoiceText(int index) const;

    // Whole values.
    void RemoveAnimation();
    void ResetToDefault();
    // Copies other's static value (and keys) without clamping; true when anything changed.
    bool CopyFrom(CQvfxPlugInParameter* other, bool force);
    HRESULT SetFromText(const wchar_t* text);
    HRESULT SetKeyFromText(int64_t ticks, const wchar_t* text);
    // Brings the static value to the animated value at the time; 1 when it changed.
    int SyncToTime(int64_t ticks);
    HRESULT SetKeyFromValue(int64_t ticks);
    // A new instance parameter made from this descriptor parameter (the caller owns it and appends it).
    CQvfxPlugInParameter* CloneForInstance(bool reset, HRESULT* result);

    // Texts that localised resource files replace.
    void SetLabelText(const wchar_t* text);
    void SetHintText(const wchar_t* text);
    void SetChoiceOptionText(int index, const wchar_t* text);

    // Frames of the owner's frame rate and timeline ticks: trunc(frames x 10^7 / rate), ticks / 10^7 x rate.
    int64_t FramesToTicks(double frames) const;
    double TicksToFrames(int64_t ticks) const;
    double FrameRate() const;

    bool IsInstance() const { return instance != 0; }
    bool Is(uint32_t t) const { return type == t; }
    bool HasKeys() const { return keys != nullptr; }
    OfxParamHandle Handle() { return reinterpret_cast<OfxParamHandle>(this); }
    static CQvfxPlugInParameter* FromHandle(OfxParamHandle handle) {
        return reinterpret_cast<CQvfxPlugInParameter*>(handle);
    }

    CQvfxPlugIn* owner;
    uint32_t type;
    uint32_t flags;
    wchar_t* name;
    wchar_t* definition;
    wchar_t* label;
    wchar_t* hint;
    wchar_t* scriptName;
    wchar_t* parentName;
    CQvfxPropertySetBase* propertySet;
    QvfxKeyList* keys;
    QvfxParamValues v;
    int32_t instance;

    // The value store's clamp and compare helpers, shared by the suite and the accessors.
    void ClampInts(int32_t* values) const;
    void ClampDoubles(double* values) const;
    // Stores clamped components (Choice, Integer, Double and colour types; Boolean as given).
    void StoreInts(const int32_t* values);
    void StoreDoubles(const double* values);
    // The value at a time (keys, or for the host-driven double the owner's transition progress); the static
    // value without keys. Whatever the instance mark.
    void IntsAt(int64_t ticks, int32_t* values);
    void DoublesAt(int64_t ticks, double* values);

private:
    HRESULT SetKeyInts(int64_t ticks, const int32_t* values);
    HRESULT SetKeyDoubles(int64_t ticks, const double* values);
};

// The Custom and String text of a parameter at a time in frames, as the suite's getters evaluate it.
const wchar_t* QvfxParam_TextAtFrames(CQvfxPlugInParameter* parameter, double frames);
