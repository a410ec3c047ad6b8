// CQvfxGrovel: one discovery pass. It searches folders for plug-in binaries, takes each binary's plug-ins from
// the cache or by loading it, splits every plug-in into one record per context and keeps only the newest
// minor version of a plug-in.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "qvfxengine/qvfxlist.h"

#include <stdint.h>

class CLog;
class CQvfxEngine;
class CQvfxModule;
class CQvfxPlugIn;
struct QvfxCacheTable;

class CQvfxGrovel {
public:
    HV_HEAP_OBJECT()

    // Logs the start and, unless freshScan, reads the cache (a cache that cannot be read is not used).
    HRESULT Init(CQvfxEngine* engine, BOOL freshScan);
    // S_FALSE for a folder that does not exist or whose path cannot be made canonical.
    HRESULT SearchFolder(const wchar_t* path, BOOL recurse);
    HRESULT SearchPattern(const wchar_t* folder, const wchar_t* pattern);
    HRESULT LoadModule(const wchar_t* path);
    HRESULT LoadFromCache(const wchar_t* path);
    // The number of records made; *status E_FAIL when none.
    int SplitContexts(CQvfxPlugIn* described, HRESULT* status);
    HRESULT CreateContextRecord(CQvfxPlugIn* described, int contextKind);
    void CheckDetailedLog(CQvfxPlugIn* record);
    void RemoveSuperseded();
    void Finish();

    // The compatible plug-ins the last LoadModule found.
    int GetLastFound() const { return lastFound_; }
    // Set when the cache no longer matches what was found, so that it must be rewritten.
    int32_t IsCacheChanged() const { return cacheChanged; }

    QvfxPtrList<CQvfxModule>* modules;
    QvfxPtrList<CQvfxPlugIn>* plugIns;
    CLog* log;
    int32_t supersededMarked;
    const wchar_t* uiLanguageTag;
    const wchar_t* detailedLogList;
    CQvfxEngine* engine;
    QvfxCacheTable* cache;
    int32_t cacheChanged;

private:
    // A binary that faulted or hung: its records go and the cache remembers it.
    void Refuse(const wchar_t* path, CQvfxModule* module);
    bool TryInSeparateProcess(const wchar_t* path);

    int lastFound_ = 0;
};

// The folders discovery searches, in order: the program folder's "OFX Video Plug-Ins", each piece of the
// OFX_PLUGIN_PATH value (split at ";", empty pieces dropped), then the common OFX folder of the system when it
// differs (case-sensitively) from the literal one, then the literal "C:\Program Files\Common Files\OFX\Plugins".
struct QvfxSearchList {
    wchar_t programFolder[MAX_PATH];
    QvfxPtrList<wchar_t> environment; // engine-heap copies
    wchar_t commonFolder[MAX_PATH];   // "" when it equals the literal one
};
void QvfxGrovel_BuildSearchList(const wchar_t* programPath, const wchar_t* environmentValue,
                                const wchar_t* systemCommonFiles, QvfxSearchList* list);
void QvfxGrovel_FreeSearchList(QvfxSearchList* list);
