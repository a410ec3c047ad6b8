// The record of a timeline-style view: seventeen panes driven by tables of pane operations, the mapping of
// time to pixels, the edit cursor with its selection and loop region, the edit tools' gesture state, and the
// owner's host and transport tables. Every view (the main timeline, the trimmer, the preview strip, the
// keyframe strip) is one such record and one window; they differ only by the tables their owners install.
// The project model reaches the main view through the small operations at the end of this header.
#pragma once
#include "hvcore/hvlist.h"
#include "timeline/trackgroups.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct CHvTrackView;
struct TrackViewPane;
struct TrackPaintList;
struct DropOp;

#define TRACKVIEW_PANES 17
#define TRACKVIEW_TOOLS 5
#define TRACKVIEW_CLASS L"QuenmarkInc_TrackView"

// Pane numbers of the main timeline.
enum : int {
    TVPANE_TRACKAREA = 0,
    TVPANE_TRACKLIST = 1,
    TVPANE_HSCROLL = 2,
    TVPANE_VSCROLL = 3,
    TVPANE_MARKERBAR = 4,
    TVPANE_RULER = 6,
    TVPANE_TRANSPORT = 8,
    TVPANE_COMMANDBAR = 10,
    TVPANE_CDBAR = 12,
    TVPANE_BUSVSCROLL = 14,
    TVPANE_BUSTRACKS = 15,
    TVPANE_READOUT = 16,
};

// Flags A.
enum : uint32_t {
    TVF_CARET = 0x1,
    TVF_PLAYING = 0x2,
    TVF_NUDGEHELD = 0x4,
    TVF_RATESLOT = 0x8,
    TVF_DETACHED = 0x20,
    TVF_NOTMOVED = 0x40,
    TVF_CENTREFOLLOW = 0x80,
    TVF_CATCHUP = 0x100,
    TVF_LOOPPLAY = 0x200,
    TVF_TIPACTIVE = 0x800,
    TVF_TIPWANTED = 0x1000,
    TVF_TIPCHANGED = 0x2000,
    TVF_CURSORDRAG = 0x4000,
    TVF_RANGEDRAG = 0x8000,
    TVF_DOUBLECLICK = 0x20000,
    TVF_SECONDPRESS = 0x40000,
    TVF_ALLCOLLAPSED = 0x80000,
    TVF_OUTLINEDRAG = 0x1000000,
    TVF_OUTLINERIGHT = 0x2000000,
    TVF_OUTLINECOPY = 0x4000000,
    TVF_NOSCROLLWINDOW = 0x10000000,
    TVF_WHEELSCROLL = 0x20000000,
};

// Flags B.
enum : uint32_t {
    TVFB_HITSTALE = 0x2,
    TVFB_NEARCURSOR = 0x4,
    TVFB_FRAMESSKIPPED = 0x8,
    TVFB_SHAREHEIGHT = 0x10,
    TVFB_DROPGUARD = 0x20,
    TVFB_CARETTIMER = 0x40,
    TVFB_OWNUNDO = 0x80,
    TVFB_GROWTIMER = 0x100,
};

// Framework bits of a pane's flags.
enum : uint32_t {
    TVPANEF_DIBSECTION = 0x10,
    TVPANEF_PASTEND = 0x20,
    TVPANEF_DISABLED = 0x2000000,
    TVPANEF_TABTODIALOG = 0x4000000,
    TVPANEF_ASKFOCUS = 0x8000000,
};

// Queries and messages the framework sends to pane slots.
enum : UINT {
    TVQ_CARETSIZE = 1843,
    TVQ_CARETPOS = 1844,
    TVQ_FOCUSPANE = 1845,
    TVQ_AUTOSCROLL = 1847,
    TVQ_FRAMECOMMAND = 1848,
    TV_WHEEL_TAKEN = 105,
};

// Private messages of a view, handed to its owner.
enum : UINT {
    TVM_PASTEINSERT = 0x7F07,
    TVM_SELECTALL = 0x7F09,
};

// The operations of one pane, in slot order; every slot takes the view and the pane first and may be null.
struct TrackViewPaneOps {
    int (*createDestroy)(CHvTrackView* view, TrackViewPane* pane, int destroy);
    void (*layout)(CHvTrackView* view, TrackViewPane* pane, RECT* remaining);
    uint32_t (*hitTest)(CHvTrackView* view, TrackViewPane* pane, POINT point, int paneIndex);
    LRESULT (*message)(CHvTrackView* view, TrackViewPane* pane, UINT message, WPARAM wParam, LPARAM lParam);
    void (*paint)(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip);
    UINT (*cursor)(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode, int unused);
    void (*toolSwitch)(CHvTrackView* view, TrackViewPane* pane, int phase, int tool);
    LRESULT (*command)(CHvTrackView* view, TrackViewPane* pane, UINT query, WPARAM wParam, LPARAM lParam);
    void (*help)(CHvTrackView* view, TrackViewPane* pane, uint32_t hitCode);
    void* unused;
};

struct TrackViewPane {
    const TrackViewPaneOps* ops;
    uint32_t flags;
    RECT rect;
    int32_t width, height;
    uint32_t id; // pane number << 16
};

// The owner's callback table; every entry takes the view first and may be null.
struct TrackViewHostOps {
    LRESULT (*help)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*command)(CHvTrackView* view, WPARAM wParam, LPARAM lParam);
    LRESULT (*appCommand)(CHvTrackView* view, WPARAM wParam, LPARAM lParam);
    LRESULT (*notify)(CHvTrackView* view, WPARAM wParam, LPARAM lParam);
    LRESULT (*edit)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    void (*sysChange)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    void (*palette)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*ownerDraw)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT (*privateMessage)(CHvTrackView* view, UINT message, WPARAM wParam, LPARAM lParam);
    void (*focusNotice)(CHvTrackView* view, int pane, int phase);
    void (*selectionSet)(CHvTrackView* view, uint32_t flags, int64_t length);
    void (*loopChanged)(CHvTrackView* view, int kind, int64_t length, int extra);
    void (*positionText)(CHvTrackView* view, int64_t time, wchar_t* text);
    void (*visibleRangeFilter)(CHvTrackView* view, int64_t* start, int64_t* length);
    void (*selectionFilter)(CHvTrackView* view, int64_t* start, int64_t* length, CHvTrackView* mainView);
    int (*zoomStep)(CHvTrackView* view, int horizontal, int vertical);
    void (*vzoomStep)(CHvTrackView* view, int direction);
    void (*vrangeSet)(CHvTrackView* view, int position, int height, uint32_t flags);
    void (*vzoomLevelSet)(CHvTrackView* view, int position, int level);
};

// The transport table: playback entries of a view.
struct TrackViewTransportOps {
    void (*play)(CHvTrackView* view, int mode);
    void (*scrub)(CHvTrackView* view, int64_t from, int64_t to, int64_t a, int64_t b, int c, double rate);
    int (*stop)(CHvTrackView* view, int mode);
    void (*locate)(CHvTrackView* view, int64_t time);
    int (*nudge)(CHvTrackView* view, int forward, int extend, int fine);
    void (*nudgeEnd)(CHvTrackView* view, int alt);
    void (*playState)(CHvTrackView* view, int started);
    int64_t (*jogBase)(CHvTrackView* view);
    LRESULT (*command)(CHvTrackView* view, UINT command);
};

// The view's ruler format: the layout of the application's time display record.
struct TrackViewRulerFormat {
    int32_t format;
    int32_t sampleRate;
    double frameRate;
    double tempo;
    int64_t offset;
    uint16_t noteValue;
    uint16_t beatsPerMeasure;
    uint32_t ticksPerQuarter;
};
static_assert(sizeof(TrackViewRulerFormat) == 40, "five 64-bit words");

// The hit record: what the last hit test of the track area found.
struct TrackViewHit {
    int32_t trackIndex; // -1 none
    HVTRACK* track;
    int32_t eventIndex;
    HVEVENT* event;
};

// The snap indicator: where the last snap landed, painted as a coloured line.
struct SnapIndicator {
    int32_t kind; // 0 none
    int64_t position;
    COLORREF color;
    int32_t top, bottom;
    int32_t fullHeight;
    int32_t shownKind;
    int64_t shownPosition;
};

// A trim request of the trim engine.
struct TrimRequest {
    HWND window;
    HVEVENT* event;
    int32_t eventIndex;
    int64_t pressTime;
    uint32_t flags; // 0x20 quantise the result to frames
    CHvTrackView* view;
    double frameRate;
    int64_t snapTolerance;
    int64_t cursorAnchor;
    int64_t minDelta, maxDelta, grabOffset, appliedDelta;
    int32_t mode;
    int32_t grow;
    tHVLIST* events; // HVEVENT* trimmed together
    tHVLIST* saved;  // their start, length and take offsets at the press
};

// Selection history of the cursor (Backspace).
struct SelectionHistory {
    int64_t start[5];
    int64_t length[5];
    int32_t index;
    int32_t count;
    int32_t newEntry;
    int32_t next;
};

struct CHvTrackView {
    // The project model's part (read by the update pass and the length computation).
    HVPROJECT* project;
    int32_t edgeEditState; // the edge edit's side: 0 none, -1 start edge, 1 end edge
    int32_t edgeEditPending;
    HVEVENT* edgeEvents[2]; // the cut of the model's own pair, used when no event ids are held
    int64_t edgeEventIds[2]; // events A and B of an edge edit (0 none), looked up again on every use
    int32_t edgeEdges[2];    // their edges: 1 end, 0 start
    int32_t edgeExpanded;
    int32_t edgeSuspendedSide;
    int32_t refreshCount;
    int32_t reanchorCount;
    int64_t timeExtent;     // grows to cover the content; part of the transport's length
    tHVLIST markerEdges;    // int64 marker positions and region ends, sorted
    tHVLIST selectedEvents; // HVEVENT* carrying the selected flag, in track and list order

    // Window.
    HWND window;
    HFONT font;
    void* owner;
    HWND ownerWindow;
    int32_t clientWidth, clientHeight;
    uint32_t flagsA, flagsB;
    TrackViewRulerFormat ruler;
    TrackViewPane* panes[TRACKVIEW_PANES];
    TrackViewPane paneRecords[TRACKVIEW_PANES];
    int64_t rangeDragAnchor;
    uint32_t mouseMode;
    int32_t dragThresholdX, dragThresholdY;
    DropOp* dropOp;
    uint32_t hitCode;
    POINT hitPoint;
    UINT_PTR repeatTimer;
    int32_t repeatPeriod;
    void (*repeatCallback)(CHvTrackView* view);
    int64_t snapDistance;
    double gridInterval;
    double quantizeFrameRate;
    double customGridInterval;
    double frameDuration;
    uint32_t hotItem;
    RECT hotRect;
    int64_t pendingCursor;
    int32_t freezeCount;
    HWND tooltip;
    wchar_t tipText[256];
    RECT tipHotRect;
    uint32_t contextHitCode;
    uint32_t contextFlags;
    POINT contextPoint;
    int32_t dropFeedback;
    // Horizontal scroll bar pane state.
    int64_t timelineLength;
    int64_t lengthGrowStep;
    int32_t zoomLevel;
    int32_t maxZoomLevel;
    // Vertical scroll bar pane state.
    int32_t contentHeight;
    int32_t vzoomLevel, maxVZoomLevel, defaultVZoomLevel;
    const TrackViewTransportOps* transport;
    const TrackViewHostOps* host;
    int32_t editTool;
    const TrackViewPaneOps* toolTables[TRACKVIEW_TOOLS];
    int32_t toolReturn;
    RECT clientRect;
    int32_t scrollPhase;
    int32_t caretWidth, caretHeight;
    int32_t focusPane;
    uint32_t pendingDigitFlags;
    UINT pendingDigitKey;
    int32_t playLineX;
    int32_t followOffset;
    int64_t playPosition;
    int64_t loopStart, loopLength;
    int64_t savedLoopStart, savedLoopLength;
    int64_t cursor;
    int64_t selectionLength;
    int32_t selectionX, selectionWidth;
    int64_t visibleStart, visibleLength;
    // View animation (reveal) and the selection pulse.
    int64_t animTargetStart, animTargetLength, animSourceStart, animSourceLength;
    float easing[5];
    double pulsePhase, pulseStep;
    int32_t pulseCount, pulseActive;
    int32_t zoomAnimating, scrollAnimating, animActive;
    int32_t mappingWidth;
    int32_t rightMargin;
    double timePerPixel;
    int32_t vposition, vvisibleHeight, vmappingHeight, vmargin;
    double vratio;
    int32_t firstWholeRow, rowCount;
    int32_t vlineStep, vmaxPosition;
    SelectionHistory history;
    tHVLIST* markerList; // _hvmarker*, markers and regions: the view's own, or a project's when borrowed
    int32_t markerListBorrowed;
    tHVLIST positionList; // {int64 time, int32 kind} sorted by time: the snap targets
    tHVLIST* barLists[3]; // command, keyframe and CD marker lists of panes 10, 11, 12
    struct _hvmarker* hotMarker; // the bar marker under the pointer or of the open context menu
    // Back buffer.
    HBITMAP backOldBitmap;
    HDC backDC;
    int32_t backWidth, backHeight;
    int32_t backLayoutChanged;
    int32_t backMode;
    RECT backCached;
    HDC offscreenDC;
    TrackPaintList* paintList;

    // The track area and its edit tools.
    int32_t currentTrack; // the focus track index
    int32_t firstVisibleTrack;
    uint32_t dragMode;
    POINT pressPoint;
    POINT lastPoint;
    int64_t pressTime;
    int32_t pressRow;
    DWORD pressMessageTime;
    POINT doubleClickOrigin;
    DWORD doubleClickTime;
    TrackViewHit hit;
    tHVLIST dragList; // HVEVENT*
    tHVLIST dragSaved; // the drag list's starts at the press
    int64_t minDelta, maxDelta, lastDelta, grabOffset;
    int64_t avOffset;
    int64_t quantizeOffset;
    uint32_t trimFlags; // 0x20 quantise this drag's result
    TrimRequest trim;
    SnapIndicator snap;
    int32_t snapPaintPending;
    tHVLIST clipList; // clip items (timeline/edit/cliplist.h)
    int32_t selectionChangeCount;
    int32_t anchorTrack;
    int64_t anchorTime;
    int32_t lastRangeTrack;
    int64_t lastRangeTime;
    int32_t dropMode;
    int32_t rubberMode;
    RECT rubberRect;
    uint32_t rubberFlags;
    HPEN rubberPen;
    HVEVENT* hotEvent;
    void* editScratch; // the edit tools' private block
};

CHvTrackView* TrackView_Create(HVPROJECT* project);
void TrackView_Destroy(CHvTrackView* view);
// The main timeline view of the frame, null when there is none.
CHvTrackView* TrackView_GetMain();
void TrackView_SetMain(CHvTrackView* view);

// The expanded edit: returns the state and the cut's two events (either output may be null).
int TrackView_GetEdgeEditEvents(CHvTrackView* view, HVEVENT** outFirst, HVEVENT** outSecond);
void TrackView_SetEdgeEditPair(CHvTrackView* view, int state, HVEVENT* first, HVEVENT* second);
void TrackView_RefreshEdgeEdit(CHvTrackView* view);
void TrackView_ReanchorEdgeEdit(CHvTrackView* view);
// The last (largest) marker position or region end, 0 when there is none.
int64_t TrackView_GetLastMarkerEdge(CHvTrackView* view);
HRESULT TrackView_AddMarkerEdge(CHvTrackView* view, int64_t time);

// Rebuilds the selected-event list from the events of the view's project that carry the selected flag.
void TrackView_RefreshSelectedEvents(CHvTrackView* view);
int TrackView_GetSelectedEventCount(CHvTrackView* view);
HVEVENT* TrackView_GetSelectedEvent(CHvTrackView* view, int index);

// Arms (1) or disarms (0) an audio track for recording.
HRESULT Track_SetRecordArm(HVPROJECT* project, HVTRACK* track, int arm);
// Reapplies the record inputs of the armed audio tracks.
HRESULT Track_RefreshRecordInputs(HVPROJECT* project, CHvTrackView* view);
