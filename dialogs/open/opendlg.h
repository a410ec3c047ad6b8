// The open dialog of projects, media and interchange files: its entry points, the parameter record callers
// fill, the file-type filters built from the media readers, and what it remembers between uses (the last
// folder and filter, the bins options). Chosen files come back as a file list (wide strings) or in the
// multi-select buffer form of the classic dialog.
#pragma once
#include "dialogs/open/openlist.h"

#include "hvcore/hvlist.h"

#include <windows.h>
#include <shobjidl.h>

#include <stdint.h>

// Dialog flags.
enum : uint32_t {
    HVFILEDLG_MULTISELECT = 0x1,
    HVFILEDLG_NOCDAUDIO = 0x2,
    HVFILEDLG_MEDIAONLY = 0x4,
    HVFILEDLG_PROJECTSONLY = 0x10,
    HVFILEDLG_NOALLFILES = 0x20,
    HVFILEDLG_NOINTERCHANGE = 0x40,
    HVFILEDLG_BINS = 0x80,
};

// Custom panels of the item dialog.
enum : uint32_t {
    HVFILEDLG_KIND_PROJECTS = 0x30000001,
    HVFILEDLG_KIND_MEDIA = 0x30000002,
    HVFILEDLG_KIND_BWF = 0x30000003,
    HVFILEDLG_KIND_NONE = 0x30000004,
};

struct HVFILE_DLG_PARAMS {
    const wchar_t* title; // null: the system's default
    int32_t callerValue;
    uint32_t flags;
    const wchar_t* customFilter; // "description NUL patterns NUL ... NUL NUL"; null: build the filters
    int32_t fileNameOffset;      // out, buffer forms
    int32_t filterIndex;         // out, 1-based
    uint8_t reserved[24];
    const wchar_t* preselectExtension; // without dot
    int32_t useBuilderDefault;
    int32_t importProjectMedia; // the Open command keeps its import choice here
    uint32_t dialogKind;
    int32_t importBins; // in/out
    int32_t mergeBins;  // in/out
    int32_t mediaOnly;
    int32_t openSequence; // out
    int32_t sequenceFirst;
    int32_t sequenceDigits;
    int32_t sequenceCount;
    int32_t outsideFileSystem; // out
    uint8_t reserved2[20];
};
static_assert(sizeof(HVFILE_DLG_PARAMS) == 128, "the parameter record is 128 bytes");

struct HVFILETYPEINFO;

// The entry points: 0 when files were chosen, 1 when the user cancelled or chose nothing, else a failure.
HRESULT Project_FileOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* fileTypeInfo,
                            const wchar_t* initialFolder);
HRESULT Project_FileOpenDlg(HWND owner, wchar_t* buffer, int bufferLength, HVFILE_DLG_PARAMS* params,
                            HVFILETYPEINFO* fileTypeInfo, const wchar_t* initialFolder);
HRESULT Project_AAFOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* fileTypeInfo);
HRESULT Project_EDLOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* fileTypeInfo);
HRESULT Project_EDLOpenDlg(HWND owner, wchar_t* buffer, int bufferLength, HVFILE_DLG_PARAMS* params,
                           HVFILETYPEINFO* fileTypeInfo);
// The item dialog itself.
HRESULT Project_FileOpenDlgEx(HWND owner, tHVLIST** list, COMDLG_FILTERSPEC* filterSpecs, int filterCount,
                              void* context, int defaultIndex, HVFILETYPEINFO* fileTypeInfo, const wchar_t* folder);

// File lists: HvMem-allocated wide strings.
void FileList_CreateIfMissing(tHVLIST** list);
HRESULT FileDlg_FreeFileList(tHVLIST** list);
HRESULT FileList_Append(tHVLIST* list, const wchar_t* path);
int FileList_GetCount(const tHVLIST* list);
const wchar_t* FileList_Get(const tHVLIST* list, int index);
HRESULT FileList_GetFirstFolder(const tHVLIST* list, wchar_t* out, int length);
// 0, or 1 when not even the first item fits or the list is empty; E_INVALIDARG for a length below 260.
HRESULT FileList_ToMultiSelectBuffer(const tHVLIST* list, wchar_t* buffer, int length, HVFILE_DLG_PARAMS* params);
// The paths of a multi-select buffer (one whole path, or the folder and the names after it).
HRESULT MultiSelectBuffer_ToFileList(const wchar_t* buffer, tHVLIST** list);

// Filters. The reader index of each filter (-1: none) goes to readerIndices (up to 200 filters).
int OpenDlg_BuildFilters(wchar_t** filterString, int32_t* readerIndices, int32_t* defaultIndex,
                         tHVLIST** extensionList, uint32_t flags);
int OpenDlg_BuildAAFFilter(wchar_t** filterString, int32_t* readerIndices);
int OpenDlg_BuildEDLFilter(wchar_t** filterString, int32_t* readerIndices);
void OpenDlg_FreeFilters(wchar_t** filterString);
int FilterSpec_FromFilterString(COMDLG_FILTERSPEC** specs, const wchar_t* filterString);
HRESULT FilterSpec_Free(COMDLG_FILTERSPEC** specs, int count);
int FilterString_FindExtension(const wchar_t* extension, const wchar_t* filterString, int wholeRest);
int FilterSpec_FindExtension(const wchar_t* extension, const COMDLG_FILTERSPEC* specs, int count, int wholeRest);
// The string id of a kind's type name (a project file's by its document type).
unsigned OpenKind_GetTypeNameId(OpenKind kind, const wchar_t* path);
// The remembered open folder becomes path cut to cut - 1 characters.
void OpenDlg_SetLastFolder(const wchar_t* path, int cut);

int MultiSel_CountNames(const wchar_t* text);
int MultiSel_GetName(wchar_t* out, const wchar_t* text, int n, int length);
