// The open list: building it, ordering and filtering its entries, and opening them one by one.
#include "dialogs/open/openlist.h"

#include "dialogs/open/open_hooks.h"

#include "dialogs/project/projectopen.h"
#include "project/editundo.h"
#include "project/project.h"
#include "project/currentproject.h"
#include "shell/services/task.h"
#include "timeline/mediaplacement.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvresult.h"

#include <cwchar>
#include <new>

namespace {

enum : unsigned {
    IDS_FILE_NOT_OPENED = 17116,
};

constexpr uint32_t kOpOpenFiles = 1147;
constexpr int kPartPoolList = 52;
constexpr uint32_t kPipelineFlags = 0xFFFF;

bool NoProbe(HANDLE) {
    return false;
}
bool NoText(HANDLE, const wchar_t*) {
    return false;
}
HRESULT NoQueue(const tHVOPENLISTITEM*, int) {
    return E_NOTIMPL;
}

HRESULT NoSelfRegistration(HWND, const wchar_t*) {
    return HV_E_OPENLIST_NOTOPENED;
}
HWND NoWindow() {
    return nullptr;
}

OpenListHooks g_hooks = {NoProbe, NoProbe, NoText, NoQueue, NoSelfRegistration, NoWindow};

tHVOPENLISTITEM* Entries(tHVLIST* list) {
    return reinterpret_cast<tHVOPENLISTITEM*>(list->pItems);
}

bool IsMediaKind(OpenKind kind) {
    return kind >= OPENKIND_MEDIA_NOAV && kind <= OPENKIND_MEDIA_AV;
}

// Kinds that defer the media after them in a pass: their loads come first.
bool DefersFollowing(OpenKind kind) {
    return kind == OPENKIND_PROJECT || (kind >= OPENKIND_EDL_NATIVE && kind <= OPENKIND_CD_PROJECT);
}

bool IsEdlKind(OpenKind kind) {
    return kind == OPENKIND_EDL_NATIVE || (kind >= OPENKIND_EDL_CMX_PREMIERE && kind <= OPENKIND_EDL_BVE);
}

void AddNotOpenedDetail(const tHVOPENLISTITEM* entry, HRESULT hr) {
    wchar_t format[512];
    if (HvLoadString(HvLang_GetCurrent(), IDS_FILE_NOT_OPENED, format, 512))
        HvErrorHandler_DetailsAddString(hr, format, entry->path);
}

HRESULT OpenMedia(tHVOPENLISTITEM* entry, int toMediaPool, int placeOnTrack3) {
    if (toMediaPool) {
        HVMEDIA* media = nullptr;
        return MediaPool_AddMediaFile(entry->path, App_GetCurrentProject(), &media, 1);
    }
    HVMEDIAPLACEMENT placement = {};
    lstrcpynW(placement.path, entry->path, 520);
    placement.flags = entry->flags;
    placement.callerValue = entry->callerValue;
    placement.rangeStart = entry->rangeStart;
    placement.rangeLength = entry->rangeLength;
    placement.timelinePosition = entry->timelinePosition;
    return TrackView_AddMediaFileAtCursor(&placement, placeOnTrack3 ? 3 : -1);
}

int LeadingProjects(tHVLIST* list) {
    int n = 0;
    while (n < list->nItems && Entries(list)[n].kind == OPENKIND_PROJECT) ++n;
    return n;
}

} // namespace

void OpenList_SetHooks(const OpenListHooks* hooks) {
    g_hooks.isExecutableImage = hooks && hooks->isExecutableImage ? hooks->isExecutableImage : NoProbe;
    g_hooks.isZipArchive = hooks && hooks->isZipArchive ? hooks->isZipArchive : NoProbe;
    g_hooks.isPlainText = hooks && hooks->isPlainText ? hooks->isPlainText : NoText;
    g_hooks.queueOpenEntry = hooks && hooks->queueOpenEntry ? hooks->queueOpenEntry : NoQueue;
    g_hooks.offerSelfRegistration =
        hooks && hooks->offerSelfRegistration ? hooks->offerSelfRegistration : NoSelfRegistration;
    g_hooks.mainWindow = hooks && hooks->mainWindow ? hooks->mainWindow : NoWindow;
}

const OpenListHooks& OpenList_Hooks() {
    return g_hooks;
}

int OpenList_GetCount(const tHVLIST* list) {
    return list ? list->nItems : 0;
}

tHVOPENLISTITEM* OpenList_GetEntry(tHVLIST* list, int index) {
    return list && index >= 0 && index < list->nItems ? &Entries(list)[index] : nullptr;
}

void OpenList_Free(tHVLIST** list) {
    if (!list || !*list) return;
    HvList_DeleteList(*list, 0, -1, 0);
    HvList_Destroy(*list);
    delete *list;
    *list = nullptr;
}

HRESULT OpenList_AddFile(tHVLIST** list, const wchar_t* path, int32_t streamUse, uint16_t streamValueA,
                         uint16_t streamValueB, int64_t rangeStart, int64_t rangeLength, uint32_t callerFlags,
                         int64_t callerValue, OpenKind kind, int, int allowSecondProject, int mediaOnly) {
    if (!list || !path) return E_POINTER;
    tHVOPENLISTITEM entry = {};
    lstrcpynW(entry.path, path, 520);
    entry.flags = callerFlags & ~kPipelineFlags;
    if (streamUse || rangeStart > 0 || rangeLength >= 0) entry.flags |= OPENLIST_F_RANGE;
    if (kind != OPENKIND_NONE) {
        entry.kind = kind;
        entry.classifyResult = S_OK;
    } else {
        OpenKind classified = OPENKIND_NONE;
        entry.classifyResult = OpenList_ClassifyEntry(entry.path, &classified, &entry, mediaOnly);
        entry.kind = classified;
    }
    // The caller's values are kept after the classification: a probed length does not survive here.
    entry.streamUse = streamUse;
    entry.streamValueA = streamValueA;
    entry.streamValueB = streamValueB;
    entry.callerValue = callerValue;
    entry.rangeStart = rangeStart;
    entry.rangeLength = rangeLength;
    if (!*list) {
        auto* created = new (std::nothrow) tHVLIST();
        if (!created) return E_OUTOFMEMORY;
        HRESULT hr = HvList_CreateExZ(created, sizeof(tHVOPENLISTITEM), 4, -1, 0, nullptr, 0, nullptr);
        if (FAILED(hr)) {
            delete created;
            return hr;
        }
        *list = created;
        return HvList_InsertList(created, -1, &entry, 1);
    }
    tHVLIST* l = *list;
    int at = -1;
    if (entry.kind == OPENKIND_PROJECT) {
        if (l->nItems && Entries(l)[0].kind == OPENKIND_PROJECT && !allowSecondProject) return S_OK;
        at = 0;
    } else if (IsEdlKind(entry.kind)) {
        at = LeadingProjects(l);
    }
    return HvList_InsertList(l, at, &entry, 1);
}

HRESULT OpenList_Prepare(tHVLIST* list, int keepOneProject, uint32_t* kindMask, int dropUnopenable, int mediaOnly) {
    uint32_t mask = 0;
    bool projectSeen = false;
    for (int i = 0; list && i < list->nItems;) {
        tHVOPENLISTITEM* e = &Entries(list)[i];
        if (e->kind == OPENKIND_NONE) {
            OpenKind k = OPENKIND_NONE;
            e->classifyResult = OpenList_ClassifyEntry(e->path, &k, e, mediaOnly);
            e->kind = k;
        }
        if (e->kind != OPENKIND_NONE) mask |= 1u << ((e->kind - 1) % 32);
        if (OpenList_ClassifyFile(e->path) == OPENKIND_PROJECT) mask |= 1u << (OPENKIND_PROJECT - 1);
        if ((e->kind == OPENKIND_NONE || e->kind == OPENKIND_MEDIA) && dropUnopenable &&
            e->classifyResult != HV_E_NOREADER) {
            HvList_DeleteList(list, i, 1, 0);
            continue;
        }
        const bool oneOfAKind = e->kind == OPENKIND_PROJECT || e->kind == OPENKIND_EDL_NATIVE ||
                                (e->kind >= OPENKIND_EDL_CMX_PREMIERE && e->kind <= OPENKIND_EDL_BVE) ||
                                e->kind == OPENKIND_ARCHIVE;
        if (keepOneProject && oneOfAKind) {
            if (projectSeen) {
                HvList_DeleteList(list, i, 1, 0);
                continue;
            }
            projectSeen = true;
            if (i > 0) {
                tHVOPENLISTITEM moved = *e;
                HvList_DeleteList(list, i, 1, 0);
                HvList_InsertList(list, 0, &moved, 1);
            }
        }
        ++i;
    }
    if (kindMask) *kindMask = mask;
    return S_OK;
}

HRESULT OpenList_ResolveReaderProblems(tHVLIST* list, uint32_t* kindMask, int dropUnresolved, int keepOneProject,
                                       int dropUnopenable, int mediaOnly) {
    // No reader plug-in of this program can be installed or unlocked later: an entry without a reader stays
    // unresolved, and a reader that only warned lets its entry open.
    bool changed = false;
    for (int i = 0; list && i < list->nItems;) {
        tHVOPENLISTITEM* e = &Entries(list)[i];
        if (e->classifyResult == HV_E_NOREADER) {
            AddNotOpenedDetail(e, e->classifyResult);
            if (dropUnresolved) {
                HvList_DeleteList(list, i, 1, 0);
                changed = true;
                continue;
            }
        } else if (e->classifyResult == HV_S_READERPROBLEM || e->classifyResult == HV_E_READERLOCKED) {
            e->classifyResult = S_OK;
            changed = true;
        }
        ++i;
    }
    if (changed) return OpenList_Prepare(list, keepOneProject, kindMask, dropUnopenable, mediaOnly);
    return S_OK;
}

HRESULT OpenList_OpenItem(tHVOPENLISTITEM* entry, int deferred, int toMediaPool, int importProjectMedia,
                          int aafIntoCurrent, int placeOnTrack3, int markAlways) {
    if (!entry) return E_POINTER;
    HVPROJECT* project = App_GetCurrentProject();
    HRESULT result = S_OK;
    bool skip = false;
    if (!deferred && (entry->flags & OPENLIST_F_OPENSUNDO) && project) {
        const int begun = EditUndo_Begin(project, kOpOpenFiles, L"OpenList_OpenFiles");
        if (begun < 0) {
            result = begun;
            skip = true;
        } else {
            const int saved = EditUndo_SaveMedia(project, kPartPoolList, nullptr);
            if (saved < 0) {
                result = saved;
                skip = true;
            }
        }
    }
    if (!skip && entry->classifyResult != HV_E_CANCELLED) {
        HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        switch (entry->kind) {
            case OPENKIND_MEDIA_NOAV:
            case OPENKIND_MEDIA_AUDIO:
            case OPENKIND_MEDIA_VIDEO:
            case OPENKIND_MEDIA_AV:
                result = deferred ? g_hooks.queueOpenEntry(entry, toMediaPool)
                                  : OpenMedia(entry, toMediaPool, placeOnTrack3);
                if (deferred && SUCCEEDED(result)) result = S_OK;
                break;
            case OPENKIND_PROJECT:
                // Importing the media of other projects is not part of this program yet.
                result = importProjectMedia ? E_NOTIMPL : App_OpenProjectAsync(entry->path, 0);
                break;
            case OPENKIND_SELFREG_PLUGIN: {
                // The question is the whole of opening such a file; a file that turned out not to be one
                // to offer was not opened.
                const HRESULT offered = g_hooks.offerSelfRegistration(g_hooks.mainWindow(), entry->path);
                result = offered == 1 ? HV_E_OPENLIST_NOTOPENED : offered;
                break;
            }
            case OPENKIND_EDL_NATIVE:
            case OPENKIND_EDL_CMX_PREMIERE:
            case OPENKIND_EDL_CMX:
            case OPENKIND_EDL_BVE_PREMIERE:
            case OPENKIND_EDL_BVE:
            case OPENKIND_AAF:
            case OPENKIND_CD_PROJECT:
            case OPENKIND_ARCHIVE:
            case OPENKIND_CD_TRACK:
            case OPENKIND_DEVICE_FILE:
                // Interchange imports, CD layouts, archives and devices have no reader in this program yet.
                (void)aafIntoCurrent;
                result = E_NOTIMPL;
                break;
            default:
                result = HV_E_OPENLIST_NOTOPENED;
                break;
        }
        SetCursor(cursor);
    }
    if (deferred) return result;
    if ((entry->flags & OPENLIST_F_CLOSESUNDO) && project) {
        if (result >= 0 || markAlways) EditUndo_MarkModified(project);
        EditUndo_End(project, 0);
    }
    return result;
}

HRESULT OpenList_OpenFiles(tHVLIST* list, int deferred, int toMediaPool, int importProjectMedia, int aafIntoCurrent,
                           int placeOnTrack3) {
    if (!list) return S_OK;
    HVPROJECT* project = App_GetCurrentProject();
    HRESULT result = S_FALSE;
    const int n = list->nItems;
    int firstOpener = -1, lastMedia = -1;
    for (int i = 0; i < n; ++i) {
        const tHVOPENLISTITEM& e = Entries(list)[i];
        if (!DefersFollowing(e.kind) && e.classifyResult >= 0 && firstOpener < 0) firstOpener = i;
        if (!DefersFollowing(e.kind)) lastMedia = i;
    }
    bool stepOpen = false;
    for (int i = 0; i < n; ++i) {
        tHVOPENLISTITEM* e = &Entries(list)[i];
        e->flags &= ~(OPENLIST_F_SEVERAL | OPENLIST_F_FIRST | OPENLIST_F_LAST | OPENLIST_F_OPENSUNDO |
                      OPENLIST_F_CLOSESUNDO);
        if (n > 1) {
            e->flags |= OPENLIST_F_SEVERAL;
            if (i == 0) e->flags |= OPENLIST_F_FIRST;
            if (i == n - 1) e->flags |= OPENLIST_F_LAST;
        }
        if (DefersFollowing(e->kind)) {
            deferred = 1;
        } else {
            if (i == firstOpener) e->flags |= OPENLIST_F_OPENSUNDO;
            if (i == lastMedia && firstOpener >= 0 && firstOpener <= i) e->flags |= OPENLIST_F_CLOSESUNDO;
        }
        if (e->flags & OPENLIST_F_OPENSUNDO) stepOpen = !deferred;
        if (e->classifyResult >= 0) {
            result = OpenList_OpenItem(e, deferred, toMediaPool, importProjectMedia, aafIntoCurrent, placeOnTrack3, 1);
            if (FAILED(result) && result != HV_E_READERLOCKED) AddNotOpenedDetail(e, result);
        } else {
            result = e->classifyResult;
            if (result != HV_E_READERLOCKED) AddNotOpenedDetail(e, result);
            if ((e->flags & OPENLIST_F_CLOSESUNDO) && !deferred && project) {
                EditUndo_MarkModified(project);
                EditUndo_End(project, 0);
            }
        }
        if (e->flags & OPENLIST_F_CLOSESUNDO) stepOpen = false;
    }
    // A step opened by a media entry ends once also when no entry after it could close it.
    if (stepOpen && project) EditUndo_End(project, 0);
    return result;
}

HRESULT OpenList_OpenFirstProjectLike(tHVLIST* list) {
    for (int i = 0; list && i < list->nItems; ++i) {
        tHVOPENLISTITEM entry = Entries(list)[i];
        if (!OpenKind_IsProjectLike(entry.kind)) continue;
        HvList_DeleteList(list, i, 1, 0);
        HRESULT hr = OpenList_OpenItem(&entry, 0, 0, 0, 0, 0, 1);
        HvTask_WaitIdle(0);
        return hr;
    }
    return S_OK;
}

HRESULT OpenList_OpenFile(const wchar_t* path, uint32_t callerFlags, int64_t callerValue, int toMediaPool) {
    tHVLIST* list = nullptr;
    HRESULT hr = OpenList_AddFile(&list, path, 0, 0, 0, 0, -1, callerFlags, callerValue, OPENKIND_NONE, 0, 0, 0);
    if (SUCCEEDED(hr)) hr = OpenList_OpenFiles(list, 0, toMediaPool, 0, 0, 0);
    OpenList_Free(&list);
    return hr;
}

HRESULT OpenList_OpenFileAgain(const wchar_t* path, uint32_t callerFlags, int64_t callerValue, int toMediaPool) {
    return OpenList_OpenFile(path, callerFlags, callerValue, toMediaPool);
}
