#include "video2/render/slicebuild/slicebuild.h"

#include "audio/automation.h"
#include "hvcore/hvcamera.h"
#include "project/persist/compositetree.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "project/videoformat.h"
#include "video2/render/teardown.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kAlmostHalf = 0.499999985;

struct BuildWalk {
    HVPROJECT* project;
    const HvRenderDescription* description;
    const HvRenderSelection* selection;
    int64_t times[2][2]; // (shifted, unshifted) of t0 and of t1
    int32_t kind;
    int applyOutputLevel;
};

bool SelectsSource(const HvRenderSelection* s) {
    return s && (s->kind == 1 || s->kind == 6 || s->kind == 7 || s->kind == 8);
}

void FillRecord(HvCompositingNode* node, void* context, intptr_t) {
    auto* w = static_cast<BuildWalk*>(context);
    HvTrackRenderRecord* r = HvTrackRenderRecord_Alloc();
    if (!r) return;
    node->record = r;
    if (node->trackId == -1) {
        r->finalFlags |= 1;
        return;
    }
    HVTRACK* track = Project_FindTrackById(w->project, node->trackId);
    if (!track) {
        HvTrackRenderRecord_Destroy(r);
        node->record = nullptr;
        return;
    }
    const int64_t* times = w->times[0];
    if (!SelectsSource(w->selection)) {
        const float mute = track->automation ? track->automation->GetParamValueAt(19, 0, w->times[1][0]) : 0.0f;
        if ((track->flags & HVTRACK_F_MUTE) || mute != 0.0f) {
            r->flags |= HVTRK_F_HIDDEN;
            return;
        }
    }
    const double rate = w->description->frame.frameRate;
    if (SelectsSource(w->selection))
        HvTrackRenderRecord_FillForSource(r, w->project, w->selection->source.event, w->description, times[0],
                                          times[1], rate, w->kind, 0, &w->selection->source);
    else
        HvTrackRenderRecord_Fill(r, w->project, track, w->description, times[0], w->times[1][0],
                                 -Project_GetRulerOffset(w->project), rate, w->kind,
                                 w->selection ? &w->selection->source : nullptr, 0, &r->needsUpdate);
    if (HvCompositingNode_ChildCount(node) > 0) r->flags |= HVTRK_F_PARENT;
}

bool RecordInvisible(const HvTrackRenderRecord* r) {
    if (!r) return true;
    const int mode = r->layer.mode;
    if (r->fx2Count > 0 || !(mode == 0 || mode == 1 || mode == 2 || mode == 4 || mode == 12)) return false;
    const float coverage = r->fadeAmount > 0 ? r->fadeAmount * r->fadeColour[3] : 0.0f;
    return (r->eventCount == 0 && coverage == 0) || r->layer.opacity == 0;
}

bool EntriesTransparent(const HvEffectEntry* e, int32_t n) {
    for (int i = 0; e && i < n; ++i)
        if (e[i].caps & 0x1) return true;
    return false;
}

double EventOpacity(const HvEventRenderRecord& e, int which) {
    if (e.flags & HVEVT_F_NOSOURCE) return 0;
    if (e.alphaType != 0 && e.alphaType != -1 && e.alphaMode != 1) return 0;
    if (EntriesTransparent(e.fx1, e.fx1Count) || EntriesTransparent(e.fx2, e.fx2Count) ||
        EntriesTransparent(e.mediaFx, e.mediaFxCount) || e.mask)
        return 0;
    return double(e.fade[which]);
}

// The event's placement mapped through the layer block must strictly contain the output inset by 0.02 pixel.
bool CoversOutput(const HvEventRenderRecord& e, const HvCompositingBlock& b, SIZE out) {
    if (b.flags & HVBLOCK_F_QUAD) return false;
    if (e.flags & HVEVT_F_QUAD) return false;
    const double w = out.cx, h = out.cy;
    auto mapX = [&](double x) { return x / w * (b.rect.right - b.rect.left) / 16384.0 + b.rect.left / 16384.0; };
    auto mapY = [&](double y) { return y / h * (b.rect.bottom - b.rect.top) / 16384.0 + b.rect.top / 16384.0; };
    const double l = mapX(e.dest.left / 16384.0), r = mapX(e.dest.right / 16384.0);
    const double t = mapY(e.dest.top / 16384.0), bo = mapY(e.dest.bottom / 16384.0);
    return l < 0.02 && t < 0.02 && r > w - 0.02 && bo > h - 0.02;
}

bool NodeOpaque(const HvCompositingNode* node, SIZE out) {
    const HvTrackRenderRecord* r = node->record;
    if (!r || (node->flags & (HVNODE_F_PARENT3D | HVNODE_F_LAYER3D))) return false;
    const bool parent = HvCompositingNode_ChildCount(node) > 0 || (node->extraFlags & HVNODE_X_PARENT);
    double sum = 0;
    if (r->transition) {
        if (r->transition->caps & 0x1) return false;
        for (int i = 0; i < r->eventCount && i < 2; ++i)
            if (EventOpacity(r->events[i], 1) < 0.99999) return false;
    } else {
        for (int i = 0; i < r->eventCount && i < 2; ++i) sum += EventOpacity(r->events[i], 0);
        if (sum < 0.99999) return false;
    }
    if (r->eventCount == 0) return false;
    if (!(r->layer.mode == 0 || r->layer.mode == 4)) return false;
    if (parent && !(r->parent.mode == 0 || r->parent.mode == 4)) return false;
    if (double(r->layer.opacity) < 0.99999) return false;
    if (EntriesTransparent(r->fx, r->fxCount) || (parent && EntriesTransparent(r->fx2, r->fx2Count))) return false;
    for (int i = 0; i < r->eventCount && i < 2; ++i)
        if (!CoversOutput(r->events[i], r->layer, out)) return false;
    return true;
}

void CountTimeVarying(HvCompositingNode* node, void* context, intptr_t) {
    auto* count = static_cast<int32_t*>(context);
    if (node->record && node->record->needsUpdate) ++*count;
}

} // namespace

int64_t HvFrame_ToNanotime(int64_t frame, double rate) {
    return int64_t(std::nearbyint(double(frame) * 10000000.0 / rate + 0.00001 - kAlmostHalf));
}

int64_t HvNanotime_ToFrame(int64_t time, double rate) {
    return int64_t(std::nearbyint(double(time) * 0.0000001 * rate + 0.00001 - kAlmostHalf));
}

int HvRenderSlice_PruneInvisible(HvCompositingNode* node) {
    node->extraFlags &= ~uint32_t(HVNODE_X_PARENT);
    int removed = 0;
    bool belowIs3D = false;
    for (int i = HvCompositingNode_ChildCount(node) - 1; i >= 0; --i) {
        HvCompositingNode* child = HvCompositingNode_Child(node, i);
        removed += HvRenderSlice_PruneInvisible(child);
        const bool hidden = child->record && (child->record->flags & HVTRK_F_HIDDEN);
        const bool candidate = hidden || (HvCompositingNode_ChildCount(child) == 0 &&
                                          !(child->extraFlags & HVNODE_X_PARENT) && RecordInvisible(child->record));
        const bool aboveIs3D = i > 0 && HvCompositingNode_Is3D(HvCompositingNode_Child(node, i - 1));
        if (candidate && !(!HvCompositingNode_Is3D(child) && belowIs3D && aboveIs3D)) {
            removed += 1 + HvCompositingNode_CountDescendants(child);
            HvCompositingNode_Destroy(child, HvTrackRenderRecord_Destroy);
            HvList_DeleteList(node->children, i, 1, 0);
            node->extraFlags |= HVNODE_X_PARENT;
            continue;
        }
        belowIs3D = HvCompositingNode_Is3D(child) != 0;
    }
    return removed;
}

int HvRenderSlice_PruneBelowOpaque(HvCompositingNode* root, SIZE out) {
    const int n = HvCompositingNode_ChildCount(root);
    for (int i = 0; i + 1 < n; ++i) {
        if (!NodeOpaque(HvCompositingNode_Child(root, i), out)) continue;
        int removed = 0;
        for (int j = n - 1; j > i; --j) {
            HvCompositingNode* child = HvCompositingNode_Child(root, j);
            removed += 1 + HvCompositingNode_CountDescendants(child);
            HvCompositingNode_Destroy(child, HvTrackRenderRecord_Destroy);
        }
        HvList_DeleteList(root->children, i + 1, n - i - 1, 0);
        return removed;
    }
    return 0;
}

HRESULT HvRenderSlice_Build(HvRenderSlice* slice, HVPROJECT* project, const HvRenderDescription* d, int64_t p0,
                            int64_t p1, int32_t kind, int halfFrame, int tryDirect, int applyOutputLevel,
                            const HvRenderSelection* selection) {
    std::memset(slice, 0, sizeof(*slice));
    if (!project || !d || !(d->frame.frameRate > 0)) return E_INVALIDARG;
    const double r = d->frame.frameRate;
    BuildWalk w{project, d, selection, {}, kind, applyOutputLevel};
    const int64_t t0 = HvFrame_ToNanotime(p0, r), t1 = HvFrame_ToNanotime(p1, r);
    const int64_t shift = halfFrame ? int64_t(5000000.0 / r) : 0;
    w.times[0][0] = t0 + shift, w.times[0][1] = t0;
    w.times[1][0] = t1 + shift, w.times[1][1] = t1;
    ProjectLockHold hold(project, 0);
    const bool rotated = d->rotation == 1 || d->rotation == 3;
    slice->outputSize = SIZE{rotated ? d->height : d->width, rotated ? d->width : d->height};
    slice->pixelType = d->pixelType;
    slice->quality = d->quality;
    slice->deinterlaceMethod = d->deinterlaceMethod;
    slice->fieldOrder = d->frame.fieldOrder;
    slice->motionBlurType = d->motionBlurType;
    slice->rotation = d->rotation;
    slice->stereoMode = d->stereoMode;
    std::memcpy(slice->stereoParams, d->stereoParams, sizeof(slice->stereoParams));
    std::memcpy(slice->stereo15, d->stereo15, sizeof(slice->stereo15));
    slice->kind = kind;
    slice->time = w.times[0][0];
    (void)tryDirect; // prerendered segments decode directly once the project keeps them as media
    // Output level: the camera, the output effects and the output fade.
    tCAMERASETTINGS camera{};
    Project_GetCameraSettings(project, &camera);
    std::memcpy(slice->camera, &camera, std::min(sizeof(camera), sizeof(slice->camera)));
    slice->frameNumber = HvNanotime_ToFrame(w.times[0][0], r);
    int32_t outputPending = 0;
    if (!(d->options & HVRENDER_OPT_NOVIDEOBUS)) {
        if (applyOutputLevel)
            slice->outputFxCount = HvEffectEntries_Build(&slice->outputFx, &outputPending,
                                                         Project_GetVideoOutputFx(project), w.times[0][0], 0,
                                                         Project_GetLength(project), 0, 0, 0, 0, 0);
        if (CAutomationInterface* bus = project->videoBusAutomation) {
            const float v = bus->GetParamValueAt(23, 0, w.times[0][0]);
            const int index = Project_GetVideoFormatIndex(project, 0);
            float bgra[4] = {0, 0, 0, 1};
            Project_GetVideoFormatColor(project, index, v >= 0 ? 3 : 4, bgra);
            slice->fadeAmount = std::fabs(v);
            slice->fadeColour[0] = bgra[2] * bgra[3];
            slice->fadeColour[1] = bgra[1] * bgra[3];
            slice->fadeColour[2] = bgra[0] * bgra[3];
            slice->fadeColour[3] = bgra[3];
        }
    }
    CompositeTreeScope scope{};
    if (selection) scope = CompositeTreeScope{selection->kind, selection->mode, selection->track};
    HRESULT hr = CompositeTree_Build(&slice->root, project, selection ? &scope : nullptr);
    if (FAILED(hr)) return hr;
    HvCompositingNode_Walk(&slice->root, FillRecord, &w, 0, 0, nullptr);
    int removed = HvRenderSlice_PruneInvisible(&slice->root);
    removed += HvRenderSlice_PruneBelowOpaque(&slice->root, slice->outputSize);
    if (removed > 0) {
        hr = CompositeTree_Remark(&slice->root, project);
        if (FAILED(hr)) return hr;
    }
    int32_t varying = 0;
    uint32_t counter = 0;
    HvCompositingNode_Walk(&slice->root, CountTimeVarying, &varying, 0, 0, &counter);
    slice->timeVarying = varying + (outputPending ? 1 : 0);
    return S_OK;
}
