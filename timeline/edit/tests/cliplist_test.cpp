// The clip list's stream: hand-built bytes, round trips, damaged streams.
#include "timeline/edit/cliplist.h"

#include "hvcore/hvlist.h"
#include "project/project.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace cliplist_test {

struct List {
    List() { HvList_CreatePtrList(&list, 8, 8); }
    ~List() {
        ClipList_Free(&list);
        HvList_Destroy(&list);
    }
    tHVLIST list = {};
};

IStream* NewStream() {
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    return s;
}

std::vector<uint8_t> Bytes(IStream* s) {
    STATSTG st = {};
    s->Stat(&st, STATFLAG_NONAME);
    std::vector<uint8_t> out(static_cast<size_t>(st.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    s->Read(out.data(), static_cast<ULONG>(out.size()), &got);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return out;
}

void Rewind(IStream* s) {
    LARGE_INTEGER zero = {};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
}

ClipPiece* Piece(int kind, int type, int track, int64_t start, int64_t length, const wchar_t* name) {
    ClipPiece* p = ClipPiece_New(0, name);
    p->r.kind = kind;
    p->r.mediaType = type;
    p->r.groupNumber = -1;
    p->r.sourceTrack = track;
    p->r.start = start;
    p->r.length = length;
    p->r.rate = 1.0;
    return p;
}

TEST(ClipList, TheHeaderIsWrittenAsItsSixtyFourBytes) {
    List l;
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 2, 3, 1000, 500, nullptr));
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 3, 5, 800, 400, nullptr));
    ASSERT_EQ(ClipList_AddHeader(&l.list, 0, 0, 0), S_OK);
    IStream* s = NewStream();
    ASSERT_EQ(ClipList_Write(&l.list, s), S_OK);
    std::vector<uint8_t> bytes = Bytes(s);
    // The header by hand: kind 48, dominant 49, 2 items, lowest track 3, span 3, 0, start 800, length 700,
    // then 1, 0, 0, 1 and a zero 64-bit word.
    const int32_t words[] = {48, 49, 2, 3, 3, 0};
    ASSERT_GE(bytes.size(), 64u);
    EXPECT_EQ(std::memcmp(bytes.data(), words, sizeof words), 0);
    int64_t start, length;
    std::memcpy(&start, &bytes[24], 8);
    std::memcpy(&length, &bytes[32], 8);
    EXPECT_EQ(start, 800);
    EXPECT_EQ(length, 700);
    const int32_t tail[] = {1, 0, 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(&bytes[40], tail, sizeof tail), 0);
    // The first piece record follows: kind 49 at 64, media type, reserved, group -1, source track 3.
    int32_t piece[5];
    std::memcpy(piece, &bytes[64], sizeof piece);
    EXPECT_EQ(piece[0], 49);
    EXPECT_EQ(piece[1], 2);
    EXPECT_EQ(piece[3], -1);
    EXPECT_EQ(piece[4], 3);
    s->Release();
}

TEST(ClipList, OneEnvelopePieceAloneIsDominantTwoAreNot) {
    List one, two;
    ClipList_Append(&one.list, Piece(CLIP_ENVELOPEPIECE, 2, 0, 0, 10, nullptr));
    int dominant = 0;
    ClipList_GetSummary(&one.list, nullptr, nullptr, nullptr, nullptr, &dominant);
    EXPECT_EQ(dominant, CLIP_ENVELOPEPIECE);
    ClipList_Append(&two.list, Piece(CLIP_ENVELOPEPIECE, 2, 0, 0, 10, nullptr));
    ClipList_Append(&two.list, Piece(CLIP_ENVELOPEPIECE, 2, 1, 0, 10, nullptr));
    ClipList_GetSummary(&two.list, nullptr, nullptr, nullptr, nullptr, &dominant);
    EXPECT_EQ(dominant, CLIP_EVENTPIECE);
}

TEST(ClipList, PiecesWithAndWithoutNamesRoundTrip) {
    HVPROJECT* project = Project_Create(0, 0);
    ASSERT_NE(project, nullptr);
    List l;
    ClipPiece* named = Piece(CLIP_EVENTPIECE, 2, 1, 5000, 2500, L"Kick");
    named->r.fades.fadeInLength = 100;
    named->r.cutEdges = 6;
    named->r.snapOffset = 7;
    ClipList_Append(&l.list, named);
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 3, 0, 4000, 1000, nullptr));
    ClipList_AddHeader(&l.list, 1, 4000, 3500);
    IStream* s = NewStream();
    ASSERT_EQ(ClipList_Write(&l.list, s), S_OK);
    Rewind(s);
    List back;
    ASSERT_EQ(ClipList_Read(project, &back.list, s), S_OK);
    ASSERT_EQ(ClipList_Count(&back.list), 3);
    const auto* h = static_cast<const ClipHeader*>(ClipList_Item(&back.list, 0));
    EXPECT_EQ(h->start, 4000);
    EXPECT_EQ(h->length, 3500);
    const auto* p = static_cast<const ClipPiece*>(ClipList_Item(&back.list, 1));
    EXPECT_STREQ(p->name, L"Kick");
    EXPECT_EQ(p->r.start, 5000);
    EXPECT_EQ(p->r.length, 2500);
    EXPECT_EQ(p->r.fades.fadeInLength, 100);
    EXPECT_EQ(p->r.cutEdges, 6);
    EXPECT_EQ(p->r.snapOffset, 7);
    EXPECT_EQ(p->r.nameBytes, 10);
    const auto* q = static_cast<const ClipPiece*>(ClipList_Item(&back.list, 2));
    EXPECT_EQ(q->name, nullptr);
    EXPECT_EQ(q->r.nameBytes, 0);
    EXPECT_EQ(q->r.mediaType, 3);
    s->Release();
    Project_Close(project, 0, 1);
}

TEST(ClipList, AHeaderThatAnnouncesMoreItemsThanTheStreamHoldsLeavesTheListEmpty) {
    HVPROJECT* project = Project_Create(0, 0);
    List l;
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 2, 0, 0, 10, nullptr));
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 2, 0, 20, 10, nullptr));
    ClipList_AddHeader(&l.list, 0, 0, 0);
    static_cast<ClipHeader*>(ClipList_Item(&l.list, 0))->itemCount = 3;
    IStream* s = NewStream();
    ASSERT_EQ(ClipList_Write(&l.list, s), S_OK);
    Rewind(s);
    List back;
    EXPECT_TRUE(FAILED(ClipList_Read(project, &back.list, s)));
    EXPECT_EQ(ClipList_Count(&back.list), 0);
    s->Release();
    Project_Close(project, 0, 1);
}

TEST(ClipList, AStreamWithoutHeaderGivesAnEmptyListAndAnEmptyListDoesNotWrite) {
    List l;
    IStream* s = NewStream();
    EXPECT_EQ(ClipList_Write(&l.list, s), E_FAIL);
    const int32_t notAHeader[16] = {49};
    s->Write(notAHeader, sizeof notAHeader, nullptr);
    Rewind(s);
    EXPECT_EQ(ClipList_Read(nullptr, &l.list, s), S_OK);
    EXPECT_EQ(ClipList_Count(&l.list), 0);
    s->Release();
}

TEST(ClipList, TheMetaDataBlockCountsRunsAndPiecesByType) {
    List l;
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 2, 0, 0, 10, nullptr));
    ClipList_Append(&l.list, Piece(CLIP_EVENTPIECE, 3, 1, 0, 10, nullptr));
    ClipList_Append(&l.list, Piece(CLIP_ENVELOPEPIECE, 2, 1, 0, 10, nullptr));
    ClipList_AddHeader(&l.list, 0, 0, 0);
    ClipMetaData m;
    ClipList_BuildMetaData(&l.list, &m);
    EXPECT_EQ(m.runCount, 3);
    EXPECT_EQ(m.runKinds[0], 48);
    EXPECT_EQ(m.runKinds[1], 49);
    EXPECT_EQ(m.runKinds[2], 50);
    EXPECT_EQ(m.itemCount, 4);
    EXPECT_EQ(m.videoPieces, 1);
    EXPECT_EQ(m.audioPieces, 1);
    EXPECT_EQ(m.processId, static_cast<int32_t>(GetCurrentProcessId()));
}

} // namespace cliplist_test
