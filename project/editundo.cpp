#include "project/editundo.h"

namespace {

EditUndoHooks g_hooks = {};

} // namespace

void EditUndo_SetHooks(const EditUndoHooks* hooks) {
    g_hooks = hooks ? *hooks : EditUndoHooks{};
}

int EditUndo_Begin(HVPROJECT* project, uint32_t operationId, const wchar_t* name) {
    return g_hooks.begin ? g_hooks.begin(project, operationId, name) : 1;
}

int EditUndo_End(HVPROJECT* project, int rollBack) {
    return g_hooks.end ? g_hooks.end(project, rollBack) : 1;
}

void EditUndo_MarkModified(HVPROJECT* project) {
    if (g_hooks.markModified) g_hooks.markModified(project);
}

int EditUndo_SaveMedia(HVPROJECT* project, int part, HVMEDIA* media) {
    return g_hooks.saveMedia ? g_hooks.saveMedia(project, part, media) : 1;
}

int EditUndo_SaveEventGroups(HVPROJECT* project) {
    return g_hooks.saveEventGroups ? g_hooks.saveEventGroups(project) : 1;
}

int EditUndo_SaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force) {
    return g_hooks.saveEvent ? g_hooks.saveEvent(project, event, part, force) : 1;
}

int EditUndo_SaveTrack(HVPROJECT* project, HVTRACK* track, int part, int force) {
    return g_hooks.saveTrack ? g_hooks.saveTrack(project, track, part, force) : 1;
}

int EditUndo_SaveProjectPart(HVPROJECT* project, HVTRACK* track, int part, int force) {
    return g_hooks.saveProjectPart ? g_hooks.saveProjectPart(project, track, part, force) : 1;
}
