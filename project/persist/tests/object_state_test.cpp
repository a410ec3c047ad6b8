#include "project/persist/memory_stream.h"
#include "project/persist/object_state.h"

#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const CLSID kClassA = {0x0A0A0A0A, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const CLSID kClassB = {0x0B0B0B0B, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// A plug-in object with the operation slots the state helpers use, and an IPersistStream holding one int32.
class FakePlugin : public IUnknown {
public:
    explicit FakePlugin(const CLSID& clsid) : clsid_(clsid), persist_(this) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (IsEqualIID(iid, IID_IUnknown))
            *out = static_cast<IUnknown*>(this);
        else if (IsEqualIID(iid, IID_IPersistStream))
            *out = &persist_;
        else
            return *out = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    virtual HRESULT STDMETHODCALLTYPE Slot3() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot4() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot5() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot6() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot7() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot8() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot9() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot10() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot11() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot12() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot13() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot14() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetStateValue(int32_t v) { return value = v, S_OK; }   // 15
    virtual HRESULT STDMETHODCALLTYPE GetStateValue(int32_t* v) { return *v = value, S_OK; } // 16
    virtual HRESULT STDMETHODCALLTYPE Slot17() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE Slot18() { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL on) { return enabled = on, S_OK; } // 19
    virtual HRESULT STDMETHODCALLTYPE IsEnabled() { return enabled ? S_OK : S_FALSE; }   // 20

    ULONG refs = 1;
    BOOL enabled = TRUE;
    int32_t value = 0;
    int32_t state = 0;

private:
    class Persist : public IPersistStream {
    public:
        explicit Persist(FakePlugin* owner) : owner_(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            return owner_->QueryInterface(iid, out);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return owner_->AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return owner_->Release(); }
        HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return *id = owner_->clsid_, S_OK; }
        HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
        HRESULT STDMETHODCALLTYPE Load(IStream* s) override {
            ULONG n;
            return s->Read(&owner_->state, 4, &n) == S_OK && n == 4 ? S_OK : E_FAIL;
        }
        HRESULT STDMETHODCALLTYPE Save(IStream* s, BOOL) override {
            ULONG n;
            return s->Write(&owner_->state, 4, &n);
        }
        HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
            return size->QuadPart = 4, S_OK;
        }

    private:
        FakePlugin* owner_;
    };

    CLSID clsid_;
    Persist persist_;
};

static_assert(sizeof(void*) == 8);

std::string StreamBytes(IHvMemoryBufferStream* s) {
    void* data;
    ULONG size;
    s->GetBuffer(&data, &size);
    return std::string(static_cast<char*>(data), size);
}

void Rewind(IStream* s) {
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
}

TEST(ObjectState, SavedWithStateAndRestoredIntoTheSameClass) {
    FakePlugin from(kClassA);
    from.value = 42;
    from.state = 0x11223344;
    auto* stream = new IHvMemoryBufferStream();
    ASSERT_EQ(ProjectFile_SaveObjectState(stream, TRUE, &from), S_OK);
    std::string b = StreamBytes(stream);
    ASSERT_EQ(b.size(), 8u + 16u + 4u);
    int32_t words[2];
    std::memcpy(words, b.data(), 8);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 42);
    EXPECT_EQ(std::memcmp(b.data() + 8, &kClassA, 16), 0);
    EXPECT_EQ(from.refs, 1u) << "the IPersistStream reference is released";

    FakePlugin to(kClassA);
    to.enabled = FALSE;
    Rewind(stream);
    ASSERT_EQ(ProjectFile_LoadObjectState(stream, TRUE, &to), S_OK);
    EXPECT_TRUE(to.enabled);
    EXPECT_EQ(to.value, 42);
    EXPECT_EQ(to.state, 0x11223344);
    EXPECT_EQ(to.refs, 1u);
    stream->Release();
}

TEST(ObjectState, WithoutStateOnlyTheEnabledFlagTravels) {
    FakePlugin from(kClassA);
    from.enabled = FALSE;
    from.value = 7;
    from.state = 99;
    auto* stream = new IHvMemoryBufferStream();
    ASSERT_EQ(ProjectFile_SaveObjectState(stream, FALSE, &from), S_OK);
    std::string b = StreamBytes(stream);
    ASSERT_EQ(b.size(), 8u);
    int32_t words[2];
    std::memcpy(words, b.data(), 8);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 7);

    FakePlugin to(kClassA);
    Rewind(stream);
    ASSERT_EQ(ProjectFile_LoadObjectState(stream, FALSE, &to), S_OK);
    EXPECT_FALSE(to.enabled);
    EXPECT_EQ(to.state, 0);
    stream->Release();
}

TEST(ObjectState, AnotherClassOrShortDataIsRefused) {
    FakePlugin from(kClassA);
    from.state = 5;
    auto* stream = new IHvMemoryBufferStream();
    ASSERT_EQ(ProjectFile_SaveObjectState(stream, TRUE, &from), S_OK);

    FakePlugin other(kClassB);
    other.state = 77;
    Rewind(stream);
    EXPECT_EQ(ProjectFile_LoadObjectState(stream, TRUE, &other), HV_E_READ);
    EXPECT_EQ(other.state, 77) << "its persistent state stays";
    EXPECT_EQ(other.refs, 1u);

    auto* tiny = new IHvMemoryBufferStream();
    ULONG n;
    tiny->Write("abc", 3, &n);
    Rewind(tiny);
    EXPECT_EQ(ProjectFile_LoadObjectState(tiny, TRUE, &other), HV_E_READ);
    EXPECT_EQ(ProjectFile_LoadObjectState(tiny, TRUE, nullptr), E_INVALIDARG);
    tiny->Release();
    stream->Release();
}

} // namespace
