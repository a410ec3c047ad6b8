#include "timeline/mediaplacement.h"

#include "timeline/trackview.h"

#include "dialogs/prefs/prefs.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/editundo.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvlnk.h"
#include "hvcore/hvresult.h"
#include "shell/services/appflags.h"

namespace {

constexpr uint32_t kOpMediaAdded = 1105;
constexpr int kPartPoolList = 52;
constexpr int32_t kNothingToPlace = static_cast<int32_t>(0x80000000);

// The kinds in placement order: video first, then audio.
constexpr int kKindOrder[] = {MEDIASTREAM_VIDEO, MEDIASTREAM_AUDIO};

uint32_t MaskOfKind(int kind) {
    return kind == MEDIASTREAM_VIDEO ? HVPLACE_VIDEO : kind == MEDIASTREAM_AUDIO ? HVPLACE_AUDIO : 0;
}

// The position of a kind in the kind order (video, audio, then the others).
int KindRank(int kind) {
    return kind == MEDIASTREAM_VIDEO ? 0 : kind == MEDIASTREAM_AUDIO ? 1 : 2;
}

bool TakesKind(const HVTRACK* track, int kind) {
    return track && (track->mediaType == kind || track->mediaType == 0);
}

HVMEDIASTREAM* StreamAt(HVMEDIA* media, int i) {
    return reinterpret_cast<HVMEDIASTREAM**>(media->streams.pItems)[i];
}

bool HasStreamOfKind(HVMEDIA* media, int kind) {
    for (int i = 0; i < media->streams.nItems; ++i)
        if (StreamAt(media, i)->type == kind) return true;
    return false;
}

// Places one stream on the track found or made for it; the new event, or null.
HVEVENT* PlaceStream(HVPROJECT* project, HVDROPADDMEDIA* call, HVMEDIASTREAM* stream, int index,
                     HVTRACK** usedTrack) {
    HVTRACK* track = nullptr;
    int at = index;
    TrackList_FindTrackForStream(project, index, stream->type, &track, &at);
    if (!track) {
        if (FAILED(Project_InsertTrack(&track, project, stream->type, at, nullptr, 0)) || !track) return nullptr;
        EditUndo_SaveTrack(project, track, 11, 0);
    }
    if (!TakesKind(track, stream->type)) return nullptr;
    int64_t length = stream->length - call->mediaOffset;
    if (call->mediaLength >= 0 && call->mediaLength < length) length = call->mediaLength;
    if (length <= 0) return nullptr;
    if (call->rate > 0) length = static_cast<int64_t>(static_cast<double>(length) / call->rate + 0.5);
    HVEVENT* event = nullptr;
    if (FAILED(Project_AddEventToTrack(&event, project, track, call->start, length)) || !event) return nullptr;
    HVTAKE templ{};
    templ.offset = call->mediaOffset;
    templ.length = length;
    templ.streamIndex = stream->index >= 0 ? stream->index : 0;
    if (FAILED(Project_AddTake(project, event, call->media, &templ, 1, 1))) {
        Project_DeleteEvent(project, event, 0);
        return nullptr;
    }
    EditUndo_SaveEvent(project, event, 2, 0);
    *usedTrack = track;
    return event;
}

} // namespace

HVMEDIA* MediaPool_FindMediaByPath(HVPROJECT* project, const wchar_t* path) {
    MediaPool* pool = project ? &project->mediaPool : MediaPool_GetGlobal();
    HVMEDIA* media = nullptr;
    if (!pool || !path || FAILED(MediaPool_FindByPath(pool, path, &media))) return nullptr;
    return media;
}

bool MediaPool_BuildsPeaksWhenAdded() {
    return g_AppPrefs.showWaveforms && !g_AppPrefs.buildPeaksForVisibleEventsOnly &&
           !(HvApp_GetFlags() & HVAPPF_NOWINDOWS);
}

HRESULT MediaPool_AddMediaFile(const wchar_t* path, HVPROJECT* project, HVMEDIA** outMedia, int) {
    if (outMedia) *outMedia = nullptr;
    if (!path || !path[0]) return E_INVALIDARG;
    HVMEDIA* media = nullptr;
    HRESULT hr;
    if (!project) {
        MediaPool* global = MediaPool_GetGlobal();
        hr = global ? MediaPool_FindByPath(global, path, &media) : E_OUTOFMEMORY;
    } else {
        ProjectLockHold hold(project, 1);
        EditUndo_Begin(project, kOpMediaAdded, path);
        EditUndo_SaveMedia(project, kPartPoolList, nullptr);
        const int before = MediaPool_GetNodeCount(&project->mediaPool);
        hr = MediaPool_AddMedia(&project->mediaPool, path, nullptr, &media, 0, nullptr, 0);
        if (SUCCEEDED(hr) && MediaPool_GetNodeCount(&project->mediaPool) != before)
            EditUndo_MarkModified(project);
        EditUndo_End(project, 0);
    }
    if (outMedia) *outMedia = media;
    if (FAILED(hr)) return hr;
    // Peaks are built while the user looks at the new events.
    if (media && MediaPool_BuildsPeaksWhenAdded()) HVMEDIA::BuildMissingPeaks(media);
    return hr;
}

int TrackList_FindTrackForStream(HVPROJECT* project, int index, int kind, HVTRACK** outTrack, int* outIndex) {
    *outTrack = nullptr;
    *outIndex = index;
    const int count = Project_GetTrackCount(project);
    HVTRACK* track = index >= 0 && index < count ? Project_GetTrack(project, index) : nullptr;
    if (TakesKind(track, kind)) {
        *outTrack = track;
        return 1;
    }
    int candidate = index;
    if (track) {
        const int streamRank = KindRank(kind), trackRank = KindRank(track->mediaType);
        if (streamRank < trackRank)
            candidate = index - 1;
        else if (streamRank > trackRank)
            candidate = index + 1;
    }
    if (candidate < 0) {
        *outIndex = 0;
        return 1;
    }
    if (candidate >= count) {
        *outIndex = count;
        return 1;
    }
    HVTRACK* other = Project_GetTrack(project, candidate);
    if (TakesKind(other, kind)) {
        *outTrack = other;
        *outIndex = candidate;
        return 1;
    }
    *outIndex = candidate > index ? index + 1 : index;
    return 1;
}

HRESULT TrackView_DropAddMedia(CHvTrackView* view, HVDROPADDMEDIA* call) {
    if (!view || !call || !call->media) return E_INVALIDARG;
    if (call->outLength) *call->outLength = 0;
    if (call->targetIndex == kNothingToPlace) return S_OK;
    if (!call->streamMask) return S_FALSE;
    HVPROJECT* project = view->project;
    if (!project) return E_UNEXPECTED;
    HRESULT result = S_FALSE;
    int64_t largest = 0;
    bool first = true;
    {
        ProjectLockHold hold(project, 1);
        int offset = 0;
        for (int kind : kKindOrder) {
            if (!(call->streamMask & MaskOfKind(kind))) continue;
            for (int i = 0; i < call->media->streams.nItems; ++i) {
                HVMEDIASTREAM* stream = StreamAt(call->media, i);
                if (stream->type != kind) continue;
                HVTRACK* used = nullptr;
                HVEVENT* event = PlaceStream(project, call, stream, call->targetIndex + offset, &used);
                if (!event) {
                    result = E_FAIL;
                    continue;
                }
                result = S_OK;
                if (first) {
                    for (int t = 0; t < Project_GetTrackCount(project); ++t) {
                        HVTRACK* track = Project_GetTrack(project, t);
                        for (int e = 0; e < Track_GetEventCount(track); ++e)
                            Event_SetFlags(Track_GetEvent(track, e), HVEVENT_F_SELECTED, 0);
                    }
                    first = false;
                }
                Event_SetFlags(event, HVEVENT_F_SELECTED, 1);
                if (call->events) HvList_InsertList(call->events, -1, &event, 1);
                if (event->length > largest) largest = event->length;
                // The next video stream goes onto the track above, the next audio stream below.
                const int usedIndex = used->index;
                offset = usedIndex - call->targetIndex + (kind == MEDIASTREAM_VIDEO ? -1 : 1);
                if (kind == MEDIASTREAM_VIDEO && offset < 0 && call->targetIndex + offset < 0)
                    offset = -call->targetIndex;
            }
        }
        Project_SetDirty(project, HVDIRTY_TRACKLIST | HVDIRTY_EVENTLIST);
    }
    TrackView_RefreshSelectedEvents(view);
    if (call->outLength) *call->outLength = largest;
    if (!call->keepCursor) view->cursor = call->start + largest;
    if (largest > 0 && call->start + largest > view->timeExtent) view->timeExtent = call->start + largest;
    return result;
}

HRESULT TrackView_AddMediaFileAtCursor(HVMEDIAPLACEMENT* entry, int track) {
    CHvTrackView* view = TrackView_GetMain();
    if (!view || !view->project) return S_FALSE;
    if (!entry) return E_INVALIDARG;
    HvResolveLnkInPlace(entry->path, 520);
    HVPROJECT* project = view->project;
    HVMEDIA* media = nullptr;
    HRESULT hr = MediaPool_AddMediaFile(entry->path, project, &media, 1);
    if (FAILED(hr) || !media) return FAILED(hr) ? hr : E_FAIL;

    int64_t start = view->cursor;
    if (g_AppPrefs.trackViewAddNewMediaToEndOfProject) {
        int64_t end = project->length;
        for (int t = 0; t < Project_GetTrackCount(project); ++t)
            if (Track_GetEndTime(project, Project_GetTrack(project, t)) > end)
                end = Track_GetEndTime(project, Project_GetTrack(project, t));
        start = end;
    }
    if (entry->flags & HVMEDIAPLACEMENT_F_POSITION) start = entry->timelinePosition;

    HVDROPADDMEDIA call = {};
    call.media = media;
    call.streamMask = (HasStreamOfKind(media, MEDIASTREAM_AUDIO) ? HVPLACE_AUDIO : 0) |
                      (HasStreamOfKind(media, MEDIASTREAM_VIDEO) ? HVPLACE_VIDEO : 0);
    call.targetIndex = track >= 0 ? track : view->currentTrack;
    if (entry->callerValue == -2) {
        // New tracks: after the existing ones (before them when the project puts new tracks on top).
        call.targetIndex = Project_GetVideoTracksOnTop(project) ? 0 : Project_GetTrackCount(project);
        int audio = 0, video = 0;
        for (int i = 0; i < media->streams.nItems; ++i) {
            const int kind = StreamAt(media, i)->type;
            audio += kind == MEDIASTREAM_AUDIO;
            video += kind == MEDIASTREAM_VIDEO;
        }
        ProjectLockHold hold(project, 1);
        for (int i = 0; i < audio + (video ? 1 : 0); ++i) {
            HVTRACK* added = nullptr;
            const int kind = i < audio ? MEDIASTREAM_AUDIO : MEDIASTREAM_VIDEO;
            if (SUCCEEDED(Project_InsertTrack(&added, project, kind, call.targetIndex, nullptr, 0)))
                EditUndo_SaveTrack(project, added, 11, 0);
        }
    }
    call.mediaOffset = (entry->flags & HVMEDIAPLACEMENT_F_RANGE) ? entry->rangeStart : 0;
    call.mediaLength = (entry->flags & HVMEDIAPLACEMENT_F_RANGE) ? entry->rangeLength : -1;
    call.start = start;
    return TrackView_DropAddMedia(view, &call);
}
