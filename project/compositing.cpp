#include "project/compositing.h"

#include "control/controlsurface.h"
#include "project/project.h"
#include "project/track.h"

#include <algorithm>
#include <vector>

namespace {

// The video tracks of a list, in list order.
std::vector<HVTRACK*> VideoTracks(tHVLIST* list) {
    std::vector<HVTRACK*> video;
    for (int i = 0; list && i < list->nItems; ++i) {
        HVTRACK* track = reinterpret_cast<HVTRACK**>(list->pItems)[i];
        if (track && track->mediaType == 3) video.push_back(track);
    }
    return video;
}

} // namespace

void TrackList_NormalizeCompositeLevels(tHVLIST* trackList) {
    std::vector<HVTRACK*> v = VideoTracks(trackList);
    if (v.empty()) return;
    const int32_t top = v[0]->compositeLevel;
    if (top >= 0) {
        for (HVTRACK* t : v) {
            if (t->compositeLevel < top) break;
            if (t->compositeLevel == top) t->compositeLevel = 0;
        }
    }
    for (size_t p = 0; p < v.size(); ++p) {
        if (v[p]->compositeLevel < 0) v[p]->compositeLevel = 0;
        if (p + 1 >= v.size()) break;
        const int32_t children = v[p + 1]->compositeLevel;
        if (children <= v[p]->compositeLevel) continue;
        const int32_t level = std::min(children, v[p]->compositeLevel + 1);
        for (size_t c = p + 1; c < v.size() && v[c]->compositeLevel >= children; ++c)
            if (v[c]->compositeLevel == children) v[c]->compositeLevel = level;
    }
}

void Project_UpdateCompositingFlags(HVPROJECT* project) {
    if (!project) return;
    std::vector<HVTRACK*> noLongerParents;
    {
        ProjectLockHold hold(project, 1);
        TrackList_NormalizeCompositeLevels(project->trackList);
        std::vector<HVTRACK*> v = VideoTracks(project->trackList);
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t& options = v[i]->typePart.videoOptions;
            const bool wasParent = (options & HVVIDEOOPT_COMPOSITEPARENT) != 0;
            options &= ~(HVVIDEOOPT_COMPOSITECHILD | HVVIDEOOPT_COMPOSITEPARENT);
            if (i + 1 < v.size() && v[i + 1]->compositeLevel > v[i]->compositeLevel)
                options |= HVVIDEOOPT_COMPOSITEPARENT;
            if (v[i]->compositeLevel > 0) options |= HVVIDEOOPT_COMPOSITECHILD;
            if (wasParent && !(options & HVVIDEOOPT_COMPOSITEPARENT)) noLongerParents.push_back(v[i]);
        }
        for (HVTRACK* track : noLongerParents)
            ControlSurface_NotifyChange(HVCS_TYPE_TRACK, HVCS_WHAT_TRACKCHANGE, 256, track, nullptr);
        CompositeState_Reset(&project->compositeState);
    }
}
