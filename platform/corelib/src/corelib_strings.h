#pragma once
// String ids of the core library's own string table (corelib.rc).
#define IDS_CORE_ERROR_GENERIC 100
#define IDS_CORE_ERROR_CODE 101
#define IDS_CORE_ERROR_DETAILS 102
// The texts of the program's own result codes 0x8004E000-0x8004EFFF: this base plus the code's low 12 bits.
#define IDS_CORE_RESULT_BASE 0x1000
