#include "rizu/hvrefbase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

class Counted : public CHvRefBase {
public:
    explicit Counted(int* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int value = 0;

private:
    int* deaths_;
};

TEST(CHvRefBase, StartsAtZeroAndTheLastReleaseDeletes) {
    int deaths = 0;
    Counted* c = new Counted(&deaths);
    EXPECT_EQ(c->GetRefCount(), 0);
    EXPECT_EQ(c->AddRef(), 1);
    EXPECT_EQ(c->AddRef(), 2);
    EXPECT_EQ(c->Release(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(c->Release(), 0);
    EXPECT_EQ(deaths, 1);
}

TEST(CHvRefBase, AllocatedZeroFilled) {
    struct Plain : CHvRefBase {
        int fields[16];
    };
    // Fill a block of the same size first, so that a recycled heap block would show.
    void* junk = HvMem_AllocZ(sizeof(Plain));
    std::memset(junk, 0xAB, sizeof(Plain));
    HvMem_Free(junk);
    CHvPtr<Plain> p(new Plain);
    for (int v : p->fields) EXPECT_EQ(v, 0);
}

TEST(CHvPtr, HoldersShareOneObject) {
    int deaths = 0;
    {
        CHvPtr<Counted> a(new Counted(&deaths));
        EXPECT_EQ(a->GetRefCount(), 1);
        CHvPtr<Counted> b(a);
        CHvConstPtr<Counted> c(a.Get());
        EXPECT_EQ(a->GetRefCount(), 3);
        b->value = 5;
        EXPECT_EQ(c->value, 5);
        a.Reset();
        EXPECT_TRUE(a.IsNull());
        EXPECT_FALSE(a);
        EXPECT_EQ(deaths, 0);
        b = nullptr;
        EXPECT_EQ(c->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(CHvPtr, AssignmentTakesTheNewReferenceFirst) {
    int deaths = 0;
    CHvPtr<Counted> a(new Counted(&deaths));
    // Assigning the object already held changes nothing.
    a = a.Get();
    EXPECT_EQ(a->GetRefCount(), 1);
    a = a;
    EXPECT_EQ(deaths, 0);
    // A second holder of the same object, then the first one moves on to another object.
    CHvPtr<Counted> b;
    b = a;
    a = new Counted(&deaths);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    b = a;
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(a->GetRefCount(), 2);
}

TEST(CHvPtr, CountsHoldAcrossThreads) {
    int deaths = 0;
    CHvPtr<Counted> shared(new Counted(&deaths));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CHvPtr<Counted> local(shared);
                CHvConstPtr<Counted> other(local.Get());
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared.Reset();
    EXPECT_EQ(deaths, 1);
}

} // namespace
