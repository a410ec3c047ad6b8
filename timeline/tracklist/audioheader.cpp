// The header object of an audio track: its widgets (volume fader, pan slider, meters), the audio layout, the
// painting of the strip, its hit test with part codes and tooltips, the mouse handling of its widgets and the
// context menu.
#include "timeline/tracklist/trackheader.h"

#include "timeline/tlservices.h"
#include "timeline/trackrow.h"
#include "timeline/view/tvview.h"

#include "audio/automation.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvuifont.h"
#include "project/projectaccess.h"
#include "project/track.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace audioheader {

bool Shown(const RECT& r) {
    return r.right > r.left && r.bottom > r.top;
}

bool In(const RECT& r, POINT p) {
    return Shown(r) && PtInRect(&r, p);
}

HvTrackLeftAudioHeader* AudioHeaderOf(HVTRACK* track) {
    HvTrackLeftHeader* h = TrackHeader_FromTrack(track);
    return h && track->mediaType == 2 ? static_cast<HvTrackLeftAudioHeader*>(h) : nullptr;
}

HVTRACK* TrackOfId(CHvTrackView* view, int id) {
    return view && view->project && id >= 0 ? Project_GetTrack(view->project, id) : nullptr;
}

void InvalidateRect(CHvTrackView* view, const RECT& r) {
    if (Shown(r)) TrackView_InvalidateRect(view, &r);
}

} // namespace audioheader

HvTrackLeftHeader* TrackHeader_FromTrack(HVTRACK* track) {
    if (!track || !track->rowRecord) return nullptr;
    return static_cast<HvTrackLeftHeader*>(track->rowRecord->context);
}

HvTrackLeftAudioHeader::HvTrackLeftAudioHeader(HVTRACKLISTPANE* owner, HVTRACK* t)
    : HvTrackLeftHeader(owner, t), multiSliderParam(owner ? owner->audioSliderParam : 256), multiSliderRows(0),
      multiSliderMenuOpen(0), multiSliderLabelRect{}, multiSliderValueRect{}, multiSliderRect{}, multiSlider(nullptr),
      multiSliderStorage{}, prePostButtonRect{}, prePostIconOnly(0), capturedPart(0) {
    parts = 0x7BF;
}

HvTrackLeftHeader* HvTrackLeftAudioHeader::Destroy(uint32_t flags) {
    if (volumeFader) FaderInst_Deinit(volumeFader), volumeFader = nullptr;
    if (panSlider) TrackbarInst_Deinit(panSlider), panSlider = nullptr;
    if (multiSlider) TrackbarInst_Deinit(multiSlider), multiSlider = nullptr;
    if (inputMeter) {
        MeterInst_Deinit(inputMeter);
        HvMem_Free(inputMeter);
        inputMeter = nullptr;
    }
    if (meterRegistered && track) {
        InterlockedDecrement(&track->render.meterListeners);
        meterRegistered = 0;
    }
    return HvTrackLeftHeader::Destroy(flags);
}

HRESULT HvTrackLeftAudioHeader::Attach(CHvTrackView* view, HVTRACKROW* display, HVTRACK* t) {
    HRESULT hr = HvTrackLeftHeader::Attach(view, display, t);
    if (FAILED(hr)) return hr;
    display->onFree[0] = nullptr;
    display->onFree[1] = TrackHeader_FreeAudioDisplay;
    // A 5.1 master shows the surround panner of a track playing to it instead of the pan slider.
    parts |= TLSHOW_PAN;
    return hr;
}

int HvTrackLeftAudioHeader::CanRecord(HVTRACK* t) {
    if (!t) return 0;
    const TrackListLevelSource& source = TrackList_LevelSource();
    return t->mediaType == 4 || (source.inputPortCount && source.inputPortCount(t->project) > 0);
}

int HvTrackLeftAudioHeader::ResetLayout(CHvTrackView* view, const RECT* rect, int flag) {
    HvTrackLeftHeader::ResetLayout(view, rect, flag);
    for (RECT* r : {&multiSliderLabelRect, &multiSliderValueRect, &multiSliderRect, &prePostButtonRect,
                    &outputMeterRect, &inputMeterRect})
        SetRectEmpty(r);
    return 0;
}

int HvTrackLeftAudioHeader::GetOutputName(HVTRACK* t, HDC, wchar_t* text, int capacity, int) {
    if (capacity <= 0) return 0;
    if (!t) {
        lstrcpynW(text, HvGetString(HvLang_GetCurrent(), 1977), capacity);
    } else if (t->typePart.outputBus <= 0) {
        lstrcpynW(text, HvGetString(HvLang_GetCurrent(), 16150), capacity);
    } else {
        swprintf(text, capacity, HvGetString(HvLang_GetCurrent(), 16151), L'A' + (t->typePart.outputBus - 1) % 26);
    }
    return static_cast<int>(wcslen(text));
}

int HvTrackLeftAudioHeader::Layout(CHvTrackView* view, const RECT* strip, int flag) {
    const int base = HvTrackLeftHeader::Layout(view, strip, flag);
    if (base == 0) {
        const HVTRACKLISTMETRICS& m = *paneMetrics;
        multiSliderRows = 0;
        int row = 1;
        const int used = LayoutTopRow(track ? track->rowRecord : nullptr);
        rowTop += (used ? used : m.rowHeight) + m.gap;
        ++row;
        int avail = rowRight - rowLeft, left = rowLeft;
        if (rowCount >= 3) {
            const int h = LayoutRowInputMeter(row, rowTop, &avail, &left);
            if (h) {
                rowTop += h + m.gap;
                ++row;
            }
        }
        if (row <= rowCount) {
            LayoutSecondRow();
            rowTop += m.rowHeight + m.gap;
            ++row;
        }
        if (row <= rowCount) {
            LayoutThirdRow();
            rowTop += m.rowHeight + m.gap;
        }
    }
    if (volumeFader && audioheader::Shown(volumeFaderRect)) FaderInst_Move(volumeFader, &volumeFaderRect);
    if (panSlider && panSliderRect.right - panSliderRect.left > 6) TrackbarInst_Move(panSlider, &panSliderRect);
    if (outputMeter && outputMeterRect.right - outputMeterRect.left >= 1) MeterInst_Move(outputMeter, &outputMeterRect);
    if (inputMeter && audioheader::Shown(inputMeterRect)) MeterInst_Move(inputMeter, &inputMeterRect);
    // Only a visible output meter asks the engine to keep the track's levels.
    if (track) {
        const bool user = outputMeter && audioheader::Shown(outputMeterRect);
        if (user != (meterRegistered != 0)) {
            if (user)
                InterlockedIncrement(&track->render.meterListeners);
            else
                InterlockedDecrement(&track->render.meterListeners);
            meterRegistered = user ? 1 : 0;
            if (!user && outputMeter) {
                const float silent[2] = {-1.0f, -1.0f};
                MeterInst_Message(outputMeter, HVMTM_SETLEVELS, 2 << 16, reinterpret_cast<LPARAM>(silent));
            }
        }
    }
    return base;
}

void HvTrackLeftAudioHeader::DrawParamLabel(HDC dc, const RECT& rect, int code, int pressed, int valueOnly) {
    if (!audioheader::Shown(rect)) return;
    HBRUSH brush = CreateSolidBrush(RGB(56, 56, 62));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    RECT r = rect;
    InflateRect(&r, -2, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(225, 225, 225));
    wchar_t name[64], value[64];
    AudioHeader_GetParamName(track, code, name, 64);
    AudioHeader_FormatParamValue(track, TrackHeader_ShowsAutomation(track), code, value, 64);
    if (!valueOnly) {
        RECT n = r;
        if (pressed) OffsetRect(&n, 1, 1);
        DrawTextW(dc, name, -1, &n, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    DrawTextW(dc, value, -1, &r, (valueOnly ? DT_CENTER : DT_RIGHT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void HvTrackLeftAudioHeader::Paint(HDC dc, CHvTrackView* view) {
    if (!track || !audioheader::Shown(stripRect)) return;
    const bool selected = track->flags & TLTRACK_SELECTED;
    const bool current = view && view->currentTrack == track->index;
    HBRUSH back = CreateSolidBrush(selected ? RGB(74, 74, 86) : RGB(60, 60, 66));
    RECT strip = stripRect;
    strip.bottom -= 1;
    FillRect(dc, &strip, back);
    DeleteObject(back);
    RECT bar = {stripRect.left, stripRect.top, stripRect.left + paneMetrics->margin, stripRect.bottom - 1};
    HBRUSH colour = CreateSolidBrush(TrackHeader_TrackColour(track));
    FillRect(dc, &bar, colour);
    DeleteObject(colour);
    if (current) {
        RECT focus = strip;
        focus.left += paneMetrics->margin;
        FrameRect(dc, &focus, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    HGDIOBJ oldFont = SelectObject(dc, HvGetUIFont(100));
    DrawNumberBox(view, dc);
    DrawNameBox(view, dc);
    const uint32_t pressed = pane ? pane->pressedCode & 0xFFFF : 0;
    const bool hotHere = pane && pane->hotTrack == track->index;
    CAutomationInterface* automation = track->automation;
    const bool muted = (track->flags & HVTRACK_F_MUTE) || (automation && automation->GetParamValue(19, 0) != 0.0f);
    DrawButton(dc, muteRect, L"M", muted, hotHere && pressed == TLPART_MUTE, RGB(235, 170, 60));
    DrawButton(dc, soloRect, L"S", (track->flags & HVTRACK_F_SOLO) != 0, hotHere && pressed == TLPART_SOLO,
               RGB(240, 220, 80));
    DrawButton(dc, armRect, L"\x25CF", (track->flags & HVTRACK_F_ARMED) != 0, hotHere && pressed == TLPART_ARM,
               RGB(230, 70, 60));
    DrawParamLabel(dc, volumeLabelRect, TLPARAM_VOLUME, 0, (state & TLHS_COMPACTLABELS) != 0);
    if (volumeFader && audioheader::Shown(volumeFaderRect)) FaderInst_Draw(volumeFader, dc);
    DrawParamLabel(dc, panLabelRect, TLPARAM_PAN, 0, (state & TLHS_COMPACTLABELS) != 0);
    if (panSlider && audioheader::Shown(panSliderRect)) TrackbarInst_Draw(panSlider, dc);
    DrawOutputMeter(view, dc);
    if (inputMeter && audioheader::Shown(inputMeterRect)) {
        SetTextColor(dc, RGB(225, 225, 225));
        RECT label = inputMeterLabelRect;
        DrawTextW(dc, HvGetString(HvLang_GetCurrent(), 1530), -1, &label,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected) state |= TLHS_SELECTEDSKIN;
        MeterInst_Draw(inputMeter, dc, TrackHeader_MeterBackgroundPainter(), this);
        state &= ~TLHS_SELECTEDSKIN;
    }
    SelectObject(dc, oldFont);
}

int HvTrackLeftAudioHeader::HitTest(CHvTrackView*, HVTRACK*, POINT p, RECT* partRect, const wchar_t** tip) {
    struct Part {
        const RECT* rect;
        int code;
        UINT tipId;
    };
    const Part table[] = {
        {&volumeFaderRect, TLPART_VOLUME, 142},   {&panSliderRect, TLPART_PAN, 143},
        {&nameRect, TLPART_NAME, 16730},          {&numberBoxRect, TLPART_NUMBER, 16743},
        {&surroundPannerRect, TLPART_SURROUND, 18077}, {&muteRect, TLPART_MUTE, 16732},
        {&soloRect, TLPART_SOLO, 16733},          {&armRect, TLPART_ARM, 16734},
        {&phaseRect, TLPART_PHASE, 16804},        {&inputButtonRect, TLPART_INPUT, 0},
        {&inputLabelRect, TLPART_INPUT, 0},       {&outputButtonRect, TLPART_OUTPUT, 0},
        {&outputLabelRect, TLPART_OUTPUT, 0},     {&fxRect, TLPART_FX, 16741},
        {&automationRect, TLPART_AUTOMATION, 16482}, {&volumeLabelRect, TLPART_VOLUMELABEL, 0},
        {&panLabelRect, TLPART_PANLABEL, 0},      {&outputMeterRect, TLPART_OUTPUTMETER, 153},
        {&inputMeterRect, TLPART_INPUTMETER, 154}, {&multiSliderLabelRect, TLPART_MULTILABEL, 146},
        {&multiSliderValueRect, TLPART_MULTIVALUE, 146}, {&multiSliderRect, TLPART_MULTISLIDER, 147},
        {&prePostButtonRect, TLPART_PREPOST, 148},
    };
    if (tip) *tip = nullptr;
    for (const Part& part : table) {
        if (!audioheader::In(*part.rect, p)) continue;
        if (partRect) *partRect = *part.rect;
        if (tip && part.tipId) *tip = HvGetString(HvLang_GetCurrent(), part.tipId);
        return part.code;
    }
    if (partRect) *partRect = stripRect;
    return TLPART_EXTRA;
}

LRESULT HvTrackLeftAudioHeader::OnMessage(CHvTrackView* view, TrackViewPane* owner, UINT message, WPARAM wParam,
                                          LPARAM lParam) {
    // A widget that took the press gets the whole gesture, wherever the pointer goes.
    if (capturedPart && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
        const int part = capturedPart;
        if (message == WM_LBUTTONUP) capturedPart = 0;
        LRESULT r = 0;
        if (part == TLPART_VOLUME && volumeFader) r = FaderInst_Message(volumeFader, message, wParam, lParam);
        else if (part == TLPART_PAN && panSlider) r = TrackbarInst_Message(panSlider, message, wParam, lParam);
        if (message == WM_LBUTTONUP && GetCapture() == view->window) ReleaseCapture();
        return r;
    }
    const int part = static_cast<int>(view->hitCode & 0xFFFF);
    const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (part == TLPART_VOLUME && volumeFader && audioheader::In(volumeFaderRect, p)) {
                if (message == WM_LBUTTONDOWN) {
                    capturedPart = TLPART_VOLUME;
                    SetCapture(view->window);
                }
                return FaderInst_Message(volumeFader, message, wParam, lParam);
            }
            if (part == TLPART_PAN && panSlider && audioheader::In(panSliderRect, p)) {
                if (message == WM_LBUTTONDOWN) {
                    capturedPart = TLPART_PAN;
                    SetCapture(view->window);
                }
                return TrackbarInst_Message(panSlider, message, wParam, lParam);
            }
            if ((part == TLPART_OUTPUTMETER || part == TLPART_INPUTMETER) && message == WM_LBUTTONDOWN) {
                void* meter = part == TLPART_OUTPUTMETER ? outputMeter : inputMeter;
                if (meter) MeterInst_Message(meter, WM_LBUTTONDOWN, wParam, lParam);
                return 0;
            }
            if (message == WM_LBUTTONDBLCLK && (part == TLPART_VOLUMELABEL || part == TLPART_PANLABEL)) {
                return TrackHeader_OnMessage(view, owner, part, 0, track);
            }
            break;
        case WM_MOUSEWHEEL:
            if (part == TLPART_VOLUME && volumeFader) return FaderInst_Message(volumeFader, message, wParam, lParam), TV_WHEEL_TAKEN;
            if (part == TLPART_PAN && panSlider) return TrackbarInst_Message(panSlider, message, wParam, lParam), TV_WHEEL_TAKEN;
            if (part == TLPART_OUTPUTMETER && outputMeter) {
                TrackList_StepMeterRange(view, static_cast<short>(HIWORD(wParam)) < 0, outputMeter, 1);
                return TV_WHEEL_TAKEN;
            }
            break;
        case WM_CONTEXTMENU:
            if (!(view->contextFlags & 1) || (part != TLPART_VOLUME && part != TLPART_PAN)) break;
            break;
        default:
            break;
    }
    return TrackList_HandleMessage(view, owner, message, wParam, lParam);
}

void HvTrackLeftAudioHeader::SyncVolumeControl(CHvTrackView*, int64_t, int setup, int changed) {
    if (!volumeFader || !track) return;
    const int automated = TrackHeader_ShowsAutomation(track);
    if (setup) {
        FaderInst_Message(volumeFader, HVSLM_SETMIN, 0, -600);
        FaderInst_Message(volumeFader, HVSLM_SETMAX, 0, automated ? 60 : 120);
        FaderInst_Message(volumeFader, HVSLM_SETREF, 0, 0);
        FaderInst_SetThumbImageList(volumeFader, automated);
        const bool readOnly = automated && track->automation && track->automation->GetAutomationMode() == 1;
        FaderInst_Message(volumeFader, HVSLM_ENABLE, readOnly ? 0 : 1, 0);
    }
    if (changed || setup) {
        FaderInst_Message(volumeFader, HVSLM_SETPOS, 1, AudioHeader_GetParamSliderValue(track, TLPARAM_VOLUME));
        if (audioheader::Shown(volumeLabelRect) && pane && pane->view) TrackView_InvalidateRect(pane->view, &volumeLabelRect);
    }
}

void HvTrackLeftAudioHeader::SyncPanControl(CHvTrackView*, int64_t, int setup) {
    if (!panSlider || !track) return;
    const int automated = TrackHeader_ShowsAutomation(track);
    if (setup) {
        TrackbarInst_Message(panSlider, HVSLM_SETMIN, 0, -100);
        TrackbarInst_Message(panSlider, HVSLM_SETMAX, 0, 100);
        TrackbarInst_Message(panSlider, HVSLM_SETREF, 0, 0);
        TrackbarInst_Message(panSlider, HVSLM_SETCENTRED, 1, 0);
        TrackbarInst_SetThumbImageList(panSlider, automated);
        const bool readOnly = automated && track->automation && track->automation->GetAutomationMode() == 1;
        TrackbarInst_Message(panSlider, HVSLM_ENABLE, readOnly ? 0 : 1, 0);
    }
    TrackbarInst_Message(panSlider, HVSLM_SETPOS, 1, AudioHeader_GetParamSliderValue(track, TLPARAM_PAN));
    if (audioheader::Shown(panLabelRect) && pane && pane->view) TrackView_InvalidateRect(pane->view, &panLabelRect);
}

void HvTrackLeftAudioHeader::UpdateMeters(CHvTrackView*, HDC dc, HVTRACK* t, int64_t time, int, int reset) {
    if (!outputMeter || !audioheader::Shown(outputMeterRect) || !t) return;
    float levels[2] = {-1.0f, -1.0f};
    const TrackListLevelSource& source = TrackList_LevelSource();
    if (!reset && source.trackLevels) source.trackLevels(t, time, levels, 2);
    MeterInst_Message(outputMeter, HVMTM_SETLEVELS, 2 << 16, reinterpret_cast<LPARAM>(levels));
    if (dc) DrawOutputMeter(pane ? pane->view : nullptr, dc);
}

// ---- widgets -------------------------------------------------------------------------------------------------

HRESULT TrackView_EnsureAudioHeader(CHvTrackView* view, HVTRACK* track) {
    if (!track) return 1;
    HVTRACKROW* display = track->rowRecord;
    if (!display) return E_UNEXPECTED;
    if (HvTrackLeftHeader* existing = TrackHeader_FromTrack(track)) {
        existing->Attach(view, display, track);
        return 1;
    }
    void* block = HvMem_AllocZ(sizeof(HvTrackLeftAudioHeader));
    if (!block) return E_OUTOFMEMORY;
    auto* header = new (block) HvTrackLeftAudioHeader(TrackList_GetPane(view), track);
    HRESULT hr = header->Attach(view, display, track);
    if (FAILED(hr)) {
        header->Destroy(1);
        display->context = nullptr;
        return hr;
    }
    return hr;
}

void TrackView_EnsureAudioSliders(CHvTrackView* view, HVTRACK* track) {
    auto* header = audioheader::AudioHeaderOf(track);
    if (!header) return;
    const int id = track->index;
    if (header->volumeFader) {
        FaderInst_SetId(header->volumeFader, id);
    } else {
        RECT none = {};
        FaderInst_Init(&header->volumeFaderStorage, 0x880, &none, view->window, id, TrackHeader_OnVolumeFader, view);
        header->volumeFader = &header->volumeFaderStorage;
        header->SyncVolumeControl(view, -1, 1, 1);
    }
    if (header->panSlider) {
        TrackbarInst_SetId(header->panSlider, id);
        // Every paint comes here: a resync when nothing moved would redraw the label, which asks for the next
        // paint at once, and the column would repaint without end.
        if (TrackbarInst_Message(header->panSlider, HVSLM_GETPOS, 0, 0) !=
            std::clamp(AudioHeader_GetParamSliderValue(track, TLPARAM_PAN), -100, 100))
            header->SyncPanControl(view, -1, 0);
    } else {
        RECT none = {};
        TrackbarInst_Init(&header->panSliderStorage, 0x888, &none, view->window, id, TrackHeader_OnPanSlider, view);
        header->panSlider = &header->panSliderStorage;
        header->SyncPanControl(view, -1, 1);
    }
}

void TrackView_EnsureOutputMeter(CHvTrackView* view, HVTRACK* track) {
    auto* header = audioheader::AudioHeaderOf(track);
    if (!header) return;
    const TrackListSettings* s = TrackList_Settings();
    if (!s->showTrackOutputMeters) return;
    const int channels = 2;
    if (header->outputMeter) {
        MeterInst_Message(header->outputMeter, HVMTM_SETCHANNELS, 0x10000, channels);
        MeterInst_Message(header->outputMeter, HVMTM_SETOPTIONS, HVMETER_VERTICAL, s->horizontalTrackMeters ? 0 : 1);
        return;
    }
    void* meter = HvMem_AllocZ(MeterInst_GetSize());
    if (!meter) return;
    header->outputMeter = meter;
    SetRectEmpty(&header->outputMeterRect);
    header->outputMeterFloor = s->outputMeterFloor;
    uint32_t style = (s->outputMeterStyle & ~HVMETER_VERTICAL) | 0x40000000u;
    if (!s->horizontalTrackMeters) style |= HVMETER_VERTICAL;
    MeterInst_Init(meter, style, &header->outputMeterRect, view->window, track->index);
    MeterInst_Message(meter, HVMTM_SETCHANNELS, 0x10000, channels);
    MeterInst_Message(meter, HVMTM_SETUP, 0x10000, 0x800000);
    MeterInst_Message(meter, HVMTM_SETRANGE, 0, header->outputMeterFloor);
    MeterInst_Message(meter, HVMTM_RESETPEAKS, 0, 0);
}

void TrackView_EnsureInputMeter(CHvTrackView* view, HVTRACK* track) {
    auto* header = audioheader::AudioHeaderOf(track);
    if (!header) return;
    const bool wanted = (track->flags & HVTRACK_F_ARMED) != 0;
    if (!wanted) {
        if (header->inputMeter) {
            MeterInst_Deinit(header->inputMeter);
            HvMem_Free(header->inputMeter);
            header->inputMeter = nullptr;
        }
        return;
    }
    if (header->inputMeter) return;
    void* meter = HvMem_AllocZ(MeterInst_GetSize());
    if (!meter) return;
    const TrackListSettings* s = TrackList_Settings();
    header->inputMeter = meter;
    header->inputMeterFloor = s->inputMeterFloor;
    MeterInst_Init(meter, s->inputMeterStyle & ~HVMETER_VERTICAL, &header->inputMeterRect, view->window, track->index);
    MeterInst_Message(meter, HVMTM_SETCHANNELS, 0x10000, 2);
    MeterInst_Message(meter, HVMTM_SETUP, 0x10000, 0x800000);
    MeterInst_Message(meter, HVMTM_SETRANGE, 0, header->inputMeterFloor);
    MeterInst_Message(meter, HVMTM_RESETPEAKS, 0, 0);
}

HRESULT TrackView_EnsureTrackHeaders(CHvTrackView* view, HVTRACK* track) {
    if (!track || track->mediaType != 2) return 1;
    HRESULT hr = TrackView_EnsureAudioHeader(view, track);
    if (FAILED(hr)) return hr;
    TrackView_EnsureAudioSliders(view, track);
    TrackView_EnsureOutputMeter(view, track);
    TrackView_EnsureInputMeter(view, track);
    return hr;
}

void TrackHeader_FreeAudioDisplay(HVTRACKROW* display, HVTRACK*) {
    if (!display) return;
    auto* header = static_cast<HvTrackLeftHeader*>(display->context);
    if (header) header->Destroy(1);
    display->context = nullptr;
    display->onFree[0] = nullptr;
    display->onFree[1] = nullptr;
    display->reserved = 0;
}

// ---- slider gestures -----------------------------------------------------------------------------------------

void CALLBACK TrackHeader_OnVolumeFader(void* widget, int id, void* context, int code, int position) {
    auto* view = static_cast<CHvTrackView*>(context);
    HVTRACK* track = audioheader::TrackOfId(view, id);
    auto* header = audioheader::AudioHeaderOf(track);
    if (!header) return;
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL)
        TrackHeader_BeginParamEdit(view, track, TLPARAM_VOLUME, code == HVWIDGET_PRESS || code == SB_THUMBPOSITION);
    if (code == HVWIDGET_PRESS) return;
    if (code != SB_ENDSCROLL) {
        const int p = FaderInst_DefScrollProc(static_cast<HVFADERINST*>(widget), code, position, 1, 10);
        AudioHeader_SetParamFromSlider(track, TLPARAM_VOLUME, p);
        FaderInst_Message(static_cast<HVFADERINST*>(widget), HVSLM_SETPOS, 1, p);
        TrackHeader_ApplyParamEditToSelected(view, track, TLPARAM_VOLUME, p);
        audioheader::InvalidateRect(view, header->volumeLabelRect);
    }
    if (code != SB_THUMBTRACK) TrackHeader_EndParamEdit(view, track, TLPARAM_VOLUME);
}

void CALLBACK TrackHeader_OnPanSlider(void* widget, int id, void* context, int code, int position) {
    auto* view = static_cast<CHvTrackView*>(context);
    HVTRACK* track = audioheader::TrackOfId(view, id);
    auto* header = audioheader::AudioHeaderOf(track);
    if (!header) return;
    if (code != SB_THUMBTRACK && code != SB_ENDSCROLL)
        TrackHeader_BeginParamEdit(view, track, TLPARAM_PAN, code == HVWIDGET_PRESS || code == SB_THUMBPOSITION);
    if (code == HVWIDGET_PRESS) return;
    if (code != SB_ENDSCROLL) {
        const int p = TrackbarInst_DefScrollProc(static_cast<HVTRACKBARINST*>(widget), code, position, 1, 10);
        AudioHeader_SetParamFromSlider(track, TLPARAM_PAN, p);
        TrackbarInst_Message(static_cast<HVTRACKBARINST*>(widget), HVSLM_SETPOS, 1, p);
        TrackHeader_ApplyParamEditToSelected(view, track, TLPARAM_PAN, p);
        audioheader::InvalidateRect(view, header->panLabelRect);
    }
    if (code != SB_THUMBTRACK) TrackHeader_EndParamEdit(view, track, TLPARAM_PAN);
}
