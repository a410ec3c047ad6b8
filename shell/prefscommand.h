// The Preferences command (32313): the preferences sheet over the framework's and the program's preference
// sets. Opened with Ctrl and Shift held it shows the internal page of every preference.
#pragma once

#include <windows.h>

#define HVCMD_PREFERENCES 32313

namespace shell {

HRESULT PrefsCommand_Register();
void PrefsCommand_Unregister();

} // namespace shell
