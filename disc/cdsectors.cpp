#include "disc/cdsectors.h"

#include "project/persist/marker.h"

#include "hvcore/hvlog.h"

namespace {

constexpr int64_t kSecond = 10000000;

} // namespace

int64_t CD_SnapToSector(int64_t time) {
    // Sector n starts at n * 10^7 / 75 rounded; the nearest n is found in integer arithmetic.
    __int128 scaled = static_cast<__int128>(time) * CD_SECTORS_PER_SECOND;
    __int128 half = kSecond / 2;
    __int128 sectors = scaled >= 0 ? (scaled + half) / kSecond : -((-scaled + half) / kSecond);
    __int128 back = sectors * kSecond;
    return static_cast<int64_t>(back >= 0 ? (back + CD_SECTORS_PER_SECOND / 2) / CD_SECTORS_PER_SECOND
                                          : -((-back + CD_SECTORS_PER_SECOND / 2) / CD_SECTORS_PER_SECOND));
}

int CD_AlignTrackMarkersToSectors(tHVLIST* list, int snap, int log) {
    if (!list || !list->cbItem || !snap) return 1;
    int result = 1;
    for (int i = 0; i < list->nItems; ++i) {
        // The list holds entry pointers; only the leading position and length are touched here.
        auto* entry = reinterpret_cast<_hvmarker**>(list->pItems)[i];
        if (!entry) continue;
        int64_t position = CD_SnapToSector(entry->position);
        int64_t length = entry->length ? CD_SnapToSector(entry->position + entry->length) - position : 0;
        if (position == entry->position && length == entry->length) continue;
        if (log)
            HvLog_Write(L"CD marker %d moved by %d time units to lie on a sector boundary", i + 1,
                        static_cast<int>(position - entry->position));
        entry->position = position;
        entry->length = length;
        result = 0;
    }
    return result;
}
