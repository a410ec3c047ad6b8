// Walking every value of a settings store (hvmetric.h).
#pragma once
#include "hvmetric.h"

// Calls visit for every value of the store whose name is a metric id, in the store's order: the id, its kind
// (the registry type), its bytes and their count. A visit that returns FALSE ends the walk. S_OK, or the
// failure of the store.
typedef BOOL (*PFNHVMETRICVISIT)(void* context, UINT id, int kind, const void* data, DWORD size);
HVCORE_FN(HRESULT) HvMetric_EnumValues(HHVMETRIC store, PFNHVMETRICVISIT visit, void* context);
