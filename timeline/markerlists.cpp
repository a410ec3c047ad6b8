#include "timeline/markerlists.h"

#include "timeline/trackview.h"

#include "hvcore/hvmem.h"
#include "project/persist/marker.h"

#include <algorithm>
#include <climits>

namespace {

int ComparePositions(void*, const void* a, const void* b) {
    const int64_t x = (*static_cast<_hvmarker* const*>(a))->position;
    const int64_t y = (*static_cast<_hvmarker* const*>(b))->position;
    return x < y ? -1 : x > y ? 1 : 0;
}

bool IsRegion(const _hvmarker* m) {
    return (m->flags & HVMARKER_FLAG_REGION) != 0;
}

// Calls the sink once before the first change of a ripple.
struct ChangeGate {
    const MarkerRippleSink* sink;
    bool changed = false;
    void Before() {
        if (!changed && sink && sink->beforeChange) sink->beforeChange(sink->context);
        changed = true;
    }
};

} // namespace

void MarkerList_Sort(tHVLIST* list) {
    if (list && list->cbItem && list->nItems > 1) HvList_HeapSort(list, ComparePositions, nullptr);
}

HRESULT MarkerList_DeleteMarkerAt(tHVLIST* list, int index, _hvmarker* marker, int withIndexes, int bar) {
    if (!list || !list->cbItem || index < 0 || index >= list->nItems) return E_INVALIDARG;
    if (!marker) marker = MarkerList_Get(list, index);
    if (!marker || MarkerList_Get(list, index) != marker) return E_INVALIDARG;
    if (withIndexes && IsRegion(marker)) {
        const int64_t end = marker->position + marker->length;
        while (index + 1 < list->nItems) {
            _hvmarker* next = MarkerList_Get(list, index + 1);
            if (!next || IsRegion(next) || next->position > end) break;
            HvList_DeleteList(list, index + 1, 1, 0);
            Marker_Free(next);
        }
    }
    // Markers carrying a command (extra data) belong to the command bar; other bars never delete them.
    if (marker->data && bar != MARKERBAR_COMMANDS) return S_FALSE;
    HvList_DeleteList(list, index, 1, 0);
    Marker_Free(marker);
    return S_OK;
}

bool MarkerList_RippleRange(tHVLIST* list, int bar, bool insert, int64_t a, int64_t b, const MarkerRippleSink* sink) {
    if (!list || !list->cbItem || b <= 0) return false;
    ChangeGate gate{sink};
    const int64_t c = a + b;
    for (int i = list->nItems - 1; i >= 0; --i) {
        _hvmarker* m = MarkerList_Get(list, i);
        if (!m) continue;
        const int64_t pos = m->position, end = pos + m->length;
        if (insert) {
            if (IsRegion(m)) {
                const bool before = bar == MARKERBAR_CD ? end <= a : (end < a || (end == a && m->length > 0));
                const bool after = bar == MARKERBAR_CD ? pos >= a : pos > a;
                if (before) continue;
                gate.Before();
                if (after)
                    m->position += b;
                else
                    m->length += b;
            } else if (pos > a) {
                gate.Before();
                m->position += b;
            }
            continue;
        }
        bool remove = false;
        if (IsRegion(m)) {
            if (end <= a) continue;
            gate.Before();
            if (pos >= c) {
                m->position -= b;
            } else if (pos < a) {
                m->length = end >= c ? m->length - b : a - pos;
            } else if (end >= c) {
                m->position = a;
                m->length = end - b - a;
            } else {
                remove = true;
            }
        } else {
            if (pos <= a) continue;
            gate.Before();
            if (pos >= c)
                m->position -= b;
            else
                remove = true;
        }
        if (remove) MarkerList_DeleteMarkerAt(list, i, m, 0, bar);
    }
    return gate.changed;
}

bool MarkerList_RippleShift(tHVLIST* list, int bar, int64_t a, int64_t step, bool centerMethod,
                            const MarkerRippleSink* sink) {
    if (!list || !list->cbItem || step == 0) return false;
    ChangeGate gate{sink};
    if (centerMethod) {
        for (int i = 0; i < list->nItems; ++i) {
            _hvmarker* m = MarkerList_Get(list, i);
            if (!m) continue;
            if (m->position >= a) {
                gate.Before();
                const int64_t moved = m->position + step;
                if (moved < 0 && IsRegion(m)) m->length = std::max<int64_t>(0, m->length + moved);
                m->position = std::max<int64_t>(0, moved);
            } else if (IsRegion(m) && m->position + m->length >= a) {
                gate.Before();
                m->length = std::max<int64_t>(0, m->length + step);
            }
        }
        return gate.changed;
    }
    int64_t last = INT64_MIN;
    bool keptOutOfOrder = false;
    for (int i = 0; i < list->nItems; ++i) {
        _hvmarker* m = MarkerList_Get(list, i);
        if (!m || m->position < a) continue;
        gate.Before();
        const int64_t moved = m->position + step;
        if (moved > last) {
            m->position = std::max<int64_t>(0, moved);
            last = m->position;
        } else if (MarkerList_DeleteMarkerAt(list, i, m, 0, bar) == S_OK) {
            --i;
        } else {
            // A command kept by a bar that may not delete it stays where it was.
            keptOutOfOrder = true;
        }
    }
    if (keptOutOfOrder) MarkerList_Sort(list);
    return gate.changed;
}

void TrackView_FreeMarkerLists(CHvTrackView* view) {
    if (!view || !view->markerList) return;
    if (!view->markerListBorrowed) {
        _hvmarker::MarkerListDeleteAll(view->markerList);
        HvList_Destroy(view->markerList);
        HvMem_Free(view->markerList);
    }
    view->markerList = nullptr;
    view->markerListBorrowed = 0;
}
