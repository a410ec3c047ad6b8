// The application's count of nested long operations (render to file and the like). Video services read it:
// finished background frames are brought to the CPU while it is above 0.
#pragma once
#include <stdint.h>

void HvApp_BeginBusyOperation();
// Never below 0.
void HvApp_EndBusyOperation();
int32_t HvApp_GetBusyCount();
