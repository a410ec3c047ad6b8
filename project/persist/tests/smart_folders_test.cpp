// Smart folders in the project file, and records of kinds that nothing in this build writes.
#include "project/persist/memory_stream.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/project_lists.h"
#include "project/persist/stream_text.h"
#include "project/persist/typed_chunk.h"

#include "test_support.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvriff.h"
#include "windows/mediabin.h"
#include "windows/searchdescription.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace smart_folders_test {

using namespace ptest;
using namespace projectfile;

void PutText(Bytes& b, const std::wstring& text) {
    Put32(b, static_cast<uint32_t>((text.size() + 1) * 2));
    Put(b, text.c_str(), (text.size() + 1) * 2);
}

HVSEARCHCONDITION* Condition(int32_t anyField, int32_t field, int32_t op, const wchar_t* text,
                             const wchar_t* from = L"", const wchar_t* to = L"") {
    HVSEARCHCONDITION* c = SearchCondition_New();
    c->anyField = anyField;
    c->fieldId = field;
    c->op = op;
    lstrcpynW(c->text, text, HVSEARCH_TEXT_ROOM);
    lstrcpynW(c->from, from, HVSEARCH_TEXT_ROOM);
    lstrcpynW(c->to, to, HVSEARCH_TEXT_ROOM);
    return c;
}

// A saved search "Long takes": the length between 10 and 20, and a text "Take" in any field.
CSearchSmartFolder* LongTakes() {
    CSearchDescription* d = SearchDescription_Create();
    d->Append(Condition(0, 9, HVSEARCHOP_BETWEEN, L"", L"10", L"20"));
    d->Append(Condition(1, 0, HVSEARCHOP_CONTAINS, L"Take"));
    CSearchSmartFolder* folder = CSearchSmartFolder::Create(d, L"Long takes");
    d->Release();
    return folder;
}

Bytes Written(const CSearchSmartFolder* folder) {
    IHvMemoryBufferStream* s = new IHvMemoryBufferStream();
    EXPECT_EQ(SmartFolder_Write(folder, s), S_OK);
    void* data = nullptr;
    ULONG size = 0;
    s->GetBuffer(&data, &size);
    Bytes b(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    s->Release();
    return b;
}

std::wstring Describe(const CSearchSmartFolder* f) {
    std::wstring s = f->Name();
    for (int i = 0; f->Description() && i < f->Description()->Count(); ++i) {
        const HVSEARCHCONDITION* c = f->Description()->At(i);
        s += L" [" + std::to_wstring(c->anyField) + L"," + std::to_wstring(c->fieldId) + L"," +
             std::to_wstring(c->op) + L"," + c->text + L"," + c->from + L"," + c->to + L"]";
    }
    return s;
}

TEST(SmartFolders, TheRecordIsLaidOutAsTheFormatSays) {
    CSearchSmartFolder* folder = LongTakes();
    Bytes expected;
    Put32(expected, 1); // the folder record's version
    PutText(expected, L"Long takes");
    Put32(expected, 1); // the description's version
    Put32(expected, 2); // conditions
    Put32(expected, 0), Put32(expected, 9), Put32(expected, 5);
    PutText(expected, L"10");
    PutText(expected, L"20");
    Put32(expected, 1), Put32(expected, 0), Put32(expected, 0);
    PutText(expected, L"Take");
    EXPECT_EQ(Written(folder), expected);

    IHvMemoryBufferStream* s = new IHvMemoryBufferStream();
    s->Write(expected.data(), static_cast<ULONG>(expected.size()), nullptr);
    IStream_SeekTo(s, 0);
    CSearchSmartFolder* read = nullptr;
    ASSERT_EQ(SmartFolder_Read(s, &read), S_OK);
    EXPECT_EQ(Describe(read), Describe(folder));
    s->Release();
    CSearchSmartFolder::Destroy(read);
    CSearchSmartFolder::Destroy(folder);
}

TEST(SmartFolders, DamagedRecordsAreRefusedWithoutAFolder) {
    CSearchSmartFolder* folder = LongTakes();
    const Bytes good = Written(folder);
    CSearchSmartFolder::Destroy(folder);
    Bytes version2 = good;
    version2[0] = 2;
    Bytes description2 = good;
    description2[4 + 4 + 22] = 2; // the description's version
    Bytes longName;
    Put32(longName, 1);
    PutText(longName, std::wstring(300, L'n'));
    Put32(longName, 1);
    Put32(longName, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        HRESULT expected;
        size_t nameLength;
    } cases[] = {
        {"folder version 2", version2, E_FAIL, 0},
        {"description version 2", description2, E_FAIL, 0},
        {"cut inside the last text", Bytes(good.begin(), good.end() - 3), E_FAIL, 0},
        {"cut inside the version", Bytes(good.begin(), good.begin() + 3), E_FAIL, 0},
        {"a name of 300 characters is cut to 259", longName, S_OK, 259},
    };
    for (const Case& c : cases) {
        IHvMemoryBufferStream* s = new IHvMemoryBufferStream();
        if (!c.bytes.empty()) s->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), nullptr);
        IStream_SeekTo(s, 0);
        CSearchSmartFolder* read = reinterpret_cast<CSearchSmartFolder*>(1);
        EXPECT_EQ(SmartFolder_Read(s, &read), c.expected) << c.name;
        if (SUCCEEDED(c.expected)) {
            ASSERT_NE(read, nullptr) << c.name;
            EXPECT_EQ(std::wcslen(read->Name()), c.nameLength) << c.name;
            CSearchSmartFolder::Destroy(read);
        } else {
            EXPECT_EQ(read, nullptr) << c.name;
        }
        s->Release();
    }
}

class SavedProjects : public testing::Test {
protected:
    HRESULT Save(HVPROJECT* p, ScratchFile& file) {
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        HRESULT hr = ProjectFile_Write(file.handle(), stream, p, 0, task.handle());
        stream->Release();
        return hr;
    }
    HRESULT Open(ScratchFile& file, HVPROJECT* p) {
        file.Seek(0);
        IHvFileStream* stream = new IHvFileStream(file.handle());
        FakeTask task;
        HRESULT hr = ProjectFile_Read(file.handle(), stream, p, 0, task.handle(), L"C:\\folders.crp", nullptr,
                                      nullptr, FALSE);
        stream->Release();
        return hr;
    }
    FakeHooks hooks;
};

TEST_F(SavedProjects, SmartFoldersAreSavedAndOpenedWithTheProject) {
    FakeProject saved;
    HVPROJECT* p = saved.handle();
    CSearchDescription* d = SearchDescription_Create();
    d->Append(Condition(0, 13, HVSEARCHOP_LACKS, L"\\Archive\\"));
    CSearchSmartFolder* second = CSearchSmartFolder::Create(d, L"Not archived");
    d->Release();
    ASSERT_EQ(SmartFolderList_Insert(&p->smartFolders.list, LongTakes(), 0, 1), S_OK);
    ASSERT_EQ(SmartFolderList_Insert(&p->smartFolders.list, second, 1, 1), S_OK);
    ScratchFile file(L"folders.crp");
    ASSERT_EQ(Save(p, file), S_OK);

    FakeProject opened;
    ASSERT_EQ(Open(file, opened.handle()), S_OK);
    tHVLIST& list = opened.handle()->smartFolders.list;
    ASSERT_EQ(list.nItems, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Describe(reinterpret_cast<CSearchSmartFolder**>(list.pItems)[i]),
                  Describe(reinterpret_cast<CSearchSmartFolder**>(p->smartFolders.list.pItems)[i]));
}

// A record of a kind that nothing in this build writes (here the video output's plug-ins, without a plug-in
// host) is left out with a line in the process log; the rest of the project is saved.
TEST_F(SavedProjects, RecordsThatNothingWritesAreLeftOutAndTheSaveGoesOn) {
    FakeProject saved;
    HVPROJECT* p = saved.handle();
    ASSERT_FALSE(ProjectFile_HasTypedChunkWriter(kVideoPluginChunk));
    tHVLIST chain{};
    ASSERT_EQ(HvList_CreatePtrList(&chain, 4, 4), S_OK);
    int instance = 1;
    void* item = &instance;
    ASSERT_EQ(HvList_InsertList(&chain, -1, &item, 1), S_OK);
    p->videoOutputFx = &chain;
    ASSERT_EQ(SmartFolderList_Insert(&p->smartFolders.list, LongTakes(), 0, 1), S_OK);
    ScratchFile file(L"unwritten.crp");
    EXPECT_EQ(Save(p, file), S_OK);
    p->videoOutputFx = nullptr;
    HvList_Destroy(&chain);

    FakeProject opened;
    ASSERT_EQ(Open(file, opened.handle()), S_OK);
    EXPECT_EQ(opened.handle()->videoOutputFx, nullptr) << "the chain's list was written empty";
    EXPECT_EQ(opened.handle()->smartFolders.list.nItems, 1) << "the lists after it are there";
}

} // namespace smart_folders_test
