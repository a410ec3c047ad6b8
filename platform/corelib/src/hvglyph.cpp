#include "hvcore/hvglyph.h"

#include <vector>

HVCORE_FN(HINSTANCE) HvLang_InstFromLang(HHVLANG lang) {
    HINSTANCE module = HvLang_GetModule(lang);
    return module ? module : GetModuleHandleW(nullptr);
}

HVCORE_FN(BOOL) HvDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    return DrawEdge(dc, rect, edge, flags);
}

CHvGlyphSet::CHvGlyphSet() : m_hImages(nullptr) {}

CHvGlyphSet::~CHvGlyphSet() {
    Free();
}

void CHvGlyphSet::Free() {
    if (m_hImages) ImageList_Destroy(m_hImages);
    m_hImages = nullptr;
}

int CHvGlyphSet::GetCount() const {
    return m_hImages ? ImageList_GetImageCount(m_hImages) : 0;
}

HRESULT CHvGlyphSet::Load(const ID& id, const CHvSkinContext& context) {
    if (id.kind != 4) return E_INVALIDARG;
    HINSTANCE module = id.value1 ? reinterpret_cast<HINSTANCE>(id.value1) : context.hInstance;
    if (!module) module = HvLang_InstFromLang(context.hLang);
    HBITMAP loaded = static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(id.resourceId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!loaded) return HRESULT_FROM_WIN32(GetLastError() ? GetLastError() : ERROR_RESOURCE_NAME_NOT_FOUND);
    BITMAP info = {};
    GetObjectW(loaded, sizeof info, &info);
    const int width = info.bmWidth, height = info.bmHeight;
    const int item = id.value3 > 0 ? id.value3 : height;
    const COLORREF mask = id.value2 ? static_cast<COLORREF>(id.value2) : RGB(255, 0, 255);
    // The pixels, tinted toward the button face and desaturated as the blend word says.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, loaded, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    const int blend = context.dwBlend & 0xFF, desaturate = (context.dwBlend >> 8) & 0xFF;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int fr = GetRValue(face), fg = GetGValue(face), fb = GetBValue(face);
    const uint32_t maskPixel = (GetRValue(mask) << 16) | (GetGValue(mask) << 8) | GetBValue(mask);
    for (uint32_t& p : pixels) {
        if ((p & 0xFFFFFF) == maskPixel) continue;
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        const int grey = (r * 30 + g * 59 + b * 11) / 100;
        r += (grey - r) * desaturate / 255;
        g += (grey - g) * desaturate / 255;
        b += (grey - b) * desaturate / 255;
        r += (fr - r) * blend / 255;
        g += (fg - g) * blend / 255;
        b += (fb - b) * blend / 255;
        p = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
    }
    SetDIBits(screen, loaded, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    Free();
    m_hImages = ImageList_Create(item, height, ILC_COLOR24 | ILC_MASK, width / (item > 0 ? item : 1), 4);
    HRESULT hr = m_hImages && ImageList_AddMasked(m_hImages, loaded, mask) >= 0 ? S_OK : E_OUTOFMEMORY;
    DeleteObject(loaded);
    if (FAILED(hr)) Free();
    return hr;
}
