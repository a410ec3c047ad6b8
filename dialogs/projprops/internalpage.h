// The Internal page of the project properties sheet: the record's path and folder-name fields by name.
#pragma once
#include "dialogs/projprops/projprops.h"

struct HVFIELDITEM;

enum : int { IDD_PROJPROPS_INTERNAL = 203 };

INT_PTR CALLBACK InternalPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The page's 39 grid rows in their order (empty names separate the groups).
const HVFIELDITEM* InternalPage_Rows(int* count);
// Gives the record its own copy of the rows, without doubled separators; the count (0 when out of memory).
int InternalPage_CopyRows(tHVPROJPROPSDATA* record);
// Frees the record's row copy and its filtered rows.
void InternalPage_FreeRows(tHVPROJPROPSDATA* record);
// Rebuilds the defaults shown beside the values: the current project's default folder names and the default
// paths of every folder kind but 12.
void InternalPage_BuildDefaults(tHVPROJPROPSDATA* record);
const tHVPROJPROPSDATA* InternalPage_Defaults();
// Shows the rows whose name contains pattern in any case (all rows for an empty one), a separator only between
// kept rows, and keeps the selected row selected when it stays.
void InternalPage_Filter(HWND page, tHVPROJPROPSDATA* record, const wchar_t* pattern);
// True when the lowercased text contains the pattern (already lowercase).
bool Text_ContainsNoCase(const wchar_t* text, const wchar_t* lowercasePattern);
