#include "../../qvfxengine/tests/qvfxtest_discovery.h"

#include "plugins/videofxattach.h"
#include "qvfxengine/videofxchain.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/currentproject.h"
#include "project/editundo.h"
#include "project/event.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/project.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "shell/services/appupdate.h"
#include "video2/render/videoplugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace videofxattach_test {

using qvfxtest::Discovery;
using qvfxtest::Scratch;

constexpr int64_t kSecond = 10000000;

// What the operations asked of the undo log, in order.
std::vector<std::string> g_undo;
int g_beginResult = 0;

int RecordBegin(HVPROJECT*, uint32_t op, const wchar_t*) {
    g_undo.push_back("begin " + std::to_string(op));
    return g_beginResult;
}
int RecordEnd(HVPROJECT*, int rollBack) {
    g_undo.push_back("end " + std::to_string(rollBack));
    return 0;
}
void RecordMark(HVPROJECT*) {
    g_undo.push_back("mark");
}
int RecordEvent(HVPROJECT*, HVEVENT*, int part, int) {
    g_undo.push_back("event " + std::to_string(part));
    return 0;
}
int RecordTrack(HVPROJECT*, HVTRACK*, int part, int) {
    g_undo.push_back("track " + std::to_string(part));
    return 0;
}
int RecordProjectPart(HVPROJECT*, HVTRACK* track, int part, int) {
    g_undo.push_back((track ? "track part " : "project ") + std::to_string(part));
    return 0;
}

std::vector<std::pair<HVEVENT*, int64_t>> g_transitions;
std::vector<int> g_windows; // owner kind, then the count before
std::vector<int> g_surfaces;

HRESULT RecordTransition(HVEVENT* event, CVideoPluginDescriptor*, int64_t time) {
    g_transitions.push_back({event, time});
    return S_OK;
}
void RecordWindow(const VideoFxChainTarget* target, const RECT*) {
    g_windows.push_back(target->ownerKind);
    g_windows.push_back(target->countBefore);
}
void RecordSurfaces(int type, uint32_t flag, uint32_t subType) {
    g_surfaces.insert(g_surfaces.end(), {type, static_cast<int>(flag), static_cast<int>(subType)});
}

// A project with a video and an audio track over the test plug-ins, registered as start-up registers them,
// with the undo log, windows, surfaces and transitions recorded.
class VideoFxAttach : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"TestGain", L"TestColour", L"TestWipe"}) scratch_.AddBundle(scratch_ / L"p", name);
        discovery_ = std::make_unique<Discovery>(scratch_ / L"data");
        ASSERT_TRUE(SUCCEEDED(discovery_->Run(scratch_ / L"x" / L"crale.exe", (scratch_ / L"p").wstring())));
        HvVideoFx_InstallServices();
        HvApp_SetUIThreadId(GetCurrentThreadId());
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        ASSERT_EQ(Project_InsertTrack(&video, project, 3, -1, nullptr, 0), S_OK);
        ASSERT_EQ(Project_InsertTrack(&audio, project, 2, -1, nullptr, 0), S_OK);
        EditUndoHooks undo = {RecordBegin, RecordEnd, RecordMark, nullptr, nullptr, RecordEvent, RecordTrack,
                              RecordProjectPart};
        EditUndo_SetHooks(&undo);
        VideoFxAttachHooks hooks = {RecordWindow, RecordSurfaces, RecordTransition, nullptr, nullptr};
        VideoFxAttach_SetHooks(&hooks);
        g_undo.clear();
        g_transitions.clear();
        g_windows.clear();
        g_surfaces.clear();
        g_beginResult = 0;
        Quiet();
    }
    void TearDown() override {
        VideoFxAttach_SetHooks(nullptr);
        EditUndo_SetHooks(nullptr);
        App_SetCurrentProject(nullptr);
        if (project) Project_Close(project, 0, 1);
        HvVideoFx_UninstallServices();
        discovery_.reset();
    }
    void Quiet() {
        for (int i = 0; i < 4; ++i) __atomic_store_n(HvApp_GetUpdateWord(i), 0u, __ATOMIC_RELAXED);
    }
    uint32_t ProjectWord() const { return __atomic_load_n(HvApp_GetUpdateWord(HVUPDATE_PROJECT), __ATOMIC_RELAXED); }

    HVEVENT* AddEvent(HVTRACK* track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
        return event;
    }
    CVideoPluginDescriptor* Find(const wchar_t* id, int kind) {
        return HvVideoPlugin_FindByClassId(HvVideoPluginRegistry_Get(), id, kind, 0);
    }
    CVideoPluginDescriptor* Gain() { return Find(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER); }
    CVideoPluginDescriptor* Colour() { return Find(L"{Qvfx:org.crale.test.colour}", VIDEOPLUGIN_KIND_GENERATOR); }
    CVideoPluginDescriptor* Wipe() { return Find(L"{Qvfx:org.crale.test.wipe}", VIDEOPLUGIN_KIND_TRANSITION); }

    // A dragged list of the descriptors; null descriptors stand for entries without an item.
    struct List {
        std::vector<VideoFxDragItem> items;
        std::vector<VideoFxDragItem*> pointers;
        VideoFxDragList list{};
    };
    static void Make(List& l, const std::vector<CVideoPluginDescriptor*>& descriptors, uint32_t flags = VIDEOFXITEM_VIDEO) {
        l.items.clear();
        l.pointers.clear();
        for (CVideoPluginDescriptor* d : descriptors) l.items.push_back(VideoFxDragItem{flags, d, -1, GUID{}, {}});
        for (size_t i = 0; i < descriptors.size(); ++i) l.pointers.push_back(descriptors[i] ? &l.items[i] : nullptr);
        l.list = {static_cast<int>(l.pointers.size()), l.pointers.data()};
    }
    static int Count(int kind, void* owner) { return HvVideoFxChain_Count(HvVideoFxOwner_GetChain(kind, owner)); }
    static CVideoPluginInstance* At(int kind, void* owner, int i) {
        return HvVideoFxChain_At(HvVideoFxOwner_GetChain(kind, owner), i);
    }
    static std::wstring NameAt(int kind, void* owner, int i) {
        wchar_t name[100] = L"";
        if (CVideoPluginInstance* fx = At(kind, owner, i)) fx->GetDisplayName(name, 100);
        return name;
    }

    Scratch scratch_;
    std::unique_ptr<Discovery> discovery_;
    HVPROJECT* project = nullptr;
    HVTRACK* video = nullptr;
    HVTRACK* audio = nullptr;
};

using Strings = std::vector<std::string>;

// A list dropped on an event: the chain is filled up to 32 (10 there, 40 dropped: the first 22 are taken), in
// list order, bound to the event with its length; folders and entries without an item are passed over; one
// undo step saves the event's FX part.
TEST_F(VideoFxAttach, ADroppedListFillsAnEventsChainUpToItsLimitInOneStep) {
    HVEVENT* event = AddEvent(video, kSecond, 4 * kSecond);
    ASSERT_TRUE(event && Gain() && Colour());
    List ten;
    Make(ten, std::vector<CVideoPluginDescriptor*>(10, Gain()));
    ASSERT_EQ(VideoEventFx_AddDroppedPlugins(event, false, &ten.list, kSecond, true, -100, false), S_OK);
    ASSERT_EQ(Count(HVFXOWNER_EVENT, event), 10);
    g_undo.clear();
    Quiet();
    const int counter = event->changeCount;

    std::vector<CVideoPluginDescriptor*> forty(40, Gain());
    forty[0] = Colour();
    forty[1] = nullptr;
    List dropped;
    Make(dropped, forty);
    List folder;
    Make(folder, {Gain()}, VIDEOFXITEM_VIDEO | VIDEOFXITEM_FOLDER);
    dropped.pointers[2] = folder.pointers[0];
    ASSERT_EQ(VideoEventFx_AddDroppedPlugins(event, true, &dropped.list, kSecond, true, 0, false), S_OK);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, event), 32);
    // Position 0 onwards: the generator first, then the gains, ahead of the ten already there.
    CVideoPluginInstance* first = At(HVFXOWNER_EVENT, event, 0);
    EXPECT_EQ(NameAt(HVFXOWNER_EVENT, event, 0), L"Test Colour");
    EXPECT_EQ(NameAt(HVFXOWNER_EVENT, event, 1), L"Test Gain");
    EXPECT_EQ(first->owner.owner, event);
    EXPECT_EQ(first->owner.ownerKind, HVFXOWNER_EVENT);
    EXPECT_EQ(event->changeCount - counter, 22) << "one bump per added plug-in";
    EXPECT_EQ(g_undo, (Strings{"begin 1123", "event 57", "mark", "end 0"}));
    EXPECT_EQ(ProjectWord() & 0x10008u, 0x10008u) << "dirty 8 and update 0x10000";
    EXPECT_EQ(g_windows, (std::vector<int>{HVFXOWNER_EVENT, 10}));

    // A full chain takes nothing more and the single addition is refused without a change.
    g_undo.clear();
    EXPECT_EQ(VideoEventFx_AddPluginAt(event, Gain(), kSecond, -1, -1, false), S_OK);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, event), 32);
    EXPECT_EQ(g_undo, (Strings{"begin 1123", "event 57", "end 0"}));
}

// Two transitions and a filter dropped on an event: the first transition goes to the edge at the drop time, the
// second is passed over and the filter joins the chain; an audio event takes nothing and opens no step.
TEST_F(VideoFxAttach, AnEventTakesOneTransitionOfAListAndAudioEventsTakeNothing) {
    HVEVENT* event = AddEvent(video, 0, 4 * kSecond);
    HVEVENT* sound = AddEvent(audio, 0, 4 * kSecond);
    ASSERT_TRUE(event && sound && Wipe());
    List list;
    Make(list, {Wipe(), Wipe(), Gain()});
    EXPECT_EQ(VideoEventFx_AddDroppedPlugins(event, false, &list.list, 3 * kSecond, true, -100, false), S_OK);
    ASSERT_EQ(g_transitions.size(), 1u);
    EXPECT_EQ(g_transitions[0].first, event);
    EXPECT_EQ(g_transitions[0].second, 3 * kSecond);
    ASSERT_EQ(Count(HVFXOWNER_EVENT, event), 1);
    EXPECT_EQ(NameAt(HVFXOWNER_EVENT, event, 0), L"Test Gain");
    EXPECT_TRUE(g_windows.empty()) << "no window was asked for";

    g_undo.clear();
    EXPECT_EQ(VideoEventFx_AddDroppedPlugins(sound, true, &list.list, 0, true, -100, false), S_FALSE);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, sound), 0);
    EXPECT_TRUE(g_undo.empty());
}

// pinFirst pins the new instance to the front: a later plain addition goes behind it.
TEST_F(VideoFxAttach, AnInstanceAddedPinnedFirstStaysInFront) {
    HVEVENT* event = AddEvent(video, 0, 4 * kSecond);
    ASSERT_EQ(VideoEventFx_AddPluginAt(event, Colour(), 0, -1, -1, true), S_OK);
    ASSERT_EQ(VideoEventFx_AddPluginAt(event, Gain(), 0, 0, -1, false), S_OK);
    EXPECT_EQ(NameAt(HVFXOWNER_EVENT, event, 0), L"Test Colour");
    EXPECT_TRUE(At(HVFXOWNER_EVENT, event, 0)->IsPinFront());
    EXPECT_FALSE(At(HVFXOWNER_EVENT, event, 1)->IsPinFront());
}

// A track's FX window takes filters, one undo step each, pinned last when asked, bound with no length limit;
// the compositor windows take no filters; the surfaces hear of each addition.
TEST_F(VideoFxAttach, ATrackTakesFiltersOneStepEachAndItsCompositorWindowsTakeNone) {
    List list;
    Make(list, {Gain(), Colour()});
    const int counter = video->changeCount;
    ASSERT_EQ(VideoTrack_AddDroppedPlugins(video, &list.list, 0, true, HVFXOWNER_TRACK, -1, true), S_OK);
    ASSERT_EQ(Count(HVFXOWNER_TRACK, video), 2);
    EXPECT_TRUE(At(HVFXOWNER_TRACK, video, 0)->IsPinBack());
    EXPECT_EQ(At(HVFXOWNER_TRACK, video, 1)->owner.owner, video);
    EXPECT_EQ(video->changeCount - counter, 2);
    EXPECT_EQ(g_undo, (Strings{"begin 1123", "track 21", "mark", "end 0", "begin 1123", "track 21", "mark", "end 0"}));
    EXPECT_EQ(g_surfaces, (std::vector<int>{5, 0x20000, 8, 5, 0x20000, 8}));
    EXPECT_EQ(g_windows, (std::vector<int>{HVFXOWNER_TRACK, 0}));
    EXPECT_EQ(ProjectWord() & 0x810000u, 0x810000u);

    g_undo.clear();
    for (int kind : {HVFXOWNER_COMPOSITOR, HVFXOWNER_PARENTCOMPOSITOR, HVFXOWNER_TRACKMASK}) {
        EXPECT_EQ(VideoTrack_AddDroppedPlugins(video, &list.list, 0, true, kind, -1, false), S_FALSE) << kind;
        EXPECT_EQ(Count(kind, video), 0) << kind;
    }
    EXPECT_TRUE(g_undo.empty());
    EXPECT_EQ(VideoTrack_AddDroppedPlugins(audio, &list.list, 0, true, HVFXOWNER_TRACK, -1, false), S_FALSE);
}

// A transition dropped on a track goes to the event under the time, and nothing after it in the list is added.
TEST_F(VideoFxAttach, ATransitionDroppedOnATrackGoesToTheEventUnderTheTimeAndEndsTheList) {
    AddEvent(video, 0, kSecond);
    HVEVENT* second = AddEvent(video, 2 * kSecond, kSecond);
    List list;
    Make(list, {Wipe(), Gain()});
    EXPECT_EQ(VideoTrack_AddDroppedPlugins(video, &list.list, 2 * kSecond + 1, true, HVFXOWNER_TRACK, -1, false), S_OK);
    ASSERT_EQ(g_transitions.size(), 1u);
    EXPECT_EQ(g_transitions[0].first, second);
    EXPECT_EQ(Count(HVFXOWNER_TRACK, video), 0);
}

// The output chain: appended or inserted at the position, one step saving project part 28.
TEST_F(VideoFxAttach, TheOutputChainTakesEveryKindAtThePositionInOneStep) {
    List list;
    Make(list, {Gain()});
    ASSERT_EQ(VideoOutputFx_AddDroppedPlugins(&list.list, -1, nullptr), S_OK);
    Make(list, {Colour(), Wipe()});
    g_undo.clear();
    g_surfaces.clear();
    ASSERT_EQ(VideoOutputFx_AddDroppedPlugins(&list.list, 0, nullptr), S_OK);
    ASSERT_EQ(Count(HVFXOWNER_VIDEOOUTPUT, project), 3);
    EXPECT_EQ(NameAt(HVFXOWNER_VIDEOOUTPUT, project, 0), L"Test Colour");
    EXPECT_EQ(NameAt(HVFXOWNER_VIDEOOUTPUT, project, 1), L"Test Wipe");
    EXPECT_EQ(NameAt(HVFXOWNER_VIDEOOUTPUT, project, 2), L"Test Gain");
    EXPECT_EQ(At(HVFXOWNER_VIDEOOUTPUT, project, 0)->owner.owner, project);
    EXPECT_EQ(g_undo, (Strings{"begin 1123", "project 28", "mark", "end 0"}));
    EXPECT_EQ(g_surfaces, (std::vector<int>{4, 0x200000, 128}));
}

// A control surface adds to a chain of 30 (it then holds 31) and is refused at 31, with no step opened.
TEST_F(VideoFxAttach, AControlSurfaceStopsAddingAt31PlugIns) {
    List thirty;
    Make(thirty, std::vector<CVideoPluginDescriptor*>(30, Gain()));
    ASSERT_EQ(VideoOutputFx_AddDroppedPlugins(&thirty.list, -1, nullptr), S_OK);
    ASSERT_EQ(VideoTrack_AddDroppedPlugins(video, &thirty.list, 0, true, HVFXOWNER_TRACK, -1, false), S_OK);
    ASSERT_EQ(Count(HVFXOWNER_TRACK, video), 30);
    EXPECT_EQ(VideoTrackFx_AddPlugin(video, Colour()), S_OK);
    EXPECT_EQ(VideoOutputFx_AddPlugin(Colour()), S_OK);
    EXPECT_EQ(NameAt(HVFXOWNER_TRACK, video, 30), L"Test Colour") << "appended";
    g_undo.clear();
    EXPECT_EQ(VideoTrackFx_AddPlugin(video, Colour()), S_OK);
    EXPECT_EQ(VideoOutputFx_AddPlugin(Colour()), S_OK);
    EXPECT_EQ(Count(HVFXOWNER_TRACK, video), 31);
    EXPECT_EQ(Count(HVFXOWNER_VIDEOOUTPUT, project), 31);
    EXPECT_TRUE(g_undo.empty());
    EXPECT_EQ(VideoTrackFx_AddPlugin(audio, Colour()), E_INVALIDARG);
}

// A failed undo begin is returned before any change, and the begin still gets its end.
TEST_F(VideoFxAttach, AFailedUndoBeginChangesNothing) {
    HVEVENT* event = AddEvent(video, 0, kSecond);
    List list;
    Make(list, {Gain()});
    g_beginResult = E_OUTOFMEMORY;
    EXPECT_EQ(VideoEventFx_AddDroppedPlugins(event, true, &list.list, 0, true, -100, false), E_OUTOFMEMORY);
    EXPECT_EQ(VideoTrack_AddDroppedPlugins(video, &list.list, 0, true, HVFXOWNER_TRACK, -1, false), E_OUTOFMEMORY);
    EXPECT_EQ(VideoOutputFx_AddDroppedPlugins(&list.list, -1, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, event), 0);
    EXPECT_EQ(Count(HVFXOWNER_TRACK, video), 0);
    EXPECT_EQ(Count(HVFXOWNER_VIDEOOUTPUT, project), 0);
    EXPECT_EQ(g_undo, (Strings{"begin 1123", "end 1", "begin 1123", "end 1", "begin 1123", "end 1"}));
    EXPECT_TRUE(g_windows.empty());
}

// Every selected video event but the one skipped gets the list, appended; unselected events keep their chains.
TEST_F(VideoFxAttach, TheSelectionTakesTheListOnEveryOtherSelectedVideoEvent) {
    HVEVENT* a = AddEvent(video, 0, kSecond);
    HVEVENT* b = AddEvent(video, 2 * kSecond, kSecond);
    HVEVENT* c = AddEvent(video, 4 * kSecond, kSecond);
    HVEVENT* sound = AddEvent(audio, 0, kSecond);
    for (HVEVENT* e : {a, b, sound}) e->flags |= HVEVENT_F_SELECTED;
    List list;
    Make(list, {Gain()});
    ASSERT_EQ(VideoEventFx_AddDroppedPluginsToSelection(&list.list, a, true), S_OK);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, a), 0);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, b), 1);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, c), 0);
    EXPECT_EQ(Count(HVFXOWNER_EVENT, sound), 0);
    EXPECT_EQ(At(HVFXOWNER_EVENT, b, 0)->owner.owner, b);
}

} // namespace videofxattach_test
