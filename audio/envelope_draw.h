// Envelopes drawn over their owners in the timeline and hit-tested there: the set's mapping between points
// and pixels (the view rectangle, start and span it was last drawn with), the curves and point handles, and
// which point or line a pixel hits. UI thread only; the working list is read without the lock.
#pragma once
#include "audio/envelope.h"

#include <windows.h>

// Hit kinds of HvEnvelopeSet_HitEnvelope and HvEnvelopeSet_HitTest.
enum : int {
    HVENVHIT_NONE = 0,
    HVENVHIT_POINT = 1,
    HVENVHIT_LINE = 2,
    HVENVHIT_SELECTED = 3, // a selected point, or the line within the selected run
};

// y of a value in the set's view rectangle (the top when the rectangle or the range is empty).
int HvEnvelopeSet_ValueToPixel(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, double value);
// The point (local time and value, within the limits) under a pixel.
void HvEnvelopeSet_PixelToPoint(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel,
                                tHVENVELOPE_PT* point);
// The pixel of point index (clamped to the points); x kept within GDI's range with the value there. Returns
// y.
int HvEnvelopeSet_PointToPixel(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, int index,
                               POINT* pixel, int clampToLength);
// A width in pixels as a time span of the view.
int64_t HvEnvelopeSet_PixelsToTime(const tHVENVELOPESET* set, int pixels);
// The first point within 5 pixels of the pointer, -1 none; offset = point pixel - pointer.
int HvEnvelopeSet_HitPoint(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel,
                           POINT* offset);
// 1 when the pointer lies within 5 pixels of the drawn curve, with the segment's first point and the curve's
// y minus the pointer's.
int HvEnvelopeSet_HitLine(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel, int* segment,
                          int* offset);
// 1 when x lies over the selected run of the selected envelope.
int HvEnvelopeSet_HitSelectedSpan(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, int x);
int HvEnvelopeSet_HitEnvelope(const tHVENVELOPESET* set, const tHVENVELOPE* envelope, POINT pixel);
// The hit over the set, the envelope at index (the selected one when negative) first; a hit makes the
// envelope hot, no hit makes the selected envelope hot.
int HvEnvelopeSet_HitTest(tHVENVELOPESET* set, POINT pixel, int index);

// The colour index of an envelope type and the colours of an index (normal, owner selected).
int HvEnvelope_ColorIndex(int type);
COLORREF HvEnvelope_Color(int index, bool ownerSelected);

// Draws the set's visible envelopes into the view rectangle of dc (client coordinates of the view) for the
// timeline range [view start, view start + view span), and keeps that mapping in the set for hit tests.
void HvEnvelopeSet_Draw(tHVENVELOPESET* set, HDC dc, void* view, const RECT* viewRect, int64_t viewStart,
                        int64_t viewSpan, const RECT* update, int ownerSelected);
