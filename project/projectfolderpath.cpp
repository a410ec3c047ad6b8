#include "project/persist/project_folders.h"
#include "project/project.h"

HRESULT Project_GetFolderPath(wchar_t* buffer, int length, HVPROJECT* project, int create, int kind) {
    const ProjectFolderService* service =
        project && project->folderService ? project->folderService : ProjectFolders_GetDefaultService();
    return service->getPath(buffer, length, project, create, kind);
}
