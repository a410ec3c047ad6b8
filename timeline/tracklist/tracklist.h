// The track list: pane 1 of the main timeline view, the column of track header strips at the view's left. Its
// own record, layout metrics and settings; the pane operations; selection and the current track; header
// commands; record arming; level meters. Header objects are in trackheader.h.
#pragma once
#include "hvcore/hvmixwidgets.h"

#include <windows.h>

#include <stdint.h>

struct CHvTrackView;
struct TrackViewPane;
struct TrackViewPaneOps;
struct HVPROJECT;
struct HVTRACK;

// Layout metrics shared by every header strip of a view.
struct HVTRACKLISTMETRICS {
    int32_t charWidth, charHeight;
    int32_t anyLabelWidth, anyLabelHeight;
    int32_t minControlHeight;
    int32_t skinButtonHeight;
    int32_t controlHeight;
    int32_t labelHeight;
    int32_t textHeight;
    int32_t rowHeight;
    int32_t gap;
    int32_t margin;
    int32_t fourCharWidth;
    int32_t routingLabelWidth;
    int32_t sendLabelWidth;
    int32_t busLabelWidth;
    int32_t ccValueWidth, ccLabelWidth, ccNameWidth;
    int32_t tenCharWidth;
    int32_t automationModeWidth;
    int32_t outLabelWidth;
    int32_t prePostLabelWidth;
    int32_t buttonRowHeight, buttonRowHeight2;
    int32_t fourRowsHeight;
    int32_t labelRowHeight;
    int32_t spare[2];
};

// Flags of the pane record.
enum : uint32_t {
    TLPF_RELAYOUT = 0x1,
    TLPF_ALLMINIMISED = 0x2,
    TLPF_SAMEHEIGHT = 0x4,
    TLPF_HEIGHTSKNOWN = 0x8,
    TLPF_HASBUS = 0x10,
    TLPF_SURROUNDMASTER = 0x20,
    TLPF_STEREOORBUS = 0x40,
    TLPF_HASASSIGNABLEFX = 0x80,
    TLPF_ALWAYS = 0x100,
    TLPF_GANGED = 0x200,
    TLPF_MOUSEEDIT = 0x400,
    TLPF_RATELABEL = 0x800,
    TLPF_RATESINACTIVE = 0x1000,
    TLPF_BUSROWSMINIMISED = 0x4000,
};

#define TRACKLIST_TEXTS 96

struct HVTRACKLISTPANE {
    uint32_t flags;
    int32_t firstRowAtLayout;
    int32_t audioSliderParam;
    int32_t sendTargetCount;
    int32_t videoSliderParam;
    int32_t videoSliderTargetCount;
    int32_t videoBusSliderParam;
    RECT timeDisplayRect;
    int32_t colourCount;
    RECT scrubLabelRect, scrubSliderRect;
    HVTRACKBARINST* scrubSlider;
    double scrubRate;
    RECT normalRateLabelRect, normalRateSliderRect;
    HVTRACKBARINST* normalRateSlider;
    double normalRate;
    const wchar_t** textTable;
    double gangReference;
    HVTRACKLISTMETRICS metrics;
    // Owned storage and the pane's place in its view.
    CHvTrackView* view;
    TrackViewPane* pane;
    int32_t columnWidth; // the width the layout gave the column, without the border
    RECT headerArea;     // where the strips lie: the column beside the track area's rows
    HVTRACKBARINST scrubStorage, normalRateStorage;
    wchar_t* textBlock;
    const wchar_t* texts[TRACKLIST_TEXTS];
    uint32_t pressedCode; // the held button's hit code, 0 when the pointer left it
    int32_t hotTrack;     // the track under the pointer at the last hit test, -2 none
    RECT hotRect;
    int32_t splitterOrigin, savedWidth;
    int32_t tipParam;
    int32_t dragState;      // 0 idle, 1 pressed, 3 a button held, 14 the splitter dragged, 15 a height dragged
    int32_t pressX;
    void* dragHeader;       // the header whose widget holds the mouse
    HVTRACK* heightTrack;   // the track whose lower edge is dragged
    int32_t pressY, pressRowHeight, savedTrackHeight; // that drag's press y, row height and stored height
    HVTRACK* contextTrack;  // the track whose menu is open
    POINT contextScreen;    // where that menu opens
};

// Application-wide settings of the track list (kept with the program's other settings).
struct TrackListSettings {
    int32_t columnWidth;      // the stored width; 3 or less: never shown yet
    int32_t columnHidden;
    int32_t showTrackOutputMeters;
    int32_t horizontalTrackMeters;
    int32_t outputMeterFloor; // the amplitude ratio new output meters span
    uint32_t outputMeterStyle;
    int32_t inputMeterFloor;
    uint32_t inputMeterStyle;
    int32_t groupHeaderHeight;
    int32_t desiredGroupHeaderHeight;
    int32_t allowRecordPunchIn;
    float defaultSendLevel;
};
TrackListSettings* TrackList_Settings();

// The pane's operations table, installed in pane slot 1 of the main timeline view.
extern const TrackViewPaneOps g_TrackListPaneOps;

// Pane slots.
int TrackList_CreateOrDestroy(CHvTrackView* view, TrackViewPane* pane, int destroy);
void TrackList_Layout(CHvTrackView* view, TrackViewPane* pane, RECT* remaining);
uint32_t TrackList_HitTest(CHvTrackView* view, TrackViewPane* pane, POINT point, int paneIndex);
LRESULT TrackList_OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
void TrackList_Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip);
UINT TrackList_GetCursor(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int paneIndex);
// What the pane does itself with a mouse message that no widget took.
LRESULT TrackList_HandleMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
// The pane's own menus (menu 280: popup 1 a video track, popup 2 no track), run through TrackHeader_OnMessage.
void TrackList_ShowPopup(CHvTrackView* view, TrackViewPane* pane, HVTRACK* track, POINT screen);
// A popup of a menu resource of the language module, detached and owned by the caller; null when missing.
HMENU TrackList_LoadPopupMenu(UINT id, int index);
LRESULT TrackList_OnCommand(CHvTrackView* view, TrackViewPane* pane, UINT query, WPARAM wParam, LPARAM lParam);
void TrackList_ShowHelp(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode);

// The pane record of a view, null when the view has no track list.
HVTRACKLISTPANE* TrackList_GetPane(CHvTrackView* view);
void TrackList_ComputeMetrics(CHvTrackView* view, HVTRACKLISTMETRICS* metrics, int clear);
// A text of the pane's table by its string id (the id's text from the language module when not in the table).
const wchar_t* TrackList_Text(CHvTrackView* view, UINT id);
// Drops every audio header so that the next paint makes them anew.
void TrackList_RefreshAudioHeaders(CHvTrackView* view);
// Column width: 11 or less hides the column (3 pixels); at most 16384.
void TrackList_SetWidth(CHvTrackView* view, int width, int final);
void TrackList_SetHidden(CHvTrackView* view, int hidden);
void TrackList_InvalidatePane(CHvTrackView* view);
void TrackList_MarkRelayout(CHvTrackView* view);
// Makes every audio track's header object and lays the strips out when the pane asks for it.
void TrackList_SyncHeaders(CHvTrackView* view);
// The strip rectangle of a track in the column (empty when the track has no row).
RECT TrackList_GetStripRect(CHvTrackView* view, HVTRACK* track);

// Selection and the current track.
void TrackView_SetCurrentTrack(CHvTrackView* view, int index, int mode, int scroll);
void TrackList_SelectOnly(CHvTrackView* view, HVTRACK* track);
void TrackList_ClearSelection(CHvTrackView* view);
void TrackList_SelectAll(CHvTrackView* view);
int TrackList_CountSelected(CHvTrackView* view);
void TrackList_ExtendSelection(CHvTrackView* view, int index, int keep);
void TrackList_SelectRange(CHvTrackView* view, int first, int last, int include, int clear, int select);
void TrackList_SelectOnClick(CHvTrackView* view, uint32_t keys);
// Repairs the current and anchor indices after tracks went.
void TrackList_RepairIndices(CHvTrackView* view);

// Header commands: 1 nothing done, 0 done, negative a failure already shown.
int TrackHeader_OnMessage(CHvTrackView* view, TrackViewPane* pane, int code, uint32_t value, HVTRACK* track);

// Record arming.
int TrackList_CanToggleRecordArm(HVPROJECT* project, HVTRACK* track);
int TrackList_ToggleRecordArm(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int single);
int TrackList_ToggleRecordArmAndRedraw(HVPROJECT* project, CHvTrackView* view, HVTRACK* track);
int TrackList_SetRecordArmState(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int arm);
void TrackList_DisarmAllTracks(CHvTrackView* view);
HRESULT TrackList_SetRecordInput(HVPROJECT* project, CHvTrackView* view, HVTRACK* track, int index, int kind,
                                 int channel);
int TrackHeader_DecodeInputCommand(int code);

// Level meters.
void TrackList_UpdateMeters(CHvTrackView* view, int64_t time, int timeBase);
void TrackList_UpdateInputMeters(CHvTrackView* view, int64_t time);
void TrackList_StepMeterRange(CHvTrackView* view, int smaller, void* meter, int output);
void TrackList_SpreadMeterSettings(CHvTrackView* view, HWND window, void* meter, int oldRange, uint32_t oldOptions,
                                   int output);
void TrackHeader_ClearInputMeter(HVTRACK* track);
void TrackHeader_ClearOutputMeter(HVTRACK* track);
void TrackList_ResetMeters(CHvTrackView* view);

// Where the meters read levels: installed by the shell at start-up (the audio engine's track peaks and the
// record inputs). Each fills count levels (-1 no signal, above 1 a clip) and returns S_OK, or S_FALSE when
// the source has nothing to show.
struct TrackListLevelSource {
    HRESULT (*trackLevels)(HVTRACK* track, int64_t time, float* levels, int count);
    HRESULT (*inputLevels)(HVTRACK* track, int64_t time, float* levels, int32_t* clips);
    // Transport state for the arming rules: bit 1 playing, bit 2 recording.
    uint32_t (*transportState)();
    // The project's record input ports (arming needs at least one).
    int (*inputPortCount)(HVPROJECT* project);
};
void TrackList_SetLevelSource(const TrackListLevelSource* source);
const TrackListLevelSource& TrackList_LevelSource();
