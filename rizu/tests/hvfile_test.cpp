#include "hvtempfolder.h"

#include "hvcore/hvresult.h"
#include "rizu/hvfile.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(HvFile, ClosedUntilOpenedAndOpenFailureIsTheSystemError) {
    HvFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Close(), S_OK);
    TempFolder dir;
    EXPECT_EQ(file.OpenRead((dir / L"missing.bin").c_str()), HV_HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(file.IsOpen());
}

TEST(HvFile, WriteSeekReadAndPositions) {
    TempFolder dir;
    std::wstring name = dir / L"data.bin";
    {
        HvFile file;
        ASSERT_EQ(file.CreateWrite(name.c_str()), S_OK);
        ASSERT_EQ(file.Write("0123456789", 10), S_OK);
        uint64_t pos = 99, size = 0;
        ASSERT_EQ(file.GetPosition(&pos), S_OK);
        EXPECT_EQ(pos, 10u);
        ASSERT_EQ(file.Seek(4, FILE_BEGIN), S_OK);
        ASSERT_EQ(file.SetEnd(), S_OK);
        ASSERT_EQ(file.GetSize(&size), S_OK);
        EXPECT_EQ(size, 4u);
    }
    HvFile file;
    ASSERT_EQ(file.OpenRead(name.c_str()), S_OK);
    char buf[8] = {};
    ASSERT_EQ(file.Seek(-2, FILE_END), S_OK);
    ASSERT_EQ(file.Read(buf, 2), S_OK);
    EXPECT_EQ(std::string(buf, 2), "23");
    EXPECT_EQ(file.Read(buf, 1), E_FAIL) << "a short read fails";
    ASSERT_EQ(file.Seek(0, FILE_BEGIN), S_OK);
    EXPECT_EQ(file.Read(buf, 8), E_FAIL);
    EXPECT_EQ(file.Write("x", 1), E_FAIL) << "opened for reading";
    EXPECT_EQ(file.Close(), S_OK);
    uint64_t pos = 5;
    EXPECT_EQ(file.GetPosition(&pos), E_FAIL);
    EXPECT_EQ(pos, 0u);
}

TEST(HvFile, RecordsAreCountTagThenData) {
    TempFolder dir;
    std::wstring name = dir / L"records.bin";
    {
        HvFile file;
        ASSERT_EQ(file.CreateWrite(name.c_str()), S_OK);
        ASSERT_EQ(file.WriteRecord("abc", 3, 0x41424344), S_OK);
        ASSERT_EQ(file.WriteRecord(nullptr, 0, 7), S_OK);
        ASSERT_EQ(file.WriteRecord("xy", 2, 0x01020304), S_OK);
    }
    const unsigned char expected[] = {3, 0, 0, 0, 0x44, 0x43, 0x42, 0x41, 'a', 'b', 'c', 0, 0,   0,  0,
                                      7, 0, 0, 0, 2,    0,    0,    0,    4,   3,   2,   1, 'x', 'y'};
    std::string bytes = TempFolder::Read(name);
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);

    HvFile file;
    ASSERT_EQ(file.OpenRead(name.c_str()), S_OK);
    HVFILERECORDHEADER header{};
    ASSERT_EQ(file.ReadHeader(&header), S_OK);
    EXPECT_EQ(header.cbData, 3u);
    EXPECT_EQ(header.tag, 0x41424344u);
    ASSERT_EQ(file.SkipBy(header.cbData), S_OK);
    ASSERT_EQ(file.ReadHeader(&header), S_OK);
    EXPECT_EQ(header.tag, 7u);
    ASSERT_EQ(file.ReadHeader(&header), S_OK);
    char data[2];
    ASSERT_EQ(file.ReadCount(data, header.cbData), S_OK);
    EXPECT_EQ(std::string(data, 2), "xy");
    EXPECT_EQ(file.ReadHeader(&header), E_FAIL) << "the end of the file";
}

TEST(HvFile, TimesOfFilesAndFolders) {
    TempFolder dir;
    std::wstring name = dir / L"t.bin";
    ASSERT_TRUE(TempFolder::Write(name, "x"));
    FILETIME when{0x12345678, 0x01D00000};
    {
        HvFile file;
        ASSERT_EQ(file.OpenAttributes(name.c_str()), S_OK);
        ASSERT_EQ(file.SetTimes(nullptr, nullptr, &when), S_OK);
    }
    HvFile file;
    ASSERT_EQ(file.OpenRead(name.c_str()), S_OK);
    FILETIME written{};
    ASSERT_EQ(file.GetTimes(nullptr, nullptr, &written), S_OK);
    EXPECT_EQ(CompareFileTime(&written, &when), 0);
    HvFile folder;
    ASSERT_EQ(folder.OpenFolderAttributes(dir.Path().c_str()), S_OK);
    ASSERT_EQ(folder.SetTimes(nullptr, nullptr, &when), S_OK);
}

TEST(HvHandle, ClosesOnlyRealHandles) {
    HvHandle h;
    EXPECT_FALSE(h.IsValid());
    h.Close();
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    h = event;
    EXPECT_TRUE(h.IsValid());
    HANDLE other = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    h = other; // closes the first
    EXPECT_FALSE(SetEvent(event));
    h.Attach(INVALID_HANDLE_VALUE); // stores without closing
    EXPECT_FALSE(h.IsValid());
    EXPECT_TRUE(SetEvent(other));
    CloseHandle(other);
    h.Close();
    EXPECT_EQ(h.Get(), nullptr);
}
