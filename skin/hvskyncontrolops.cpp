// The skin manager's operations on control and image elements, and the built-in controls every framework
// window can paint with before any skin is loaded.
#include "skin/hvskyncontrol.h"

#include <new>

namespace hvskyncontrolops {

struct BuiltInControl {
    int id;
    const wchar_t* name;
    int themeClass;
    int part;
    SIZE preferred;
};

// The toolbar's buttons, separators and drop-down parts, and the image button of the framework's utilities.
const BuiltInControl kControls[] = {
    {HVSKYN_ID_TOOLBAR_BUTTON, L"Rizu.ToolBar.Button.Control", HVSKYN_THEME_TOOLBAR, 1, {0, 0}},
    {HVSKYN_ID_TOOLBAR_DROPDOWN, L"Rizu.ToolBar.DropDownButton.Control", HVSKYN_THEME_TOOLBAR, 2, {0, 0}},
    {HVSKYN_ID_TOOLBAR_DROPDOWN_ARROW, L"Rizu.ToolBar.DropDownButton.Arrow.Fill", HVSKYN_THEME_TOOLBAR, 4, {14, 5}},
    {HVSKYN_ID_TOOLBAR_SEPARATOR, L"Rizu.ToolBar.Separator.Control", HVSKYN_THEME_TOOLBAR, 5, {0, 0}},
    {HVSKYN_ID_TOOLBAR_SEPARATOR_VERT, L"Rizu.ToolBar.SeparatorVert.Control", HVSKYN_THEME_TOOLBAR, 6, {0, 0}},
    {HVSKYN_ID_TOOLBAR_SPLIT, L"Rizu.ToolBar.SplitButton.Control", HVSKYN_THEME_TOOLBAR, 3, {0, 0}},
    {HVSKYN_ID_TOOLBAR_SPLIT_ARROW, L"Rizu.ToolBar.SplitButtonDropDown.Control", HVSKYN_THEME_TOOLBAR, 4, {15, 0}},
    {HVSKYN_ID_IMAGE_BUTTON, L"System.Toolbar.Button.Control", HVSKYN_THEME_TOOLBAR, 1, {0, 0}},
};

} // namespace hvskyncontrolops

HRESULT CHvWSkynManager::RegisterBuiltInControls() {
    for (const auto& c : hvskyncontrolops::kControls) {
        auto* element = new (std::nothrow) CHvWSkynElementThemeControl(c.id, c.name, c.themeClass, c.part, c.preferred);
        if (!element) return E_OUTOFMEMORY;
        if (HRESULT hr = RegisterElement(std::unique_ptr<CHvWSkynElement>(element), false); FAILED(hr)) return hr;
    }
    auto* gap = new (std::nothrow)
        CHvWSkynElementMetric(HVSKYN_ID_TOOLBAR_IMAGE_TEXT_GAP, L"Rizu.ToolBar.ImageToTextSpace.Metric", false, 4);
    if (!gap) return E_OUTOFMEMORY;
    return RegisterElement(std::unique_ptr<CHvWSkynElement>(gap), false);
}

namespace hvskyncontrolops {

CHvWSkynElementControl* AsControl(CHvWSkynElement* e) {
    return e && e->GetKind() == HVSKYN_KIND_CONTROL ? static_cast<CHvWSkynElementControl*>(e) : nullptr;
}

CHvWSkynElementImageSet* AsImage(CHvWSkynElement* e) {
    return e && e->GetKind() == HVSKYN_KIND_IMAGESET ? static_cast<CHvWSkynElementImageSet*>(e) : nullptr;
}

} // namespace hvskyncontrolops

HRESULT CHvWSkynManager::PaintControlElement(HWND, CHvWSkynPaintContext* context, int id, int state,
                                             const RECT* rect, int, int) {
    if (!context || !rect) return E_INVALIDARG;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return S_OK;
    CHvWSkynElementControl* control = hvskyncontrolops::AsControl(FindElement(id));
    if (!control) {
        // A missing or wrong element shows as black, so a skin's mistake is seen rather than hidden.
        context->FillBlack(*rect);
        return E_INVALIDARG;
    }
    return control->PaintFill(this, context, state, *rect);
}

HRESULT CHvWSkynManager::GetContentRect(int id, int state, const RECT* outer, RECT* content) {
    if (!outer || !content) return E_POINTER;
    CHvWSkynElementControl* control = hvskyncontrolops::AsControl(FindElement(id));
    if (!control) {
        *content = *outer;
        return S_OK;
    }
    return control->GetContentRect(this, state, *outer, content);
}

HRESULT CHvWSkynManager::DrawElementText(CHvWSkynPaintContext* context, int id, int state, const wchar_t* text,
                                         const RECT* rect, int format, const void*) {
    if (!context || !text || !rect) return E_INVALIDARG;
    CHvWSkynElementControl* control = hvskyncontrolops::AsControl(FindElement(id));
    if (!control) return E_INVALIDARG;
    return control->DrawText(this, context, state, text, *rect, format);
}

HRESULT CHvWSkynManager::MeasureControlText(int id, int state, const wchar_t* text, SIZE* size) {
    if (!size) return E_POINTER;
    *size = {};
    CHvWSkynElementControl* control = hvskyncontrolops::AsControl(FindElement(id));
    if (!control) return E_INVALIDARG;
    return control->MeasureText(this, state, text, size);
}

HRESULT CHvWSkynManager::GetControlSize(int id, int state, SIZE* size) {
    if (!size) return E_POINTER;
    *size = {};
    CHvWSkynElementControl* control = hvskyncontrolops::AsControl(FindElement(id));
    if (!control) return E_INVALIDARG;
    return control->GetPreferredSize(state, size);
}

HRESULT CHvWSkynManager::DrawFocus(CHvWSkynPaintContext* context, int, const RECT* rect) {
    if (!context || !context->GetDC() || !rect) return E_INVALIDARG;
    RECT r = *rect;
    const COLORREF oldText = SetTextColor(context->GetDC(), RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(context->GetDC(), RGB(255, 255, 255));
    DrawFocusRect(context->GetDC(), &r);
    SetTextColor(context->GetDC(), oldText);
    SetBkColor(context->GetDC(), oldBack);
    return S_OK;
}

HRESULT CHvWSkynManager::GetImageSize(int id, SIZE* size) {
    if (!size) return E_POINTER;
    *size = {};
    CHvWSkynElementImageSet* image = hvskyncontrolops::AsImage(FindElement(id));
    if (!image) return E_INVALIDARG;
    const RECT& r = image->GetImageRect();
    const int full = r.right - r.left;
    size->cx = image->GetItemWidth() > 0 && image->GetItemWidth() < full ? image->GetItemWidth() : full;
    size->cy = r.bottom - r.top;
    return S_OK;
}

HRESULT CHvWSkynManager::DrawImage(CHvWSkynPaintContext* context, int id, POINT at) {
    if (!context) return E_INVALIDARG;
    SIZE size;
    if (HRESULT hr = GetImageSize(id, &size); FAILED(hr)) return hr;
    const RECT r = {at.x, at.y, at.x + size.cx, at.y + size.cy};
    hvskyncontrolops::AsImage(FindElement(id))->DrawItem(context, 0, r, nullptr);
    return S_OK;
}
