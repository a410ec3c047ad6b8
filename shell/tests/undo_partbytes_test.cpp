// Whole undo parts of one event ("tkev") and one track ("trak") against bytes laid out by hand from the
// record layouts, field by field from the model, not from the program's own writers; and those bytes read back
// through the part handlers.
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/currentproject.h"
#include "project/event.h"
#include "project/events.h"
#include "project/persist/undo_log.h"
#include "project/persist/undo_model_tags.h"
#include "project/persist/undo_parts.h"
#include "project/persist/undo_step.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"
#include "project/tracklist.h"
#include "shell/services/appflags.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"

#include "project/tests/record_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace undo_partbytes_test {

using recordtest::ByteBuilder;
using recordtest::Bytes;
using recordtest::MemStream;

constexpr int64_t kSecond = 10000000;

// Byte size of a text with its terminator, as records store it (0 for none).
int32_t TextBytes(const wchar_t* text) {
    return text ? static_cast<int32_t>((wcslen(text) + 1) * 2) : 0;
}

// The 32-byte part header: tag, stored size (payload + 24), raw size (0: written straight), variant, index,
// sub-index, extra, reserved.
Bytes PartHeader(uint32_t tag, uint32_t payload, int32_t variant, int32_t index, int32_t subIndex) {
    ByteBuilder b;
    b.U32(tag).U32(payload + 24).U32(0).I32(variant).I32(index).I32(subIndex).I32(0).I32(0);
    return b.bytes;
}

// An envelope set with no envelopes, deep.
void EmptyEnvelopeSet(ByteBuilder& b, const tHVENVELOPESET& set) {
    b.I32(72).I32(0).I64(set.ownerStart).I64(set.ownerLength);
    for (int32_t v : set.viewRect) b.I32(v);
    b.I64(set.viewStart).I64(set.viewSpan).I32(set.selectedEnvelope).I32(set.hotEnvelope);
    b.I32(set.changeCount).I32(set.fxFilter);
    b.I32(0); // envelopes
}

// The take record of the undo log and the clipboard: 44 bytes, then its name and its media's path.
void TakeRecord(ByteBuilder& b, const HVTAKE& take) {
    const wchar_t* path = take.media ? take.media->path : nullptr;
    b.I32(44).I32(0).I32(take.streamIndex).U16(take.channelFirst).U16(take.channelCount);
    b.I64(take.offset).I64(take.length).I32(TextBytes(take.name)).I32(TextBytes(path)).I32(0);
    if (take.name) b.Text(take.name);
    if (path) b.Text(path);
}

// A deep audio event record without groups, sync links, envelopes, effects or metadata.
Bytes AudioEventRecord(const HVEVENT& e, int32_t activeTake) {
    ByteBuilder b;
    b.I32(96).U32(e.flags & 0x3E0BFFFF).I32(e.mediaType).I32(0).I64(e.start).I64(e.length).I32(activeTake);
    b.I32(TextBytes(e.name)).F64(e.playbackRate).I64(e.anchorOffset).I32(0).I32(e.persistedWord).I64(e.id);
    b.I32(e.groupCount).I32(e.changeCount).I32(0).I32(0).I64(e.syncLinkMaster);
    if (e.name) b.Text(e.name);
    const HVFADERECORD& f = e.fades;
    b.I32(72).U32(f.fadeFlags & 7).U32(f.reserved).F32(f.gain).F32(f.normalizeGain);
    b.I32(f.fadeInCurve).I32(f.fadeOutCurve).I32(f.crossInCurve).I32(f.crossOutCurve).I32(0);
    b.I64(f.fadeInLength).I64(f.fadeOutLength).I64(f.savedFadeIn).I64(f.savedFadeOut);
    b.I32(16).I32(0).I32(0).I32(0); // the sync links: an empty id list
    const int32_t takes = e.takes ? e.takes->nItems : 0;
    b.I32(takes);
    for (int32_t i = 0; i < takes; ++i) TakeRecord(b, *reinterpret_cast<HVTAKE**>(e.takes->pItems)[i]);
    EmptyEnvelopeSet(b, e.envelopes);
    const HVEVENTAUDIOPART& a = e.audio;
    b.I32(40).I32(a.channelMode).U32(a.audioSwitches).I32(a.stretchMode1).I32(a.stretchMode2);
    b.F64(a.pitchShift).F64(a.secondShift).U32(a.fxGraph ? 1 : 0);
    return b.bytes;
}

class UndoPartBytes : public testing::Test {
protected:
    void SetUp() override {
        HvApp_SetUIThreadId(GetCurrentThreadId());
        project = Project_Create(1, 0);
        ASSERT_NE(project, nullptr);
        App_SetCurrentProject(project);
        const std::wstring base = L"C:\\undo-partbytes-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        first = Media(base + L"take one.wav");
        second = Media(base + L"take two.wav");
        ASSERT_EQ(Project_InsertTrack(&track, project, 2, -1, L"Drums", 0), S_OK);
        ASSERT_EQ(Project_AddEventToTrack(&event, project, track, 2 * kSecond, 3 * kSecond), S_OK);
        HVTAKE one{};
        one.offset = kSecond / 2;
        one.length = 3 * kSecond;
        HVTAKE two = one;
        two.offset = 0;
        two.channelFirst = 1;
        two.channelCount = 1;
        ASSERT_EQ(Project_AddTake(project, event, first, &one, 1, 0), S_OK);
        ASSERT_EQ(Project_AddTake(project, event, second, &two, 1, 1), S_OK);
        ASSERT_EQ(Take_SetName(Event_GetTake(event, 0), L"Room"), S_OK);
        ASSERT_EQ(Take_SetName(Event_GetTake(event, 1), L"Close"), S_OK);
        event->playbackRate = 1.5;
        event->anchorOffset = kSecond / 4;
        event->fades.fadeInLength = kSecond / 10;
        event->fades.fadeOutLength = kSecond / 5;
        event->fades.fadeInCurve = 4;
        event->fades.gain = 0.5f;
        event->audio.channelMode = 1002;
        event->audio.pitchShift = -2.0;
        event->changeCount = 9;
    }
    void TearDown() override {
        App_SetCurrentProject(nullptr);
        Project_Close(project, 0, 1);
        for (HVMEDIA* media : media_) HVMEDIA::Release(media);
    }
    HVMEDIA* Media(const std::wstring& path) {
        HVMEDIA* media = HVMEDIA::Create(path.c_str());
        media->flags &= ~MEDIAF_OFFLINE;
        HVMEDIASTREAM* stream = HVMEDIA::AddStream(media, 2);
        stream->length = 60 * kSecond;
        stream->channels = 2;
        stream->sampleRate = 48000;
        stream->sampleCount = 60 * 48000;
        MediaPool_InsertMedia(MediaPool_GetGlobal(), media);
        MediaPool_InsertMedia(&project->mediaPool, media);
        media_.push_back(media);
        return media;
    }
    UndoLog* log() const { return Project_GetUndoLog(project); }
    // What the part's saver writes as its payload, with the header words it sets.
    Bytes Saved(UndoPartHeader* header) {
        const UndoPartHandler* handler = UndoParts_Find(header->tag);
        EXPECT_NE(handler, nullptr);
        if (!handler) return {};
        MemStream stream;
        ULONG bytes = 0;
        EXPECT_EQ(handler->write(log(), header, stream, &bytes), S_OK);
        Bytes all = stream.All();
        EXPECT_EQ(bytes, all.size()) << "the saver reports what it wrote";
        return all;
    }
    // Reads a whole part: the header's words, then the payload through the tag's handler.
    HRESULT Restore(const Bytes& part, ULONG* consumed) {
        UndoPartHeader header{};
        if (part.size() < sizeof header) return E_INVALIDARG;
        memcpy(&header, part.data(), sizeof header);
        const UndoPartHandler* handler = UndoParts_Find(header.tag);
        if (!handler) return E_UNEXPECTED;
        MemStream stream(Bytes(part.begin() + sizeof header, part.end()));
        return handler->read(log(), &header, stream, consumed);
    }
    // The header of the last part of the open step as the undo file holds it.
    UndoPartHeader LastPartOnFile() {
        UndoPartHeader* parts = nullptr;
        int32_t count = 0;
        UndoPartHeader last{};
        EXPECT_EQ(UndoLogFile_GetLastRecordParts(&log()->undo, nullptr, &parts, &count), S_OK);
        if (parts && count > 0) last = parts[count - 1];
        if (parts) GlobalFree(parts);
        return last;
    }

    HVPROJECT* project = nullptr;
    HVTRACK* track = nullptr;
    HVEVENT* event = nullptr;
    HVMEDIA* first = nullptr;
    HVMEDIA* second = nullptr;

private:
    std::vector<HVMEDIA*> media_;
};

TEST_F(UndoPartBytes, AnEventWithTwoTakesIsSavedAndRestoredAsTheRecordLaysItOut) {
    const int32_t trackIndex = 0;
    const int32_t eventIndex = Event_GetIndexInTrack(project, event);
    ASSERT_EQ(eventIndex, 0);
    const Bytes payload = AudioEventRecord(*event, 1);
    ByteBuilder whole;
    whole.Append(PartHeader(UNDO_TAG('t', 'k', 'e', 'v'), static_cast<uint32_t>(payload.size()), 0, trackIndex,
                            eventIndex))
        .Append(payload);

    UndoPartHeader header{};
    header.tag = UNDO_TAG('t', 'k', 'e', 'v');
    header.index = trackIndex;
    header.subIndex = eventIndex;
    EXPECT_EQ(Saved(&header), payload);

    // The saver as an edit calls it: the part on file names the event by its track's and its own position.
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveEvent(project, event, HVUNDOPART_EVENT, 0), 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    UndoPartHeader onFile = LastPartOnFile();
    Bytes fileHeader(reinterpret_cast<const uint8_t*>(&onFile), reinterpret_cast<const uint8_t*>(&onFile) + 32);
    Bytes expectedHeader(whole.bytes.begin(), whole.bytes.begin() + 32);
    // A payload may be stored compressed: the raw size then carries the payload's size and the mark.
    if (onFile.rawSize & UNDO_RAW_COMPRESSED) {
        EXPECT_EQ(onFile.rawSize & ~UNDO_RAW_COMPRESSED, payload.size());
        memcpy(fileHeader.data() + 4, expectedHeader.data() + 4, 8);
    }
    EXPECT_EQ(fileHeader, expectedHeader);

    ASSERT_EQ(UndoLog_ClearHistory(log()), S_OK);
    // The edit: another place, length, rate, fades and takes.
    const HVEVENT before = *event;
    event->start = 9 * kSecond;
    event->length = kSecond;
    event->playbackRate = 1.0;
    event->fades.fadeInLength = 0;
    event->audio.channelMode = 1000;
    ASSERT_EQ(Take_SetName(Event_GetTake(event, 0), L"Edited"), S_OK);
    ULONG consumed = 0;
    ASSERT_EQ(Restore(whole.bytes, &consumed), S_OK);
    EXPECT_EQ(consumed, payload.size());
    ASSERT_EQ(Track_GetEventCount(track), 1);
    HVEVENT* restored = Track_EventArray(track)[eventIndex];
    EXPECT_EQ(restored->start, before.start);
    EXPECT_EQ(restored->length, before.length);
    EXPECT_EQ(restored->playbackRate, 1.5);
    EXPECT_EQ(restored->anchorOffset, before.anchorOffset);
    EXPECT_EQ(restored->fades.fadeInLength, kSecond / 10);
    EXPECT_EQ(restored->fades.fadeInCurve, 4);
    EXPECT_EQ(restored->fades.gain, 0.5f);
    EXPECT_EQ(restored->audio.channelMode, 1002);
    EXPECT_EQ(restored->audio.pitchShift, -2.0);
    EXPECT_EQ(restored->changeCount, 9);
    EXPECT_EQ(restored->id, before.id);
    ASSERT_EQ(restored->takes ? restored->takes->nItems : 0, 2);
    EXPECT_STREQ(Event_GetTake(restored, 0)->name, L"Room");
    EXPECT_STREQ(Event_GetTake(restored, 1)->name, L"Close");
    ASSERT_NE(Event_GetTake(restored, 0)->media, nullptr);
    ASSERT_NE(Event_GetTake(restored, 1)->media, nullptr);
    EXPECT_STREQ(Event_GetTake(restored, 0)->media->path, first->path);
    EXPECT_STREQ(Event_GetTake(restored, 1)->media->path, second->path);
    EXPECT_EQ(Event_GetTake(restored, 1)->channelFirst, 1);
    EXPECT_EQ(Event_GetTake(restored, 0)->offset, kSecond / 2);
    EXPECT_EQ(Event_GetTake(restored, -1), Event_GetTake(restored, 1)) << "the second take is active again";
    // Written again, the restored event gives the same bytes.
    UndoPartHeader again{};
    again.tag = UNDO_TAG('t', 'k', 'e', 'v');
    again.subIndex = Event_GetIndexInTrack(project, restored);
    EXPECT_EQ(Saved(&again), payload);
}

// A track the step created: the part needs no payload; reading it deletes the track at its position. A track
// the step deletes: the whole track, its header laid out as the record says, recreated where it was.
TEST_F(UndoPartBytes, ATrackPartCreatesOrDeletesTheTrackAtItsPosition) {
    HVTRACK* later = nullptr;
    ASSERT_EQ(Project_InsertTrack(&later, project, 2, -1, L"Bass", 0), S_OK);
    ASSERT_EQ(Project_GetTrackCount(project), 2);

    // Created by the step (variant 2): the header alone.
    const Bytes created = PartHeader(UNDO_TAG('t', 'r', 'a', 'k'), 0, 2, 1, 0);
    ASSERT_GE(UndoBegin(project, 7, nullptr), 0);
    ASSERT_GE(UndoSaveTrack(project, later, HVUNDOPART_TRACKADDED, 0), 0);
    UndoMarkModified(project);
    ASSERT_GE(UndoEnd(project, 0), 0);
    UndoPartHeader onFile = LastPartOnFile();
    EXPECT_EQ(Bytes(reinterpret_cast<const uint8_t*>(&onFile), reinterpret_cast<const uint8_t*>(&onFile) + 32),
              created);
    ULONG consumed = 99;
    ASSERT_EQ(Restore(created, &consumed), S_OK);
    EXPECT_EQ(consumed, 0u);
    ASSERT_EQ(Project_GetTrackCount(project), 1);
    EXPECT_EQ(Project_GetTrack(project, 0), track);

    // Deleted by the step (variant 1): the whole track. Its header record and name, its events, its envelope
    // set by hand; of the audio part, the fields the record pins.
    HVTRACK* t = track;
    UndoPartHeader header{};
    header.tag = UNDO_TAG('t', 'r', 'a', 'k');
    header.variant = 1;
    header.index = 0;
    const Bytes saved = Saved(&header);
    ByteBuilder head;
    head.I32(56).U32(t->flags & ~0x80u).I32(t->height).I32(2).I32(TextBytes(t->name)).I32(t->colorIndex).I32(0);
    head.I32(t->id).I32(t->changeCount);
    const size_t automationAt = head.Size();
    head.Zeros(12).I32(0).I32(TextBytes(t->description)).Text(t->name);
    ASSERT_GE(saved.size(), head.Size());
    Bytes savedHead(saved.begin(), saved.begin() + head.Size());
    // The three automation words are the track's automation interface's; they are compared as saved.
    memcpy(head.bytes.data() + automationAt, savedHead.data() + automationAt, 12);
    EXPECT_EQ(savedHead, head.bytes);
    ByteBuilder events;
    events.I32(1).Append(AudioEventRecord(*event, 1));
    EmptyEnvelopeSet(events, t->envelopes);
    ASSERT_GE(saved.size(), head.Size() + events.Size() + 784);
    EXPECT_EQ(Bytes(saved.begin() + head.Size(), saved.begin() + head.Size() + events.Size()), events.bytes);
    const size_t audio = head.Size() + events.Size();
    EXPECT_EQ(recordtest::ReadAt<int32_t>(saved, audio), 784);
    EXPECT_EQ(recordtest::ReadAt<int32_t>(saved, audio + 8), t->typePart.outputBus);
    EXPECT_EQ(recordtest::ReadAt<uint32_t>(saved, audio + 508), t->optionWord);
    EXPECT_EQ(recordtest::ReadAt<int32_t>(saved, audio + 772), 0) << "no effects, no graph follows";
    EXPECT_EQ(saved.size(), audio + 784) << "no metadata";

    ASSERT_EQ(Project_DeleteTrack(project, t, 0), S_OK);
    ASSERT_EQ(Project_GetTrackCount(project), 0);
    ByteBuilder whole;
    whole.Append(PartHeader(UNDO_TAG('t', 'r', 'a', 'k'), static_cast<uint32_t>(saved.size()), 1, 0, 0))
        .Append(saved);
    ASSERT_EQ(Restore(whole.bytes, &consumed), S_OK);
    EXPECT_EQ(consumed, saved.size());
    ASSERT_EQ(Project_GetTrackCount(project), 1);
    HVTRACK* back = Project_GetTrack(project, 0);
    EXPECT_STREQ(back->name, L"Drums");
    ASSERT_EQ(Track_GetEventCount(back), 1);
    HVEVENT* e = Track_EventArray(back)[0];
    EXPECT_EQ(e->start, 2 * kSecond);
    EXPECT_EQ(e->takes ? e->takes->nItems : 0, 2);
    track = back;
    event = e;
}

} // namespace undo_partbytes_test
