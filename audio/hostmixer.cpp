#include "audio/hostmixer.h"

namespace {

SRWLOCK g_hostMixerLock = SRWLOCK_INIT;
IUnknown* g_mixer = nullptr;
tHVLIST* g_nodes = nullptr;

} // namespace

HRESULT HvHostMixer_QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    AcquireSRWLockShared(&g_hostMixerLock);
    HRESULT hr = g_mixer ? g_mixer->QueryInterface(iid, out) : E_NOINTERFACE;
    ReleaseSRWLockShared(&g_hostMixerLock);
    return hr;
}

void HvHostMixer_Install(IUnknown* mixer) {
    if (mixer) mixer->AddRef();
    AcquireSRWLockExclusive(&g_hostMixerLock);
    IUnknown* old = g_mixer;
    g_mixer = mixer;
    ReleaseSRWLockExclusive(&g_hostMixerLock);
    if (old) old->Release();
}

tHVLIST* HvHostMixer_GetNodeList() {
    return g_nodes;
}

void HvHostMixer_SetNodeList(tHVLIST* nodes) {
    g_nodes = nodes;
}
