// The compositing tree of a project's video tracks: each video track has a compositing level (0 at the top,
// one more for each nesting step), and the tracks one level below a parent are its children. The renderer
// copies this tree into every render slice; parents are marked and 3D groups numbered here.
#pragma once
#include "video2/render/compositingnode.h"

#include <windows.h>

struct HVPROJECT;
struct HVTRACK;

// A scope naming a track and a kind (Part of a render request): kinds 1, 7 and 8 the track alone; 6 the first
// track; 2 and 11 with mode 3 the track, with mode 4 the track and its nested tracks; 9 likewise up to the
// first shallower track; any other kind every track.
struct CompositeTreeScope {
    int32_t kind;
    int32_t mode;
    HVTRACK* track;
};

// Builds the tree into the root (initialised first with id -1). A failure leaves the root zeroed.
HRESULT CompositeTree_Build(HvCompositingNode* root, HVPROJECT* project, const CompositeTreeScope* scope);
HRESULT CompositeTree_Rebuild(HvCompositingNode* root, HVPROJECT* project);
// Marks parents and renumbers the 3D groups of an existing tree.
HRESULT CompositeTree_Remark(HvCompositingNode* root, HVPROJECT* project);
