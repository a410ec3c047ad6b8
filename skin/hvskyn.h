// The skin manager: the one place through which painting code reaches the current skin. It keeps the element
// list (every element has an id from 1000 up and a kind), the DrawDib handle, the theme data, the stock GDI
// items, shared fonts and the scratch bitmap, and answers the drawing interface that elements, paint contexts
// and skinned controls call while they paint.
#pragma once

#include "skin/hvskinrecords.h"

// The image-list handle, without the common controls' header.
struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;

#include "hvcore/hvheapobject.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvtheme.h"

#include <vfw.h>

#include <memory>
#include <vector>

class CHvErrorLog;
class CHvWSkynManager;
class CHvWSkynPaintContext;
class CHvWSkynElement;
class CHvWSkynElementFont;
class CHvWSkynElementImageSet;
struct CHvWSkynFontResource;
struct CHvWSkynDib;

// Element kinds.
#define HVSKYN_KIND_IMAGESET 3
#define HVSKYN_KIND_FILL 4
#define HVSKYN_KIND_COLOR 5
#define HVSKYN_KIND_FONT 6
#define HVSKYN_KIND_CONTROL 7
#define HVSKYN_KIND_METRIC 8

#define HVSKYN_FIRST_ID 1000

// Element ids the framework passes.
#define HVSKYN_ID_DIALOG_BASEUNIT_X 1048
#define HVSKYN_ID_DIALOG_BASEUNIT_Y 1049
#define HVSKYN_ID_BUTTON_PRESSED_X 1052
#define HVSKYN_ID_BUTTON_PRESSED_Y 1053
#define HVSKYN_ID_TOOLBUTTON_PRESSED_X 1054
#define HVSKYN_ID_TOOLBUTTON_PRESSED_Y 1055
#define HVSKYN_ID_TOOLTIP_FONT 1107
#define HVSKYN_ID_TOOLBAR_BUTTON 1137
#define HVSKYN_ID_TOOLBAR_DROPDOWN 1138
#define HVSKYN_ID_TOOLBAR_DROPDOWN_ARROW 1139
#define HVSKYN_ID_TOOLBAR_SEPARATOR 1140
#define HVSKYN_ID_TOOLBAR_SEPARATOR_VERT 1141
#define HVSKYN_ID_TOOLBAR_SPLIT 1142
#define HVSKYN_ID_TOOLBAR_SPLIT_ARROW 1143
#define HVSKYN_ID_TOOLBAR_IMAGE_TEXT_GAP 1144
#define HVSKYN_ID_IMAGE_BUTTON 1184
#define HVSKYN_ID_HSCROLL_CX 1186
#define HVSKYN_ID_HSCROLL_CY 1187
#define HVSKYN_ID_VSCROLL_CX 1188
#define HVSKYN_ID_VSCROLL_CY 1189

// The settings block handed to the manager's initialisation.
struct tHVSKYNSETTINGS {
    HINSTANCE hInstance;        // the program, whose folder holds the skins folder
    HHVLANG hLang;              // the language module
    int32_t fEnableThemes;      // use visual styles where the skin draws through the theme
    wchar_t szSkinsFolder[260]; // sub-folder name of the skins, "skins"
};
static_assert(sizeof(tHVSKYNSETTINGS) == 544, "settings block");

// Draw parameters of an image element: opacity factor, clip flag and clip rectangle, drawing flags.
struct HvSkinDrawParams {
    float flOpacity;
    int32_t fClip;
    RECT rcClip;
    uint32_t dwFlags;
};

// A shared scratch bitmap, 32 bits per pixel, top-down.
struct CHvWSkynDib {
    HBITMAP hBitmap;
    void* pBits;
    int nWidth;
    int nHeight;
};

// The drawing interface that elements, paint contexts and skinned controls call while they paint.
class IHvWSkynManagerDCI {
public:
    virtual HDRAWDIB GetDrawDib() = 0;
    virtual tXPTHEME* GetThemeData() = 0;
    virtual uint32_t GetColor(int id) = 0;
    virtual CHvWSkynElementFont* GetFontElement(int id, CHvWSkynElementFont** element) = 0;
    virtual CHvWSkynFontResource* GetFontResource(const LOGFONTW* desc, float scale) = 0;
    virtual HRESULT InitFontResource(CHvWSkynFontResource* resource, const LOGFONTW* desc, float scale) = 0;
    virtual HFONT GetFontHandle(CHvWSkynFontResource* resource) = 0;
    virtual void GetFontLogFont(CHvWSkynFontResource* resource, LOGFONTW* out) = 0;
    virtual void DrawImageSetElement(CHvWSkynPaintContext* context, CHvWSkynElementImageSet* element,
                                     int item, const RECT* rect, const HvSkinDrawParams* params) = 0;
    virtual HGDIOBJ GetStockItem(int index) = 0;
    virtual bool SendPaintBackground(HWND window, CHvWSkynPaintContext* context) = 0;
    virtual CHvWSkynDib* GetScratchDib(int width, int height) = 0;

protected:
    ~IHvWSkynManagerDCI() = default;
};

// Adding elements in code: the manager hands this to AddCustomElements during its initialisation. Each call
// registers the element under its id, replacing a built-in element of that id.
class IHvWSkynManagerAdd {
public:
    virtual HRESULT AddColor(int id, const wchar_t* name, const HvSkinColorValue* value) = 0;
    virtual HRESULT AddFont(int id, const wchar_t* name, const LOGFONTW* font) = 0;
    // A 32-bit top-down image of width x height pixels (bytes blue, green, red, alpha; alpha premultiplied
    // when hasAlpha), cut into items of itemWidth pixels.
    virtual HRESULT AddImageSet(int id, const wchar_t* name, const uint32_t* pixels, int width, int height,
                                bool hasAlpha, int itemWidth, uint32_t drawFlags) = 0;
    virtual HRESULT AddMetricValue(int id, const wchar_t* name, int value) = 0;
    virtual HRESULT AddPatternFill(int id, const wchar_t* name, const HvSkinPatternFill* fill) = 0;

protected:
    ~IHvWSkynManagerAdd() = default;
};

// A paint context over a device context: where skin elements draw. The origin maps the context's rectangle
// into the device context.
class CHvWSkynPaintContext {
public:
    CHvWSkynPaintContext(HDC dc, HWND window, const RECT* rect);
    virtual ~CHvWSkynPaintContext() = default;

    HDC GetDC() const { return m_hdc; }
    HWND GetWindow() const { return m_hwnd; }
    const RECT& GetRect() const { return m_rc; }
    void SetRect(const RECT& rc) { m_rc = rc; }
    POINT GetOrigin() const;
    void OffsetOrigin(int dx, int dy);
    // Draws part of a 32-bit bitmap into a rectangle of the context: with per-pixel alpha (premultiplied)
    // when asked, scaled to the destination, with the parameters' opacity and clip. An opacity that rounds
    // to alpha 0 draws nothing.
    void DrawDib(HBITMAP bitmap, const RECT& source, const RECT& dest, bool perPixelAlpha,
                 const HvSkinDrawParams& params);
    void FillBlack(const RECT& rect);

protected:
    HDC m_hdc;
    HWND m_hwnd;
    RECT m_rc;
};

// A paint context over a plain device context and a window or rectangle, made before skin drawing and
// finished after it.
class CHvWSkynLegacyPaintContext : public CHvWSkynPaintContext {
public:
    CHvWSkynLegacyPaintContext(HDC dc, HWND window);
    CHvWSkynLegacyPaintContext(HDC dc, const RECT& rect);
    ~CHvWSkynLegacyPaintContext() override;

private:
    int m_saved;
};

// One element of the skin.
class CHvWSkynElement {
public:
    CHvWSkynElement(int id, int kind, const wchar_t* name);
    virtual ~CHvWSkynElement() = default;
    int GetId() const { return m_id; }
    int GetKind() const { return m_kind; }
    const wchar_t* GetName() const { return m_name.data(); }
    // The system or the skin changed: drop cached values.
    virtual void OnRefresh(CHvWSkynManager*) {}

private:
    int m_id;
    int m_kind;
    std::vector<wchar_t> m_name;
};

class CHvWSkynElementColor : public CHvWSkynElement {
public:
    CHvWSkynElementColor(int id, const wchar_t* name, const HvSkinColorValue& value);
    HvSkinColorValue& Value() { return m_value; }
    void OnRefresh(CHvWSkynManager*) override { m_value.fResolved = 0; }

private:
    HvSkinColorValue m_value;
};

class CHvWSkynElementFont : public CHvWSkynElement {
public:
    CHvWSkynElementFont(int id, const wchar_t* name, const LOGFONTW& font);
    const LOGFONTW& GetLogFont() const { return m_font; }
    // The element's font at a scale, from the manager's shared font resources.
    HFONT GetFont(CHvWSkynManager* manager, float scale = 1.0f);

private:
    LOGFONTW m_font;
};

class CHvWSkynElementImageSet : public CHvWSkynElement {
public:
    CHvWSkynElementImageSet(int id, const wchar_t* name, HBITMAP image, const RECT& imageRect, bool hasAlpha,
                            int itemWidth, uint32_t drawFlags);
    ~CHvWSkynElementImageSet() override;
    // Draws item number item into the rectangle; an item outside the image fills the rectangle black.
    void DrawItem(CHvWSkynPaintContext* context, int item, const RECT& rect, const HvSkinDrawParams* params);
    int GetItemWidth() const { return m_itemWidth; }
    const RECT& GetImageRect() const { return m_imageRect; }
    // The items as an image list (made on first use, kept with the element); null when it cannot be made.
    HIMAGELIST GetImageList();

private:
    HIMAGELIST m_imageList = nullptr;
    HBITMAP m_image;
    RECT m_imageRect; // the element's part of its image file
    bool m_hasAlpha;
    int m_itemWidth;
    uint32_t m_drawFlags;
};

class CHvWSkynElementMetric : public CHvWSkynElement {
public:
    // fromSystem: the value is the system's (asked at each refresh); otherwise the fixed value.
    CHvWSkynElementMetric(int id, const wchar_t* name, bool fromSystem, int value);
    int GetValue() const { return m_value; }
    void OnRefresh(CHvWSkynManager* manager) override;

private:
    bool m_fromSystem;
    int m_value;
};

class CHvWSkynElementPatternFill : public CHvWSkynElement {
public:
    CHvWSkynElementPatternFill(int id, const wchar_t* name, const HvSkinPatternFill& fill);
    void Paint(CHvWSkynManager* manager, CHvWSkynPaintContext* context, const RECT& rect);
    void OnRefresh(CHvWSkynManager*) override { m_fill.color1.fResolved = m_fill.color2.fResolved = 0; }

private:
    HvSkinPatternFill m_fill;
};

// A font shared by every element that asks for the same description and scale.
struct CHvWSkynFontResource {
    LOGFONTW lf;
    float scale;
    HFONT hFont;
};

class CHvWSkynManager : public IHvWSkynManagerDCI {
public:
    CHvWSkynManager();
    CHvWSkynManager(const CHvWSkynManager&) = delete;
    CHvWSkynManager& operator=(const CHvWSkynManager&) = delete;
    HV_HEAP_OBJECT()

    // Drawing interface.
    HDRAWDIB GetDrawDib() override { return m_hDrawDib; }
    tXPTHEME* GetThemeData() override { return &m_theme; }
    uint32_t GetColor(int id) override;
    CHvWSkynElementFont* GetFontElement(int id, CHvWSkynElementFont** element) override;
    CHvWSkynFontResource* GetFontResource(const LOGFONTW* desc, float scale) override;
    HRESULT InitFontResource(CHvWSkynFontResource* resource, const LOGFONTW* desc, float scale) override;
    HFONT GetFontHandle(CHvWSkynFontResource* resource) override;
    void GetFontLogFont(CHvWSkynFontResource* resource, LOGFONTW* out) override;
    void DrawImageSetElement(CHvWSkynPaintContext* context, CHvWSkynElementImageSet* element, int item,
                             const RECT* rect, const HvSkinDrawParams* params) override;
    HGDIOBJ GetStockItem(int index) override;
    bool SendPaintBackground(HWND window, CHvWSkynPaintContext* context) override;
    CHvWSkynDib* GetScratchDib(int width, int height) override;

    // The manager's own operations; derived managers may replace the hooks.
    virtual ~CHvWSkynManager();
    virtual HRESULT AddCustomElements(IHvWSkynManagerAdd* add);
    virtual void RefreshTopWindows(int ignored, int flag);
    virtual HRESULT LoadSkin(const wchar_t* name, CHvErrorLog* log);
    virtual LONG FilterSubclassedCtlException(EXCEPTION_POINTERS* exception);
    virtual int GetMetricOverride(int id, int* value);
    virtual HRESULT AddEllipseFill(int controlId, int state, const void* ellipse);
    virtual HRESULT AddMetric(int id, const wchar_t* name);

    // Initialisation with the settings block (reserved 0); the first failure terminates and is returned.
    HRESULT Init(const tHVSKYNSETTINGS* settings, int reserved);
    void Term();
    bool IsInitialized() const { return m_hDrawDib != nullptr; }

    // Reacts to theme and system-preference changes; nonzero when it handled the message (*result then holds
    // the answer).
    int HandleSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Re-reads everything that depends on the system: base units, elements' cached values, top windows.
    void Refresh(int flag);

    // The element of an id (the skin's when it defines one, else the built-in one), or null.
    CHvWSkynElement* FindElement(int id) const;
    int GetMetric(int id);
    // The image list of an ImageSet element, or null for other ids.
    HIMAGELIST GetImageList(int id);
    // The system's value of a metric element (after asking GetMetricOverride).
    int GetSystemMetricDefault(int id);
    // A dimension in pixels, horizontally or vertically.
    int DimToPixelsX(HvSkinDim dim) const;
    int DimToPixelsY(HvSkinDim dim) const;
    void GetPressedOffset(int* x, int* y);
    void GetPressedOffset2(int* x, int* y);
    HRESULT DrawFill(CHvWSkynPaintContext* context, int id, const RECT* rect);

    // Control elements (drawn in a state: 1 normal, 2 hot, 3 pressed, 4 disabled, 5 checked, 6 checked and
    // hot). An id that names no control draws nothing and measures as empty.
    HRESULT PaintControlElement(HWND window, CHvWSkynPaintContext* context, int id, int state, const RECT* rect,
                                int erase, int options);
    // The content rectangle of a control element; the outer rectangle itself for other elements.
    HRESULT GetContentRect(int id, int state, const RECT* outer, RECT* content);
    // Text in a control element's text style; format 4 left and vertically centred, 5 centred.
    HRESULT DrawElementText(CHvWSkynPaintContext* context, int id, int state, const wchar_t* text,
                            const RECT* rect, int format, const void* options);
    HRESULT MeasureControlText(int id, int state, const wchar_t* text, SIZE* size);
    // The preferred size of a control element in a state; zero when it has none.
    HRESULT GetControlSize(int id, int state, SIZE* size);
    // The keyboard-focus cue over a rectangle.
    HRESULT DrawFocus(CHvWSkynPaintContext* context, int id, const RECT* rect);
    // Image elements: the size of one item, and item 0 drawn at a point in its own size.
    HRESULT GetImageSize(int id, SIZE* size);
    HRESULT DrawImage(CHvWSkynPaintContext* context, int id, POINT at);
    // Paints the parent's background behind a skinned child into the context.
    void PaintParentBackground(HWND child, CHvWSkynPaintContext* context);
    UINT GetPaintBackgroundMessage() const { return m_uPaintBackgroundMsg; }
    // Readies a window paint handler: false when its clip area is empty; flags bit 0 asks for a back buffer.
    bool PreparePaint(class CHvWSkynPaintHandler* handler, uint32_t flags);
    const wchar_t* GetSkinsFolder() const { return m_szSkinsFolder; }
    const tHVSKYNSETTINGS& GetSettings() const { return m_settings; }
    HFONT GetDefaultFont();

    // Registers an element under its id; skin 1 makes it the skin's element of the id, else the built-in one.
    HRESULT RegisterElement(std::unique_ptr<CHvWSkynElement> element, bool skin);

private:
    class AddInterface;
    struct Entry {
        std::unique_ptr<CHvWSkynElement> builtIn;
        std::unique_ptr<CHvWSkynElement> skin;
    };

    HRESULT RegisterBuiltIns();
    HRESULT RegisterBuiltInControls();
    void ClearLists();

    tHVSKYNSETTINGS m_settings;
    HDRAWDIB m_hDrawDib;
    UINT m_uPaintBackgroundMsg;
    tXPTHEME m_theme;
    HBRUSH m_hbrHalftone; // the stock table's only entry
    int m_baseUnitX;
    int m_baseUnitY;
    std::vector<Entry> m_elements;
    std::vector<std::unique_ptr<CHvWSkynFontResource>> m_fonts;
    CHvWSkynFontResource* m_defaultFont;
    CHvWSkynDib m_scratch;
    wchar_t m_szSkinsFolder[MAX_PATH];
    bool m_listsMade;
};
