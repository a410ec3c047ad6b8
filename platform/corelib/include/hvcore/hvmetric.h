// The settings store: values by numeric id under the application's registry key
// HKEY_CURRENT_USER\Software\<company>\<application>\<major>.<minor>. A value's registry name is its id in
// decimal and its registry type is its kind: 1 text, 3 binary, 4 32-bit number. Reading a missing value fails
// and leaves the caller's default. A null store handle means the default store that the program sets.
#pragma once
#include "hvcore.h"

typedef struct HVMETRIC* HHVMETRIC;

#define HVMETRIC_KIND_STRING 1
#define HVMETRIC_KIND_BINARY 3
#define HVMETRIC_KIND_NUMBER 4

// Opens (creating when missing) the key of company, application and version word (bits 31-24 major,
// 23-16 minor; 0 leaves the version part out) under a hive; extraKey, when not empty, is appended below it.
HVCORE_FN(HRESULT)
HvMetric_OpenRegHiveAndVersion(HHVMETRIC* out, HKEY hive, const wchar_t* company, const wchar_t* application,
                               DWORD versionWord, const wchar_t* extraKey);
HVCORE_FN(HRESULT)
HvMetric_Open(HHVMETRIC* out, const wchar_t* company, const wchar_t* application, DWORD versionWord);
// Deletes the whole key of company, application and version word (with extraKey below it when given): every
// setting of that version. S_OK also when it did not exist.
HVCORE_FN(HRESULT)
HvMetric_DeleteKeyHiveAndVersion(const wchar_t* application, DWORD versionWord, const wchar_t* company,
                                 const wchar_t* extraKey);
HVCORE_FN(HRESULT) HvMetric_OpenSubKey(HHVMETRIC* out, HHVMETRIC parent, const wchar_t* path);
HVCORE_FN(void) HvMetric_Close(HHVMETRIC store);
HVCORE_FN(void) HvMetric_SetDefault(HHVMETRIC store);
HVCORE_FN(HHVMETRIC) HvMetric_GetDefault(void);
// The registry key behind a store (for callers that enumerate).
HVCORE_FN(HKEY) HvMetric_GetKey(HHVMETRIC store);

HVCORE_FN(HRESULT) HvGetMetric(HHVMETRIC store, UINT id, DWORD* value);
// The stored number clamped to [minimum, maximum], or def when missing.
HVCORE_FN(int) HvGetMetricEx(HHVMETRIC store, UINT id, int minimum, int maximum, int def);
HVCORE_FN(BOOL) HvGetMetricBool(HHVMETRIC store, UINT id, BOOL def);
HVCORE_FN(HRESULT) HvSetMetric(HHVMETRIC store, UINT id, DWORD value);
// Copies at most size bytes; returns the stored size in bytes, or a negative HRESULT when missing.
// A null buffer asks for the size only.
HVCORE_FN(int) HvGetMetricBinary(HHVMETRIC store, UINT id, void* buffer, int size);
HVCORE_FN(int) HvGetMetricBinaryEx(HHVMETRIC store, UINT id, void* buffer, int size);
HVCORE_FN(HRESULT) HvSetMetricBinary(HHVMETRIC store, UINT id, const void* data, int size);
// Copies the text cut to room - 1 characters; its length, or a negative HRESULT when missing.
HVCORE_FN(int) HvGetMetricString(HHVMETRIC store, UINT id, wchar_t* buffer, int room);
HVCORE_FN(int) HvGetMetricStringEx(HHVMETRIC store, UINT id, wchar_t* buffer, int room);
HVCORE_FN(HRESULT) HvSetMetricString(HHVMETRIC store, UINT id, const wchar_t* text);
// 0 when a value of that id and kind exists, else a failure code.
HVCORE_FN(HRESULT) HvDoesMetricExist(HHVMETRIC store, UINT id, int kind);
HVCORE_FN(HRESULT) HvDeleteMetric(HHVMETRIC store, UINT id, int kind);
