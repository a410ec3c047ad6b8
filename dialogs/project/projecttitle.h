// The main window's caption: the project's name, a mark while it has unsaved changes, and the program's name,
// after an optional prefix (the progress of background tasks).
#pragma once

struct HVPROJECT;

// Formats the caption into buffer (room characters); its length. appName is the application's display name;
// null or empty takes the name token of the core library.
int Project_FormatMainWindowTitle(HVPROJECT* project, const wchar_t* prefix, const wchar_t* appName, wchar_t* buffer,
                                  int room);
// Sets the main window's caption; nothing without a main window. prefix may be null.
void Project_UpdateMainWindowTitle(HVPROJECT* project, const wchar_t* prefix);
