#include "qvfxengine/qvfximagememory.h"
#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxgrovel.h"
#include "qvfxengine/qvfxstrings.h"

#include <gtest/gtest.h>

namespace qvfximagememory_test {

TEST(QvfxImageMemory, TheBlockIsMadeAtTheFirstLockAndOutlivesEveryUnlock) {
    QvfxImageMemory record;
    QvfxImageMemory_Init(&record, nullptr, 64);
    EXPECT_EQ(record.block, nullptr);
    void* first = nullptr;
    ASSERT_NE(QvfxImageMemory_Lock(&record, &first), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<const unsigned char*>(first)[63], 0) << "zero-filled";
    EXPECT_EQ(record.lockCount, 1);
    void* second = nullptr;
    QvfxImageMemory_Lock(&record, &second);
    EXPECT_EQ(second, first);
    EXPECT_EQ(record.lockCount, 1) << "the count rises only when the block is made";
    QvfxImageMemory_Unlock(&record);
    QvfxImageMemory_Unlock(&record);
    EXPECT_EQ(record.block, first);
    EXPECT_EQ(record.lockCount, -1);
    QvfxImageMemory_FreeBlock(&record);
    EXPECT_EQ(record.block, nullptr);
    QvfxImageMemory_FreeBlock(&record);
}

TEST(QvfxImageMemory, ARecordOfSizeZeroAlwaysLocksToNull) {
    QvfxImageMemory record;
    QvfxImageMemory_Init(&record, nullptr, 0);
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(QvfxImageMemory_Lock(&record, &block), nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(record.lockCount, 0);
}

TEST(QvfxImageMemory, HeapFreeClearsThePointerAndIgnoresNull) {
    void* block = QvfxAlloc(16);
    ASSERT_NE(block, nullptr);
    QvfxHeap_Free(&block);
    EXPECT_EQ(block, nullptr);
    QvfxHeap_Free(&block);
    QvfxHeap_Free(nullptr);
}

TEST(QvfxImageMemory, EndingDiscoveryTwiceAnswersOneTheSecondTime) {
    CQvfxEngine* engine = new CQvfxEngine();
    ASSERT_EQ(engine->Init(L""), S_OK);
    ASSERT_EQ(engine->BeginGrovel(TRUE), S_OK);
    EXPECT_FALSE(engine->grovel->IsCacheChanged());
    EXPECT_EQ(engine->EndGrovel(), 0);
    EXPECT_EQ(engine->EndGrovel(), 1);
    engine->Shutdown();
    delete engine;
}

} // namespace qvfximagememory_test
