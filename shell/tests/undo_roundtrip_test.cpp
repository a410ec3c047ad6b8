// Undo and redo of model edits through the real part handlers: each edit of the table runs inside a bracket
// with the savers a real editor calls; undoing it must give back the project byte for byte as the model's
// record serializers write it, redoing it the edited project, and so on. Damaged undo records must fail
// without touching the project.
#include "audio/envelope.h"
#include "audio/envelope_edit.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/event.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/videofxchain.h"
#include "qvfxengine/videoplugininstanceqvfx.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/persist/marker.h"
#include "project/persist/undo_step.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/segments.h"
#include "project/videoformat.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"

#include "audio/transport.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvsummary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kSecond = 10000000;
// The settings record's event id and prerender counters only ever grow: an undone edit keeps ids used.
constexpr size_t kSettingsCounters = 72;
constexpr size_t kSettingsCountersSize = 16;

Bytes StreamBytes(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    Bytes bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER origin{};
    stream->Seek(origin, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

void PutCount(IStream* stream, int32_t n) {
    stream->Write(&n, sizeof n, nullptr);
}

// The whole project as the model's serializers write it: settings, every track deep with its events, takes,
// envelopes and type part, the video bus, event groups, the four marker lists, the media pool, the summary,
// the pending ripple and the video output's envelopes.
Bytes Snapshot(HVPROJECT* p) {
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    EXPECT_EQ(Project_WriteObject(p, HVOBJ_SETTINGS, nullptr, s, 0, nullptr), S_OK);
    PutCount(s, Project_GetTrackCount(p));
    for (int i = 0; i < Project_GetTrackCount(p); ++i)
        EXPECT_EQ(Project_WriteObject(Project_GetTrack(p, i), HVOBJ_TRACK, nullptr, s, 1, nullptr), S_OK);
    if (HVTRACK* bus = Project_GetVideoBus(p)) {
        EXPECT_EQ(Project_WriteObject(bus, HVOBJ_TRACK, nullptr, s, 1, nullptr), S_OK);
    }
    PutCount(s, p->eventGroups->nItems);
    for (int i = 0; i < p->eventGroups->nItems; ++i)
        EXPECT_EQ(Project_WriteObject(reinterpret_cast<HVEVENTGROUP*>(p->eventGroups->pItems) + i,
                                      HVOBJ_EVENTGROUP, nullptr, s, 1, nullptr),
                  S_OK);
    for (tHVLIST* list : {Project_GetMarkerList(p), Project_GetCommandMarkerList(p),
                          Project_GetKeyframeMarkerList(p), Project_GetCDMarkerList(p)}) {
        PutCount(s, list->nItems);
        for (int i = 0; i < list->nItems; ++i) EXPECT_EQ(MarkerList_Get(list, i)->Persist(s, 1), S_OK);
    }
    PutCount(s, MediaPool_GetNodeCount(&p->mediaPool));
    for (int i = 0; i < MediaPool_GetNodeCount(&p->mediaPool); ++i)
        EXPECT_EQ(HVMEDIA::WriteProjectRecord(MediaPool_GetNode(&p->mediaPool, i)->media, s, nullptr, 1),
                  S_OK);
    EXPECT_EQ(HvSummary_Persist(&p->summary, s), S_OK);
    EXPECT_EQ(Project_WriteObject(&p->pendingRipple, HVOBJ_RIPPLE, nullptr, s, 1, nullptr), S_OK);
    EXPECT_EQ(Project_WriteObject(&p->videoBusEnvelopes, HVOBJ_ENVELOPESET, nullptr, s, 1, nullptr), S_OK);
    Bytes bytes = StreamBytes(s);
    s->Release();
    if (bytes.size() >= kSettingsCounters + kSettingsCountersSize)
        std::fill_n(bytes.begin() + kSettingsCounters, kSettingsCountersSize, 0);
    return bytes;
}

// The first byte where two snapshots differ, for the failure message.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    std::string text = "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                       ", first difference at " + std::to_string(i) + ":";
    char hex[4];
    for (const Bytes* bytes : {&a, &b}) {
        text += "\n ";
        for (size_t j = i; j < std::min(bytes->size(), i + 24); ++j) {
            std::snprintf(hex, sizeof hex, " %02x", (*bytes)[j]);
            text += hex;
        }
    }
    return text;
}

class RoundTripProject : public testing::Test {
public:
    // What the edits of the table build with.
    HVMEDIA* MakeMediaForTest(const std::wstring& name, int type) { return MakeMedia(name, type); }
    HVEVENT* AddEventForTest(HVTRACK* track, int64_t start, int64_t length) {
        return AddEvent(track, start, length, audioMedia);
    }
    void AddMarkerForTest(int64_t position, int64_t length, const wchar_t* name) {
        AddMarker(position, length, name);
    }

    HVMEDIA* audioMedia = nullptr;
    HVMEDIA* otherMedia = nullptr;
    HVMEDIA* videoMedia = nullptr;

protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        flags_ = HvApp_GetFlags();
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        ASSERT_NE(Project_GetUndoLog(project), nullptr);
        App_SetCurrentProject(project);
        Build();
    }

    void TearDown() override {
        HvApp_SetFlags(0xFFFFFFFFu, flags_);
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        for (HVMEDIA* media : media_) HVMEDIA::Release(media);
    }

    HVMEDIA* MakeMedia(const std::wstring& name, int type) {
        std::wstring path = L"C:\\undo-roundtrip\\" + name;
        HVMEDIA* media = HVMEDIA::Create(path.c_str());
        media->flags &= ~MEDIAF_OFFLINE;
        HVMEDIASTREAM* stream = HVMEDIA::AddStream(media, type);
        stream->length = 60 * kSecond;
        if (type == 2) {
            stream->channels = 2;
            stream->sampleRate = 48000;
            stream->sampleCount = 60 * 48000;
        } else {
            stream->frameRate = 30.0;
            stream->hasVideoFormat = 1;
            stream->width = 1920;
            stream->height = 1080;
            stream->pixelAspect = 1.0;
        }
        MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
        MediaPool_InsertMedia(&project->mediaPool, media);
        media_.push_back(media);
        return media;
    }

    HVTRACK* AddTrack(int type, const wchar_t* name) {
        HVTRACK* track = nullptr;
        EXPECT_EQ(Project_InsertTrack(&track, project, type, -1, name, 0), S_OK);
        return track;
    }

    HVEVENT* AddEvent(HVTRACK* track, int64_t start, int64_t length, HVMEDIA* media) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
        HVTAKE templ{};
        templ.length = length;
        EXPECT_EQ(Project_AddTake(project, event, media, &templ, 1, 1), S_OK);
        return event;
    }

    // Two audio tracks and a video track with events on media, an event with two takes, a marker and a
    // region, an envelope on the first track.
    void Build() {
        audioMedia = MakeMedia(L"voice.wav", 2);
        otherMedia = MakeMedia(L"music.wav", 2);
        videoMedia = MakeMedia(L"clip.avi", 3);
        HVTRACK* a = AddTrack(2, L"Voice");
        HVTRACK* b = AddTrack(2, L"Music");
        HVTRACK* v = AddTrack(3, L"Picture");
        AddEvent(a, 0, 4 * kSecond, audioMedia);
        AddEvent(a, 5 * kSecond, 3 * kSecond, audioMedia);
        AddEvent(a, 10 * kSecond, 2 * kSecond, audioMedia);
        HVEVENT* takes = AddEvent(b, kSecond, 6 * kSecond, otherMedia);
        HVTAKE templ{};
        templ.offset = kSecond;
        templ.length = 6 * kSecond;
        ASSERT_EQ(Project_AddTake(project, takes, audioMedia, &templ, 1, 0), S_OK);
        AddEvent(v, 2 * kSecond, 5 * kSecond, videoMedia);
        tHVENVELOPE_PT points[2] = {};
        points[0].value = 0.5f;
        points[1].time = 3 * kSecond;
        points[1].value = 0.75f;
        ASSERT_EQ(HvEnvelopeSet_AddNew(&a->envelopes, 0, 20 * kSecond, 0, 1, 1, 1, 2, points), S_OK);
        // A pixel format that the settings record keeps as it is: the record's reader takes 28 and 32 only.
        for (int i = 0; i < Project_GetVideoFormatCount(project, 0); ++i)
            Project_SetVideoFormat(project, i, 32, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                   nullptr);
        Project_UpdateLength(project, 0, 0);
        AddMarker(kSecond, 0, L"Intro");
        AddMarker(6 * kSecond, 2 * kSecond, L"Chorus");
    }

    void AddMarker(int64_t position, int64_t length, const wchar_t* name) {
        _hvmarker* marker = Marker_New(position, length, length ? HVMARKER_FLAG_REGION : 0, 0, name);
        ASSERT_NE(marker, nullptr);
        ASSERT_EQ(HvList_InsertList(Project_GetMarkerList(project), -1, &marker, 1), S_OK);
    }

    HVTRACK* Track(int i) { return Project_GetTrack(project, i); }
    HVEVENT* Event(int track, int i) { return Track_GetEvent(Track(track), i); }
    UndoLog* log() { return Project_GetUndoLog(project); }

    // One undo or redo step as the shell's undo task runs it: what the store asks before the step moves is
    // done, and the step asked again.
    HRESULT Step(bool redo) {
        UndoLogFile* source = redo ? &log()->redo : &log()->undo;
        HRESULT hr = S_OK;
        for (int attempt = 0; attempt < 4; ++attempt) {
            uint32_t mask = 0;
            hr = redo ? UndoLog_Redo(log(), &mask) : UndoLog_Undo(log(), &mask);
            if (hr != UNDO_S_WAIT) break;
            if (source->flags & UNDOFILE_F_RECORDING) break;
            if (source->flags & UNDOFILE_F_SUSPENDVIDEO) source->flags |= UNDOFILE_F_VIDEOSUSPENDED;
            if (source->flags & UNDOFILE_F_STOPMIXER) source->flags |= UNDOFILE_F_MIXERSTOPPED;
            if (source->flags & UNDOFILE_F_APPLYMIXER) {
                EXPECT_EQ(Project_ApplyPendingMixerState(project), S_OK);
                source->flags &= ~UNDOFILE_F_APPLYMIXER;
            }
        }
        source->flags &= ~(UNDOFILE_F_RECORDING | UNDOFILE_F_STOPMIXER | UNDOFILE_F_MIXERSTOPPED |
                           UNDOFILE_F_SUSPENDVIDEO | UNDOFILE_F_VIDEOSUSPENDED | UNDOFILE_F_APPLYMIXER);
        return hr;
    }

    HVPROJECT* project = nullptr;

private:
    uint32_t flags_ = 0;
    std::vector<HVMEDIA*> media_;
};

// One edit: the savers a real editor calls before it changes the model, then the change.
struct Edit {
    const char* name;
    std::function<void(RoundTripProject&, HVPROJECT*)> run;
    // What the project holds before the edit, beyond what every edit starts from.
    std::function<void(RoundTripProject&, HVPROJECT*)> prepare;
};

// The OpenFX test plug-ins built beside the engine's tests, discovered once for this process and installed
// as start-up installs them, so that effect chains save, read and undo for real.
CVideoPluginDescriptor* TestGainFilter() {
    static CVideoPluginDescriptor* const gain = [] {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring folder(exe);
        folder.erase(folder.find_last_of(L"\\/") + 1);
        // Only the gain filter: the folder also holds plug-ins that hang and crash on purpose.
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::filesystem::path plugins =
            std::filesystem::path(temp) / (L"crale-undo-ofx-" + std::to_wstring(GetCurrentProcessId()));
        std::error_code ignored;
        std::filesystem::create_directories(plugins / L"data", ignored);
        std::filesystem::copy(folder + L"qvfxtest\\TestGain.ofx.bundle", plugins / L"TestGain.ofx.bundle",
                              std::filesystem::copy_options::recursive, ignored);
        auto* engine = new CQvfxEngine();
        if (FAILED(engine->Init((plugins / L"data").c_str()))) return static_cast<CVideoPluginDescriptor*>(nullptr);
        SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", plugins.c_str());
        engine->DiscoverPlugIns(exe, TRUE);
        SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", nullptr);
        HvVideoFx_InstallServices();
        return HvVideoPlugin_FindByClassId(HvVideoPluginRegistry_Get(), L"{Qvfx:org.crale.test.gain}",
                                           VIDEOPLUGIN_KIND_FILTER, 0);
    }();
    return gain;
}

CVideoEffectChain** VideoFxSlot(HVEVENT* event) {
    return reinterpret_cast<CVideoEffectChain**>(&event->video.fxChains[0]);
}

void AddGain(HVEVENT* event, double gain) {
    CVideoPluginDescriptor* d = TestGainFilter();
    ASSERT_NE(d, nullptr) << "the test plug-ins are built into bin\\qvfxtest";
    CVideoPluginInstance* fx = nullptr;
    ASSERT_EQ(HvVideoFxChain_AddPlugin(VideoFxSlot(event), d, &fx, event, HVFXOWNER_EVENT, INT64_MAX, -1), S_OK);
    CQvfxPlugInParameter* p = static_cast<CVideoPluginInstanceQvfx*>(fx)->plugInRecord->FindParameterByName(L"gain");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->SetDouble(gain), S_OK);
}

std::ostream& operator<<(std::ostream& os, const Edit& edit) {
    return os << edit.name;
}

HVTRACK* TrackAt(HVPROJECT* p, int i) {
    return Project_GetTrack(p, i);
}

HVEVENT* E(HVPROJECT* p, int track, int i) {
    return Track_GetEvent(TrackAt(p, track), i);
}

void MoveEvent(HVPROJECT* p, HVEVENT* event, int64_t start) {
    int index = -1;
    Event_SetStart(p, event, start, &index, 0);
}

const Edit kEdits[] = {
    {"AddTrack",
     [](RoundTripProject&, HVPROJECT* p) {
         HVTRACK* track = nullptr;
         ASSERT_EQ(Project_InsertTrack(&track, p, 2, 1, L"Added", 0), S_OK);
         ASSERT_GE(UndoSaveTrack(p, track, HVUNDOPART_TRACKADDED, 0), 0);
     }},
    {"RemoveTrack",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKREMOVED, 0), 0);
         ASSERT_EQ(Project_DeleteTrack(p, TrackAt(p, 0), 0), S_OK);
     }},
    {"RemoveVideoTrack",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 2), HVUNDOPART_TRACKREMOVED, 0), 0);
         ASSERT_EQ(Project_DeleteTrack(p, TrackAt(p, 2), 0), S_OK);
     }},
    {"RenameTrack",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 1), HVUNDOPART_TRACKHEADER, 0), 0);
         ASSERT_EQ(Project_SetTrackName(p, TrackAt(p, 1), L"Renamed"), S_OK);
     }},
    {"TrackAudioPart",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKAUDIO, 0), 0);
         TrackAt(p, 0)->typePart.panBlock[1] = 7;
         TrackAt(p, 0)->typePart.outputBus = 1;
     }},
    {"TrackVideoPart",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 2), HVUNDOPART_VIDEOHEADER, 0), 0);
         TrackAt(p, 2)->typePart.fadeColors[0][0] = 0.25f;
     }},
    {"EnvelopePoints",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKENVELOPES, 0), 0);
         tHVENVELOPE* envelope = HvEnvelopeSet_FindByType(&TrackAt(p, 0)->envelopes, 1);
         ASSERT_NE(envelope, nullptr);
         tHVENVELOPE_PT point{};
         point.time = 8 * kSecond;
         point.value = 0.1f;
         ASSERT_GE(HvEnvelopeSet_InsertPoint(&TrackAt(p, 0)->envelopes, envelope, point.time, point.value, 0), 0);
     }},
    {"NewEnvelope",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 1), HVUNDOPART_TRACKAUDIOANDENVELOPES, 0), 0);
         tHVENVELOPE_PT point{};
         point.value = 0.3f;
         ASSERT_EQ(HvEnvelopeSet_AddNew(&TrackAt(p, 1)->envelopes, 0, 20 * kSecond, -1, 1, 0, 2, 1, &point), S_OK);
     }},
    {"AddEvent",
     [](RoundTripProject& t, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKEVENTS, 0), 0);
         t.AddEventForTest(TrackAt(p, 0), 14 * kSecond, kSecond);
     }},
    {"RemoveEvent",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKEVENTS, 0), 0);
         ASSERT_EQ(Project_DeleteEvent(p, E(p, 0, 1), 0), S_OK);
     }},
    {"MoveEventPastAnother",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKEVENTS, 0), 0);
         MoveEvent(p, E(p, 0, 0), 13 * kSecond);
     }},
    {"MoveEventInPlace",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveEvent(p, E(p, 0, 1), HVUNDOPART_EVENT, 0), 0);
         MoveEvent(p, E(p, 0, 1), 5 * kSecond + kSecond / 2);
     }},
    {"MoveEventToOtherTrack",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKEVENTS, 0), 0);
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 1), HVUNDOPART_TRACKEVENTS, 0), 0);
         ASSERT_EQ(Event_MoveToTrack(p, TrackAt(p, 1), E(p, 0, 2), 12 * kSecond, 0), S_OK);
     }},
    {"TrimEvent",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* event = E(p, 0, 2);
         ASSERT_GE(UndoSaveEvent(p, event, HVUNDOPART_EVENT, 0), 0);
         int64_t start = event->start;
         int64_t length = event->length - kSecond / 2;
         int index = -1;
         Event_SetStartAndLength(event, &start, &length, 0, &index, 0, 0);
     }},
    {"RenameAndMuteEvent",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* event = E(p, 2, 0);
         ASSERT_GE(UndoSaveEvent(p, event, HVUNDOPART_EVENT, 0), 0);
         ASSERT_EQ(Event_SetName(p, event->track, event, L"Shot 1"), S_OK);
         Event_SetFlags(event, HVEVENT_F_MUTE, 1);
     }},
    {"AddTake",
     [](RoundTripProject& t, HVPROJECT* p) {
         HVEVENT* event = E(p, 0, 0);
         ASSERT_GE(UndoSaveEvent(p, event, HVUNDOPART_EVENT, 0), 0);
         HVTAKE templ{};
         templ.length = event->length;
         ASSERT_EQ(Project_AddTake(p, event, t.otherMedia, &templ, 1, 1), S_OK);
     }},
    {"SwitchTake",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* event = E(p, 1, 0);
         ASSERT_GE(UndoSaveEvent(p, event, HVUNDOPART_EVENT, 0), 0);
         ASSERT_EQ(Project_SetActiveTake(p, event, 1), S_OK);
     }},
    {"GroupEvents",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* a = E(p, 0, 0);
         HVEVENT* b = E(p, 2, 0);
         ASSERT_GE(UndoSaveEventGroups(p), 0);
         ASSERT_GE(UndoSaveEvent(p, a, HVUNDOPART_EVENT, 0), 0);
         ASSERT_GE(UndoSaveEvent(p, b, HVUNDOPART_EVENT, 0), 0);
         auto* members = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
         ASSERT_EQ(HvList_CreateExZ(members, 8, 4, 4, 0, nullptr, 0, nullptr), S_OK);
         ASSERT_EQ(HvList_InsertList(members, -1, &a->id, 1), S_OK);
         ASSERT_EQ(HvList_InsertList(members, -1, &b->id, 1), S_OK);
         ASSERT_EQ(Project_AppendEventGroup(p, members, 1), S_OK);
         ++a->groupCount;
         ++b->groupCount;
     }},
    {"RulerOffset",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveProjectPart(p, nullptr, HVUNDOPART_SETTINGS, 0), 0);
         Project_SetRulerOffset(p, 3 * kSecond);
     }},
    {"Tempo",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveProjectPart(p, nullptr, HVUNDOPART_VIDEOSETTINGS, 0), 0);
         Project_SetTempo(p, Project_GetTempo(p) + 17.5);
     }},
    {"AddMarker",
     [](RoundTripProject& t, HVPROJECT* p) {
         ASSERT_GE(UndoSaveMarker(p, nullptr, HVUNDOPART_MARKERLIST), 0);
         t.AddMarkerForTest(9 * kSecond, 0, L"Outro");
     }},
    {"RemoveMarker",
     [](RoundTripProject&, HVPROJECT* p) {
         tHVLIST* list = Project_GetMarkerList(p);
         ASSERT_GE(UndoSaveMarker(p, nullptr, HVUNDOPART_MARKERLIST), 0);
         _hvmarker* marker = MarkerList_Get(list, 0);
         ASSERT_EQ(HvList_DeleteList(list, 0, 1, 0), S_OK);
         Marker_Free(marker);
     }},
    {"MoveMarker",
     [](RoundTripProject&, HVPROJECT* p) {
         _hvmarker* marker = MarkerList_Get(Project_GetMarkerList(p), 1);
         ASSERT_GE(UndoSaveMarker(p, marker, HVUNDOPART_MARKER), 0);
         marker->position += kSecond;
     }},
    {"AddMedia",
     [](RoundTripProject& t, HVPROJECT* p) {
         HVMEDIA* media = t.MakeMediaForTest(L"added.wav", 2);
         ASSERT_GE(UndoSaveMedia(p, HVUNDOPART_MEDIAADDED, media), 0);
     }},
    {"AddMediaUnderPool",
     [](RoundTripProject& t, HVPROJECT* p) {
         ASSERT_GE(UndoSaveMedia(p, HVUNDOPART_MEDIAPOOL, nullptr), 0);
         t.MakeMediaForTest(L"pooled.wav", 2);
     }},
    {"ReorderTracks",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveTrackOrder(p, HVUNDOPART_TRACKORDER), 0);
         tHVLIST* list = Project_GetTrackList(p);
         auto** tracks = reinterpret_cast<HVTRACK**>(list->pItems);
         std::swap(tracks[0], tracks[1]);
         Project_RenumberTracks(p);
     }},
    {"ReplaceTrackList",
     [](RoundTripProject&, HVPROJECT* p) {
         // Media that no track uses any more leave the pool: the pool is saved with the list.
         ASSERT_GE(UndoSaveMedia(p, HVUNDOPART_MEDIAPOOL, nullptr), 0);
         ASSERT_GE(UndoSaveTrackOrder(p, HVUNDOPART_TRACKLIST), 0);
         while (Project_GetTrackCount(p) > 1) ASSERT_EQ(Project_DeleteTrack(p, TrackAt(p, 0), 0), S_OK);
     }},
    {"OutputEnvelopes",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveProjectPart(p, nullptr, HVUNDOPART_OUTPUTENVELOPES, 0), 0);
         tHVENVELOPE_PT point{};
         point.value = 0.6f;
         ASSERT_EQ(HvEnvelopeSet_AddNew(&p->videoBusEnvelopes, 0, 20 * kSecond, 0, 1, 1, 1, 1, &point), S_OK);
     }},
    {"AddEventVideoFx",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* picture = E(p, 2, 0);
         ASSERT_GE(UndoSaveEvent(p, picture, HVUNDOPART_EVENTVIDEOFX, 0), 0);
         AddGain(picture, 0.7);
     }},
    {"RemoveEventVideoFx",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* picture = E(p, 2, 0);
         ASSERT_GE(UndoSaveEvent(p, picture, HVUNDOPART_EVENTVIDEOFX, 0), 0);
         HvVideoFxChain_RemoveAt(*VideoFxSlot(picture), 0);
     },
     [](RoundTripProject&, HVPROJECT* p) {
         AddGain(E(p, 2, 0), 0.7);
         AddGain(E(p, 2, 0), 1.5);
     }},
    {"ReorderEventVideoFx",
     [](RoundTripProject&, HVPROJECT* p) {
         HVEVENT* picture = E(p, 2, 0);
         ASSERT_GE(UndoSaveEvent(p, picture, HVUNDOPART_EVENTVIDEOFX, 0), 0);
         ASSERT_EQ(HvVideoFxChain_Move(*VideoFxSlot(picture), 0, 1), S_OK);
     },
     [](RoundTripProject&, HVPROJECT* p) {
         AddGain(E(p, 2, 0), 0.7);
         AddGain(E(p, 2, 0), 1.5);
     }},
    {"SeveralParts",
     [](RoundTripProject&, HVPROJECT* p) {
         ASSERT_GE(UndoSaveMedia(p, HVUNDOPART_MEDIAPOOL, nullptr), 0);
         ASSERT_GE(UndoSaveProjectPart(p, nullptr, HVUNDOPART_SETTINGS, 0), 0);
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 1), HVUNDOPART_TRACKHEADER, 0), 0);
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 1), HVUNDOPART_TRACKEVENTS, 0), 0);
         ASSERT_GE(UndoSaveTrack(p, TrackAt(p, 0), HVUNDOPART_TRACKREMOVED, 0), 0);
         Project_SetRulerOffset(p, kSecond);
         ASSERT_EQ(Project_SetTrackName(p, TrackAt(p, 1), L"Kept"), S_OK);
         ASSERT_EQ(Project_DeleteEvent(p, E(p, 1, 0), 0), S_OK);
         ASSERT_EQ(Project_DeleteTrack(p, TrackAt(p, 0), 0), S_OK);
     }},
};

class UndoRoundTrip : public RoundTripProject, public testing::WithParamInterface<Edit> {
protected:
    // Runs the edit in a bracket; false when it failed.
    void Commit(int rollBack) {
        ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
        GetParam().run(*this, project);
        // Every edit ends by rebuilding the tracks it marked.
        Project_UpdateLength(project, 0, 0);
        UndoMarkModified(project);
        ASSERT_GE(UndoEnd(project, rollBack), 0);
    }
};

TEST_P(UndoRoundTrip, UndoGivesBackTheProjectAndRedoTheEdit) {
    if (GetParam().prepare) ASSERT_NO_FATAL_FAILURE(GetParam().prepare(*this, project));
    const Bytes before = Snapshot(project);
    ASSERT_NO_FATAL_FAILURE(Commit(0));
    const Bytes after = Snapshot(project);
    ASSERT_NE(before, after) << "the edit changed nothing";
    ASSERT_EQ(log()->undo.recordCount, 1);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(Step(false), S_OK);
        Bytes undone = Snapshot(project);
        EXPECT_TRUE(undone == before) << "undo, round " << round << ": " << FirstDifference(undone, before);
        EXPECT_EQ(log()->undo.recordCount, 0);
        EXPECT_EQ(log()->redo.recordCount, 1);

        ASSERT_EQ(Step(true), S_OK);
        Bytes redone = Snapshot(project);
        EXPECT_TRUE(redone == after) << "redo, round " << round << ": " << FirstDifference(redone, after);
        EXPECT_EQ(log()->undo.recordCount, 1);
        EXPECT_EQ(log()->redo.recordCount, 0);
    }
}

TEST_P(UndoRoundTrip, RollBackGivesBackTheProject) {
    if (GetParam().prepare) ASSERT_NO_FATAL_FAILURE(GetParam().prepare(*this, project));
    const Bytes before = Snapshot(project);
    ASSERT_NO_FATAL_FAILURE(Commit(1));
    Bytes rolledBack = Snapshot(project);
    EXPECT_TRUE(rolledBack == before) << FirstDifference(rolledBack, before);
    EXPECT_EQ(log()->undo.recordCount, 0);
    EXPECT_EQ(log()->redo.recordCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoRoundTrip, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<Edit>& info) {
                             return std::string(info.param.name);
                         });

// Damage done to the last record of the undo file, at the first part's header.
struct UndoDamage {
    const char* name;
    std::function<void(HANDLE file, uint32_t partAt)> apply;
    HRESULT expected;
};

std::ostream& operator<<(std::ostream& os, const UndoDamage& damage) {
    return os << damage.name;
}

void Overwrite(HANDLE file, uint32_t at, uint32_t value) {
    SetFilePointer(file, static_cast<LONG>(at), nullptr, FILE_BEGIN);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, &value, sizeof value, &written, nullptr));
}

const UndoDamage kDamages[] = {
    {"Truncated",
     [](HANDLE file, uint32_t at) {
         SetFilePointer(file, static_cast<LONG>(at + 40), nullptr, FILE_BEGIN);
         ASSERT_TRUE(SetEndOfFile(file));
     },
     HV_E_READ},
    {"UnknownTag", [](HANDLE file, uint32_t at) { Overwrite(file, at, UNDO_TAG('z', 'z', 'z', 'z')); },
     E_UNEXPECTED},
    {"HostileLength", [](HANDLE file, uint32_t at) { Overwrite(file, at + 4, 0x7FFFFFF0u); }, HV_E_READ},
    {"TooShortLength", [](HANDLE file, uint32_t at) { Overwrite(file, at + 4, 3); }, HV_E_READ},
    {"HostileRawSize", [](HANDLE file, uint32_t at) { Overwrite(file, at + 8, 0xFFFFFFF0u); }, E_FAIL},
    {"PartOfAnotherTag", [](HANDLE file, uint32_t at) { Overwrite(file, at, UNDO_TAG('p', 'r', 'j', 'a')); },
     S_OK},
    {"PartCountTooHigh",
     [](HANDLE file, uint32_t at) { Overwrite(file, at - UNDO_RECORD_HEADER_SIZE + 32, 5); }, HV_E_READ},
};

class DamagedUndoRecord : public RoundTripProject, public testing::WithParamInterface<UndoDamage> {};

TEST_P(DamagedUndoRecord, FailsAndLeavesTheProjectAlone) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(1), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_EQ(Project_SetTrackName(project, Track(1), L"Renamed"), S_OK);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    const Bytes after = Snapshot(project);

    UndoLogFile* file = &log()->undo;
    const uint32_t partAt = file->lastRecordStart + UNDO_RECORD_HEADER_SIZE;
    ASSERT_NO_FATAL_FAILURE(GetParam().apply(file->file, partAt));
    HRESULT hr = Step(false);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    if (GetParam().expected != S_OK) {
        EXPECT_EQ(hr, GetParam().expected) << std::hex << hr;
    }
    Bytes now = Snapshot(project);
    EXPECT_TRUE(now == after) << FirstDifference(now, after);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedUndoRecord, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<UndoDamage>& info) {
                             return std::string(info.param.name);
                         });

// A list part whose stored count claims more than any project holds is refused before its list is emptied.
TEST_F(RoundTripProject, AHostileListCountFailsBeforeTheListIsTouched) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(0), HVUNDOPART_TRACKEVENTS, 0), 0);
    ASSERT_EQ(Project_DeleteEvent(project, Event(0, 0), 0), S_OK);
    Project_UpdateLength(project, 0, 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    const Bytes after = Snapshot(project);

    UndoLogFile* file = &log()->undo;
    const uint32_t partAt = file->lastRecordStart + UNDO_RECORD_HEADER_SIZE;
    ASSERT_NO_FATAL_FAILURE(Overwrite(file->file, partAt + offsetof(UndoPartHeader, subIndex), 0x7FFFFFFFu));
    EXPECT_EQ(Step(false), HV_E_READ);
    Bytes now = Snapshot(project);
    EXPECT_TRUE(now == after) << FirstDifference(now, after);
}

TEST_F(RoundTripProject, TheRedoRecordHoldsThePartsInReverseAndMovingItBackRestoresTheirOrder) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    for (int i = 0; i < 3; ++i) ASSERT_GE(UndoSaveTrack(project, Track(i), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_EQ(Project_SetTrackName(project, Track(0), L"A"), S_OK);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);

    auto indexes = [](UndoLogFile* file) {
        UndoPartHeader* parts = nullptr;
        int32_t count = 0;
        std::vector<int32_t> out;
        EXPECT_EQ(UndoLogFile_GetLastRecordParts(file, nullptr, &parts, &count), S_OK);
        for (int32_t i = 0; i < count; ++i) out.push_back(parts[i].index);
        GlobalFree(parts);
        return out;
    };
    ASSERT_EQ(Step(false), S_OK);
    EXPECT_EQ(indexes(&log()->redo), (std::vector<int32_t>{2, 1, 0}));
    ASSERT_EQ(Step(true), S_OK);
    EXPECT_EQ(indexes(&log()->undo), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_STREQ(Track(0)->name, L"A");
}

TEST_F(RoundTripProject, RepeatedEditsOfMergingClassesSeeTheLastStepsParts) {
    int marker = 0;
    ASSERT_GE(UndoBegin(project, 172, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(0), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(2), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_GE(UndoSaveEditContext(project, &marker, 5, 6), 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);

    int32_t op = 0;
    EXPECT_EQ(UndoLog_GetCurrentOpId(log(), &op), S_OK);
    EXPECT_EQ(op, 172);
    struct Query {
        int32_t op;
        bool same;
        int32_t entries;
    };
    const Query queries[] = {{190, false, 3}, {610, false, 3}, {640, false, 0}, {1088, false, 0},
                             {20, false, 0},  {172, true, 3},  {173, true, 0}};
    for (const Query& q : queries) {
        UndoMergeEntry* entries = nullptr;
        int32_t count = -1;
        HRESULT hr = q.same ? UndoLog_GetSameOpRecord(log(), q.op, &entries, &count)
                            : UndoLog_GetMergeableRecord(log(), q.op, &entries, &count);
        EXPECT_EQ(hr, S_OK) << q.op;
        EXPECT_EQ(count, q.entries) << q.op;
        if (count == 3) {
            EXPECT_EQ(entries[1].index, 2);
            EXPECT_EQ(UndoMerge_AnyEntryUnmatched(count, entries), 1);
            for (int i = 0; i < count; ++i) entries[i].matched = 1;
            EXPECT_EQ(UndoMerge_AnyEntryUnmatched(count, entries), 0);
        }
        if (entries) GlobalFree(entries);
    }

    int64_t value = 0;
    int32_t value1 = 0, value2 = 0;
    EXPECT_EQ(UndoLog_GetLastEditContext(log(), &value, &value1, &value2), S_OK);
    EXPECT_EQ(value, reinterpret_cast<intptr_t>(&marker));
    EXPECT_EQ(value1, 5);
    EXPECT_EQ(value2, 6);
    ASSERT_EQ(Step(false), S_OK);
    EXPECT_EQ(UndoLog_GetLastEditContext(log(), &value, &value1, &value2), 1);
}

TEST_F(RoundTripProject, UndoOnAnEmptyLogDoesNothing) {
    const Bytes before = Snapshot(project);
    uint32_t mask = 0xFFFFFFFFu;
    EXPECT_EQ(UndoLog_Undo(log(), &mask), S_OK);
    EXPECT_EQ(mask, 0u);
    int32_t op = -1;
    EXPECT_EQ(UndoLog_GetCurrentOpId(log(), &op), E_FAIL);
    EXPECT_EQ(op, 0);
    EXPECT_EQ(Snapshot(project), before);
}

TEST_F(RoundTripProject, UndoOfACreatedTrackSavesItWholeForRedo) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    HVTRACK* track = AddTrack(2, L"Fresh");
    AddEventForTest(track, 0, kSecond);
    ASSERT_GE(UndoSaveTrack(project, track, HVUNDOPART_TRACKADDED, 0), 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);

    ASSERT_EQ(Step(false), S_OK);
    EXPECT_EQ(Project_GetTrackCount(project), 3);
    UndoPartHeader* parts = nullptr;
    int32_t count = 0;
    uint32_t mask = 0;
    ASSERT_EQ(UndoLogFile_GetLastRecordParts(&log()->redo, &mask, &parts, &count), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(parts[0].tag, UNDO_TAG('t', 'r', 'a', 'k'));
    EXPECT_EQ(parts[0].variant, 1);
    EXPECT_GT(parts[0].chunkSize, 24u);
    EXPECT_EQ(mask & 0x8000u, 0x8000u);
    GlobalFree(parts);

    ASSERT_EQ(Step(true), S_OK);
    ASSERT_EQ(Project_GetTrackCount(project), 4);
    EXPECT_STREQ(Track(3)->name, L"Fresh");
    EXPECT_EQ(Track_GetEventCount(Track(3)), 1);
}

TEST_F(RoundTripProject, ATrackListStepWaitsForTheVideoOutputFirst) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(0), HVUNDOPART_TRACKREMOVED, 0), 0);
    ASSERT_EQ(Project_DeleteTrack(project, Track(0), 0), S_OK);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    const Bytes after = Snapshot(project);

    uint32_t mask = 0;
    EXPECT_EQ(UndoLog_Undo(log(), &mask), UNDO_S_WAIT);
    EXPECT_EQ(log()->undo.flags & UNDOFILE_F_SUSPENDVIDEO, UNDOFILE_F_SUSPENDVIDEO);
    EXPECT_EQ(mask & 0x8006u, 0x8006u);
    EXPECT_EQ(Snapshot(project), after);
    EXPECT_EQ(log()->undo.recordCount, 1);

    log()->undo.flags |= UNDOFILE_F_VIDEOSUSPENDED;
    EXPECT_EQ(UndoLog_Undo(log(), &mask), S_OK);
    EXPECT_EQ(Project_GetTrackCount(project), 3);
    EXPECT_EQ(log()->redo.recordCount, 1);
}

TEST_F(RoundTripProject, ListPartsStoreTheirCountsInTheHeader) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(0), HVUNDOPART_TRACKEVENTS, 0), 0);
    ASSERT_GE(UndoSaveTrackOrder(project, HVUNDOPART_TRACKLIST), 0);
    ASSERT_GE(UndoSaveMarker(project, nullptr, HVUNDOPART_MARKERLIST), 0);
    ASSERT_GE(UndoSaveMedia(project, HVUNDOPART_MEDIAPOOL, nullptr), 0);
    ASSERT_GE(UndoSaveEventGroups(project), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(2), HVUNDOPART_TRACKADDED, 0), 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);

    UndoPartHeader* parts = nullptr;
    int32_t count = 0;
    ASSERT_EQ(UndoLogFile_GetLastRecordParts(&log()->undo, nullptr, &parts, &count), S_OK);
    ASSERT_EQ(count, 6);
    EXPECT_EQ(parts[0].tag, UNDO_TAG('t', 'k', 'l', 's'));
    EXPECT_EQ(parts[0].index, 0);
    EXPECT_EQ(parts[0].subIndex, 3); // events of the track
    EXPECT_EQ(parts[1].tag, UNDO_TAG('t', 'k', 'l', 'i'));
    EXPECT_EQ(parts[1].index, 3); // tracks
    EXPECT_EQ(parts[2].index, 2); // markers
    EXPECT_EQ(parts[3].tag, UNDO_TAG('m', 'e', 'd', 'p'));
    EXPECT_EQ(parts[3].index, 3); // media
    EXPECT_EQ(parts[4].tag, UNDO_TAG('e', 'g', 'l', 's'));
    EXPECT_EQ(parts[4].index, 0); // groups
    EXPECT_EQ(parts[5].tag, UNDO_TAG('t', 'r', 'a', 'k'));
    EXPECT_EQ(parts[5].variant, 2);
    EXPECT_EQ(parts[5].chunkSize, 24u); // a created track needs no payload to be undone
    GlobalFree(parts);
}

TEST_F(RoundTripProject, UndoingToTheSavedStateLeavesNoUnsavedChange) {
    ASSERT_EQ(Project_AddChanges(project, 0), S_OK);
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveProjectPart(project, nullptr, HVUNDOPART_SETTINGS, 0), 0);
    Project_SetRulerOffset(project, kSecond);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    EXPECT_EQ(log()->unsavedChanges, 1);
    ASSERT_EQ(Step(false), S_OK);
    EXPECT_EQ(log()->unsavedChanges, 0);
    ASSERT_EQ(Step(true), S_OK);
    EXPECT_EQ(log()->unsavedChanges, 1);
}


// Parts whose objects this build does not have are not offered: their savers answer E_NOTIMPL and neither the
// open step nor the history suffers; the chain-context part is saved and undone like any other.
TEST_F(RoundTripProject, PartsWithoutObjectsAreNotOfferedAndKeepTheHistory) {
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, Track(1), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_EQ(Project_SetTrackName(project, Track(1), L"First"), S_OK);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    ASSERT_EQ(log()->undo.recordCount, 1);

    ASSERT_GE(UndoBegin(project, 8, nullptr), 0);
    struct Refused {
        const char* what;
        std::function<int()> save;
    } refused[] = {
        {"tsel", [&] { return UndoSaveTimeSelection(project); }},
        {"ased", [&] { return UndoSaveTimelineFocus(project); }},
        {"tkfx", [&] { return UndoSaveTrackFx(project, Track(0), 0, HVUNDOPART_TRACKFX); }},
        {"eafx", [&] { return UndoSaveEventFx(project, Event(0, 0), 0, HVUNDOPART_EVENTAUDIOFX); }},
        {"mxf ", [&] { return UndoSaveBusFx(project, 3, 1, 0, HVUNDOPART_BUSFX); }},
        {"mxfl", [&] { return UndoSaveBusFx(project, 3, 1, 0, HVUNDOPART_BUSFXLIST); }},
        {"mxbe", [&] { return UndoSaveBus(project, 3, 1, HVUNDOPART_BUSENVELOPES); }},
        {"vpls", [&] { return UndoSavePrerenderedRanges(project, nullptr, HVUNDOPART_PRERENDERLIST); }},
        {"vprv", [&] { return UndoSavePrerenderedRanges(project, nullptr, HVUNDOPART_PRERENDER); }},
    };
    for (const Refused& r : refused) {
        EXPECT_EQ(r.save(), E_NOTIMPL) << r.what;
        EXPECT_EQ(log()->undo.recordCount, 1) << r.what << ": the history stays";
        EXPECT_TRUE(log()->undo.recordOpen) << r.what << ": the step stays open";
        EXPECT_EQ(log()->undo.current.partCount, 0) << r.what;
    }
    // An unknown tag handed to the store is refused before anything is written.
    UndoPartHeader unknown{};
    unknown.tag = UNDO_TAG('z', 'z', 'z', 'z');
    EXPECT_EQ(UndoLog_AddPart(log(), &unknown), E_UNEXPECTED);
    EXPECT_EQ(log()->undo.current.partCount, 0);
    // The chain context part has its row: header only, change bit 0x400.
    EXPECT_EQ(UndoSaveChainPart(project, nullptr, 3, HVUNDOPART_NODEADDED), S_OK);
    ASSERT_GE(UndoSaveTrack(project, Track(1), HVUNDOPART_TRACKHEADER, 0), 0);
    ASSERT_EQ(Project_SetTrackName(project, Track(1), L"Second"), S_OK);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    ASSERT_EQ(log()->undo.recordCount, 2);

    uint32_t mask = 0;
    UndoPartHeader* parts = nullptr;
    int32_t count = 0;
    ASSERT_EQ(UndoLogFile_GetLastRecordParts(&log()->undo, &mask, &parts, &count), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(parts[0].tag, UNDO_TAG('m', 'x', 'f', 'c'));
    EXPECT_EQ(parts[0].variant, 2);
    EXPECT_EQ(parts[0].index, 3);
    EXPECT_EQ(parts[0].chunkSize, 24u);
    EXPECT_EQ(mask & 0x400u, 0x400u);
    GlobalFree(parts);
    ASSERT_EQ(Step(false), S_OK);
    EXPECT_STREQ(Track(1)->name, L"First");
    ASSERT_EQ(Step(false), S_OK);
    EXPECT_EQ(log()->undo.recordCount, 0);
    EXPECT_EQ(log()->redo.recordCount, 2);
}

// An event restored by undo that carries the recorder's mark: after the recording it gets the recorded
// length and its take the file's name; the user's selection and lock are not the recorder's.
TEST_F(RoundTripProject, ARestoredRecordingEventTakesTheRecordedLengthOnlyWhenMarkedAsRecording) {
    wchar_t recordingName[64] = {};
    ASSERT_GT(Project_LoadString(IDS_RECORDING_TAKE_NAME, recordingName, 64), 0);
    struct Case {
        const char* name;
        uint32_t flags;
        const wchar_t* takeName; // null: none
        bool transportRecording;
        bool fixedUp;
    } cases[] = {
        {"marked, recording take name", HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED, recordingName, false, true},
        {"marked, unnamed take", HVEVENT_F_RECORDING, nullptr, false, true},
        {"marked and selected and locked", HVEVENT_F_RECORDING | HVEVENT_F_SELECTED | HVEVENT_F_LOCK, nullptr,
         false, true},
        {"selected only", HVEVENT_F_SELECTED, nullptr, false, false},
        {"locked only", HVEVENT_F_LOCK, recordingName, false, false},
        {"marked, the user's take name", HVEVENT_F_RECORDING, L"Vocal take", false, false},
        {"marked while the transport records", HVEVENT_F_RECORDING, nullptr, true, false},
    };
    for (const Case& c : cases) {
        HVEVENT* event = Event(0, 1);
        ASSERT_NE(event, nullptr);
        event->playbackRate = 2.0;
        event->length = 3 * kSecond;
        event->flags = (event->flags & ~(HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED | HVEVENT_F_SELECTED |
                                         HVEVENT_F_LOCK)) |
                       c.flags;
        ASSERT_EQ(Take_SetName(Event_GetTake(event, -1), c.takeName), S_OK);
        // A plain "tkev" step: saved, then an edit, then undone.
        ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
        ASSERT_GE(UndoSaveEvent(project, event, HVUNDOPART_EVENT, 1), 0);
        event->changeCount++;
        UndoMarkModified(project);
        ASSERT_GE(UndoEnd(project, 0), 0);
        HvTransport_SetStatus(c.transportRecording ? HVTRANSPORT_S_RECORDING : 0);
        ASSERT_EQ(Step(false), S_OK) << c.name;
        HvTransport_SetStatus(0);
        HVEVENT* restored = Event(0, 1);
        ASSERT_NE(restored, nullptr) << c.name;
        HVTAKE* take = Event_GetTake(restored, -1);
        ASSERT_NE(take, nullptr) << c.name;
        const uint32_t user = c.flags & (HVEVENT_F_SELECTED | HVEVENT_F_LOCK);
        if (c.fixedUp) {
            EXPECT_EQ(restored->length, 30 * kSecond) << c.name << ": 60 s of media at rate 2";
            EXPECT_STREQ(take->name, audioMedia->path) << c.name;
            EXPECT_EQ(restored->flags & (HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED), 0u) << c.name;
        } else {
            EXPECT_EQ(restored->length, 3 * kSecond) << c.name;
            EXPECT_EQ(restored->flags & (HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED),
                      c.flags & (HVEVENT_F_RECORDING | HVEVENT_F_OPENENDED))
                << c.name;
        }
        EXPECT_EQ(restored->flags & (HVEVENT_F_SELECTED | HVEVENT_F_LOCK), user) << c.name;
        ASSERT_EQ(UndoLog_ClearHistory(log()), S_OK);
    }
}

} // namespace
