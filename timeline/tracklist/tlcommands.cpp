// Header commands: every button and menu command of a track strip goes through TrackHeader_OnMessage, which
// changes the project inside one undo step; the slider gestures; renaming and typed values in place.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/trackheader.h"
#include "timeline/tracklist/tlgroups.h"

#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "audio/automation.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvuifont.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "project/trackmutesolo.h"

#include <algorithm>
#include <utility>
#include <cwchar>
#include <vector>

namespace tlcommands {

// Undo operations of the header commands.
enum : uint32_t {
    kOpTrackColour = 14,
    kOpRename = 112,
    kOpPhase = 113,
    kOpPanModel = 105,
    kOpVolume = 114,
    kOpPan = 115,
};
// Parts of a track that the undo log saves.
enum : int {
    kPartHeader = 13, // "tkhd": name, colour, marks
    kPartAudio = 14,  // "tkau": routing, sends, pan, volume, mute
};

const wchar_t* Text(UINT id) {
    const wchar_t* t = HvGetString(HvLang_GetCurrent(), id);
    return t ? t : L"";
}

// The tracks a command acts on: every selected track of the same kind when the track is selected, else it.
std::vector<HVTRACK*> Targets(CHvTrackView* view, HVTRACK* track) {
    std::vector<HVTRACK*> out;
    if (!track) return out;
    if (!(track->flags & TLTRACK_SELECTED) || !view || !view->project) {
        out.push_back(track);
        return out;
    }
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* t = Project_GetTrack(view->project, i);
        if (t && (t->flags & TLTRACK_SELECTED) && t->mediaType == track->mediaType) out.push_back(t);
    }
    return out;
}

// One undo step around a change of some tracks.
class Step {
public:
    Step(HVPROJECT* project, uint32_t op, UINT nameId) : project_(project) {
        Tl_UndoBegin(project_, op, nameId ? Text(nameId) : nullptr);
    }
    ~Step() { Tl_UndoEnd(project_, 0); }
    void Save(HVTRACK* track, int part) { Tl_UndoSaveTrack(project_, track, part); }
    void Modified() { Tl_UndoMarkModified(project_); }

private:
    HVPROJECT* project_;
};

void Repaint(CHvTrackView* view) {
    TrackList_InvalidatePane(view);
}

// Mute and solo are switches of the mix, not edits: they take no undo step (the project's mute/solo snapshot
// tells whether they changed since the last save).
int Mute(CHvTrackView* view, HVTRACK* track, int exclusive) {
    if (TrackHeader_ShowsAutomation(track) && track->automation && track->automation->GetAutomationMode() == 1)
        return 1;
    HRESULT hr = Project_ToggleTrackMute(view->project, track, exclusive);
    if (FAILED(hr)) return hr;
    Repaint(view);
    return 0;
}

int Solo(CHvTrackView* view, HVTRACK* track, int exclusive) {
    HRESULT hr = Project_ToggleTrackSolo(view->project, track, exclusive);
    if (FAILED(hr)) return hr;
    Repaint(view);
    return 0;
}

int Phase(CHvTrackView* view, HVTRACK* track) {
    if (track->mediaType != 2) return 1;
    Step step(view->project, kOpPhase, 16804);
    step.Save(track, kPartAudio);
    HRESULT hr = Project_SetTrackPhaseInvert(view->project, track, !(track->optionWord & 1u));
    if (FAILED(hr)) return hr;
    step.Modified();
    Repaint(view);
    return 0;
}

int Colour(CHvTrackView* view, HVTRACK* track, int index) {
    if (!track) return 1;
    Step step(view->project, kOpTrackColour, 16775);
    bool changed = false;
    for (HVTRACK* t : Targets(view, track)) {
        if (t->colorIndex == index) continue;
        step.Save(t, kPartHeader);
        t->colorIndex = index;
        changed = true;
    }
    if (!changed) return 1;
    step.Modified();
    Project_SetDirty(view->project, HVDIRTY_TRACKHEADERS);
    TrackView_Invalidate(view, 0x7FFF);
    return 0;
}

int PanModel(CHvTrackView* view, HVTRACK* track, int command) {
    const uint32_t model = static_cast<uint32_t>(command - 44300);
    if (model > 5) return 1;
    Step step(view->project, kOpPanModel, 16776);
    bool changed = false;
    for (HVTRACK* t : Targets(view, track)) {
        if (t->mediaType != 2 || t->typePart.panBlock[3] == model) continue;
        step.Save(t, kPartAudio);
        t->typePart.panBlock[3] = model;
        changed = true;
    }
    if (!changed) return 1;
    step.Modified();
    Project_SetDirty(view->project, 0x100000);
    return 0;
}

int ShowAutomation(CHvTrackView* view, HVTRACK* track) {
    const bool on = !TrackHeader_ShowsAutomation(track);
    for (HVTRACK* t : Targets(view, track)) {
        Track_SetStateFlags(t, on ? HVTRACK_F_SHOWAUTOMATION : 0, HVTRACK_F_SHOWAUTOMATION);
        if (HvTrackLeftHeader* h = TrackHeader_FromTrack(t)) {
            h->SyncVolumeControl(view, -1, 1, 1);
            h->SyncPanControl(view, -1, 1);
        }
    }
    Project_SetDirty(view->project, HVDIRTY_TRACKHEADERS);
    Repaint(view);
    return 0;
}

int AutomationMode(CHvTrackView* view, HVTRACK* track, int command) {
    CAutomationInterface* a = track ? track->automation : nullptr;
    if (!a) return 1;
    if (command == 44601) a->SetAutomationMode(0);
    else if (command == 44602) a->SetAutomationMode(1);
    else {
        a->SetAutomationMode(2);
        a->SetWriteMode(command == 44604 ? 1 : 0);
    }
    if (HvTrackLeftHeader* h = TrackHeader_FromTrack(track)) {
        h->SyncVolumeControl(view, -1, 1, 1);
        h->SyncPanControl(view, -1, 1);
    }
    Repaint(view);
    return 0;
}

// A new track of a kind at the track's place (at the end without one), made current, as one undo step.
int InsertTrack(CHvTrackView* view, HVTRACK* at, int kind) {
    const int index = at ? at->index : -1;
    HVTRACK* track = nullptr;
    Tl_UndoBegin(view->project, 23, Text(kind == 2 ? 16777 : 16778));
    HRESULT hr = Project_InsertTrack(&track, view->project, kind, index, nullptr, 1);
    if (SUCCEEDED(hr) && track) {
        Tl_UndoSaveTrack(view->project, track, 11);
        Tl_UndoMarkModified(view->project);
    }
    Tl_UndoEnd(view->project, FAILED(hr) ? 1 : 0);
    if (FAILED(hr) || !track) return FAILED(hr) ? hr : E_FAIL;
    HvLog_Write(L"timeline: %ls track %d inserted", kind == 2 ? L"audio" : L"video", track->index + 1);
    Project_SetDirty(view->project, HVDIRTY_TRACKLIST);
    TrackList_MarkRelayout(view);
    TrackView_SetCurrentTrack(view, track->index, 0, 1);
    TrackView_Relayout(view);
    TrackView_Invalidate(view, 0x7FFF);
    return 0;
}

int MeterSwitch(CHvTrackView* view, int command) {
    TrackListSettings* s = TrackList_Settings();
    if (command == 33500) s->showTrackOutputMeters = !s->showTrackOutputMeters;
    else s->horizontalTrackMeters = !s->horizontalTrackMeters;
    Timeline_Services().raiseUpdate(3, 0x1);
    TrackList_RefreshAudioHeaders(view);
    TrackView_Invalidate(view, 0x7FFF);
    return 0;
}

} // namespace tlcommands

// ---- gestures ------------------------------------------------------------------------------------------------

namespace tlgesture {

struct Gesture {
    CHvTrackView* view;
    HVTRACK* track;
    int code;
    int open;
    int reference;
    std::vector<std::pair<HVTRACK*, int>> starts;
};
Gesture g_gesture;

} // namespace tlgesture

void TrackHeader_BeginParamEdit(CHvTrackView* view, HVTRACK* track, int code, int mouse) {
    tlgesture::Gesture& g = tlgesture::g_gesture;
    if (g.open || !view || !track) return;
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    g = tlgesture::Gesture{view, track, code, 1, AudioHeader_GetParamSliderValue(track, code), {}};
    Tl_UndoBegin(view->project, code == TLPARAM_PAN ? tlcommands::kOpPan : tlcommands::kOpVolume,
                 tlcommands::Text(code == TLPARAM_PAN ? 16771 : 16770));
    for (HVTRACK* t : tlcommands::Targets(view, track)) {
        Tl_UndoSaveTrack(view->project, t, tlcommands::kPartAudio);
        g.starts.emplace_back(t, AudioHeader_GetParamSliderValue(t, code));
    }
    if (p) {
        p->gangReference = g.reference;
        if (g.starts.size() > 1) p->flags |= TLPF_GANGED;
        if (mouse) p->flags |= TLPF_MOUSEEDIT;
        else p->flags &= ~TLPF_MOUSEEDIT;
    }
}

void TrackHeader_ApplyParamEditToSelected(CHvTrackView* view, HVTRACK* track, int code, int position) {
    tlgesture::Gesture& g = tlgesture::g_gesture;
    if (!g.open || g.starts.size() < 2) return;
    for (auto& [t, start] : g.starts) {
        if (t == track) continue;
        AudioHeader_SetParamFromSlider(t, code, start + position - g.reference);
        if (HvTrackLeftHeader* h = TrackHeader_FromTrack(t)) {
            if (code == TLPARAM_VOLUME) h->SyncVolumeControl(view, -1, 0, 1);
            else h->SyncPanControl(view, -1, 0);
        }
    }
}

void TrackHeader_EndParamEdit(CHvTrackView* view, HVTRACK*, int code) {
    tlgesture::Gesture& g = tlgesture::g_gesture;
    if (!g.open) return;
    bool changed = false;
    for (auto& [t, start] : g.starts) changed |= AudioHeader_GetParamSliderValue(t, code) != start;
    if (changed) {
        Tl_UndoMarkModified(view->project);
        Project_SetDirty(view->project, HVDIRTY_AUDIO);
    }
    Tl_UndoEnd(view->project, 0);
    if (HVTRACKLISTPANE* p = TrackList_GetPane(view)) p->flags &= ~(TLPF_GANGED | TLPF_MOUSEEDIT);
    g = tlgesture::Gesture{};
}

// ---- in-place edits ------------------------------------------------------------------------------------------

namespace tledit {

PFNTRACKLISTEDIT g_editor = nullptr;

struct EditState {
    int done;
    int cancelled;
    WNDPROC previous;
};

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<EditState*>(GetPropW(window, L"CraleTrackListEdit"));
    if (state) {
        if (message == WM_KEYDOWN && wParam == VK_RETURN) {
            state->done = 1;
            return 0;
        }
        if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
            state->done = 1;
            state->cancelled = 1;
            return 0;
        }
        if (message == WM_CHAR && (wParam == L'\r' || wParam == 27)) return 0;
        if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
        if (message == WM_KILLFOCUS) state->done = 1;
        return CallWindowProcW(state->previous, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// An edit box over the rectangle, run modally until Enter, Escape, a click elsewhere or the focus leaving.
int RunEditBox(HWND parent, const RECT* rect, wchar_t* text, int capacity) {
    HWND edit = CreateWindowExW(0, L"EDIT", text, WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, rect->left, rect->top,
                                rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!edit) return 1;
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(HvGetUIFont(100)), 0);
    SendMessageW(edit, EM_LIMITTEXT, capacity - 1, 0);
    EditState state = {0, 0, nullptr};
    SetPropW(edit, L"CraleTrackListEdit", &state);
    state.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    MSG msg;
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if ((msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) &&
            msg.hwnd != edit) {
            state.done = 1;
            PostMessageW(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    if (!state.cancelled) GetWindowTextW(edit, text, capacity);
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state.previous));
    RemovePropW(edit, L"CraleTrackListEdit");
    DestroyWindow(edit);
    SetFocus(parent);
    return state.cancelled;
}

} // namespace tledit

void TrackList_SetInPlaceEditor(PFNTRACKLISTEDIT editor) {
    tledit::g_editor = editor;
}

int TrackList_EditInPlace(HWND window, const RECT* rect, wchar_t* text, int capacity) {
    if (tledit::g_editor) return tledit::g_editor(window, rect, text, capacity);
    return tledit::RunEditBox(window, rect, text, capacity);
}

int TrackHeader_RenameTrack(CHvTrackView* view, HVTRACK* track) {
    HvTrackLeftHeader* header = TrackHeader_FromTrack(track);
    RECT rect = header ? header->nameRect : TrackList_GetStripRect(view, track);
    if (!track || rect.right <= rect.left) return E_FAIL;
    if (!header) rect.bottom = std::min<LONG>(rect.bottom, rect.top + 20);
    wchar_t text[130];
    lstrcpynW(text, track->name ? track->name : L"", 129);
    if (TrackList_EditInPlace(view->window, &rect, text, 129)) return 1;
    if (lstrcmpW(text, track->name ? track->name : L"") == 0) return 1;
    tlcommands::Step step(view->project, tlcommands::kOpRename, 16772);
    step.Save(track, tlcommands::kPartHeader);
    HRESULT hr = Project_SetTrackName(view->project, track, text);
    if (FAILED(hr)) return hr;
    step.Modified();
    TrackList_InvalidatePane(view);
    return 0;
}

int AudioHeader_EditParamValue(CHvTrackView* view, HVTRACK* track, int code, const RECT* label, int compact) {
    if (!track || !label || label->right <= label->left) return 1;
    RECT r = *label;
    InflateRect(&r, 2, -1);
    wchar_t name[64] = L"", text[64];
    if (!compact) AudioHeader_GetParamName(track, code, name, 64);
    HDC dc = GetDC(view->window);
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(100));
    SIZE size = {};
    if (name[0]) GetTextExtentPoint32W(dc, name, lstrlenW(name), &size);
    SelectObject(dc, old);
    ReleaseDC(view->window, dc);
    r.left += size.cx + 10;
    r.right += 6;
    const int automated = TrackHeader_ShowsAutomation(track);
    AudioHeader_FormatParamValue(track, automated, code, text, 64);
    if (TrackList_EditInPlace(view->window, &r, text, 40)) return 1;
    if (!TrackHeader_IsLevelParam(code)) return 1;
    const int current = AudioHeader_GetParamSliderValue(track, code);
    int tenths;
    if (!TrackHeader_ParseLevelText(text, automated, current, &tenths) || tenths == current) return 1;
    TrackHeader_BeginParamEdit(view, track, code, 0);
    AudioHeader_SetParamFromSlider(track, code, tenths);
    TrackHeader_EndParamEdit(view, track, code);
    if (HvTrackLeftHeader* h = TrackHeader_FromTrack(track)) h->SyncVolumeControl(view, -1, 0, 1);
    TrackList_InvalidatePane(view);
    return 0;
}

// ---- the command entry ---------------------------------------------------------------------------------------

int TrackHeader_OnMessage(CHvTrackView* view, TrackViewPane*, int code, uint32_t, HVTRACK* track) {
    if (!view || !view->project) return 1;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    int result = 1;
    if (code >= 41027 && code <= 41282) {
        result = tlcommands::Colour(view, track, code - 41027);
    } else if (code >= 44300 && code <= 44305) {
        result = track ? tlcommands::PanModel(view, track, code) : 1;
    } else if (code >= 44601 && code <= 44604) {
        result = tlcommands::AutomationMode(view, track, code);
    } else if (code == 32169 || code == 32170) {
        result = tlcommands::InsertTrack(view, track, code == 32169 ? 2 : 3);
    } else if (code == 2260) {
        result = TrackGroup_OnCreateGroup(view->project, view);
    } else if (code == 2261) {
        result = TrackGroup_OnRemoveFromGroup(view->project, view);
    } else if (code == 2264 || code == 2265) {
        result = TrackGroup_CollapseSelected(view, code == 2264);
    } else if (!track) {
        result = 1;
    } else {
        switch (code) {
            case TLPART_MUTE:
                result = tlcommands::Mute(view, track, ctrl);
                break;
            case 32373:
                result = tlcommands::Mute(view, track, 0);
                break;
            case 33082:
                result = tlcommands::Mute(view, track, 1);
                break;
            case TLPART_SOLO:
                result = tlcommands::Solo(view, track, ctrl);
                break;
            case 32374:
                result = tlcommands::Solo(view, track, 0);
                break;
            case TLPART_ARM:
            case 32984:
                if (Tl_IsRecording() && !TrackList_Settings()->allowRecordPunchIn) return 1;
                result = TrackList_ToggleRecordArmAndRedraw(view->project, view, track);
                break;
            case TLPART_NAME:
            case 32379:
                result = TrackHeader_RenameTrack(view, track);
                break;
            case TLPART_VOLUMELABEL:
                if (HvTrackLeftHeader* h = TrackHeader_FromTrack(track))
                    result = AudioHeader_EditParamValue(view, track, TLPARAM_VOLUME, &h->volumeLabelRect,
                                                        (h->state & TLHS_COMPACTLABELS) != 0);
                break;
            case TLPART_PANLABEL:
                if (HvTrackLeftHeader* h = TrackHeader_FromTrack(track))
                    result = AudioHeader_EditParamValue(view, track, TLPARAM_PAN, &h->panLabelRect,
                                                        (h->state & TLHS_COMPACTLABELS) != 0);
                break;
            case TLPART_PHASE:
            case 32392:
                result = tlcommands::Phase(view, track);
                break;
            case 32599:
            case TLPART_AUTOMATION:
                result = tlcommands::ShowAutomation(view, track);
                break;
            case TLPART_GROUPCOLLAPSE:
                result = TrackGroup_ToggleCollapsed(view, track);
                break;
            case TLPART_GROUPNAME:
            case 2266:
                result = TrackHeader_RenameGroup(view, track);
                break;
            // Ctrl on the band's buttons, and the exclusive commands, switch every group of the project.
            case TLPART_GROUPMUTE:
            case 2267:
            case 2282:
                result = TrackGroup_ToggleMuteSolo(view, track, 0, code == 2282 || (code == TLPART_GROUPMUTE && ctrl));
                break;
            case TLPART_GROUPSOLO:
            case 2268:
            case 2283:
                result = TrackGroup_ToggleMuteSolo(view, track, 1, code == 2283 || (code == TLPART_GROUPSOLO && ctrl));
                break;
            case 33499:
            case 33500:
                result = tlcommands::MeterSwitch(view, code);
                break;
            default:
                result = 1;
                break;
        }
    }
    if (result < 0) Tl_ErrorBox(view->window, result);
    return result;
}

// ---- menus ---------------------------------------------------------------------------------------------------

HMENU TrackList_LoadPopupMenu(UINT id, int index) {
    HMENU bar = LoadMenuW(HvLang_GetModule(HvLang_GetCurrent()), MAKEINTRESOURCEW(id));
    if (!bar) return nullptr;
    HMENU popup = GetSubMenu(bar, index);
    if (popup) RemoveMenu(bar, index, MF_BYPOSITION);
    DestroyMenu(bar);
    return popup;
}

void HvTrackLeftAudioHeader::PrepareContextMenu(CHvTrackView* view, HMENU menu) {
    auto check = [menu](UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    if (!CanRecord(track)) DeleteMenu(menu, 32984, MF_BYCOMMAND);
    // The pan model and automation sub-menus are shared with the header's own buttons.
    for (auto [item, id] : {std::pair<UINT, UINT>{33216, 306}, {33215, 315}}) {
        wchar_t text[64] = L"";
        GetMenuStringW(menu, item, text, 64, MF_BYCOMMAND);
        if (HMENU sub = TrackList_LoadPopupMenu(id, 0))
            ModifyMenuW(menu, item, MF_BYCOMMAND | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text);
    }
    if (nameRect.right <= nameRect.left) EnableMenuItem(menu, 32379, MF_BYCOMMAND | MF_GRAYED);
    check(32373, Track_IsMuted(track));
    check(32374, (track->flags & HVTRACK_F_SOLO) != 0);
    check(2267, (track->flags & HVTRACK_F_GROUPMUTE) != 0);
    check(2268, (track->flags & HVTRACK_F_GROUPSOLO) != 0);
    check(32392, (track->optionWord & 1u) != 0);
    check(32984, (track->flags & HVTRACK_F_ARMED) != 0);
    check(32599, TrackHeader_ShowsAutomation(track) != 0);
    const TrackListSettings* s = TrackList_Settings();
    check(33499, !s->horizontalTrackMeters);
    check(33500, s->showTrackOutputMeters != 0);
    const int model = static_cast<int>(std::min<uint32_t>(track->typePart.panBlock[3], 5));
    CheckMenuRadioItem(menu, 44300, 44305, 44300 + model, MF_BYCOMMAND);
    if (CAutomationInterface* a = track->automation) {
        const int mode = a->GetAutomationMode();
        const UINT item = mode == 2 ? (a->GetWriteMode() == 1 ? 44604 : 44603) : 44601 + mode;
        CheckMenuRadioItem(menu, 44601, 44604, item, MF_BYCOMMAND);
    }
    CheckMenuRadioItem(menu, 41027, 41034, 41027 + (track->colorIndex % 8 + 8) % 8, MF_BYCOMMAND);
    TrackGroup_PrepareMenu(view, menu);
}

int HvTrackLeftAudioHeader::ShowContextMenu(CHvTrackView* view, TrackViewPane* owner) {
    HMENU menu = TrackList_LoadPopupMenu(280, 0);
    if (!menu) return 1;
    PrepareContextMenu(view, menu);
    TrackView_Invalidate(view, 0x9000);
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    POINT at = p ? p->contextScreen : POINT{};
    const int command = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, view->window, nullptr));
    DestroyMenu(menu);
    if (!command) return 1;
    TrackHeader_OnMessage(view, owner, command, track->flags, track);
    return 0;
}

void TrackList_ShowPopup(CHvTrackView* view, TrackViewPane* pane, HVTRACK* track, POINT screen) {
    HMENU menu = TrackList_LoadPopupMenu(280, track ? 1 : 2);
    if (!menu) return;
    if (track) {
        CheckMenuItem(menu, 32373, MF_BYCOMMAND | (Track_IsMuted(track) ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, 32374, MF_BYCOMMAND | ((track->flags & HVTRACK_F_SOLO) ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, 2267, MF_BYCOMMAND | ((track->flags & HVTRACK_F_GROUPMUTE) ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(menu, 2268, MF_BYCOMMAND | ((track->flags & HVTRACK_F_GROUPSOLO) ? MF_CHECKED : MF_UNCHECKED));
        TrackGroup_PrepareMenu(view, menu);
    }
    const int command = static_cast<int>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, view->window, nullptr));
    DestroyMenu(menu);
    if (!command) return;
    if (command == 32130 || command == 32313) {
        if (HWND frame = Timeline_Services().frameWindow()) PostMessageW(frame, WM_COMMAND, command, 0);
        return;
    }
    TrackHeader_OnMessage(view, pane, command, track ? track->flags : 0, track);
}
