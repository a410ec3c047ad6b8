#include "hvcore/hvmemtoken.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace hvmemtoken_test {

// A second process to own memory: this test program itself, started suspended, ended afterwards.
class OtherProcess {
public:
    OtherProcess() {
        wchar_t exe[MAX_PATH];
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        wchar_t command[MAX_PATH + 64];
        swprintf(command, MAX_PATH + 64, L"\"%ls\" --gtest_filter=NoSuchTest", exe);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        ok_ = CreateProcessW(exe, command, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi_);
    }
    ~OtherProcess() { End(); }
    void End() {
        if (!ok_) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, 10000);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        ok_ = false;
    }
    bool Ok() const { return ok_; }
    DWORD Pid() const { return pi_.dwProcessId; }
    HANDLE Handle() const { return pi_.hProcess; }
    // A block in the other process holding the bytes.
    uint64_t Put(const std::vector<uint8_t>& bytes) {
        void* at = VirtualAllocEx(pi_.hProcess, nullptr, bytes.size(), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        SIZE_T n = 0;
        if (at) WriteProcessMemory(pi_.hProcess, at, bytes.data(), bytes.size(), &n);
        return reinterpret_cast<uintptr_t>(at);
    }
    std::vector<uint8_t> Get(uint64_t at, size_t size) {
        std::vector<uint8_t> bytes(size);
        SIZE_T n = 0;
        ReadProcessMemory(pi_.hProcess, reinterpret_cast<void*>(static_cast<uintptr_t>(at)), bytes.data(), size, &n);
        return bytes;
    }

private:
    PROCESS_INFORMATION pi_ = {};
    bool ok_ = false;
};

_hvmemorytoken PlainToken(uint64_t base, int32_t size, int32_t offset, DWORD owner) {
    _hvmemorytoken t = {};
    t.pBase = base;
    t.cbSize = t.cbCapacity = size;
    t.cbOffset = offset;
    t.eKind = 0;
    t.dwOwnerPid = owner;
    return t;
}

std::vector<uint8_t> Counting(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

} // namespace hvmemtoken_test

using hvmemtoken_test::Counting;
using hvmemtoken_test::OtherProcess;
using hvmemtoken_test::PlainToken;

TEST(MemoryToken, SharedSectionsAreMadeZeroedAndFreedOnce) {
    _hvmemorytoken t;
    ASSERT_EQ(HvMemoryToken_CreateShared(&t, 4096, TRUE), S_OK);
    EXPECT_EQ(t.eKind, 1);
    EXPECT_EQ(t.cbSize, 4096);
    EXPECT_EQ(t.cbCapacity, 4096);
    EXPECT_EQ(t.dwOwnerPid, GetCurrentProcessId());
    const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(t.pBase));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[4095], 0);
    EXPECT_TRUE(HvMemoryToken_HasData(&t));
    EXPECT_EQ(HvMemoryToken_FreeShared(&t), S_OK);
    EXPECT_EQ(t.pBase, 0u);
    EXPECT_FALSE(HvMemoryToken_HasData(&t));
    _hvmemorytoken plain = PlainToken(0x1000, 8, 0, GetCurrentProcessId());
    EXPECT_EQ(HvMemoryToken_FreeShared(&plain), E_INVALIDARG);
    EXPECT_EQ(plain.cbSize, 0) << "cleared all the same";
    _hvmemorytoken none;
    EXPECT_EQ(HvMemoryToken_CreateShared(&none, 0, FALSE), E_OUTOFMEMORY);
    EXPECT_EQ(none.hSection, reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE));
}

TEST(MemoryToken, ATokenOfThisProcessMapsToItsAddressWhateverTheAccess) {
    char block[32] = {};
    for (unsigned long access : {0ul, 2ul, 4ul, 6ul, 0x100ul}) {
        // A kind this process never hands out still maps directly: the owner is asked for nothing.
        _hvmemorytoken t = PlainToken(reinterpret_cast<uintptr_t>(block), 16, 8, GetCurrentProcessId());
        t.eKind = 3;
        CMappingOfHvMemoryToken map(t, access);
        EXPECT_EQ(map.Pointer(), block + 8);
        EXPECT_EQ(map.DataSize(), 16);
        void* p = nullptr;
        EXPECT_EQ(map.GetPointer(&p), S_OK);
        EXPECT_EQ(p, block + 8);
        map.Dispose();
        map.Dispose();
        EXPECT_EQ(map.Pointer(), nullptr);
    }
}

TEST(MemoryToken, PlainMemoryOfAnotherProcessIsCopiedInAndWrittenBackWhenAsked) {
    OtherProcess other;
    ASSERT_TRUE(other.Ok());
    const auto bytes = Counting(64);
    const uint64_t at = other.Put(bytes);
    ASSERT_NE(at, 0u);
    {
        // Read only: a snapshot; changes stay here.
        CMappingOfHvMemoryToken map(PlainToken(at, 32, 16, other.Pid()), 4);
        auto* p = static_cast<uint8_t*>(map.Pointer());
        ASSERT_TRUE(p);
        EXPECT_EQ(std::memcmp(p, bytes.data() + 16, 32), 0);
        p[0] = 0xEE;
    }
    EXPECT_EQ(other.Get(at, 64), bytes);
    {
        // Access 0 is read and write: copied in, and written back at disposal.
        CMappingOfHvMemoryToken map(PlainToken(at, 32, 16, other.Pid()), 0);
        auto* p = static_cast<uint8_t*>(map.Pointer());
        ASSERT_TRUE(p);
        EXPECT_EQ(p[1], bytes[17]);
        p[0] = 0xAB;
    }
    auto expected = bytes;
    expected[16] = 0xAB;
    EXPECT_EQ(other.Get(at, 64), expected);
    {
        // Write only: a zero-filled buffer, written back whole.
        CMappingOfHvMemoryToken map(PlainToken(at, 4, 0, other.Pid()), 2);
        auto* p = static_cast<uint8_t*>(map.Pointer());
        ASSERT_TRUE(p);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(p[3], 0);
        p[1] = 0x55;
    }
    expected[0] = 0;
    expected[1] = 0x55;
    expected[2] = expected[3] = 0;
    EXPECT_EQ(other.Get(at, 64), expected);
    const DWORD gone = other.Pid();
    other.End();
    CMappingOfHvMemoryToken map(PlainToken(at, 32, 0, gone), 4);
    EXPECT_EQ(map.Pointer(), nullptr) << "the owner has ended";
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(map.GetPointer(&p), E_FAIL);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(map.DataSize(), -1);
}

TEST(MemoryToken, ASectionOfAnotherProcessMapsAViewCoveringOffsetAndSize) {
    OtherProcess other;
    ASSERT_TRUE(other.Ok());
    _hvmemorytoken mine;
    ASSERT_EQ(HvMemoryToken_CreateShared(&mine, 256, TRUE), S_OK);
    auto* bytes = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(mine.pBase));
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
    // The other process owns a handle to the same section.
    HANDLE theirs = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<uintptr_t>(mine.hSection)),
                                other.Handle(), &theirs, 0, FALSE, DUPLICATE_SAME_ACCESS));
    _hvmemorytoken t = mine;
    t.hSection = reinterpret_cast<uintptr_t>(theirs);
    t.dwOwnerPid = other.Pid();
    t.cbOffset = 16;
    t.cbSize = 100;
    {
        CMappingOfHvMemoryToken map(t, 6);
        auto* p = static_cast<uint8_t*>(map.Pointer());
        ASSERT_TRUE(p);
        EXPECT_NE(p, bytes + 16) << "a view of its own";
        EXPECT_EQ(p[0], 16);
        EXPECT_EQ(p[99], 115);
        p[0] = 0xCC;
        map.Dispose();
        map.Dispose();
    }
    EXPECT_EQ(bytes[16], 0xCC) << "the view writes into the section itself";
    HvMemoryToken_FreeShared(&mine);
}

TEST(MemoryToken, OtherKindsOfAnotherProcessDoNotMap) {
    char block[8] = {};
    _hvmemorytoken t = PlainToken(reinterpret_cast<uintptr_t>(block), 8, 0, GetCurrentProcessId() + 4);
    t.eKind = 2;
    CMappingOfHvMemoryToken map(t, 6);
    EXPECT_EQ(map.Pointer(), nullptr);
    EXPECT_TRUE(map.Failed());
}
