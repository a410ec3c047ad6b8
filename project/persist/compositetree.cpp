#include "project/persist/compositetree.h"

#include "project/projectaccess.h"
#include "project/track.h"

#include <cstring>

namespace {

int TrackModeOf(HVPROJECT* project, int32_t trackId) {
    const int n = Project_GetTrackCount(project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(project, i);
        if (t && t->id == trackId) return t->typePart.compositor.mode;
    }
    return 4;
}

HVTRACK* NextVideoTrack(HVPROJECT* project, int end, int start, int* next) {
    for (int i = start; i < end; ++i) {
        HVTRACK* t = Project_GetTrack(project, i);
        if (t && t->mediaType == 3) {
            *next = i + 1;
            return t;
        }
    }
    *next = start;
    return nullptr;
}

// 0 go on at this level, 1 the level ended, negative an error.
HRESULT AddTracks(HvCompositingNode* node, int level, HVPROJECT* project, int* index, int end) {
    for (;;) {
        int next = *index;
        HVTRACK* t = NextVideoTrack(project, end, *index, &next);
        if (!t) return 1;
        if (t->compositeLevel < level) return 1;
        // A track deeper than a node without children has no parent to go into: it joins this level.
        if (t->compositeLevel == level || HvCompositingNode_ChildCount(node) == 0) {
            HvCompositingNode child;
            HRESULT hr = HvCompositingNode_Init(&child, t->id,
                                                t->typePart.compositor.mode == 12 ? HVNODE_F_LAYER3D : HVNODE_F_LAYER2D);
            if (SUCCEEDED(hr)) hr = HvCompositingNode_Append(node, &child);
            if (FAILED(hr)) {
                HvCompositingNode_Destroy(&child, nullptr);
                return hr;
            }
            *index = next;
            continue;
        }
        HvCompositingNode* last = HvCompositingNode_Child(node, HvCompositingNode_ChildCount(node) - 1);
        const HRESULT hr = AddTracks(last, t->compositeLevel, project, index, end);
        if (FAILED(hr)) return hr;
    }
}

void MarkParent(HvCompositingNode* node, HVPROJECT* project) {
    for (int i = 0; i < HvCompositingNode_ChildCount(node); ++i) MarkParent(HvCompositingNode_Child(node, i), project);
    node->flags &= ~uint32_t(HVNODE_F_PARENT2D | HVNODE_F_PARENT3D);
    if (node->trackId != -1 && (HvCompositingNode_ChildCount(node) > 0 || (node->extraFlags & HVNODE_X_PARENT)))
        node->flags |= TrackModeOf(project, node->trackId) == 12 ? HVNODE_F_PARENT3D : HVNODE_F_PARENT2D;
}

void NumberGroups(HvCompositingNode* node, int32_t* counter) {
    const bool parent3D = (node->flags & HVNODE_F_PARENT3D) != 0;
    const bool track3D = (node->flags & HVNODE_F_LAYER3D) != 0;
    if ((node->flags & HVNODE_F_PARENT2D) && track3D) {
        node->group = ++*counter;
        node->extraFlags = (node->extraFlags & ~uint32_t(HVNODE_X_OWNSGROUP_PARENT)) | HVNODE_X_OWNSGROUP_LAYER;
    }
    (void)parent3D;
    uint32_t previous = node->flags & (HVNODE_F_LAYER2D | HVNODE_F_LAYER3D);
    int32_t current = node->group;
    bool firstFlat = true;
    for (int i = 0; i < HvCompositingNode_ChildCount(node); ++i) {
        HvCompositingNode* child = HvCompositingNode_Child(node, i);
        child->extraFlags &= ~uint32_t(HVNODE_X_OWNSGROUP_LAYER | HVNODE_X_OWNSGROUP_PARENT);
        child->group = -1;
        const bool isParent = HvCompositingNode_ChildCount(child) > 0 || (child->extraFlags & HVNODE_X_PARENT);
        const uint32_t kind = isParent ? (child->flags & (HVNODE_F_PARENT2D | HVNODE_F_PARENT3D))
                                       : (child->flags & (HVNODE_F_LAYER2D | HVNODE_F_LAYER3D));
        const bool is3D = (kind & (HVNODE_F_PARENT3D | HVNODE_F_LAYER3D)) != 0;
        const bool prev3D = (previous & (HVNODE_F_PARENT3D | HVNODE_F_LAYER3D)) != 0;
        if (is3D && !prev3D) {
            current = ++*counter;
            child->extraFlags |= (kind & HVNODE_F_PARENT3D) ? HVNODE_X_OWNSGROUP_PARENT : HVNODE_X_OWNSGROUP_LAYER;
        }
        if (is3D) {
            child->group = current;
        } else if (track3D && firstFlat) {
            child->group = node->group;
            firstFlat = false;
        }
        NumberGroups(child, counter);
        previous = kind;
    }
}

} // namespace

HRESULT CompositeTree_Remark(HvCompositingNode* root, HVPROJECT* project) {
    if (!root || !project) return E_POINTER;
    MarkParent(root, project);
    int32_t counter = root->group;
    NumberGroups(root, &counter);
    return S_OK;
}

HRESULT CompositeTree_Build(HvCompositingNode* root, HVPROJECT* project, const CompositeTreeScope* scope) {
    if (!root || !project) return E_POINTER;
    HRESULT hr = HvCompositingNode_Init(root, -1, 0);
    if (FAILED(hr)) return hr;
    int first = 0, end = Project_GetTrackCount(project);
    int baseLevel = 0;
    if (scope && scope->track) {
        int at = -1;
        for (int i = 0; i < end; ++i)
            if (Project_GetTrack(project, i) == scope->track) at = i;
        const int kind = scope->kind;
        if (at >= 0 && (kind == 1 || kind == 7 || kind == 8 || ((kind == 2 || kind == 11 || kind == 9) && scope->mode == 3))) {
            first = at, end = at + 1, baseLevel = scope->track->compositeLevel;
        } else if (at >= 0 && (kind == 2 || kind == 11 || kind == 9) && scope->mode == 4) {
            first = at, baseLevel = scope->track->compositeLevel;
            int stop = at + 1;
            while (stop < end) {
                HVTRACK* t = Project_GetTrack(project, stop);
                if (t && t->mediaType == 3 && t->compositeLevel <= baseLevel) break;
                ++stop;
            }
            end = stop;
        }
    } else if (scope && scope->kind == 6) {
        int next = 0;
        if (NextVideoTrack(project, end, 0, &next)) first = next - 1, end = next;
    }
    int index = first;
    hr = AddTracks(root, baseLevel, project, &index, end);
    if (FAILED(hr)) {
        HvCompositingNode_Destroy(root, nullptr);
        std::memset(root, 0, sizeof(*root));
        return hr;
    }
    return CompositeTree_Remark(root, project);
}

HRESULT CompositeTree_Rebuild(HvCompositingNode* root, HVPROJECT* project) {
    HvCompositingNode_Destroy(root, nullptr);
    return CompositeTree_Build(root, project, nullptr);
}
