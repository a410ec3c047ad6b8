#include "hvcore/hvuifont.h"

namespace {

struct FontSlot {
    int id;
    int heightPercent; // of the message font's height
    int weight;        // 0 keeps the message font's weight
    HFONT font;
};

FontSlot g_fonts[] = {
    {HVUIFONT_STANDARD, 100, 0, nullptr},   {HVUIFONT_STATUS, 100, 0, nullptr},
    {HVUIFONT_SMALL, 90, 0, nullptr},       {HVUIFONT_LABEL, 100, FW_BOLD, nullptr},
    {HVUIFONT_BOLD, 100, FW_BOLD, nullptr},
};

SRWLOCK g_lock = SRWLOCK_INIT;

HFONT Make(const FontSlot& slot) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    if (slot.heightPercent != 100) font.lfHeight = MulDiv(font.lfHeight, slot.heightPercent, 100);
    if (slot.weight) font.lfWeight = slot.weight;
    HFONT made = CreateFontIndirectW(&font);
    return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace

HFONT HvGetUIFont(int id) {
    FontSlot* slot = &g_fonts[0];
    for (FontSlot& s : g_fonts)
        if (s.id == id) slot = &s;
    AcquireSRWLockShared(&g_lock);
    HFONT font = slot->font;
    ReleaseSRWLockShared(&g_lock);
    if (font) return font;
    AcquireSRWLockExclusive(&g_lock);
    if (!slot->font) slot->font = Make(*slot);
    font = slot->font;
    ReleaseSRWLockExclusive(&g_lock);
    return font;
}

BOOL HvGetFontSize(HFONT font, SIZE* size) {
    if (!size) return FALSE;
    size->cx = size->cy = 0;
    HDC dc = GetDC(nullptr);
    if (!dc) return FALSE;
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics;
    BOOL ok = GetTextMetricsW(dc, &metrics);
    if (ok) {
        size->cx = metrics.tmAveCharWidth;
        size->cy = metrics.tmHeight;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok;
}

BOOL HvGetUIFontSize(int id, SIZE* size) {
    return HvGetFontSize(HvGetUIFont(id), size);
}
