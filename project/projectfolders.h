// The project's own output folders and folder names: one path field per folder kind that the project keeps
// beside the application's preferences, two further texts, and eight folder-name fields. The prerendered
// files and recordings folders (kinds 4 and 5) are the project record's prerenderFolder and recordFolder.
#pragma once
#include <stdint.h>

#define HVFOLDER_KINDS 22
#define HVFOLDER_TEXT 260

struct HVPROJECTFOLDERS {
    wchar_t paths[HVFOLDER_KINDS][HVFOLDER_TEXT]; // by folder kind; kinds 4, 5, 14 and 18 unused here
    wchar_t takePath[HVFOLDER_TEXT];              // a further project path
    wchar_t names[8][HVFOLDER_TEXT];              // folder names 1 to 8
    wchar_t extraText[HVFOLDER_TEXT];             // a further project text
    int32_t managedFlag;                          // stored as "pmng"; always 0 in this product
};
