#include "audio/engine/uimessages.h"

#include "audio/engine/engine_shell.h"
#include "audio/engine/transportclient.h"

namespace {

constexpr wchar_t kMessageWindowClass[] = L"CraleAudioEngineMessages";
HWND g_messageWindow = nullptr;

LRESULT CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (HvEngineHost_HandleFrameMessage(window, message, wParam, lParam, &result)) return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

void HvEngine_CreateMessageWindow() {
    if (g_messageWindow) return;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = MessageWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kMessageWindowClass;
    RegisterClassW(&wc); // already registered after a restart of the engine: the class is the same
    g_messageWindow =
        CreateWindowExW(0, kMessageWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

void HvEngine_DestroyMessageWindow() {
    if (!g_messageWindow) return;
    DestroyWindow(g_messageWindow);
    g_messageWindow = nullptr;
}

bool HvEngine_PostToUi(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND target = HvEngine_FrameWindow();
    if (!target) target = g_messageWindow;
    return target && PostMessageW(target, message, wParam, lParam);
}
