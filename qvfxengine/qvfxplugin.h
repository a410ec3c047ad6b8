// CQvfxPlugIn: the record behind every OpenFX plug-in, in three roles: a plug-in record (one plug-in in one
// context, made by discovery or from the plug-in cache, alive until engine shutdown), an instance record (one
// use of a plug-in record) and a render clone. The record is also the image effect handle and the parameter
// set handle that the plug-in sees.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "platform/openfx/ofxapi.h"
#include "qvfxengine/qvfxlist.h"

#include <stdint.h>

class CLog;
class CQvfxClip;
class CQvfxEngine;
class CQvfxModule;
class CQvfxPlugInOfx1_1;
class CQvfxPlugInParameter;
class CQvfxPropertySetBase;
class CQvfxPropertySetEffectDescriptor;
struct HvVideoPluginValue;
struct IStream;
struct QvfxRenderFrame;

// The context a record stands for. Compositor is no OpenFX context: the host derives it from General.
enum QvfxContextKind : int32_t {
    QVFX_CONTEXT_MULTIPLE = 0, // a temporary record before the context split
    QVFX_CONTEXT_COMPOSITOR = 1,
    QVFX_CONTEXT_GENERAL = 2,
    QVFX_CONTEXT_FILTER = 3,
    QVFX_CONTEXT_GENERATOR = 4,
    QVFX_CONTEXT_TRANSITION = 5,
    QVFX_CONTEXT_RETIMER = 6,
    QVFX_CONTEXT_PAINT = 7,
};
// "Multiple Contexts", "Compositor", ... "Paint"; "UNKNOWN" for other values.
const char* QvfxContextName(int kind);

// Supported-context mask.
enum : uint32_t {
    QVFX_CTXMASK_GENERATOR = 0x1,
    QVFX_CTXMASK_FILTER = 0x2,
    QVFX_CTXMASK_TRANSITION = 0x4,
    QVFX_CTXMASK_PAINT = 0x8,
    QVFX_CTXMASK_GENERAL = 0x10,
    QVFX_CTXMASK_RETIMER = 0x20,
};

// Bit depths the plug-in renders.
enum : uint32_t {
    QVFX_DEPTH_BGRA_BYTE = 0x1,
    QVFX_DEPTH_BGRA_SHORT = 0x2,
    QVFX_DEPTH_BGRA_FLOAT = 0x4,
    QVFX_DEPTH_BGRA_DOUBLE = 0x8,
    QVFX_DEPTH_RGBA_BYTE = 0x10,
    QVFX_DEPTH_RGBA_SHORT = 0x20,
    QVFX_DEPTH_RGBA_FLOAT = 0x40,
    QVFX_DEPTH_RGBA_DOUBLE = 0x80,
};

// Effect flags (capability bits); the plug-in cache stores them as they are.
enum : uint32_t {
    QVFX_EFFECT_MULTIRESOLUTION = 0x1,
    QVFX_EFFECT_MULTIPLECLIPDEPTHS = 0x2,
    QVFX_EFFECT_MULTIPLECLIPPARS = 0x4,
    QVFX_EFFECT_TILES = 0x8,
    QVFX_EFFECT_TEMPORALCLIPACCESS = 0x10,
    QVFX_EFFECT_FIELDRENDERTWICE = 0x20,
    QVFX_EFFECT_HOSTFRAMETHREADING = 0x40,
    QVFX_EFFECT_SINGLEINSTANCE = 0x80,
    QVFX_EFFECT_FRAMEVARYING = 0x100,
    QVFX_EFFECT_CONTINUOUSSAMPLES = 0x200,
    QVFX_EFFECT_OPENCL = 0x400,
    QVFX_EFFECT_DONOTCACHE = 0x800,
    QVFX_EFFECT_OPENGL = 0x2000,
    QVFX_EFFECT_DEFAULTS = QVFX_EFFECT_MULTIRESOLUTION | QVFX_EFFECT_TILES | QVFX_EFFECT_FIELDRENDERTWICE,
};

// Record flags.
enum : uint32_t {
    QVFX_RECORD_NAMESAKE = 0x1,
    QVFX_RECORD_SUPERSEDED = 0x2,
    QVFX_RECORD_DESCRIBEPENDING = 0x4,
};

enum : int32_t {
    QVFX_THREAD_UNSAFE = 0,
    QVFX_THREAD_INSTANCESAFE = 1,
    QVFX_THREAD_FULLYSAFE = 2,
};

// Preset thumbnail kinds.
enum : int32_t {
    QVFX_THUMBNAIL_DEFAULT = 0,
    QVFX_THUMBNAIL_SOLIDIMAGE = 1,
    QVFX_THUMBNAIL_IMAGEWITHALPHA = 2,
};

enum { QVFX_MAX_CLIPS = 20, QVFX_MAX_UPLIFT = 10 };

// The named clip slots.
enum QvfxClipSlot : int32_t {
    QVFX_CLIP_SOURCE = 0,
    QVFX_CLIP_SOURCEFROM,
    QVFX_CLIP_SOURCETO,
    QVFX_CLIP_BACKGROUND,
    QVFX_CLIP_FOREGROUND,
    QVFX_CLIP_MASK,
    QVFX_CLIP_OUTPUT,
    QVFX_CLIP_SLOTS
};

// The video format an instance renders in, as the instance code obtains it from its owner.
struct QvfxVideoFormat {
    int32_t present;
    int32_t fieldOrder; // 0 none, 1 upper first, 2 lower first
    double pixelAspect;
    DWORD pixelType;
};

class CQvfxPlugIn {
public:
    HV_HEAP_OBJECT()

    // Makes and initialises a record: from a loaded module it is described (with a shared binding it shares
    // that binding's description); from an unloaded one it waits, describe-pending, for its first use. The
    // record is returned even when *status fails; the caller destroys it then.
    static CQvfxPlugIn* Create(CQvfxModule* module, int index, CQvfxPlugInOfx1_1* sharedBinding,
                               CQvfxEngine* engine, int contextKind, CLog* discoveryLog, HRESULT* status);
    // Destroys and frees (plug-in records: at engine shutdown).
    static void Delete(CQvfxPlugIn* record);

    HRESULT Init(CQvfxModule* module, int index, CQvfxPlugInOfx1_1* sharedBinding, CQvfxEngine* engine,
                 int contextKind, CLog* discoveryLog);
    void Destroy();

    // Completes a describe-pending plug-in record (and every pending record of the same plug-in).
    HRESULT EnsureDescribed();
    static HRESULT CopyDescription(CQvfxPlugIn* target, CQvfxPlugIn* source);
    HRESULT FinishDescribe();
    HRESULT InitLists();
    void FindHelpFile();
    void AddMandatedParams();
    void ConvertGeneralToCompositor();

    // The description text; completes a pending plug-in record first. "" when there is none.
    const wchar_t* GetDescription();
    void LogDumpPlugInInfo(CLog* log);
    void LogDumpPlugInParams(CLog* log);
    size_t ApproxMemory() const;

    // The record's own log: "qvfx_Ofx1_1_plugin_x64-'<identifier>' (<index>, <context>).log".
    HRESULT GetPlugInLogPath(wchar_t* path, int room) const;
    void OpenPlugInLog();

    const wchar_t* GetIdentifier() const;
    const wchar_t* GetName() const { return label; }
    const wchar_t* GetGroupName() const { return grouping; }
    const wchar_t* GetPath() const;
    void GetVersion(int* major, int* minor) const;
    HRESULT GetResourceFolder(wchar_t* folder, int room) const;
    const wchar_t* GetHelpFile() const { return helpFile; }
    void* GetResourceFile() const;
    bool BelongsToModule(HMODULE module) const;
    // The last parameter of that name (exact comparison), or null.
    CQvfxPlugInParameter* FindParameterByName(const wchar_t* name) const;
    int GetPlugInIndex() const;

    void SetLabel(const wchar_t* text);
    void SetGrouping(const wchar_t* text);
    void SetDescription(const wchar_t* text);

    void SetPersistentMessage(int kind, const wchar_t* text);
    void ClearPersistentMessage();
    void GetPersistentMessage(int* kind, const wchar_t** text) const;

    // Instances and render clones. An instance is made from a plug-in record, a render clone from an
    // instance; the record is returned even when *status fails (its token is then not created) and the
    // caller releases it.
    static CQvfxPlugIn* CreateInstance(CQvfxPlugIn* source, HRESULT* status, int cloneFlag);
    // A clone of this instance with its current values, from the pool or new; kept in the active list until
    // it is given back.
    HRESULT AcquireRenderClone(CQvfxPlugIn** clone);
    // Gives a render clone back to its instance's pool (nothing for any other record).
    static void ReleaseRenderClone(CQvfxPlugIn* record);
    // Frees an instance, at once or when its last active clone comes back.
    static void Release(CQvfxPlugIn* record);
    HRESULT CopyParameters(CQvfxPlugIn* source, int instanceFlag);
    // Each parameter takes the instance parameter's value; 1 when any changed (flag 0x800 marks them).
    int SyncParameterValues(CQvfxPlugIn* instance);

    // Instance actions.
    HRESULT GetClipPreferences();
    HRESULT ParamChanged(const wchar_t* name);
    HRESULT AllParamsChanged();
    HRESULT SyncedParamsChanged();
    HRESULT SyncPrivateData();
    // The parameter block of saved instances: persistent parameters with their values and keys.
    HRESULT SaveParameters(IStream* stream);
    HRESULT LoadParameters(IStream* stream);
    static void SkipSavedParameters(IStream* stream);

    // Render actions (CPU frames). Times in 100 ns from the start of the effect; the timeline time is
    // absolute. The result of the last render action, S_OK after an identity copy, E_FAIL without the clips.
    HRESULT RenderFilter(const QvfxRenderFrame& output, const QvfxRenderFrame* source, int64_t time,
                         int64_t sourceTime, uint32_t quality, int fieldMode, int renderView, int viewsToRender,
                         int attachedOnly, int64_t timelineTime, double scaleX, double scaleY);
    HRESULT RenderTwoInput(const QvfxRenderFrame& output, const QvfxRenderFrame& first,
                           const QvfxRenderFrame& second, int64_t time, int64_t secondTime, double progress,
                           uint32_t quality, int fieldMode, int renderView, int viewsToRender,
                           int64_t timelineTime, double scaleX, double scaleY);
    void SetDuration(int64_t duration);
    void SetupProject(int width, int height, DWORD pixelType, double rate, double pixelAspect,
                      const double* renderInfo);
    void SetFrameRate(double rate);

    // Sends an action to this record with the argument sets (either may be null), logging into the trace log.
    HRESULT SendAction(const char* action, CQvfxPropertySetBase* inArgs, CQvfxPropertySetBase* outArgs);

    bool IsInstance() const { return parent != nullptr; }
    bool IsDescribePending() const { return (recordFlags & QVFX_RECORD_DESCRIBEPENDING) != 0; }
    // The log that a traced plug-in's property sets write into (null unless detailed logging is on).
    CLog* GetTraceLog() const { return detailedLog ? ownLog : nullptr; }
    // The parameter lock: the value lock of an instance; records without locks take none.
    void LockParameters();
    void UnlockParameters();

    OfxImageEffectHandle Handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
    OfxParamSetHandle ParamSetHandle() { return reinterpret_cast<OfxParamSetHandle>(this); }
    static CQvfxPlugIn* FromHandle(const void* handle) {
        return static_cast<CQvfxPlugIn*>(const_cast<void*>(handle));
    }

    int32_t apiFlag;
    int32_t contextKind;
    int32_t renderClone;
    QvfxPtrList<CQvfxPlugInParameter> parameters;
    int32_t contextCount;
    CQvfxPropertySetEffectDescriptor* effectSet;
    CQvfxPropertySetBase* hwndOverlaySet;
    CQvfxPropertySetBase* overlaySet;
    CQvfxClip* namedClips[QVFX_CLIP_SLOTS];
    CQvfxClip* clips[QVFX_MAX_CLIPS];
    int32_t clipCount;
    int32_t threadSafety;
    int32_t inputClipCount;
    const HvVideoPluginValue* owner;
    void* renderRequest;
    int32_t attachedFramesOnly;
    double renderInfo[8];
    int32_t pixelType;
    uint32_t contextMask;
    uint32_t bitDepths;
    uint32_t effectFlags;
    int32_t detailedLog;
    OfxPluginEntryPoint* overlayMain;
    void* instanceData;
    OfxPluginEntryPoint* hwndInteractMain;
    OfxPluginEntryPoint* hwndOverlayMain;
    uint32_t recordFlags;
    wchar_t* label;
    wchar_t* shortLabel;
    wchar_t* longLabel;
    wchar_t* grouping;
    wchar_t* description;
    wchar_t* helpFile;
    int32_t helpContextId;
    int32_t presetThumbnail;
    int64_t currentTime;
    int64_t duration;
    double frameRate;
    CQvfxPlugInOfx1_1* binding;
    CQvfxPlugIn* parent;
    QvfxPtrList<CQvfxPlugIn> instances;
    void* createdInstance;
    QvfxPtrList<CQvfxPlugIn> freeClones;
    QvfxPtrList<CQvfxPlugIn> activeClones;
    CQvfxPlugIn* cloneOwner;
    CRITICAL_SECTION renderLock;
    CRITICAL_SECTION valueLock;
    int32_t locksMade;
    int32_t persistentKind;
    wchar_t* persistentText;
    int32_t deferredDelete;
    void* presetLibrary;
    CQvfxEngine* engine;
    GUID upliftIds[QVFX_MAX_UPLIFT];
    int32_t upliftCount;
    CLog* discoveryLog;
    CLog* ownLog;
    int32_t ownsLog; // the own log was opened by this record (plug-in records), not borrowed
    QvfxVideoFormat videoFormat;

private:
    void PushRenderClone(CQvfxPlugIn* clone);
    CQvfxPlugIn* PopRenderClone();
    static void ReturnRenderClone(CQvfxPlugIn* owner, CQvfxPlugIn* clone);
    void DestroyRenderClones();
    // OfxActionDestroyInstance when the plug-in made the instance, and the pooled clones.
    void DestroyInstanceParts();
    HRESULT InstanceChangedBracket(const char* kind, const wchar_t* const* names, int count);
};

// Holds an instance's render lock for a plug-in that takes one call at a time (thread safety Unsafe); clones
// and safe plug-ins take none.
class QvfxUnsafeLock {
public:
    explicit QvfxUnsafeLock(CQvfxPlugIn* record)
        : lock_(record->locksMade && !record->renderClone && record->threadSafety == QVFX_THREAD_UNSAFE
                    ? &record->renderLock
                    : nullptr) {
        if (lock_) EnterCriticalSection(lock_);
    }
    ~QvfxUnsafeLock() {
        if (lock_) LeaveCriticalSection(lock_);
    }
    QvfxUnsafeLock(const QvfxUnsafeLock&) = delete;
    QvfxUnsafeLock& operator=(const QvfxUnsafeLock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};
