#include "project/events.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_lists.h"
#include "project/persist/track_lists.h"
#include "project/persist/typed_chunk.h"
#include "project/event.h"
#include "project/track.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"

#include "test_support.h"

#include "hvcore/hvlist.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvriff.h"

#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ptest;
using namespace projectfile;

constexpr int64_t kTrackListSecond = 10000000;

class TrackLists : public testing::Test {
protected:
    Bytes SaveOf(FakeProject& project) {
        ScratchFile file(L"tracks.crp");
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        EXPECT_EQ(ProjectFile_Write(file.handle(), stream, project.handle(), 0, task.handle()), S_OK);
        stream->Release();
        return file.Contents();
    }
    HRESULT Open(const Bytes& bytes, FakeProject& project, int* dropped = nullptr) {
        ScratchFile file(L"open.crp");
        file.Store(bytes);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        HRESULT hr = ProjectFile_Read(file.handle(), stream, project.handle(), 0, task.handle(), L"C:\\t.crp",
                                      dropped, nullptr, FALSE);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

TEST_F(TrackLists, TracksEventsAndTakesRoundTrip) {
    FakeProject saved;
    saved.SetPath(L"C:\\t.crp");
    HVPROJECT* p = saved.handle();
    for (int t = 0; t < 6; ++t) {
        HVTRACK* track = nullptr;
        ASSERT_EQ(Project_InsertTrack(&track, p, t % 3 == 2 ? 3 : 2, -1,
                                      (L"Track " + std::to_wstring(t)).c_str(), 0),
                  S_OK);
        if (t == 4) continue; // a track without events
        for (int e = 0; e < 20; ++e) {
            HVEVENT* event = nullptr;
            ASSERT_EQ(Project_AddEventToTrack(&event, p, track, int64_t(e) * 3 * kTrackListSecond, 2 * kTrackListSecond), S_OK);
            Event_SetName(p, track, event, (L"ev" + std::to_wstring(e)).c_str());
        }
    }
    Bytes first = SaveOf(saved);

    FakeProject opened;
    ASSERT_EQ(Open(first, opened), S_OK);
    HVPROJECT* q = opened.handle();
    ASSERT_EQ(Project_GetTrackCount(q), 6);
    for (int t = 0; t < 6; ++t) {
        HVTRACK* a = Project_GetTrack(p, t);
        HVTRACK* b = Project_GetTrack(q, t);
        EXPECT_EQ(a->mediaType, b->mediaType) << t;
        ASSERT_EQ(Track_GetEventCount(b), Track_GetEventCount(a)) << t;
        for (int e = 0; e < Track_GetEventCount(a); ++e) {
            EXPECT_EQ(Track_GetEvent(b, e)->start, Track_GetEvent(a, e)->start);
            EXPECT_EQ(Track_GetEvent(b, e)->length, Track_GetEvent(a, e)->length);
        }
    }
    opened.SetPath(L"C:\\t.crp");
    EXPECT_EQ(SaveOf(opened), first) << "saved again, the file is the same";
}

TEST_F(TrackLists, EventGroupsRoundTripWithTheirMembers) {
    FakeProject saved;
    saved.SetPath(L"C:\\t.crp");
    HVPROJECT* p = saved.handle();
    HVTRACK* a = nullptr;
    HVTRACK* b = nullptr;
    ASSERT_EQ(Project_InsertTrack(&a, p, 2, -1, nullptr, 0), S_OK);
    ASSERT_EQ(Project_InsertTrack(&b, p, 3, -1, nullptr, 0), S_OK);
    std::vector<int64_t> ids;
    for (int e = 0; e < 4; ++e) {
        HVEVENT* event = nullptr;
        ASSERT_EQ(Project_AddEventToTrack(&event, p, e % 2 ? b : a, e * kTrackListSecond, kTrackListSecond), S_OK);
        ids.push_back(event->id);
    }
    for (int g = 0; g < 2; ++g) {
        auto* members = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        ASSERT_EQ(HvList_CreateExZ(members, 8, 4, 4, 0x40000000, nullptr, 0, nullptr), S_OK);
        HvList_InsertList(members, -1, &ids[2 * g], 2);
        ASSERT_EQ(Project_AppendEventGroup(p, members, 0x10u + g), S_OK);
    }
    Bytes bytes = SaveOf(saved);

    FakeProject opened;
    ASSERT_EQ(Open(bytes, opened), S_OK);
    tHVLIST* groups = opened.handle()->eventGroups;
    ASSERT_EQ(groups->nItems, 2);
    for (int g = 0; g < 2; ++g) {
        const auto* group =
            reinterpret_cast<const HVEVENTGROUP*>(groups->pItems + size_t(g) * groups->cbItem);
        EXPECT_EQ(group->groupFlags, 0x10u + g);
        ASSERT_TRUE(group->members);
        ASSERT_EQ(group->members->nItems, 2);
        const auto* read = reinterpret_cast<const int64_t*>(group->members->pItems);
        EXPECT_EQ(read[0], ids[2 * g]);
        EXPECT_EQ(read[1], ids[2 * g + 1]);
        EXPECT_NE(Project_FindEventById(opened.handle(), read[0]), nullptr);
    }
}

TEST_F(TrackLists, ATrackWithoutEventsWritesNoEventList) {
    FakeProject project;
    HVTRACK* track = nullptr;
    ASSERT_EQ(Project_InsertTrack(&track, project.handle(), 2, -1, nullptr, 0), S_OK);
    ScratchFile file(L"one.crp");
    IHvFileStream* stream = new IHvFileStream(file.handle());
    ASSERT_EQ(ProjectFile_WriteTrack(file.handle(), stream, track, 0, nullptr), S_OK);
    Bytes b = file.Contents();
    std::vector<GUID> members;
    for (size_t at = 40; at + 24 <= b.size();) {
        GUID id;
        std::memcpy(&id, b.data() + at, 16);
        if (IsEqualGUID(id, HVRIFF64_ID_LIST)) std::memcpy(&id, b.data() + at + 24, 16);
        members.push_back(id);
        at += (Get64(b, at + 16) + 7) & ~uint64_t{7};
    }
    ASSERT_GE(members.size(), 2u);
    EXPECT_TRUE(IsEqualGUID(members[0], kTrackHeaderChunk));
    for (size_t i = 1; i < members.size(); ++i) EXPECT_FALSE(IsEqualGUID(members[i], kTrackEventsList));
    stream->Release();
}

TEST_F(TrackLists, DamagedTrackListsFailCleanly) {
    FakeProject saved;
    saved.SetPath(L"C:\\t.crp");
    HVTRACK* track = nullptr;
    Project_InsertTrack(&track, saved.handle(), 2, -1, nullptr, 0);
    for (int e = 0; e < 3; ++e) {
        HVEVENT* event = nullptr;
        Project_AddEventToTrack(&event, saved.handle(), track, e * kTrackListSecond, kTrackListSecond / 2);
    }
    Bytes good = SaveOf(saved);
    // A file cut anywhere after its header is refused, unless the cut takes only the last chunk's alignment.
    size_t padding = 0;
    while (padding < 7 && good[good.size() - 1 - padding] == 0) ++padding;
    for (size_t cut = 40; cut < good.size() - padding; cut += 5) {
        FakeProject opened;
        EXPECT_TRUE(FAILED(Open(Bytes(good.begin(), good.begin() + cut), opened))) << "cut at " << cut;
    }
    // Every chunk's size set to an extreme is refused, wherever the chunk sits in the tree.
    std::vector<size_t> sizeFields;
    std::function<void(size_t, size_t)> walk = [&](size_t at, size_t end) {
        while (at + 24 <= end) {
            GUID id;
            std::memcpy(&id, good.data() + at, 16);
            const uint64_t size = Get64(good, at + 16);
            if (size < 24 || at + size > end) return;
            sizeFields.push_back(at + 16);
            if (IsEqualGUID(id, HVRIFF64_ID_LIST)) walk(at + 40, at + size);
            at += (size + 7) & ~uint64_t{7};
        }
    };
    walk(40, good.size());
    ASSERT_GE(sizeFields.size(), 6u) << "the walk reached the track and its events";
    for (size_t field : sizeFields)
        for (uint64_t extreme : {uint64_t{0xFFFFFFF0u}, ~uint64_t{0} - 7, uint64_t{1}}) {
            Bytes b = good;
            std::memcpy(b.data() + field, &extreme, 8);
            FakeProject opened;
            EXPECT_TRUE(FAILED(Open(b, opened))) << "size at " << field << " set to " << extreme;
        }
    // Flipped words elsewhere either open or fail; what opens saves again.
    std::mt19937 random(99);
    for (int round = 0; round < 150; ++round) {
        Bytes b = good;
        size_t at = 40 + random() % (b.size() - 44);
        uint32_t v = round % 2 ? 0xFFFFFFF0u : static_cast<uint32_t>(random());
        std::memcpy(b.data() + at, &v, 4);
        FakeProject opened;
        opened.SetPath(L"C:\\t.crp");
        if (Open(b, opened) == S_OK) EXPECT_FALSE(SaveOf(opened).empty()) << "flip at " << at;
    }
}

namespace track_lists_fx {

// A stand-in video plug-in whose saved form is its int32 id; reading one records the owner it is bound to.
struct StandIn {
    int32_t id;
    void* owner;
    int bindKind;
    int64_t placement;
};
std::vector<StandIn*> g_made;

HRESULT WriteStandIn(IStream* stream, va_list* args) {
    return IStream_WriteExact(stream, &va_arg(*args, StandIn*)->id, 4);
}
HRESULT ReadStandIn(IStream* stream, va_list* args) {
    auto** chain = va_arg(*args, tHVLIST**);
    auto* made = new StandIn{};
    g_made.push_back(made);
    made->owner = va_arg(*args, void*);
    made->bindKind = va_arg(*args, int);
    made->placement = va_arg(*args, int64_t);
    HRESULT hr = IStream_ReadExact(stream, &made->id, 4);
    if (FAILED(hr)) return hr;
    if (!*chain) {
        *chain = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
        HvList_CreatePtrList(*chain, 4, 4);
    }
    return HvList_InsertList(*chain, -1, &made, 1);
}

// A chain of stand-ins with the ids, as an owner keeps it.
void* ChainOf(std::initializer_list<int32_t> ids) {
    auto* chain = static_cast<tHVLIST*>(HvMem_AllocZ(sizeof(tHVLIST)));
    HvList_CreatePtrList(chain, 4, 4);
    for (int32_t id : ids) {
        auto* item = new StandIn{id, nullptr, 0, 0};
        g_made.push_back(item);
        HvList_InsertList(chain, -1, &item, 1);
    }
    return chain;
}
// The ids of a chain read back, each checked to be bound as given.
std::vector<int32_t> IdsOf(void*& chain, void* owner, int bindKind, int64_t placement) {
    std::vector<int32_t> ids;
    auto* list = static_cast<tHVLIST*>(chain);
    if (!list) return ids;
    for (int i = 0; i < list->nItems; ++i) {
        const StandIn* item = reinterpret_cast<StandIn**>(list->pItems)[i];
        ids.push_back(item->id);
        EXPECT_EQ(item->owner, owner) << item->id;
        EXPECT_EQ(item->bindKind, bindKind) << item->id;
        EXPECT_EQ(item->placement, placement) << item->id;
    }
    HvList_Destroy(list);
    HvMem_Free(list);
    chain = nullptr;
    return ids;
}

class TrackListChains : public TrackLists {
protected:
    TrackListChains() {
        const TypedChunkHandler handler = {kVideoPluginChunk, WriteStandIn, ReadStandIn};
        EXPECT_EQ(ProjectFile_RegisterTypedChunk(&handler), S_OK);
    }
    ~TrackListChains() override {
        ProjectFile_UnregisterTypedChunk(kVideoPluginChunk);
        for (StandIn* item : g_made) delete item;
        g_made.clear();
    }
    static void ReplaceGuid(Bytes& bytes, const GUID& from, const GUID& to) {
        Bytes a, b;
        PutGuid(a, from);
        PutGuid(b, to);
        auto at = std::search(bytes.begin(), bytes.end(), a.begin(), a.end());
        ASSERT_NE(at, bytes.end());
        std::copy(b.begin(), b.end(), at);
    }
};

// A video track saves its effects, compositor and parent compositor chains and a video event its chain, each in
// its own list; they come back into the same places bound to the new track or event. Lists of older files put
// their chains into the mask and compositor places.
TEST_F(TrackListChains, ChainsOfVideoTracksAndEventsGoToTheirPlacesAndOwners) {
    FakeProject saved;
    HVTRACK* track = nullptr;
    ASSERT_EQ(Project_InsertTrack(&track, saved.handle(), 3, -1, nullptr, 0), S_OK);
    HVEVENT* event = nullptr;
    ASSERT_EQ(Project_AddEventToTrack(&event, saved.handle(), track, 0, 3 * kTrackListSecond), S_OK);
    track->videoFx[HVTRACKFX_VIDEO] = ChainOf({1, 2});
    track->videoFx[HVTRACKFX_COMPOSITOR] = ChainOf({3});
    track->videoFx[HVTRACKFX_PARENTCOMPOSITOR] = ChainOf({4});
    event->video.fxChains[0] = ChainOf({5, 6, 7});
    const Bytes bytes = SaveOf(saved);
    for (void*& chain : track->videoFx) IdsOf(chain, nullptr, 0, 0);
    IdsOf(event->video.fxChains[0], nullptr, 0, 0);

    struct Case {
        const char* name;
        GUID older[2]; // what the effects and compositor lists are renamed to, or nothing
    };
    const GUID none{};
    for (const Case& c : {Case{"current", {none, none}},
                          Case{"older", {kTrackOlderMaskFxList, kTrackOlderCompositorFxList}}}) {
        SCOPED_TRACE(c.name);
        Bytes file = bytes;
        if (!IsEqualGUID(c.older[0], none)) {
            ReplaceGuid(file, kTrackFxList, c.older[0]);
            ReplaceGuid(file, kTrackCompositorFxList, c.older[1]);
        }
        FakeProject opened;
        ASSERT_EQ(Open(file, opened), S_OK);
        HVTRACK* t = Project_GetTrack(opened.handle(), 0);
        ASSERT_NE(t, nullptr);
        HVEVENT* e = Track_GetEvent(t, 0);
        ASSERT_NE(e, nullptr);
        const bool older = !IsEqualGUID(c.older[0], none);
        EXPECT_EQ(IdsOf(t->videoFx[older ? HVTRACKFX_MASK : HVTRACKFX_VIDEO], t,
                        older ? FXBIND_TRACK_OLD : FXBIND_TRACK, FXBIND_PLACEMENT_WHOLE),
                  (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(IdsOf(t->videoFx[HVTRACKFX_COMPOSITOR], t, FXBIND_TRACK_SECOND, FXBIND_PLACEMENT_WHOLE),
                  std::vector<int32_t>{3});
        EXPECT_EQ(IdsOf(t->videoFx[HVTRACKFX_PARENTCOMPOSITOR], t, FXBIND_TRACK_THIRD, FXBIND_PLACEMENT_WHOLE),
                  std::vector<int32_t>{4});
        EXPECT_EQ(IdsOf(t->videoFx[older ? HVTRACKFX_VIDEO : HVTRACKFX_MASK], t, 0, 0), std::vector<int32_t>{});
        EXPECT_EQ(IdsOf(e->video.fxChains[0], e, FXBIND_EVENT, e->length), (std::vector<int32_t>{5, 6, 7}));
    }
}

// An audio track and event write no video chain lists, whatever their chain fields hold.
TEST_F(TrackListChains, AudioTracksAndEventsWriteNoVideoChains) {
    FakeProject saved;
    HVTRACK* track = nullptr;
    ASSERT_EQ(Project_InsertTrack(&track, saved.handle(), 2, -1, nullptr, 0), S_OK);
    HVEVENT* event = nullptr;
    ASSERT_EQ(Project_AddEventToTrack(&event, saved.handle(), track, 0, kTrackListSecond), S_OK);
    track->videoFx[HVTRACKFX_VIDEO] = ChainOf({1});
    event->video.fxChains[0] = ChainOf({2});
    const Bytes bytes = SaveOf(saved);
    IdsOf(track->videoFx[HVTRACKFX_VIDEO], nullptr, 0, 0);
    IdsOf(event->video.fxChains[0], nullptr, 0, 0);
    for (const GUID& type : {kTrackFxList, kEventFxList}) {
        Bytes id;
        PutGuid(id, type);
        EXPECT_EQ(std::search(bytes.begin(), bytes.end(), id.begin(), id.end()), bytes.end());
    }
}

} // namespace track_lists_fx

} // namespace
