#include "rizu/hvclipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

bool ClipboardIsOpenElsewhere() {
    // Opening succeeds only when nobody (this thread included, through another guard) holds it.
    if (!OpenClipboard(nullptr)) return true;
    CloseClipboard();
    return false;
}

HGLOBAL TextBlock(const wchar_t* text) {
    size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(block), text, bytes);
    GlobalUnlock(block);
    return block;
}

} // namespace

TEST(HvClipboard, WithoutTheOpenFlagTheClipboardIsNotTouched) {
    {
        CHvClipboard clipboard(nullptr, 0);
        EXPECT_FALSE(clipboard.IsOpen());
        EXPECT_FALSE(ClipboardIsOpenElsewhere());
        EXPECT_EQ(clipboard.Empty(), E_FAIL);
        HANDLE data = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(clipboard.GetData(&data, CF_UNICODETEXT), E_FAIL);
        EXPECT_EQ(data, nullptr);
        EXPECT_FALSE(clipboard.FormatAvailable(CF_UNICODETEXT));
        EXPECT_EQ(clipboard.Close(), S_OK);
    }
    EXPECT_FALSE(ClipboardIsOpenElsewhere());
}

TEST(HvClipboard, OpeningTwiceOpensOnceAndTheDestructorCloses) {
    {
        CHvClipboard clipboard(nullptr, HVCLIPBOARD_OPEN);
        ASSERT_TRUE(clipboard.IsOpen());
        EXPECT_EQ(clipboard.Open(nullptr), S_OK);
        EXPECT_TRUE(clipboard.IsOpen());
    }
    // One close was enough: the clipboard is free again.
    EXPECT_FALSE(ClipboardIsOpenElsewhere());
}

TEST(HvClipboard, SetAndGetText) {
    {
        CHvClipboard clipboard(nullptr, HVCLIPBOARD_OPEN);
        ASSERT_TRUE(clipboard.IsOpen());
        ASSERT_EQ(clipboard.Empty(), S_OK);
        ASSERT_EQ(clipboard.SetData(TextBlock(L"clip text"), CF_UNICODETEXT), S_OK);
        EXPECT_EQ(clipboard.Close(), S_OK);
        EXPECT_FALSE(clipboard.IsOpen());
    }
    CHvClipboard reader;
    ASSERT_EQ(reader.Open(nullptr), S_OK);
    EXPECT_TRUE(reader.FormatAvailable(CF_UNICODETEXT));
    HANDLE data = nullptr;
    ASSERT_EQ(reader.GetData(&data, CF_UNICODETEXT), S_OK);
    EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(data)), L"clip text");
    GlobalUnlock(data);
}

TEST(HvClipboard, SetDataOnAGuardThatFailedToOpenLeavesTheHandleWithTheCaller) {
    // A window of another thread holds the clipboard, so this thread cannot open it.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr),
           done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        HWND window =
            CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        CHvClipboard clipboard(window, HVCLIPBOARD_OPEN);
        SetEvent(held);
        WaitForSingleObject(done, INFINITE);
        clipboard.Close();
        DestroyWindow(window);
    });
    WaitForSingleObject(held, INFINITE);
    HGLOBAL block = TextBlock(L"mine");
    {
        CHvClipboard other(nullptr, HVCLIPBOARD_OPEN);
        EXPECT_FALSE(other.IsOpen());
        EXPECT_EQ(other.SetData(block, CF_UNICODETEXT), E_FAIL);
    }
    SetEvent(done);
    holder.join();
    CloseHandle(held);
    CloseHandle(done);
    EXPECT_EQ(GlobalFree(block), nullptr) << "the caller still owns the block";
    CHvClipboard never;
    EXPECT_EQ(never.SetData(nullptr, CF_UNICODETEXT), E_FAIL);
}

TEST(HvClipboard, RegisterFormat) {
    UINT id = 0;
    ASSERT_EQ(CHvClipboard().RegisterFormat(L"Rizu Test Format", &id), S_OK);
    EXPECT_GE(id, 0xC000u);
    UINT again = 0;
    ASSERT_EQ(CHvClipboard().RegisterFormat(L"Rizu Test Format", &again), S_OK);
    EXPECT_EQ(again, id);
}
