#include "rizu/divazaz/hvskinmgr.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvfwprefs.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kBackdropWidth = 8;
constexpr int kBackdropHeight = 752;
constexpr COLORREF kEvenRowBack = 0x8EA9AD;

int Channel(int middle, int edge, int weight) {
    const int x = (edge - middle) * weight + 128;
    const int v = middle + ((x + (x >> 8)) >> 8);
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

int TowardWhite(int ch) {
    const int x = 127 * (256 - ch) + 1;
    const int v = ch + ((x + (x >> 8)) >> 8);
    return v > 255 ? 255 : v;
}

HBRUSH PatternBrush(BYTE rowBits) {
    WORD rows[8];
    for (WORD& r : rows) r = rowBits;
    HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

// The distance of a pixel of a frame brush from the border, by brush.
double Distance(int which, int x, int y) {
    switch (which) {
        case HVBB_TOP:
            return std::abs(y - 16);
        case HVBB_BOTTOM:
            return y;
        case HVBB_LEFT:
            return std::abs(x - 16);
        case HVBB_RIGHT:
            return x;
        case HVBB_TOPLEFT:
            return std::sqrt(static_cast<double>((x - 16) * (x - 16) + (y - 16) * (y - 16)));
        case HVBB_TOPRIGHT:
            return std::sqrt(static_cast<double>(x * x + (y - 16) * (y - 16)));
        case HVBB_BOTTOMLEFT:
            return std::sqrt(static_cast<double>((x - 16) * (x - 16) + y * y));
        case HVBB_BOTTOMRIGHT:
            return std::sqrt(static_cast<double>(x * x + y * y));
        default:
            return 16;
    }
}

} // namespace

CHvSkinManager::CHvSkinManager() {
    std::memset(&m_glyphs, 0, sizeof m_glyphs);
}

CHvSkinManager::~CHvSkinManager() {
    FreeBrushes();
    if (HvList_IsListFast(&m_glyphs)) HvList_Destroy(&m_glyphs);
}

BOOL CHvSkinManager::DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
    return ::DrawEdge(dc, rect, edge, flags);
}

int CHvSkinManager::ShadowAmount(double distance) {
    const double a = 1.0 - distance / 16.0;
    return a >= 0 ? static_cast<int>(a * a * 91.0) : 0;
}

uint32_t CHvSkinManager::BlendWord(double blendLevel, double saturationLevel) {
    // Negative results, taken as unsigned, clamp to 255 as well.
    uint32_t low = static_cast<uint32_t>(static_cast<int>(blendLevel * 255.0 + 0.5));
    uint32_t second = static_cast<uint32_t>(static_cast<int>((1.0 - saturationLevel) * 255.0 + 0.5));
    if (low > 255) low = 255;
    if (second > 255) second = 255;
    return low | (second << 8);
}

HRESULT CHvSkinManager::SetGlyphSets(HHVLANG lang, CHvGlyphSet* const* glyphs, const HvGlyphRow* rows, int count) {
    m_hLang = lang;
    if (HvList_IsListFast(&m_glyphs)) HvList_Destroy(&m_glyphs);
    std::memset(&m_glyphs, 0, sizeof m_glyphs);
    HRESULT hr = HvList_CreateExZ(&m_glyphs, sizeof(HvGlyphSetEntry), 10, 10, 0x4000000C, nullptr, 0, nullptr);
    for (int i = 0; SUCCEEDED(hr) && i < count; ++i) {
        HvGlyphSetEntry entry = {rows[i], glyphs ? glyphs[i] : nullptr};
        hr = HvList_InsertList(&m_glyphs, -1, &entry, 1);
    }
    return SUCCEEDED(hr) ? ReloadGlyphSets() : hr;
}

HRESULT CHvSkinManager::ReloadGlyphSets() {
    CHvApp* app = HvGetApp();
    CHvFRMWRKPrefs* prefs = app ? app->GetFrameworkPrefs() : nullptr;
    const double blend = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->flUIBlendLevel : 0.0;
    const double saturation = prefs && prefs->GetPrefs() ? prefs->GetPrefs()->flUISaturationLevel : 1.0;
    const CHvSkinContext context = {m_hLang, HvLang_InstFromLang(m_hLang), BlendWord(blend, saturation)};
    for (int i = 0; i < GetGlyphSetCount(); ++i) {
        const auto* entry = reinterpret_cast<const HvGlyphSetEntry*>(m_glyphs.pItems) + i;
        if (!entry->glyphs) return E_INVALIDARG;
        CHvGlyphSet::ID id = {4,
                              entry->row.value1,
                              static_cast<uint32_t>(entry->row.resourceId & 0xFFFF),
                              3,
                              0,
                              0,
                              static_cast<int32_t>(entry->row.value3),
                              entry->row.value2};
        HRESULT hr = entry->glyphs->Load(id, context);
        if (FAILED(hr)) return hr;
    }
    OnGlyphsReloaded();
    FreeBrushes();
    return S_OK;
}

void CHvSkinManager::ResetBrushes() {
    OnGlyphsReloaded();
    FreeBrushes();
}

void CHvSkinManager::FreeGlyphSets() {
    for (int i = 0; i < GetGlyphSetCount(); ++i) {
        auto* entry = reinterpret_cast<HvGlyphSetEntry*>(m_glyphs.pItems) + i;
        if (entry->glyphs) entry->glyphs->Free();
    }
    if (HvList_IsListFast(&m_glyphs)) HvList_DeleteList(&m_glyphs, 0, m_glyphs.nItems, 0);
}

void CHvSkinManager::FreeBrushes() {
    for (HBRUSH& brush : m_brushes) {
        if (brush) DeleteObject(brush);
        brush = nullptr;
    }
}

HRESULT CHvSkinManager::DarkenPixel(HDC dc, int x, int y, int amount) {
    const COLORREF c = GetPixel(dc, x, y);
    if (c == CLR_INVALID) return E_FAIL;
    const int keep = 255 - amount;
    SetPixel(dc, x, y, RGB(GetRValue(c) * keep / 255, GetGValue(c) * keep / 255, GetBValue(c) * keep / 255));
    return S_OK;
}

HRESULT CHvSkinManager::FillGradient(HDC dc, int x0, int y0, int width, int height, COLORREF edge,
                                     COLORREF middle, bool halve) {
    if (height <= 0 || width <= 0) return S_OK;
    const int m0 = halve ? height / 2 : height;
    HBRUSH first = PatternBrush(0x88), second = PatternBrush(0x22);
    HBRUSH brushes[4] = {first, first, second, second};
    POINT oldOrigin;
    SetBrushOrgEx(dc, -x0, -y0, &oldOrigin);
    const COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    for (int i = 0; i < height; ++i) {
        const int r = y0 + i;
        int w = 0;
        if (m0 > 0) w = (r < m0 ? (m0 - r) * 255 / m0 : (r - m0) * 255 / m0) & 0xFF;
        const int red = Channel(GetRValue(middle), GetRValue(edge), w);
        const int green = Channel(GetGValue(middle), GetGValue(edge), w);
        const int blue = Channel(GetBValue(middle), GetBValue(edge), w);
        SetTextColor(dc, RGB(red, green, blue));
        SetBkColor(dc, (i & 1) ? RGB(TowardWhite(red), TowardWhite(green), TowardWhite(blue)) : kEvenRowBack);
        RECT row = {0, i, width, i + 1};
        FillRect(dc, &row, brushes[i % 4]);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    DeleteObject(first);
    DeleteObject(second);
    return S_OK;
}

HRESULT CHvSkinManager::MakeFrameBrush(int which, int width, int height, POINT origin, int) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetBrushOrgEx(memory, origin.x, origin.y, nullptr);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, m_brushes[HVBB_BACKDROP]);
    HRESULT hr = S_OK;
    for (int y = 0; y < height && SUCCEEDED(hr); ++y)
        for (int x = 0; x < width && SUCCEEDED(hr); ++x) hr = DarkenPixel(memory, x, y, ShadowAmount(Distance(which, x, y)));
    SelectObject(memory, old);
    if (m_brushes[which]) DeleteObject(m_brushes[which]);
    m_brushes[which] = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return S_OK;
}

HRESULT CHvSkinManager::PrepareBrushes(const RECT& rect, bool force) {
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    if (W < 0 || H < 0) return E_FAIL;
    bool all = true;
    for (HBRUSH brush : m_brushes) all = all && brush;
    if (!force && all && W == m_cachedWidth && H == m_cachedHeight) return S_OK;
    const bool widthChanged = W != m_cachedWidth, heightChanged = H != m_cachedHeight;
    m_cachedWidth = W;
    m_cachedHeight = H;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int tr = GetRValue(face) * 225 / 255, tg = GetGValue(face) * 225 / 255, tb = GetBValue(face) * 225 / 255;
    const COLORREF edge = RGB(tr, tg, tb), middle = RGB(tr * 200 / 255, tg * 200 / 255, tb * 200 / 255);
    if (force || !m_brushes[HVBB_BACKDROP]) {
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, kBackdropWidth, kBackdropHeight);
        HGDIOBJ old = SelectObject(memory, bitmap);
        HRESULT hr = FillGradient(memory, 0, 0, kBackdropWidth, kBackdropHeight, edge, middle, true);
        SelectObject(memory, old);
        if (SUCCEEDED(hr)) {
            if (m_brushes[HVBB_BACKDROP]) DeleteObject(m_brushes[HVBB_BACKDROP]);
            m_brushes[HVBB_BACKDROP] = CreatePatternBrush(bitmap);
        }
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        if (FAILED(hr)) return hr;
    }
    struct Frame {
        int which, width, height;
        POINT origin;
        bool dependsW, dependsH;
    };
    const Frame frames[] = {
        {HVBB_TOP, 8, 8, {0, 8}, false, false},
        {HVBB_BOTTOM, 8, 16, {0, -H}, false, true},
        {HVBB_LEFT, 8, kBackdropHeight, {8, 0}, false, false},
        {HVBB_RIGHT, 16, kBackdropHeight, {-W, 0}, true, false},
        {HVBB_TOPLEFT, 8, 8, {8, 8}, false, false},
        {HVBB_TOPRIGHT, 16, 16, {-W, 8}, true, false},
        {HVBB_BOTTOMLEFT, 16, 16, {8, -H}, false, true},
        {HVBB_BOTTOMRIGHT, 16, 16, {-W, -H}, true, true},
    };
    for (const Frame& f : frames) {
        const bool rebuild = force || !m_brushes[f.which] || (f.dependsW && widthChanged) || (f.dependsH && heightChanged);
        if (rebuild) MakeFrameBrush(f.which, f.width, f.height, f.origin, 0);
    }
    return S_OK;
}

HBRUSH CHvSkinManager::GetBackdropBrush(const RECT& rect) {
    PrepareBrushes(rect, false);
    return m_brushes[HVBB_BACKDROP];
}

HRESULT CHvSkinManager::DrawFramedBackdrop(HDC dc, const RECT& rect) {
    HRESULT hr = PrepareBrushes(rect, false);
    if (FAILED(hr)) return hr;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    struct Area {
        RECT r;
        int brush;
        POINT origin;
    };
    const Area areas[] = {
        {{L - 8, T - 8, L, T}, HVBB_TOPLEFT, {L, T}},      {{L, T - 8, R, T}, HVBB_TOP, {L, T}},
        {{L - 8, T, L, B}, HVBB_LEFT, {L, T}},             {{R, T - 8, R + 16, T + 8}, HVBB_TOPRIGHT, {R, T - 8}},
        {{R, T + 8, R + 16, B}, HVBB_RIGHT, {R, T}},       {{L - 8, B, L + 8, B + 16}, HVBB_BOTTOMLEFT, {L - 8, B}},
        {{L + 8, B, R, B + 16}, HVBB_BOTTOM, {L, B}},      {{R, B, R + 16, B + 16}, HVBB_BOTTOMRIGHT, {R, B}},
    };
    POINT old;
    GetBrushOrgEx(dc, &old);
    for (const Area& a : areas) {
        SetBrushOrgEx(dc, a.origin.x, a.origin.y, nullptr);
        FillRect(dc, &a.r, m_brushes[a.brush]);
    }
    SetBrushOrgEx(dc, old.x, old.y, nullptr);
    return S_OK;
}
