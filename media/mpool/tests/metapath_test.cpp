#include "media/mpool/media.h"
#include "media/mpool/metapath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MetaPath, ParsesTheThreeKinds) {
    MetaPathInfo info;
    ASSERT_EQ(MetaPath_Parse(L"META:\\SubClip\\{C:\\clips\\a.avi} (3)[20000000][50000000][0]", &info), S_OK);
    EXPECT_EQ(info.kind, METAPATH_SUBCLIP);
    EXPECT_EQ(std::wstring(info.name), L"C:\\clips\\a.avi");
    EXPECT_EQ(info.id, 3);
    EXPECT_EQ(info.sourceCount, 1);
    EXPECT_EQ(info.sourceStart[0], 20000000);
    EXPECT_EQ(info.length, 50000000);
    EXPECT_EQ(info.reversed, 0);

    ASSERT_EQ(MetaPath_Parse(L"META:\\SubClip\\{a{b}c|d} (12)[5|7][9][1]", &info), S_OK);
    EXPECT_EQ(std::wstring(info.name), L"a{b}c|d") << "nested braces are counted";
    EXPECT_EQ(info.id, 12);
    EXPECT_EQ(info.sourceCount, 2);
    EXPECT_EQ(info.sourceStart[1], 7);
    EXPECT_EQ(info.length, 9);
    EXPECT_EQ(info.reversed, 1);

    ASSERT_EQ(MetaPath_Parse(L"META:\\Image Sequence\\{C:\\img\\0001.png} (4)[120][4]", &info), S_OK);
    EXPECT_EQ(info.kind, METAPATH_IMAGESEQUENCE);
    EXPECT_EQ(std::wstring(info.name), L"C:\\img\\0001.png");
    EXPECT_EQ(info.frameCount, 120);
    EXPECT_EQ(info.digitCount, 4);

    ASSERT_EQ(MetaPath_Parse(L"META:\\Video Generator\\{1A2B} (5)[ 2]", &info), S_OK);
    EXPECT_EQ(info.kind, METAPATH_GENERATED);
    EXPECT_EQ(std::wstring(info.name), L"{1A2B}");
    EXPECT_EQ(info.id, 5);
    EXPECT_EQ(info.preset, 2);
    ASSERT_EQ(MetaPath_Parse(L"META:\\Video Generator\\{1A2B} (5)", &info), S_OK);
    EXPECT_EQ(info.preset, -1);
}

TEST(MetaPath, ShortenedEmptyAndUnknownKindNames) {
    MetaPathInfo info;
    ASSERT_EQ(MetaPath_Parse(L"META:\\Sub\\{x} (1)[0][10][0]", &info), S_OK);
    EXPECT_EQ(info.kind, METAPATH_SUBCLIP);
    ASSERT_EQ(MetaPath_Parse(L"META:\\\\{x} (1)", &info), S_OK);
    EXPECT_EQ(info.kind, METAPATH_GENERATED);
    EXPECT_EQ(MetaPath_Parse(L"META:\\Nothing\\{x} (1)", &info), E_INVALIDARG);
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(MetaPath_Parse(L"meta:\\SubClip\\{x} (1)", &info), E_INVALIDARG)
        << "the prefix is case-sensitive";
    EXPECT_EQ(MetaPath_Parse(L"META:\\SubClip", &info), E_INVALIDARG);
    EXPECT_EQ(MetaPath_Parse(L"C:\\a.wav", &info), E_INVALIDARG);
    EXPECT_EQ(MetaPath_Parse(nullptr, &info), E_INVALIDARG);
    std::wstring longName = L"META:\\SubClip\\{" + std::wstring(400, L'x') + L"} (1)[0][1][0]";
    ASSERT_EQ(MetaPath_Parse(longName.c_str(), &info), S_OK);
    EXPECT_EQ(std::wstring(info.name).size(), 259u);
}

TEST(MediaFileIndexes, AreMadeOnFirstUseAndAppendInOrder) {
    HVMEDIA* media = HVMEDIA::Create(L"C:\\nowhere.wav");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->fileIndexes.nItems, 0);
    for (int32_t i : {4, 0, 9}) EXPECT_EQ(HVMEDIA::AddFileIndex(media, i), S_OK);
    ASSERT_EQ(media->fileIndexes.nItems, 3);
    const auto* items = reinterpret_cast<const int32_t*>(media->fileIndexes.pItems);
    EXPECT_EQ(items[0], 4);
    EXPECT_EQ(items[1], 0);
    EXPECT_EQ(items[2], 9);
    EXPECT_EQ(HVMEDIA::AddFileIndex(nullptr, 1), E_POINTER);
    HVMEDIA::Release(media);
}

} // namespace
