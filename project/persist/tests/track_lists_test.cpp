#include "project/events.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/track_lists.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/tracklist.h"

#include "test_support.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvriff.h"

#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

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

} // namespace
