// What the shell gives the open and save pipeline: its file probes, the queued opening of an open-list
// entry, the save question, the undo bracket, and the File menu with its commands and recent files.
#pragma once
#include <windows.h>

struct tHVOPENLISTITEM;
struct HVPROJECT;

// Installs the hook tables of the preferences' neighbours that the open pipeline, the project dialogs and the
// editing code below the shell call (task-queue slot of start-up).
void Shell_InstallOpenHooks();

// Queues the opening of a copy of an entry behind the background tasks; E_OUTOFMEMORY or the queue's result.
HRESULT HvOpen_QueueOpenEntry(const tHVOPENLISTITEM* entry, int toMediaPool);

// Offers to register (Yes) or unregister (No) a DirectX plug-in file that registers itself: 1 when the file
// is not one to offer, E_NOTIMPL (after telling the user) for an executable that cannot register itself,
// else 0.
HRESULT HvApp_OfferPluginSelfRegistration(HWND owner, const wchar_t* path);

// Asks whether to save the modified current project: 0 when the user cancelled, 1 to go on (after saving).
int HvApp_QuerySaveProject(int withCancel);

// The File menu: the main menu resource on the frame, its commands, its shortcuts, the recent files and the
// save question when the frame closes. Installed when the frame is created, removed when it goes.
HRESULT FileMenu_Install(HWND frame);
void FileMenu_Remove(HWND frame);
// Shows why a file could not be opened or saved; nothing for success or a cancelled request.
void Shell_ReportFileError(HRESULT hr, const wchar_t* item);
// Records a file in the recent files.
void FileMenu_AddRecentFile(const wchar_t* path);
// Around a change of the recent-files preferences: before it the list is stored and its items leave the menu,
// after it the list is read back with the new settings.
void FileMenu_StoreRecentFiles();
void FileMenu_ReloadRecentFiles();

// The command-line handlers of opening (OPEN and bare arguments, OPENPROJ with SOLOTRACK, TIMESELECT and
// TIMEFORMAT) and saving (SAVEAS).
void Shell_InstallCommandLineHandlers();
