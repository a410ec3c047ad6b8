// The project properties commands of the main frame.
#pragma once
#include <windows.h>

HRESULT ProjPropsCommand_Register();
void ProjPropsCommand_Unregister();
