// Shortcut files as paths: a path that names a ".lnk" file stands for the shortcut's target.
#pragma once
#include "hvcore.h"

// When the path names a shortcut (".lnk") whose target resolves, replaces it in place by the target (room
// characters) and returns TRUE; otherwise leaves it and returns FALSE.
HVCORE_FN(BOOL) HvResolveLnkInPlace(wchar_t* path, int room);
