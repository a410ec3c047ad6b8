#include "shell/undosavers.h"

#include "shell/undobracket.h"

#include "project/persist/marker.h"
#include "media/mpool/media.h"
#include "project/event.h"
#include "project/events.h"
#include "project/persist/undo_parts.h"
#include "project/persist/undo_step.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/trackview.h"

#include "hvcore/hvlog.h"

#include <initializer_list>

namespace {

constexpr uint32_t Tag(const char (&t)[5]) {
    return UNDO_TAG(t[0], t[1], t[2], t[3]);
}

uint32_t Key(uint32_t index, int part) {
    return index | static_cast<uint32_t>(part) << 24;
}

// One saver call: the checks every saver starts with, then the descriptor handed to the log. A failure runs
// the failure sequence once and becomes the result.
class Saver {
public:
    explicit Saver(HVPROJECT* project) : project_(project) {
        if (Undo_IsOff()) {
            result_ = 1;
            done_ = true;
            return;
        }
        log_ = project ? Project_GetUndoLog(project) : nullptr;
        if (!log_ || !log_->undo.recordOpen) Fail(E_FAIL);
    }

    // False when the saver is done (undo off, failed, or the part already saved): result() is then final.
    bool Going() const { return !done_; }
    int result() const { return result_; }
    UndoLog* log() const { return log_; }

    void Fail(HRESULT hr) {
        if (done_) return;
        done_ = true;
        result_ = Undo_ReportFailure(project_, hr);
    }

    // Once-per-step guard of a single key: false (result 0) when the key is there, else the key is added.
    bool Guard(int set, uint32_t key, bool test) {
        if (!Going()) return false;
        if (test && UndoLog_StepHasKey(log_, set, key)) return Finish(0);
        HRESULT hr = UndoLog_AddStepKey(log_, set, key);
        if (FAILED(hr)) Fail(hr);
        return Going();
    }

    bool GuardPair(int set, uint32_t key, uint32_t key2, bool test) {
        if (!Going()) return false;
        if (test && UndoLog_StepHasKeyPair(log_, set, key, key2)) return Finish(0);
        HRESULT hr = UndoLog_AddStepKeyPair(log_, set, key, key2);
        if (FAILED(hr)) Fail(hr);
        return Going();
    }

    // A part whose tag no handler serves (its objects do not exist in this build) is not offered: the saver
    // answers E_NOTIMPL and the step and the history stay as they were.
    bool Offers(uint32_t tag) {
        if (!Going()) return false;
        if (UndoParts_Find(tag)) return true;
        const wchar_t text[5] = {static_cast<wchar_t>(tag & 0xFF), static_cast<wchar_t>((tag >> 8) & 0xFF),
                                 static_cast<wchar_t>((tag >> 16) & 0xFF), static_cast<wchar_t>(tag >> 24), 0};
        HvLog_Write(L"undo: the part \"%s\" is not available; nothing was saved", text);
        return Finish(E_NOTIMPL);
    }

    // Writes one part; the saver stays going, so that a second part can follow.
    bool Save(uint32_t tag, int32_t action = 0, uint32_t id1 = 0, uint32_t id2 = 0, uint32_t value1 = 0,
              uint32_t value2 = 0) {
        if (!Offers(tag)) return false;
        HVUNDOPART part{};
        part.tag = tag;
        part.variant = action;
        part.index = static_cast<int32_t>(id1);
        part.subIndex = static_cast<int32_t>(id2);
        part.extra = static_cast<int32_t>(value1);
        part.reserved = static_cast<int32_t>(value2);
        HRESULT hr = UndoLog_AddPart(log_, &part);
        if (FAILED(hr)) {
            Fail(hr);
            return false;
        }
        result_ = hr;
        return true;
    }

    // The position of a track in the project's track list, or the video bus's id1.
    bool TrackIndex(HVTRACK* track, uint32_t* index) {
        if (!Going()) return false;
        if (!track || track->tag != HVTRACK_KIND) {
            Fail(E_INVALIDARG);
            return false;
        }
        if (track == Project_GetVideoBus(project_)) {
            *index = HVUNDO_VIDEOBUS_INDEX;
            return true;
        }
        int at = HvList_FindSpecificItemRange(Project_GetTrackList(project_), &track, 0, -1);
        if (at < 0) {
            Fail(E_INVALIDARG);
            return false;
        }
        *index = static_cast<uint32_t>(at);
        return true;
    }

    bool EventIndex(HVEVENT* event, uint32_t* trackIndex, uint32_t* eventIndex) {
        if (!Going()) return false;
        if (!event || event->tag != HVEVENT_KIND) {
            Fail(E_INVALIDARG);
            return false;
        }
        if (!TrackIndex(event->track, trackIndex)) return false;
        int at = Event_GetIndexInTrack(project_, event);
        if (at < 0) {
            Fail(E_INVALIDARG);
            return false;
        }
        *eventIndex = static_cast<uint32_t>(at);
        return true;
    }

private:
    bool Finish(int result) {
        done_ = true;
        result_ = result;
        return false;
    }

    HVPROJECT* project_;
    UndoLog* log_ = nullptr;
    bool done_ = false;
    int result_ = 0;
};

// The tags of the track parts that a track or a chain context saves.
bool TrackPartTag(int part, uint32_t* tag, int32_t* action) {
    *action = HVUNDO_ACTION_STATE;
    switch (part) {
        case HVUNDOPART_TRACKEVENTS:
            *tag = Tag("tkls");
            return true;
        case HVUNDOPART_TRACKADDED:
            *tag = Tag("trak");
            *action = HVUNDO_ACTION_ADDED;
            return true;
        case HVUNDOPART_TRACKREMOVED:
            *tag = Tag("trak");
            *action = HVUNDO_ACTION_REMOVED;
            return true;
        case HVUNDOPART_TRACKHEADER:
            *tag = Tag("tkhd");
            return true;
        case HVUNDOPART_TRACKAUDIO:
            *tag = Tag("tkau");
            return true;
        case HVUNDOPART_TRACKENVELOPES:
            *tag = Tag("tkes");
            return true;
        case HVUNDOPART_TRACKAUDIOANDENVELOPES:
            *tag = Tag("tkau");
            return true;
        case HVUNDOPART_TRACKFXLIST:
            *tag = Tag("tkfl");
            return true;
        case HVUNDOPART_VIDEOHEADER:
            *tag = Tag("tkvh");
            return true;
        default:
            return false;
    }
}

bool IsChainTrackPart(int part) {
    return part == HVUNDOPART_TRACKAUDIO || part == HVUNDOPART_TRACKENVELOPES ||
           part == HVUNDOPART_TRACKAUDIOANDENVELOPES || part == HVUNDOPART_VIDEOHEADER;
}

// Writes a track part: part 16 is "tkau" then "tkes", stopping at the first failure.
int SaveTrackPart(Saver& s, int part, uint32_t index) {
    uint32_t tag;
    int32_t action;
    if (!TrackPartTag(part, &tag, &action)) {
        s.Fail(E_FAIL);
        return s.result();
    }
    if (s.Save(tag, action, index) && part == HVUNDOPART_TRACKAUDIOANDENVELOPES)
        s.Save(Tag("tkes"), 0, index);
    return s.result();
}

bool ProjectPartTag(int part, uint32_t* tag) {
    switch (part) {
        case HVUNDOPART_SETTINGS:
            *tag = Tag("prja");
            return true;
        case HVUNDOPART_SUMMARY:
            *tag = Tag("prjs");
            return true;
        case HVUNDOPART_AUDIOPROPS:
            *tag = Tag("prm ");
            return true;
        case HVUNDOPART_AUDIOPROPSFULL:
            *tag = Tag("prml");
            return true;
        case HVUNDOPART_VIDEOSETTINGS:
            *tag = Tag("prjv");
            return true;
        case HVUNDOPART_OUTPUTFX:
            *tag = Tag("pvfx");
            return true;
        case HVUNDOPART_OUTPUTENVELOPES:
            *tag = Tag("pves");
            return true;
        case HVUNDOPART_SUMMARY2:
            *tag = Tag("prjf");
            return true;
        case HVUNDOPART_QUESTIONS:
            *tag = Tag("prju");
            return true;
        default:
            return false;
    }
}

struct MarkerPart {
    uint32_t tag;
    bool single;
    tHVLIST* (*list)(HVPROJECT*);
};

bool MarkerPartOf(int part, MarkerPart* out) {
    switch (part) {
        case HVUNDOPART_MARKERLIST:
            *out = {Tag("mkls"), false, Project_GetMarkerList};
            return true;
        case HVUNDOPART_MARKER:
            *out = {Tag("mark"), true, Project_GetMarkerList};
            return true;
        case HVUNDOPART_COMMANDLIST:
            *out = {Tag("cmls"), false, Project_GetCommandMarkerList};
            return true;
        case HVUNDOPART_COMMAND:
            *out = {Tag("cmrk"), true, Project_GetCommandMarkerList};
            return true;
        case HVUNDOPART_KEYFRAMELIST:
            *out = {Tag("kmls"), false, Project_GetKeyframeMarkerList};
            return true;
        case HVUNDOPART_KEYFRAME:
            *out = {Tag("kmrk"), true, Project_GetKeyframeMarkerList};
            return true;
        case HVUNDOPART_CDLIST:
            *out = {Tag("dmls"), false, Project_GetCDMarkerList};
            return true;
        case HVUNDOPART_CDMARKER:
            *out = {Tag("dmrk"), true, Project_GetCDMarkerList};
            return true;
        default:
            return false;
    }
}

} // namespace

int UndoSaveTrack(HVPROJECT* project, HVTRACK* track, int part, int force) {
    Saver s(project);
    uint32_t index;
    if (!s.TrackIndex(track, &index)) return s.result();
    if (!s.Guard(UNDOKEYS_TRACKS, Key(index, part), force != 1)) return s.result();
    return SaveTrackPart(s, part, index);
}

int UndoSaveTrackOrder(HVPROJECT* project, int part) {
    Saver s(project);
    if (!s.Going()) return s.result();
    uint32_t tag;
    switch (part) {
        case HVUNDOPART_TRACKORDER:
            tag = Tag("tklo");
            break;
        case HVUNDOPART_BUSORDER:
            tag = Tag("bklo");
            break;
        case HVUNDOPART_TRACKLIST:
            tag = Tag("tkli");
            break;
        default:
            s.Fail(E_FAIL);
            return s.result();
    }
    UndoLog_SetListsSaved(s.log());
    s.Save(tag);
    return s.result();
}

int UndoSaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force) {
    Saver s(project);
    uint32_t track, index;
    if (!s.EventIndex(event, &track, &index)) return s.result();
    if (!s.GuardPair(UNDOKEYS_EVENTS, Key(track, part), index, force == 0)) return s.result();
    switch (part) {
        case HVUNDOPART_EVENT:
            s.Save(Tag("tkev"), 0, track, index);
            break;
        case HVUNDOPART_EVENTVIDEOFX:
            s.Save(Tag("evfx"), 0, track, index);
            break;
        case HVUNDOPART_EVENTMOTION:
            s.Save(Tag("evvm"), 0, track, index);
            break;
        default:
            s.Fail(E_FAIL);
            break;
    }
    return s.result();
}

int UndoSaveEventPanCrop(HVPROJECT* project, HVEVENT* event, int part, int value, int force) {
    Saver s(project);
    uint32_t track, index;
    if (!s.EventIndex(event, &track, &index)) return s.result();
    if (!s.GuardPair(UNDOKEYS_EVENTS, Key(track, part), index, force == 0)) return s.result();
    if (part != HVUNDOPART_EVENTPANCROP) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(Tag("evpc"), 0, track, index, static_cast<uint32_t>(value));
    return s.result();
}

int UndoSaveEventFx(HVPROJECT* project, HVEVENT* event, int effectIndex, int part) {
    Saver s(project);
    if (part == HVUNDOPART_EVENTAUDIOFX && !s.Offers(Tag("eafx"))) return s.result();
    uint32_t track, index;
    if (!s.EventIndex(event, &track, &index)) return s.result();
    const uint32_t effect = static_cast<uint32_t>(effectIndex);
    if (!s.GuardPair(UNDOKEYS_TRACKEVENTFX, Key(track, part), effect, true)) return s.result();
    if (part != HVUNDOPART_EVENTAUDIOFX) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(Tag("eafx"), 0, track, index, effect);
    return s.result();
}

int UndoSaveBus(HVPROJECT* project, int nodeKind, int nodeIndex, int part) {
    Saver s(project);
    if (part == HVUNDOPART_BUSENVELOPES && !s.Offers(Tag("mxbe"))) return s.result();
    const uint32_t index = static_cast<uint32_t>(nodeIndex), kind = static_cast<uint32_t>(nodeKind);
    if (!s.GuardPair(UNDOKEYS_BUSSES, Key(index, part), kind, true)) return s.result();
    uint32_t tag = Tag("mxb ");
    int32_t action = HVUNDO_ACTION_STATE;
    switch (part) {
        case HVUNDOPART_BUS:
            break;
        case HVUNDOPART_BUSSTATE1:
        case HVUNDOPART_BUSSTATE2:
        case HVUNDOPART_BUSINPUT:
            tag = Tag("mxbl");
            break;
        case HVUNDOPART_BUSADDED:
        case HVUNDOPART_NODEADDED:
        case HVUNDOPART_NODEADDED2:
            action = HVUNDO_ACTION_ADDED;
            break;
        case HVUNDOPART_BUSREMOVED:
        case HVUNDOPART_NODEREMOVED:
        case HVUNDOPART_NODEREMOVED2:
            action = HVUNDO_ACTION_REMOVED;
            break;
        case HVUNDOPART_BUSROUTING:
            tag = Tag("mxrg");
            break;
        case HVUNDOPART_BUSENVELOPES:
            tag = Tag("mxbe");
            break;
        case HVUNDOPART_BUSGAIN:
            tag = Tag("mxbg");
            break;
        case HVUNDOPART_BUSSENDS:
            tag = Tag("mxbs");
            break;
        default:
            s.Fail(E_FAIL);
            return s.result();
    }
    s.Save(tag, action, index, kind);
    return s.result();
}

int UndoSaveBusFx(HVPROJECT* project, int nodeKind, int nodeIndex, int effectSlot, int part) {
    Saver s(project);
    if ((part == HVUNDOPART_BUSFX && !s.Offers(Tag("mxf "))) ||
        (part == HVUNDOPART_BUSFXLIST && !s.Offers(Tag("mxfl"))))
        return s.result();
    const uint32_t index = static_cast<uint32_t>(nodeIndex), slot = static_cast<uint32_t>(effectSlot);
    if (!s.GuardPair(UNDOKEYS_BUSFX, Key(index, part), slot, true)) return s.result();
    uint32_t tag;
    switch (part) {
        case HVUNDOPART_BUSFX:
            tag = Tag("mxf ");
            break;
        case HVUNDOPART_BUSFXLIST:
            tag = Tag("mxfl");
            break;
        default:
            s.Fail(E_FAIL);
            return s.result();
    }
    s.Save(tag, 0, index, static_cast<uint32_t>(nodeKind), slot);
    return s.result();
}

int UndoSaveTrackFx(HVPROJECT* project, HVTRACK* track, int effectIndex, int part) {
    Saver s(project);
    if (part == HVUNDOPART_TRACKFX && !s.Offers(Tag("tkfx"))) return s.result();
    uint32_t index;
    if (!s.TrackIndex(track, &index)) return s.result();
    const uint32_t effect = static_cast<uint32_t>(effectIndex);
    if (!s.GuardPair(UNDOKEYS_TRACKEVENTFX, Key(index, part), effect, true)) return s.result();
    if (part != HVUNDOPART_TRACKFX) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(Tag("tkfx"), 0, index, effect);
    return s.result();
}

int UndoSaveProjectPart(HVPROJECT* project, HVTRACK* track, int part, int force) {
    Saver s(project);
    if (track) {
        uint32_t index;
        if (!s.TrackIndex(track, &index)) return s.result();
        if (!s.Guard(UNDOKEYS_TRACKS, Key(index, part), true)) return s.result();
        if (!IsChainTrackPart(part)) {
            s.Fail(E_FAIL);
            return s.result();
        }
        return SaveTrackPart(s, part, index);
    }
    if (!s.Guard(UNDOKEYS_PROJECT, static_cast<uint32_t>(part), force != 0)) return s.result();
    uint32_t tag;
    if (!ProjectPartTag(part, &tag)) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(tag);
    return s.result();
}

int UndoSaveChainPart(HVPROJECT* project, HVTRACK* track, int index, int part) {
    Saver s(project);
    if (track) {
        uint32_t trackIndex;
        if (!s.TrackIndex(track, &trackIndex)) return s.result();
        if (!s.GuardPair(UNDOKEYS_CONTEXT, trackIndex + 1, 0, true)) return s.result();
        if (!IsChainTrackPart(part)) {
            s.Fail(E_FAIL);
            return s.result();
        }
        return SaveTrackPart(s, part, trackIndex);
    }
    if (!s.GuardPair(UNDOKEYS_CONTEXT, 0, static_cast<uint32_t>(index), true)) return s.result();
    if (part != HVUNDOPART_NODEADDED && part != HVUNDOPART_NODEREMOVED) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(Tag("mxfc"), part == HVUNDOPART_NODEADDED ? HVUNDO_ACTION_ADDED : HVUNDO_ACTION_REMOVED,
           static_cast<uint32_t>(index));
    return s.result();
}

int UndoSaveParams(HVPROJECT* project) {
    Saver s(project);
    if (!s.Going() || UndoLog_GetParamsSaved(s.log())) return s.result();
    UndoLog_SetParamsSaved(s.log());
    s.Save(Tag("prm "));
    return s.result();
}

int UndoSavePendingRipple(HVPROJECT* project, int part) {
    Saver s(project);
    if (!s.Going()) return s.result();
    if (part != HVUNDOPART_RIPPLE) {
        s.Fail(E_FAIL);
        return s.result();
    }
    s.Save(Tag("prpl"));
    return s.result();
}

int UndoSaveMarker(HVPROJECT* project, _hvmarker* marker, int part) {
    Saver s(project);
    if (!s.Guard(UNDOKEYS_MARKERS, static_cast<uint32_t>(part), true)) return s.result();
    MarkerPart what;
    if (!MarkerPartOf(part, &what)) {
        s.Fail(E_FAIL);
        return s.result();
    }
    uint32_t index = 0;
    if (what.single) {
        int at = marker ? HvList_FindSpecificItemRange(what.list(project), &marker, 0, -1) : -1;
        if (at < 0) {
            s.Fail(E_INVALIDARG);
            return s.result();
        }
        index = static_cast<uint32_t>(at);
    }
    s.Save(what.tag, 0, index);
    return s.result();
}

int UndoSaveMedia(HVPROJECT* project, int part, HVMEDIA* media) {
    Saver s(project);
    if (!s.Going()) return s.result();
    UndoLog_SetListsSaved(s.log());
    const bool record =
        part == HVUNDOPART_MEDIA || part == HVUNDOPART_MEDIAADDED || part == HVUNDOPART_MEDIAREMOVED;
    if (record && !media) {
        s.Fail(E_INVALIDARG);
        return s.result();
    }
    switch (part) {
        case HVUNDOPART_MEDIA:
            s.Save(Tag("med "), 0, static_cast<uint32_t>(media->mediaId));
            break;
        case HVUNDOPART_MEDIAPOOL:
            if (UndoLog_GetPoolSaved(s.log())) return 0;
            UndoLog_SetPoolSaved(s.log());
            s.Save(Tag("medp"));
            break;
        case HVUNDOPART_MEDIAADDED:
            s.Save(Tag("med "), HVUNDO_ACTION_ADDED, static_cast<uint32_t>(media->mediaId));
            break;
        case HVUNDOPART_MEDIAREMOVED:
            s.Save(Tag("med "), HVUNDO_ACTION_REMOVED, static_cast<uint32_t>(media->mediaId));
            break;
        case HVUNDOPART_MEDIABINS:
            s.Save(Tag("medb"));
            break;
        case HVUNDOPART_MEDIABINSVIEW:
            s.Save(Tag("medc"));
            break;
        default:
            s.Fail(E_FAIL);
            break;
    }
    return s.result();
}

int UndoSaveEventGroups(HVPROJECT* project) {
    Saver s(project);
    if (!s.Going() || UndoLog_GetGroupsSaved(s.log())) return s.result();
    UndoLog_SetGroupsSaved(s.log(), 1);
    UndoLog_SetListsSaved(s.log());
    s.Save(Tag("egls"));
    return s.result();
}

int UndoSaveTimeSelection(HVPROJECT* project) {
    Saver s(project);
    s.Save(Tag("tsel"));
    return s.result();
}

int UndoSaveTimelineFocus(HVPROJECT* project) {
    Saver s(project);
    s.Save(Tag("ased"));
    return s.result();
}

int UndoSaveEditContext(HVPROJECT* project, void* object, int32_t value1, int32_t value2) {
    Saver s(project);
    const uint64_t pointer = reinterpret_cast<uintptr_t>(object);
    s.Save(Tag("edtc"), 0, static_cast<uint32_t>(pointer), static_cast<uint32_t>(pointer >> 32),
           static_cast<uint32_t>(value1), static_cast<uint32_t>(value2));
    return s.result();
}

int UndoSavePrerenderedRanges(HVPROJECT* project, void* range, int part) {
    Saver s(project);
    if ((part == HVUNDOPART_PRERENDERLIST && !s.Offers(Tag("vpls"))) ||
        (part == HVUNDOPART_PRERENDER && !s.Offers(Tag("vprv"))))
        return s.result();
    if (!s.Going() || UndoLog_GetListsSaved(s.log())) return s.result();
    UndoLog_SetListsSaved(s.log());
    switch (part) {
        case HVUNDOPART_PRERENDERLIST:
            s.Save(Tag("vpls"));
            break;
        case HVUNDOPART_PRERENDER: {
            int at =
                range ? HvList_FindSpecificItemRange(Project_GetPrerenderedRangeList(project), &range, 0, -1)
                      : -1;
            if (at < 0) {
                s.Fail(E_INVALIDARG);
                break;
            }
            s.Save(Tag("vprv"), 0, static_cast<uint32_t>(at));
            break;
        }
        default:
            s.Fail(E_FAIL);
            break;
    }
    return s.result();
}

int Project_UndoSaveTrackName(HVPROJECT* project, int index) {
    if (Undo_IsOff()) return 1;
    HVTRACK* track = Project_GetTrack(project, index);
    if (!track || TrackGroup_FindHead(TrackView_GetMain(), track, index) != track) return 0;
    return UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
}

int Project_UndoSaveAll(HVPROJECT* project) {
    if (Undo_IsOff()) return 1;
    int first = 0;
    auto attempt = [&first](int result) {
        if (result < 0 && first >= 0) first = result;
    };
    for (int part :
         {HVUNDOPART_MARKERLIST, HVUNDOPART_COMMANDLIST, HVUNDOPART_KEYFRAMELIST, HVUNDOPART_CDLIST})
        attempt(UndoSaveMarker(project, nullptr, part));
    for (int part : {HVUNDOPART_OUTPUTENVELOPES, HVUNDOPART_OUTPUTFX, HVUNDOPART_AUDIOPROPS})
        attempt(UndoSaveProjectPart(project, nullptr, part, 0));
    attempt(UndoSaveEventGroups(project));
    attempt(UndoSaveTrackOrder(project, HVUNDOPART_TRACKLIST));
    attempt(UndoSaveMedia(project, HVUNDOPART_MEDIABINS, nullptr));
    attempt(UndoSaveMedia(project, HVUNDOPART_MEDIAPOOL, nullptr));
    for (int part : {HVUNDOPART_SUMMARY, HVUNDOPART_SETTINGS, HVUNDOPART_VIDEOSETTINGS, HVUNDOPART_SUMMARY2})
        attempt(UndoSaveProjectPart(project, nullptr, part, 0));
    return first;
}

int UndoSaveEventsOfTracks(HVPROJECT* project, tHVLIST* list) {
    if (Undo_IsOff()) return 1;
    if (!list || list->cbItem == 0 || list->nItems == 0) return 0;
    bool grouped = false;
    int result = 0;
    for (int i = 0; i < list->nItems && result >= 0; ++i) {
        HVEVENT* event = *static_cast<HVEVENT**>(HvList_GetItem(list, i));
        if (!event || event->tag != HVEVENT_KIND) {
            result = Undo_ReportFailure(project, E_INVALIDARG);
            break;
        }
        if (event->groupCount > 0) grouped = true;
        result = UndoSaveTrack(project, event->track, HVUNDOPART_TRACKEVENTS, 0);
    }
    if (result >= 0 && grouped) result = UndoSaveEventGroups(project);
    if (result >= 0) {
        UndoLog* log = Project_GetUndoLog(project);
        if (log) UndoLog_SetListsSaved(log);
    }
    return result;
}
