// Freeing envelopes while the audio engine may still read them: a removed envelope stays allocated for more
// than eight render passes when audio runs.
#include "audio/envelope.h"
#include "audio/transport.h"

#include "hvcore/hvmem.h"

namespace {

struct Deferred {
    uint32_t stamp;
    tHVENVELOPE* envelope;
};

tHVLIST* g_queue = nullptr; // Deferred*, oldest first
const volatile uint32_t* g_renderPasses = nullptr;

Deferred** Items() {
    return reinterpret_cast<Deferred**>(g_queue->pItems);
}

} // namespace

void HvEnvelope_SetRenderPassCounter(const volatile uint32_t* counter) {
    g_renderPasses = counter;
}

uint32_t HvAudio_RenderPassCounter() {
    return g_renderPasses ? *g_renderPasses : 0;
}

void HvEnvelope_FreeNow(tHVENVELOPE* envelope) {
    if (!envelope) return;
    envelope->working = envelope->read = nullptr;
    DeleteCriticalSection(&envelope->lock);
    for (tHVLIST*& buffer : envelope->buffers) {
        if (!buffer) continue;
        HvList_Destroy(buffer);
        HvMem_Free(buffer);
        buffer = nullptr;
    }
    if (envelope->itemNames) {
        HvList_Destroy(envelope->itemNames);
        HvMem_Free(envelope->itemNames);
    }
    HvMem_Free(envelope);
}

HRESULT HvEnvelope_DeferFree(tHVENVELOPE* envelope) {
    if (!g_queue) {
        g_queue = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        if (!g_queue) return E_OUTOFMEMORY;
        HRESULT hr = HvList_CreateExZ(g_queue, sizeof(Deferred*), 16, 16, 0x40000004, nullptr, 0, nullptr);
        if (FAILED(hr)) {
            HvMem_Free(g_queue);
            g_queue = nullptr;
            return hr;
        }
    }
    const uint32_t now = HvAudio_RenderPassCounter();
    int old = 0;
    // Unsigned distance: after a counter reset every older entry counts as old.
    while (old < g_queue->nItems && now - Items()[old]->stamp > 8) {
        HvEnvelope_FreeNow(Items()[old]->envelope);
        HvMem_Free(Items()[old]);
        ++old;
    }
    if (old) HvList_DeleteList(g_queue, 0, old, 0);
    auto* entry = static_cast<Deferred*>(HvMem_AllocZ(sizeof(Deferred)));
    if (!entry) {
        // Without room to remember it the envelope cannot be freed safely later: it is kept.
        return E_OUTOFMEMORY;
    }
    *entry = Deferred{now, envelope};
    HRESULT hr = HvList_InsertList(g_queue, -1, &entry, 1);
    if (FAILED(hr)) HvMem_Free(entry);
    return S_OK;
}

void HvEnvelope_FlushDeferred() {
    if (!g_queue) return;
    for (int i = 0; i < g_queue->nItems; ++i) {
        HvEnvelope_FreeNow(Items()[i]->envelope);
        HvMem_Free(Items()[i]);
    }
    HvList_Destroy(g_queue);
    HvMem_Free(g_queue);
    g_queue = nullptr;
}

void HvEnvelope_Free(tHVENVELOPE* envelope) {
    if (!envelope) return;
    if (envelope->set) HvEnvelopeSet_BumpChangeCount(envelope->set);
    envelope->set = nullptr;
    if (HvTransport_IsPlaying() || HvHostMixer_IsActive())
        HvEnvelope_DeferFree(envelope);
    else
        HvEnvelope_FreeNow(envelope);
}
