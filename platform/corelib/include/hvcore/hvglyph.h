// Glyph sets: strips of small pictures from the program's bitmap resources, tinted to the interface's blend
// and saturation levels, and the skinned edge of the classic look.
#pragma once
#include "hvcore.h"
#include "hvlang.h"

#include <commctrl.h>

// What a glyph set is drawn with: the language module, the module behind it and a blend word (low byte: the
// blend level toward the button face, 0-255; second byte: the desaturation, 0-255).
typedef struct CHvSkinContext {
    HHVLANG hLang;
    HINSTANCE hInstance;
    uint32_t dwBlend;
} CHvSkinContext;

HVCORE_FN(HINSTANCE) HvLang_InstFromLang(HHVLANG lang);
// The classic look's edge (the system's edge drawn in the interface's colours).
HVCORE_FN(BOOL) HvDrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

#ifdef __cplusplus
class HVCORE_API CHvGlyphSet {
public:
    // Which glyphs: kind 4 a bitmap resource of the module (or of value1 when it is a module handle), its id,
    // sub-kind 3 a strip of images, the width of one image (value3; 0: square images), and a mask colour
    // (value2; 0 magenta).
    struct ID {
        int32_t kind;
        INT_PTR value1;
        uint32_t resourceId;
        int32_t subKind;
        int32_t reserved1;
        int32_t reserved2;
        int32_t value3;
        INT_PTR value2;
    };

    CHvGlyphSet();
    ~CHvGlyphSet();
    CHvGlyphSet(const CHvGlyphSet&) = delete;
    CHvGlyphSet& operator=(const CHvGlyphSet&) = delete;

    // Loads (again) the strip and tints it; the previous images go. E_INVALIDARG for kinds other than 4,
    // HRESULT_FROM_WIN32 of the failure when the bitmap cannot be read.
    HRESULT Load(const ID& id, const CHvSkinContext& context);
    void Free();
    HIMAGELIST GetImageList() const { return m_hImages; }
    int GetCount() const;

private:
    HIMAGELIST m_hImages;
};
#endif
