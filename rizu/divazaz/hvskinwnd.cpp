#include "rizu/divazaz/hvskinwnd.h"
#include "rizu/divazaz/hvexec.h"

#include "rizu/hvdrawdib.h"

#include "hvcore/hvdib.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"

#include <vector>

namespace {

constexpr HRESULT kSkinWndRegionFailed = static_cast<HRESULT>(0x8004E003L);

bool SkinWndHasAlpha(const BITMAPINFOHEADER* dib) {
    return dib->biCompression == HVDIB_COMPRESSION_HVDB && dib->biBitCount == 32;
}

LONG SkinWndHeight(const BITMAPINFOHEADER* dib) {
    return dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
}

bool SkinWndHasSize(const BITMAPINFOHEADER* dib) {
    return dib && dib->biWidth > 0 && dib->biHeight != 0;
}

// GDI and DrawDib know only BI_RGB: the core library's alpha marker is hidden while they look at the header.
class SkinWndMarkerHidden {
public:
    explicit SkinWndMarkerHidden(BITMAPINFOHEADER* dib) : m_dib(dib), m_saved(dib->biCompression) {
        if (m_saved == HVDIB_COMPRESSION_HVDB) m_dib->biCompression = BI_RGB;
    }
    ~SkinWndMarkerHidden() { m_dib->biCompression = m_saved; }
    SkinWndMarkerHidden(const SkinWndMarkerHidden&) = delete;
    SkinWndMarkerHidden& operator=(const SkinWndMarkerHidden&) = delete;

private:
    BITMAPINFOHEADER* m_dib;
    DWORD m_saved;
};

// Copies the source rectangle repeatedly over the target rectangle, each piece as large as the source and the
// last one in each direction cut to fit.
HRESULT SkinWndTile(BITMAPINFOHEADER* target, const RECT& to, const BITMAPINFOHEADER* source, const RECT& from) {
    const LONG stepX = from.right - from.left, stepY = from.bottom - from.top;
    if (to.right <= to.left || to.bottom <= to.top) return S_OK;
    if (stepX <= 0 || stepY <= 0) return S_OK;
    for (LONG y = to.top; y < to.bottom; y += stepY) {
        const LONG h = y + stepY <= to.bottom ? stepY : to.bottom - y;
        for (LONG x = to.left; x < to.right; x += stepX) {
            const LONG w = x + stepX <= to.right ? stepX : to.right - x;
            const RECT dst = {x, y, x + w, y + h};
            const RECT src = {from.left, from.top, from.left + w, from.top + h};
            const HRESULT hr = HvDibCopy(target, nullptr, &dst, 0, source, nullptr, &src, 0, 0, 1.0, 1.0);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

} // namespace

void CHvSkinWnd::Construct() {
    m_pDib = nullptr;
    m_dwSkinMode = 0;
    m_fLayered = 0;
    m_flOpacity = 1.0f;
    m_hDrawDib = nullptr;
    m_pfnUpdateLayeredWindow = nullptr;
    if (HMODULE user = GetModuleHandleW(L"USER32"))
        m_pfnUpdateLayeredWindow =
            reinterpret_cast<decltype(&::UpdateLayeredWindow)>(GetProcAddress(user, "UpdateLayeredWindow"));
}

void CHvSkinWnd::Destruct() {
    FreeImage();
    ReleaseDrawDib();
}

void CHvSkinWnd::FreeImage() {
    BITMAPINFOHEADER* old = nullptr;
    {
        CHvCriticalSectionLock lock(&m_imageLock);
        old = m_pDib;
        m_pDib = nullptr;
    }
    if (old) HvDibFree(old);
}

void CHvSkinWnd::TakeImage(BITMAPINFOHEADER* dib) {
    BITMAPINFOHEADER* old = nullptr;
    {
        CHvCriticalSectionLock lock(&m_imageLock);
        if (dib == m_pDib) return;
        old = m_pDib;
        m_pDib = dib;
    }
    if (old) HvDibFree(old);
}

HRESULT CHvSkinWnd::AcquireDrawDib() {
    if (m_hDrawDib) return S_OK;
    CHvApp* app = HvGetApp();
    if (CHvDrawDibManager* pool = app ? app->GetDrawDibManager() : nullptr) return pool->Acquire(&m_hDrawDib);
    m_hDrawDib = DrawDibOpen();
    m_fOwnDrawDib = m_hDrawDib != nullptr;
    return m_hDrawDib ? S_OK : E_FAIL;
}

void CHvSkinWnd::ReleaseDrawDib() {
    if (!m_hDrawDib) return;
    if (m_fOwnDrawDib) {
        DrawDibClose(m_hDrawDib);
        m_hDrawDib = nullptr;
        m_fOwnDrawDib = false;
        return;
    }
    CHvApp* app = HvGetApp();
    if (CHvDrawDibManager* pool = app ? app->GetDrawDibManager() : nullptr) pool->Release(&m_hDrawDib);
    m_hDrawDib = nullptr;
}

void CHvSkinWnd::SetSkinMode(uint32_t flags) {
    m_dwSkinMode = flags;
    m_fLayered = (flags & HVSKINWND_MODE_PERPIXEL) && m_pfnUpdateLayeredWindow && HvIsAllMonitorsHighColor();
    if (!m_hWnd) return;
    // Windows of another thread answer style and region changes synchronously: only real changes are made.
    const LONG_PTR before = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
    LONG_PTR exStyle = before;
    if (m_fLayered) {
        RECT box;
        if (GetWindowRgnBox(m_hWnd, &box) != ERROR) SetWindowRgn(m_hWnd, nullptr, TRUE);
        exStyle |= WS_EX_LAYERED;
    } else if (flags & HVSKINWND_MODE_LAYERED) {
        exStyle |= WS_EX_LAYERED;
    } else {
        exStyle &= ~static_cast<LONG_PTR>(WS_EX_LAYERED);
    }
    if (exStyle != before) SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, exStyle);
}

HRGN CHvSkinWnd::RegionFromDib(const BITMAPINFOHEADER* dib) {
    const LONG width = dib->biWidth, height = SkinWndHeight(dib);
    if (!SkinWndHasAlpha(dib)) return CreateRectRgn(0, 0, width, height);
    BYTE* top = nullptr;
    ptrdiff_t step = 0;
    if (FAILED(HvDibRowAccess(dib, nullptr, 0, &top, &step))) return nullptr;
    // One rectangle per run of visible pixels; GDI joins them into bands itself.
    std::vector<RECT> runs;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* row = top + y * step;
        LONG x = 0;
        while (x < width) {
            while (x < width && row[x * 4 + 3] == 0) ++x;
            const LONG start = x;
            while (x < width && row[x * 4 + 3] != 0) ++x;
            if (x > start) runs.push_back({start, y, x, y + 1});
        }
    }
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + runs.size() * sizeof(RECT));
    auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
    header->dwSize = sizeof(RGNDATAHEADER);
    header->iType = RDH_RECTANGLES;
    header->nCount = static_cast<DWORD>(runs.size());
    header->nRgnSize = static_cast<DWORD>(runs.size() * sizeof(RECT));
    header->rcBound = {0, 0, width, height};
    if (!runs.empty()) memcpy(data.data() + sizeof(RGNDATAHEADER), runs.data(), runs.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data()));
}

HRESULT CHvSkinWnd::SetShape(const BITMAPINFOHEADER* dib) {
    if (!SkinWndHasSize(dib)) {
        if (m_hWnd) SetWindowRgn(m_hWnd, CreateRectRgn(0, 0, 0, 0), TRUE);
        return E_INVALIDARG;
    }
    HRGN region = RegionFromDib(dib);
    if (!region) return kSkinWndRegionFailed;
    if (!m_hWnd || !SetWindowRgn(m_hWnd, region, TRUE)) DeleteObject(region);
    return S_OK;
}

HRESULT CHvSkinWnd::TileNineGrid(const HvSkinNineGrid& grid, int width, int height) {
    if (width < 1 || height < 1) {
        FreeImage();
        return S_OK;
    }
    const BITMAPINFOHEADER* source = grid.pDib;
    if (!SkinWndHasSize(source)) return E_INVALIDARG;
    const DWORD type = HvGetPixelType(source);
    CHvCriticalSectionLock lock(&m_imageLock);
    BITMAPINFOHEADER* target = m_pDib;
    if (!target || target->biWidth != width || SkinWndHeight(target) != height || HvGetPixelType(target) != type) {
        if (FAILED(HvDibAlloc(&target, type, width, height)) || !target) return E_OUTOFMEMORY;
        if (const DWORD table = HvDibColorTableBytes(source); table && table == HvDibColorTableBytes(target))
            memcpy(target + 1, source + 1, table);
    }
    const LONG sw = source->biWidth, sh = SkinWndHeight(source);
    LONG l = grid.nLeft, t = grid.nTop, r = grid.nRight, b = grid.nBottom;
    const RECT middle = {grid.nLeft, grid.nTop, sw - grid.nRight, sh - grid.nBottom};
    if (width < l + r) {
        l = l * width / (l + r);
        r = width - l;
    }
    if (height < t + b) {
        t = t * height / (t + b);
        b = height - t;
    }
    const LONG W = width, H = height;
    // Target columns and rows, and where each takes its pixels in the source.
    const LONG toX[4] = {0, l, W - r, W}, toY[4] = {0, t, H - b, H};
    const LONG fromX[4] = {0, middle.left, sw - r, 0}, fromY[4] = {0, middle.top, sh - b, 0};
    const LONG sizeX[3] = {l, middle.right - middle.left, r}, sizeY[3] = {t, middle.bottom - middle.top, b};
    HRESULT hr = S_OK;
    for (int row = 0; row < 3 && SUCCEEDED(hr); ++row) {
        for (int col = 0; col < 3 && SUCCEEDED(hr); ++col) {
            const RECT to = {toX[col], toY[row], toX[col + 1], toY[row + 1]};
            const RECT from = {fromX[col], fromY[row], fromX[col] + sizeX[col], fromY[row] + sizeY[row]};
            hr = SkinWndTile(target, to, source, from);
        }
    }
    if (FAILED(hr)) {
        if (target != m_pDib) HvDibFree(target);
        return hr;
    }
    if (target != m_pDib) {
        if (m_pDib) HvDibFree(m_pDib);
        m_pDib = target;
    }
    return S_OK;
}

HRESULT CHvSkinWnd::Update(const HvSkinWndUpdate& update) {
    return m_fLayered ? UpdateLayered(update) : UpdateRegion(update);
}

BOOL CHvSkinWnd::MoveSkinWindow(HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    HvSkinWndUpdate update = {};
    update.dwChange = HVSKINWND_CHANGE_POS;
    update.flOpacity = 1.0f;
    update.hwndInsertAfter = insertAfter;
    update.x = x;
    update.y = y;
    update.cx = width;
    update.cy = height;
    update.uSwpFlags = flags;
    return SUCCEEDED(Update(update));
}

HRESULT CHvSkinWnd::UpdateRegion(const HvSkinWndUpdate& update) {
    const uint32_t change = update.dwChange;
    const bool newImage = change & (HVSKINWND_CHANGE_SHAPE | HVSKINWND_CHANGE_IMAGE);
    if (update.nImageKind == HVSKINWND_IMAGE_NINEGRID && newImage && update.pImage) {
        const HRESULT hr = TileNineGrid(*static_cast<const HvSkinNineGrid*>(update.pImage), update.cx, update.cy);
        if (FAILED(hr)) return hr;
        if (change & HVSKINWND_CHANGE_SHAPE) SetShape(m_pDib);
    } else if (update.nImageKind == HVSKINWND_IMAGE_DIB) {
        auto* dib = static_cast<BITMAPINFOHEADER*>(update.pImage);
        if (change & HVSKINWND_CHANGE_SHAPE) SetShape(dib);
        if ((change & HVSKINWND_CHANGE_IMAGE) && dib) TakeImage(dib);
    }
    if (change & HVSKINWND_CHANGE_OPACITY) m_flOpacity = update.flOpacity;
    if ((change & HVSKINWND_CHANGE_IMAGE) && !(change & HVSKINWND_CHANGE_SHAPE) && m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
    if ((change & HVSKINWND_CHANGE_POS) && m_hWnd)
        SetWindowPos(m_hWnd, update.hwndInsertAfter, update.x, update.y, update.cx, update.cy, update.uSwpFlags);
    if (m_hWnd && (update.dwRefresh & HVSKINWND_REFRESH_INVALIDATE)) InvalidateRect(m_hWnd, nullptr, FALSE);
    if (m_hWnd && (update.dwRefresh & HVSKINWND_REFRESH_NOW)) UpdateWindow(m_hWnd);
    return S_OK;
}

HRESULT CHvSkinWnd::UpdateLayered(const HvSkinWndUpdate& update) {
    const uint32_t change = update.dwChange;
    const UINT keepPlace = SWP_NOMOVE | SWP_NOSIZE;
    if (change == HVSKINWND_CHANGE_POS && (update.uSwpFlags & keepPlace) == keepPlace) {
        if (m_hWnd) SetWindowPos(m_hWnd, update.hwndInsertAfter, 0, 0, 0, 0, update.uSwpFlags);
        return S_OK;
    }
    const bool imageAsked = change & (HVSKINWND_CHANGE_SHAPE | HVSKINWND_CHANGE_IMAGE);
    if (update.nImageKind == HVSKINWND_IMAGE_NINEGRID && imageAsked && update.pImage) {
        const HRESULT hr = TileNineGrid(*static_cast<const HvSkinNineGrid*>(update.pImage), update.cx, update.cy);
        if (FAILED(hr)) return hr;
    } else if (update.nImageKind == HVSKINWND_IMAGE_DIB && imageAsked && update.pImage) {
        TakeImage(static_cast<BITMAPINFOHEADER*>(update.pImage));
    }
    if (change & HVSKINWND_CHANGE_OPACITY) m_flOpacity = update.flOpacity;
    const bool moved = (change & HVSKINWND_CHANGE_POS) && !(update.uSwpFlags & SWP_NOMOVE);
    const bool resized = (change & HVSKINWND_CHANGE_POS) && !(update.uSwpFlags & SWP_NOSIZE);
    POINT position = {update.x, update.y};

    HRESULT hr = S_OK;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = nullptr;
    HGDIOBJ previous = nullptr;
    SIZE size = {};
    {
        CHvCriticalSectionLock lock(&m_imageLock);
        if (SkinWndHasSize(m_pDib)) {
            size = {m_pDib->biWidth, SkinWndHeight(m_pDib)};
            BITMAPINFO info = {};
            info.bmiHeader = *m_pDib;
            info.bmiHeader.biCompression = BI_RGB;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biSizeImage = 0;
            void* bits = nullptr;
            section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!section) hr = E_OUTOFMEMORY;
            BYTE* top = nullptr;
            ptrdiff_t step = 0;
            if (SUCCEEDED(hr)) hr = HvDibRowAccess(m_pDib, nullptr, 0, &top, &step);
            const bool hasAlpha = m_pDib->biBitCount == 32;
            const int bytes = m_pDib->biBitCount / 8;
            // The section has the header's orientation: image row y lies at the same place as in the source.
            const ptrdiff_t outStep = info.bmiHeader.biHeight < 0 ? size.cx * 4 : -size.cx * 4;
            BYTE* outTop = static_cast<BYTE*>(bits) + (outStep < 0 ? (size.cy - 1) * size.cx * 4 : 0);
            for (LONG y = 0; SUCCEEDED(hr) && y < size.cy && (bytes == 3 || bytes == 4); ++y) {
                const BYTE* in = top + y * step;
                BYTE* out = outTop + y * outStep;
                for (LONG x = 0; x < size.cx; ++x, in += bytes, out += 4) {
                    const unsigned a = hasAlpha ? in[3] : 255u;
                    out[0] = static_cast<BYTE>(in[0] * a / 255);
                    out[1] = static_cast<BYTE>(in[1] * a / 255);
                    out[2] = static_cast<BYTE>(in[2] * a / 255);
                    out[3] = static_cast<BYTE>(a);
                }
            }
        }
    }
    if (section && SUCCEEDED(hr) && m_hWnd && m_pfnUpdateLayeredWindow) {
        previous = SelectObject(memory, section);
        POINT origin = {0, 0};
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(static_cast<int>(m_flOpacity * 255.0f + 0.5f)),
                               AC_SRC_ALPHA};
        if (!m_pfnUpdateLayeredWindow(m_hWnd, screen, moved ? &position : nullptr,
                                      imageAsked || resized ? &size : nullptr, memory, &origin, 0, &blend,
                                      ULW_ALPHA))
            hr = HV_HRESULT_FROM_WIN32(GetLastError());
        SelectObject(memory, previous);
    }
    if ((change & HVSKINWND_CHANGE_POS) && m_hWnd)
        SetWindowPos(m_hWnd, update.hwndInsertAfter, 0, 0, 0, 0, update.uSwpFlags | keepPlace);
    if (section) DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return hr;
}

void CHvSkinWnd::Paint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    {
        CHvCriticalSectionLock lock(&m_imageLock);
        if (dc && !m_fLayered && SkinWndHasSize(m_pDib) && m_hDrawDib) {
            const int width = m_pDib->biWidth, height = SkinWndHeight(m_pDib);
            SkinWndMarkerHidden hidden(m_pDib);
            DrawDibDraw(m_hDrawDib, dc, 0, 0, width, height, m_pDib, HvDibGetBits(m_pDib), 0, 0, width, height,
                        DDF_HALFTONE);
        }
    }
    EndPaint(hwnd, &paint);
}

LRESULT CHvSkinWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            if (m_fLayered)
                SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
            return FAILED(AcquireDrawDib()) || !m_hDrawDib ? -1 : 0;
        case WM_DESTROY:
            FreeImage();
            ReleaseDrawDib();
            return 0;
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        default:
            return CHvWnd::WindowProc(hwnd, message, wParam, lParam);
    }
}
