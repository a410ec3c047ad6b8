// Drawing helpers of the property grid and its editors.
#pragma once

#include "rizu/controls/hvpropctl.h"

#include "hvcore/hvdib.h"

// The light system colours, or the dark colour scheme.
void HvPropertyCtl_DefaultColors(bool colorScheme, HVPROPCOLORS* colors);
void HvPropertyCtl_FillRect(HDC dc, const RECT& rect, COLORREF color);
void HvPropertyCtl_FrameRect(HDC dc, const RECT& rect, COLORREF color);
// A small triangle: pointing right when collapsed, down when expanded, centred in rect.
void HvPropertyCtl_DrawExpandGlyph(HDC dc, const RECT& rect, bool expanded, COLORREF color);
// A down-pointing arrow (drop-down button) centred in rect.
void HvPropertyCtl_DrawDropArrow(HDC dc, const RECT& rect, COLORREF color);
// A colour swatch with its alpha shown over a checkerboard, framed.
void HvPropertyCtl_DrawSwatch(HDC dc, const RECT& rect, tHVRGBA color, COLORREF frame);
COLORREF HvPropertyCtl_Blend(COLORREF a, COLORREF b, int percentB);
// Float colour <-> bytes.
tHVRGBA HvPropertyCtl_ToBytes(const tHVDIBPIXEL& color);
tHVDIBPIXEL HvPropertyCtl_ToFloats(tHVRGBA color);
