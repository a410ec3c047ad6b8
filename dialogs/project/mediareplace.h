// One media taking another's place in a project: every take that played the old media plays the new one, and
// the project's pool holds the new media with as many references as it held the old one.
#pragma once
#include <windows.h>

struct HVPROJECT;
struct HVMEDIA;

HRESULT Project_ReplaceMediaReferences(HVPROJECT* project, HVMEDIA* oldMedia, HVMEDIA* newMedia, int withUndo);
