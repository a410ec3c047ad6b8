// Video FX chains: the ordered effect instances of one owner (an event, a track, the project's video output,
// a media file). The chain owns its instances; an owner keeps a pointer to its chain, null for none.
#pragma once
#include <windows.h>

#include "hvcore/hvheapobject.h"
#include "hvcore/hvlist.h"

#include <stdint.h>

class CVideoPluginDescriptor;
class CVideoPluginInstance;

class CVideoEffectChain {
public:
    HV_HEAP_OBJECT()
    tHVLIST list; // of CVideoPluginInstance pointers, processing order
};

int HvVideoFxChain_Count(const CVideoEffectChain* chain);
CVideoPluginInstance* HvVideoFxChain_At(const CVideoEffectChain* chain, int index);
HRESULT HvVideoFxChain_Create(CVideoEffectChain** out);
// Creates the chain in the slot when it is empty and inserts a new instance of the descriptor at the index
// (negative or past the end appends), bound to the owner when one is given. E_OUTOFMEMORY when the plug-in
// could not make its instance.
HRESULT HvVideoFxChain_AddPlugin(CVideoEffectChain** slot, CVideoPluginDescriptor* descriptor,
                                 CVideoPluginInstance** out, void* owner, int ownerKind, int64_t placement,
                                 int index);
// Reads one saved instance and appends it; null with the failure in *status (errorText names the plug-in).
CVideoPluginInstance* HvVideoFxChain_ReadInstance(CVideoEffectChain* chain, IStream* stream, HRESULT* status,
                                                  wchar_t* errorText, int errorRoom);
HRESULT HvVideoFxChain_AddFromStream(CVideoEffectChain* chain, IStream* stream, CVideoPluginInstance** out,
                                     void* owner, int ownerKind, int64_t placement, wchar_t* errorText,
                                     int errorRoom);
HRESULT HvVideoFxChain_SaveAll(CVideoEffectChain* chain, IStream* stream, uint32_t flags);
// Copies of the source's instances into the chain in the slot (its own instances removed first); a null
// source destroys the chain and empties the slot.
HRESULT HvVideoFxChain_Assign(CVideoEffectChain** slot, const CVideoEffectChain* source, int index);
void HvVideoFxChain_RemoveAt(CVideoEffectChain* chain, int index);
void HvVideoFxChain_RemoveAll(CVideoEffectChain* chain);
// Removes every instance and frees the chain.
void HvVideoFxChain_Destroy(CVideoEffectChain* chain);
// Pinned-front instances move to the front, pinned-back ones to the back, each keeping their order; the new
// index of the instance that was at the index.
int HvVideoFxChain_PinFront(CVideoEffectChain* chain, int index);
int HvVideoFxChain_PinBack(CVideoEffectChain* chain, int index);
int HvVideoFxChain_Reorder(CVideoEffectChain* chain, int index);
// which 1 toggles the front pin, 2 the back pin; then reorders.
int HvVideoFxChain_TogglePin(CVideoEffectChain* chain, int index, int which);
// Moves the instance at from to the index to (of the chain without it).
HRESULT HvVideoFxChain_Move(CVideoEffectChain* chain, int from, int to);
void HvVideoFxChain_BindAll(CVideoEffectChain* chain, void* owner, int ownerKind, int64_t placement);
CVideoPluginInstance* HvVideoFxChain_FindById(const CVideoEffectChain* chain, int instanceId, int* index);
int HvVideoFxChain_NextInstanceId(const CVideoEffectChain* chain);
void HvVideoFxChain_SetBypassAll(CVideoEffectChain* chain, bool on);

// The chain an owner of the kind keeps (null for none).
CVideoEffectChain* HvVideoFxOwner_GetChain(int ownerKind, void* owner);
// Where an owner of the kind keeps its chain pointer (null for an owner kind without a chain here), for
// operations that create or replace the chain.
CVideoEffectChain** HvVideoFxOwner_GetChainSlot(int ownerKind, void* owner);

// Installs the chains into the renderer and into project saving, loading and undo. Start-up calls it once.
void HvVideoFx_InstallServices();
// Takes the chains out of the renderer and frees the registry (at engine shutdown).
void HvVideoFx_UninstallServices();
