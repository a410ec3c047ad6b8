// The argument property sets of the instance and render actions: built fresh for one call, read by the
// plug-in, read back by the host and destroyed. The render sets answer from the render request block that
// the render action fills.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

#include <stdint.h>

class CQvfxPlugIn;

// The render request of one render.
struct CQvfxRenderArgs {
    double time;         // frames
    double timelineTime; // frames
    double frameStep;
    double renderScale[2];
    int32_t renderWindow[4];
    int32_t fieldToRender; // 0 none, 1 both, 2 lower, 3 upper
    int32_t viewsToRender;
    int32_t renderView;
    int32_t quality; // low four bits: 1 draft .. 4 best
    int32_t openCLEnabled;
    void* openCLPlatform;
    void* openCLContext;
    void* openCLDevice;
    void* openCLQueue;
    int32_t openGLEnabled;
};
static_assert(sizeof(CQvfxRenderArgs) == 120, "the render request block is 120 bytes");

// "OfxFieldNone" .. "OfxFieldUpper" for 0..3, else null.
const char* QvfxFieldToRenderName(int field);
// The quality name of the low four bits (1..4), else null.
const char* QvfxRenderQualityName(int quality);

class CQvfxPropertySetInstanceChangedInArg : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetInstanceChangedInArg(const wchar_t* name);
    ~CQvfxPropertySetInstanceChangedInArg() override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    OfxStatus Reset(const char*) override { return kOfxStatErrValue; }
    const char* GetTypeName() override { return "InstanceChangedInArgs"; }

    void Rename(const wchar_t* name);

    double time = 0;
    double renderScale[2] = {1.0, 1.0};
    int32_t reason = 0; // 0 user edited, 1 plug-in edited, 2 time
    int32_t kind = 1;   // 0 clip, 1 parameter

private:
    char* name_ = nullptr;
};

class CQvfxPropertySetClipPreferencesOutArg : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetClipPreferencesOutArg(CQvfxPlugIn* record) : CQvfxPropertySetBase(record) {}
    OfxStatus SetInt(const char* name, int index, int value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    OfxStatus Reset(const char*) override { return kOfxStatErrValue; }
    const char* GetTypeName() override { return "SetClipPreferencesOutArgs"; }
};

// The members that answer from the render request.
class CQvfxPropertySetRenderRequest : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetRenderRequest(const CQvfxRenderArgs* request) : CQvfxPropertySetBase(nullptr), request(request) {}
    OfxStatus Reset(const char*) override { return kOfxStatErrValue; }

protected:
    // The properties the render and identity sets share; kOfxStatErrUnknown for others.
    OfxStatus RequestString(const char* name, char** value);
    OfxStatus RequestDouble(const char* name, int index, double* value);
    OfxStatus RequestInt(const char* name, int index, int* value);
    OfxStatus RequestPointer(const char* name, void** value);
    bool RequestDimension(const char* name, int* count);

    const CQvfxRenderArgs* request;
};

class CQvfxPropertySetRenderInArg : public CQvfxPropertySetRenderRequest {
public:
    using CQvfxPropertySetRenderRequest::CQvfxPropertySetRenderRequest;
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "RenderInArgs"; }
};

class CQvfxPropertySetIsIdentityInOutArg : public CQvfxPropertySetRenderRequest {
public:
    explicit CQvfxPropertySetIsIdentityInOutArg(const CQvfxRenderArgs* request);
    ~CQvfxPropertySetIsIdentityInOutArg() override;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus SetDouble(const char* name, int index, double value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "IsIdentityInOutArgs"; }

    double identityTime;
    wchar_t* identityClip = nullptr;

private:
    QvfxUtf8Cache cache_;
};

class CQvfxPropertySetBeginEndSequenceRenderInArg : public CQvfxPropertySetRenderRequest {
public:
    using CQvfxPropertySetRenderRequest::CQvfxPropertySetRenderRequest;
    OfxStatus GetPointer(const char* name, int index, void** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetInt(const char* name, int index, int* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "BeginEndSequenceRenderInArgs"; }

    double frameRange[2] = {0, 1000};
    int32_t interactive = 1;
};
