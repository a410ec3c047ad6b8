#include "dialogs/project/projecttitle.h"

#include "project/project.h"
#include "project/projectaccess.h"
#include "dialogs/project/projectdlg_hooks.h"

#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"

#include <cwchar>

int Project_FormatMainWindowTitle(HVPROJECT* project, const wchar_t* prefix, const wchar_t* appName, wchar_t* buffer,
                                  int room) {
    if (!buffer || room <= 0) return 0;
    if (!prefix) prefix = L"";
    const wchar_t* name = L"";
    bool modified = false;
    if (project) {
        name = project->untitled ? project->title : HvGetFileNamePtrW(project->title);
        modified = Project_IsModified(project) != 0;
    }
    wchar_t app[128];
    if (appName && appName[0])
        lstrcpynW(app, appName, 128);
    else
        HvPrintF(app, 128, L"$(AppName.Title)");
    return HvPrintF(buffer, room, L"%s%s%s%s - %s", prefix, prefix[0] ? L" - " : L"", name, modified ? L" *" : L"",
                    app);
}

void Project_UpdateMainWindowTitle(HVPROJECT* project, const wchar_t* prefix) {
    HWND window = ProjectDialog_Hooks().mainWindow();
    if (!window || !IsWindow(window)) return;
    wchar_t title[600], current[600];
    Project_FormatMainWindowTitle(project, prefix, nullptr, title, 600);
    GetWindowTextW(window, current, 600);
    if (std::wcscmp(current, title) != 0) SetWindowTextW(window, title);
}
