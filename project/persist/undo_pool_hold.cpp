#include "project/persist/undo_pool_hold.h"

#include "media/mpool/mediapool.h"
#include "project/project.h"

UndoPoolHold::UndoPoolHold(HVPROJECT* project) : project_(project) {
    MediaPool* pool = project ? &project->mediaPool : nullptr;
    if (!pool || !pool->valid) return;
    const int count = MediaPool_GetNodeCount(pool);
    held_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        MediaPoolNode* node = MediaPool_GetNode(pool, i);
        if (!node || !node->media) continue;
        held_.push_back({node->media, node->refCount > 0 ? 1 : 0});
        ++node->refCount;
    }
}

UndoPoolHold::~UndoPoolHold() {
    if (held_.empty()) return;
    MediaPool* pool = &project_->mediaPool;
    for (const Held& held : held_) {
        // The node may have gone (the step removed the media) or be another one of the same path.
        for (int i = 0; i < MediaPool_GetNodeCount(pool); ++i) {
            MediaPoolNode* node = MediaPool_GetNode(pool, i);
            if (!node || node->media != held.media) continue;
            if (node->refCount > 0) --node->refCount;
            if (node->refCount == 0 && held.usedBefore) {
                // Its last user went during the step. The media's own use count went with that user.
                wchar_t path[sizeof(HVMEDIA::path) / sizeof(wchar_t)];
                lstrcpynW(path, held.media->path, static_cast<int>(std::size(path)));
                MediaPool_RemoveByPath(pool, path);
            }
            break;
        }
    }
}
