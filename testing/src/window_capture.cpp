#include "cratest/window_capture.h"

#include <gtest/gtest.h>
#include <wincodec.h>

namespace cratest {

size_t Capture::Count(uint32_t rgb) const {
    size_t n = 0;
    for (uint32_t p : pixels)
        if ((p & 0xFFFFFF) == rgb) ++n;
    return n;
}

namespace {

// Copies a rectangle of a device context into a capture.
Capture Grab(HDC src, int x, int y, int width, int height) {
    Capture c;
    if (width <= 0 || height <= 0) return c;
    c.width = width;
    c.height = height;
    c.pixels.assign(static_cast<size_t>(c.width) * c.height, 0);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = c.width;
    bi.bmiHeader.biHeight = -c.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC mem = CreateCompatibleDC(src);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, c.width, c.height, src, x, y, SRCCOPY);
    GdiFlush();
    if (bits) memcpy(c.pixels.data(), bits, c.pixels.size() * 4);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return c;
}

} // namespace

Capture CaptureClient(HWND window) {
    RECT rc;
    if (!GetClientRect(window, &rc)) return {};
    HDC src = GetDC(window);
    Capture c = Grab(src, 0, 0, rc.right - rc.left, rc.bottom - rc.top);
    ReleaseDC(window, src);
    return c;
}

Capture CaptureClientFromScreen(HWND window) {
    RECT rc;
    if (!GetClientRect(window, &rc)) return {};
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    Capture c = Grab(screen, origin.x, origin.y, rc.right - rc.left, rc.bottom - rc.top);
    ReleaseDC(nullptr, screen);
    return c;
}

HRESULT SavePng(const Capture& capture, const std::wstring& path) {
    if (capture.width <= 0 || capture.height <= 0) return E_INVALIDARG;
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr)) hr = frame->SetSize(capture.width, capture.height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    if (SUCCEEDED(hr))
        hr = frame->WritePixels(capture.height, capture.width * 4, static_cast<UINT>(capture.pixels.size() * 4),
                                reinterpret_cast<BYTE*>(const_cast<uint32_t*>(capture.pixels.data())));
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    if (factory) factory->Release();
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

std::wstring ArtifactFolder() {
    wchar_t dir[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"CRALE_BUILD_DIR", dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L".";
    std::wstring folder = std::wstring(dir) + L"/test-artifacts";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

CaptureOnFailure::~CaptureOnFailure() {
    if (!testing::Test::HasFailure() || !IsWindow(window_)) return;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "capture";
    std::wstring path = ArtifactFolder() + L"/" + std::wstring(name.begin(), name.end()) + L".png";
    if (SUCCEEDED(SavePng(CaptureClient(window_), path)))
        std::fprintf(stderr, "capture written: %ls\n", path.c_str());
}

void PumpMessages(DWORD milliseconds) {
    DWORD start = GetTickCount();
    MSG msg;
    do {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(1);
    } while (GetTickCount() - start < milliseconds);
}

} // namespace cratest
