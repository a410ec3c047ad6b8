#include "skin/hvskyn.h"

#include <cwchar>
#include <commctrl.h>

CHvWSkynElement::CHvWSkynElement(int id, int kind, const wchar_t* name) : m_id(id), m_kind(kind) {
    if (!name) name = L"";
    m_name.assign(name, name + std::wcslen(name) + 1);
}

CHvWSkynElementColor::CHvWSkynElementColor(int id, const wchar_t* name, const HvSkinColorValue& value)
    : CHvWSkynElement(id, HVSKYN_KIND_COLOR, name), m_value(value) {
    m_value.fResolved = 0;
}

CHvWSkynElementFont::CHvWSkynElementFont(int id, const wchar_t* name, const LOGFONTW& font)
    : CHvWSkynElement(id, HVSKYN_KIND_FONT, name), m_font(font) {}

HFONT CHvWSkynElementFont::GetFont(CHvWSkynManager* manager, float scale) {
    if (!manager) return nullptr;
    return manager->GetFontHandle(manager->GetFontResource(&m_font, scale));
}

CHvWSkynElementImageSet::CHvWSkynElementImageSet(int id, const wchar_t* name, HBITMAP image,
                                                 const RECT& imageRect, bool hasAlpha, int itemWidth,
                                                 uint32_t drawFlags)
    : CHvWSkynElement(id, HVSKYN_KIND_IMAGESET, name), m_image(image), m_imageRect(imageRect),
      m_hasAlpha(hasAlpha), m_itemWidth(itemWidth), m_drawFlags(drawFlags) {}

CHvWSkynElementImageSet::~CHvWSkynElementImageSet() {
    if (m_imageList) ImageList_Destroy(m_imageList);
    if (m_image) DeleteObject(m_image);
}

HIMAGELIST CHvWSkynElementImageSet::GetImageList() {
    if (m_imageList || !m_image) return m_imageList;
    const int imageWidth = m_imageRect.right - m_imageRect.left;
    const int height = m_imageRect.bottom - m_imageRect.top;
    const int w = m_itemWidth < imageWidth ? m_itemWidth : imageWidth;
    if (w <= 0 || height <= 0) return nullptr;
    const int count = imageWidth / w;
    HIMAGELIST list = ImageList_Create(w, height, ILC_COLOR32, count, 1);
    if (!list) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC source = CreateCompatibleDC(screen);
    HDC target = CreateCompatibleDC(screen);
    HGDIOBJ oldSource = SelectObject(source, m_image);
    for (int i = 0; i < count; ++i) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP item = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!item) continue;
        HGDIOBJ oldTarget = SelectObject(target, item);
        BitBlt(target, 0, 0, w, height, source, m_imageRect.left + i * w, m_imageRect.top, SRCCOPY);
        SelectObject(target, oldTarget);
        ImageList_Add(list, item, nullptr);
        DeleteObject(item);
    }
    SelectObject(source, oldSource);
    DeleteDC(target);
    DeleteDC(source);
    ReleaseDC(nullptr, screen);
    m_imageList = list;
    return m_imageList;
}

void CHvWSkynElementImageSet::DrawItem(CHvWSkynPaintContext* context, int item, const RECT& rect,
                                       const HvSkinDrawParams* params) {
    if (!context) return;
    const int imageWidth = m_imageRect.right - m_imageRect.left;
    const int w = m_itemWidth < imageWidth ? m_itemWidth : imageWidth;
    const long long left = m_imageRect.left + static_cast<long long>(item) * w;
    const long long right = left + w;
    if (w <= 0 || left < m_imageRect.left || right > m_imageRect.right) {
        context->FillBlack(rect);
        return;
    }
    RECT source = {static_cast<LONG>(left), m_imageRect.top, static_cast<LONG>(right), m_imageRect.bottom};
    HvSkinDrawParams p = params ? *params : HvSkinDrawParams{1.0f, 0, {0, 0, 0, 0}, 0};
    p.dwFlags |= m_drawFlags;
    context->DrawDib(m_image, source, rect, m_hasAlpha, p);
}

CHvWSkynElementMetric::CHvWSkynElementMetric(int id, const wchar_t* name, bool fromSystem, int value)
    : CHvWSkynElement(id, HVSKYN_KIND_METRIC, name), m_fromSystem(fromSystem), m_value(value) {}

void CHvWSkynElementMetric::OnRefresh(CHvWSkynManager* manager) {
    if (m_fromSystem && manager) m_value = manager->GetSystemMetricDefault(GetId());
}

CHvWSkynElementPatternFill::CHvWSkynElementPatternFill(int id, const wchar_t* name,
                                                       const HvSkinPatternFill& fill)
    : CHvWSkynElement(id, HVSKYN_KIND_FILL, name), m_fill(fill) {}

void CHvWSkynElementPatternFill::Paint(CHvWSkynManager* manager, CHvWSkynPaintContext* context,
                                       const RECT& rect) {
    if (!manager || !context || m_fill.nType != HVSKINPATTERN_SINGLEDOTS) return;
    HDC dc = context->GetDC();
    HGDIOBJ brush = manager->GetStockItem(0);
    if (!brush) return;
    auto toColorRef = [](uint32_t c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); };
    COLORREF text = toColorRef(HvSkinColorValue_Resolve(&m_fill.color1, manager));
    COLORREF back = toColorRef(HvSkinColorValue_Resolve(&m_fill.color2, manager));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    POINT oldOrigin;
    SetBrushOrgEx(dc, m_fill.xOrigin, m_fill.yOrigin, &oldOrigin);
    COLORREF oldText = SetTextColor(dc, text);
    COLORREF oldBack = SetBkColor(dc, back);
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_fill.dwRop);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SelectObject(dc, oldBrush);
}
