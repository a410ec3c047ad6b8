#include "project/persist/project_folders.h"
#include "project/project.h"
#include "project/projectfolderpath.h"

#include <windows.h>

namespace projectfolderpath {

// A project without a service of its own (and no project at all) uses the application's.
const ProjectFolderService* ServiceOf(HVPROJECT* project) {
    return project && project->folderService ? project->folderService : ProjectFolders_GetDefaultService();
}

} // namespace projectfolderpath

HRESULT Project_GetFolderPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind) {
    return projectfolderpath::ServiceOf(project)->getPath(buffer, length, project, create, kind);
}

HRESULT Project_GetDefaultFolderPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind) {
    return projectfolderpath::ServiceOf(project)->getDefaultPath(buffer, length, nullptr, create, kind);
}

void Project_RememberFolderPath(const wchar_t* path, HVPROJECT* project, int, int kind) {
    projectfolderpath::ServiceOf(project)->setPath(path, project, kind);
}

int Project_GetDefaultFolderName(wchar_t* buffer, int length, HVPROJECT* project, int index) {
    return projectfolderpath::ServiceOf(project)->getFolderName(buffer, length, index);
}

void Project_SetFolderName(HVPROJECT* project, int index, const wchar_t* name) {
    if (!project || index < 0 || index >= 8) return;
    lstrcpynW(project->folders.names[index], name ? name : L"", HVFOLDER_TEXT);
}
