// What the project properties ask of the shell above them: the undo bracket and its part saver, the
// transport's recording state and the status bar. The shell fills the table at start-up; until then undo is
// off (every saver answers 1, brackets do nothing) and nothing records.
#pragma once
#include <windows.h>

#include <stdint.h>

struct HVPROJECT;

struct ProjPropsHooks {
    int (*undoBegin)(HVPROJECT* project, uint32_t operationId, const wchar_t* name);
    int (*undoEnd)(HVPROJECT* project, int rollBack);
    void (*undoMarkModified)(HVPROJECT* project);
    int (*undoSaveProjectPart)(HVPROJECT* project, int part, int force);
    bool (*isRecording)();
    void (*statusBarUpdate)();
};

// Copies the table; null entries keep their defaults. A null table restores every default.
void ProjProps_SetHooks(const ProjPropsHooks* hooks);
const ProjPropsHooks& ProjProps_Hooks();
