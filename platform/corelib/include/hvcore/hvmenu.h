// Menus: loading them from the language module, tidying them, and the menu manager that draws a window's
// menu bar and pop-up menus itself (owner-drawn), with command images, check marks and key texts. The
// manager asks its owner three things through overridable operations: the image of a command, the state of a
// pop-up's items before it opens, and the key stroke of a command.
#pragma once
#include "hvcore.h"
#include "hvhotkey.h"
#include "hvlang.h"

#include <commctrl.h>

// The menu template id from the language module (the program's own module when the language module has
// none); null when neither has it.
HVCORE_FN(HMENU) HvLoadMenu(HHVLANG lang, UINT id);
// Tidies a menu between positions first and last (-1: to the end): separators at the start or the end of the
// range, or following another separator, are removed, and so are pop-up items whose sub-menu is empty. The
// number of items removed.
HVCORE_FN(int) HvCleanMenu(HMENU menu, int first, int last);

// What the manager draws with (MenuMan_SetInfo). Lists may be null.
typedef struct _hvmenuman_info {
    int32_t fNewMenus; // the flat look with an image column; 0 the classic look
    int32_t nImages;   // command images (kind 0)
    int32_t cxImage;
    int32_t cyImage;
    HIMAGELIST hImages;
    HIMAGELIST hHotImages;      // kind 1: images of the highlighted item
    HIMAGELIST hDisabledImages; // kind 2: images of disabled items
    int32_t nFrameImages;       // the frame's own images
    int32_t cxFrameImage;
    int32_t cyFrameImage;
    HIMAGELIST hFrameImages;
    HIMAGELIST hGlyphs; // kind 4 (or the frame's list): image 0 the check mark, image 1 the radio mark
    HIMAGELIST hExtra;  // kind 5
} _hvmenuman_info;

#ifdef __cplusplus
class HVCORE_API CHvMenuManager {
public:
    CHvMenuManager();
    virtual ~CHvMenuManager();
    CHvMenuManager(const CHvMenuManager&) = delete;
    CHvMenuManager& operator=(const CHvMenuManager&) = delete;

    // The command's image in the command image list; -1 for none.
    virtual int MenuMan_GetImageIndex(UINT command);
    // Lets the owner bring a pop-up's items up to date (enabled, checked, removed) before it opens; returns
    // the menu to show (the given one by default).
    virtual HMENU MenuMan_InitMenuState(HWND window, HMENU menu);
    // The key stroke that runs the command, shown beside its item when the item's text has no key part.
    virtual BOOL MenuMan_GetAcceleratorInfo(UINT command, tHVHOTKEY* hotkey);

    // Binds the manager to its owner window and takes over the owner's menu bar. E_INVALIDARG without a
    // window.
    HRESULT MenuMan_Init(HWND owner);
    // Hands the menu bar back to the system's drawing and releases fonts and item records.
    void MenuMan_DeInit();
    HRESULT MenuMan_SetInfo(const _hvmenuman_info* info);
    // Draws the owner's (new) menu bar itself; call after SetMenu. Null detaches the bar.
    HRESULT MenuMan_AttachMenuBar(HMENU bar);
    // The owner's window procedure hands every message here first; TRUE when the manager answered it, the
    // answer in *result.
    BOOL MenuMan_HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    BOOL MenuMan_IsInitialized() const;
    const _hvmenuman_info* MenuMan_GetInfo() const;

private:
    struct Impl;
    Impl* m_impl;
};
#endif
