// The keyboard customisation dialog: the user picks, edits, saves under a new name and deletes key maps. A
// resizable frame (template 17101) holds the pane (template 17100) with the key-map chooser, a filter, the
// command tree, the shortcut-entry control, Add, Replace and Remove, and the list of places where the entered
// stroke is already bound. Edits go to the dialog's own lists; only OK changes the live key maps, and only
// Save As writes a key-map file (Delete removes one).
#pragma once

#include "rizu/controls/hvmessageballoon.h"
#include "rizu/controls/hvresizer.h"
#include "rizu/divazaz/hvkeymapset.h"
#include "rizu/divazaz/hvwnd.h"
#include "rizu/divazaz/keysui/hvkeymaptree.h"

#include "hvcore/hvhotkey.h"

#include <commctrl.h>

#include <vector>

// Templates and controls.
#define IDD_HVKEYMAPUI 17100
#define IDD_HVKEYSDLG 17101
#define IDD_HVSAVEKEYMAPAS 9
#define IDB_HVKEYMAPUI_ICONS 17102
#define IDC_HVKEYS_PANE 120
#define IDC_HVKEYS_GRIP 4346
#define IDC_HVKEYS_CHOOSER 108
#define IDC_HVKEYS_DELETE 109
#define IDC_HVKEYS_SAVEAS 110
#define IDC_HVKEYS_FILTER 111
#define IDC_HVKEYS_TREE 112
#define IDC_HVKEYS_ADD 113
#define IDC_HVKEYS_REMOVE 114
#define IDC_HVKEYS_HOTKEY 115
#define IDC_HVKEYS_REPLACE 116
#define IDC_HVKEYS_ASSIGNED 117
#define IDC_HVKEYS_FIND 118
#define IDC_HVKEYS_HOTKEYLABEL 121
#define IDC_HVKEYS_ASSIGNEDLABEL 122
#define IDC_HVSAVEAS_NAME 123

// Texts.
#define IDS_HVKEYS_DEFAULTMAP 33303
#define IDS_HVKEYS_BADNAME 33304
#define IDS_HVKEYS_OVERWRITE 33305
#define IDS_HVKEYS_DISCARD 33306
#define IDS_HVKEYS_NEEDMODIFIER 33308
#define IDS_HVKEYS_DEFAULTREADONLY 33309

// Runs the dialog modally over the parent with the context descriptors: 1 after OK, 2 after Cancel, or the
// failure of the modal run.
int HvKeysDlg_Run(HWND parent, int count, const tHVKEYMAPUICONTEXT* descriptors);

// The pane.
class CHvKeyMapUI : public CHvDialog {
public:
    CHvKeyMapUI(int count, const tHVKEYMAPUICONTEXT* descriptors);
    ~CHvKeyMapUI() override;

    int DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    // OK: the selected map becomes the one in use and every changed context's list the live list.
    void ApplyOK();

    // Key maps.
    HRESULT FillChooser();
    HRESULT SelectMap(int index, bool keep);
    int GetSelectedMap() const { return m_nSelected; }
    int GetMapCount() const { return static_cast<int>(m_maps.size()); }
    tHVKEYMAPSET* GetMap(int index) const { return m_maps[static_cast<size_t>(index)]; }
    bool AnyChanges() const;
    HRESULT SaveAs(const wchar_t* name);
    HRESULT DeleteSelectedMap(bool recycle);

    // The stroke in the shortcut-entry control.
    bool GetStroke(tHVHOTKEY* stroke) const;
    void SetStroke(const tHVHOTKEY* stroke);
    bool IsStrokeAllowed(const tHVHOTKEY& stroke, const HvKeyMapUIContext* context) const;

    // Editing the current command row.
    HRESULT AddBinding();
    HRESULT RemoveBinding();
    HRESULT ReplaceBinding();
    void UpdateButtons();
    void RefreshAssigned();
    void OnTreeSelection(HVPROPITEM* item);
    void SetFilter(const wchar_t* text);
    const std::wstring& GetFilter() const { return m_filter; }

    CHvCustomizeKeysProps* GetTree() const { return m_pTree; }
    std::vector<HvKeyMapUIContext*>& Contexts() { return m_contexts; }
    const tHVKEYMAPUICONTEXT* Descriptor(int i) const { return &m_descriptors[static_cast<size_t>(i)]; }
    int DescriptorCount() const { return static_cast<int>(m_descriptors.size()); }
    std::vector<HVPROPITEMDESC>& ContextTable() { return m_contextTable; }
    HVPROPITEM* GetCurrentItem() const { return m_pCurrentItem; }
    void SetCurrentItem(HVPROPITEM* item) { m_pCurrentItem = item; }
    HWND GetHotkeyWindow() const { return m_hwndHotkey; }

private:
    HRESULT OnInitDialog();
    void OnDestroy();
    HRESULT ApplyEdit(int kind);
    void OnChooserChange();
    void OnSaveAs();
    void OnDelete();
    void OnFind();
    LRESULT OnNotify(NMHDR* header);
    void ShowBalloon(bool show);
    void DestroyMaps();

    std::vector<tHVKEYMAPUICONTEXT> m_descriptors;
    std::vector<tHVKEYMAPSET*> m_maps;
    int m_nSelected = -1;
    CHvCustomizeKeysProps* m_pTree = nullptr;
    std::wstring m_filter;
    std::vector<HvKeyMapUIContext*> m_contexts;
    std::vector<HVPROPITEMDESC> m_contextTable;
    HVPROPITEM* m_pCurrentItem = nullptr;
    CHvMessageBalloon m_balloon;
    CHvResizer m_resizer;
    HWND m_hwndHotkey = nullptr;
    HIMAGELIST m_hIcons = nullptr;
    std::vector<tHVKEYBINDING> m_assigned; // the bindings of the assigned list's rows
};
