// Pixels of real windows for tests: capture a window's client area into a 32-bit top-down DIB, read pixels,
// and write a capture as PNG so that a person can look at what a failing test saw.
#pragma once

#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

namespace cratest {

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top-down rows

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
    // Number of pixels of exactly this colour (0xRRGGBB).
    size_t Count(uint32_t rgb) const;
};

// Captures the client area from the screen while the window is shown (child windows included).
Capture CaptureClient(HWND window);
// The same read from the screen's own device context: the way to see another process's window.
Capture CaptureClientFromScreen(HWND window);
// Writes the capture as a PNG through WIC; S_OK or the failing HRESULT.
HRESULT SavePng(const Capture& capture, const std::wstring& path);
// Folder for test artefacts: $CRALE_BUILD_DIR/test-artifacts (created), or the current folder.
std::wstring ArtifactFolder();

// Writes a capture of the window to the artefact folder when the current test has failed by the time this
// object ends.
class CaptureOnFailure {
public:
    explicit CaptureOnFailure(HWND window) : window_(window) {}
    ~CaptureOnFailure();
    CaptureOnFailure(const CaptureOnFailure&) = delete;
    CaptureOnFailure& operator=(const CaptureOnFailure&) = delete;

private:
    HWND window_;
};

// Dispatches the thread's pending messages, for at most the given time.
void PumpMessages(DWORD milliseconds = 50);

} // namespace cratest
