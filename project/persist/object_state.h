// Saving and restoring a plug-in object of the core library together with its class id. The object is reached
// through its operation slots (0-based vtable indexes after the three IUnknown slots are counted):
//   slot 15  HRESULT SetStateValue(int32 value)
//   slot 16  HRESULT GetStateValue(int32* value)
//   slot 19  HRESULT SetEnabled(BOOL enabled)
//   slot 20  HRESULT IsEnabled()            S_OK (0) when enabled
// The persistent state goes through the object's IPersistStream.
#pragma once
#include <windows.h>
#include <objidl.h>

// Writes 8 bytes (int32 enabled flag, int32 value), then with withState the class id and the object's state.
HRESULT ProjectFile_SaveObjectState(IStream* stream, BOOL withState, IUnknown* object);
// Reads what ProjectFile_SaveObjectState wrote into the object: the enabled flag always, the value and the
// state with withState. HV_E_READ for a short read or when the stored class id is not the object's; the
// object's persistent state is then left untouched.
HRESULT ProjectFile_LoadObjectState(IStream* stream, BOOL withState, IUnknown* object);
