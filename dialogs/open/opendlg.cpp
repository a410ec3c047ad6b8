#include "dialogs/open/opendlg.h"

#include "dialogs/prefs/prefs.h"
#include "media/mpool/media.h"
#include "project/persist/project_file.h"

#include "hvcore/hvfiofilters.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvpath.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

enum : unsigned {
    IDS_FILTER_CD_AUDIO = 17804,
    IDS_FILTER_EDL_TEXT = 17552,
    IDS_FILTER_AAF = 18206,
    IDS_FILTER_ARCHIVE = 17556,
    IDS_FILTER_SIBLING1 = 17548, // the pattern is the next id
    IDS_FILTER_SIBLING2 = 17554,
    IDS_FILTER_SIBLING3 = 17566,
    IDS_FILTER_PROJECTS = 17550,
    IDS_FILTER_SUMMARY = 17405,
    IDS_FILTER_ALL_PROJECTS = 2018,
    IDS_FILTER_ALL_MEDIA = 17507,
    IDS_FILTER_ALL_FILES = 17558,
    IDS_TYPE_PROJECT = 17329,
    IDS_TYPE_UNKNOWN = 17501,
    IDS_TYPE_UNKNOWN_FILE = 16526,
    IDS_TYPE_SELFREG = 17330,
    IDS_TYPE_EDL = 17324,
    IDS_TYPE_EDL_CMX_PREMIERE = 17325,
    IDS_TYPE_EDL_CMX = 17326,
    IDS_TYPE_EDL_BVE_PREMIERE = 17327,
    IDS_TYPE_EDL_BVE = 17328,
    IDS_TYPE_CD_PROJECT = 17345,
    IDS_TYPE_ARCHIVE = 17540,
    IDS_TYPE_AAF = 18205,
};

constexpr int kMaxFilters = 200;
constexpr int kFolder = 260;
constexpr int kFilterBuilderMedia = 16;
constexpr int kFilterBuilderSingle = 256;

std::wstring Text(unsigned id) {
    wchar_t buffer[512] = L"";
    HvLoadString(HvLang_GetCurrent(), id, buffer, 512);
    return buffer;
}

// The context the entry points hand to the dialog forms.
struct OpenFileContext {
    HVFILE_DLG_PARAMS* params;
    int32_t readerIndices[kMaxFilters];
    int32_t summaryIndex;
    int32_t filterIndex;
    int32_t outsideFileSystem;
};

bool IsFolder(const wchar_t* path) {
    const DWORD a = GetFileAttributesW(path);
    return path && path[0] && a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder the dialog starts in: the caller's, else the remembered one while it exists, else the documents.
void StartFolder(const wchar_t* initial, const wchar_t* remembered, wchar_t* out) {
    if (initial && initial[0]) {
        lstrcpynW(out, initial, kFolder);
        return;
    }
    if (IsFolder(remembered)) {
        lstrcpynW(out, remembered, kFolder);
        return;
    }
    out[0] = 0;
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, out);
}

// The filter preselected in both dialog forms.
int PreselectIndex(const HVFILE_DLG_PARAMS* p, const wchar_t* filterString, int summaryIndex, int remembered,
                   bool itemDialog) {
    if (p->preselectExtension) {
        const int whole = (p->flags & HVFILEDLG_NOCDAUDIO) && (p->flags & HVFILEDLG_PROJECTSONLY);
        return FilterString_FindExtension(p->preselectExtension, filterString, whole);
    }
    if (p->useBuilderDefault == 1) return summaryIndex;
    if (p->flags & HVFILEDLG_PROJECTSONLY) return itemDialog ? 2 : 1;
    return remembered;
}

std::wstring FolderOf(const wchar_t* path) {
    wchar_t folder[kFolder] = L"";
    HvGetPathNameFromFilePath(path, folder, kFolder);
    return folder;
}

void RememberBins(const HVFILE_DLG_PARAMS* p) {
    if (!(p->flags & HVFILEDLG_BINS)) return;
    g_AppPrefs.importBinsWhenImportingProjectMedia = p->importBins;
    if (p->importBins) g_AppPrefs.mergeImportedBinsWhenImportingProjectMedia = p->mergeBins;
}

int BuildSingleFilter(wchar_t** filterString, int32_t* readerIndices, unsigned description, const wchar_t* pattern) {
    *filterString = nullptr;
    IHvFioFilterBuilder2* builder = nullptr;
    if (FAILED(HvFio_CreateFilterBuilder(Media_GetFileIOManager(), kFilterBuilderSingle, &builder))) return 0;
    builder->AddFilter(Text(description).c_str(), pattern);
    const int count = builder->GetFilterCount();
    for (int i = 0; readerIndices && i < count && i < kMaxFilters; ++i) readerIndices[i] = builder->GetReaderIndex(i);
    const int length = builder->GetStringLength();
    *filterString = static_cast<wchar_t*>(HvMem_AllocZ(static_cast<size_t>(length + 1) * sizeof(wchar_t)));
    if (*filterString) builder->GetString(*filterString, length + 1);
    builder->Release();
    return *filterString ? count : 0;
}

// The classic common dialog over a filter string, with the given buffer; 0 chosen, 1 cancelled.
HRESULT ClassicDialog(HWND owner, wchar_t* buffer, int length, const wchar_t* filterString, int filterIndex,
                      const wchar_t* folder, HVFILE_DLG_PARAMS* p) {
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterString;
    ofn.nFilterIndex = filterIndex > 0 ? static_cast<DWORD>(filterIndex) : 1;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = static_cast<DWORD>(length);
    ofn.lpstrInitialDir = folder && folder[0] ? folder : nullptr;
    ofn.lpstrTitle = p->title;
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                ((p->flags & HVFILEDLG_MULTISELECT) ? OFN_ALLOWMULTISELECT : 0);
    buffer[0] = 0;
    if (!GetOpenFileNameW(&ofn)) {
        // A cancelled dialog reports no error; any other end is a failure of the dialog itself.
        return CommDlgExtendedError() ? E_FAIL : S_FALSE;
    }
    p->fileNameOffset = ofn.nFileOffset;
    p->filterIndex = static_cast<int32_t>(ofn.nFilterIndex);
    return buffer[0] ? S_OK : S_FALSE;
}

} // namespace

// ---- file lists -------------------------------------------------------------------------------------------

void FileList_CreateIfMissing(tHVLIST** list) {
    if (!list || *list) return;
    auto* created = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (created && FAILED(HvList_CreatePtrList(created, 8, 8))) {
        HvMem_Free(created);
        created = nullptr;
    }
    *list = created;
}

HRESULT FileList_Append(tHVLIST* list, const wchar_t* path) {
    if (!list || !path) return E_INVALIDARG;
    const size_t n = std::wcslen(path) + 1;
    auto* copy = static_cast<wchar_t*>(HvMem_AllocZ(n * sizeof(wchar_t)));
    if (!copy) return E_OUTOFMEMORY;
    std::wmemcpy(copy, path, n);
    HRESULT hr = HvList_InsertList(list, -1, &copy, 1);
    if (FAILED(hr)) HvMem_Free(copy);
    return hr;
}

int FileList_GetCount(const tHVLIST* list) {
    return list ? list->nItems : 0;
}

const wchar_t* FileList_Get(const tHVLIST* list, int index) {
    if (!list || index < 0 || index >= list->nItems) return nullptr;
    return reinterpret_cast<wchar_t* const*>(list->pItems)[index];
}

HRESULT FileDlg_FreeFileList(tHVLIST** list) {
    if (!list || !*list) return E_INVALIDARG;
    for (int i = 0; i < (*list)->nItems; ++i) HvMem_Free(reinterpret_cast<wchar_t**>((*list)->pItems)[i]);
    HvList_DeleteList(*list, 0, -1, 0);
    HvList_Destroy(*list);
    HvMem_Free(*list);
    *list = nullptr;
    return S_OK;
}

HRESULT FileList_GetFirstFolder(const tHVLIST* list, wchar_t* out, int length) {
    if (!out || length <= 0) return E_INVALIDARG;
    out[0] = 0;
    if (!FileList_GetCount(list)) return S_FALSE;
    return HvGetPathNameFromFilePath(FileList_Get(list, 0), out, length);
}

HRESULT FileList_ToMultiSelectBuffer(const tHVLIST* list, wchar_t* buffer, int length, HVFILE_DLG_PARAMS* params) {
    if (!list || !buffer || !params || length < 260) return E_INVALIDARG;
    const int count = FileList_GetCount(list);
    buffer[0] = 0;
    if (!count) return S_FALSE;
    if (count == 1) {
        const wchar_t* path = FileList_Get(list, 0);
        const int n = static_cast<int>(std::wcslen(path));
        if (n + 2 > length) return S_FALSE;
        std::wmemcpy(buffer, path, n + 1);
        buffer[n + 1] = 0;
        params->fileNameOffset = static_cast<int32_t>(HvGetFileNamePtrW(buffer) - buffer);
        return S_OK;
    }
    std::wstring folder = FolderOf(FileList_Get(list, 0));
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    int at = static_cast<int>(folder.size()) + 1;
    if (at + 1 > length) return S_FALSE;
    std::wmemcpy(buffer, folder.c_str(), folder.size() + 1);
    params->fileNameOffset = at;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const wchar_t* name = HvGetFileNamePtrW(FileList_Get(list, i));
        const int n = static_cast<int>(std::wcslen(name));
        if (at + n + 2 > length) break;
        std::wmemcpy(buffer + at, name, n + 1);
        at += n + 1;
        ++written;
    }
    buffer[at] = 0;
    return written ? S_OK : S_FALSE;
}

HRESULT MultiSelectBuffer_ToFileList(const wchar_t* buffer, tHVLIST** list) {
    if (!buffer || !list) return E_INVALIDARG;
    FileList_CreateIfMissing(list);
    if (!*list) return E_OUTOFMEMORY;
    const wchar_t* first = buffer;
    const wchar_t* next = first + std::wcslen(first) + 1;
    if (!*next) return FileList_Append(*list, first);
    std::wstring folder = first;
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    for (const wchar_t* name = next; *name; name += std::wcslen(name) + 1) {
        HRESULT hr = FileList_Append(*list, (folder + name).c_str());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// ---- filters ----------------------------------------------------------------------------------------------

int OpenDlg_BuildFilters(wchar_t** filterString, int32_t* readerIndices, int32_t* defaultIndex,
                         tHVLIST** extensionList, uint32_t flags) {
    if (filterString) *filterString = nullptr;
    if (extensionList) *extensionList = nullptr;
    int proposed = 1;
    IHvFioFilterBuilder2* builder = nullptr;
    if (!filterString || FAILED(HvFio_CreateFilterBuilder(Media_GetFileIOManager(), kFilterBuilderMedia, &builder))) {
        if (defaultIndex) *defaultIndex = proposed;
        return 0;
    }
    if (flags & HVFILEDLG_PROJECTSONLY) builder->ExcludeMedia(TRUE);
    if (!(flags & HVFILEDLG_NOCDAUDIO)) builder->AddFilter(Text(IDS_FILTER_CD_AUDIO).c_str(), L"*.cda");
    bool projectFilters = false;
    if (!(flags & HVFILEDLG_MEDIAONLY)) {
        if (!(flags & HVFILEDLG_NOINTERCHANGE)) {
            builder->AddFilter(Text(IDS_FILTER_EDL_TEXT).c_str(), L"*.txt");
            builder->AddFilter(Text(IDS_FILTER_AAF).c_str(), L"*.aaf");
            builder->AddFilter(Text(IDS_FILTER_ARCHIVE).c_str(), L"*.crp_archive");
        }
        for (unsigned sibling : {IDS_FILTER_SIBLING1, IDS_FILTER_SIBLING2, IDS_FILTER_SIBLING3})
            builder->AddFilter(Text(sibling).c_str(), Text(sibling + 1).c_str());
        builder->AddFilter(Text(IDS_FILTER_PROJECTS).c_str(), L"*.crp");
        projectFilters = true;
    }
    if (!(flags & HVFILEDLG_NOCDAUDIO) || (!(flags & HVFILEDLG_MEDIAONLY) && (flags & HVFILEDLG_PROJECTSONLY))) {
        const unsigned id = (flags & HVFILEDLG_PROJECTSONLY) ? IDS_FILTER_ALL_PROJECTS
                            : (flags & HVFILEDLG_MEDIAONLY)  ? IDS_FILTER_ALL_MEDIA
                                                             : IDS_FILTER_SUMMARY;
        std::wstring description = Text(id);
        if (!(flags & HVFILEDLG_PROJECTSONLY))
            description += (flags & HVFILEDLG_MEDIAONLY) ? L" (*.mp4;*.mpg;*.jpg;*.avi;...)"
                                                          : L" (*.crp;*.mp4;*.mpg;*.jpg;*.avi;...)";
        builder->AddSummaryFilter(description.c_str(), 6);
        proposed = 2;
    }
    if (flags & HVFILEDLG_NOALLFILES)
        proposed = projectFilters ? 0 : 1;
    else
        builder->AddFilter(Text(IDS_FILTER_ALL_FILES).c_str(), L"*.*");
    builder->AddReaderFilters(0);
    const int count = builder->GetFilterCount();
    for (int i = 0; readerIndices && i < count && i < kMaxFilters; ++i) readerIndices[i] = builder->GetReaderIndex(i);
    const int length = builder->GetStringLength();
    *filterString = static_cast<wchar_t*>(HvMem_AllocZ(static_cast<size_t>(length + 1) * sizeof(wchar_t)));
    if (*filterString) builder->GetString(*filterString, length + 1);
    builder->Release();
    if (defaultIndex) *defaultIndex = proposed;
    return *filterString ? count : 0;
}

int OpenDlg_BuildAAFFilter(wchar_t** filterString, int32_t* readerIndices) {
    return BuildSingleFilter(filterString, readerIndices, IDS_FILTER_AAF, L"*.aaf");
}

int OpenDlg_BuildEDLFilter(wchar_t** filterString, int32_t* readerIndices) {
    return BuildSingleFilter(filterString, readerIndices, IDS_FILTER_EDL_TEXT, L"*.txt");
}

void OpenDlg_FreeFilters(wchar_t** filterString) {
    if (filterString && *filterString) HvMem_Free(*filterString);
    if (filterString) *filterString = nullptr;
}

int FilterSpec_FromFilterString(COMDLG_FILTERSPEC** specs, const wchar_t* filterString) {
    if (!specs) return 0;
    *specs = nullptr;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> pairs;
    for (const wchar_t* p = filterString; p && *p;) {
        const wchar_t* description = p;
        p += std::wcslen(p) + 1;
        if (!*p) break;
        pairs.emplace_back(description, p);
        p += std::wcslen(p) + 1;
    }
    if (pairs.empty()) return 0;
    auto* out = static_cast<COMDLG_FILTERSPEC*>(HvMem_AllocZ(pairs.size() * sizeof(COMDLG_FILTERSPEC)));
    if (!out) return 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        for (int part = 0; part < 2; ++part) {
            const wchar_t* text = part ? pairs[i].second : pairs[i].first;
            const size_t n = std::wcslen(text) + 1;
            auto* copy = static_cast<wchar_t*>(HvMem_AllocZ(n * sizeof(wchar_t)));
            if (copy) std::wmemcpy(copy, text, n);
            (part ? out[i].pszSpec : out[i].pszName) = copy;
        }
    }
    *specs = out;
    return static_cast<int>(pairs.size());
}

HRESULT FilterSpec_Free(COMDLG_FILTERSPEC** specs, int count) {
    if (!specs) return E_INVALIDARG;
    if (!*specs) return S_OK;
    for (int i = 0; i < count; ++i) {
        HvMem_Free(const_cast<wchar_t*>((*specs)[i].pszName));
        HvMem_Free(const_cast<wchar_t*>((*specs)[i].pszSpec));
    }
    HvMem_Free(*specs);
    *specs = nullptr;
    return S_OK;
}

namespace {

// Whether a pattern list names an extension: the text after each "." up to the next ";" (or, with wholeRest,
// to the end of the list).
bool PatternsName(const wchar_t* patterns, const wchar_t* extension, int wholeRest) {
    for (const wchar_t* p = patterns; (p = std::wcschr(p, L'.')) != nullptr;) {
        ++p;
        const wchar_t* end = wholeRest ? p + std::wcslen(p) : std::wcschr(p, L';');
        if (!end) end = p + std::wcslen(p);
        const size_t n = static_cast<size_t>(end - p);
        if (n == std::wcslen(extension) && _wcsnicmp(p, extension, n) == 0) return true;
        p = end;
    }
    return false;
}

} // namespace

int FilterString_FindExtension(const wchar_t* extension, const wchar_t* filterString, int wholeRest) {
    if (!extension || !filterString) return 0;
    int index = 1;
    for (const wchar_t* p = filterString; *p; ++index) {
        p += std::wcslen(p) + 1;
        if (!*p) break;
        if (PatternsName(p, extension, wholeRest)) return index;
        p += std::wcslen(p) + 1;
    }
    return 0;
}

int FilterSpec_FindExtension(const wchar_t* extension, const COMDLG_FILTERSPEC* specs, int count, int wholeRest) {
    for (int i = 0; extension && specs && i < count; ++i)
        if (PatternsName(specs[i].pszSpec, extension, wholeRest)) return i + 1;
    return 0;
}

unsigned OpenKind_GetTypeNameId(OpenKind kind, const wchar_t* path) {
    switch (kind) {
        case OPENKIND_PROJECT: {
            int document = 0;
            ProjectFile_ClassifyPath(path, &document);
            return document <= 1 ? IDS_TYPE_PROJECT : document == 2 ? IDS_FILTER_SIBLING1 : IDS_FILTER_SIBLING2;
        }
        case OPENKIND_ARCHIVE:
            return IDS_TYPE_ARCHIVE;
        case OPENKIND_CD_PROJECT:
            return IDS_TYPE_CD_PROJECT;
        case OPENKIND_SELFREG_PLUGIN:
        case OPENKIND_MEDIA:
            return IDS_TYPE_UNKNOWN;
        case OPENKIND_PLUGIN:
        case OPENKIND_PLUGIN_PACKAGE:
            return IDS_TYPE_SELFREG;
        case OPENKIND_EDL_NATIVE:
            return IDS_TYPE_EDL;
        case OPENKIND_AAF:
            return IDS_TYPE_AAF;
        case OPENKIND_EDL_CMX_PREMIERE:
            return IDS_TYPE_EDL_CMX_PREMIERE;
        case OPENKIND_EDL_CMX:
            return IDS_TYPE_EDL_CMX;
        case OPENKIND_EDL_BVE_PREMIERE:
            return IDS_TYPE_EDL_BVE_PREMIERE;
        case OPENKIND_EDL_BVE:
            return IDS_TYPE_EDL_BVE;
        default:
            return IDS_TYPE_UNKNOWN_FILE;
    }
}

void OpenDlg_SetLastFolder(const wchar_t* path, int cut) {
    if (!path || cut <= 0) {
        g_AppPrefs.lastOpenFolder[0] = 0;
        return;
    }
    lstrcpynW(g_AppPrefs.lastOpenFolder, path, cut < kFolder ? cut : kFolder);
}

int MultiSel_CountNames(const wchar_t* text) {
    if (!text || !text[0]) return 0;
    int quotes = 0;
    for (const wchar_t* p = text; *p; ++p) quotes += *p == L'"';
    return quotes / 2 > 1 ? quotes / 2 : 1;
}

int MultiSel_GetName(wchar_t* out, const wchar_t* text, int n, int length) {
    if (!out || length <= 0) return 0;
    out[0] = 0;
    if (!text) return 0;
    if (n == 0 && !std::wcschr(text, L'"')) {
        lstrcpynW(out, text, length);
        return static_cast<int>(std::wcslen(out)) + 1;
    }
    const wchar_t* p = text;
    for (int quotes = 0; *p && quotes < 2 * n + 1; ++p) quotes += *p == L'"';
    const wchar_t* end = std::wcschr(p, L'"');
    const int n2 = static_cast<int>(end ? end - p : static_cast<ptrdiff_t>(std::wcslen(p)));
    lstrcpynW(out, p, n2 + 1 < length ? n2 + 1 : length);
    return static_cast<int>(std::wcslen(out)) + 1;
}

// ---- the dialogs ------------------------------------------------------------------------------------------

HRESULT Project_FileOpenDlgEx(HWND owner, tHVLIST** list, COMDLG_FILTERSPEC* filterSpecs, int filterCount,
                              void* context, int defaultIndex, HVFILETYPEINFO*, const wchar_t* folder) {
    FileList_CreateIfMissing(list);
    if (!list || !*list) return E_OUTOFMEMORY;
    auto* ctx = static_cast<OpenFileContext*>(context);
    IFileOpenDialog* dialog = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog));
    if (FAILED(hr)) return hr;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    options |= FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST;
    if (ctx && ctx->params && (ctx->params->flags & HVFILEDLG_MULTISELECT)) options |= FOS_ALLOWMULTISELECT;
    dialog->SetOptions(options);
    if (filterSpecs && filterCount > 0) {
        dialog->SetFileTypes(static_cast<UINT>(filterCount), filterSpecs);
        if (defaultIndex > 0) dialog->SetFileTypeIndex(static_cast<UINT>(defaultIndex));
    }
    if (ctx && ctx->params && ctx->params->title) dialog->SetTitle(ctx->params->title);
    if (folder && folder[0]) {
        IShellItem* start = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(folder, nullptr, IID_PPV_ARGS(&start)))) {
            dialog->SetFolder(start);
            start->Release();
        }
    }
    hr = dialog->Show(owner);
    if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        dialog->Release();
        return S_FALSE;
    }
    IShellItemArray* items = nullptr;
    if (SUCCEEDED(hr)) hr = dialog->GetResults(&items);
    if (SUCCEEDED(hr)) {
        DWORD count = 0;
        items->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            IShellItem* item = nullptr;
            if (FAILED(items->GetItemAt(i, &item))) continue;
            wchar_t* path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path) {
                FileList_Append(*list, path);
                CoTaskMemFree(path);
            } else if (ctx) {
                ctx->outsideFileSystem = 1;
            }
            item->Release();
        }
        items->Release();
        UINT index = 0;
        if (ctx && SUCCEEDED(dialog->GetFileTypeIndex(&index))) ctx->filterIndex = static_cast<int32_t>(index);
    }
    dialog->Release();
    if (FAILED(hr)) return hr;
    return FileList_GetCount(*list) ? S_OK : S_FALSE;
}

HRESULT Project_FileOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* fileTypeInfo,
                            const wchar_t* initialFolder) {
    if (!list || !params) return E_INVALIDARG;
    FileList_CreateIfMissing(list);
    if (!*list) return E_OUTOFMEMORY;
    HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    auto* ctx = static_cast<OpenFileContext*>(HvMem_AllocZ(sizeof(OpenFileContext)));
    if (!ctx) return E_OUTOFMEMORY;
    ctx->params = params;
    wchar_t* filterString = nullptr;
    int filters = 0;
    if (params->customFilter) {
        ctx->summaryIndex = 1;
    } else {
        filters = OpenDlg_BuildFilters(&filterString, ctx->readerIndices, &ctx->summaryIndex, nullptr, params->flags);
    }
    COMDLG_FILTERSPEC* specs = nullptr;
    const int specCount = FilterSpec_FromFilterString(&specs, params->customFilter ? params->customFilter : filterString);
    (void)filters;
    wchar_t folder[kFolder];
    StartFolder(initialFolder, g_AppPrefs.lastOpenFolder, folder);
    SetCursor(cursor);
    const int preselect = PreselectIndex(params, params->customFilter ? params->customFilter : filterString,
                                         ctx->summaryIndex, g_AppPrefs.lastOpenFilterIndex, true);
    HRESULT hr = Project_FileOpenDlgEx(owner, list, specs, specCount, ctx, preselect, fileTypeInfo, folder);
    if (hr == S_OK) {
        params->outsideFileSystem = ctx->outsideFileSystem;
        params->filterIndex = ctx->filterIndex;
        if (!initialFolder || !initialFolder[0]) {
            if (ctx->outsideFileSystem) {
                g_AppPrefs.lastOpenFolder[0] = 0;
            } else {
                wchar_t first[kFolder];
                FileList_GetFirstFolder(*list, first, kFolder);
                lstrcpynW(g_AppPrefs.lastOpenFolder, first, kFolder);
            }
        }
        g_AppPrefs.lastOpenFilterIndex = ctx->filterIndex;
        RememberBins(params);
    }
    FilterSpec_Free(&specs, specCount);
    OpenDlg_FreeFilters(&filterString);
    HvMem_Free(ctx);
    return hr;
}

HRESULT Project_FileOpenDlg(HWND owner, wchar_t* buffer, int bufferLength, HVFILE_DLG_PARAMS* params,
                            HVFILETYPEINFO* fileTypeInfo, const wchar_t* initialFolder) {
    if (!buffer || !params || bufferLength < 260) return E_INVALIDARG;
    if (g_AppPrefs.vistaFileOpenSaveDialogs) {
        tHVLIST* list = nullptr;
        wchar_t folder[kFolder];
        StartFolder(initialFolder, g_AppPrefs.lastOpenFolder, folder);
        HRESULT hr = Project_FileOpenDlg(owner, &list, params, fileTypeInfo, folder);
        if (hr == S_OK) {
            hr = FileList_ToMultiSelectBuffer(list, buffer, bufferLength, params);
            if (hr == S_OK && (!initialFolder || !initialFolder[0])) {
                OpenDlg_SetLastFolder(buffer, params->fileNameOffset);
                g_AppPrefs.lastOpenFilterIndex = params->filterIndex;
                RememberBins(params);
            }
        }
        if (list) FileDlg_FreeFileList(&list);
        return hr;
    }
    // The classic dialog.
    wchar_t* filterString = nullptr;
    int32_t readers[kMaxFilters];
    int32_t summary = 1;
    if (!params->customFilter) OpenDlg_BuildFilters(&filterString, readers, &summary, nullptr, params->flags);
    const wchar_t* filters = params->customFilter ? params->customFilter : filterString;
    wchar_t folder[kFolder];
    StartFolder(initialFolder, g_AppPrefs.lastOpenFolder, folder);
    const int preselect = PreselectIndex(params, filters, summary, g_AppPrefs.lastOpenFilterIndex, false);
    HRESULT hr = ClassicDialog(owner, buffer, bufferLength, filters, preselect, folder, params);
    if (hr == S_OK) {
        if (!initialFolder || !initialFolder[0]) OpenDlg_SetLastFolder(buffer, params->fileNameOffset);
        g_AppPrefs.lastOpenFilterIndex = params->filterIndex;
        RememberBins(params);
    }
    OpenDlg_FreeFilters(&filterString);
    return hr;
}

namespace {

HRESULT InterchangeDialog(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* info, bool aaf) {
    if (!list || !params) return E_INVALIDARG;
    FileList_CreateIfMissing(list);
    if (!*list) return E_OUTOFMEMORY;
    OpenFileContext ctx = {};
    ctx.params = params;
    wchar_t* filterString = nullptr;
    if (aaf)
        OpenDlg_BuildAAFFilter(&filterString, ctx.readerIndices);
    else
        OpenDlg_BuildEDLFilter(&filterString, ctx.readerIndices);
    COMDLG_FILTERSPEC* specs = nullptr;
    const int count = FilterSpec_FromFilterString(&specs, filterString);
    wchar_t folder[kFolder];
    StartFolder(nullptr, g_AppPrefs.lastInterchangeFolder, folder);
    HRESULT hr = Project_FileOpenDlgEx(owner, list, specs, count, &ctx, 1, info, folder);
    if (hr == S_OK) FileList_GetFirstFolder(*list, g_AppPrefs.lastInterchangeFolder, kFolder);
    FilterSpec_Free(&specs, count);
    OpenDlg_FreeFilters(&filterString);
    return hr;
}

} // namespace

HRESULT Project_AAFOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* info) {
    return InterchangeDialog(owner, list, params, info, true);
}

HRESULT Project_EDLOpenDlg(HWND owner, tHVLIST** list, HVFILE_DLG_PARAMS* params, HVFILETYPEINFO* info) {
    return InterchangeDialog(owner, list, params, info, false);
}

HRESULT Project_EDLOpenDlg(HWND owner, wchar_t* buffer, int bufferLength, HVFILE_DLG_PARAMS* params,
                           HVFILETYPEINFO*) {
    if (!buffer || !params || bufferLength <= 0) return E_INVALIDARG;
    wchar_t* filterString = nullptr;
    OpenDlg_BuildEDLFilter(&filterString, nullptr);
    const int length = (params->flags & HVFILEDLG_MULTISELECT) || bufferLength <= 260 ? bufferLength : 260;
    wchar_t folder[kFolder];
    StartFolder(nullptr, g_AppPrefs.lastInterchangeFolder, folder);
    int preselect = params->preselectExtension ? FilterString_FindExtension(params->preselectExtension, filterString, 0)
                                               : 0;
    if (!preselect) preselect = g_AppPrefs.lastOpenFilterIndex;
    HRESULT hr = ClassicDialog(owner, buffer, length, filterString, preselect, folder, params);
    if (hr == S_OK) g_AppPrefs.lastOpenFilterIndex = params->filterIndex;
    OpenDlg_FreeFilters(&filterString);
    return hr;
}
