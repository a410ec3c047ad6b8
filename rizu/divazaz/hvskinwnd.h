// CHvSkinWnd: a window that shows one 32-bit image. Where the desktop allows it the window is layered with
// per-pixel alpha, so soft edges and shadows blend with what lies below; elsewhere the window's region is cut
// from the image's alpha channel and the window paints the image itself. The splash screen is one.
#pragma once

#include "rizu/divazaz/hvwnd.h"
#include "rizu/hvcritsec.h"

#include <vfw.h>

#include <cstdint>

// Skin modes (SetSkinMode).
#define HVSKINWND_MODE_PERPIXEL 0x02u // per-pixel alpha when the desktop allows it
#define HVSKINWND_MODE_LAYERED 0x04u  // keep WS_EX_LAYERED without per-pixel alpha

// Change flags of an update.
#define HVSKINWND_CHANGE_SHAPE 0x01u
#define HVSKINWND_CHANGE_IMAGE 0x02u
#define HVSKINWND_CHANGE_POS 0x04u // position, size or Z order
#define HVSKINWND_CHANGE_OPACITY 0x08u
// Refresh flags of an update.
#define HVSKINWND_REFRESH_INVALIDATE 0x01u
#define HVSKINWND_REFRESH_NOW 0x02u
// Image kinds of an update.
#define HVSKINWND_IMAGE_DIB 0
#define HVSKINWND_IMAGE_NINEGRID 1

// A source image whose corners stay as they are and whose edges and middle repeat to fill a larger target.
struct HvSkinNineGrid {
    BITMAPINFOHEADER* pDib;
    int32_t nLeft;
    int32_t nTop;
    int32_t nRight;
    int32_t nBottom;
};

struct HvSkinWndUpdate {
    uint32_t dwChange;
    uint32_t dwRefresh;
    uint32_t nImageKind;
    // A DIB (the window takes it) or, for a nine-grid, an HvSkinNineGrid (the caller keeps its source).
    void* pImage;
    float flOpacity;
    HWND hwndInsertAfter;
    int32_t x;
    int32_t y;
    int32_t cx;
    int32_t cy;
    uint32_t uSwpFlags;
};

class CHvSkinWnd : public CHvWnd {
public:
    CHvSkinWnd() { Construct(); }
    ~CHvSkinWnd() override { Destruct(); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    void Construct();
    void Destruct();
    void SetSkinMode(uint32_t flags);
    HRESULT Update(const HvSkinWndUpdate& update);
    BOOL MoveSkinWindow(HWND insertAfter, int x, int y, int width, int height, UINT flags);
    // The window's region from the image's alpha: one rectangle per run of visible pixels.
    HRESULT SetShape(const BITMAPINFOHEADER* dib);
    void FreeImage();

    bool IsPerPixelAlpha() const { return m_fLayered != 0; }
    const BITMAPINFOHEADER* GetImage() const { return m_pDib; }

    // Tiles the nine-grid source to the target size into the window's image (kept when it already fits).
    HRESULT TileNineGrid(const HvSkinNineGrid& grid, int width, int height);
    // The region of the image's visible pixels (a full rectangle without the alpha marker); null on failure.
    static HRGN RegionFromDib(const BITMAPINFOHEADER* dib);

    BITMAPINFOHEADER* m_pDib;
    uint32_t m_dwSkinMode;
    int32_t m_fLayered;
    float m_flOpacity;
    HDRAWDIB m_hDrawDib;
    decltype(&::UpdateLayeredWindow) m_pfnUpdateLayeredWindow;

private:
    HRESULT UpdateRegion(const HvSkinWndUpdate& update);
    HRESULT UpdateLayered(const HvSkinWndUpdate& update);
    void TakeImage(BITMAPINFOHEADER* dib);
    HRESULT AcquireDrawDib();
    void ReleaseDrawDib();
    void Paint(HWND hwnd);

    // Without an application (a tool or a test) the window opens a DrawDib handle of its own.
    bool m_fOwnDrawDib = false;
    // The image is replaced by whoever updates the window and painted on the window's own thread.
    CHvCriticalSection m_imageLock;
};
