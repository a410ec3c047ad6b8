// Skinned buttons drawn through the skin manager: a control element in the state the button flags give, with
// an image (a skin image element or an image-list entry) and a text laid out in the element's content area.
#pragma once

#include "rizu/divazaz/hvuilayout.h"

class CHvWSkynManager;
class CHvWSkynPaintContext;

// Image placement of a button with a text: 0 and 1 image at the left, 2 and 3 at the right, 4 image from the
// centre without a text rectangle.
struct HvUISkinButtonOptions {
    int32_t nAlign;
    int32_t nImageMargin; // default 2
    int32_t nImageGap;    // between image and text, default 5
};

// Where a button's parts go.
struct HvUISkinButtonLayout {
    int32_t nState;
    int32_t nImage; // the image element drawn, -1 none
    RECT rcContent;
    RECT rcImage; // empty without an image
    RECT rcText;  // empty without a text
};

#define HVUI_SKIN_IMAGE_BUTTON 1184

// The manager the utilities draw through: the application's skin manager.
CHvWSkynManager* HvUI_GetSkinManager();

HRESULT HvUI_DrawSkinIconButton(CHvWSkynPaintContext* context, const RECT& rect, uint32_t imageFlags, int element,
                                int normal, int hot, int disabled, uint32_t flags);
HRESULT HvUI_LayoutSkinButton(CHvWSkynPaintContext* context, const RECT& rect, const wchar_t* text, int element,
                              int normal, int hot, int disabled, uint32_t flags, int kind,
                              const HvUISkinButtonOptions* options, HvUISkinButtonLayout* out);
// With flag HVUIBTN_FOCUS the focus element is drawn over the content and its result returned; else 0.
HRESULT HvUI_DrawSkinButton(CHvWSkynPaintContext* context, const RECT& rect, const wchar_t* text,
                            uint32_t imageFlags, int element, int normal, int hot, int disabled, int focusElement,
                            uint32_t flags, int kind, const HvUISkinButtonOptions* options,
                            const void* textOptions);
// Image-list buttons on the skin's image button (1184); the image at the position, or centred.
HRESULT HvUI_DrawSkinImageListButton(CHvWSkynPaintContext* context, const RECT& rect, int index, HIMAGELIST normal,
                                     HIMAGELIST hot, HIMAGELIST disabled, uint32_t flags, const POINT* position);
HRESULT HvUI_DrawSkinImageListSetButton(CHvWSkynPaintContext* context, const RECT& rect, int index,
                                        const HvUIImageListSet& set, uint32_t flags, const POINT* position);
// The state and image of an icon or image-list button: pressed, checked (hot), hot, disabled, else normal.
int HvUI_IconButtonState(uint32_t flags, int* image, int normal, int hot, int disabled);
