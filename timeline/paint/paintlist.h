// The track paint list: before the track area is painted, the visible tracks and events become a flat list
// of items with their rectangles, visible time ranges and flag words; the painter walks it layer by layer.
#pragma once
#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct HVTRACK;
struct HVEVENT;

// Item flags.
enum : uint32_t {
    TPI_TRACKROW = 0x1,
    TPI_TRANSITION = 0x2,
    TPI_LOCKED = 0x10,
    TPI_DIMMED = 0x20,
    TPI_DRAWCONTENT = 0x80,
    TPI_SELECTED = 0x200,
    TPI_INTIMESEL = 0x400,
    TPI_PARTTIMESEL = 0x800,
    TPI_CUTLEFT = 0x4000,
    TPI_CUTRIGHT = 0x8000,
    TPI_HASSTART = 0x10000,
    TPI_HASEND = 0x20000,
    TPI_STARTOFFFRAME = 0x2000000,
    TPI_ENDOFFFRAME = 0x4000000,
    TPI_OFFLINE = 0x8000000,
    TPI_HOT = 0x80000000,
};

struct TrackPaintItem {
    void* object; // HVTRACK* for track rows, HVEVENT* for event items
    void* takeInfo;
    int64_t leftCut;
    int64_t start;
    int64_t length;
    RECT rect;
    int32_t band;
    int32_t colorIndex;
    int32_t highlightLeft, highlightRight;
    int32_t groupLink;
    void* displayInfo;
    void* segment;
    uint32_t flags;
    void (*drawContent)(HDC dc, const RECT* clip, const TrackPaintItem* item, const struct TrackPaintList* list);
};

struct TrackPaintList {
    HDC dc;
    void* drawDib;
    HPEN pens[4];
    int32_t rowsBottom;
    int32_t waveformFullScale;
    double timePerPixel;
    int32_t viewOption;
    int64_t visibleStart, visibleLength;
    int32_t areaWidth;
    int32_t areaLeft, areaTop;
    int64_t cursor;
    uint32_t flags; // 1 audio row present, 2 video row present, 0x200 frames skipped
    int32_t itemCount;
    int32_t capacity;
    int64_t selectionStart, selectionLength;
    TrackPaintItem items[1];
};

// Builds the list for a paint of the clip rectangle; the previous list is reused or freed. Null without a
// project or memory.
TrackPaintList* TrackView_BuildPaintList(CHvTrackView* view, HDC dc, const RECT* paintRect,
                                         TrackPaintList* previous);
// Frees a list.
void TrackPaintList_Free(TrackPaintList* list);
// Conversions that read only the list's header, for content routines without the view.
int TrackPaintList_TimeToX(const TrackPaintList* list, int64_t t);
int64_t TrackPaintList_XToTime(const TrackPaintList* list, int x);
