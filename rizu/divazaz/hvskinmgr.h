// The classic skin painter: the classic look's edges, the pattern brushes of a soft framed backdrop around a
// rectangle (a dithered vertical gradient darkened toward the rectangle's border), and a table of glyph sets
// that it reloads with the user's blend and saturation preferences. The application makes one at start-up.
// UI thread only.
#pragma once

#include "hvcore/hvglyph.h"
#include "hvcore/hvlist.h"

#include <windows.h>

#include <cstdint>

// One glyph set the painter keeps: resource id, a pointer-sized value, the image width, a second
// pointer-sized value (mask colour), and a fifth value that loading does not read.
struct HvGlyphRow {
    INT_PTR resourceId;
    INT_PTR value1;
    INT_PTR value3;
    INT_PTR value2;
    INT_PTR unused;
};
struct HvGlyphSetEntry {
    HvGlyphRow row;
    CHvGlyphSet* glyphs;
};

// The nine brushes: the backdrop, then the frame's edges and corners.
enum HvBackdropBrush {
    HVBB_BACKDROP,
    HVBB_TOP,
    HVBB_LEFT,
    HVBB_RIGHT,
    HVBB_BOTTOM,
    HVBB_TOPLEFT,
    HVBB_TOPRIGHT,
    HVBB_BOTTOMLEFT,
    HVBB_BOTTOMRIGHT,
    HVBB_COUNT
};

class CHvSkinManager {
public:
    CHvSkinManager();
    virtual ~CHvSkinManager();
    CHvSkinManager(const CHvSkinManager&) = delete;
    CHvSkinManager& operator=(const CHvSkinManager&) = delete;

    virtual BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
    virtual HBRUSH GetBackdropBrush(const RECT& rect);
    virtual HRESULT DrawFramedBackdrop(HDC dc, const RECT& rect);
    virtual void OnGlyphsReloaded() {}
    virtual HRESULT PrepareBrushes(const RECT& rect, bool force);
    virtual HRESULT FillGradient(HDC dc, int x0, int y0, int width, int height, COLORREF edge, COLORREF middle,
                                 bool halve);
    virtual HRESULT DarkenPixel(HDC dc, int x, int y, int amount);

    HRESULT SetGlyphSets(HHVLANG lang, CHvGlyphSet* const* glyphs, const HvGlyphRow* rows, int count);
    HRESULT ReloadGlyphSets();
    void ResetBrushes();
    void FreeGlyphSets();

    HBRUSH GetBrush(int which) const { return m_brushes[which]; }
    SIZE GetCachedSize() const { return {m_cachedWidth, m_cachedHeight}; }
    int GetGlyphSetCount() const { return HvList_IsListFast(&m_glyphs) ? m_glyphs.nItems : 0; }
    // The shadow amount at a distance from the border: 91/255 at the border, nothing 16 pixels away.
    static int ShadowAmount(double distance);
    // The blend word of the interface's blend and saturation levels.
    static uint32_t BlendWord(double blendLevel, double saturationLevel);

private:
    void FreeBrushes();
    HRESULT MakeFrameBrush(int which, int width, int height, POINT origin, int distanceKind);

    tHVLIST m_glyphs;
    HHVLANG m_hLang = nullptr;
    HBRUSH m_brushes[HVBB_COUNT] = {};
    int32_t m_cachedWidth = 0;
    int32_t m_cachedHeight = 0;
};
