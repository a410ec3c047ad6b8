// Small OpenFX plug-ins that the engine's tests discover: well-behaved ones of each kind, and binaries that
// crash, hang or lie about themselves. TESTOFX_KIND picks which one this build is.
#include <windows.h>

#include "platform/openfx/ofxapi.h"
#include "platform/openfx/ofxnames.h"

#include <cstring>
#include <initializer_list>

#define TESTOFX_GAIN 1
#define TESTOFX_GENERATOR 2
#define TESTOFX_TRANSITION 3
#define TESTOFX_CRASH 4
#define TESTOFX_HANG 5
#define TESTOFX_LIAR 6
#define TESTOFX_BOOM 7 // a gain filter that faults while it renders

#ifndef TESTOFX_MINOR
#define TESTOFX_MINOR 0
#endif
// The gain's default: a build whose default is not 1 changes a frame as soon as it is added.
#ifndef TESTOFX_GAIN_DEFAULT
#define TESTOFX_GAIN_DEFAULT 1.0
#endif

namespace {

OfxHost* g_host = nullptr;
const OfxPropertySuiteV1* g_props = nullptr;
const OfxImageEffectSuiteV1* g_effects = nullptr;
const OfxParameterSuiteV1* g_params = nullptr;

OfxStatus Load() {
#if TESTOFX_KIND == TESTOFX_HANG
    for (;;) Sleep(1000); // never answers
#endif
    if (!g_host) return kOfxStatErrFatal;
    g_props = static_cast<const OfxPropertySuiteV1*>(g_host->fetchSuite(g_host->host, kOfxPropertySuite, 1));
    g_effects = static_cast<const OfxImageEffectSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxImageEffectSuite, 1));
    g_params = static_cast<const OfxParameterSuiteV1*>(g_host->fetchSuite(g_host->host, kOfxParameterSuite, 1));
    return g_props && g_effects && g_params ? kOfxStatOK : kOfxStatErrMissingHostFeature;
}

OfxStatus Describe(OfxImageEffectHandle effect) {
#if TESTOFX_KIND == TESTOFX_CRASH
    *static_cast<volatile int*>(nullptr) = 1; // faults while it describes itself
#endif
    OfxPropertySetHandle props = nullptr;
    if (g_effects->getPropertySet(effect, &props) != kOfxStatOK) return kOfxStatFailed;
    g_props->propSetString(props, kOfxImageEffectPropSupportedPixelDepths, 0, kOfxBitDepthByte);
    g_props->propSetString(props, kOfxImageEffectPluginPropGrouping, 0, "Crale Tests");
#if TESTOFX_KIND == TESTOFX_GAIN || TESTOFX_KIND == TESTOFX_BOOM
    g_props->propSetString(props, kOfxPropLabel, 0, TESTOFX_KIND == TESTOFX_BOOM ? "Test Boom" : "Test Gain");
    g_props->propSetString(props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
    g_props->propSetString(props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
#elif TESTOFX_KIND == TESTOFX_GENERATOR
    g_props->propSetString(props, kOfxPropLabel, 0, "Test Colour");
    g_props->propSetString(props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextGenerator);
#else
    g_props->propSetString(props, kOfxPropLabel, 0, "Test Wipe");
    g_props->propSetString(props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextTransition);
#endif
    return kOfxStatOK;
}

void DefineClip(OfxImageEffectHandle effect, const char* name) {
    OfxPropertySetHandle clip = nullptr;
    if (g_effects->clipDefine(effect, name, &clip) == kOfxStatOK)
        g_props->propSetString(clip, "OfxImageEffectPropSupportedComponents", 0, kOfxImageComponentRGBA);
}

OfxStatus DescribeInContext(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
    char* context = nullptr;
    g_props->propGetString(inArgs, kOfxImageEffectPropContext, 0, &context);
    if (!context) return kOfxStatFailed;
    OfxParamSetHandle params = nullptr;
    g_effects->getParamSet(effect, &params);
    OfxPropertySetHandle param = nullptr;
    if (std::strcmp(context, kOfxImageEffectContextGenerator) == 0) {
        DefineClip(effect, kOfxImageEffectOutputClipName);
        if (g_params->paramDefine(params, kOfxParamTypeRGB, "colour", &param) == kOfxStatOK) {
            g_props->propSetDouble(param, kOfxParamPropDefault, 0, 1.0);
            g_props->propSetString(param, kOfxPropLabel, 0, "Colour");
        }
    } else if (std::strcmp(context, kOfxImageEffectContextTransition) == 0) {
        DefineClip(effect, kOfxImageEffectTransitionSourceFromClipName);
        DefineClip(effect, kOfxImageEffectTransitionSourceToClipName);
        DefineClip(effect, kOfxImageEffectOutputClipName);
    } else {
        DefineClip(effect, kOfxImageEffectSimpleSourceClipName);
        DefineClip(effect, kOfxImageEffectOutputClipName);
        if (g_params->paramDefine(params, kOfxParamTypeDouble, "gain", &param) == kOfxStatOK) {
            g_props->propSetDouble(param, kOfxParamPropDefault, 0, TESTOFX_GAIN_DEFAULT);
            g_props->propSetDouble(param, kOfxParamPropMin, 0, 0.0);
            g_props->propSetDouble(param, kOfxParamPropMax, 0, 4.0);
            g_props->propSetString(param, kOfxPropLabel, 0, "Gain");
        }
    }
    return kOfxStatOK;
}

// The image of a clip at a time: its pixels (bottom row first), row step and size.
struct TestImage {
    OfxPropertySetHandle handle = nullptr;
    unsigned char* data = nullptr;
    int rowBytes = 0, width = 0, height = 0;
};

bool FetchImage(OfxImageEffectHandle effect, const char* clipName, OfxTime time, TestImage* image) {
    OfxImageClipHandle clip = nullptr;
    if (g_effects->clipGetHandle(effect, clipName, &clip, nullptr) != kOfxStatOK) return false;
    if (g_effects->clipGetImage(clip, time, nullptr, &image->handle) != kOfxStatOK) return false;
    void* data = nullptr;
    int bounds[4] = {};
    g_props->propGetPointer(image->handle, kOfxImagePropData, 0, &data);
    g_props->propGetInt(image->handle, kOfxImagePropRowBytes, 0, &image->rowBytes);
    for (int i = 0; i < 4; ++i) g_props->propGetInt(image->handle, kOfxImagePropBounds, i, &bounds[i]);
    image->data = static_cast<unsigned char*>(data);
    image->width = bounds[2] - bounds[0];
    image->height = bounds[3] - bounds[1];
    return image->data != nullptr;
}

double ParamAt(OfxImageEffectHandle effect, const char* name, OfxTime time, int component) {
    OfxParamSetHandle params = nullptr;
    g_effects->getParamSet(effect, &params);
    OfxParamHandle param = nullptr;
    if (g_params->paramGetHandle(params, name, &param, nullptr) != kOfxStatOK) return -1;
    double v[3] = {};
    if (std::strcmp(name, "colour") == 0)
        g_params->paramGetValueAtTime(param, time, &v[0], &v[1], &v[2]);
    else
        g_params->paramGetValueAtTime(param, time, &v[0]);
    return v[component];
}

unsigned char Clamp255(double v) {
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5));
}

// Gain: every colour channel times "gain"; colour: the "colour" parameter everywhere; wipe: a mix of the two
// sources by the transition's progress. Pixels arrive R, G, B, A.
OfxStatus Render(OfxImageEffectHandle effect, OfxPropertySetHandle inArgs) {
#if TESTOFX_KIND == TESTOFX_BOOM
    *static_cast<volatile int*>(nullptr) = 2;
#endif
    OfxTime time = 0;
    g_props->propGetDouble(inArgs, kOfxPropTime, 0, &time);
    TestImage out, a, b;
    if (!FetchImage(effect, kOfxImageEffectOutputClipName, time, &out)) return kOfxStatFailed;
#if TESTOFX_KIND == TESTOFX_GENERATOR
    const unsigned char rgb[3] = {Clamp255(ParamAt(effect, "colour", time, 0) * 255),
                                  Clamp255(ParamAt(effect, "colour", time, 1) * 255),
                                  Clamp255(ParamAt(effect, "colour", time, 2) * 255)};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            unsigned char* p = out.data + y * out.rowBytes + 4 * x;
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 255;
        }
#elif TESTOFX_KIND == TESTOFX_TRANSITION
    if (!FetchImage(effect, kOfxImageEffectTransitionSourceFromClipName, time, &a) ||
        !FetchImage(effect, kOfxImageEffectTransitionSourceToClipName, time, &b))
        return kOfxStatFailed;
    const double t = ParamAt(effect, kOfxImageEffectTransitionParamName, time, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < 4 * out.width; ++x)
            out.data[y * out.rowBytes + x] =
                Clamp255(a.data[y * a.rowBytes + x] * (1 - t) + b.data[y * b.rowBytes + x] * t);
#else
    if (!FetchImage(effect, kOfxImageEffectSimpleSourceClipName, time, &a)) return kOfxStatFailed;
    const double gain = ParamAt(effect, "gain", time, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const unsigned char* s = a.data + y * a.rowBytes + 4 * x;
            unsigned char* p = out.data + y * out.rowBytes + 4 * x;
            for (int c = 0; c < 3; ++c) p[c] = Clamp255(s[c] * gain);
            p[3] = s[3];
        }
#endif
    for (TestImage* image : {&out, &a, &b})
        if (image->handle) g_effects->clipReleaseImage(image->handle);
    return kOfxStatOK;
}

OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle) {
    OfxImageEffectHandle effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (std::strcmp(action, kOfxActionLoad) == 0) return Load();
    if (std::strcmp(action, kOfxActionDescribe) == 0) return Describe(effect);
    if (std::strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) return DescribeInContext(effect, inArgs);
    if (std::strcmp(action, kOfxImageEffectActionRender) == 0) return Render(effect, inArgs);
    return kOfxStatReplyDefault;
}

void SetHost(OfxHost* host) {
    g_host = host;
}

#if TESTOFX_KIND == TESTOFX_GAIN
const char* const kIdentifier = "org.crale.test.gain";
#elif TESTOFX_KIND == TESTOFX_GENERATOR
const char* const kIdentifier = "org.crale.test.colour";
#elif TESTOFX_KIND == TESTOFX_TRANSITION
const char* const kIdentifier = "org.crale.test.wipe";
#elif TESTOFX_KIND == TESTOFX_CRASH
const char* const kIdentifier = "org.crale.test.crash";
#elif TESTOFX_KIND == TESTOFX_HANG
const char* const kIdentifier = "org.crale.test.hang";
#elif TESTOFX_KIND == TESTOFX_BOOM
const char* const kIdentifier = "org.crale.test.boom";
#else
const char* const kIdentifier = "org.crale.test.liar";
#endif

OfxPlugin g_plugin = {kOfxImageEffectPluginApi, 1, kIdentifier, 1, TESTOFX_MINOR, SetHost, MainEntry};
// What the liar offers besides: a plug-in of another API and one of a future API version.
OfxPlugin g_otherApi = {"SomeOtherPluginAPI", 1, "org.crale.test.other", 1, 0, SetHost, MainEntry};
OfxPlugin g_futureApi = {kOfxImageEffectPluginApi, 99, "org.crale.test.future", 1, 0, SetHost, MainEntry};

} // namespace

extern "C" {

OfxExport int OfxGetNumberOfPlugins(void) {
#if TESTOFX_KIND == TESTOFX_LIAR
    return 5; // claims more plug-ins than it has
#else
    return 1;
#endif
}

OfxExport OfxPlugin* OfxGetPlugin(int nth) {
#if TESTOFX_KIND == TESTOFX_LIAR
    switch (nth) {
        case 0: return &g_otherApi;
        case 1: return &g_futureApi;
        default: return nullptr;
    }
#else
    return nth == 0 ? &g_plugin : nullptr;
#endif
}

} // extern "C"
