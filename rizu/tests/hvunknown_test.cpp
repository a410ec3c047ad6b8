#include "rizu/hvmemstream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts deletions through FinalRelease.
int g_deleted = 0;

class Counted : public CHvMemReadSequentialStream {
public:
    Counted() : CHvMemReadSequentialStream("abc", 3) {}
    ~Counted() override { ++g_deleted; }
};

TEST(HvUnknown, CountsAndAnswersItsInterfaces) {
    g_deleted = 0;
    auto* object = new Counted;
    EXPECT_EQ(object->AddRef(), 1u); // the count starts at 0
    ISequentialStream* stream = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&stream)), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    IStream* full = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(object->QueryInterface(IID_IStream, reinterpret_cast<void**>(&full)), E_NOINTERFACE);
    EXPECT_EQ(full, nullptr);
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(unknown->Release(), 2u);
    EXPECT_EQ(stream->Release(), 1u);
    EXPECT_EQ(g_deleted, 0);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(g_deleted, 1);
}

TEST(HvUnknown, MemoryStreamReadsToTheEnd) {
    const char data[] = "0123456789";
    auto* stream = new CHvMemReadSequentialStream(data, 10);
    stream->AddRef();
    char buffer[8] = {};
    ULONG read = 99;
    EXPECT_EQ(stream->Read(buffer, 6, &read), S_OK);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(buffer, 6), "012345");
    EXPECT_EQ(stream->Read(buffer, 8, &read), S_FALSE);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(stream->Read(buffer, 8, nullptr), S_FALSE);
    EXPECT_EQ(stream->GetBytesLeft(), 0u);
    EXPECT_EQ(stream->Write(data, 1, nullptr), E_NOTIMPL);
    stream->Release();
}

} // namespace
