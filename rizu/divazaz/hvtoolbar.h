// CHvToolBar: the framework's toolbar. A host window of the framework's own class holds a common-controls
// toolbar; the host loads button texts from the language module, forwards button commands to a command
// target, draws disabled and drop-down buttons itself, answers tooltip and help requests, keeps the control
// sized inside it, and rebuilds the control when system colours or settings change. The customisable form
// adds a button catalogue and a user layout kept in the settings store. UI thread only.
#pragma once

#include "rizu/divazaz/hvwnd.h"

#include <commctrl.h>

#include <cstdint>
#include <vector>

class CHvCommandSet;

// Host flags.
#define HVTB_CENTER 0x1   // the control spans the host's width at the buttons' height, vertically centred
#define HVTB_TABSTOP 0x2  // the toolbar takes part in dialog tab navigation
#define HVTB_SKINBACK 0x4 // the skin engine paints the host's background

// Skin element ids of the buttons, -1 for none: button, whole-drop-down button, whole-drop-down arrow,
// separator, a fifth id, drop-down button, drop-down arrow part, icon-text gap metric, normal, hot and
// disabled icon sets.
struct HvToolbarSkinIds {
    int32_t ids[11];
};

struct HvToolbarDescription {
    const TBBUTTON* pButtons;
    int32_t nButtons;
    int32_t nNormalIcons;
    int32_t nHotIcons;
    int32_t nDisabledIcons;
    DWORD dwStyle;
    DWORD dwExStyle;
};

// A layout entry of a customisable toolbar: {catalogue index, 0}.
struct HvToolbarLayoutEntry {
    int32_t nIndex;
    int32_t nReserved;
};

class CHvToolBar : public CHvWnd {
public:
    explicit CHvToolBar(DWORD hostFlags = 0);
    ~CHvToolBar() override;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    // The tooltip and customisation text of a command: the second line of its language string.
    virtual bool GetButtonText(wchar_t* text, int size, int command);
    // A drop-down button was pressed; 1 leaves the notification unhandled.
    virtual LRESULT OnDropDown(const RECT* screenRect, int command) { return 1; }
    virtual HRESULT Rebuild();

    HRESULT Create(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* buttons, int count,
                   HIMAGELIST normal, HIMAGELIST hot, HIMAGELIST disabled);
    HRESULT CreateWithIcons(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* buttons, int count,
                            int normalElement, int hotElement, int disabledElement);
    HRESULT CreateFromDescription(HWND parent, int id, const HvToolbarDescription* description);

    // Buttons.
    HWND GetControl() const { return m_hwndToolbar; }
    int GetButtonCount() const;
    int GetCommandAt(int index) const;
    int CommandToIndex(int command) const;
    bool HasButton(int command) const { return CommandToIndex(command) >= 0; }
    DWORD GetButtonState(int command) const;
    void SetButtonState(int command, DWORD state);
    void EnableButton(int command, bool enable);
    void EnableAllButtons(bool enable);
    void SetButtonInfo(int command, const TBBUTTONINFOW* info);
    void SetCommandIdAt(int index, int command);
    void ChangeCommandId(int command, int newCommand);
    HRESULT GetButtonRect(int command, RECT* rect) const;
    void SetImageLists(HIMAGELIST disabled, HIMAGELIST hot, HIMAGELIST normal);
    LRESULT SendToolbarMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    void Customize();
    void SetCommandTarget(HWND target) { m_hwndTarget = target; }
    HWND GetCommandTarget() const { return m_hwndTarget; }
    HRESULT DeleteButtons(const int* ids, int count, bool tidy);
    void RemoveExtraSeparators();
    void Measure(SIZE* size) const;
    int GetButtonsHeight() const;
    void Layout();

    // Skin elements.
    void ClearSkinIds();
    void SetDefaultSkinIds();
    const HvToolbarSkinIds& GetSkinIds() const { return m_skin; }
    void SetSkinIds(const HvToolbarSkinIds& ids) { m_skin = ids; }
    bool HasSkinnedButtons() const;
    bool HasSkinnedIcons() const;

    // The customisable form.
    HRESULT CreateCustomisable(HWND parent, DWORD style, DWORD exStyle, int id, const TBBUTTON* catalogue,
                               int catalogueCount, const HvToolbarLayoutEntry* layout, int layoutCount,
                               HIMAGELIST normal, HIMAGELIST hot, HIMAGELIST disabled, UINT settingsRecord);
    HRESULT CreateFromCommands(CHvCommandSet* set, HWND parent, DWORD style, DWORD exStyle, int id,
                               const int* layout, int layoutCount, HIMAGELIST normal, HIMAGELIST hot,
                               HIMAGELIST disabled, UINT settingsRecord);
    void SaveLayout();
    HRESULT ApplyLayout(const HvToolbarLayoutEntry* layout, int count);
    // The current buttons as layout entries.
    std::vector<HvToolbarLayoutEntry> CurrentLayout() const;

protected:
    HRESULT CreateControl();
    HRESULT Setup(DWORD style, DWORD exStyle, const TBBUTTON* buttons, int count, HIMAGELIST normal,
                  HIMAGELIST hot, HIMAGELIST disabled);
    void SetButtonTexts(const TBBUTTON* buttons, int count);
    LRESULT OnNotify(NMHDR* header, bool* handled);
    LRESULT OnCustomDraw(NMTBCUSTOMDRAW* draw);
    LRESULT DrawClassicItem(NMTBCUSTOMDRAW* draw);
    LRESULT DrawSkinnedItem(NMTBCUSTOMDRAW* draw);
    // State, style, image and text (of at most 258 characters, into text) of a button; false when it is gone.
    bool GetButtonInfo(int command, TBBUTTONINFOW* info, wchar_t* text) const;

public:
    // The skin state a button draws in for its custom-draw item state.
    static int SkinStateFromItemState(UINT itemState);

protected:
    HWND m_hwndToolbar = nullptr;
    int32_t m_fTransparent = 0;
    DWORD m_dwHostFlags;
    HWND m_hwndTarget = nullptr;
    int32_t m_nDropped = -1;
    HvToolbarSkinIds m_skin;
    DWORD m_dwPendingStyle = 0;
    DWORD m_dwPendingExStyle = 0;
    // The customisable form.
    std::vector<TBBUTTON> m_catalogue;
    std::vector<HvToolbarLayoutEntry> m_defaultLayout;
    int32_t m_fCustomising = 0;
    HIMAGELIST m_hSavedDisabled = nullptr;
    UINT m_uSettingsRecord = 0;
    bool m_customisable = false;
};
