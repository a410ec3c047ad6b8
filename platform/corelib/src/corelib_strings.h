#pragma once
// String ids of the core library's own string table (corelib.rc).
#define IDS_CORE_ERROR_GENERIC 100
#define IDS_CORE_ERROR_CODE 101
#define IDS_CORE_ERROR_DETAILS 102
