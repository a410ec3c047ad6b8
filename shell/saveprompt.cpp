// The save question before the current project is replaced or the program ends.
#include "project/currentproject.h"
#include "shell/openservices.h"
#include "shell/services/shelltext.h"
#include "shell/services/task.h"

#include "project/project.h"
#include "project/projectaccess.h"
#include "windows/projectsave.h"

#include "hvcore/hvpath.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvwindow.h"

#include "shell/frame.h"

namespace {

enum : unsigned {
    IDS_SAVE_CHANGES = 16121,
};

int Ask(HVPROJECT* project, int withCancel) {
    wchar_t format[512], text[800], caption[128];
    if (!Shell_LoadString(IDS_SAVE_CHANGES, format, 512)) return IDNO;
    const wchar_t* name = project->untitled ? project->title : HvGetFileNamePtrW(project->title);
    HvPrintF(text, 800, format, name);
    HvPrintF(caption, 128, L"$(AppName.Title)");
    // Without windows nobody answers: the default answer keeps the file as it was.
    const UINT buttons = (withCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION | MB_DEFBUTTON2;
    return HvMsgBox_TitledNoF(HvFrame_GetWindow(), text, caption, buttons);
}

} // namespace

int HvApp_QuerySaveProject(int withCancel) {
    for (;;) {
        HVPROJECT* project = App_GetCurrentProject();
        if (!project || !Project_IsModified(project)) return 1;
        const int answer = Ask(project, withCancel);
        if (answer == IDNO) return 1;
        if (answer != IDYES) return 0;
        const HRESULT hr = Project_Save(project, nullptr, HVSAVE_KIND_PROJECT, HVSAVE_ASK_WHEN_NEEDED, 0);
        if (hr != S_OK) return 0;
        HvTask_WaitIdle(0);
        if (HvProgress_GetResultKind() == 0) return 1;
    }
}
