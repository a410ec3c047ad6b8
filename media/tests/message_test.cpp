#include "media/qmmessage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quenmark;

namespace {

class MessageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CreateMessageHeap(), S_OK);
        // A message alive for the whole test keeps the heap.
        ASSERT_EQ(CreateMessage(1, &keeper), S_OK);
    }
    void TearDown() override { keeper->Release(); }
    IMessage* keeper = nullptr;
};

TEST_F(MessageTest, ValuesByNameTypeAndIndex) {
    IMessage* m = nullptr;
    ASSERT_EQ(CreateMessage(42, &m), S_OK);
    EXPECT_EQ(m->GetId(), 42);
    int32_t v = 0;
    EXPECT_EQ(m->GetInt32(L"in", 0, &v), S_FALSE); // no entries
    ASSERT_EQ(m->SetInt32(L"in", 5), S_OK);
    ASSERT_EQ(m->SetInt32(L"in", 7), S_OK);
    ASSERT_EQ(m->SetUInt32(L"out", 9), S_OK);
    EXPECT_EQ(m->GetInt32(L"in", 0, &v), S_OK);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(m->GetInt32(L"in", 1, &v), S_OK);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(m->GetInt32(L"in", 2, &v), S_FALSE);
    EXPECT_EQ(m->GetInt32(L"out", 0, &v), S_FALSE); // set as unsigned
    EXPECT_EQ(m->GetInt32(L"input", 0, &v), S_OK);  // a name that extends an entry's name matches it
    EXPECT_EQ(m->GetInt32(L"IN", 0, &v), S_FALSE);
    EXPECT_EQ(m->SetInt32(nullptr, 1), E_POINTER);
    EXPECT_EQ(m->SetInt32(L"", 1), E_INVALIDARG);
    EXPECT_EQ(m->GetInt32(L"in", 0, nullptr), E_POINTER);
    ASSERT_EQ(m->SetUInt8(L"byte", 200), S_OK);
    uint8_t b = 0;
    EXPECT_EQ(m->GetUInt8(L"byte", 0, &b), S_OK);
    EXPECT_EQ(b, 200);
    ASSERT_EQ(m->SetString(L"name", L""), S_OK);
    ASSERT_EQ(m->SetString(L"tape", L"Reel 7"), S_OK);
    BSTR s = nullptr;
    ASSERT_EQ(m->GetString(L"name", 0, &s), S_OK);
    EXPECT_EQ(SysStringLen(s), 0u);
    SysFreeString(s);
    ASSERT_EQ(m->GetString(L"tape", 0, &s), S_OK);
    EXPECT_STREQ(s, L"Reel 7");
    SysFreeString(s);
    EXPECT_EQ(m->SetString(L"x", nullptr), E_POINTER);
    GUID g = IID_IMessage, back{};
    ASSERT_EQ(m->SetGuid(L"id", &g), S_OK);
    ASSERT_EQ(m->GetGuid(L"id", 0, &back), S_OK);
    EXPECT_EQ(back, g);
    ASSERT_EQ(m->SetDouble(L"rate", 29.97), S_OK);
    double d = 0;
    ASSERT_EQ(m->GetDouble(L"rate", 0, &d), S_OK);
    EXPECT_EQ(d, 29.97);
    m->Release();
}

TEST_F(MessageTest, HeldInterfacesAreReleasedWithTheMessage) {
    IMessage* inner = nullptr;
    ASSERT_EQ(CreateMessage(2, &inner), S_OK);
    IMessage* m = nullptr;
    ASSERT_EQ(CreateMessage(3, &m), S_OK);
    ASSERT_EQ(m->SetUnknown(L"buffer", inner), S_OK);
    IUnknown* got = nullptr;
    ASSERT_EQ(m->GetUnknown(L"buffer", 0, &got), S_OK);
    EXPECT_EQ(got, static_cast<IUnknown*>(inner));
    got->Release();
    LONG live = LiveMessageCount();
    inner->Release(); // still held by m
    EXPECT_EQ(LiveMessageCount(), live);
    m->Release();
    EXPECT_EQ(LiveMessageCount(), live - 2);
}

TEST_F(MessageTest, BufferGrowsInKilobyteSteps) {
    // 12 header bytes + 4 name bytes ("a" and its zero) + data.
    struct Case {
        size_t entryBytes, capacity;
    } cases[] = {{2016, 2048}, {2048, 3072}, {100, 1024}};
    for (const Case& c : cases) {
        Message* m = NewObject<Message>(9);
        std::wstring text((c.entryBytes - 16) / 2 - 1, L'x');
        ASSERT_EQ(m->SetString(L"a", text.c_str()), S_OK);
        EXPECT_EQ(m->BufferCapacity(), c.capacity) << c.entryBytes;
        m->Release();
    }
}

// A looper that records what it handles.
class RecordingLooper final : public MessageLooper {
public:
    QM_DELETING_DESTRUCTOR(RecordingLooper)
    HRESULT HandleMessage(IMessage* m) override {
        handled.push_back(m->GetId());
        Sleep(5);
        return S_OK;
    }
    HRESULT OnDequeue(IMessage* m) override { return m->GetId() == 99 ? S_FALSE : S_OK; }
    std::vector<int32_t>* sink = nullptr;
    std::vector<int32_t> handled;
    ~RecordingLooper() {
        if (sink) *sink = handled;
    }
};

TEST_F(MessageTest, LooperHandlesInOrderAndDrainsBeforeItEnds) {
    std::vector<int32_t> seen;
    RecordingLooper* looper = NewObject<RecordingLooper>();
    looper->sink = &seen;
    EXPECT_EQ(looper->Status(), S_OK);
    for (int32_t id : {10, 99, 11, 12}) {
        IMessage* m = nullptr;
        ASSERT_EQ(looper->CreateMessage(id, &m), S_OK);
        EXPECT_EQ(looper->Post(m), S_OK);
        m->Release();
    }
    looper->Release(); // the three posted messages are handled before the thread ends
    EXPECT_EQ(seen, (std::vector<int32_t>{10, 11, 12}));
}

TEST_F(MessageTest, SyncWaitsForEverythingPostedBefore) {
    RecordingLooper* looper = NewObject<RecordingLooper>();
    for (int32_t id : {1, 2}) {
        IMessage* m = nullptr;
        ASSERT_EQ(CreateMessage(id, &m), S_OK);
        looper->Post(m);
        m->Release();
    }
    ASSERT_EQ(SyncWithMessenger(looper->MessengerFace()), S_OK);
    EXPECT_EQ(looper->handled.size(), 2u);
    EXPECT_EQ(looper->Post(nullptr), E_POINTER);
    void* face = nullptr;
    EXPECT_EQ(looper->QueryInterface(IID_IMessage, &face), E_NOINTERFACE);
    looper->Release();
}

// A looper whose thread has stopped refuses posts, and a sync on it returns at once.
class StoppedLooper final : public MessageLooper {
public:
    QM_DELETING_DESTRUCTOR(StoppedLooper)
    void StopNow() { Stop(); }
};

TEST_F(MessageTest, StoppedLooperRefusesAtOnce) {
    StoppedLooper* looper = NewObject<StoppedLooper>();
    looper->StopNow();
    EXPECT_EQ(looper->Status(), E_FAIL);
    EXPECT_EQ(SyncWithMessenger(looper->MessengerFace()), E_FAIL);
    looper->Release();
}

} // namespace
