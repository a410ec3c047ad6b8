// The render slice build and planning: a snapshot of the compositing tree with a render record on every node,
// the output fade and effects, taken for one point in time under the project's shared lock; and the plan of
// one output frame as one slice, two field slices or the weighted sub-frames of motion blur and
// supersampling.
#pragma once
#include "video2/render/renderrecords.h"
#include "video2/render/slicebuild/recordfill.h"

struct HVPROJECT;
struct HvTemporalAcc;

// A selection restricting the tree to part of the project (a single event, a track and its nest); null: the
// whole project.
struct HvRenderSelection {
    int32_t kind;
    int32_t mode;
    struct HVTRACK* track;
    HvSourceDescription source;
};

// T(n): the start of frame n at rate r, round-half-even(n x 10,000,000 / r + 0.00001 - 0.499999985).
int64_t HvFrame_ToNanotime(int64_t frame, double rate);
// The frame (or sub-frame) number of a nanotime at rate r.
int64_t HvNanotime_ToFrame(int64_t time, double rate);

HRESULT HvRenderSlice_Build(HvRenderSlice* slice, HVPROJECT* project, const HvRenderDescription* description,
                            int64_t p0, int64_t p1, int32_t kind, int halfFrame, int tryDirect, int applyOutputLevel,
                            const HvRenderSelection* selection);
HRESULT HvRenderSlice_PlanFrame(HVPROJECT* project, const HvRenderDescription* description, int64_t frame,
                                tHVLIST* list, HvTemporalAcc* acc0, HvTemporalAcc* acc1, int tryDirect,
                                int applyOutputLevel, const HvRenderSelection* selection);
HRESULT HvRenderSlice_PlanFields(tHVLIST* list, HVPROJECT* project, const HvRenderDescription* description,
                                 int64_t frame, int tryDirect, int applyOutputLevel, const HvRenderSelection* selection,
                                 int fieldsSeparately, int32_t firstKind, int32_t secondKind);
int HvRenderSlice_SettleKinds(tHVLIST* list, int fieldsSeparately, int32_t firstKind, int32_t secondKind);
// Non-zero when the output's motion blur or supersampling is on at the time.
int HvRenderSlice_GetMotionBlur(HVPROJECT* project, const HvRenderDescription* description, int64_t time,
                                double* length, int32_t* supersamples);
// Removes the nodes that cannot show (hidden, empty or transparent); returns how many.
int HvRenderSlice_PruneInvisible(HvCompositingNode* node);
// Removes the layers below the first opaque full-frame layer of the root; returns how many.
int HvRenderSlice_PruneBelowOpaque(HvCompositingNode* root, SIZE outputSize);
