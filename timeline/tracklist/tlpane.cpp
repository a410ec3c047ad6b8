// The track list pane: its record and text table, creation and teardown, layout and metrics, the column
// width, cursor and help, and the pass that makes and lays out the header objects before painting.
#include "timeline/tracklist/tracklist.h"
#include "timeline/tracklist/tlgroups.h"
#include "timeline/tracklist/trackheader.h"

#include "timeline/trackrow.h"
#include "timeline/view/tvview.h"

#include "hvcore/hvhelp.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvtext.h"
#include "hvcore/hvuifont.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cwchar>

namespace tlpane {

// The texts the pane formats again and again, loaded once when it is made.
const UINT kTextIds[TRACKLIST_TEXTS] = {
    16037, 16038, 16036, 16040, 16039, 17124, 17125, 16157, 142,   16160, 16158, 143,   546,   147,   16161, 16162,
    16163, 16159, 17754, 17865, 17866, 17945, 17946, 17947, 17867, 17868, 17869, 17647, 152,   17755, 151,   16730,
    16731, 2257,  2256,  2259,  2280,  2281,  16732, 16733, 16734, 2008,  16735, 16736, 16738, 16739, 16740, 16741,
    16804, 16742, 16743, 16747, 16748, 16749, 16750, 16751, 16765, 16766, 16767, 16768, 16769, 16759, 16744, 16745,
    17831, 18078, 16553, 17344, 16551, 16550, 148,   149,   153,   154,   145,   144,   1530,  146,   17827, 17830,
    16457, 16458, 16482, 17690, 18077, 16734, 2011,  2006,  2007,  2012,  2010,  18602, 18600, 18601, 18603, 18633};

struct Entry {
    CHvTrackView* view;
    HVTRACKLISTPANE* pane;
};
Entry g_entries[4];

TrackListSettings g_settings = {0, 0, 1, 0, 1024, 0x200, 1024, 0x200, 23, 0, 0, 1.0f};

HRESULT LoadTexts(HVTRACKLISTPANE* p) {
    HHVLANG lang = HvLang_GetCurrent();
    size_t total = 0;
    for (UINT id : kTextIds) {
        const wchar_t* t = HvGetString(lang, id);
        total += (t ? wcslen(t) : 0) + 1;
    }
    p->textBlock = static_cast<wchar_t*>(HvMem_AllocZ(total * sizeof(wchar_t)));
    if (!p->textBlock) return E_OUTOFMEMORY;
    wchar_t* at = p->textBlock;
    for (int i = 0; i < TRACKLIST_TEXTS; ++i) {
        const wchar_t* t = HvGetString(lang, kTextIds[i]);
        const size_t n = t ? wcslen(t) : 0;
        if (n) wmemcpy(at, t, n);
        at[n] = 0;
        p->texts[i] = at;
        at += n + 1;
    }
    p->textTable = p->texts;
    return S_OK;
}

int TextWidth(HDC dc, const wchar_t* text) {
    SIZE size = {};
    if (text) HvGetTextExtent(dc, text, static_cast<int>(wcslen(text)), &size);
    return size.cx;
}

bool Shown(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

} // namespace tlpane

TrackListSettings* TrackList_Settings() {
    return &tlpane::g_settings;
}

HVTRACKLISTPANE* TrackList_GetPane(CHvTrackView* view) {
    for (auto& e : tlpane::g_entries)
        if (e.view == view && view) return e.pane;
    return nullptr;
}

const wchar_t* TrackList_Text(CHvTrackView* view, UINT id) {
    if (HVTRACKLISTPANE* p = TrackList_GetPane(view))
        for (int i = 0; i < TRACKLIST_TEXTS; ++i)
            if (tlpane::kTextIds[i] == id && p->textTable) return p->textTable[i];
    const wchar_t* t = HvGetString(HvLang_GetCurrent(), id);
    return t ? t : L"";
}

void TrackList_ComputeMetrics(CHvTrackView* view, HVTRACKLISTMETRICS* m, int clear) {
    if (clear) *m = HVTRACKLISTMETRICS{};
    SIZE font = {7, 13};
    HvGetUIFontSize(100, &font);
    m->charWidth = std::max<int>(1, font.cx);
    m->charHeight = std::max<int>(1, font.cy);
    m->minControlHeight = 14;
    m->skinButtonHeight = 14;
    m->controlHeight = std::max({m->charHeight + 4, m->skinButtonHeight + 3, 14});
    m->textHeight = m->charHeight + 2;
    m->gap = 2;
    m->margin = 4;
    m->labelHeight = std::max(m->skinButtonHeight, m->charHeight + 2);
    m->labelRowHeight = m->labelHeight + 4;
    m->rowHeight = std::max(m->labelHeight + 4, m->controlHeight);
    m->fourCharWidth = 4 * m->charWidth;
    TrackListSettings* s = TrackList_Settings();
    s->groupHeaderHeight = static_cast<int>(std::max<unsigned>(
        {23u, static_cast<unsigned>(s->desiredGroupHeaderHeight), 14u + 6u, static_cast<unsigned>(m->charHeight + 8)}));
    HWND window = view ? view->window : nullptr;
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, HvGetUIFont(100));
    const wchar_t* any = HvGetString(HvLang_GetCurrent(), 150);
    m->anyLabelWidth = tlpane::TextWidth(dc, any) + 4;
    m->anyLabelHeight = m->charHeight;
    wchar_t volumeValue[64], panValue[64], name[64], label[160];
    AudioHeader_FormatParamValue(nullptr, 0, TLPARAM_VOLUME, volumeValue, 64);
    AudioHeader_FormatParamValue(nullptr, 0, TLPARAM_PAN, panValue, 64);
    // The widest full label: a name, a blank and a sample value.
    int full = 0;
    for (int code : {TLPARAM_VOLUME, TLPARAM_PAN}) {
        AudioHeader_GetParamName(nullptr, code, name, 64);
        swprintf(label, 160, L"%ls -00.0 dB", name);
        full = std::max(full, tlpane::TextWidth(dc, label));
    }
    full = std::max(full, tlpane::TextWidth(dc, L"Bus A: -00.0 dB"));
    m->sendLabelWidth = full + 6;
    m->busLabelWidth = full + 6;
    wchar_t cc[64];
    swprintf(cc, 64, L"%ls: 127", HvGetString(HvLang_GetCurrent(), 49267));
    m->ccValueWidth = tlpane::TextWidth(dc, L"127") + 4;
    m->ccLabelWidth = tlpane::TextWidth(dc, cc) + 4;
    int modes = 0;
    for (UINT id : {137u, 138u, 140u, 141u, 139u}) modes = std::max(modes, tlpane::TextWidth(dc, HvGetString(HvLang_GetCurrent(), id)));
    m->automationModeWidth = modes;
    m->ccNameWidth = m->ccValueWidth + tlpane::TextWidth(dc, L"CC 127: ");
    m->tenCharWidth = 10 * m->charWidth;
    m->routingLabelWidth = std::max(tlpane::TextWidth(dc, L"-00.0 dB"), tlpane::TextWidth(dc, panValue)) + 6;
    (void)volumeValue;
    m->prePostLabelWidth = std::max(tlpane::TextWidth(dc, HvGetString(HvLang_GetCurrent(), 144)),
                                    tlpane::TextWidth(dc, HvGetString(HvLang_GetCurrent(), 145)));
    m->spare[0] = 0;
    m->spare[1] = 16;
    m->buttonRowHeight = m->rowHeight;
    m->buttonRowHeight2 = m->rowHeight;
    m->fourRowsHeight = m->rowHeight * 4 + 10;
    m->outLabelWidth = tlpane::TextWidth(dc, HvGetString(HvLang_GetCurrent(), 1529));
    SelectObject(dc, old);
    ReleaseDC(window, dc);
}

int TrackList_CreateOrDestroy(CHvTrackView* view, TrackViewPane* pane, int destroy) {
    if (destroy) {
        for (auto& e : tlpane::g_entries) {
            if (e.view != view) continue;
            HVTRACKLISTPANE* p = e.pane;
            if (view->project) {
                // Header objects hold widgets of this window: they go with it.
                const int n = Project_GetTrackCount(view->project);
                for (int i = 0; i < n; ++i) {
                    HVTRACK* track = Project_GetTrack(view->project, i);
                    if (track && track->rowRecord && track->rowRecord->onFree[1])
                        track->rowRecord->onFree[1](track->rowRecord, track);
                }
            }
            p->textTable = nullptr;
            HvMem_Free(p->textBlock);
            HvMem_Free(p);
            e = {};
        }
        return 1;
    }
    auto* p = static_cast<HVTRACKLISTPANE*>(HvMem_AllocZ(sizeof(HVTRACKLISTPANE)));
    if (!p) return 0;
    tlpane::Entry* slot = nullptr;
    for (auto& e : tlpane::g_entries)
        if (!e.view) {
            slot = &e;
            break;
        }
    if (!slot || FAILED(tlpane::LoadTexts(p))) {
        HvMem_Free(p->textBlock);
        HvMem_Free(p);
        return 0;
    }
    *slot = {view, p};
    p->view = view;
    p->pane = pane;
    TrackList_ComputeMetrics(view, &p->metrics, 1);
    TrackListSettings* s = TrackList_Settings();
    if (s->columnWidth <= 3) {
        s->columnWidth = 250;
        s->columnHidden = 0;
    }
    p->columnWidth = s->columnHidden ? 3 : s->columnWidth;
    p->colourCount = 8;
    p->scrubRate = 0.0;
    p->normalRate = 1.0;
    p->audioSliderParam = 256;
    p->videoSliderParam = 129;
    p->videoBusSliderParam = 131;
    p->hotTrack = -2;
    p->flags = TLPF_ALWAYS | TLPF_RELAYOUT;
    return 1;
}

void TrackList_Layout(CHvTrackView* view, TrackViewPane* pane, RECT* r) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    pane->rect.left = r->left;
    pane->rect.top = r->top;
    pane->height = std::max<int>(0, r->bottom - r->top);
    const TrackListSettings* s = TrackList_Settings();
    const int column = p ? p->columnWidth : (s->columnHidden ? 3 : std::max(3, s->columnWidth));
    const int w = column + 5;
    const int width = w < 7 ? 7 : std::min<int>(w, r->right - r->left - 100);
    pane->width = std::max(0, width);
    r->left += pane->width;
    if (p) {
        p->flags |= TLPF_RELAYOUT;
        p->headerArea = {pane->rect.left, pane->rect.top, pane->rect.left + std::max(0, pane->width - 5),
                         pane->rect.top + pane->height};
    }
}

UINT TrackList_GetCursor(CHvTrackView*, TrackViewPane*, uint32_t hitCode, int) {
    switch (hitCode) {
        case 0x10001: return 11; // the splitter: west-east
        case 0x10002:
        case 0x10026:
        case 0x10807: return 12; // height edges: north-south
        default: return 0x7F00;
    }
}

void TrackList_ShowHelp(CHvTrackView* view, TrackViewPane*, uint32_t) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    POINT pt = view ? view->hitPoint : POINT{};
    const UINT id = p && tlpane::Shown(p->timeDisplayRect) && PtInRect(&p->timeDisplayRect, pt) ? 38500 : 38450;
    HvHelp_ContextHelp(0, view && view->ownerWindow ? view->ownerWindow : nullptr, id, 15, 0);
}

void TrackList_RefreshAudioHeaders(CHvTrackView* view) {
    if (!view || !view->project) return;
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        if (!track || track->mediaType != 2 || !track->rowRecord) continue;
        if (track->rowRecord->onFree[0]) track->rowRecord->onFree[0](track->rowRecord, track);
        if (track->rowRecord->onFree[1]) track->rowRecord->onFree[1](track->rowRecord, track);
    }
    TrackList_MarkRelayout(view);
}

void TrackList_MarkRelayout(CHvTrackView* view) {
    if (HVTRACKLISTPANE* p = TrackList_GetPane(view)) p->flags |= TLPF_RELAYOUT;
}

void TrackList_InvalidatePane(CHvTrackView* view) {
    if (!view) return;
    TrackViewPane* pane = &view->paneRecords[TVPANE_TRACKLIST];
    RECT r = {pane->rect.left, pane->rect.top, pane->rect.left + pane->width, pane->rect.top + pane->height};
    TrackView_InvalidateRect(view, &r);
}

void TrackList_SetWidth(CHvTrackView* view, int width, int final) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    TrackListSettings* s = TrackList_Settings();
    if (width <= 11) width = 3;
    width = std::min(width, 16384);
    if (p) p->columnWidth = width;
    if (final) {
        if (width > 3) {
            s->columnWidth = width;
            s->columnHidden = 0;
        } else {
            s->columnHidden = 1;
        }
    }
    TrackView_Relayout(view);
    TrackView_Invalidate(view, 0x7FFF);
}

void TrackList_SetHidden(CHvTrackView* view, int hidden) {
    TrackListSettings* s = TrackList_Settings();
    s->columnHidden = hidden ? 1 : 0;
    if (HVTRACKLISTPANE* p = TrackList_GetPane(view)) p->columnWidth = hidden ? 3 : std::max(12, s->columnWidth);
    TrackView_Relayout(view);
    TrackView_Invalidate(view, 0x7FFF);
}

RECT TrackList_GetStripRect(CHvTrackView* view, HVTRACK* track) {
    RECT r = {};
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p || !track || track->row.height <= 0) return r;
    // A group's band and lane take their room from the strip; the header lies in what is left.
    TrackGroup_GetLaneRects(view, track, track->index, track->row.top + track->row.height, nullptr, nullptr, &r);
    r.right = p->headerArea.right;
    return r;
}

void TrackList_SyncHeaders(CHvTrackView* view) {
    HVTRACKLISTPANE* p = TrackList_GetPane(view);
    if (!p || !view->project) return;
    const int n = Project_GetTrackCount(view->project);
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        if (track && track->mediaType == 2) TrackView_EnsureTrackHeaders(view, track);
    }
    if (!(p->flags & TLPF_RELAYOUT) && p->firstRowAtLayout == view->firstVisibleTrack) return;
    for (int i = 0; i < n; ++i) {
        HVTRACK* track = Project_GetTrack(view->project, i);
        HvTrackLeftHeader* header = track ? TrackHeader_FromTrack(track) : nullptr;
        if (!header) continue;
        RECT strip = TrackList_GetStripRect(view, track);
        header->Layout(view, &strip, 0);
    }
    p->firstRowAtLayout = view->firstVisibleTrack;
    p->flags &= ~TLPF_RELAYOUT;
}

const TrackViewPaneOps g_TrackListPaneOps = {TrackList_CreateOrDestroy, TrackList_Layout,   TrackList_HitTest,
                                             TrackList_OnMessage,       TrackList_Paint,    TrackList_GetCursor,
                                             nullptr,                   TrackList_OnCommand, TrackList_ShowHelp,
                                             nullptr};
