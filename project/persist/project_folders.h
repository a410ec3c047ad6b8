// Output folders by folder kind: the folder service that answers which folder a kind uses (most kinds the
// application's preferences, the prerendered-files and recordings folders the project), and the folder
// settings list of the project file, a summary list of the project's folder fields.
#pragma once
#include "project/persist/file_stream.h"

#include "hvcore/hvsummary.h"

#include <stdint.h>

struct HVPROJECT;

// Folder kinds with a meaning of their own here.
enum : int {
    HVFOLDER_PRERENDER = 4,
    HVFOLDER_RECORD = 5,
    HVFOLDER_RENDER_MEDIA = 14,   // shares the project field of kind 2
    HVFOLDER_PRERENDER_TEMP = 18, // reads the project's prerendered-files folder
};

// The six operations of a folder service. The get operations copy the path into the buffer (when length > 0)
// and, with create, make the folder and its parents: 1 when it already existed, 0 when it was made,
// PERSIST_E_FOLDER when it cannot be; 1 without create.
struct ProjectFolderService {
    HRESULT (*getPath)(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind);
    void (*setPath)(const wchar_t* path, HVPROJECT* project, int kind);
    HRESULT (*getDefaultPath)(wchar_t* buffer, int length, void* unused, int create, int kind);
    // Kinds 4 and 5 into the project field, every other kind into the preferences field.
    void (*setDefaultPath)(const wchar_t* path, HVPROJECT* project, void* unused, int kind);
    // Empties the buffer; 0.
    int (*getFolderName)(wchar_t* buffer, int length, int folderType);
    int (*notify)(HVPROJECT* project, int what);
};

const ProjectFolderService* ProjectFolders_GetDefaultService();
HRESULT ProjectFolders_GetPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind);
void ProjectFolders_SetPath(const wchar_t* path, HVPROJECT* project, int kind);
HRESULT ProjectFolders_GetDefaultPath(wchar_t* buffer, int length, void* unused, int create, int kind);
void ProjectFolders_SetDefaultPath(const wchar_t* path, HVPROJECT* project, void* unused, int kind);
int ProjectFolders_GetFolderName(wchar_t* buffer, int length, int folderType);
int ProjectFolders_Notify(HVPROJECT* project, int what);

// The field of a kind and its length (260), or null and 0 for a kind outside the table.
void ProjectFolders_FindProjectField(HVPROJECT* project, int kind, wchar_t** field, int* length);
void ProjectFolders_FindPreferencesField(void* unused, int kind, wchar_t** field, int* length);

// The summary items of the project's folder fields, in the order written.
struct ProjectFolderItem {
    uint32_t key; // four letters, the first in the lowest byte
    int kind;     // the folder kind whose project field it stores; -1 for the texts below
    int name;     // 1-8: a folder-name field; 9 the further path; 10 the further text; 0 none
};
const ProjectFolderItem* ProjectFolders_Items(int* count);
#define HVFOLDER_ITEM_PMNG 0x676E6D70u

// Builds the summary of the project's folder fields (the caller frees it with HvSummary_Free).
HRESULT ProjectFolders_ToSummary(HVPROJECT* project, HvSummary* summary);
// Applies a read summary: the folder names are emptied first, every item is copied into its field (a
// missing item empties it), pmng sets the project's flag.
void ProjectFolders_FromSummary(HVPROJECT* project, const HvSummary* summary);

// The folder settings list; its failures never fail a save (the container cuts the list off).
HRESULT ProjectFile_WriteFolderSettings(HANDLE file, IHvFileStream* stream, HVPROJECT* project);
HRESULT ProjectFile_ReadFolderSettings(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                       uint64_t dataSize, DWORD formatWord);
