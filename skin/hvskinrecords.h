// The value records from which skin elements are built: dimensions with their unit, rectangles, colour
// records and blended colour values, the border descriptor, the layout of GDI-drawn fills and the pattern
// fill.
#pragma once

#include <windows.h>
#include <cstdint>

// A dimension: an even value is a pixel length stored doubled; an odd value a length in dialog units stored
// doubled plus 1.
typedef int32_t HvSkinDim;

struct HvSkinDimPair {
    HvSkinDim x, y;
};

struct HvSkinRect {
    HvSkinDim left, top, right, bottom;
};

// Cells of a nine-grid, one bit each, numbered row by row from the top-left (bit 0) to the bottom-right
// (bit 8); the sections a grid image is cut into are masks of them.
inline constexpr uint32_t HVSKINGRID_TOPLEFT = 0x1;
inline constexpr uint32_t HVSKINGRID_TOPROW = HVSKINGRID_TOPLEFT | 0x6;
inline constexpr uint32_t HVSKINGRID_LEFTCOLUMN = HVSKINGRID_TOPLEFT | 0x48;
inline constexpr uint32_t HVSKINGRID_ALL = HVSKINGRID_TOPROW | 0x1F8;
inline constexpr uint32_t HVSKINGRID_RIGHTCOLUMN = 0x124;
inline constexpr uint32_t HVSKINGRID_MIDDLEROW = 0x38;
inline constexpr uint32_t HVSKINGRID_BOTTOMROW = 0x1C0;

// Colour record kinds.
#define HVSKINCOLOR_SYSTEM 0  // value: a COLOR_* index
#define HVSKINCOLOR_LITERAL 1 // value: bytes blue, green, red, alpha (0xAARRGGBB)
#define HVSKINCOLOR_ELEMENT 2 // value: the id of another Color element

struct HvSkinColor {
    int32_t nKind;
    uint32_t dwValue;
    uint32_t
        dwAdjust; // bits 0-3: any set applies the shift and factors; bits 1, 2, 3 replace hue, sat, light
    float flHueShift;
    float flSaturationFactor;
    float flLightnessFactor;
    float flHue;
    float flSaturation;
    float flLightness;
    float flOpacity;
};
static_assert(sizeof(HvSkinColor) == 40, "colour record");

struct HvSkinColorValue {
    HvSkinColor color1;
    HvSkinColor color2;
    float flBlend;         // weight of the first colour: 1.0 the first alone, 0.0 the second alone
    int32_t fResolved;     // set once the value has been turned into a colour
    uint32_t rgbaResolved; // meaningful while resolved
};
static_assert(sizeof(HvSkinColorValue) == 92, "colour value");

// One side of a fill's border: its colour and its width in plain pixels (0: no border on that side).
struct HvSkinPaintSide {
    HvSkinColorValue color;
    int32_t nWidth;
};

// Border sides in the order left, right, top, bottom, then a reserved word (0).
struct HvSkinPaintDesc {
    HvSkinPaintSide sides[4];
    int32_t nReserved;
};
static_assert(sizeof(HvSkinPaintDesc) == 4 * 96 + 4, "border descriptor");

struct HvSkinFillLayout {
    HvSkinRect rcContent;
    HvSkinPaintDesc border;
    HvSkinRect rcClip;
    HvSkinDimPair offset;
    HvSkinDimPair prefSize;
};

// Pattern types and the raster operations a pattern paints with.
#define HVSKINPATTERN_SINGLEDOTS 0

struct HvSkinPatternFill {
    int32_t nType;
    uint32_t dwRop;
    int32_t xOrigin;
    int32_t yOrigin;
    HvSkinColorValue color1; // the brush's 0 bits (text colour)
    HvSkinColorValue color2; // the brush's 1 bits (background colour)
};

HvSkinDim HvSkinDim_Make(int32_t value, int unit);
void HvSkinDimPair_Init(HvSkinDimPair* pair);
void HvSkinDimPair_Make(HvSkinDimPair* pair, HvSkinDim x, HvSkinDim y);
void HvSkinRect_Init(HvSkinRect* rect);
void HvSkinRect_Make(HvSkinRect* rect, HvSkinDim left, HvSkinDim top, HvSkinDim right, HvSkinDim bottom);
void HvSkinPaintDesc_Init(HvSkinPaintDesc* desc);
void HvSkinFillLayout_Make(HvSkinFillLayout* layout, const HvSkinRect* content, const HvSkinRect* clip);
void HvSkinPatternFill_Make(HvSkinPatternFill* fill, int32_t type, uint32_t rop,
                            const HvSkinColorValue* color1, const HvSkinColorValue* color2, int32_t xOrigin,
                            int32_t yOrigin);

// A literal colour record (no adjustment, opacity 1.0) and a value holding it alone.
void HvSkinColor_MakeLiteral(HvSkinColor* color, uint32_t rgba);
void HvSkinColorValue_MakePlain(HvSkinColorValue* value, const HvSkinColor* color);

class IHvWSkynManagerDCI;
// A colour record turned into a colour (0xAARRGGBB); kind 2 asks the manager for the element's colour.
uint32_t HvSkinColor_Resolve(const HvSkinColor* color, IHvWSkynManagerDCI* manager);
// The blended colour of a value, stored in the value the first time.
uint32_t HvSkinColorValue_Resolve(HvSkinColorValue* value, IHvWSkynManagerDCI* manager);
