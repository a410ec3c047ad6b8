// Render As from the running program: the user names the target in a save dialog whose file types are those of
// the renderer classes, and the project renders with the chosen class's project-default template.
#pragma once
#include <windows.h>

struct HVPROJECT;

// S_OK when a render was queued, S_FALSE when the user cancelled the dialog, else the refusal (already shown).
HRESULT RenderAs_Run(HWND owner, HVPROJECT* project);
// Queues the render of a project to a path with the project-default template of the class the path's
// extension names.
HRESULT RenderAs_RenderTo(HVPROJECT* project, const wchar_t* path);
