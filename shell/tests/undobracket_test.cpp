#include "undo_fixture.h"

#include "shell/quillet.h"

#include <string>

namespace undotest {
namespace {

std::wstring CrashLog() {
    int n = Quillet_GetText(nullptr, 0);
    std::wstring text(n + 1, L'\0');
    Quillet_GetText(text.data(), n + 1);
    text.resize(n);
    return text;
}

std::wstring LastLine() {
    std::wstring text = CrashLog();
    if (text.size() >= 2) text.resize(text.size() - 2);
    size_t at = text.rfind(L"\r\n");
    return at == std::wstring::npos ? text : text.substr(at + 2);
}

using UndoBracket = UndoTest;

TEST_F(UndoBracket, NestedBracketsMakeOneStepNamedFromTheOutermost) {
    HVTRACK* track = AddTrack();
    EXPECT_EQ(UndoBegin(project, 32, L"Add event"), 0);
    EXPECT_EQ(UndoBegin(project, 40, L"inner"), 0);
    EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), 0);
    EXPECT_EQ(UndoBegin(project, 41, nullptr), 0);
    UndoMarkModified(project);
    EXPECT_EQ(UndoEnd(project, 0), 0);
    EXPECT_EQ(UndoEnd(project, 0), 0);
    EXPECT_EQ(UndoRecords(), 0) << "inner closes do nothing";
    EXPECT_EQ(UndoEnd(project, 0), S_OK);

    ASSERT_EQ(UndoRecords(), 1);
    UndoRecordHeader header;
    ASSERT_EQ(UndoLogFile_GetRecordHeader(&log()->undo, 0, &header), S_OK);
    EXPECT_EQ(header.operationId, 32);
    EXPECT_STREQ(header.name, L"Add event");
    EXPECT_EQ(header.partCount, 1);
    EXPECT_EQ(log()->depth, 0);
    EXPECT_EQ(log()->unsavedChanges, 1) << "a committed step counts one unsaved change";
}

TEST_F(UndoBracket, EachOutermostBracketNumbersItsStep) {
    HVTRACK* track = AddTrack();
    int32_t first = log()->stepSequence;
    for (int i = 0; i < 3; ++i) {
        UndoBegin(project, 13, nullptr);
        UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
        UndoMarkModified(project);
        UndoEnd(project, 0);
        UndoRecordHeader header;
        ASSERT_EQ(UndoLogFile_GetRecordHeader(&log()->undo, 0, &header), S_OK);
        EXPECT_EQ(header.value, first + i + 1);
    }
    EXPECT_EQ(UndoRecords(), 3);
}

TEST_F(UndoBracket, UnmodifiedOrEmptyStepsLeaveNoStepAndKeepTheRedoLog) {
    HVTRACK* track = AddTrack();
    PutRedoRecord();
    struct Case {
        const char* what;
        bool save, mark;
    } cases[] = {{"saved, not marked", true, false},
                 {"marked, nothing saved", false, true},
                 {"neither", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(UndoBegin(project, 13, nullptr), S_OK);
        if (c.save) {
            EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), S_OK);
        }
        if (c.mark) UndoMarkModified(project);
        EXPECT_EQ(UndoEnd(project, 0), S_OK);
        EXPECT_EQ(UndoRecords(), 0);
        EXPECT_EQ(RedoRecords(), 1);
        EXPECT_EQ(log()->undo.recordOpen, 0);
        EXPECT_EQ(log()->unsavedChanges, 0);
    }
    // The same holds for a roll-back of a step that changed nothing.
    ASSERT_EQ(UndoBegin(project, 13, nullptr), S_OK);
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    EXPECT_EQ(UndoEnd(project, 1), S_OK);
    EXPECT_TRUE(Restored().empty());
    EXPECT_EQ(UndoRecords(), 0);
    EXPECT_EQ(RedoRecords(), 1);
}

TEST_F(UndoBracket, CommittedStepEmptiesTheRedoLog) {
    HVTRACK* track = AddTrack();
    PutRedoRecord();
    UndoBegin(project, 13, nullptr);
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    UndoMarkModified(project);
    EXPECT_EQ(UndoEnd(project, 0), S_OK);
    EXPECT_EQ(UndoRecords(), 1);
    EXPECT_EQ(RedoRecords(), 0);
}

TEST_F(UndoBracket, RollBackRestoresTheSavedPartsNewestFirstAndLeavesNoStep) {
    HVTRACK* a = AddTrack();
    HVTRACK* b = AddTrack();
    PutRedoRecord();
    Model("tkhd", 0) = 10;
    Model("tkhd", 1) = 20;
    Model("tkls", 1) = 30;

    ASSERT_EQ(UndoBegin(project, 13, nullptr), S_OK);
    UndoSaveTrack(project, a, HVUNDOPART_TRACKHEADER, 0);
    Model("tkhd", 0) = 11;
    UndoBegin(project, 14, nullptr);
    UndoSaveTrack(project, b, HVUNDOPART_TRACKHEADER, 0);
    UndoSaveTrack(project, b, HVUNDOPART_TRACKEVENTS, 0);
    Model("tkhd", 1) = 21;
    Model("tkls", 1) = 31;
    UndoMarkModified(project);
    UndoEnd(project, 0);
    EXPECT_EQ(UndoEnd(project, 1), S_OK);

    EXPECT_EQ(Model("tkhd", 0), 10);
    EXPECT_EQ(Model("tkhd", 1), 20);
    EXPECT_EQ(Model("tkls", 1), 30);
    ASSERT_EQ(Restored().size(), 3u);
    EXPECT_EQ(Restored()[0], (PartCall{"tkls", 0, 1, 0, 0, 0}));
    EXPECT_EQ(Restored()[1], (PartCall{"tkhd", 0, 1, 0, 0, 0}));
    EXPECT_EQ(Restored()[2], (PartCall{"tkhd", 0, 0, 0, 0, 0}));
    for (uint32_t flags : Handlers().flagsWhileRestoring) EXPECT_TRUE(flags & HVAPPF_UNDOROLLBACK);
    for (int exclusive : Handlers().exclusiveWhileRestoring) EXPECT_EQ(exclusive, 1);
    EXPECT_FALSE(HvApp_GetFlags() & HVAPPF_UNDOROLLBACK);
    EXPECT_EQ(Project_IsLocked(project, 1), 0);

    EXPECT_EQ(UndoRecords(), 0);
    EXPECT_EQ(RedoRecords(), 1) << "a roll-back writes no redo step and keeps the redo log";
    EXPECT_EQ(log()->unsavedChanges, 0);
}

TEST_F(UndoBracket, RollBackKeepsEarlierStepsAndTheNextStepAppendsAfterThem) {
    HVTRACK* track = AddTrack();
    Model("tkhd", 0) = 1;
    UndoBegin(project, 13, L"first");
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    Model("tkhd", 0) = 2;
    UndoMarkModified(project);
    UndoEnd(project, 0);

    UndoBegin(project, 13, L"second");
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    Model("tkhd", 0) = 3;
    UndoMarkModified(project);
    UndoEnd(project, 1);
    EXPECT_EQ(Model("tkhd", 0), 2);
    ASSERT_EQ(UndoRecords(), 1);
    wchar_t name[128];
    ASSERT_EQ(UndoLogFile_GetRecordName(&log()->undo, 0, name, 128), S_OK);
    EXPECT_STREQ(name, L"first");

    UndoBegin(project, 13, L"third");
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    UndoMarkModified(project);
    UndoEnd(project, 0);
    ASSERT_EQ(UndoRecords(), 2);
    ASSERT_EQ(UndoLogFile_GetRecordName(&log()->undo, 1, name, 128), S_OK);
    EXPECT_STREQ(name, L"first");
    // The earlier step still restores.
    Restored().clear();
    Project_Lock(project, 1);
    ASSERT_EQ(UndoLog_RollBack(log()), S_OK);
    ASSERT_EQ(UndoLog_RollBack(log()), S_OK);
    Project_Unlock(project, 1);
    EXPECT_EQ(Model("tkhd", 0), 1);
    EXPECT_EQ(UndoRecords(), 0);
}

TEST_F(UndoBracket, SwitchedOffDoesNothing) {
    HVTRACK* track = AddTrack();
    HvApp_SetFlags(HVAPPF_UNDOOFF, HVAPPF_UNDOOFF);
    EXPECT_EQ(UndoBegin(project, 13, nullptr), 1);
    EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), 1);
    UndoMarkModified(project);
    EXPECT_EQ(UndoEnd(project, 0), 1);
    EXPECT_EQ(log()->depth, 0);
    EXPECT_EQ(log()->modified, 0);
    EXPECT_EQ(UndoRecords(), 0);
    EXPECT_TRUE(Written().empty());
}

TEST_F(UndoBracket, MilestonesNameDepthOperationAndText) {
    UndoBegin(project, 32, L"Add event");
    EXPECT_EQ(LastLine(), L"UndoBegin depth=0 op=32 \"Add event\"");
    UndoBegin(project, 36, nullptr);
    EXPECT_EQ(LastLine(), L"UndoBegin depth=1 op=36");
    UndoEnd(project, 0);
    UndoEnd(project, 0);
}

TEST_F(UndoBracket, FailureOpeningTheRecordClearsHistoryAndShowsTwoBoxes) {
    HVTRACK* track = AddTrack();
    UndoBegin(project, 13, nullptr);
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    UndoMarkModified(project);
    UndoEnd(project, 0);
    PutRedoRecord();
    ASSERT_EQ(UndoRecords(), 1);

    // The undo file goes away under the log.
    log()->undo.flags &= ~UNDOFILE_F_OPEN;
    EXPECT_EQ(UndoBegin(project, 13, nullptr), HV_E_OPENFILE);
    EXPECT_EQ(ErrorBoxes(HV_E_OPENFILE), 1);
    EXPECT_EQ(log()->depth, 1) << "the failed begin still counts";
    EXPECT_EQ(UndoRecords(), 0);
    EXPECT_EQ(RedoRecords(), 0);
    EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), E_FAIL);
    EXPECT_EQ(UndoEnd(project, 0), E_FAIL);
    EXPECT_EQ(ErrorBoxes(E_FAIL), 2) << "the saver and the paired close";
    EXPECT_EQ(log()->depth, 0);

    log()->undo.flags |= UNDOFILE_F_OPEN;
    EXPECT_EQ(UndoBegin(project, 13, nullptr), S_OK);
    EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), S_OK);
    UndoMarkModified(project);
    EXPECT_EQ(UndoEnd(project, 0), S_OK);
    EXPECT_EQ(UndoRecords(), 1);
}

TEST_F(UndoBracket, RecordLeftOpenFailsTheNextStep) {
    HVTRACK* track = AddTrack();
    UndoBegin(project, 13, nullptr);
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    // Something forgot its close and the depth was reset behind the log's back.
    log()->depth = 0;
    EXPECT_EQ(UndoBegin(project, 14, nullptr), E_FAIL);
    EXPECT_EQ(ErrorBoxes(E_FAIL), 1);
    EXPECT_EQ(log()->undo.recordOpen, 0) << "clearing the history drops the open record";
    UndoEnd(project, 0);
    EXPECT_EQ(log()->depth, 0);
}

TEST_F(UndoBracket, UnpairedCloseReturnsZeroAndKeepsTheNextBracketOutermost) {
    HVTRACK* track = AddTrack();
    EXPECT_EQ(UndoEnd(project, 0), 0);
    EXPECT_EQ(log()->depth, 0);
    EXPECT_EQ(UndoBegin(project, 13, nullptr), S_OK);
    UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0);
    UndoMarkModified(project);
    EXPECT_EQ(UndoEnd(project, 0), S_OK);
    EXPECT_EQ(UndoRecords(), 1);
}

TEST_F(UndoBracket, StepStateLivesOneStep) {
    HVTRACK* track = AddTrack();
    for (int step = 0; step < 2; ++step) {
        UndoBegin(project, 13, nullptr);
        EXPECT_EQ(UndoLog_IsStepModified(log()), 0);
        EXPECT_EQ(UndoSaveTrack(project, track, HVUNDOPART_TRACKHEADER, 0), S_OK)
            << "saved again in a new step";
        EXPECT_EQ(UndoSaveParams(project), S_OK);
        UndoMarkModified(project);
        UndoEnd(project, 0);
        EXPECT_EQ(UndoLog_GetStepKeyCount(log(), UNDOKEYS_TRACKS), 0);
        EXPECT_EQ(UndoLog_GetParamsSaved(log()), 0);
    }
    EXPECT_EQ(UndoRecords(), 2);
}

TEST_F(UndoBracket, OperationIdsOfEffectChainEditsFollowTheNodeKind) {
    struct Case {
        int kind, index;
        uint32_t base, expected;
    } cases[] = {
        {2, 0, 282, 282},  {3, 5, 282, 287},   {4, 0, 282, 697},  {4, 3, 309, 732},
        {4, 1, 336, 762},  {4, 2, 363, 795},   {11, 0, 282, 495}, {11, 4, 309, 525},
        {11, 1, 336, 548}, {11, 25, 363, 598}, {4, 2, 171, 173},  {11, 1, 1095, 1096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HvUndo_MapOpIdForTrackKind(c.kind, c.index, c.base), c.expected)
            << "kind " << c.kind << " index " << c.index << " base " << c.base;
}

} // namespace
} // namespace undotest
