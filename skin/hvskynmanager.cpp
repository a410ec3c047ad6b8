#include "skin/hvskyn.h"
#include "skin/hvskynlog.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"

#include <cmath>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

const wchar_t kPaintBackgroundMessage[] = L"HvSkyn_PaintBackground_E136CB03-0FB8-4fa6-941B-9E53EE82B0A2";

struct BuiltInMetric {
    int id;
    const wchar_t* name;
};

const BuiltInMetric kSystemMetrics[] = {
    {HVSKYN_ID_DIALOG_BASEUNIT_X, L"System.Dialog.Base.UnitX.Metric"},
    {HVSKYN_ID_DIALOG_BASEUNIT_Y, L"System.Dialog.Base.UnitY.Metric"},
    {HVSKYN_ID_BUTTON_PRESSED_X, L"System.Button.PressedOffsetX.Metric"},
    {HVSKYN_ID_BUTTON_PRESSED_Y, L"System.Button.PressedOffsetY.Metric"},
    {HVSKYN_ID_TOOLBUTTON_PRESSED_X, L"System.ToolButton.PressedOffsetX.Metric"},
    {HVSKYN_ID_TOOLBUTTON_PRESSED_Y, L"System.ToolButton.PressedOffsetY.Metric"},
    {HVSKYN_ID_HSCROLL_CX, L"System.HScroll.Width.Metric"},
    {HVSKYN_ID_HSCROLL_CY, L"System.HScroll.Height.Metric"},
    {HVSKYN_ID_VSCROLL_CX, L"System.VScroll.Width.Metric"},
    {HVSKYN_ID_VSCROLL_CY, L"System.VScroll.Height.Metric"},
};

LOGFONTW MessageFont() {
    NONCLIENTMETRICSW ncm = {};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return ncm.lfMessageFont;
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    return lf;
}

bool SameFont(const CHvWSkynFontResource& r, const LOGFONTW& lf, float scale) {
    return r.scale == scale && std::memcmp(&r.lf, &lf, offsetof(LOGFONTW, lfFaceName)) == 0 &&
           std::wcsncmp(r.lf.lfFaceName, lf.lfFaceName, LF_FACESIZE) == 0;
}

} // namespace

// The manager's interface for adding elements in code.
class CHvWSkynManager::AddInterface final : public IHvWSkynManagerAdd {
public:
    explicit AddInterface(CHvWSkynManager* manager) : m_(manager) {}

    HRESULT AddColor(int id, const wchar_t* name, const HvSkinColorValue* value) override {
        if (!value) return E_POINTER;
        return Register(new (std::nothrow) CHvWSkynElementColor(id, name, *value));
    }
    HRESULT AddFont(int id, const wchar_t* name, const LOGFONTW* font) override {
        if (!font) return E_POINTER;
        return Register(new (std::nothrow) CHvWSkynElementFont(id, name, *font));
    }
    HRESULT AddImageSet(int id, const wchar_t* name, const uint32_t* pixels, int width, int height,
                        bool hasAlpha, int itemWidth, uint32_t drawFlags) override {
        if (!pixels) return E_POINTER;
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return E_INVALIDARG;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP image = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!image) return E_OUTOFMEMORY;
        std::memcpy(bits, pixels, static_cast<size_t>(width) * height * 4);
        RECT rc = {0, 0, width, height};
        auto* element =
            new (std::nothrow) CHvWSkynElementImageSet(id, name, image, rc, hasAlpha, itemWidth, drawFlags);
        if (!element) {
            DeleteObject(image);
            return E_OUTOFMEMORY;
        }
        return Register(element);
    }
    HRESULT AddMetricValue(int id, const wchar_t* name, int value) override {
        return Register(new (std::nothrow) CHvWSkynElementMetric(id, name, false, value));
    }
    HRESULT AddPatternFill(int id, const wchar_t* name, const HvSkinPatternFill* fill) override {
        if (!fill) return E_POINTER;
        return Register(new (std::nothrow) CHvWSkynElementPatternFill(id, name, *fill));
    }

private:
    HRESULT Register(CHvWSkynElement* element) {
        if (!element) return E_OUTOFMEMORY;
        return m_->RegisterElement(std::unique_ptr<CHvWSkynElement>(element), false);
    }
    CHvWSkynManager* m_;
};

CHvWSkynManager::CHvWSkynManager()
    : m_settings{}, m_hDrawDib(nullptr), m_uPaintBackgroundMsg(0), m_theme{}, m_hbrHalftone(nullptr),
      m_baseUnitX(8), m_baseUnitY(16), m_defaultFont(nullptr), m_scratch{}, m_szSkinsFolder{},
      m_listsMade(false) {}

CHvWSkynManager::~CHvWSkynManager() {
    Term();
}

HRESULT CHvWSkynManager::Init(const tHVSKYNSETTINGS* settings, int) {
    if (!settings) return E_INVALIDARG;
    m_settings = *settings;
    m_settings.szSkinsFolder[259] = 0;
    m_hDrawDib = DrawDibOpen();
    if (!m_hDrawDib) {
        Term();
        return HV_E_THREADCREATE;
    }
    m_uPaintBackgroundMsg = RegisterWindowMessageW(kPaintBackgroundMessage);
    XPTheme_Initialize(&m_theme, 0, m_settings.fEnableThemes);

    m_elements.clear();
    m_fonts.clear();
    m_listsMade = true;
    LOGFONTW lf = MessageFont();
    m_defaultFont = GetFontResource(&lf, 1.0f);

    // The halftone brush: single dots, rows alternating 0x55 and 0xAA.
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    HBITMAP dots = CreateBitmap(8, 8, 1, 1, rows);
    if (!dots) {
        Term();
        return E_OUTOFMEMORY;
    }
    m_hbrHalftone = CreatePatternBrush(dots);
    DeleteObject(dots);
    if (!m_hbrHalftone) {
        Term();
        return HV_E_THREADCREATE;
    }

    HRESULT hr = RegisterBuiltIns();
    if (SUCCEEDED(hr)) {
        AddInterface add(this);
        hr = AddCustomElements(&add);
    }
    if (FAILED(hr)) {
        Term();
        return hr;
    }
    Refresh(0);

    // The skins folder lies beside the program.
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(m_settings.hInstance, path, MAX_PATH);
    m_szSkinsFolder[0] = 0;
    if (n > 0 && n < MAX_PATH) {
        wchar_t* slash = std::wcsrchr(path, L'\\');
        if (slash) slash[1] = 0;
        if (std::wcslen(path) + std::wcslen(m_settings.szSkinsFolder) + 2 < MAX_PATH) {
            std::wcscpy(m_szSkinsFolder, path);
            std::wcscat(m_szSkinsFolder, m_settings.szSkinsFolder);
            std::wcscat(m_szSkinsFolder, L"\\");
        }
    }
    return S_OK;
}

void CHvWSkynManager::ClearLists() {
    m_elements.clear();
    for (auto& font : m_fonts)
        if (font->hFont) DeleteObject(font->hFont);
    m_fonts.clear();
    m_defaultFont = nullptr;
    m_listsMade = false;
}

void CHvWSkynManager::Term() {
    ClearLists();
    if (m_scratch.hBitmap) DeleteObject(m_scratch.hBitmap);
    m_scratch = {};
    if (m_hbrHalftone) DeleteObject(m_hbrHalftone);
    m_hbrHalftone = nullptr;
    if (m_hDrawDib) DrawDibClose(m_hDrawDib);
    m_hDrawDib = nullptr;
    XPTheme_Cleanup(&m_theme);
}

HRESULT CHvWSkynManager::RegisterBuiltIns() {
    for (const BuiltInMetric& m : kSystemMetrics) {
        HRESULT hr = AddMetric(m.id, m.name);
        if (FAILED(hr)) return hr;
    }
    if (HRESULT hr = RegisterBuiltInControls(); FAILED(hr)) return hr;
    auto* font =
        new (std::nothrow) CHvWSkynElementFont(HVSKYN_ID_TOOLTIP_FONT, L"System.Tooltip.Font", MessageFont());
    if (!font) return E_OUTOFMEMORY;
    return RegisterElement(std::unique_ptr<CHvWSkynElement>(font), false);
}

HRESULT CHvWSkynManager::RegisterElement(std::unique_ptr<CHvWSkynElement> element, bool skin) {
    if (!element) return E_POINTER;
    const int id = element->GetId();
    if (id < HVSKYN_FIRST_ID || id > HVSKYN_FIRST_ID + 65535) return E_INVALIDARG;
    const size_t index = static_cast<size_t>(id - HVSKYN_FIRST_ID);
    try {
        if (index >= m_elements.size()) m_elements.resize(index + 1);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    element->OnRefresh(this);
    (skin ? m_elements[index].skin : m_elements[index].builtIn) = std::move(element);
    return S_OK;
}

CHvWSkynElement* CHvWSkynManager::FindElement(int id) const {
    if (id < HVSKYN_FIRST_ID) return nullptr;
    const size_t index = static_cast<size_t>(id - HVSKYN_FIRST_ID);
    if (index >= m_elements.size()) return nullptr;
    const Entry& e = m_elements[index];
    return e.skin ? e.skin.get() : e.builtIn.get();
}

uint32_t CHvWSkynManager::GetColor(int id) {
    CHvWSkynElement* e = FindElement(id);
    if (!e || e->GetKind() != HVSKYN_KIND_COLOR) return 0;
    return HvSkinColorValue_Resolve(&static_cast<CHvWSkynElementColor*>(e)->Value(), this);
}

CHvWSkynElementFont* CHvWSkynManager::GetFontElement(int id, CHvWSkynElementFont** element) {
    CHvWSkynElement* e = FindElement(id);
    CHvWSkynElementFont* font =
        (e && e->GetKind() == HVSKYN_KIND_FONT) ? static_cast<CHvWSkynElementFont*>(e) : nullptr;
    if (element) *element = font;
    return font;
}

CHvWSkynFontResource* CHvWSkynManager::GetFontResource(const LOGFONTW* desc, float scale) {
    if (!desc || !m_listsMade) return m_defaultFont;
    for (auto& r : m_fonts)
        if (SameFont(*r, *desc, scale)) return r.get();
    auto resource = std::unique_ptr<CHvWSkynFontResource>(new (std::nothrow) CHvWSkynFontResource{});
    if (!resource || FAILED(InitFontResource(resource.get(), desc, scale))) return m_defaultFont;
    try {
        m_fonts.push_back(std::move(resource));
    } catch (const std::bad_alloc&) {
        return m_defaultFont;
    }
    return m_fonts.back().get();
}

HRESULT CHvWSkynManager::InitFontResource(CHvWSkynFontResource* resource, const LOGFONTW* desc, float scale) {
    if (!resource || !desc) return E_POINTER;
    resource->lf = *desc;
    resource->scale = scale;
    LOGFONTW scaled = *desc;
    if (scale > 0.0f && scale != 1.0f)
        scaled.lfHeight = static_cast<LONG>(std::lround(desc->lfHeight * scale));
    if (resource->hFont) DeleteObject(resource->hFont);
    resource->hFont = CreateFontIndirectW(&scaled);
    return resource->hFont ? S_OK : E_OUTOFMEMORY;
}

HFONT CHvWSkynManager::GetFontHandle(CHvWSkynFontResource* resource) {
    if (resource && resource->hFont) return resource->hFont;
    return m_defaultFont ? m_defaultFont->hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void CHvWSkynManager::GetFontLogFont(CHvWSkynFontResource* resource, LOGFONTW* out) {
    if (!out) return;
    if (!resource) resource = m_defaultFont;
    if (resource)
        *out = resource->lf;
    else
        std::memset(out, 0, sizeof *out);
}

HFONT CHvWSkynManager::GetDefaultFont() {
    return GetFontHandle(m_defaultFont);
}

void CHvWSkynManager::DrawImageSetElement(CHvWSkynPaintContext* context, CHvWSkynElementImageSet* element,
                                          int item, const RECT* rect, const HvSkinDrawParams* params) {
    if (!context || !element || !rect) return;
    element->DrawItem(context, item, *rect, params);
}

HGDIOBJ CHvWSkynManager::GetStockItem(int index) {
    return index == 0 ? m_hbrHalftone : nullptr;
}

bool CHvWSkynManager::SendPaintBackground(HWND window, CHvWSkynPaintContext* context) {
    if (m_uPaintBackgroundMsg == 0) return false;
    return SendMessageW(window, m_uPaintBackgroundMsg, reinterpret_cast<WPARAM>(context), 0) != 0;
}

CHvWSkynDib* CHvWSkynManager::GetScratchDib(int width, int height) {
    if (height < 0) height = -height;
    if (width <= 0 || height <= 0) return nullptr;
    if (m_scratch.hBitmap && m_scratch.nWidth >= width && m_scratch.nHeight >= height) return &m_scratch;
    const int w = width > m_scratch.nWidth ? width : m_scratch.nWidth;
    const int h = height > m_scratch.nHeight ? height : m_scratch.nHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = ::GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!bitmap) return nullptr;
    if (m_scratch.hBitmap) DeleteObject(m_scratch.hBitmap);
    m_scratch = {bitmap, bits, w, h};
    return &m_scratch;
}

HRESULT CHvWSkynManager::AddCustomElements(IHvWSkynManagerAdd*) {
    return S_OK;
}

void CHvWSkynManager::RefreshTopWindows(int, int) {}

HRESULT CHvWSkynManager::LoadSkin(const wchar_t* name, CHvErrorLog* log) {
    if (!name || !*name) {
        // No skin: every element falls back to its built-in form.
        for (Entry& e : m_elements) e.skin.reset();
        Refresh(1);
        return S_OK;
    }
    // A skin is named, never a path: a name cannot leave the skins folder.
    if (std::wcspbrk(name, L"\\/:") || std::wcsstr(name, L"..")) {
        HvSkyn_ReportLoadProblem(log, L"The skin name \"%s\" is not valid.", name);
        return HV_E_INVALIDSKIN;
    }
    wchar_t path[MAX_PATH];
    if (std::wcslen(m_szSkinsFolder) + std::wcslen(name) + 1 >= MAX_PATH) {
        HvSkyn_ReportLoadProblem(log, L"The skin name \"%s\" is too long.", name);
        return HV_E_PATHTOOLONG;
    }
    std::wcscpy(path, m_szSkinsFolder);
    std::wcscat(path, name);
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        HvSkyn_ReportLoadProblem(log, L"The skin \"%s\" was not found in \"%s\".", name, m_szSkinsFolder);
        return HV_E_INVALIDSKIN;
    }
    return HvSkyn_LoadSkinFile(this, path, log);
}

LONG CHvWSkynManager::FilterSubclassedCtlException(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

int CHvWSkynManager::GetMetricOverride(int, int*) {
    return 0;
}

HRESULT CHvWSkynManager::AddEllipseFill(int controlId, int, const void* ellipse) {
    if (!ellipse) return E_POINTER;
    CHvWSkynElement* e = FindElement(controlId);
    if (!e || e->GetKind() != HVSKYN_KIND_CONTROL) return E_INVALIDARG;
    // Control elements and their states are made by the skin file reader.
    return E_INVALIDARG;
}

HRESULT CHvWSkynManager::AddMetric(int id, const wchar_t* name) {
    auto* metric = new (std::nothrow) CHvWSkynElementMetric(id, name, true, 0);
    if (!metric) return E_OUTOFMEMORY;
    return RegisterElement(std::unique_ptr<CHvWSkynElement>(metric), false);
}

int CHvWSkynManager::HandleSystemMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
    switch (message) {
        case WM_THEMECHANGED:
            XPTheme_Handle_WM_THEMECHANGED(&m_theme);
            Refresh(1);
            if (result) *result = 0;
            return 1;
        case WM_SYSCOLORCHANGE:
        case WM_SETTINGCHANGE:
        case WM_DISPLAYCHANGE:
            // The window still does its own handling of these.
            Refresh(1);
            return 0;
        default:
            return 0;
    }
}

void CHvWSkynManager::Refresh(int flag) {
    for (Entry& e : m_elements) {
        if (e.builtIn) e.builtIn->OnRefresh(this);
        if (e.skin) e.skin->OnRefresh(this);
    }
    int x = GetMetric(HVSKYN_ID_DIALOG_BASEUNIT_X), y = GetMetric(HVSKYN_ID_DIALOG_BASEUNIT_Y);
    m_baseUnitX = x > 0 ? x : 8;
    m_baseUnitY = y > 0 ? y : 16;
    RefreshTopWindows(-1, flag);
}

HIMAGELIST CHvWSkynManager::GetImageList(int id) {
    CHvWSkynElement* element = FindElement(id);
    if (!element || element->GetKind() != HVSKYN_KIND_IMAGESET) return nullptr;
    return static_cast<CHvWSkynElementImageSet*>(element)->GetImageList();
}

int CHvWSkynManager::GetMetric(int id) {
    CHvWSkynElement* e = FindElement(id);
    if (!e || e->GetKind() != HVSKYN_KIND_METRIC) return 0;
    return static_cast<CHvWSkynElementMetric*>(e)->GetValue();
}

int CHvWSkynManager::GetSystemMetricDefault(int id) {
    int value = 0;
    if (GetMetricOverride(id, &value)) return value;
    switch (id) {
        case HVSKYN_ID_DIALOG_BASEUNIT_X:
            return LOWORD(GetDialogBaseUnits());
        case HVSKYN_ID_DIALOG_BASEUNIT_Y:
            return HIWORD(GetDialogBaseUnits());
        case HVSKYN_ID_BUTTON_PRESSED_X:
        case HVSKYN_ID_BUTTON_PRESSED_Y:
            return (m_theme.fActive && HvOSVersionOK(7, 0)) ? 0 : 1;
        case HVSKYN_ID_TOOLBUTTON_PRESSED_X:
        case HVSKYN_ID_TOOLBUTTON_PRESSED_Y:
            return 1;
        case HVSKYN_ID_HSCROLL_CX:
            return GetSystemMetrics(SM_CXHSCROLL);
        case HVSKYN_ID_HSCROLL_CY:
            return GetSystemMetrics(SM_CYHSCROLL);
        case HVSKYN_ID_VSCROLL_CX:
            return GetSystemMetrics(SM_CXVSCROLL);
        case HVSKYN_ID_VSCROLL_CY:
            return GetSystemMetrics(SM_CYVSCROLL);
        default:
            return 0;
    }
}

int CHvWSkynManager::DimToPixelsX(HvSkinDim dim) const {
    if ((dim & 1) == 0) return dim / 2;
    return MulDiv((dim & ~1) / 2, m_baseUnitX, 4);
}

int CHvWSkynManager::DimToPixelsY(HvSkinDim dim) const {
    if ((dim & 1) == 0) return dim / 2;
    return MulDiv((dim & ~1) / 2, m_baseUnitY, 8);
}

void CHvWSkynManager::GetPressedOffset(int* x, int* y) {
    if (x) *x = GetMetric(HVSKYN_ID_BUTTON_PRESSED_X);
    if (y) *y = GetMetric(HVSKYN_ID_BUTTON_PRESSED_Y);
}

void CHvWSkynManager::GetPressedOffset2(int* x, int* y) {
    if (x) *x = GetMetric(HVSKYN_ID_TOOLBUTTON_PRESSED_X);
    if (y) *y = GetMetric(HVSKYN_ID_TOOLBUTTON_PRESSED_Y);
}

HRESULT CHvWSkynManager::DrawFill(CHvWSkynPaintContext* context, int id, const RECT* rect) {
    if (!context || !rect) return E_POINTER;
    CHvWSkynElement* e = FindElement(id);
    if (!e || e->GetKind() != HVSKYN_KIND_FILL) {
        context->FillBlack(*rect);
        return E_INVALIDARG;
    }
    static_cast<CHvWSkynElementPatternFill*>(e)->Paint(this, context, *rect);
    return S_OK;
}

void CHvWSkynManager::PaintParentBackground(HWND child, CHvWSkynPaintContext* context) {
    if (!child || !context) return;
    HWND parent = GetParent(child);
    bool answered = false;
    if (parent && IsWindowVisible(child)) {
        POINT p = {0, 0};
        MapWindowPoints(child, parent, &p, 1);
        context->OffsetOrigin(-p.x, -p.y);
        answered = SendPaintBackground(parent, context);
        context->OffsetOrigin(p.x, p.y);
    }
    if (answered) {
        RECT rc;
        GetClientRect(child, &rc);
        context->SetRect(rc);
    } else {
        XPTheme_DrawParentBackground(&m_theme, child, context->GetDC(), &context->GetRect());
    }
}
