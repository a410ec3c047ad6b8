// Compositing tree nodes: video tracks nested under parent tracks and grouped into 3D groups, as a tree of
// nodes held by value in the core library's lists. The project keeps one tree; every render slice takes a
// deep copy and hangs a track render record on each copied node.
#pragma once
#include "hvcore/hvlist.h"

#include <stdint.h>

struct HvTrackRenderRecord;

// Node flags.
enum : uint32_t {
    HVNODE_F_PARENT2D = 0x1,
    HVNODE_F_PARENT3D = 0x2,
    HVNODE_F_LAYER2D = 0x4,
    HVNODE_F_LAYER3D = 0x8, // a track in compositing mode 12
};
// Extra flags.
enum : uint32_t {
    HVNODE_X_OWNSGROUP_LAYER = 0x1,  // the node's layer closes its 3D group
    HVNODE_X_OWNSGROUP_PARENT = 0x2, // the node's parent composite closes its 3D group
    HVNODE_X_PARENT = 0x4,           // a parent even without children (pruning removed them)
};

struct HvCompositingNode {
    tHVLIST* children; // HvCompositingNode items; entry 0 is the topmost layer
    int32_t trackId;   // -1 for the root
    HvTrackRenderRecord* record; // only in a slice's copy
    uint32_t flags;
    int32_t group; // 3D group number, -1 when none
    uint32_t visit;
    uint32_t extraFlags;
};
static_assert(sizeof(HvCompositingNode) == 40, "compositing nodes are 40 bytes");

typedef void (*PFNHVNODECALLBACK)(HvCompositingNode* node, void* context, intptr_t value);
typedef int (*PFNHVNODEPREDICATE)(HvCompositingNode* node, intptr_t a, intptr_t b);
typedef void (*PFNHVRECORDRELEASE)(HvTrackRenderRecord* record);

HRESULT HvCompositingNode_Init(HvCompositingNode* node, int32_t trackId, uint32_t flags);
// Deep copy of everything but the records (left null).
HRESULT HvCompositingNode_Copy(HvCompositingNode* destination, const HvCompositingNode* source);
// Appends a copy of the node (the copy shares the node's child list) to the holder's children.
HRESULT HvCompositingNode_Append(HvCompositingNode* holder, const HvCompositingNode* node);
// Destroys the children from the last to the first, then releases the node's record through the callback.
void HvCompositingNode_Destroy(HvCompositingNode* node, PFNHVRECORDRELEASE release);
// Post-order walk: children from the last entry to the first, then the node itself (unless skipSelf),
// numbered from the counter when one is given. A child's non-zero result ends the walk. Returns 0.
int HvCompositingNode_Walk(HvCompositingNode* node, PFNHVNODECALLBACK callback, void* context, intptr_t value,
                           int skipSelf, uint32_t* counter);
// The first node in pre-order for which the predicate is not 0.
HvCompositingNode* HvCompositingNode_Find(HvCompositingNode* node, PFNHVNODEPREDICATE predicate, intptr_t a,
                                          intptr_t b);
int HvCompositingNode_CountDescendants(const HvCompositingNode* holder);
int HvCompositingNode_Is3D(const HvCompositingNode* node);

inline int HvCompositingNode_ChildCount(const HvCompositingNode* node) {
    return node && node->children ? node->children->nItems : 0;
}
inline HvCompositingNode* HvCompositingNode_Child(const HvCompositingNode* node, int i) {
    return reinterpret_cast<HvCompositingNode*>(node->children->pItems) + i;
}
