// What the application object and the framework message loop use of the command set: the key translation that
// runs before a message is dispatched and the execution of a command id.
#pragma once

#include <windows.h>

class CHvCommandSet {
public:
    virtual ~CHvCommandSet() = default;
    // Nonzero when the key message was consumed by a command.
    virtual int TranslateKey(UINT message, WPARAM key, LPARAM lParam, const void* seed) = 0;
    // Runs a command; 0x8004E00A when the command is unknown.
    virtual HRESULT ExecuteCommand(UINT id, void* context, int mode, void* data, const void* seed) = 0;
};
