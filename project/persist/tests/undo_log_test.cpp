#include "project/persist/undo_log.h"
#include "project/persist/undo_parts.h"

#include "test_support.h"

#include "hvcore/hvlang.h"
#include "hvcore/hvprintf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

namespace {

using namespace ptest;

const uint32_t kTagData = UNDO_TAG('t', 's', 't', '1');
const uint32_t kTagCount = UNDO_TAG('c', 'n', 't', ' ');
const uint32_t kTagFailWrite = UNDO_TAG('f', 'a', 'i', 'l');
const uint32_t kTagFailRead = UNDO_TAG('r', 'f', 'a', 'i');

// What the test parts save (by the part's index) and what their readers restored.
std::map<int32_t, Bytes> g_saved;
struct Restored {
    uint32_t tag;
    int32_t index;
    int32_t variant;
    Bytes bytes;
};
std::vector<Restored> g_restored;

HRESULT WriteData(UndoLog*, UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    const Bytes& b = g_saved[part->index];
    *bytes = 0;
    if (b.empty()) return S_OK;
    return stream->Write(b.data(), static_cast<ULONG>(b.size()), bytes);
}

HRESULT ReadAll(UndoLog*, const UndoPartHeader* part, IStream* stream, ULONG* bytes) {
    Restored r{part->tag, part->index, part->variant, {}};
    uint8_t block[4096];
    for (;;) {
        ULONG n = 0;
        stream->Read(block, sizeof block, &n);
        r.bytes.insert(r.bytes.end(), block, block + n);
        if (n < sizeof block) break;
    }
    *bytes = static_cast<ULONG>(r.bytes.size());
    g_restored.push_back(r);
    return S_OK;
}

HRESULT WriteCount(UndoLog*, UndoPartHeader* part, IStream*, ULONG* bytes) {
    part->index = 7;
    *bytes = 0;
    return S_OK;
}

HRESULT FailWrite(UndoLog*, UndoPartHeader*, IStream* stream, ULONG* bytes) {
    ULONG n;
    stream->Write("partial", 7, &n);
    *bytes = n;
    return E_ACCESSDENIED;
}

HRESULT FailRead(UndoLog*, const UndoPartHeader*, IStream*, ULONG*) {
    return E_ACCESSDENIED;
}

Bytes Random(size_t n, unsigned seed) {
    std::mt19937 r(seed);
    Bytes b(n);
    for (uint8_t& c : b) c = static_cast<uint8_t>(r());
    return b;
}

class UndoLogTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(HvLang_Open(GetModuleHandleW(nullptr), 0, &lang), S_OK);
        HvLang_SetCurrent(lang);
        HvPrintF_SetToken(L"AppName.ForPaths", L"Crale");
        folder = ScratchPath(L"undo\\");
        CreateDirectoryW(folder.c_str(), nullptr);
        const UndoPartHandler handlers[] = {{kTagData, WriteData, ReadAll},
                                            {kTagCount, WriteCount, ReadAll},
                                            {kTagFailWrite, FailWrite, ReadAll},
                                            {kTagFailRead, WriteData, FailRead}};
        for (const UndoPartHandler& h : handlers) ASSERT_EQ(UndoParts_Register(&h), S_OK);
        g_saved.clear();
        g_restored.clear();
        ASSERT_EQ(UndoLog_Create(project.handle(), folder.c_str()), S_OK);
        log = project.UndoLogOf();
        ASSERT_TRUE(log);
    }
    void TearDown() override {
        UndoLog_Destroy(project.handle());
        for (uint32_t tag : {kTagData, kTagCount, kTagFailWrite, kTagFailRead}) UndoParts_Unregister(tag);
        RemoveDirectoryW(folder.c_str());
        HvLang_SetCurrent(nullptr);
        HvLang_Close(lang);
    }
    static Bytes FileBytes(UndoLogFile* file) {
        uint32_t keep;
        riff_SaveLocation(file->file, &keep);
        LARGE_INTEGER size{};
        GetFileSizeEx(file->file, &size);
        Bytes b(static_cast<size_t>(size.QuadPart));
        SetFilePointer(file->file, 0, nullptr, FILE_BEGIN);
        DWORD n;
        if (!b.empty()) ReadFile(file->file, b.data(), static_cast<DWORD>(b.size()), &n, nullptr);
        riff_RestoreLocation(file->file, keep);
        return b;
    }
    static uint32_t U32(const Bytes& b, size_t at) {
        uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    HRESULT Add(uint32_t tag, int32_t index, int32_t variant = 0) {
        UndoPartHeader part{};
        part.tag = tag;
        part.index = index;
        part.variant = variant;
        return UndoLog_AddPart(log, &part);
    }
    // Reads back every part of the last record of the undo file.
    HRESULT ReadLastRecord() {
        UndoLogFile* file = &log->undo;
        riff_RestoreLocation(file->file, file->lastRecordStart + UNDO_RECORD_HEADER_SIZE);
        for (int i = 0; i < file->current.partCount; ++i) {
            uint32_t bytes = 0;
            HRESULT hr = UndoLogFile_ReadPart(file, &bytes);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    HHVLANG lang = nullptr;
    FakeHooks hooks;
    FakeProject project;
    std::wstring folder;
    UndoLog* log = nullptr;
};

int CountFiles(const std::wstring& pattern) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileW(find, &found));
    FindClose(find);
    return n;
}

TEST_F(UndoLogTest, CreatesTwoEmptyRiffFilesAndDeletesThemAtTheEnd) {
    EXPECT_EQ(CountFiles(folder + L"Crale undo buffer*.tmp"), 1);
    EXPECT_EQ(CountFiles(folder + L"Crale redo buffer*.tmp"), 1);
    const Bytes empty = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'U', 'E', 'D', 'L'};
    EXPECT_EQ(FileBytes(&log->undo), empty);
    EXPECT_EQ(FileBytes(&log->redo), empty);
    EXPECT_EQ(log->undo.kind, 1);
    EXPECT_EQ(log->redo.kind, 2);
    EXPECT_EQ(log->undo.writePosition, 12u);
    EXPECT_EQ(log->snapshotBus, -2);
    EXPECT_EQ(log->compressionSize, 4096u);
    EXPECT_EQ(Shell().updateWords[2] & 0x208, 0x208u) << "the undo-changed notification";
    EXPECT_GE(Shell().daoDeletes, 1);

    std::wstring undoPath = log->undo.path;
    ASSERT_EQ(UndoLog_Destroy(project.handle()), S_OK);
    EXPECT_EQ(project.UndoLogOf(), nullptr);
    EXPECT_EQ(GetFileAttributesW(undoPath.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(CountFiles(folder + L"*.tmp"), 0);
}

TEST_F(UndoLogTest, CreationFailureLeavesNothing) {
    FakeProject other;
    std::wstring missing = folder + L"missing";
    EXPECT_LT(UndoLog_Create(other.handle(), missing.c_str()), 0);
    EXPECT_EQ(other.UndoLogOf(), nullptr);
    EXPECT_EQ(UndoLog_Create(other.handle(), nullptr), E_INVALIDARG);
    EXPECT_EQ(CountFiles(folder + L"*.tmp"), 2) << "only this test's own pair";
}

TEST_F(UndoLogTest, StaleFilesOfEarlierRunsAreDeleted) {
    for (const wchar_t* name :
         {L"Crale undo buffer1234.tmp", L"Crale redo bufferAB.tmp", L"other.tmp", L"Crale undo buffer.txt"})
        WriteWholeFile(folder + name, {1});
    ASSERT_EQ(UndoLog_Destroy(project.handle()), S_OK);
    EXPECT_EQ(UndoLog_DeleteStaleTempFiles(folder.c_str()), S_OK);
    EXPECT_EQ(CountFiles(folder + L"Crale*.tmp"), 0);
    EXPECT_EQ(CountFiles(folder + L"other.tmp"), 1);
    EXPECT_EQ(CountFiles(folder + L"Crale undo buffer.txt"), 1);
    DeleteFileW((folder + L"other.tmp").c_str());
    DeleteFileW((folder + L"Crale undo buffer.txt").c_str());
}

TEST_F(UndoLogTest, RecordAndPartBytes) {
    g_saved[1] = {'a', 'b', 'c'}; // 3 raw bytes do not shrink: stored as they are, padded
    ASSERT_EQ(UndoLog_BeginRecord(log, 36, 5, L"Move Event", FALSE), S_OK);
    EXPECT_EQ(UndoLog_BeginRecord(log, 37, 6, nullptr, FALSE), E_FAIL) << "one record at a time";
    ASSERT_EQ(Add(kTagData, 1, 1), S_OK);
    ASSERT_EQ(Add(kTagData, 2), S_OK); // nothing to save: an empty part
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);

    Bytes b = FileBytes(&log->undo);
    const uint32_t payload = 36 + 32;
    ASSERT_EQ(b.size(), 12 + 300 + payload);
    EXPECT_EQ(U32(b, 4), 4 + 300 + payload) << "RIFF size";
    EXPECT_EQ(std::string(b.begin() + 12, b.begin() + 16), "LIST");
    EXPECT_EQ(U32(b, 16), 292 + payload);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 28), "editfmt ");
    EXPECT_EQ(U32(b, 28), 280u);
    EXPECT_EQ(U32(b, 32), 300u);
    EXPECT_EQ(U32(b, 36), 36u);
    EXPECT_EQ(U32(b, 40), 5u);
    EXPECT_EQ(U32(b, 44), 2u) << "part count";
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(b.data() + 48)), L"Move Event");
    EXPECT_EQ(U32(b, 12 + 292), 12u) << "previous record of the first";
    EXPECT_EQ(U32(b, 12 + 296), 12 + 300 + payload) << "end of the record";

    size_t part = 12 + 300;
    EXPECT_EQ(std::string(b.begin() + part, b.begin() + part + 4), "tst1");
    EXPECT_EQ(U32(b, part + 4), 27u) << "3 payload bytes + 24";
    EXPECT_EQ(U32(b, part + 8), 3u) << "raw size, not compressed";
    EXPECT_EQ(U32(b, part + 12), 1u) << "variant";
    EXPECT_EQ(U32(b, part + 16), 1u) << "index";
    EXPECT_EQ(std::string(b.begin() + part + 32, b.begin() + part + 35), "abc");
    EXPECT_EQ(b[part + 35], 0) << "pad byte after an odd part";
    part += 36;
    EXPECT_EQ(U32(b, part + 4), 24u) << "an empty part";
    EXPECT_EQ(U32(b, part + 8), 0u);

    EXPECT_EQ(log->undo.recordCount, 1);
    EXPECT_EQ(UndoLog_HasRecords(&log->undo), 1);
    EXPECT_EQ(UndoLog_GetRecordCount(log), 1);
    EXPECT_EQ(Project_IsLocked(project.handle(), 0), 0) << "the shared holds of the parts are released";
    EXPECT_EQ(Project_IsLocked(project.handle(), 1), 0);

    ASSERT_EQ(ReadLastRecord(), S_OK);
    ASSERT_EQ(g_restored.size(), 2u);
    EXPECT_EQ(g_restored[0].bytes, g_saved[1]);
    EXPECT_EQ(g_restored[0].variant, 1);
    EXPECT_TRUE(g_restored[1].bytes.empty());
}

TEST_F(UndoLogTest, LargePartsAreCompressedAndRandomOnesKeptRaw) {
    Bytes records(50000);
    for (size_t i = 0; i < records.size(); ++i)
        records[i] = static_cast<uint8_t>((i % 48) < 8 ? i / 48 : i % 7);
    g_saved[1] = records;
    g_saved[2] = Random(5001, 3);
    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, nullptr, FALSE), S_OK);
    ASSERT_EQ(Add(kTagData, 1), S_OK);
    ASSERT_EQ(Add(kTagData, 2), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_GE(log->compressionSize, 50000u + 256u) << "grown to the largest raw part + 256";

    Bytes b = FileBytes(&log->undo);
    size_t part = 12 + 300;
    uint32_t chunk = U32(b, part + 4);
    EXPECT_EQ(U32(b, part + 8), 0x80000000u | 50000u);
    EXPECT_LT(chunk, 50000u / 4);
    part += chunk + 8 + ((chunk + 8) & 1);
    EXPECT_EQ(U32(b, part + 8), 5001u) << "random bytes stay raw";
    EXPECT_EQ(U32(b, part + 4), 5001u + 24u);
    EXPECT_EQ(b[part + 32 + 5001], 0) << "and get their pad byte";

    ASSERT_EQ(ReadLastRecord(), S_OK);
    ASSERT_EQ(g_restored.size(), 2u);
    EXPECT_EQ(g_restored[0].bytes, records);
    EXPECT_EQ(g_restored[1].bytes, g_saved[2]);
}

TEST_F(UndoLogTest, PartWrittenStraightWhenNotStaged) {
    IHvMemoryBufferStream* staging = log->staging;
    log->staging = nullptr;
    g_saved[1] = Bytes(1000, 0x11);
    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, nullptr, FALSE), S_OK);
    ASSERT_EQ(Add(kTagData, 1), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    Bytes b = FileBytes(&log->undo);
    EXPECT_EQ(U32(b, 312 + 4), 1024u);
    EXPECT_EQ(U32(b, 312 + 8), 0u) << "raw size 0: written straight to the file";
    ASSERT_EQ(ReadLastRecord(), S_OK);
    EXPECT_EQ(g_restored.at(0).bytes, g_saved[1]);
    log->staging = staging;
}

TEST_F(UndoLogTest, WritersMayStoreCountsInTheHeader) {
    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, nullptr, FALSE), S_OK);
    UndoPartHeader part{};
    part.tag = kTagCount;
    ASSERT_EQ(UndoLog_AddPart(log, &part), S_OK);
    EXPECT_EQ(part.index, 7);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(U32(FileBytes(&log->undo), 312 + 16), 7u);
}

TEST_F(UndoLogTest, BracketMisuseAndFailingWriters) {
    UndoPartHeader part{};
    part.tag = kTagData;
    EXPECT_EQ(UndoLog_AddPart(log, &part), E_FAIL) << "no record open";
    EXPECT_EQ(UndoLog_EndRecord(log), E_FAIL);
    EXPECT_EQ(UndoLog_DiscardRecord(log), E_FAIL) << "nothing to discard";
    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, nullptr, FALSE), S_OK);
    part.tag = UNDO_TAG('n', 'o', 'n', 'e');
    EXPECT_EQ(UndoLog_AddPart(log, &part), E_UNEXPECTED);
    part.tag = kTagFailWrite;
    EXPECT_EQ(UndoLog_AddPart(log, &part), E_ACCESSDENIED);
    EXPECT_EQ(log->undo.current.partCount, 0);
    EXPECT_EQ(log->undo.payloadBytes, 0);
    EXPECT_EQ(Project_IsLocked(project.handle(), 0), 0) << "the lock is released on failure too";
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
}

TEST_F(UndoLogTest, LongNamesAreCut) {
    std::wstring longName(300, L'x');
    ASSERT_EQ(UndoLog_BeginRecord(log, 1179, 1, longName.c_str(), FALSE), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    wchar_t name[400];
    ASSERT_EQ(UndoLogFile_GetRecordName(&log->undo, 0, name, 400), S_OK);
    EXPECT_EQ(std::wcslen(name), 127u);
}

TEST_F(UndoLogTest, RecordsLinkBackwardsAndTheLastCanBeDiscarded) {
    const wchar_t* names[] = {L"one", L"two", L"three"};
    for (int i = 0; i < 3; ++i) {
        g_saved[i] = Bytes(10 + i, static_cast<uint8_t>(i));
        ASSERT_EQ(UndoLog_BeginRecord(log, 100 + i, i, names[i], FALSE), S_OK);
        ASSERT_EQ(Add(kTagData, i), S_OK);
        ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    }
    wchar_t name[128];
    for (int n = 0; n < 3; ++n) {
        UndoRecordHeader h;
        ASSERT_EQ(UndoLogFile_GetRecordHeader(&log->undo, n, &h), S_OK);
        EXPECT_EQ(h.operationId, 102 - n);
        ASSERT_EQ(UndoLogFile_GetRecordName(&log->undo, n, name, 128), S_OK);
        EXPECT_STREQ(name, names[2 - n]);
    }
    UndoRecordHeader h;
    EXPECT_EQ(UndoLogFile_GetRecordHeader(&log->undo, 3, &h), E_INVALIDARG);
    EXPECT_EQ(UndoLogFile_GetRecordHeader(&log->undo, -1, &h), E_INVALIDARG);

    uint32_t thirdStart = log->undo.lastRecordStart;
    uint32_t thirdEnd = log->undo.writePosition;
    uint32_t riffBefore = U32(FileBytes(&log->undo), 4);
    ASSERT_EQ(UndoLog_DiscardRecord(log), S_OK);
    EXPECT_EQ(log->undo.recordCount, 2);
    EXPECT_EQ(log->undo.writePosition, thirdStart);
    EXPECT_EQ(log->undo.current.operationId, 101);
    EXPECT_EQ(U32(FileBytes(&log->undo), 4), riffBefore - (thirdEnd - thirdStart));
    ASSERT_EQ(UndoLogFile_GetRecordName(&log->undo, 1, name, 128), S_OK);
    EXPECT_STREQ(name, L"one");

    // The next record goes where the discarded one was.
    ASSERT_EQ(UndoLog_BeginRecord(log, 200, 9, L"four", FALSE), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    EXPECT_EQ(log->undo.lastRecordStart, thirdStart);
    ASSERT_EQ(UndoLogFile_GetRecordName(&log->undo, 1, name, 128), S_OK);
    EXPECT_STREQ(name, L"two");

    while (log->undo.recordCount) ASSERT_EQ(UndoLog_DiscardRecord(log), S_OK);
    EXPECT_EQ(log->undo.writePosition, 12u);
    EXPECT_EQ(U32(FileBytes(&log->undo), 4), 4u);
    ASSERT_EQ(UndoLogFile_GetRecordHeader(&log->undo, 0, &h), S_OK) << "answered from memory when empty";
    EXPECT_EQ(h.operationId, 0);
}

TEST_F(UndoLogTest, ClearingEmptiesBothFilesAndTheStepSets) {
    ASSERT_EQ(UndoLog_BeginRecord(log, 5, 1, L"a", FALSE), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    int key = 3;
    ASSERT_EQ(HvList_InsertList(&log->savedTracks, -1, &key, 1), S_OK);
    log->mediaPoolSaved = 1;
    log->stepSequence = 9;
    log->unsavedChanges = 4;
    Shell().updateWords[2] = 0;
    ASSERT_EQ(UndoLog_ClearHistory(log), S_OK);
    EXPECT_EQ(FileBytes(&log->undo).size(), 12u);
    EXPECT_EQ(log->undo.recordCount, 0);
    EXPECT_EQ(log->undo.current.operationId, 0);
    EXPECT_EQ(log->unsavedChanges, 0);
    EXPECT_EQ(log->savedSequence, 9);
    EXPECT_EQ(log->savedTracks.nItems, 0);
    EXPECT_EQ(log->mediaPoolSaved, 0);
    EXPECT_EQ(Shell().updateWords[2], 0x208u);

    log->modified = 1;
    ASSERT_EQ(HvList_InsertList(&log->savedEvents, -1, "12345678", 1), S_OK);
    log->snapshotBus = 3;
    UndoLog_ResetSavedParts(log);
    EXPECT_EQ(log->modified, 0);
    EXPECT_EQ(log->savedEvents.nItems, 0);
    EXPECT_EQ(log->savedEvents.cbItem, 8);
    EXPECT_EQ(log->snapshotBus, -2);
}

TEST_F(UndoLogTest, UnsavedChangesCount) {
    log->undo.current.operationId = 36;
    ASSERT_EQ(Project_AddChanges(project.handle(), 1), S_OK);
    ASSERT_EQ(Project_AddChanges(project.handle(), 1), S_OK);
    ASSERT_EQ(Project_AddChanges(project.handle(), -1), S_OK);
    EXPECT_EQ(log->unsavedChanges, 1);
    EXPECT_EQ(log->changed, 1);
    Shell().updateWords[2] = 0;
    Project_NotifyUndoStateIfClean(project.handle());
    EXPECT_EQ(Shell().updateWords[2], 0u) << "not clean";
    ASSERT_EQ(Project_AddChanges(project.handle(), 0), S_OK);
    EXPECT_EQ(log->unsavedChanges, 0);
    EXPECT_EQ(log->undo.current.operationId, 0);
    EXPECT_EQ(Shell().updateWords[2], 0x208u);
    Shell().updateWords[2] = 0;
    Project_NotifyUndoStateIfClean(project.handle());
    EXPECT_EQ(Shell().updateWords[2], 0x208u);
    FakeProject without;
    EXPECT_EQ(Project_AddChanges(without.handle(), 1), E_INVALIDARG);
}

TEST_F(UndoLogTest, DamagedPartsAreRefused) {
    Bytes records(20000);
    for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i / 100);
    g_saved[1] = records;
    g_saved[2] = {1, 2, 3, 4};
    ASSERT_EQ(UndoLog_BeginRecord(log, 1, 1, nullptr, FALSE), S_OK);
    ASSERT_EQ(Add(kTagData, 1), S_OK);
    ASSERT_EQ(Add(kTagData, 2), S_OK);
    ASSERT_EQ(UndoLog_EndRecord(log), S_OK);
    const Bytes good = FileBytes(&log->undo);
    const size_t first = 312;
    const uint32_t chunk = U32(good, first + 4);
    ASSERT_TRUE(U32(good, first + 8) & 0x80000000u);

    auto patch32 = [&](size_t at, uint32_t v) {
        Bytes b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT result;
    };
    Bytes garbled = good;
    for (size_t i = first + 40; i < first + 60; ++i) garbled[i] ^= 0x5A;
    const Case cases[] = {
        {"intact", good, S_OK},
        {"chunk past the record", patch32(first + 4, chunk + 4096), HV_E_READ},
        {"chunk below its header", patch32(first + 4, 10), HV_E_READ},
        {"raw size that does not match", patch32(first + 8, 0x80000000u | 19999u), E_FAIL},
        {"raw size beyond any expansion", patch32(first + 8, 0xFFFFFFFFu), E_FAIL},
        {"garbled compressed bytes", garbled, E_FAIL},
        {"unknown tag", patch32(first, UNDO_TAG('?', '?', '?', '?')), E_UNEXPECTED},
        {"failing reader", patch32(first, kTagFailRead), E_ACCESSDENIED},
    };
    for (const Case& c : cases) {
        SetFilePointer(log->undo.file, 0, nullptr, FILE_BEGIN);
        DWORD n;
        WriteFile(log->undo.file, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &n, nullptr);
        g_restored.clear();
        HRESULT hr = ReadLastRecord();
        if (c.result == E_FAIL) {
            EXPECT_TRUE(hr == E_FAIL || hr == c.result) << c.name;
        } else {
            EXPECT_EQ(hr, c.result) << c.name;
        }
    }

    // A file cut inside the second part's header.
    SetFilePointer(log->undo.file, 0, nullptr, FILE_BEGIN);
    DWORD n;
    WriteFile(log->undo.file, good.data(), static_cast<DWORD>(good.size()), &n, nullptr);
    SetFilePointer(log->undo.file, static_cast<LONG>(good.size() - 40), nullptr, FILE_BEGIN);
    SetEndOfFile(log->undo.file);
    log->undo.current.endOfRecord = 0;
    EXPECT_EQ(ReadLastRecord(), HV_E_READ);
}

} // namespace
