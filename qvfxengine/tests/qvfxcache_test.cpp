#include "qvfxtest_discovery.h"

#include "qvfxengine/qvfxcache.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace qvfxcache_test {

using qvfxtest::Contains;
using qvfxtest::Discovery;
using qvfxtest::Scratch;
namespace fs = std::filesystem;

uint32_t U32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

std::string LE32(uint32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A scratch tree with the gain bundle on the plug-in path and a data folder for the cache.
struct CacheFixture {
    Scratch scratch;
    fs::path plugins = scratch / L"plugins";
    fs::path data = scratch / L"data";
    fs::path binary;
    CacheFixture() { binary = scratch.AddBundle(plugins, L"TestGain") / L"Contents" / L"Win64" / L"TestGain.ofx"; }
    fs::path CacheFile() const { return data / QVFX_CACHE_FILE_NAME; }
    // A discovery pass as start-up runs it; what it logged.
    std::string Discover(int* records = nullptr, const std::function<void(Discovery&)>& inspect = nullptr) {
        Discovery discovery(data);
        EXPECT_TRUE(SUCCEEDED(discovery.Run(scratch / L"program" / L"crale.exe", plugins.wstring())));
        if (records) *records = discovery.Engine().GetPlugInCount();
        if (inspect) inspect(discovery);
        return discovery.Log();
    }
};

// The file's layout, read back by hand: the header, the module record and the first plug-in record.
TEST(QvfxCache, FileLayoutAfterABinaryWasLoaded) {
    CacheFixture f;
    f.Discover();
    const std::string bytes = qvfxtest::ReadBytes(f.CacheFile());
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(U32(bytes, 0), 2u) << "version";
    EXPECT_EQ(U32(bytes, 4), 1u) << "one module";
    EXPECT_EQ(U32(bytes, 8), 0x409u) << "the language it was written under";

    WIN32_FILE_ATTRIBUTE_DATA facts = {};
    ASSERT_TRUE(GetFileAttributesExW(f.binary.c_str(), GetFileExInfoStandard, &facts));
    int64_t size = 0;
    std::memcpy(&size, bytes.data() + 12, 8);
    EXPECT_EQ(size, static_cast<int64_t>(fs::file_size(f.binary)));
    EXPECT_EQ(U32(bytes, 20), HvDosGetDateTime(&facts.ftLastWriteTime));
    EXPECT_EQ(U32(bytes, 24), 2u) << "the Filter and General records";

    // The counted path: byte count with the terminator, then UTF-16LE; the path as discovery found it.
    const uint32_t pathBytes = U32(bytes, 28);
    ASSERT_GT(pathBytes, 2u);
    const std::string path = bytes.substr(32, pathBytes);
    EXPECT_TRUE(Contains(path, qvfxtest::Utf16(L"\\Contents\\Win64\\TestGain.ofx") + std::string(2, '\0')));

    const size_t block = 32 + pathBytes;
    ASSERT_GE(bytes.size(), block + QVFX_CACHE_BLOCK_SIZE + 4);
    EXPECT_EQ(U32(bytes, block), static_cast<uint32_t>(QVFX_CONTEXT_FILTER)) << "the first context made";
    EXPECT_EQ(U32(bytes, block + 4), 1u) << "major";
    EXPECT_EQ(U32(bytes, block + 8), 0u) << "minor";
    const uint32_t identifierBytes = U32(bytes, block + QVFX_CACHE_BLOCK_SIZE);
    EXPECT_EQ(bytes.substr(block + QVFX_CACHE_BLOCK_SIZE + 4, identifierBytes),
              qvfxtest::Utf16(L"org.crale.test.gain") + std::string(2, '\0'));
}

TEST(QvfxCache, UnchangedBinariesComeFromTheCacheAndAreDescribedOnFirstUse) {
    CacheFixture f;
    int records = 0;
    EXPECT_TRUE(Contains(f.Discover(&records), "    Loading TestGain.ofx"));
    ASSERT_EQ(records, 2);
    const std::string written = qvfxtest::ReadBytes(f.CacheFile());

    const std::string log = f.Discover(&records, [](Discovery& discovery) {
        CQvfxPlugIn* gain = discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_FILTER);
        ASSERT_NE(gain, nullptr);
        EXPECT_TRUE(gain->IsDescribePending());
        EXPECT_STREQ(gain->GetName(), L"Test Gain") << "the label comes from the cache";
        ASSERT_EQ(gain->EnsureDescribed(), S_OK);
        EXPECT_FALSE(gain->IsDescribePending());
        EXPECT_NE(gain->FindParameterByName(L"gain"), nullptr);
        ASSERT_NE(discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_GENERAL), nullptr);
    });
    EXPECT_EQ(records, 2);
    EXPECT_TRUE(Contains(log, "    Load from Cache ")) << log;
    EXPECT_FALSE(Contains(log, "    Loading ")) << log;
    EXPECT_EQ(qvfxtest::ReadBytes(f.CacheFile()), written) << "nothing was loaded: the cache is not rewritten";
}

// A binary whose size or modification time differs from the cache's is loaded again.
TEST(QvfxCache, AChangedBinaryIsLoadedAgain) {
    const std::function<void(const fs::path&)> changes[] = {
        [](const fs::path& binary) {
            std::ofstream(binary, std::ios::binary | std::ios::app) << "trailing bytes";
        },
        [](const fs::path& binary) {
            HANDLE file = CreateFileW(binary.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            FILETIME time = {};
            GetFileTime(file, nullptr, nullptr, &time);
            ULARGE_INTEGER t = {{time.dwLowDateTime, time.dwHighDateTime}};
            t.QuadPart += 864000000000ull; // a day later
            time = {t.LowPart, t.HighPart};
            SetFileTime(file, nullptr, nullptr, &time);
            CloseHandle(file);
        },
    };
    for (const auto& change : changes) {
        CacheFixture f;
        f.Discover();
        change(f.binary);
        int records = 0;
        const std::string log = f.Discover(&records);
        EXPECT_TRUE(Contains(log, "    Loading TestGain.ofx")) << log;
        EXPECT_EQ(records, 2);
        // The rewritten cache knows the binary as it is now.
        f.Discover(&records);
        EXPECT_TRUE(Contains(qvfxtest::ReadBytes(f.data / QVFX_GROVEL_LOG_NAME), "    Load from Cache "));
    }
}

// A damaged cache is never trusted: it is refused as a whole, every binary loads and the cache is rewritten.
TEST(QvfxCache, DamagedFilesAreRefusedAndRewritten) {
    CacheFixture probe;
    probe.Discover();
    const std::string valid = qvfxtest::ReadBytes(probe.CacheFile());
    ASSERT_GT(valid.size(), 64u);
    const std::string header = LE32(2) + LE32(1) + LE32(0x409);
    const std::string moduleHead = std::string(8, '\x10') + LE32(0) + LE32(1);
    struct Damage {
        const char* what;
        std::string bytes;
        HRESULT read;
    };
    const Damage damages[] = {
        {"empty", "", S_FALSE},
        {"short header", valid.substr(0, 6), S_FALSE},
        {"module count past belief", LE32(2) + LE32(0x7FFFFFFF) + LE32(0x409), HV_E_MALFORMED},
        {"more modules than records", LE32(2) + LE32(3) + LE32(0x409) + valid.substr(12), HV_E_MALFORMED},
        {"path count past belief", header + moduleHead + LE32(0xFFFFFFF0), HV_E_MALFORMED},
        {"odd path count", header + moduleHead + LE32(5) + "abcde", HV_E_MALFORMED},
        {"truncated record", valid.substr(0, valid.size() - 40), HV_E_MALFORMED},
        {"context out of range", [&] {
             std::string b = valid;
             const size_t block = 32 + U32(valid, 28);
             b.replace(block, 4, LE32(99));
             return b;
         }(), HV_E_MALFORMED},
        {"negative size", header + std::string(8, '\xFF') + LE32(0) + LE32(0), HV_E_MALFORMED},
        {"another version", LE32(1) + valid.substr(4), S_FALSE},
        {"another language", LE32(2) + LE32(1) + LE32(0x407) + valid.substr(12), S_FALSE},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        CacheFixture f;
        fs::create_directories(f.data);
        qvfxtest::WriteBytes(f.CacheFile(), d.bytes);
        {
            Discovery reader(f.data); // the engine's heap holds the table
            QvfxCacheTable* table = nullptr;
            EXPECT_EQ(QvfxCache_Read((f.data.wstring() + L"\\").c_str(), 0x409, &table), d.read);
            if (table) EXPECT_EQ(QvfxCache_FindModule(table, f.binary.c_str()), nullptr);
            QvfxCache_Free(table);
        }
        int records = 0;
        const std::string log = f.Discover(&records);
        EXPECT_EQ(records, 2);
        EXPECT_TRUE(Contains(log, "    Loading TestGain.ofx")) << log;
        const std::string rewritten = qvfxtest::ReadBytes(f.CacheFile());
        EXPECT_EQ(U32(rewritten, 0), 2u);
        EXPECT_EQ(U32(rewritten, 4), 1u);
    }
}

} // namespace qvfxcache_test
