// Header objects of audio track strips: the base HvTrackLeftHeader with the parts every strip shares (layout,
// drawing, meters) and HvTrackLeftAudioHeader with the audio controls. A header lives in its track's display
// block (the row record) from the first paint that needs it until the track or the pane drops it.
#pragma once
#include "timeline/tracklist/tracklist.h"

#include <windows.h>

#include <stdint.h>

struct HVTRACKROW;
struct STrackViewBusContext;
class CAutomationInterface;

// Part codes of a strip (the view's hit code is 0x10000 | part).
enum : int {
    TLPART_NONE = 0,
    TLPART_SPLITTER = 1,
    TLPART_HEIGHTEDGE = 2,
    TLPART_EXTRA = 64,
    TLPART_VOLUME = 65,
    TLPART_VOLUMELABEL = 66,
    TLPART_OUTPUTMETER = 71,
    TLPART_NAME = 72,
    TLPART_NUMBER = 73,
    TLPART_PAN = 78,
    TLPART_PANLABEL = 79,
    TLPART_INPUTMETER = 80,
    TLPART_MINIMISE = 193,
    TLPART_MAXIMISE = 194,
    TLPART_MUTE = 197,
    TLPART_SOLO = 198,
    TLPART_ARM = 199,
    TLPART_OUTPUT = 200,
    TLPART_INPUT = 201,
    TLPART_FX = 202,
    TLPART_SURROUND = 203,
    TLPART_PHASE = 215,
    TLPART_AUTOMATION = 219,
    TLPART_MULTILABEL = 223,
    TLPART_MULTISLIDER = 227,
    TLPART_PREPOST = 231,
    TLPART_MULTIVALUE = 235,
    TLPART_GROUPBAR = 239,
    TLPART_GROUPLANE = 240,
    TLPART_GROUPNAME = 241,
    TLPART_GROUPCOLLAPSE = 242,
    TLPART_GROUPMUTE = 243,
    TLPART_GROUPSOLO = 244,
};

// Shown-parts mask bits.
enum : uint32_t {
    TLSHOW_MUTE = 0x1,
    TLSHOW_SOLO = 0x2,
    TLSHOW_ARM = 0x4,
    TLSHOW_PHASE = 0x8,
    TLSHOW_AUTOMATION = 0x10,
    TLSHOW_FX = 0x20,
    TLSHOW_OUTPUT = 0x80,
    TLSHOW_INPUT = 0x100,
    TLSHOW_VOLUME = 0x200,
    TLSHOW_PAN = 0x400,
};

// Header state bits.
enum : uint32_t {
    TLHS_OUTPUTMENU = 0x80,
    TLHS_INPUTMENU = 0x100,
    TLHS_FXOPENING = 0x200,
    TLHS_SELECTEDSKIN = 0x4000,
    TLHS_FXMENU = 0x20000,
    TLHS_AUTOMATIONMENU = 0x40000,
    TLHS_COMPACTAUTOMATION = 0x80000,
    TLHS_COMPACTLABELS = 0x10000000,
};

// Track state bits the headers read.
enum : uint32_t {
    TLTRACK_SELECTED = 0x10,
    TLTRACK_HIDDEN = 0x4,
};

class HvTrackLeftHeader {
public:
    HvTrackLeftHeader(HVTRACKLISTPANE* pane, HVTRACK* track);
    virtual HvTrackLeftHeader* Destroy(uint32_t flags);
    virtual HRESULT Attach(CHvTrackView* view, HVTRACKROW* display, HVTRACK* track);
    virtual int CanRecord(HVTRACK* track);
    virtual int ResetLayout(CHvTrackView* view, const RECT* rect, int flag);
    virtual int GetOutputName(HVTRACK* track, HDC dc, wchar_t* text, int capacity, int width) = 0;
    virtual int Layout(CHvTrackView* view, const RECT* strip, int flag);
    virtual void Paint(HDC dc, CHvTrackView* view) = 0;
    virtual int HitTest(CHvTrackView* view, HVTRACK* track, POINT point, RECT* partRect, const wchar_t** tip) = 0;
    virtual LRESULT OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam,
                              LPARAM lParam) = 0;
    virtual int ShowContextMenu(CHvTrackView* view, TrackViewPane* pane) = 0;
    virtual void SyncVolumeControl(CHvTrackView* view, int64_t time, int setup, int changed) = 0;
    virtual void SyncPanControl(CHvTrackView* view, int64_t time, int setup) = 0;
    virtual void UpdateMeters(CHvTrackView* view, HDC dc, HVTRACK* track, int64_t time, int timeBase, int reset) = 0;

    // Layout pieces shared by every strip.
    void LayoutOutputMeterStrip(RECT* rect);
    int LayoutTopRow(HVTRACKROW* display);
    int LayoutSecondRow();
    int LayoutThirdRow();
    int LayoutRowInputMeter(int row, int rowTop, int* avail, int* left);
    void PlaceButtonFromRight(RECT* part, int rowTop, int* right, int* avail);

    // Drawing of the shared parts.
    void DrawNumberBox(CHvTrackView* view, HDC dc);
    void DrawNameBox(CHvTrackView* view, HDC dc);
    void DrawButton(HDC dc, const RECT& rect, const wchar_t* glyph, int checked, int pressed, COLORREF checkedColour);
    void DrawOutputMeter(CHvTrackView* view, HDC dc);

    HVTRACK* GetTrack() const { return track; }
    HVPROJECT* GetProject() const;
    CAutomationInterface* GetAutomation() const;
    HVTRACKROW* GetDisplayBlock() const;
    int GetRowIndex() const;
    int ButtonWidth() const;
    virtual ~HvTrackLeftHeader() = default;

    HVTRACK* track;
    STrackViewBusContext* busContext;
    uint32_t state;
    RECT stripRect, workRect;
    const HVTRACKLISTMETRICS* paneMetrics;
    HVTRACKLISTPANE* pane;
    int32_t rowCount, singleRow;
    int32_t rowTop, rowRight, rowLeft;
    int32_t meterRegistered;
    uint32_t parts;
    POINT glyphOffset;
    RECT numberBoxRect, minimizeRect, maximizeRect, nameRect;
    int32_t nameShown;
    RECT muteRect, soloRect, armRect, phaseRect, automationRect, fxRect;
    RECT outputButtonRect, outputLabelRect, inputButtonRect, inputLabelRect;
    RECT surroundPannerRect;
    RECT volumeLabelRect, volumeLabel2Rect, volumeFaderRect;
    HVFADERINST* volumeFader;
    HVFADERINST volumeFaderStorage;
    RECT panLabelRect, panSliderRect;
    HVTRACKBARINST* panSlider;
    HVTRACKBARINST panSliderStorage;
    void* surroundPanner;
    int32_t pannerAsButton;
    RECT surfaceMarksRect;
    RECT outputMeterRect, outputMeterLabelRect;
    void* outputMeter;
    int32_t outputMeterFloor;
    RECT inputMeterRect, inputMeterLabelRect;
    void* inputMeter;
    int32_t inputMeterFloor;
};

class HvTrackLeftAudioHeader : public HvTrackLeftHeader {
public:
    HvTrackLeftAudioHeader(HVTRACKLISTPANE* pane, HVTRACK* track);
    HvTrackLeftHeader* Destroy(uint32_t flags) override;
    HRESULT Attach(CHvTrackView* view, HVTRACKROW* display, HVTRACK* track) override;
    int CanRecord(HVTRACK* track) override;
    int ResetLayout(CHvTrackView* view, const RECT* rect, int flag) override;
    int GetOutputName(HVTRACK* track, HDC dc, wchar_t* text, int capacity, int width) override;
    int Layout(CHvTrackView* view, const RECT* strip, int flag) override;
    void Paint(HDC dc, CHvTrackView* view) override;
    int HitTest(CHvTrackView* view, HVTRACK* track, POINT point, RECT* partRect, const wchar_t** tip) override;
    LRESULT OnMessage(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam) override;
    int ShowContextMenu(CHvTrackView* view, TrackViewPane* pane) override;
    void SyncVolumeControl(CHvTrackView* view, int64_t time, int setup, int changed) override;
    void SyncPanControl(CHvTrackView* view, int64_t time, int setup) override;
    void UpdateMeters(CHvTrackView* view, HDC dc, HVTRACK* track, int64_t time, int timeBase, int reset) override;

    void PrepareContextMenu(CHvTrackView* view, HMENU menu);
    void DrawParamLabel(HDC dc, const RECT& rect, int code, int pressed, int valueOnly);

    int32_t multiSliderParam;
    int32_t multiSliderRows;
    int32_t multiSliderMenuOpen;
    RECT multiSliderLabelRect, multiSliderValueRect, multiSliderRect;
    HVTRACKBARINST* multiSlider;
    HVTRACKBARINST multiSliderStorage;
    RECT prePostButtonRect;
    int32_t prePostIconOnly;
    // The widget the left button went down on, so its drag keeps going to it wherever the pointer moves.
    int32_t capturedPart;
};

// The header object of a track's display block, null when none.
HvTrackLeftHeader* TrackHeader_FromTrack(HVTRACK* track);
HRESULT TrackView_EnsureAudioHeader(CHvTrackView* view, HVTRACK* track);
HRESULT TrackView_EnsureTrackHeaders(CHvTrackView* view, HVTRACK* track);
void TrackView_EnsureAudioSliders(CHvTrackView* view, HVTRACK* track);
void TrackView_EnsureOutputMeter(CHvTrackView* view, HVTRACK* track);
void TrackView_EnsureInputMeter(CHvTrackView* view, HVTRACK* track);
// The display block's free callback of audio tracks.
void TrackHeader_FreeAudioDisplay(HVTRACKROW* display, HVTRACK* track);

// Mixer parameter codes of the header sliders and their conversions.
enum : int {
    TLPARAM_VOLUME = 0,
    TLPARAM_RECORDLEVEL = 1,
    TLPARAM_PAN = 2,
    TLPARAM_BUSSEND = 256,
    TLPARAM_FXSEND = 512,
    TLPARAM_BUSSENDPAN = 768,
    TLPARAM_FXSENDPAN = 832,
};
bool TrackHeader_IsLevelParam(int code);
bool TrackHeader_IsPanParam(int code);
// The automation parameter and instance a code names (the automated form while automation controls show).
bool TrackHeader_MapParam(int code, int automated, int* param, int* instance);
int AudioHeader_GetParamSliderValue(HVTRACK* track, int code);
int AudioHeader_SetParamFromSlider(HVTRACK* track, int code, int position);
int AudioHeader_GetParamName(HVTRACK* track, int code, wchar_t* buffer, int capacity);
int AudioHeader_FormatParamValue(HVTRACK* track, int automated, int code, wchar_t* buffer, int capacity);
// Typed entry: parses a level text in dB; false when it is not a number. Values below -60.1 dB give -601.
bool TrackHeader_ParseLevelText(const wchar_t* text, int automated, int currentTenths, int* outTenths);
// Level positions (tenths of a dB) and gains.
double TrackHeader_TenthsToGain(int tenths, int automated);
int TrackHeader_GainToTenths(double gain);
int TrackHeader_ShowsAutomation(HVTRACK* track);

// The display colour of a track (its colour index among the eight track colours).
COLORREF TrackHeader_TrackColour(const HVTRACK* track);
// A strip button: its glyph on the button face, lit in the colour while checked, sunk while pressed.
void TrackHeader_DrawButton(HDC dc, const RECT& rect, const wchar_t* glyph, int checked, int pressed,
                            COLORREF checkedColour);
// The meter background painter handed to MeterInst_Draw (the strip's background, selected or not).
void TrackHeader_PaintMeterBackground(void* meter, HDC dc, const RECT* rect, void* context);
PFNHVMETERBACKGROUND TrackHeader_MeterBackgroundPainter();

// Slider edit gestures: one undo step from the press to the release, ganged over the selected tracks.
void TrackHeader_BeginParamEdit(CHvTrackView* view, HVTRACK* track, int code, int mouse);
void TrackHeader_ApplyParamEditToSelected(CHvTrackView* view, HVTRACK* track, int code, int position);
void TrackHeader_EndParamEdit(CHvTrackView* view, HVTRACK* track, int code);
void CALLBACK TrackHeader_OnVolumeFader(void* widget, int id, void* context, int code, int position);
void CALLBACK TrackHeader_OnPanSlider(void* widget, int id, void* context, int code, int position);
// Typed value over a value label (levels only; other codes open the box but change nothing).
int AudioHeader_EditParamValue(CHvTrackView* view, HVTRACK* track, int code, const RECT* label, int compact);
// Renames a track in place over its name box.
int TrackHeader_RenameTrack(CHvTrackView* view, HVTRACK* track);
// The in-place edit the header uses for names and typed values: nonzero when cancelled. Tests replace it.
typedef int (*PFNTRACKLISTEDIT)(HWND window, const RECT* rect, wchar_t* text, int capacity);
void TrackList_SetInPlaceEditor(PFNTRACKLISTEDIT editor);
int TrackList_EditInPlace(HWND window, const RECT* rect, wchar_t* text, int capacity);
