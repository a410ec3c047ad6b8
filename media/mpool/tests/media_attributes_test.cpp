// The attributes a media reads from its file when its streams are filled: summary texts, time codes, the
// project link and the file's metadata items with the unique material id.
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/metadata.h"
#include "media/mpool/tests/wav_writer.h"
#include "platform/corelib/tests/fio_fixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace media_attributes_test {

using fiotest::Bytes;
using fiotest::Chunk;
using fiotest::List;

constexpr int Key(const char (&code)[5]) {
    return static_cast<int>(uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
                            uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24);
}

struct MediaHolder {
    HVMEDIA* media = nullptr;
    ~MediaHolder() { HVMEDIA::Release(media); }
};

// A Broadcast WAV at 8000 Hz whose description starts at sample 48000 (6 s) and whose INFO list names it.
std::vector<uint8_t> TaggedWave() {
    Bytes bext;
    bext.text("", 602);
    for (int i = 0; i < 8; ++i) bext.b[338 + i] = uint8_t(48000ull >> (8 * i));
    Bytes riff;
    riff.id("WAVE")
        .raw(Chunk("fmt ", fiotest::WaveFormat(1, 1, 8000, 16)))
        .raw(Chunk("bext", bext.b))
        .raw(Chunk("data", std::vector<uint8_t>(1600, 0)))
        .raw(List("INFO", {Chunk("INAM", {'S', 'e', 's', 's', 'i', 'o', 'n', 0}),
                           Chunk("ICMT", {'T', 'a', 'k', 'e', ' ', 't', 'w', 'o', 0})}));
    return Chunk("RIFF", riff.b);
}

TEST(MediaAttributes, TitleCommentAndTimeCodeComeFromTheFile) {
    const std::wstring path = TestFolder(L"attributes") + L"tagged.wav";
    ASSERT_TRUE(WriteBytes(path, TaggedWave()));
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path.c_str(), nullptr, &h.media, nullptr, 0), S_OK);
    ASSERT_NE(h.media->title, nullptr);
    EXPECT_STREQ(h.media->title, L"Session");
    EXPECT_STREQ(h.media->fileComment, L"Take two");
    EXPECT_EQ(h.media->fileTimecodeIn, 60000000);
    EXPECT_EQ(h.media->timecodeOffset, 60000000) << "the shown time code follows the file's";
    EXPECT_STREQ(h.media->rating, L"") << "no RATE";

    // The user's own time code stays when the file is read again; a rating the file no longer has goes.
    h.media->flags |= MEDIAF_TC_OVERRIDE;
    h.media->timecodeOffset = 1234;
    HVMEDIA::SetRating(h.media, L"5 stars");
    EXPECT_EQ(HVMEDIA::ReadFileAttributes(h.media), S_OK);
    EXPECT_EQ(h.media->timecodeOffset, 1234);
    EXPECT_EQ(h.media->fileTimecodeIn, 60000000);
    EXPECT_STREQ(h.media->rating, L"");
}

TEST(MediaAttributes, AFileMadeByAnotherProgramGivesItsTitle) {
    // Audacity writes its tags as an INFO list after the samples.
    const wchar_t* path = L"Z:\\work\\shared\\samples\\media\\Audacity-16bit.wav";
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "the shared samples are not here";
    MediaHolder h;
    ASSERT_EQ(HVMEDIA::Create(path, nullptr, &h.media, nullptr, 0), S_OK);
    ASSERT_NE(h.media->title, nullptr);
    EXPECT_STREQ(h.media->title, L"test tags");
}

// A file's metadata as a reader offers it, with the project link and the metadata list.
class FakeMeta final : public IHvReadMeta, public IHvReadProjectLinkMeta, public IHvReadMetadataList {
public:
    std::map<int, std::wstring> summary;
    std::wstring projectPath;
    std::vector<uint8_t> projectData;
    std::vector<std::vector<uint8_t>> lists;
    size_t next = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadMeta))
            *out = static_cast<IHvReadMeta*>(this);
        else if (IsEqualIID(iid, IID_IHvReadProjectLinkMeta) && !projectPath.empty())
            *out = static_cast<IHvReadProjectLinkMeta*>(this);
        else if (IsEqualIID(iid, IID_IHvReadMetadataList))
            *out = static_cast<IHvReadMetadataList*>(this);
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE GetMarkerStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCommandStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetKeyFrameStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSummaryText(int key, LPWSTR text, int cch) override {
        text[0] = 0;
        auto it = summary.find(key);
        if (it == summary.end()) return HV_E_NOTFOUND;
        lstrcpynW(text, it->second.c_str(), cch);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSummaryStream(IStream**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE GetProjectPathStream(IStream** stream) override {
        return Stream(reinterpret_cast<const uint8_t*>(projectPath.c_str()), projectPath.size() * 2, stream);
    }
    HRESULT STDMETHODCALLTYPE GetCommandLineStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRendererGuidStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTemplateNameStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTemplateDataStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAppTemplateDataStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetProjectDataStream(IStream** stream) override {
        return Stream(projectData.data(), projectData.size(), stream);
    }
    HRESULT STDMETHODCALLTYPE GetCreatorAppInfoStream(IStream**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCreatorAppWindowClassNameStream(IStream**) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Reset() override {
        next = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Next(IStream** stream) override {
        *stream = nullptr;
        if (next >= lists.size()) return S_FALSE;
        const auto& bytes = lists[next++];
        return Stream(bytes.data(), bytes.size(), stream);
    }

private:
    static HRESULT Stream(const uint8_t* data, size_t bytes, IStream** out) {
        IStream* s = nullptr;
        HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
        if (FAILED(hr)) return hr;
        s->Write(data, static_cast<ULONG>(bytes), nullptr);
        LARGE_INTEGER zero{};
        s->Seek(zero, STREAM_SEEK_SET, nullptr);
        *out = s;
        return S_OK;
    }
};

const GUID kItemA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kItemB = {0x11111111, 0x2222, 0x3333, {8, 7, 6, 5, 4, 3, 2, 1}};

Bytes ItemHeader(const GUID& id, uint32_t payload, uint32_t size = 28) {
    Bytes b;
    b.u32(size).u32(100).raw(&id, 16).u32(payload);
    return b;
}

Bytes ListHeader(int count) {
    Bytes b;
    b.u32(28).u32(100).u32(uint32_t(count));
    for (int i = 0; i < 4; ++i) b.u32(0);
    return b;
}

TEST(MediaAttributes, SummaryKeysAreConvertedAndKeptInTheirBounds) {
    FakeMeta meta;
    meta.summary = {{Key("TAPE"), L"Reel 9"}, {Key("DTIM"), L"12 34"},   {Key("RATE"), L"4"},
                    {Key("TCOD"), L"-5"},     {Key("TCDO"), L"900"},    {Key("TCFM"), L"9"},
                    {Key("VMAJ"), L"0"},      {Key("VMIN"), L"-3"},     {Key("CMNT"), std::wstring(300, L'c')}};
    HVMEDIA* media = HVMEDIA::Create(L"C:\\x\\a.wav");
    ASSERT_EQ(HVMEDIA::ReadFileAttributesFrom(media, &meta), S_OK);
    EXPECT_STREQ(media->tapeName, L"Reel 9");
    EXPECT_EQ(media->dateWord1, 12);
    EXPECT_EQ(media->dateWord2, 34);
    EXPECT_STREQ(media->rating, L"4");
    EXPECT_EQ(media->fileTimecodeIn, 0) << "a negative time code becomes 0";
    EXPECT_EQ(media->timecodeOffset, 0);
    EXPECT_EQ(media->fileTimecodeOut, 900);
    EXPECT_EQ(media->timeFormat, 9);
    EXPECT_EQ(media->versionMajor, 1) << "at least 1";
    EXPECT_EQ(media->versionMinor, 0) << "at least 0";
    EXPECT_EQ(wcslen(media->fileComment), 254u) << "a comment of 300 characters keeps 254";
    EXPECT_EQ(media->title, nullptr);
    EXPECT_EQ(media->hasProjectLink, 0);

    // A date with one number; version numbers inside their bounds; a file without TAPE keeps the user's.
    meta.summary = {{Key("DTIM"), L"77"}, {Key("VMAJ"), L"3"}, {Key("VMIN"), L"2"}, {Key("TCOD"), L"1"}};
    ASSERT_EQ(HVMEDIA::ReadFileAttributesFrom(media, &meta), S_OK);
    EXPECT_EQ(media->dateWord1, 77);
    EXPECT_EQ(media->dateWord2, 0);
    EXPECT_EQ(media->versionMajor, 3);
    EXPECT_EQ(media->versionMinor, 2);
    EXPECT_EQ(media->fileTimecodeIn, 1);
    EXPECT_STREQ(media->tapeName, L"Reel 9");
    EXPECT_STREQ(media->rating, L"");
    HVMEDIA::Release(media);
}

TEST(MediaAttributes, TheProjectLinkAndTheMetadataItemsAreRead) {
    FakeMeta meta;
    meta.projectPath = L"D:\\Projects\\Song.crp";
    Bytes data;
    data.id("xxxx").u32(2).u8(9).u8(9).id("amad").u32(3).u8(1).u8(2).u8(3);
    meta.projectData = data.b;
    // One list with an item and a UMID, a list of the wrong version that is skipped, then a list whose second
    // item is cut short: the items before it stay.
    Bytes umid;
    umid.u32(72).u32(1);
    for (int i = 0; i < 64; ++i) umid.u8(uint8_t(i));
    Bytes first = ListHeader(2);
    first.raw(ItemHeader(kItemA, 3).b).u8(7).u8(8).u8(9).raw(ItemHeader(HVMEDIA_UMID_ITEM, 72).b).raw(umid.b);
    Bytes skipped;
    skipped.u32(28).u32(99).u32(1).raw(std::vector<uint8_t>(16, 0));
    Bytes damaged = ListHeader(2);
    damaged.raw(ItemHeader(kItemB, 1).b).u8(5).raw(ItemHeader(kItemA, 4).b).u8(1);
    meta.lists = {first.b, skipped.b, damaged.b};

    HVMEDIA* media = HVMEDIA::Create(L"C:\\x\\render.wav");
    ASSERT_EQ(HVMEDIA::ReadFileAttributesFrom(media, &meta), S_OK) << "damaged metadata is no failure";
    EXPECT_EQ(media->hasProjectLink, 1);
    EXPECT_STREQ(media->projectLinkPath, L"D:\\Projects\\Song.crp");
    ASSERT_EQ(media->projectLinkBytes, 3) << "the data block of kind amad";
    EXPECT_EQ(media->projectLinkData[2], 3);
    EXPECT_EQ(media->umid.size, 32) << "type 1 is a basic UMID";
    EXPECT_EQ(media->umid.data[63], 63);
    uint8_t payload[8];
    uint32_t room = 8, size = 0;
    ASSERT_EQ(Metadata_GetItem(media->metadata, kItemA, &room, payload, &size), S_OK);
    EXPECT_EQ(size, 3u) << "the first list's item; the cut one did not replace it";
    EXPECT_EQ(payload[0], 7);
    room = 8;
    ASSERT_EQ(Metadata_GetItem(media->metadata, kItemB, &room, payload, &size), S_OK);
    EXPECT_EQ(payload[0], 5);

    // Item and UMID headers of the wrong form, and short reads, by their codes.
    struct Case {
        const char* what;
        Bytes list;
        HRESULT expected;
    };
    Bytes wrongSize = ListHeader(1);
    wrongSize.raw(ItemHeader(kItemA, 1, 24).b).u8(1);
    Bytes shortHeader = ListHeader(1);
    shortHeader.u32(28).u32(100);
    Bytes shortUmid = ListHeader(1);
    shortUmid.raw(ItemHeader(HVMEDIA_UMID_ITEM, 72).b).u32(72);
    Bytes wrongUmid = ListHeader(1);
    Bytes badRecord;
    badRecord.u32(71).u32(2).raw(std::vector<uint8_t>(64, 0));
    wrongUmid.raw(ItemHeader(HVMEDIA_UMID_ITEM, 72).b).raw(badRecord.b);
    Bytes umidLength = ListHeader(1);
    umidLength.raw(ItemHeader(HVMEDIA_UMID_ITEM, 64).b).raw(std::vector<uint8_t>(64, 0));
    Case cases[] = {{"item header of 24 bytes", wrongSize, HV_E_METAITEMBAD},
                    {"item header cut short", shortHeader, HV_E_METAITEMSHORT},
                    {"UMID record cut short", shortUmid, HV_E_METAITEMSHORT},
                    {"UMID record of the wrong size", wrongUmid, HV_E_METAITEMBAD},
                    {"UMID item of the wrong length", umidLength, HV_E_METAITEMBAD}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meta.lists = {c.list.b};
        EXPECT_EQ(HVMEDIA::ReadFileMetadata(media, &meta), c.expected);
        EXPECT_EQ(media->umid.size, 0) << "reading drops the old UMID first";
    }
    HVMEDIA::Release(media);
}

} // namespace media_attributes_test
