#include "project/persist/project_folders.h"

#include "project/persist/persist_hooks.h"
#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/typed_chunk.h"
#include "project/project.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvriff.h"

#include <cwchar>
#include <cwctype>

namespace {

using namespace projectfile;

constexpr uint32_t Key(const char (&t)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24;
}

const ProjectFolderItem kItems[] = {
    {Key("pmed"), 0, 0},   {Key("pgmu"), 1, 0},  {Key("prmd"), 2, 0},  {Key("prnd"), 3, 0},
    {Key("ppre"), 4, 0},   {Key("prec"), 5, 0},  {Key("pcap"), 8, 0},  {Key("pavc"), 6, 0},
    {Key("pvob"), 7, 0},   {Key("pcdx"), 9, 0},  {Key("pgtm"), 10, 0}, {Key("ppix"), 11, 0},
    {Key("pmix"), 13, 0},  {Key("ptak"), -1, 9}, {Key("pblu"), 16, 0}, {Key("pvcd"), 17, 0},
    {Key("pppt"), 18, 0},  {Key("ppsp"), 19, 0}, {Key("pmul"), 20, 0}, {Key("pdao"), 21, 0},
    {Key("fmed"), -1, 1},  {Key("fgmu"), -1, 2}, {Key("frmd"), -1, 3}, {Key("frnd"), -1, 4},
    {Key("fpre"), -1, 5},  {Key("frec"), -1, 6}, {Key("fdim"), -1, 7}, {Key("fblu"), -1, 8},
    {Key("nblu"), -1, 10},
};
static_assert(sizeof kItems / sizeof kItems[0] == 29);

const ProjectFolderService kDefaultService = {
    ProjectFolders_GetPath,        ProjectFolders_SetPath,       ProjectFolders_GetDefaultPath,
    ProjectFolders_SetDefaultPath, ProjectFolders_GetFolderName, ProjectFolders_Notify,
};

wchar_t* ItemField(HVPROJECT* project, const ProjectFolderItem& item) {
    if (item.kind >= 0) {
        wchar_t* field = nullptr;
        int length = 0;
        ProjectFolders_FindProjectField(project, item.kind, &field, &length);
        return field;
    }
    HVPROJECTFOLDERS& f = project->folders;
    if (item.name >= 1 && item.name <= 8) return f.names[item.name - 1];
    return item.name == 9 ? f.takePath : f.extraText;
}

// Copies source into the buffer and, with create, makes the folder.
HRESULT Answer(const wchar_t* source, wchar_t* buffer, int length, int create) {
    if (length > 0 && buffer) lstrcpynW(buffer, source ? source : L"", length);
    if (!create) return 1;
    if (!source || !source[0]) return PERSIST_E_FOLDER;
    DWORD attributes = GetFileAttributesW(source);
    bool existed = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (FAILED(HvCreateDirectory(source))) return PERSIST_E_FOLDER;
    attributes = GetFileAttributesW(source);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return PERSIST_E_FOLDER;
    return existed ? 1 : 0;
}

struct FolderReading {
    HANDLE file;
    IHvFileStream* stream;
    HVPROJECT* project;
};

HRESULT ReadFolderChunk(void* context, uint64_t dataSize, uint64_t* padded) {
    auto* r = static_cast<FolderReading*>(context);
    HvSummary summary{};
    *padded = dataSize;
    HRESULT hr = ProjectFile_ReadTypedChunk(r->file, r->stream, padded, kFolderSettingsChunk, &summary);
    if (SUCCEEDED(hr)) ProjectFolders_FromSummary(r->project, &summary);
    HvSummary_Free(&summary);
    return hr;
}

} // namespace

const ProjectFolderService* ProjectFolders_GetDefaultService() {
    return &kDefaultService;
}

void ProjectFolders_FindProjectField(HVPROJECT* project, int kind, wchar_t** field, int* length) {
    *field = nullptr;
    *length = 0;
    if (!project || kind < 0 || kind >= HVFOLDER_KINDS) return;
    if (kind == HVFOLDER_PRERENDER)
        *field = project->prerenderFolder;
    else if (kind == HVFOLDER_RECORD)
        *field = project->recordFolder;
    else if (kind == HVFOLDER_RENDER_MEDIA)
        *field = project->folders.paths[2];
    else
        *field = project->folders.paths[kind];
    *length = HVFOLDER_TEXT;
}

void ProjectFolders_FindPreferencesField(void*, int kind, wchar_t** field, int* length) {
    *field = nullptr;
    *length = 0;
    if (kind < 0 || kind >= HVFOLDER_KINDS) return;
    tHVAPPPREFS* prefs = &g_AppPrefs;
    *field = Prefs_GetFolderField(prefs, kind);
    *length = *field ? HVFOLDER_TEXT : 0;
}

HRESULT ProjectFolders_GetPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind) {
    wchar_t* field = nullptr;
    int room = 0;
    if (kind == HVFOLDER_PRERENDER || kind == HVFOLDER_RECORD)
        ProjectFolders_FindProjectField(project, kind, &field, &room);
    else if (kind == HVFOLDER_PRERENDER_TEMP)
        ProjectFolders_FindProjectField(project, HVFOLDER_PRERENDER, &field, &room);
    else
        ProjectFolders_FindPreferencesField(nullptr, kind, &field, &room);
    return Answer(field, buffer, length, create);
}

void ProjectFolders_SetPath(const wchar_t* path, HVPROJECT* project, int kind) {
    wchar_t* field = nullptr;
    int room = 0;
    ProjectFolders_FindProjectField(project, kind, &field, &room);
    if (field) lstrcpynW(field, path ? path : L"", room);
}

HRESULT ProjectFolders_GetDefaultPath(wchar_t* buffer, int length, void*, int create, int kind) {
    wchar_t* field = nullptr;
    int room = 0;
    ProjectFolders_FindPreferencesField(nullptr, kind, &field, &room);
    return Answer(field, buffer, length, create);
}

void ProjectFolders_SetDefaultPath(const wchar_t* path, HVPROJECT* project, void*, int kind) {
    wchar_t* field = nullptr;
    int room = 0;
    if (kind == HVFOLDER_PRERENDER || kind == HVFOLDER_RECORD)
        ProjectFolders_FindProjectField(project, kind, &field, &room);
    else
        ProjectFolders_FindPreferencesField(nullptr, kind, &field, &room);
    if (field) lstrcpynW(field, path ? path : L"", room);
}

int ProjectFolders_GetFolderName(wchar_t* buffer, int length, int) {
    if (buffer && length > 0) buffer[0] = 0;
    return 0;
}

int ProjectFolders_Notify(HVPROJECT*, int) {
    return 0;
}

const ProjectFolderItem* ProjectFolders_Items(int* count) {
    if (count) *count = static_cast<int>(sizeof kItems / sizeof kItems[0]);
    return kItems;
}

HRESULT ProjectFolders_ToSummary(HVPROJECT* project, HvSummary* summary) {
    if (!project || !summary) return E_INVALIDARG;
    for (const ProjectFolderItem& item : kItems) {
        HRESULT hr = HvSummary_SetItem(summary, item.key, ItemField(project, item));
        if (FAILED(hr)) return hr;
    }
    wchar_t flag[16];
    HvPrintF(flag, 16, L"%d", project->folders.managedFlag);
    return HvSummary_SetItem(summary, HVFOLDER_ITEM_PMNG, flag);
}

void ProjectFolders_FromSummary(HVPROJECT* project, const HvSummary* summary) {
    if (!project || !summary) return;
    for (wchar_t* name : project->folders.names) kDefaultService.getFolderName(name, HVFOLDER_TEXT, 0);
    for (const ProjectFolderItem& item : kItems) {
        wchar_t* field = ItemField(project, item);
        const wchar_t* text = HvSummary_GetItemText(summary, item.key);
        lstrcpynW(field, text ? text : L"", HVFOLDER_TEXT);
    }
    const wchar_t* flag = HvSummary_GetItemText(summary, HVFOLDER_ITEM_PMNG);
    project->folders.managedFlag = flag && std::wcstoul(flag, nullptr, 0) != 0 ? 1 : 0;
}

HRESULT ProjectFile_WriteFolderSettings(HANDLE file, IHvFileStream* stream, HVPROJECT* project) {
    if (!stream || !project) return E_INVALIDARG;
    HvSummary summary{};
    // A summary that could not be built whole is written with what it holds.
    ProjectFolders_ToSummary(project, &summary);
    HRESULT hr = S_OK;
    if (HvSummary_GetCount(&summary) > 0) {
        uint64_t location;
        hr = riff64_PrepareList(file, &kFolderSettingsList, &location);
        if (SUCCEEDED(hr)) hr = ProjectFile_WriteTypedChunk(file, stream, kFolderSettingsChunk, &summary);
        if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, location);
    }
    HvSummary_Free(&summary);
    return hr;
}

HRESULT ProjectFile_ReadFolderSettings(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                       uint64_t dataSize, DWORD formatWord) {
    if (!stream || !project) return E_INVALIDARG;
    FolderReading r{file, stream, project};
    HRESULT hr = ProjectFile_ForEachMember(file, dataSize, kFolderSettingsChunk, ReadFolderChunk, &r);
    if (FAILED(hr)) return hr;
    if (Persist_Hooks().openedKind(project) == 2 && formatWord == 0x00090000)
        project->folders.managedFlag = 1;
    return S_OK;
}
