// The host mixer of the audio engine host, as the rest of the program reaches it: its interfaces by id and
// the program's mixer node list (master, busses, FX chains, soft synths, aux inputs in mixer order; a slot
// may be null). The engine host installs both when it starts its mixer.
#pragma once
#include "hvcore/hvlist.h"
#include "hvcore/hvmixer.h"

// E_NOINTERFACE (and null) while no mixer is installed.
HRESULT HvHostMixer_QueryInterface(REFIID iid, void** out);
// Installs the mixer (null removes it); the host keeps its own reference.
void HvHostMixer_Install(IUnknown* mixer);
// The mixer node list (IHVMixerNode* items), or null while there is none. Valid while the mixer is installed.
tHVLIST* HvHostMixer_GetNodeList();
void HvHostMixer_SetNodeList(tHVLIST* nodes);
