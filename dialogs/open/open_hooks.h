// What the open list asks of the shell: its file probes and its queued opening (an entry opened on the UI
// thread after the background tasks queued before it). The shell fills the table at start-up; an entry left
// null keeps the default named beside it.
#pragma once
#include <windows.h>

struct tHVOPENLISTITEM;

struct OpenListHooks {
    // Whether the open file is an executable image ("MZ" and "PE"). Default: false.
    bool (*isExecutableImage)(HANDLE file);
    // Whether the open file starts like a zip archive. Default: false.
    bool (*isZipArchive)(HANDLE file);
    // Whether the open file holds plain text. Default: false.
    bool (*isPlainText)(HANDLE file, const wchar_t* path);
    // Queues the opening of a copy of the entry behind the background tasks. Default: E_NOTIMPL.
    HRESULT (*queueOpenEntry)(const tHVOPENLISTITEM* entry, int toMediaPool);
    // Offers to register a self-registering plug-in file (1 when it is not one). Default: not opened.
    HRESULT (*offerSelfRegistration)(HWND owner, const wchar_t* path);
    // The window that owns the pipeline's questions. Default: none.
    HWND (*mainWindow)();
};

void OpenList_SetHooks(const OpenListHooks* hooks);
const OpenListHooks& OpenList_Hooks();
