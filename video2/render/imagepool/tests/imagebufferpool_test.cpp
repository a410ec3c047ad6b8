// The image buffer pool: size classes, use counts, the frame cache and its keys.
#include "video2/render/imagepool/framekey.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <gtest/gtest.h>

#include <cstring>

namespace imagebufferpool_test {

// A key owned by the test; the pool keeps copies of its own.
struct Key {
    explicit Key(const char* text) : hash(HvHash_CreateSHA1()) { hash->Update(text, int32_t(std::strlen(text))); }
    ~Key() { hash->Release(); }
    Key(const Key&) = delete;
    IHash* operator&() const { return hash; }
    IHash* operator->() const { return hash; }
    IHash* hash;
};

TEST(FrameKey, Sha1OfKnownTexts) {
    Key abc("abc");
    int32_t n = 0;
    const uint8_t* d = abc->GetDigest(&n);
    const uint8_t expected[20] = {0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                  0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d};
    EXPECT_EQ(n, 20);
    EXPECT_EQ(std::memcmp(d, expected, 20), 0);
    Key a("frame 1"), b("frame 1"), c("frame 2");
    a->GetDigest(nullptr);
    EXPECT_EQ(a->Compare(&b), 0);
    EXPECT_EQ(a->Compare(&c), 1);
}

TEST(ImageBufferPool, ClassesMadeOnDemandAndRegistered) {
    CImageBufferPool pool;
    CImageBuffer* b = pool.AcquireBySize(1000);
    ASSERT_NE(b, nullptr);
    auto classes = pool.GetClasses();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].minSize, 1000);
    EXPECT_EQ(classes[0].maxSize, 1251) << "sizes 1,000 to 1,250";
    EXPECT_EQ(b->GetAllocatedBytes(), 1251);
    pool.Release(b);
    pool.Release(b);
    EXPECT_EQ(pool.GetUseCount(b), 0) << "a second release leaves the count at 0";

    CImageBufferPool registered;
    // 10 x 25 grey pixels: rows of 12 bytes, 300 bytes.
    ASSERT_EQ(registered.RegisterFormat(10, 25, HVPIXELTYPE_GRAY8, 5000), S_OK);
    classes = registered.GetClasses();
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].minSize, 300);
    EXPECT_EQ(classes[0].maxSize, 301);
    EXPECT_EQ(classes[0].budget, 5000);
    EXPECT_EQ(registered.CountBudgetedClasses(), 1);
    registered.UnregisterFormat(10, 25, HVPIXELTYPE_GRAY8);
    EXPECT_EQ(registered.CountBudgetedClasses(), 0);
}

TEST(ImageBufferPool, AcquiredFramesAreFormattedAndRecycled) {
    CImageBufferPool pool;
    CImageBuffer* a = pool.Acquire(64, 32, HVPIXELTYPE_BGRA32, 0, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetWidth(), 64);
    EXPECT_EQ(a->GetStride(false), 256);
    EXPECT_EQ(a->GetStride(true), -256);
    auto* top = static_cast<uint8_t*>(a->LockBits(true));
    auto* first = static_cast<uint8_t*>(a->LockBits(false));
    EXPECT_EQ(top - first, 256 * 31) << "the visual top row is the last in memory";
    pool.Release(a);
    CImageBuffer* again = pool.Acquire(64, 32, HVPIXELTYPE_BGRA32, 0, false);
    EXPECT_EQ(again, a) << "the free buffer is reused";
    pool.Release(again);
}

TEST(ImageBufferPool, KeyedFramesAreFoundUntilMadeWritable) {
    CImageBufferPool pool;
    const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
    CImageBuffer* a = pool.Acquire(16, 16, HVPIXELTYPE_BGRA32, 0, false);
    Key key("event 7 at 1 s");
    ASSERT_EQ(pool.SetKey(a, &key, 0x1234, false, false), a);
    EXPECT_TRUE(a->IsCached());
    int32_t code = 0;
    CImageBuffer* hit = pool.Lookup(&key, &code);
    EXPECT_EQ(hit, a);
    EXPECT_EQ(code, 0x1234);
    EXPECT_EQ(pool.GetUseCount(a), 2);
    // A frame with two users gets a private copy when keyed again; the original keeps its other user.
    Key other("other");
    CImageBuffer* copy = pool.SetKey(a, &other, 0, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(pool.GetUseCount(a), 1);
    // A cached frame is never written: the writer gets a copy and the cache keeps the frame.
    CImageBuffer* writable = pool.MakeWritable(a, gpu, HVPIXELTYPE_BGRA32, 0, 3, false);
    ASSERT_NE(writable, nullptr);
    EXPECT_NE(writable, a);
    EXPECT_FALSE(writable->IsCached());
    CImageBuffer* cached = pool.Lookup(&key, nullptr);
    EXPECT_EQ(cached, a);
    pool.Release(cached);
    EXPECT_TRUE(pool.Contains(&other, nullptr));
    pool.Release(writable);
    pool.Release(copy);
}

TEST(ImageBufferPool, MustSucceedFailuresAbortTheFrame) {
    CImageBufferPool pool;
    EXPECT_EQ(pool.Acquire(0, 10, HVPIXELTYPE_BGRA32, 0, false), nullptr);
    bool thrown = false;
    try {
        pool.Acquire(0, 10, HVPIXELTYPE_BGRA32, 0, true);
    } catch (const ImageBufferPoolOutOfMemory& e) {
        thrown = e.hr == E_OUTOFMEMORY;
    }
    EXPECT_TRUE(thrown);
    HRESULT hr = S_OK;
    EXPECT_TRUE(pool.GetLastFailure(&hr, true));
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_FALSE(pool.GetLastFailure(&hr, false));
}

TEST(ImageBufferPool, FilledFramesCarryTheirAlpha) {
    CImageBufferPool pool;
    const tHVDIBPIXEL half = {0, 0, 1, 0.5f}, opaque = {1, 0, 0, 1};
    CImageBuffer* a = pool.AcquireFilled(4, 2, HVPIXELTYPE_BGRA32, 0, &half, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->HasAlpha());
    const auto* p = static_cast<const uint8_t*>(a->LockBits(false));
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 128);
    CImageBuffer* b = pool.AcquireFilled(4, 2, HVPIXELTYPE_BGRA32, 0, &opaque, false);
    EXPECT_FALSE(b->HasAlpha());
    pool.Release(a);
    pool.Release(b);
}

} // namespace imagebufferpool_test
