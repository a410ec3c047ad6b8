// Media of an opened project that are offline: moved files are found again silently where a moved project
// would have taken them; what stays missing is reported (without windows to the notification window, and the
// open fails, since nobody can be asked).
#pragma once
#include <windows.h>

struct HVPROJECT;

// Text id of the report: some media files could not be found or failed to open.
#define IDS_MEDIA_MISSING 1887
// The longest report sent to the notification window, in characters.
#define HVMISSINGMEDIA_REPORT_ROOM 6760

HRESULT Project_ResolveMissingMedia(HVPROJECT* project);
// The silent pass alone: every offline media whose file is found where the moved project would have taken it
// is replaced by the media of the found file. The number relinked.
int Project_RelinkMovedMedia(HVPROJECT* project);
// Looks for a moved file: the path itself, the file name in the project file's folder, the path rebased with
// the relative pair, the file name in an extra folder. 0 with the found path written back, else 0x0004E003.
HRESULT Project_FindMovedMediaFile(wchar_t* path, const wchar_t* projectPath, const wchar_t* relativeFrom,
                                   const wchar_t* relativeTo, const wchar_t* extraFolder);
#define HV_S_MEDIANOTFOUND ((HRESULT)0x0004E003L)
