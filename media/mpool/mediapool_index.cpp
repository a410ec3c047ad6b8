// An index from media object to entry, kept beside the tree: every take of a project takes and gives back
// its reference by media pointer, and finds its entry without comparing paths. The index is exact or absent:
// a pool whose index could not grow drops it and builds it again when next asked.
#include "hvcore/hvmem.h"
#include "media/mpool/mediapool_internal.h"

#include <cstdint>

namespace {

struct Slot {
    const HVMEDIA* media;
    MediaPoolNode* node;
};

struct MediaIndex {
    size_t capacity; // a power of two
    size_t count;
    Slot slots[1];
};

MediaIndex*& IndexOf(MediaPool* pool) {
    return reinterpret_cast<MediaIndex*&>(pool->spare);
}

size_t Home(const MediaIndex* index, const HVMEDIA* media) {
    const uint64_t key = reinterpret_cast<uintptr_t>(media) >> 4;
    return static_cast<size_t>(key * 0x9E3779B97F4A7C15ull >> 20) & (index->capacity - 1);
}

MediaIndex* MakeIndex(size_t capacity) {
    auto* index = static_cast<MediaIndex*>(HvMem_AllocZ(sizeof(MediaIndex) + (capacity - 1) * sizeof(Slot)));
    if (index) index->capacity = capacity;
    return index;
}

void Put(MediaIndex* index, const HVMEDIA* media, MediaPoolNode* node) {
    size_t at = Home(index, media);
    while (index->slots[at].media && index->slots[at].media != media) at = (at + 1) & (index->capacity - 1);
    if (!index->slots[at].media) ++index->count;
    index->slots[at] = Slot{media, node};
}

void Drop(MediaPool* pool) {
    HvMem_Free(IndexOf(pool));
    IndexOf(pool) = nullptr;
}

// An index for every entry of the pool, or null when memory is short.
MediaIndex* Build(MediaPool* pool) {
    size_t capacity = 16;
    while (capacity < static_cast<size_t>(pool->count) * 2 + 2) capacity *= 2;
    MediaIndex* index = MakeIndex(capacity);
    if (!index) return nullptr;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n))
        Put(index, n->media, n);
    return index;
}

} // namespace

void MediaPoolIndex_Put(MediaPool* pool, const HVMEDIA* media, MediaPoolNode* node) {
    MediaIndex* index = IndexOf(pool);
    if (!index) return; // built when next asked
    if ((index->count + 1) * 2 > index->capacity) {
        MediaIndex* grown = MakeIndex(index->capacity * 2);
        if (!grown) {
            Drop(pool);
            return;
        }
        for (size_t i = 0; i < index->capacity; ++i)
            if (index->slots[i].media) Put(grown, index->slots[i].media, index->slots[i].node);
        HvMem_Free(index);
        IndexOf(pool) = index = grown;
    }
    Put(index, media, node);
}

void MediaPoolIndex_Remove(MediaPool* pool, const HVMEDIA* media) {
    MediaIndex* index = IndexOf(pool);
    if (!index) return;
    const size_t mask = index->capacity - 1;
    size_t at = Home(index, media);
    while (index->slots[at].media != media) {
        if (!index->slots[at].media) return;
        at = (at + 1) & mask;
    }
    // Backward shift: later slots of the run move up where their home allows, so that no search stops
    // early at the hole.
    for (size_t next = (at + 1) & mask; index->slots[next].media; next = (next + 1) & mask) {
        const size_t home = Home(index, index->slots[next].media);
        if (((next - home) & mask) >= ((next - at) & mask)) {
            index->slots[at] = index->slots[next];
            at = next;
        }
    }
    index->slots[at] = Slot{};
    --index->count;
}

MediaPoolNode* MediaPoolIndex_Find(MediaPool* pool, const HVMEDIA* media) {
    if (!pool || !pool->valid || !media) return nullptr;
    MediaIndex* index = IndexOf(pool);
    if (!index) {
        if (pool->count == 0 || !(index = Build(pool))) return nullptr;
        IndexOf(pool) = index;
    }
    for (size_t at = Home(index, media); index->slots[at].media; at = (at + 1) & (index->capacity - 1))
        if (index->slots[at].media == media) return index->slots[at].node;
    return nullptr;
}

void MediaPoolIndex_Destroy(MediaPool* pool) {
    if (pool) Drop(pool);
}
