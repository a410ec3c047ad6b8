// Painting of the track list column: the background and top area, every track's strip (audio strips by their
// header objects, other tracks with their number and name), and the splitter at the right edge.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/tlgroups.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/view/tvview.h"

#include "hvcore/hvuifont.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <cwchar>

namespace tlpaint {

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Tracks without a header object of their own (video, MIDI): the colour bar, number and name.
void PaintPlainStrip(CHvTrackView* view, HVTRACKLISTPANE* p, HDC dc, HVTRACK* track, const RECT& strip) {
    const bool selected = track->flags & TLTRACK_SELECTED;
    RECT body = strip;
    body.bottom -= 1;
    Fill(dc, body, selected ? RGB(74, 74, 86) : RGB(60, 60, 66));
    RECT bar = {strip.left, strip.top, strip.left + p->metrics.margin, strip.bottom - 1};
    Fill(dc, bar, TrackHeader_TrackColour(track));
    if (view->currentTrack == track->index) {
        RECT focus = body;
        focus.left += p->metrics.margin;
        FrameRect(dc, &focus, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    const HVTRACKLISTMETRICS& m = p->metrics;
    RECT number = {strip.left + m.margin + 2, strip.top + 2, strip.left + m.margin + 2 + m.fourCharWidth - m.charWidth,
                   strip.top + 2 + m.rowHeight};
    Fill(dc, number, selected ? RGB(96, 96, 108) : RGB(70, 70, 78));
    wchar_t text[16];
    swprintf(text, 16, L"%d", track->index + 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(235, 235, 235));
    DrawTextW(dc, text, -1, &number, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT name = {number.right + m.gap + 3, number.top, strip.right - m.margin, number.bottom};
    if (track->name && track->name[0])
        DrawTextW(dc, track->name, -1, &name, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

} // namespace tlpaint

void TrackList_Paint(CHvTrackView* view, TrackViewPane* pane, HDC dc, const RECT* clip) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    const RECT column = {pane->rect.left, pane->rect.top, pane->rect.left + pane->width, pane->rect.top + pane->height};
    tlpaint::Fill(dc, column, RGB(46, 46, 50));
    if (!p) return;
    // The splitter.
    RECT splitter = {column.right - 5, column.top, column.right, column.bottom};
    tlpaint::Fill(dc, splitter, RGB(30, 30, 32));
    if (!view->project || p->columnWidth <= 3) return;
    TrackList_SyncHeaders(view);
    const RECT& area = TrackView_AreaRect(view);
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(100));
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, p->headerArea.left, area.top, p->headerArea.right, area.bottom);
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        if (!track || track->row.height <= 0) continue;
        const RECT row = {p->headerArea.left, track->row.top, p->headerArea.right, track->row.top + track->row.height};
        RECT overlap;
        if (row.bottom <= area.top || row.top >= area.bottom || (clip && !IntersectRect(&overlap, &row, clip)))
            continue;
        TrackGroup_Paint(view, dc, track);
        const RECT strip = TrackList_GetStripRect(view, track);
        if (strip.bottom <= strip.top) continue;
        if (HvTrackLeftHeader* header = TrackHeader_FromTrack(track))
            header->Paint(dc, view);
        else
            tlpaint::PaintPlainStrip(view, p, dc, track, strip);
    }
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
}
