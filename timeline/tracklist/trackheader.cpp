// The header object every audio strip shares: attaching to the track's display block, the layout of the
// common parts into rows, and the drawing of the number box, name box, buttons and the output meter.
#include "timeline/tracklist/trackheader.h"

#include "timeline/trackrow.h"
#include "timeline/view/tvview.h"

#include "audio/automation.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvuifont.h"
#include "project/track.h"

#include <algorithm>
#include <cwchar>

namespace trackheader {

void Empty(RECT* r) {
    SetRectEmpty(r);
}

bool Shown(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

// The track colours of the colour menu; a track's colour index picks one (mod 8).
const COLORREF kTrackColours[8] = {RGB(94, 128, 196), RGB(200, 110, 60),  RGB(90, 170, 90),  RGB(190, 80, 160),
                                   RGB(200, 180, 60), RGB(70, 170, 180),  RGB(160, 90, 70),  RGB(120, 110, 200)};

} // namespace trackheader

COLORREF TrackHeader_TrackColour(const HVTRACK* track) {
    const int i = track ? (track->colorIndex % 8 + 8) % 8 : 0;
    return trackheader::kTrackColours[i];
}

HvTrackLeftHeader::HvTrackLeftHeader(HVTRACKLISTPANE* owner, HVTRACK* t)
    : track(t), busContext(nullptr), state(0), stripRect{}, workRect{}, paneMetrics(owner ? &owner->metrics : nullptr),
      pane(owner), rowCount(1), singleRow(1), rowTop(0), rowRight(0), rowLeft(0), meterRegistered(0), parts(0),
      glyphOffset{}, numberBoxRect{}, minimizeRect{}, maximizeRect{}, nameRect{}, nameShown(0), muteRect{},
      soloRect{}, armRect{}, phaseRect{}, automationRect{}, fxRect{}, outputButtonRect{}, outputLabelRect{},
      inputButtonRect{}, inputLabelRect{}, surroundPannerRect{}, volumeLabelRect{}, volumeLabel2Rect{},
      volumeFaderRect{}, volumeFader(nullptr), volumeFaderStorage{}, panLabelRect{}, panSliderRect{},
      panSlider(nullptr), panSliderStorage{}, surroundPanner(nullptr), pannerAsButton(0), surfaceMarksRect{},
      outputMeterRect{}, outputMeterLabelRect{}, outputMeter(nullptr), outputMeterFloor(0), inputMeterRect{},
      inputMeterLabelRect{}, inputMeter(nullptr), inputMeterFloor(0) {}

HvTrackLeftHeader* HvTrackLeftHeader::Destroy(uint32_t flags) {
    if (outputMeter) {
        MeterInst_Deinit(outputMeter);
        HvMem_Free(outputMeter);
        outputMeter = nullptr;
    }
    if (flags & 1) {
        this->~HvTrackLeftHeader();
        HvMem_Free(this);
        return nullptr;
    }
    return this;
}

HRESULT HvTrackLeftHeader::Attach(CHvTrackView*, HVTRACKROW* display, HVTRACK* t) {
    if (!display) return E_UNEXPECTED;
    if (t) track = t;
    display->reserved = 0;
    if (track) display->reserved = track->mediaType;
    else if (busContext) display->reserved = 6;
    display->context = this;
    const int bw = ButtonWidth();
    const int glyph = paneMetrics ? paneMetrics->charHeight : 0;
    glyphOffset.x = (bw - glyph) / 2;
    glyphOffset.y = ((paneMetrics ? paneMetrics->rowHeight : 0) - glyph) / 2;
    return S_OK;
}

int HvTrackLeftHeader::CanRecord(HVTRACK*) {
    return 0;
}

int HvTrackLeftHeader::ResetLayout(CHvTrackView*, const RECT*, int) {
    for (RECT* r : {&numberBoxRect, &minimizeRect, &maximizeRect, &nameRect, &muteRect, &soloRect, &armRect,
                    &phaseRect, &automationRect, &fxRect, &outputButtonRect, &outputLabelRect, &inputButtonRect,
                    &inputLabelRect, &surroundPannerRect, &volumeLabelRect, &volumeLabel2Rect, &volumeFaderRect,
                    &panLabelRect, &panSliderRect, &outputMeterRect, &outputMeterLabelRect, &inputMeterRect,
                    &inputMeterLabelRect, &surfaceMarksRect})
        trackheader::Empty(r);
    return 0;
}

HVPROJECT* HvTrackLeftHeader::GetProject() const {
    return track ? track->project : nullptr;
}

CAutomationInterface* HvTrackLeftHeader::GetAutomation() const {
    return track ? track->automation : nullptr;
}

HVTRACKROW* HvTrackLeftHeader::GetDisplayBlock() const {
    return track ? track->rowRecord : nullptr;
}

int HvTrackLeftHeader::GetRowIndex() const {
    return track ? track->index : -1;
}

int HvTrackLeftHeader::ButtonWidth() const {
    const int l = paneMetrics ? paneMetrics->labelRowHeight : 16;
    return l + (l & 1);
}

int HvTrackLeftHeader::Layout(CHvTrackView*, const RECT* strip, int) {
    ResetLayout(nullptr, strip, 0);
    stripRect = *strip;
    if (!paneMetrics || (track && (track->flags & TLTRACK_HIDDEN)) || strip->bottom - strip->top < 1) return 1;
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    workRect = *strip;
    // The track colour bar at the left edge and a margin at the right.
    workRect.left += m.margin + 2;
    workRect.right -= m.margin;
    workRect.top += 2;
    rowCount = std::max<int>(1, (workRect.bottom - workRect.top + m.gap) / (m.rowHeight + m.gap));
    singleRow = rowCount == 1;
    LayoutOutputMeterStrip(&workRect);
    rowTop = workRect.top;
    rowRight = workRect.right;
    rowLeft = workRect.left;
    return 0;
}

void HvTrackLeftHeader::LayoutOutputMeterStrip(RECT* r) {
    const TrackListSettings* s = TrackList_Settings();
    if (!s->showTrackOutputMeters || s->horizontalTrackMeters || !paneMetrics) return;
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    const int w = m.charWidth * 4 - 1;
    const int nb = m.fourCharWidth;
    if (r->right - r->left < nb + 2 * ButtonWidth() + w + 4 * m.margin + 18) return;
    outputMeterRect = {r->right - m.margin - w, r->top, r->right - m.margin, r->bottom - 2};
    r->right -= w + m.margin;
    if (outputMeter)
        MeterInst_Message(outputMeter, HVMTM_SETOPTIONS, 0x8,
                          stripRect.bottom - stripRect.top >= 2 * (m.rowHeight + m.gap) ? 1 : 0);
}

void HvTrackLeftHeader::PlaceButtonFromRight(RECT* part, int top, int* right, int* avail) {
    const int bw = ButtonWidth();
    if (*avail < bw) return;
    *part = {*right - bw, top, *right, top + paneMetrics->rowHeight};
    *right -= bw + 1;
    *avail -= bw + 1;
}

// Row 1: number box, name box, and the mute, solo and arm buttons at the right.
int HvTrackLeftHeader::LayoutTopRow(HVTRACKROW*) {
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    const int top = rowTop;
    int right = rowRight;
    int avail = rowRight - rowLeft;
    const int nb = m.fourCharWidth - m.charWidth;
    if (avail >= nb) {
        numberBoxRect = {rowLeft, top, rowLeft + nb, top + m.rowHeight};
        avail -= nb + m.gap;
    }
    if ((parts & TLSHOW_ARM) && CanRecord(track)) PlaceButtonFromRight(&armRect, top, &right, &avail);
    if (parts & TLSHOW_SOLO) PlaceButtonFromRight(&soloRect, top, &right, &avail);
    if (parts & TLSHOW_MUTE) PlaceButtonFromRight(&muteRect, top, &right, &avail);
    const int left = numberBoxRect.right > 0 ? numberBoxRect.right + m.gap : rowLeft;
    if (right - m.gap - left >= 2 * m.charWidth) {
        nameRect = {left, top, right - m.gap, top + m.rowHeight};
        nameShown = nameRect.right - nameRect.left >= m.tenCharWidth;
    }
    return 0;
}

// The volume row, and with two rows the pan beside it.
int HvTrackLeftHeader::LayoutSecondRow() {
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    const int top = rowTop;
    const bool sharePan = rowCount == 2 && (parts & TLSHOW_PAN);
    int left = rowLeft;
    int right = rowRight;
    const int width = right - left;
    if (!(parts & TLSHOW_VOLUME) || width < 3 * ButtonWidth()) return width;
    int volumeRight = sharePan ? left + width / 2 - m.gap : right;
    const bool compact = (volumeRight - left) < m.sendLabelWidth + 2 * ButtonWidth();
    if (compact) state |= TLHS_COMPACTLABELS;
    else state &= ~TLHS_COMPACTLABELS;
    const int labelWidth = compact ? m.routingLabelWidth : m.sendLabelWidth;
    if (volumeRight - left >= labelWidth + 2 * ButtonWidth()) {
        volumeLabelRect = {left, top, left + labelWidth, top + m.rowHeight};
        left += labelWidth + m.gap;
    }
    volumeFaderRect = {left, top, volumeRight, top + m.rowHeight};
    if (sharePan) {
        const int panLeft = volumeRight + 2 * m.gap;
        if (right - panLeft >= 2 * ButtonWidth()) panSliderRect = {panLeft, top, right, top + m.rowHeight};
    }
    return 0;
}

// The pan row.
int HvTrackLeftHeader::LayoutThirdRow() {
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    if (!(parts & TLSHOW_PAN) || rowCount < 3) return 0;
    int left = rowLeft;
    const int width = rowRight - left;
    if (width < 3 * ButtonWidth()) return width;
    const int labelWidth = (state & TLHS_COMPACTLABELS) ? m.routingLabelWidth : m.sendLabelWidth;
    if (width >= labelWidth + 2 * ButtonWidth()) {
        panLabelRect = {left, rowTop, left + labelWidth, rowTop + m.rowHeight};
        left += labelWidth + m.gap;
    }
    panSliderRect = {left, rowTop, rowRight, rowTop + m.rowHeight};
    return 0;
}

// The input meter row of an armed track: label and a horizontal meter.
int HvTrackLeftHeader::LayoutRowInputMeter(int row, int top, int* avail, int* left) {
    if (!track || !(track->flags & HVTRACK_F_ARMED) || row > rowCount) return 0;
    const HVTRACKLISTMETRICS& m = *paneMetrics;
    const int height = std::max(6, m.rowHeight / 2);
    if (*avail < m.outLabelWidth + 3 * ButtonWidth()) return 0;
    inputMeterLabelRect = {*left, top, *left + m.outLabelWidth + 4, top + m.rowHeight};
    inputMeterRect = {inputMeterLabelRect.right + m.gap, top + (m.rowHeight - height) / 2, *left + *avail,
                      top + (m.rowHeight - height) / 2 + height};
    return m.rowHeight;
}

void HvTrackLeftHeader::DrawNumberBox(CHvTrackView*, HDC dc) {
    if (!trackheader::Shown(numberBoxRect) || !track) return;
    const bool selected = track->flags & TLTRACK_SELECTED;
    HBRUSH brush = CreateSolidBrush(selected ? RGB(96, 96, 108) : RGB(70, 70, 78));
    FillRect(dc, &numberBoxRect, brush);
    DeleteObject(brush);
    wchar_t text[16];
    swprintf(text, 16, L"%d", track->index + 1);
    SetTextColor(dc, RGB(235, 235, 235));
    SetBkMode(dc, TRANSPARENT);
    RECT r = numberBoxRect;
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void HvTrackLeftHeader::DrawNameBox(CHvTrackView*, HDC dc) {
    if (!trackheader::Shown(nameRect) || !track) return;
    HBRUSH brush = CreateSolidBrush(RGB(34, 34, 38));
    FillRect(dc, &nameRect, brush);
    DeleteObject(brush);
    RECT r = nameRect;
    InflateRect(&r, -3, 0);
    SetBkMode(dc, TRANSPARENT);
    if (track->name && track->name[0]) {
        SetTextColor(dc, RGB(235, 235, 235));
        DrawTextW(dc, track->name, -1, &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}

void HvTrackLeftHeader::DrawButton(HDC dc, const RECT& rect, const wchar_t* glyph, int checked, int pressed,
                                   COLORREF checkedColour) {
    TrackHeader_DrawButton(dc, rect, glyph, checked, pressed, checkedColour);
}

void TrackHeader_DrawButton(HDC dc, const RECT& rect, const wchar_t* glyph, int checked, int pressed,
                            COLORREF checkedColour) {
    if (!trackheader::Shown(rect)) return;
    HBRUSH brush = CreateSolidBrush(checked ? checkedColour : pressed ? RGB(110, 110, 120) : RGB(78, 78, 86));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    RECT edge = rect;
    DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, checked ? RGB(20, 20, 20) : RGB(230, 230, 230));
    RECT r = rect;
    if (pressed) OffsetRect(&r, 1, 1);
    DrawTextW(dc, glyph, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

namespace trackheader {

void CALLBACK PaintMeterBackground(void*, HDC dc, const RECT* rect, void* context) {
    auto* header = static_cast<HvTrackLeftHeader*>(context);
    HBRUSH brush = CreateSolidBrush(header && (header->state & TLHS_SELECTEDSKIN) ? RGB(40, 40, 48) : RGB(24, 24, 26));
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

} // namespace trackheader

void TrackHeader_PaintMeterBackground(void* meter, HDC dc, const RECT* rect, void* context) {
    trackheader::PaintMeterBackground(meter, dc, rect, context);
}

PFNHVMETERBACKGROUND TrackHeader_MeterBackgroundPainter() {
    return trackheader::PaintMeterBackground;
}

void HvTrackLeftHeader::DrawOutputMeter(CHvTrackView*, HDC dc) {
    if (!outputMeter || !trackheader::Shown(outputMeterRect)) return;
    if (track && (track->flags & TLTRACK_SELECTED)) state |= TLHS_SELECTEDSKIN;
    else state &= ~TLHS_SELECTEDSKIN;
    MeterInst_Draw(outputMeter, dc, trackheader::PaintMeterBackground, this);
}
