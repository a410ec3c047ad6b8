#include "undo_fixture.h"

#include "project/projectlock.h"

#include <cstdio>

namespace undotest {

HandlerLog& Handlers() {
    static HandlerLog log;
    return log;
}

namespace {

PartCall CallOf(const UndoPartHeader* part) {
    return {TagText(part->tag), part->variant, part->index, part->subIndex, part->extra, part->reserved};
}

HRESULT WritePart(UndoLog*, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HandlerLog& h = Handlers();
    h.written.push_back(CallOf(part));
    int32_t value = h.model[{part->tag, part->index, part->subIndex}];
    return stream->Write(&value, sizeof value, bytes);
}

HRESULT ReadPart(UndoLog*, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    HandlerLog& h = Handlers();
    h.restored.push_back(CallOf(part));
    h.flagsWhileRestoring.push_back(HvApp_GetFlags());
    h.exclusiveWhileRestoring.push_back(Project_IsLocked(h.project, 1));
    int32_t value = 0;
    HRESULT hr = stream->Read(&value, sizeof value, bytes);
    if (FAILED(hr)) return hr;
    h.model[{part->tag, part->index, part->subIndex}] = value;
    return S_OK;
}

} // namespace

void UndoTest::SetUp() {
    HvApp_SetUIThreadId(GetCurrentThreadId());
    flags_ = HvApp_GetFlags();
    project = Project_Create(1, 0);
    ASSERT_NE(project, nullptr);
    ASSERT_NE(log(), nullptr);
    App_SetCurrentProject(project);
    Handlers() = HandlerLog{};
    Handlers().project = project;
    for (const char* text : kAllTags) {
        uint32_t tag = UNDO_TAG(text[0], text[1], text[2], text[3]);
        if (const UndoPartHandler* old = UndoParts_Find(tag)) previous_.push_back(*old);
        UndoPartHandler handler{tag, WritePart, ReadPart};
        ASSERT_EQ(UndoParts_Register(&handler), S_OK);
    }
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    logPath_ = std::wstring(folder) + L"crale-undo-test-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    ASSERT_EQ(HvLog_Open(logPath_.c_str(), TRUE), S_OK);
}

void UndoTest::TearDown() {
    HvLog_Close();
    DeleteFileW(logPath_.c_str());
    for (const char* text : kAllTags) UndoParts_Unregister(UNDO_TAG(text[0], text[1], text[2], text[3]));
    for (const UndoPartHandler& old : previous_) UndoParts_Register(&old);
    HvApp_SetFlags(0xFFFFFFFFu, flags_);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 1);
}

void UndoTest::PutRedoRecord() {
    ASSERT_EQ(UndoLogFile_BeginRecord(&log()->redo, 7, 1, L"undone"), S_OK);
    ASSERT_EQ(UndoLogFile_EndRecord(&log()->redo, 0, 0), S_OK);
}

int UndoTest::ErrorBoxes(HRESULT code) const {
    char needle[16];
    std::snprintf(needle, sizeof needle, "0x%08X", static_cast<unsigned>(code));
    HANDLE f =
        CreateFileW(logPath_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return -1;
    std::string text;
    char block[4096];
    DWORD n = 0;
    while (ReadFile(f, block, sizeof block, &n, nullptr) && n) text.append(block, n);
    CloseHandle(f);
    // One box is one line, whatever the line says of the code.
    int count = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        if (text.substr(begin, end - begin).find(needle) != std::string::npos) ++count;
        begin = end + 1;
    }
    return count;
}

} // namespace undotest
