#include "media/qmbufferinfo.h"

#include <gtest/gtest.h>

using namespace Quenmark;

namespace {

class BufferInfoTest : public testing::Test {
protected:
    void SetUp() override {
        plain = OwnedFactory<CreateBufferInfo>::New();
        video = OwnedFactory<CreateVideoBufferInfo>::New();
        formats = OwnedFactory<CreateVideoInfo>::New();
    }
    void TearDown() override {
        EXPECT_EQ(plain->RefCount(), 1);
        EXPECT_EQ(video->RefCount(), 1);
        plain->Release();
        video->Release();
        formats->Release();
    }
    OwnedFactory<CreateBufferInfo>* plain = nullptr;
    OwnedFactory<CreateVideoBufferInfo>* video = nullptr;
    OwnedFactory<CreateVideoInfo>* formats = nullptr;
};

TEST_F(BufferInfoTest, AlignmentMustBeAPowerOfTwo) {
    IEditBufferInfo* b = nullptr;
    ASSERT_EQ(plain->CreateEditableWith(16, 64, 1000, &b), S_OK);
    EXPECT_EQ(b->SetAlignment(0), E_INVALIDARG);
    EXPECT_EQ(b->SetAlignment(6), E_INVALIDARG);
    EXPECT_EQ(b->Assign(0, 3, 100), E_INVALIDARG);
    EXPECT_EQ(b->GetAlignment(), 64u);
    EXPECT_EQ(b->GetSize(), 1000u);
    EXPECT_EQ(b->SetAlignment(1), S_OK);
    EXPECT_EQ(b->AssignSize(100), S_OK);
    EXPECT_EQ(b->GetPrefix(), 0u);
    EXPECT_EQ(b->GetAlignment(), 1u);
    EXPECT_EQ(b->GetSize(), 100u);
    IBufferInfo* bad = nullptr;
    EXPECT_EQ(plain->Create(0, 12, 10, &bad), E_INVALIDARG);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(plain->ReadOnlyPool().FreeCount(), 1); // the failed one went straight back
    b->Release();
}

TEST_F(BufferInfoTest, VideoSizeFollowsGeometry) {
    IEditVideoBufferInfo* v = nullptr;
    ASSERT_EQ(video->CreateEditableWith(32, 16, 0, -2560, 480, &v), S_OK);
    EXPECT_EQ(v->GetSize(), 1228800u);
    EXPECT_EQ(v->SetExtraSize(1024), S_OK);
    EXPECT_EQ(v->GetSize(), 1229824u);
    EXPECT_EQ(v->GetStride(), -2560);
    EXPECT_EQ(v->AssignGeometry(1440, 1080), S_OK);
    EXPECT_EQ(v->GetPrefix(), 0u);
    EXPECT_EQ(v->GetExtraSize(), 0u);
    EXPECT_EQ(v->GetAlignment(), 1u);
    EXPECT_EQ(v->GetSize(), 1440u * 1080);
    EXPECT_EQ(v->SetLines(0xFFFFFFFFu), S_OK); // lines are unsigned 32-bit
    EXPECT_EQ(v->GetSize(), 1440ull * 0xFFFFFFFFull);
    v->Release();
}

TEST_F(BufferInfoTest, FromVideoFormats) {
    IVideoInfoHV* bgra = nullptr;
    IVideoInfoHV* dv = nullptr;
    ASSERT_EQ(formats->CreateReadOnlyWithFormat(FOURCC_BGRA, 720, 480, 29.97, 1, 0, &bgra), S_OK);
    ASSERT_EQ(formats->CreateReadOnlyWithFormat(FOURCC_dvsd, 720, 480, 29.97, 1, 0, &dv), S_OK);
    IVideoBufferInfo* b = nullptr;
    ASSERT_EQ(video->CreateFromVideoInfo(bgra, &b), S_OK);
    EXPECT_EQ(b->GetStride(), -2880);
    EXPECT_EQ(b->GetLines(), 480u);
    EXPECT_EQ(b->GetSize(), 1382400u);
    EXPECT_EQ(b->GetExtraSize(), 0u);
    EXPECT_EQ(b->GetPrefix(), 0u);
    EXPECT_EQ(b->GetAlignment(), 1u);
    IVideoBufferInfo* none = nullptr;
    EXPECT_EQ(video->CreateFromVideoInfo(dv, &none), E_INVALIDARG);
    EXPECT_EQ(video->CreateFromVideoInfo(nullptr, &none), E_POINTER);
    EXPECT_EQ(video->CreateFromVideoInfoAligned(0, 48, bgra, &none), E_INVALIDARG);
    IBufferInfo* base = nullptr;
    ASSERT_EQ(plain->Create(64, 4096, 0, &base), S_OK);
    IVideoBufferInfo* aligned = nullptr;
    ASSERT_EQ(video->CreateFromBufferAndVideoInfo(base, bgra, &aligned), S_OK);
    EXPECT_EQ(aligned->GetPrefix(), 64u);
    EXPECT_EQ(aligned->GetAlignment(), 4096u);
    aligned->Release();
    base->Release();
    b->Release();
    dv->Release();
    bgra->Release();
}

TEST_F(BufferInfoTest, ReadOnlyDescriptionsAreShared) {
    IBufferInfo* a = nullptr;
    ASSERT_EQ(plain->Create(8, 8, 80, &a), S_OK);
    IBufferInfo* same = nullptr;
    ASSERT_EQ(plain->CreateFromInfo(a, &same), S_OK);
    EXPECT_EQ(same, a);
    same->Release();
    IEditBufferInfo* w = nullptr;
    ASSERT_EQ(plain->CreateEditableFromInfo(a, &w), S_OK);
    IBufferInfo* copy = nullptr;
    ASSERT_EQ(plain->CreateFromInfo(w, &copy), S_OK);
    EXPECT_NE(copy, static_cast<IBufferInfo*>(w));
    EXPECT_EQ(copy->GetSize(), 80u);
    EXPECT_EQ(copy->GetPrefix(), 8u);
    void* edit = nullptr;
    EXPECT_EQ(copy->QueryInterface(IID_IEditBufferInfo, &edit), E_NOINTERFACE);
    copy->Release();
    IEditBufferInfo* raw = w;
    w->Release();
    IEditBufferInfo* fresh = nullptr;
    ASSERT_EQ(plain->CreateEditable(&fresh), S_OK);
    EXPECT_EQ(fresh, raw); // recycled and cleared
    EXPECT_EQ(fresh->GetSize(), 0u);
    EXPECT_EQ(fresh->GetAlignment(), 1u);
    fresh->Release();
    a->Release();
}

} // namespace
