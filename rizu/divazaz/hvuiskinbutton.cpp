#include "rizu/divazaz/hvuiskinbutton.h"

#include "rizu/divazaz/hvexec.h"
#include "skin/hvskyn.h"

namespace hvuiskinbutton {

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT CentredIn(const RECT& area, SIZE size) {
    RECT r;
    r.left = area.left + (area.right - area.left - size.cx) / 2;
    r.top = area.top + (area.bottom - area.top - size.cy) / 2;
    r.right = r.left + size.cx;
    r.bottom = r.top + size.cy;
    return r;
}

} // namespace hvuiskinbutton

CHvWSkynManager* HvUI_GetSkinManager() {
    CHvApp* app = HvGetApp();
    return app ? app->GetSkinManager() : nullptr;
}

int HvUI_IconButtonState(uint32_t flags, int* image, int normal, int hot, int disabled) {
    int chosen = normal;
    int state = HVUISTATE_NORMAL;
    if (flags & HVUIBTN_PRESSED) {
        state = HVUISTATE_PRESSED;
    } else if (flags & HVUIBTN_CHECKED) {
        const bool isHot = (flags & HVUIBTN_HOT) != 0;
        state = isHot ? HVUISTATE_CHECKED_HOT : HVUISTATE_CHECKED;
        if (isHot) chosen = hot;
    } else if (flags & HVUIBTN_HOT) {
        state = HVUISTATE_HOT;
        chosen = hot;
    } else if (flags & HVUIBTN_DISABLED) {
        state = HVUISTATE_DISABLED;
        chosen = disabled;
    }
    if (image) *image = chosen;
    return state;
}

HRESULT HvUI_DrawSkinIconButton(CHvWSkynPaintContext* context, const RECT& rect, uint32_t, int element,
                                int normal, int hot, int disabled, uint32_t flags) {
    CHvWSkynManager* skins = HvUI_GetSkinManager();
    if (!skins || !context) return E_UNEXPECTED;
    int image = normal;
    const int state = HvUI_IconButtonState(flags, &image, normal, hot, disabled);
    HRESULT hr = skins->PaintControlElement(context->GetWindow(), context, element, state, &rect, 1, 0);
    RECT content;
    skins->GetContentRect(element, state, &rect, &content);
    SIZE size;
    if (image < 0 || FAILED(skins->GetImageSize(image, &size))) return hr;
    RECT at = hvuiskinbutton::CentredIn(content, size);
    if (flags & (HVUIBTN_PRESSED | HVUIBTN_CHECKED)) {
        int dx = 0, dy = 0;
        skins->GetPressedOffset(&dx, &dy);
        OffsetRect(&at, dx, dy);
    }
    skins->DrawImage(context, image, {at.left, at.top});
    return hr;
}

HRESULT HvUI_LayoutSkinButton(CHvWSkynPaintContext*, const RECT& rect, const wchar_t* text, int element,
                              int normal, int hot, int disabled, uint32_t flags, int kind,
                              const HvUISkinButtonOptions* options, HvUISkinButtonLayout* out) {
    if (!out) return E_POINTER;
    *out = {};
    out->nImage = -1;
    CHvWSkynManager* skins = HvUI_GetSkinManager();
    if (!skins) return E_UNEXPECTED;
    const int align = options ? options->nAlign : 0;
    const int margin = options ? options->nImageMargin : 2;
    const int gap = options ? options->nImageGap : 5;
    out->nState = HvUI_StateFromButtonFlags(kind, flags);
    int image = normal;
    if ((flags & HVUIBTN_HOT) && !(flags & HVUIBTN_PRESSED)) image = hot;
    if (flags & HVUIBTN_DISABLED) image = disabled;
    skins->GetContentRect(element, out->nState, &rect, &out->rcContent);
    const RECT& c = out->rcContent;
    const bool hasText = text && text[0];
    SIZE size = {};
    if (image >= 0 && SUCCEEDED(skins->GetImageSize(image, &size)) && size.cx > 0 && size.cy > 0) {
        out->nImage = image;
        int left;
        if (!hasText)
            left = c.left + (c.right - c.left - size.cx) / 2;
        else if (align == 0 || align == 1)
            left = c.left + margin;
        else if (align == 4)
            left = c.left + (c.right - c.left) / 2;
        else
            left = c.right - margin - size.cx;
        const int top = c.top + (c.bottom - c.top - size.cy) / 2;
        out->rcImage = {left, top, left + size.cx, top + size.cy};
    }
    if (hasText && align != 4) {
        out->rcText = c;
        if (out->nImage >= 0) {
            if (align == 0 || align == 1) {
                out->rcText.left = out->rcImage.right + gap;
            } else {
                out->rcText.left = c.left + margin;
                out->rcText.right = out->rcImage.left - gap;
            }
        }
    }
    if (flags & HVUIBTN_PRESSED) {
        int dx = 0, dy = 0;
        if (kind == 1)
            skins->GetPressedOffset2(&dx, &dy);
        else
            skins->GetPressedOffset(&dx, &dy);
        if (out->nImage >= 0) OffsetRect(&out->rcImage, dx, dy);
        if (!hvuiskinbutton::IsEmpty(out->rcText)) OffsetRect(&out->rcText, dx, dy);
    }
    return S_OK;
}

HRESULT HvUI_DrawSkinButton(CHvWSkynPaintContext* context, const RECT& rect, const wchar_t* text, uint32_t,
                            int element, int normal, int hot, int disabled, int focusElement, uint32_t flags,
                            int kind, const HvUISkinButtonOptions* options, const void* textOptions) {
    CHvWSkynManager* skins = HvUI_GetSkinManager();
    if (!skins || !context) return E_UNEXPECTED;
    HvUISkinButtonLayout layout;
    if (HRESULT hr = HvUI_LayoutSkinButton(context, rect, text, element, normal, hot, disabled, flags, kind,
                                           options, &layout);
        FAILED(hr))
        return hr;
    skins->PaintControlElement(context->GetWindow(), context, element, layout.nState, &rect, 1, 0);
    if (!hvuiskinbutton::IsEmpty(layout.rcImage))
        skins->DrawImage(context, layout.nImage, {layout.rcImage.left, layout.rcImage.top});
    if (!hvuiskinbutton::IsEmpty(layout.rcText)) {
        const int align = options ? options->nAlign : 0;
        const int format = (!options || align == 0 || align == 2) ? 5 : 4;
        skins->DrawElementText(context, element, layout.nState, text, &layout.rcText, format, textOptions);
    }
    if (flags & HVUIBTN_FOCUS) return skins->DrawFocus(context, focusElement, &layout.rcContent);
    return 0;
}

HRESULT HvUI_DrawSkinImageListButton(CHvWSkynPaintContext* context, const RECT& rect, int index, HIMAGELIST normal,
                                     HIMAGELIST hot, HIMAGELIST disabled, uint32_t flags, const POINT* position) {
    CHvWSkynManager* skins = HvUI_GetSkinManager();
    if (!skins || !context) return E_UNEXPECTED;
    int ignored = 0;
    const int state = HvUI_IconButtonState(flags, &ignored, 0, 0, 0);
    HRESULT hr = skins->PaintControlElement(context->GetWindow(), context, HVUI_SKIN_IMAGE_BUTTON, state, &rect, 1, 0);
    HIMAGELIST list = normal;
    if (flags & (HVUIBTN_PRESSED | HVUIBTN_HOT | HVUIBTN_CHECKED))
        list = hot;
    else if (flags & HVUIBTN_DISABLED)
        list = disabled;
    if (!list || !normal) return hr;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(normal, &cx, &cy);
    POINT at = position ? *position : POINT{rect.left + (rect.right - rect.left - cx) / 2,
                                            rect.top + (rect.bottom - rect.top - cy) / 2};
    if (flags & (HVUIBTN_PRESSED | HVUIBTN_CHECKED)) {
        int dx = 0, dy = 0;
        skins->GetPressedOffset(&dx, &dy);
        at.x += dx;
        at.y += dy;
    }
    ImageList_Draw(list, index, context->GetDC(), at.x, at.y, ILD_NORMAL);
    return hr;
}

HRESULT HvUI_DrawSkinImageListSetButton(CHvWSkynPaintContext* context, const RECT& rect, int index,
                                        const HvUIImageListSet& set, uint32_t flags, const POINT* position) {
    return HvUI_DrawSkinImageListButton(context, rect, index, HvUI_GetImageList(set, 0, FALSE),
                                        HvUI_GetImageList(set, 1, TRUE), HvUI_GetImageList(set, 2, TRUE), flags,
                                        position);
}
