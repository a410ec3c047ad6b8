#include "video2/render/teardown.h"
#include "video2/render/sourcerequests.h"
#include "video2/render/videoplugin.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvreadif.h"
#include "video2/render/imagepool/framekey.h"

#include <cstring>

void HvEffectEntries_Free(HvEffectEntry* entries, int32_t count) {
    if (!entries) return;
    for (int i = 0; i < count; ++i) {
        delete entries[i].cooked;
        std::memset(&entries[i], 0, sizeof(HvEffectEntry));
    }
    HvMem_Free(entries);
}

void HvCompositingBlock_Release(HvCompositingBlock* block) {
    HvEffectEntries_Free(block->compositor, block->compositorCount);
    block->compositor = nullptr;
    block->compositorCount = 0;
    for (IUnknown*& shader : block->shaders) {
        if (shader) shader->Release();
        shader = nullptr;
    }
    if (block->shadows) {
        HvList_Destroy(block->shadows);
        HvMem_Free(block->shadows);
        block->shadows = nullptr;
    }
}

void HvEventRenderRecord_Release(HvEventRenderRecord* e) {
    HvSourceRequests_Release(&e->main);
    HvSourceRequests_Release(&e->pair);
    HvEffectEntries_Free(e->fx1, e->fx1Count);
    HvEffectEntries_Free(e->fx2, e->fx2Count);
    HvEffectEntries_Free(e->mediaFx, e->mediaFxCount);
    e->fx1 = e->fx2 = e->mediaFx = nullptr;
    e->fx1Count = e->fx2Count = e->mediaFxCount = 0;
    if (e->items) {
        HvList_Destroy(e->items);
        HvMem_Free(e->items);
        e->items = nullptr;
    }
    HvMem_Free(e->takeName);
    e->takeName = nullptr;
    // Masks belong to pan/crop; the record holds none until masks are rendered.
    e->mask = nullptr;
}

void HvTrackRenderRecord_ReleaseEvents(HvTrackRenderRecord* r) {
    for (int i = 0; i < r->eventCount && i < 2; ++i) HvEventRenderRecord_Release(&r->events[i]);
    r->eventCount = 0;
    HvEffectEntries_Free(r->transition, 1);
    r->transition = nullptr;
}

void HvTrackRenderRecord_ReleaseContents(HvTrackRenderRecord* r) {
    HvTrackRenderRecord_ReleaseEvents(r);
    HvEffectEntries_Free(r->fx, r->fxCount);
    HvEffectEntries_Free(r->fx2, r->fx2Count);
    r->fx = r->fx2 = nullptr;
    r->fxCount = r->fx2Count = 0;
    HvCompositingBlock_Release(&r->layer);
    HvCompositingBlock_Release(&r->parent);
    if (r->key) r->key->Release();
    r->key = nullptr;
    r->flags &= ~uint32_t(HVTRK_F_KEYVALID);
}

void HvTrackRenderRecord_Release(HvTrackRenderRecord* r) {
    if (!(r->finalFlags & 1)) HvTrackRenderRecord_ReleaseContents(r);
    // 3D groups keep a polygon tree and a scene graph here once the 3D compositor exists.
    r->polygonTree = nullptr;
    r->sceneGraph = nullptr;
}

HvTrackRenderRecord* HvTrackRenderRecord_Alloc() {
    return static_cast<HvTrackRenderRecord*>(HvMem_AllocZ(sizeof(HvTrackRenderRecord)));
}

void HvTrackRenderRecord_Destroy(HvTrackRenderRecord* record) {
    if (!record) return;
    HvTrackRenderRecord_Release(record);
    HvMem_Free(record);
}

void HvRenderSlice_Release(HvRenderSlice* s) {
    HvCompositingNode_Destroy(&s->root, HvTrackRenderRecord_Destroy);
    HvEffectEntries_Free(s->outputFx, s->outputFxCount);
    if ((s->flags & HVSLICE_F_DIRECT) && s->direct.reader) s->direct.reader->Release();
    if (s->pluginContext) s->pluginContext->Release();
    if (s->key) s->key->Release();
    std::memset(s, 0, sizeof(*s));
}
