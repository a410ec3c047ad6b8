// The pool's map: a red-black tree keyed by the media's path (compared as file systems compare names, without
// locale rules), nodes taken from 128-node blocks.
#include "media/mpool/mediapool.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"
#include "media/mpool/mediapool_internal.h"

#include <cwchar>

namespace {

MediaPool* g_global = nullptr;
uint32_t g_changes = 0;       // counts insertions and erasures of every pool
MediaPool* g_pools = nullptr; // head of the list of pools

bool IsBlack(const MediaPoolNode* n) {
    return n->flags & MEDIAPOOLNODE_BLACK;
}
void SetBlack(MediaPoolNode* n) {
    n->flags |= MEDIAPOOLNODE_BLACK;
}
void SetRed(MediaPoolNode* n) {
    n->flags &= ~MEDIAPOOLNODE_BLACK;
}

void Link(MediaPool* pool) {
    pool->next = g_pools;
    g_pools = pool;
}

void Unlink(MediaPool* pool) {
    for (MediaPool** at = &g_pools; *at; at = &(*at)->next)
        if (*at == pool) {
            *at = pool->next;
            break;
        }
    pool->next = nullptr;
}

HRESULT MakeNil(MediaPool* pool) {
    auto* nil = static_cast<MediaPoolNode*>(HvMem_AllocZ(sizeof(MediaPoolNode)));
    if (!nil) return E_OUTOFMEMORY;
    nil->parent = nil->left = nil->right = nil;
    nil->flags = MEDIAPOOLNODE_BLACK | MEDIAPOOLNODE_NIL;
    pool->nil = pool->root = nil;
    pool->valid = 1;
    return S_OK;
}

void FreeNode(MediaPool* pool, MediaPoolNode* node) {
    for (MediaPoolNodeBlock** at = &pool->blocks; *at; at = &(*at)->next) {
        MediaPoolNodeBlock* block = *at;
        if (node < block->nodes || node >= block->nodes + MEDIAPOOL_BLOCK_NODES) continue;
        int n = static_cast<int>(node - block->nodes);
        *node = MediaPoolNode{};
        block->used[n / 32] &= ~(1u << (n % 32));
        pool->blockHint = block;
        if (!(block->used[0] | block->used[1] | block->used[2] | block->used[3])) {
            *at = block->next;
            if (pool->blockHint == block) pool->blockHint = pool->blocks;
            HvMem_Free(block);
        }
        return;
    }
}

MediaPoolNode* TakeFrom(MediaPool* pool, MediaPoolNodeBlock* block) {
    for (int w = 0; w < 4; ++w) {
        if (block->used[w] == 0xFFFFFFFFu) continue;
        int bit = __builtin_ctz(~block->used[w]);
        block->used[w] |= 1u << bit;
        MediaPoolNode* node = &block->nodes[w * 32 + bit];
        node->flags = 0;
        node->parent = node->left = node->right = pool->nil;
        pool->blockHint = block;
        return node;
    }
    return nullptr;
}

// A node's child on one side: 0 left, 1 right.
MediaPoolNode*& Child(MediaPoolNode* n, int side) {
    return side ? n->right : n->left;
}

// Turns x down towards `side`: its child on the other side takes its place.
void Rotate(MediaPool* pool, MediaPoolNode* x, int side) {
    MediaPoolNode* y = Child(x, !side);
    Child(x, !side) = Child(y, side);
    if (Child(y, side) != pool->nil) Child(y, side)->parent = x;
    y->parent = x->parent;
    if (x->parent == pool->nil)
        pool->root = y;
    else
        Child(x->parent, x == x->parent->right) = y;
    Child(y, side) = x;
    x->parent = y;
}

void InsertRepair(MediaPool* pool, MediaPoolNode* z) {
    while (!IsBlack(z->parent)) {
        MediaPoolNode* gp = z->parent->parent;
        const int side = z->parent == gp->right; // the parent's side
        MediaPoolNode* uncle = Child(gp, !side);
        if (!IsBlack(uncle)) {
            SetBlack(z->parent);
            SetBlack(uncle);
            SetRed(gp);
            z = gp;
            continue;
        }
        if (z == Child(z->parent, !side)) {
            z = z->parent;
            Rotate(pool, z, side);
        }
        SetBlack(z->parent);
        SetRed(z->parent->parent);
        Rotate(pool, z->parent->parent, !side);
    }
    SetBlack(pool->root);
}

void DeleteRepair(MediaPool* pool, MediaPoolNode* x) {
    while (x != pool->root && IsBlack(x)) {
        const int side = x != x->parent->left; // x's side; its sibling is never the nil node here
        MediaPoolNode* w = Child(x->parent, !side);
        if (!IsBlack(w)) {
            SetBlack(w);
            SetRed(x->parent);
            Rotate(pool, x->parent, side);
            w = Child(x->parent, !side);
        }
        if (IsBlack(w->left) && IsBlack(w->right)) {
            SetRed(w);
            x = x->parent;
            continue;
        }
        if (IsBlack(Child(w, !side))) {
            SetBlack(Child(w, side));
            SetRed(w);
            Rotate(pool, w, !side);
            w = Child(x->parent, !side);
        }
        w->flags = (w->flags & ~MEDIAPOOLNODE_BLACK) | (x->parent->flags & MEDIAPOOLNODE_BLACK);
        SetBlack(x->parent);
        SetBlack(Child(w, !side));
        Rotate(pool, x->parent, side);
        x = pool->root;
    }
    SetBlack(x);
}

MediaPoolNode* Minimum(const MediaPool* pool, MediaPoolNode* n) {
    while (n->left != pool->nil) n = n->left;
    return n;
}

void FreeSubtree(MediaPool* pool, MediaPoolNode* n) {
    if (n == pool->nil) return;
    FreeSubtree(pool, n->left);
    FreeSubtree(pool, n->right);
    HVMEDIA* media = n->media;
    FreeNode(pool, n);
    HVMEDIA::Release(media);
}

} // namespace

MediaPool* MediaPool_GetGlobal() {
    if (g_global) return g_global;
    auto* pool = static_cast<MediaPool*>(HvMem_AllocZ(sizeof(MediaPool)));
    if (!pool) return nullptr;
    Link(pool);
    if (FAILED(MakeNil(pool))) {
        Unlink(pool);
        HvMem_Free(pool);
        return nullptr;
    }
    g_global = pool;
    return pool;
}

MediaPool* MediaPool_GetPoolList() {
    return g_pools;
}

void MediaPool_Init(MediaPool* pool) {
    if (!pool) return;
    *pool = MediaPool{};
    Link(pool);
}

HRESULT MediaPool_InitForProject(MediaPool* pool, HVPROJECT* project) {
    if (!pool) return E_POINTER;
    MediaPool_Init(pool);
    HRESULT hr = MakeNil(pool);
    if (FAILED(hr)) {
        Unlink(pool);
        return hr;
    }
    pool->project = project;
    return S_OK;
}

void MediaPool_Destroy(MediaPool* pool) {
    if (!pool) return;
    Unlink(pool);
    MediaPoolIndex_Destroy(pool);
    if (pool->nil) {
        FreeSubtree(pool, pool->root);
        HvMem_Free(pool->nil);
    }
    while (MediaPoolNodeBlock* block = pool->blocks) {
        pool->blocks = block->next;
        HvMem_Free(block);
    }
    pool->nil = pool->root = nullptr;
    pool->blockHint = nullptr;
    pool->count = 0;
    pool->valid = 0;
    ++g_changes;
}

void MediaPool_DestroyAndFree(MediaPool* pool, int flags) {
    if (!pool) return;
    if (pool == g_global) g_global = nullptr;
    MediaPool_Destroy(pool);
    if (flags & 1) HvMem_Free(pool);
}

MediaPoolNode* MediaPool_AllocNode(MediaPool* pool) {
    if (!pool) return nullptr;
    if (pool->blockHint)
        if (MediaPoolNode* node = TakeFrom(pool, pool->blockHint)) return node;
    for (MediaPoolNodeBlock* block = pool->blocks; block; block = block->next)
        if (block != pool->blockHint)
            if (MediaPoolNode* node = TakeFrom(pool, block)) return node;
    auto* block = static_cast<MediaPoolNodeBlock*>(HvMem_AllocZ(sizeof(MediaPoolNodeBlock)));
    if (!block) return nullptr;
    block->next = pool->blocks;
    pool->blocks = block;
    return TakeFrom(pool, block);
}

int MediaPool_GetBlockCount(const MediaPool* pool) {
    int n = 0;
    for (MediaPoolNodeBlock* block = pool ? pool->blocks : nullptr; block; block = block->next) ++n;
    return n;
}

MediaPoolNode* MediaPool_FindNodeOf(MediaPool* pool, const HVMEDIA* media) {
    if (!media) return nullptr;
    if (MediaPoolNode* node = MediaPoolIndex_Find(pool, media)) return node;
    MediaPoolNode* node = MediaPool_FindNode(pool, media->path);
    return node && node->media == media ? node : nullptr;
}

MediaPoolNode* MediaPool_FindNode(const MediaPool* pool, const wchar_t* path) {
    if (!pool || !pool->valid || !path) return nullptr;
    MediaPoolNode* n = pool->root;
    while (n != pool->nil) {
        int c = HvPath_Compare(path, n->key);
        if (c == 0) return n;
        n = c < 0 ? n->left : n->right;
    }
    return nullptr;
}

HRESULT MediaPool_InsertNode(MediaPool* pool, HVMEDIA* media, int refCount) {
    if (!pool || !pool->valid) return E_FAIL;
    MediaPoolNode* parent = pool->nil;
    MediaPoolNode** link = &pool->root;
    while (*link != pool->nil) {
        parent = *link;
        int c = HvPath_Compare(media->path, parent->key);
        if (c == 0) return HV_E_MEDIA_ALREADYPOOLED;
        link = c < 0 ? &parent->left : &parent->right;
    }
    MediaPoolNode* node = MediaPool_AllocNode(pool);
    if (!node) return E_OUTOFMEMORY;
    node->key = media->path;
    node->media = media;
    node->refCount = refCount;
    node->parent = parent;
    *link = node;
    MediaPoolIndex_Put(pool, media, node);
    InsertRepair(pool, node);
    ++pool->count;
    ++g_changes;
    HVMEDIA::AddRef(media);
    return S_OK;
}

void MediaPool_EraseNode(MediaPool* pool, MediaPoolNode* z) {
    HVMEDIA* media = z->media;
    MediaPoolNode* nil = pool->nil;
    MediaPoolIndex_Remove(pool, media);
    if (z->left != nil && z->right != nil) {
        // Two children: the in-order successor's entry moves into z, and the successor's node goes.
        MediaPoolNode* s = Minimum(pool, z->right);
        z->key = s->key;
        z->media = s->media;
        z->refCount = s->refCount;
        MediaPoolIndex_Put(pool, z->media, z);
        z = s;
    }
    MediaPoolNode* child = z->left != nil ? z->left : z->right;
    child->parent = z->parent;
    if (z->parent == nil)
        pool->root = child;
    else if (z == z->parent->left)
        z->parent->left = child;
    else
        z->parent->right = child;
    bool black = IsBlack(z);
    FreeNode(pool, z);
    if (black) DeleteRepair(pool, child);
    // The nil node's parent is scratch space of the repair; keep the sentinel's links pointing at itself.
    nil->parent = nil->left = nil->right = nil;
    --pool->count;
    ++g_changes;
    HVMEDIA::Release(media);
}

MediaPoolNode* MediaPool_FirstNode(const MediaPool* pool) {
    if (!pool || !pool->valid) return nullptr;
    return pool->root == pool->nil ? pool->nil : Minimum(pool, pool->root);
}

void MediaPoolNode_Next(MediaPoolNode** at) {
    if (!at || MediaPoolNode_IsNil(*at)) return;
    MediaPoolNode* n = *at;
    if (!MediaPoolNode_IsNil(n->right)) {
        n = n->right;
        while (!MediaPoolNode_IsNil(n->left)) n = n->left;
        *at = n;
        return;
    }
    MediaPoolNode* p = n->parent;
    while (!MediaPoolNode_IsNil(p) && n == p->right) {
        n = p;
        p = p->parent;
    }
    *at = p;
}

int MediaPool_GetNodeCount(const MediaPool* pool) {
    return pool && pool->valid ? pool->count : 0;
}

// Walks by index go on from the entry last handed out when nothing changed in between, so that a loop over
// every index stays linear.
namespace {
struct NodeCursor {
    const MediaPool* pool = nullptr;
    uint32_t changes = 0;
    int index = -1;
    MediaPoolNode* node = nullptr;
};
thread_local NodeCursor t_cursor;
} // namespace

MediaPoolNode* MediaPool_GetNode(const MediaPool* pool, int index) {
    if (!pool || !pool->valid || index < 0 || index >= pool->count) return nullptr;
    NodeCursor& c = t_cursor;
    MediaPoolNode* n;
    if (c.pool == pool && c.changes == g_changes && c.index >= 0 && c.index <= index) {
        n = c.node;
        for (int i = c.index; i < index; ++i) MediaPoolNode_Next(&n);
    } else {
        n = MediaPool_FirstNode(pool);
        for (int i = 0; i < index; ++i) MediaPoolNode_Next(&n);
    }
    if (MediaPoolNode_IsNil(n)) return nullptr;
    c = NodeCursor{pool, g_changes, index, n};
    return n;
}

int MediaPoolNode_GetRefCount(const MediaPoolNode* node) {
    return node ? node->refCount : -1;
}
