#include "skin/hvskinrecords.h"
#include "skin/hvskyn.h"

#include "hvcore/hvcolor.h"

#include <cstring>

namespace {

// References between Color elements may form a ring; past this depth a reference resolves to transparent
// black.
constexpr int kMaxReferenceDepth = 32;
thread_local int t_referenceDepth = 0;

int ClampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

HVRGBA Unpack(uint32_t c) {
    HVRGBA p;
    std::memcpy(&p, &c, 4);
    return p;
}

uint32_t Pack(HVRGBA p) {
    uint32_t c;
    std::memcpy(&c, &p, 4);
    return c;
}

uint32_t BaseColor(const HvSkinColor* color, IHvWSkynManagerDCI* manager) {
    switch (color->nKind) {
        case HVSKINCOLOR_SYSTEM: {
            COLORREF ref = GetSysColor(static_cast<int>(color->dwValue));
            HVRGBA p = {GetBValue(ref), GetGValue(ref), GetRValue(ref), 255};
            return Pack(p);
        }
        case HVSKINCOLOR_LITERAL:
            return color->dwValue;
        case HVSKINCOLOR_ELEMENT: {
            if (!manager || t_referenceDepth >= kMaxReferenceDepth) return 0;
            ++t_referenceDepth;
            uint32_t c = manager->GetColor(static_cast<int>(color->dwValue));
            --t_referenceDepth;
            return c;
        }
        default:
            return 0;
    }
}

} // namespace

HvSkinDim HvSkinDim_Make(int32_t value, int unit) {
    uint32_t doubled = static_cast<uint32_t>(value) * 2u;
    switch (unit) {
        case 0:
            return static_cast<int32_t>(doubled);
        case 1:
            return static_cast<int32_t>(doubled + 1u);
        default:
            return 0;
    }
}

void HvSkinDimPair_Init(HvSkinDimPair* pair) {
    pair->x = pair->y = 0;
}

void HvSkinDimPair_Make(HvSkinDimPair* pair, HvSkinDim x, HvSkinDim y) {
    pair->x = x;
    pair->y = y;
}

void HvSkinRect_Init(HvSkinRect* rect) {
    rect->left = rect->top = rect->right = rect->bottom = 0;
}

void HvSkinRect_Make(HvSkinRect* rect, HvSkinDim left, HvSkinDim top, HvSkinDim right, HvSkinDim bottom) {
    rect->left = left;
    rect->top = top;
    rect->right = right;
    rect->bottom = bottom;
}

void HvSkinPaintDesc_Init(HvSkinPaintDesc* desc) {
    for (HvSkinPaintSide& side : desc->sides) {
        for (HvSkinColor* c : {&side.color.color1, &side.color.color2}) {
            c->nKind = HVSKINCOLOR_LITERAL;
            c->dwValue = 0;
            c->dwAdjust = 0;
            c->flHueShift = c->flSaturationFactor = c->flLightnessFactor = 0.0f;
            c->flHue = c->flSaturation = c->flLightness = 0.0f;
            c->flOpacity = 1.0f;
        }
        side.color.flBlend = 1.0f;
        side.color.fResolved = 0; // the resolved colour itself is left as it is
        side.nWidth = 0;
    }
    desc->nReserved = 0;
}

void HvSkinFillLayout_Make(HvSkinFillLayout* layout, const HvSkinRect* content, const HvSkinRect* clip) {
    layout->rcContent = *content;
    HvSkinPaintDesc_Init(&layout->border);
    layout->rcClip = *clip;
    HvSkinDimPair_Init(&layout->offset);
    HvSkinDimPair_Init(&layout->prefSize);
}

void HvSkinPatternFill_Make(HvSkinPatternFill* fill, int32_t type, uint32_t rop,
                            const HvSkinColorValue* color1, const HvSkinColorValue* color2, int32_t xOrigin,
                            int32_t yOrigin) {
    fill->nType = type;
    fill->dwRop = rop;
    fill->xOrigin = xOrigin;
    fill->yOrigin = yOrigin;
    fill->color1 = *color1;
    fill->color2 = *color2;
}

void HvSkinColor_MakeLiteral(HvSkinColor* color, uint32_t rgba) {
    std::memset(color, 0, sizeof *color);
    color->nKind = HVSKINCOLOR_LITERAL;
    color->dwValue = rgba;
    color->flOpacity = 1.0f;
}

void HvSkinColorValue_MakePlain(HvSkinColorValue* value, const HvSkinColor* color) {
    std::memset(value, 0, sizeof *value);
    value->color1 = *color;
    HvSkinColor_MakeLiteral(&value->color2, 0);
    value->flBlend = 1.0f;
}

uint32_t HvSkinColor_Resolve(const HvSkinColor* color, IHvWSkynManagerDCI* manager) {
    if (!color) return 0;
    HVRGBA p = Unpack(BaseColor(color, manager));
    if (color->flOpacity != 1.0f) p.a = static_cast<BYTE>(static_cast<int>(p.a * color->flOpacity + 0.5f));
    if (color->dwAdjust & 0xF) {
        HVHSL hsl;
        HVRGBA_To_HVHSL(&p, &hsl);
        int turned = static_cast<int>((color->flHueShift + hsl.h) * -360.0f);
        hsl.h = static_cast<float>((360 - turned) % 360) / 360.0f;
        hsl.s = Clamp01(hsl.s * color->flSaturationFactor);
        hsl.l = Clamp01(hsl.l * color->flLightnessFactor);
        if (color->dwAdjust & 0x2) hsl.h = color->flHue;
        if (color->dwAdjust & 0x4) hsl.s = color->flSaturation;
        if (color->dwAdjust & 0x8) hsl.l = color->flLightness;
        HVHSL_To_HVRGBA(&hsl, &p);
    }
    return Pack(p);
}

uint32_t HvSkinColorValue_Resolve(HvSkinColorValue* value, IHvWSkynManagerDCI* manager) {
    if (!value) return 0;
    if (value->fResolved) return value->rgbaResolved;
    HVRGBA c1 = Unpack(HvSkinColor_Resolve(&value->color1, manager));
    HVRGBA c2 = Unpack(HvSkinColor_Resolve(&value->color2, manager));
    const int w = static_cast<uint8_t>(255 - static_cast<int>(value->flBlend * 255.0f + 0.5f));
    const BYTE* a = &c1.b;
    const BYTE* b = &c2.b;
    HVRGBA out;
    BYTE* o = &out.b;
    for (int i = 0; i < 4; ++i) {
        int d = (b[i] - a[i]) * w + 128;
        o[i] = static_cast<BYTE>(ClampByte(a[i] + ((d + (d >> 8)) >> 8)));
    }
    value->rgbaResolved = Pack(out);
    value->fResolved = 1;
    return value->rgbaResolved;
}
