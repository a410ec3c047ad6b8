#include "rizu/hvstd.h"

#include "hvtempfolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace hvstd_test {

using Bytes = std::vector<uint8_t>;

// An output stream over a memory block, for byte checks.
struct MemoryOut {
    explicit MemoryOut(size_t size) : block(size, 0xEE) {
        memory.attach(block.data(), static_cast<uint32_t>(block.size()));
        stream.set_buffer(&memory);
    }
    Bytes Written() const { return Bytes(block.begin(), block.begin() + static_cast<long>(const_cast<hvstd::mbuffer&>(memory).tell())); }
    Bytes block;
    hvstd::mbuffer memory;
    hvstd::ostream stream;
};

TEST(StreamLibrary, ValuesTravelAsTheirOwnLittleEndianBytes) {
    struct Case {
        const char* name;
        std::function<void(hvstd::ostream&)> write;
        Bytes bytes;
    } cases[] = {
        {"u32 5", [](hvstd::ostream& s) { s.insert(uint32_t{5}); }, {5, 0, 0, 0}},
        {"double 1.0", [](hvstd::ostream& s) { s.insert(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"float -2", [](hvstd::ostream& s) { s.insert(-2.0f); }, {0, 0, 0, 0xC0}},
        {"i16 -2", [](hvstd::ostream& s) { s.insert(int16_t{-2}); }, {0xFE, 0xFF}},
        {"i64 1", [](hvstd::ostream& s) { s.insert(int64_t{1}); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"u8 and bool", [](hvstd::ostream& s) { s.insert(uint8_t{7}).insert(true); }, {7, 1}},
        {"wchar", [](hvstd::ostream& s) { s.insert(L'A'); }, {0x41, 0}},
        {"zero-terminated wide text", [](hvstd::ostream& s) { s.insert(L"ab"); }, {0x61, 0, 0x62, 0}},
        {"zero-terminated narrow text", [](hvstd::ostream& s) { s.insert("ab"); }, {0x61, 0x62}},
        {"standard string", [](hvstd::ostream& s) { s.insert(std::wstring(L"ab")); }, {2, 0, 0, 0, 0x61, 0, 0x62, 0}},
        {"empty standard string", [](hvstd::ostream& s) { s.insert(std::wstring()); }, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MemoryOut out(32);
        c.write(out.stream);
        EXPECT_EQ(out.Written(), c.bytes) << c.name;
    }
    MemoryOut out(8);
    EXPECT_FALSE(out.stream.parser().write_wstring(out.stream, nullptr)) << "a null text writes nothing";
    EXPECT_FALSE(out.stream.parser().write_bytes(out.stream, nullptr, 3));
    EXPECT_TRUE(out.Written().empty());
}

TEST(StreamLibrary, ReadingGivesTheValuesBackAndStringsTheirCount) {
    const Bytes bytes = {3, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    hvstd::imstream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::wstring text;
    uint32_t five = 0;
    double one = 0;
    in.extract(text).extract(five).extract(one);
    EXPECT_EQ(text, L"abc");
    EXPECT_EQ(five, 5u);
    EXPECT_EQ(one, 1.0);
    EXPECT_TRUE(in.memory().eof());
    // A count beyond the data appends what is there and stops.
    const Bytes damaged = {0xFF, 0xFF, 0xFF, 0x7F, 0x61, 0};
    hvstd::imstream bad(damaged.data(), static_cast<uint32_t>(damaged.size()));
    std::wstring got;
    bad.extract(got);
    EXPECT_EQ(got, L"a");
    // No count at all appends nothing.
    hvstd::imstream empty(damaged.data(), 2);
    std::wstring none = L"x";
    empty.extract(none);
    EXPECT_EQ(none, L"x");
}

TEST(StreamLibrary, MemoryBuffersNeverGrowAndSeekWithinTheirBlock) {
    uint8_t block[10] = {};
    hvstd::mbuffer m;
    m.attach(block, 3);
    uint8_t out[4] = {};
    EXPECT_TRUE(m.read(out, 4)) << "a short memory read succeeds";
    EXPECT_FALSE(m.read(out, 1));
    EXPECT_TRUE(m.eof());
    m.attach(block, 10);
    EXPECT_TRUE(m.seek(4, 0));
    EXPECT_TRUE(m.seek(100, 1));
    EXPECT_EQ(m.tell(), 10);
    EXPECT_FALSE(m.seek(100, 1)) << "clamped back onto the old position";
    EXPECT_TRUE(m.seek(-20, 2));
    EXPECT_EQ(m.tell(), 0);
    EXPECT_TRUE(m.seek(0, 0));
    EXPECT_FALSE(m.seek(-5, 0)) << "already at the start";
    EXPECT_TRUE(m.seek(3, 2)) << "from the end forward: the end, never beyond";
    EXPECT_EQ(m.tell(), 10);
    EXPECT_FALSE(m.seek(5, 7)) << "an unknown origin moves nothing";
    m.seek(8, 0);
    const uint8_t src[4] = {1, 2, 3, 4};
    EXPECT_TRUE(m.write(src, 4)) << "bytes beyond the end are dropped";
    EXPECT_EQ(block[9], 2);
    EXPECT_FALSE(m.write(src, 1));
    EXPECT_FALSE(m.read(nullptr, 1));
}

TEST(StreamLibrary, FileBuffersOpenInTheirModesAndFailClosed) {
    TempFolder folder;
    const std::wstring a = folder / L"a.bin";
    const std::wstring b = folder / L"b.bin";
    hvstd::fbuffer f;
    EXPECT_FALSE(f.open(a.c_str(), 0, 1)) << "reading a missing file fails";
    EXPECT_FALSE(f.is_open());
    EXPECT_FALSE(f.write("x", 1));
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.size(), 0);
    EXPECT_TRUE(f.eof());
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.open(nullptr, 1, 0));
    EXPECT_TRUE(f.open(a.c_str(), 2, 0)) << "read and write creates a missing file";
    EXPECT_TRUE(f.write("abcd", 4));
    EXPECT_EQ(f.size(), 4);
    EXPECT_TRUE(f.seek(-2, 2));
    char two[2];
    EXPECT_TRUE(f.read(two, 2));
    EXPECT_EQ(two[0], 'c');
    EXPECT_FALSE(f.read(two, 1)) << "a short file read fails";
    EXPECT_TRUE(f.open(b.c_str(), 1, 0)) << "opening another file closes the first";
    HANDLE check = CreateFileW(a.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(check, INVALID_HANDLE_VALUE) << "the first file is no longer held";
    CloseHandle(check);
    EXPECT_TRUE(f.close());

    hvstd::ofstream out;
    ASSERT_TRUE(out.open(b.c_str()));
    out.insert(uint32_t{0x11223344}).insert(std::wstring(L"hi"));
    out.close();
    hvstd::ifstream in;
    ASSERT_TRUE(in.open(b.c_str()));
    uint32_t v = 0;
    std::wstring text;
    in.extract(v).extract(text);
    EXPECT_EQ(v, 0x11223344u);
    EXPECT_EQ(text, L"hi");
    EXPECT_TRUE(in.file().eof());
}

} // namespace hvstd_test
