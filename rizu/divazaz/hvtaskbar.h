// The taskbar manager: thumbnail toolbar buttons (images from the skin manager, tooltips from the language
// module), an overlay icon and the progress on the main window's taskbar button. Applications derive from it
// to offer buttons and take their clicks; the main window hands its messages to HandleMessage. UI thread only.
#pragma once

#include <windows.h>

#include <cstdint>

struct ITaskbarList3;

// A thumbnail button: command id, image index (-1 none), thumbnail-button flags (-1 none), tooltip string id
// (above 0 that string; 0 the second line of the command's string; below 0 none).
struct HvThumbButton {
    int32_t command;
    int32_t image;
    int32_t flags;
    int32_t tooltip;
};

struct tHVTHUMBBUTTONS {
    int32_t nImageKind; // -1 keeps the image list in use
    const HvThumbButton* pButtons;
    int32_t nButtons;
};
void HvThumbButtons_Init(tHVTHUMBBUTTONS* description);

class CHvTaskbarManager {
public:
    CHvTaskbarManager() = default;
    virtual ~CHvTaskbarManager();
    CHvTaskbarManager(const CHvTaskbarManager&) = delete;
    CHvTaskbarManager& operator=(const CHvTaskbarManager&) = delete;

    virtual void ResetTaskbarButton(HWND window);
    // Whether the application wants thumbnail buttons, and which.
    virtual bool GetThumbButtons(tHVTHUMBBUTTONS* description) { return false; }
    // A thumbnail button was clicked; nonzero when handled.
    virtual int OnThumbButtonCommand(int code, int command) { return 0; }

    HRESULT Init();
    void Term();
    // Nonzero when the message was the manager's (the answer in *result).
    int HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    HRESULT UpdateThumbButtons(HWND window, const tHVTHUMBBUTTONS* description);
    HRESULT SetOverlayIcon(HWND window, UINT iconId, const wchar_t* description);
    HRESULT ClearOverlayIcon(HWND window);
    HRESULT SetNoProgress(HWND window);
    HRESULT SetIndeterminate(HWND window);
    HRESULT SetNormal(HWND window);
    HRESULT SetError(HWND window);
    HRESULT SetPaused(HWND window);
    // done at or above total removes the progress instead of showing a full bar.
    HRESULT SetProgress(HWND window, uint64_t done, uint64_t total);
    HRESULT RefreshImageList(HWND window);

    bool IsEnabled() const { return m_fEnabled != 0; }
    bool HasList() const { return m_pList != nullptr; }
    static UINT GetButtonCreatedMessage();

protected:
    void OnButtonCreated(HWND window);
    HRESULT SetState(HWND window, int state);

    int32_t m_fEnabled = 0;
    ITaskbarList3* m_pList = nullptr;
    int32_t m_nImageKind = -1;
};
