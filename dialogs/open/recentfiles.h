// The recent files of the File menu: the most recently opened project files, numbered 1 to n at the end of the
// menu, kept in the settings store (entry i: text value 1000 + 2i, marker 1001 + 2i) and handed to the system's
// recent documents. Choosing one opens it through the open list and moves it to the top; one that no longer
// opens drops out. UI thread only.
#pragma once
#include <windows.h>

#include <stdint.h>

#define HVRECENTFILE_MARKER 400
#define HVRECENTFILES_FIRST_COMMAND 32145
#define HVRECENTFILES_MAX 9
#define HVRECENTFILE_MENUTEXT 270

struct tHVRECENTFILE {
    int32_t marker; // 400 for a valid entry
    wchar_t path[260];
};

struct tHVRECENTFILES {
    int32_t count;
    tHVRECENTFILE* entries;
    int32_t capacity;
};

// The File menu is the first popup of the frame's menu bar.
void RecentFiles_Reload(HWND frame, tHVRECENTFILES* list);
void RecentFiles_Store(HWND frame, tHVRECENTFILES* list);
int RecentFiles_Add(HWND frame, const wchar_t* path, tHVRECENTFILES* list);
HRESULT RecentFiles_Remove(HWND frame, const wchar_t* path, tHVRECENTFILES* list);
HRESULT RecentFiles_Open(HWND frame, int index, tHVRECENTFILES* list);
HRESULT RecentFiles_Find(const wchar_t* path, int* index, const tHVRECENTFILES* list);
void RecentFiles_FormatMenuText(int number, const wchar_t* path, wchar_t* text, int size);
