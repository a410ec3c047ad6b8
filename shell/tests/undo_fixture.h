// Shared set-up of the undo tests: a current project with its undo log, and stand-in part handlers for
// every tag the savers use. A handler saves the value the test model holds for its part (keyed by tag, id1
// and id2) and restores it on reading, recording every call; the real handlers are put back afterwards.
#pragma once
#include "project/persist/undo_parts.h"
#include "project/persist/undo_step.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/tracklist.h"
#include "project/events.h"
#include "shell/services/appflags.h"
#include "project/currentproject.h"
#include "shell/undobracket.h"
#include "shell/undosavers.h"

#include "hvcore/hvlog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace undotest {

inline uint32_t Tag(const char (&t)[5]) {
    return UNDO_TAG(t[0], t[1], t[2], t[3]);
}

inline std::string TagText(uint32_t tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(tag >> (8 * i));
    return s;
}

// One part as the handler saw it.
struct PartCall {
    std::string tag;
    int32_t action, id1, id2, value1, value2;
    bool operator==(const PartCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PartCall& p) {
    return os << "{" << p.tag << " " << p.action << " " << p.id1 << " " << p.id2 << " " << p.value1 << " "
              << p.value2 << "}";
}

using ModelKey = std::tuple<uint32_t, int32_t, int32_t>;

struct HandlerLog {
    std::vector<PartCall> written;
    std::vector<PartCall> restored;
    std::map<ModelKey, int32_t> model; // what the "project" holds of each part
    std::vector<uint32_t> flagsWhileRestoring;
    std::vector<int> exclusiveWhileRestoring;
    HVPROJECT* project = nullptr;
};

HandlerLog& Handlers();

inline const char* const kAllTags[] = {"tkls", "trak", "tkhd", "tkau", "tkes", "tkfl", "tkvh", "tklo", "bklo",
                                       "tkli", "tkev", "evfx", "evvm", "evpc", "eafx", "mxb ", "mxbl", "mxrg",
                                       "mxbe", "mxbg", "mxbs", "mxf ", "mxfl", "mxfc", "tkfx", "prja", "prjs",
                                       "prm ", "prml", "prjv", "pvfx", "pves", "prjf", "prju", "prpl", "mkls",
                                       "mark", "cmls", "cmrk", "kmls", "kmrk", "dmls", "dmrk", "med ", "medp",
                                       "medb", "medc", "egls", "tsel", "ased", "edtc", "vpls", "vprv"};

class UndoTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    UndoLog* log() const { return Project_GetUndoLog(project); }
    int UndoRecords() const { return log()->undo.recordCount; }
    int RedoRecords() const { return log()->redo.recordCount; }
    std::vector<PartCall>& Written() { return Handlers().written; }
    std::vector<PartCall>& Restored() { return Handlers().restored; }
    std::vector<std::string> WrittenTags() {
        std::vector<std::string> tags;
        for (const PartCall& p : Written()) tags.push_back(p.tag);
        return tags;
    }
    // The value the model holds for a part.
    int32_t& Model(const char (&tag)[5], int32_t id1 = 0, int32_t id2 = 0) {
        return Handlers().model[{Tag(tag), id1, id2}];
    }
    // Adds a record with no parts to the redo file, as an undone step would leave.
    void PutRedoRecord();

    HVTRACK* AddTrack(int type = 2) {
        HVTRACK* track = nullptr;
        EXPECT_EQ(Project_InsertTrack(&track, project, type, -1, nullptr, 0), S_OK);
        return track;
    }
    HVEVENT* AddEvent(HVTRACK* track, int64_t start, int64_t length) {
        HVEVENT* event = nullptr;
        EXPECT_EQ(Project_AddEventToTrack(&event, project, track, start, length), S_OK);
        return event;
    }

    // Error boxes shown since SetUp: lines of the process log that carry the code.
    int ErrorBoxes(HRESULT code) const;

    HVPROJECT* project = nullptr;

private:
    std::vector<UndoPartHandler> previous_;
    std::wstring logPath_;
    uint32_t flags_ = 0;
};

} // namespace undotest
