#include "timeline/tlservices.h"

#include "timeline/trackview.h"

namespace {

void NoUpdate(int, uint32_t) {}
int UndoOff(HVPROJECT*, uint32_t, const wchar_t*) {
    return 1;
}
int UndoEndOff(HVPROJECT*, int) {
    return 1;
}
void NoMark(HVPROJECT*) {}
int SaveTrackOff(HVPROJECT*, HVTRACK*, int, int) {
    return 1;
}
int SaveEventOff(HVPROJECT*, HVEVENT*, int, int) {
    return 1;
}
int SaveGroupsOff(HVPROJECT*) {
    return 1;
}
int SaveMediaOff(HVPROJECT*, int, HVMEDIA*) {
    return 1;
}
int SaveMarkerOff(HVPROJECT*, _hvmarker*, int) {
    return 1;
}
void NoErrorBox(HWND, HRESULT) {}
HWND NoFrame() {
    return nullptr;
}
uint32_t NoState() {
    return 0;
}
void DefaultRuler(TrackViewRulerFormat* out) {
    *out = {};
    out->frameRate = 30.0;
    out->tempo = 120.0;
    out->sampleRate = 48000;
    out->noteValue = 4;
    out->beatsPerMeasure = 4;
    out->ticksPerQuarter = 960;
}

constexpr TimelineServices kDefaults = {NoUpdate,     UndoOff,       UndoEndOff,   NoMark,
                                        SaveTrackOff, SaveEventOff,  SaveGroupsOff, SaveMediaOff,
                                        NoErrorBox,   NoFrame,       NoState,      DefaultRuler,
                                        SaveMarkerOff};
TimelineServices g_services = kDefaults;

template <typename T> void Take(T& slot, T given, T fallback) {
    slot = given ? given : fallback;
}

} // namespace

void Timeline_SetServices(const TimelineServices* s) {
    if (!s) {
        g_services = kDefaults;
        return;
    }
    Take(g_services.raiseUpdate, s->raiseUpdate, kDefaults.raiseUpdate);
    Take(g_services.undoBegin, s->undoBegin, kDefaults.undoBegin);
    Take(g_services.undoEnd, s->undoEnd, kDefaults.undoEnd);
    Take(g_services.undoMarkModified, s->undoMarkModified, kDefaults.undoMarkModified);
    Take(g_services.undoSaveTrack, s->undoSaveTrack, kDefaults.undoSaveTrack);
    Take(g_services.undoSaveEvent, s->undoSaveEvent, kDefaults.undoSaveEvent);
    Take(g_services.undoSaveEventGroups, s->undoSaveEventGroups, kDefaults.undoSaveEventGroups);
    Take(g_services.undoSaveMedia, s->undoSaveMedia, kDefaults.undoSaveMedia);
    Take(g_services.errorBox, s->errorBox, kDefaults.errorBox);
    Take(g_services.frameWindow, s->frameWindow, kDefaults.frameWindow);
    Take(g_services.stateFlags, s->stateFlags, kDefaults.stateFlags);
    Take(g_services.rulerFormat, s->rulerFormat, kDefaults.rulerFormat);
    Take(g_services.undoSaveMarker, s->undoSaveMarker, kDefaults.undoSaveMarker);
}

const TimelineServices& Timeline_Services() {
    return g_services;
}
