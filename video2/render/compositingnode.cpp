#include "video2/render/compositingnode.h"

#include "hvcore/hvmem.h"

#include <cstring>

HRESULT HvCompositingNode_Init(HvCompositingNode* node, int32_t trackId, uint32_t flags) {
    if (!node) return E_POINTER;
    std::memset(node, 0, sizeof(*node));
    node->trackId = trackId;
    node->flags = flags;
    node->group = -1;
    node->children = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    if (!node->children) return E_OUTOFMEMORY;
    const HRESULT hr = HvList_CreateExZ(node->children, sizeof(HvCompositingNode), -1, -1, 0x40000004, nullptr, 0,
                                        nullptr);
    if (FAILED(hr)) {
        HvMem_Free(node->children);
        node->children = nullptr;
    }
    return hr;
}

HRESULT HvCompositingNode_Copy(HvCompositingNode* destination, const HvCompositingNode* source) {
    if (!destination || !source) return E_POINTER;
    HRESULT hr = HvCompositingNode_Init(destination, source->trackId, source->flags);
    if (FAILED(hr)) return hr;
    destination->extraFlags = source->extraFlags;
    destination->group = source->group;
    for (int i = 0; i < HvCompositingNode_ChildCount(source); ++i) {
        HvCompositingNode child;
        const HRESULT copied = HvCompositingNode_Copy(&child, HvCompositingNode_Child(source, i));
        if (FAILED(copied)) {
            HvCompositingNode_Destroy(&child, nullptr);
            return copied;
        }
        hr = HvList_InsertList(destination->children, -1, &child, 1);
        if (FAILED(hr)) {
            HvCompositingNode_Destroy(&child, nullptr);
            return hr;
        }
    }
    return hr;
}

HRESULT HvCompositingNode_Append(HvCompositingNode* holder, const HvCompositingNode* node) {
    if (!holder || !holder->children || !node) return E_POINTER;
    return HvList_InsertList(holder->children, -1, node, 1);
}

void HvCompositingNode_Destroy(HvCompositingNode* node, PFNHVRECORDRELEASE release) {
    if (!node || !node->children) return;
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i)
        HvCompositingNode_Destroy(HvCompositingNode_Child(node, i), release);
    if (release && node->record) release(node->record);
    node->record = nullptr;
    HvList_Destroy(node->children);
    HvMem_Free(node->children);
    node->children = nullptr;
}

int HvCompositingNode_Walk(HvCompositingNode* node, PFNHVNODECALLBACK callback, void* context, intptr_t value,
                           int skipSelf, uint32_t* counter) {
    if (!node) return 0;
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i) {
        const int r = HvCompositingNode_Walk(HvCompositingNode_Child(node, i), callback, context, value, 0, counter);
        if (r) return r;
    }
    if (!skipSelf) {
        if (counter) node->visit = (*counter)++;
        if (callback) callback(node, context, value);
    }
    return 0;
}

HvCompositingNode* HvCompositingNode_Find(HvCompositingNode* node, PFNHVNODEPREDICATE predicate, intptr_t a,
                                          intptr_t b) {
    if (!node || !predicate) return nullptr;
    if (predicate(node, a, b)) return node;
    for (int i = 0; i < HvCompositingNode_ChildCount(node); ++i)
        if (HvCompositingNode* found = HvCompositingNode_Find(HvCompositingNode_Child(node, i), predicate, a, b))
            return found;
    return nullptr;
}

int HvCompositingNode_CountDescendants(const HvCompositingNode* holder) {
    const int n = HvCompositingNode_ChildCount(holder);
    int total = n;
    for (int i = 0; i < n; ++i) total += HvCompositingNode_CountDescendants(HvCompositingNode_Child(holder, i));
    return total;
}

int HvCompositingNode_Is3D(const HvCompositingNode* node) {
    if (!node) return 0;
    if (node->flags & (HVNODE_F_PARENT2D | HVNODE_F_PARENT3D)) return (node->flags & HVNODE_F_PARENT3D) ? 1 : 0;
    return (node->flags & HVNODE_F_LAYER3D) ? 1 : 0;
}
