// The property set family: every property set handle the host gives a plug-in is a CQvfxPropertySetBase. A
// member knows a fixed list of names for one kind of host object and reads or writes that object's fields
// directly. The 18 virtual operations are those of the property suite, in its order; a count of zero or less
// and unknown names fail the same way in every member.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "platform/openfx/ofxapi.h"
#include "qvfxengine/qvfxstrings.h"

class CLog;
class CQvfxEngine;

class CQvfxPropertySetBase {
public:
    HV_HEAP_OBJECT()

    explicit CQvfxPropertySetBase(void* subject) : traceLog(nullptr), subject(subject) {}

    virtual OfxStatus SetPointer(const char* name, int index, void* value);
    virtual OfxStatus SetString(const char* name, int index, const char* value);
    virtual OfxStatus SetDouble(const char* name, int index, double value);
    virtual OfxStatus SetInt(const char* name, int index, int value);
    virtual OfxStatus SetPointerN(const char* name, int count, void* const* values);
    virtual OfxStatus SetStringN(const char* name, int count, const char* const* values);
    virtual OfxStatus SetDoubleN(const char* name, int count, const double* values);
    virtual OfxStatus SetIntN(const char* name, int count, const int* values);
    virtual OfxStatus GetPointer(const char* name, int index, void** value);
    virtual OfxStatus GetString(const char* name, int index, char** value);
    virtual OfxStatus GetDouble(const char* name, int index, double* value);
    virtual OfxStatus GetInt(const char* name, int index, int* value);
    virtual OfxStatus GetPointerN(const char* name, int count, void** values);
    virtual OfxStatus GetStringN(const char* name, int count, char** values);
    virtual OfxStatus GetDoubleN(const char* name, int count, double* values);
    virtual OfxStatus GetIntN(const char* name, int count, int* values);
    virtual OfxStatus Reset(const char* name);
    virtual OfxStatus GetDimension(const char* name, int* count);
    virtual ~CQvfxPropertySetBase();
    virtual const char* GetTypeName();

    // The deleting destructor's door: bit 0 of flags frees the object.
    void Destroy(int flags = 1);

    OfxPropertySetHandle Handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
    static CQvfxPropertySetBase* FromHandle(OfxPropertySetHandle handle) {
        return reinterpret_cast<CQvfxPropertySetBase*>(handle);
    }

    CLog* traceLog; // set while the owning plug-in's property traffic is logged
    void* subject;
};

// Names compare exactly, byte for byte.
inline bool QvfxIsName(const char* name, const char* expected) {
    return name && lstrcmpA(name, expected) == 0;
}
// A constant or cached text into the caller's pointer.
inline OfxStatus QvfxAnswerString(char** value, const char* text) {
    *value = const_cast<char*>(text);
    return kOfxStatOK;
}

// The host set: the host handle of the OfxHost structure, one per plug-in binding.
class CQvfxPropertySetHost : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetHost(CQvfxEngine* engine);
    ~CQvfxPropertySetHost() override;

    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "Host"; }

    CQvfxEngine* Engine() const { return static_cast<CQvfxEngine*>(subject); }

private:
    QvfxUtf8Cache label_;
    char appDataFolder_[MAX_PATH * 3];
};

// The host's reverse-domain identifier, answered as "OfxPropName".
#define QVFX_HOST_NAME "com.quenmark.crale"
