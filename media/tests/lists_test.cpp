#include "media/qmlists.h"

#include <gtest/gtest.h>

using namespace Quenmark;
namespace DS = Quenmark_DirectShow;

namespace {

class Counted final : public Quenmark::Unknown {
public:
    QM_DELETING_DESTRUCTOR(Counted)
};

TEST(Lists, GrowthStepIsClamped) {
    EXPECT_EQ(ComPtrList<IUnknown>().GrowthStep(), 16);
    EXPECT_EQ((LifetimePtrList<IUnknown, NoLifetime<IUnknown>>(0).GrowthStep()), 4);
    EXPECT_EQ((LifetimePtrList<IUnknown, NoLifetime<IUnknown>>(1).GrowthStep()), 4);
    EXPECT_EQ((LifetimePtrList<IUnknown, NoLifetime<IUnknown>>(100000).GrowthStep()), 65536);
}

TEST(Lists, ComPointerListHoldsReferences) {
    Counted* objects[5];
    for (auto*& o : objects) o = NewObject<Counted>();
    {
        ComPtrList<IUnknown> list;
        for (auto* o : objects) ASSERT_EQ(list.Append(o), S_OK);
        EXPECT_EQ(list.Capacity(), 16);
        EXPECT_EQ(objects[0]->CurrentRefCount(), 2);
        EXPECT_EQ(list.Insert(objects[0], 6), E_INVALIDARG);
        EXPECT_EQ(list.Insert(nullptr, 0), E_POINTER);
        EXPECT_EQ(list.GetAt(5), nullptr);
        EXPECT_EQ(list.GetAt(-1), nullptr);
        EXPECT_EQ(list.RemoveRange(5, 1), E_INVALIDARG);
        EXPECT_EQ(list.RemoveRange(2, 10), S_FALSE); // clipped to the three at the end
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(objects[4]->CurrentRefCount(), 1);
        EXPECT_EQ(list.GetAt(1), static_cast<IUnknown*>(objects[1]));
        EXPECT_EQ(list.Insert(objects[4], 0), S_OK);
        EXPECT_EQ(list.GetAt(0), static_cast<IUnknown*>(objects[4]));
        LONG n = -2, end = -2;
        EXPECT_EQ(list.ClampRange(0, 0, &n, &end), S_FALSE);
        EXPECT_EQ(end, -1);
    }
    for (auto* o : objects) {
        EXPECT_EQ(o->CurrentRefCount(), 1); // the list's destructor released them
        o->Release();
    }
}

AM_MEDIA_TYPE Type(BYTE mark) {
    AM_MEDIA_TYPE t{};
    t.majortype = DS::MEDIATYPE_Audio;
    t.cbFormat = 4;
    t.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(4));
    memset(t.pbFormat, mark, 4);
    return t;
}

TEST(Lists, MediaTypesAreEnumeratedAsCopiesAndGoOutOfSync) {
    Counted* owner = NewObject<Counted>();
    {
        DS::MediaTypeSource source(owner);
        AM_MEDIA_TYPE a = Type(1), b = Type(2);
        ASSERT_EQ(source.AddItem(&a), S_OK);
        ASSERT_EQ(source.AddItem(&b), S_OK);
        DS::EnumMediaTypes* e = NewObject<DS::EnumMediaTypes>(&source);
        EXPECT_EQ(owner->CurrentRefCount(), 2);
        AM_MEDIA_TYPE* out[5];
        EXPECT_EQ(e->Next(2, out, nullptr), E_POINTER);
        ULONG fetched = 9;
        EXPECT_EQ(e->Next(5, out, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 2u);
        EXPECT_EQ(out[1]->pbFormat[0], 2);
        EXPECT_NE(out[1]->pbFormat, b.pbFormat); // a copy of its own
        EXPECT_EQ(out[2], nullptr);
        EXPECT_EQ(out[4], nullptr);
        DS::DeleteMediaType(out[0]);
        DS::DeleteMediaType(out[1]);
        EXPECT_EQ(e->Reset(), S_OK);
        EXPECT_EQ(e->Skip(3), S_FALSE);
        AM_MEDIA_TYPE c = Type(3);
        AM_MEDIA_TYPE items[1] = {c};
        ASSERT_EQ(source.SetItems(1, static_cast<const AM_MEDIA_TYPE*>(items)), S_OK);
        EXPECT_EQ(e->Next(1, out, nullptr), VFW_E_ENUM_OUT_OF_SYNC);
        EXPECT_EQ(e->Skip(1), VFW_E_ENUM_OUT_OF_SYNC);
        IEnumMediaTypes* clone = nullptr;
        ASSERT_EQ(e->Clone(&clone), S_OK);
        ASSERT_EQ(clone->Next(1, out, nullptr), S_OK);
        EXPECT_EQ(out[0]->pbFormat[0], 3);
        DS::DeleteMediaType(out[0]);
        EXPECT_EQ(e->Reset(), S_OK);
        EXPECT_EQ(e->Next(1, out, &fetched), S_OK);
        DS::DeleteMediaType(out[0]);
        EXPECT_EQ(owner->CurrentRefCount(), 3);
        clone->Release();
        e->Release();
        DS::FreeMediaType(&a);
        DS::FreeMediaType(&b);
        DS::FreeMediaType(&c);
    }
    EXPECT_EQ(owner->CurrentRefCount(), 1);
    owner->Release();
}

} // namespace

#include <thread>

namespace {

// A queue of counted entries in the way the library's queues use the mix-in.
class CountQueue : public Quenmark::Signaling {
public:
    void Push() {
        Lock();
        if (++count == 1) SetEvent(event_);
        Unlock();
    }
};

TEST(Signaling, WaitUntilCountedWakesOnAProducer) {
    CountQueue q;
    ASSERT_EQ(q.CreateEventIfNeeded(), S_OK);
    EXPECT_FALSE(q.WaitUntilCounted(0, false)); // nothing and no wait
    q.Unlock();
    std::thread producer([&] { q.Push(); });
    bool counted = false;
    while (!counted) { // a wake-up may come before the producer's entry is seen
        counted = q.WaitUntilCounted(INFINITE, false);
        q.Unlock();
    }
    producer.join();
    EXPECT_TRUE(q.WaitForEvent(0, false));
    q.Reset();
    EXPECT_FALSE(q.WaitForEvent(0, false));
}

} // namespace
