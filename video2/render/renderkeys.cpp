#include "video2/render/renderkeys.h"
#include "video2/render/readerservice.h"
#include "video2/render/videoplugin.h"

#include "video2/render/imagepool/framekey.h"

#include <cwchar>

namespace {

void FeedEntries(IHash* hash, int32_t count, const HvEffectEntry* entries) {
    HvHash_Feed(hash, count);
    for (int i = 0; entries && i < count; ++i) HvEffectEntry_FeedKey(&entries[i], hash);
}

void FeedRequests(IHash* hash, const HvSourceRequestTable& table) {
    if (table.tag != 0) {
        const int32_t tag = int32_t(table.tag);
        HvHash_Feed(hash, tag);
    } else {
        const uint64_t source = uint64_t(uintptr_t(table.source));
        HvHash_Feed(hash, source);
    }
    for (int i = 0; i < table.count; ++i) HvReadParams_FeedKey(hash, &table.entries[i].params);
}

void SliceAddTrackKey(HvCompositingNode* node, void* context, intptr_t) {
    HvCompositingNode_AddKey(node, static_cast<IHash*>(context));
}

IHash* ResetOrCreate(IHash* key) {
    if (key) {
        key->CopyFrom(nullptr);
        return key;
    }
    return HvHash_CreateSHA1();
}

} // namespace

void HvEffectEntry_FeedKey(const HvEffectEntry* entry, IHash* hash) {
    if (entry->cooked) entry->cooked->FeedKey(hash);
    HvHash_Feed(hash, entry->callerValue);
    HvHash_Feed(hash, entry->kindMark);
    if (entry->caps & HVFX_CAP_TIMEVARYING) HvHash_Feed(hash, entry->localTime);
}

void HvEventRenderRecord_FeedKey(HvEventRenderRecord* e, IHash* hash) {
    HvHash_Feed(hash, e->flags);
    FeedRequests(hash, e->main);
    FeedRequests(hash, e->pair);
    if (e->flags & HVEVT_F_FRAMEVALUE)
        HvHash_Feed(hash, e->readerFrameValue);
    else
        HvHash_Feed(hash, e->sourceFrame);
    HvHash_Feed(hash, e->streamEnd);
    if (e->flags & HVEVT_F_RESAMPLE) {
        HvHash_Feed(hash, e->phase);
        HvHash_Feed(hash, e->speed);
    }
    HvHash_Feed(hash, e->crop);
    HvHash_Feed(hash, e->dest);
    hash->Update(e->poly.v, int32_t(sizeof(float) * 7 * (e->poly.count > 0 ? e->poly.count : 0)));
    HvHash_Feed(hash, e->poly.count);
    HvHash_Feed(hash, e->fitted);
    FeedEntries(hash, e->fx1Count, e->fx1);
    FeedEntries(hash, e->fx2Count, e->fx2);
    FeedEntries(hash, e->mediaFxCount, e->mediaFx);
    HvHash_Feed(hash, e->fade);
    HvHash_Feed(hash, e->sourceFormat);
    HvHash_Feed(hash, e->maskValue);
    HvHash_Feed(hash, e->timeInEvent);
    HvHash_Feed(hash, e->conversion);
    HvHash_Feed(hash, e->window);
    const int32_t items = e->items ? e->items->nItems : 0;
    HvHash_Feed(hash, items);
    if (items) hash->Update(e->items->pItems, items * e->items->cbItem);
    HvHash_Feed(hash, e->multicam);
    if (e->takeName && *e->takeName) hash->Update(e->takeName, int32_t(std::wcslen(e->takeName) * 2));
    HvHash_Feed(hash, e->kind);
    HvHash_Feed(hash, e->takeNumber);
    HvHash_Feed(hash, e->rotation);
    HvHash_Feed(hash, e->adjust);
    HvHash_Feed(hash, e->cacheKey);
    HvHash_Feed(hash, e->alphaType);
}

void HvCompositingBlock_FeedKey(HvCompositingBlock* b, IHash* hash) {
    HvHash_Feed(hash, b->mode);
    HvHash_Feed(hash, b->opacity);
    HvHash_Feed(hash, b->motion);
    if (b->flags & (HVBLOCK_F_QUAD | HVBLOCK_F_TRANSFORM)) {
        HvHash_Feed(hash, b->flags);
        HvHash_Feed(hash, b->light);
    }
    HvHash_Feed(hash, b->rect);
    if (b->mode == -1) HvHash_Feed(hash, b->overlay);
    if (b->compositor) FeedEntries(hash, b->compositorCount, b->compositor);
    const int32_t shadows = b->shadows ? b->shadows->nItems : 0;
    HvHash_Feed(hash, shadows);
    if (shadows) hash->Update(b->shadows->pItems, shadows * b->shadows->cbItem);
    HvHash_Feed(hash, b->quad);
}

void HvTrackRenderRecord_FeedEventsKey(HvTrackRenderRecord* r, IHash* hash) {
    HvHash_Feed(hash, r->eventCount);
    for (int i = 0; i < r->eventCount && i < 2; ++i) HvEventRenderRecord_FeedKey(&r->events[i], hash);
    if (r->transition) HvEffectEntry_FeedKey(r->transition, hash);
}

void HvTrackRenderRecord_FeedKey(HvTrackRenderRecord* r, IHash* hash) {
    const uint32_t flags = r->flags & ~uint32_t(HVTRK_F_KEYVALID);
    HvHash_Feed(hash, flags);
    HvTrackRenderRecord_FeedEventsKey(r, hash);
    FeedEntries(hash, r->fxCount, r->fx);
    FeedEntries(hash, r->fx2Count, r->fx2);
    HvHash_Feed(hash, r->fadeAmount);
    HvHash_Feed(hash, r->fadeColour);
    HvCompositingBlock_FeedKey(&r->layer, hash);
    if (r->flags & HVTRK_F_PARENT) HvCompositingBlock_FeedKey(&r->parent, hash);
    HvHash_Feed(hash, r->finalFlags);
}

HRESULT HvTrackRenderRecord_ComputeKey(HvTrackRenderRecord* record) {
    IHash* key = ResetOrCreate(record->key);
    if (!key) return E_OUTOFMEMORY;
    record->key = key;
    HvTrackRenderRecord_FeedKey(record, key);
    key->GetDigest(nullptr);
    record->flags |= HVTRK_F_KEYVALID;
    return S_OK;
}

IHash* HvTrackRenderRecord_GetKey(HvTrackRenderRecord* record) {
    if (!(record->flags & HVTRK_F_KEYVALID) && FAILED(HvTrackRenderRecord_ComputeKey(record))) return nullptr;
    return record->key;
}

int HvCompositingNode_AddKey(HvCompositingNode* node, IHash* sliceKey) {
    if (node->trackId != -1 && node->record && !(node->record->flags & HVTRK_F_HIDDEN))
        if (IHash* key = HvTrackRenderRecord_GetKey(node->record)) sliceKey->UpdateFromHash(key);
    return 0;
}

void HvRenderSlice_FeedKey(HvRenderSlice* s, IHash* hash) {
    const uint32_t flags = s->flags & ~uint32_t(HVSLICE_F_KEYVALID);
    HvHash_Feed(hash, flags);
    if (s->flags & HVSLICE_F_DIRECT) HvHash_Feed(hash, s->direct);
    HvHash_Feed(hash, s->outputSize);
    HvHash_Feed(hash, s->pixelType);
    HvCompositingNode_Walk(&s->root, SliceAddTrackKey, hash, 0, 0, nullptr);
    FeedEntries(hash, s->outputFxCount, s->outputFx);
    HvHash_Feed(hash, s->fadeAmount);
    HvHash_Feed(hash, s->fadeColour);
    HvHash_Feed(hash, s->quality);
    if (s->quality > 2) {
        HvHash_Feed(hash, s->deinterlaceMethod);
        HvHash_Feed(hash, s->fieldOrder);
        HvHash_Feed(hash, s->motionBlurType);
    }
    HvHash_Feed(hash, s->valueAfterBlur);
    HvHash_Feed(hash, s->rotation);
    HvHash_Feed(hash, s->camera);
    HvHash_Feed(hash, s->stereoMode);
    HvHash_Feed(hash, s->stereoParams);
    HvHash_Feed(hash, s->stereo15);
}

IHash* HvRenderSlice_GetKey(HvRenderSlice* slice) {
    if (!(slice->flags & HVSLICE_F_KEYVALID)) {
        IHash* key = ResetOrCreate(slice->key);
        if (!key) return nullptr;
        slice->key = key;
        HvRenderSlice_FeedKey(slice, key);
        key->GetDigest(nullptr);
        slice->flags |= HVSLICE_F_KEYVALID;
    }
    return slice->key;
}
