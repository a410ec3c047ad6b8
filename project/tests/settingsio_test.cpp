#include "fixture.h"
#include "record_bytes.h"

#include "audio/automation.h"
#include "dialogs/appprefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/objectio.h"
#include "project/persist/persist_hooks.h"
#include "project/recordservices.h"
#include "project/settingsio.h"
#include "project/videoformat.h"

using namespace modeltest;
using namespace recordtest;

namespace {

const GUID kSettingsItem = {0x3C3C3C3C, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

HVVIDEOFORMATDESC& Format0(HVPROJECT* p) {
    return reinterpret_cast<HVPROJECTVIDEOFORMAT**>(p->videoFormats->pItems)[0]->desc;
}

// A colour-management configuration with one display "sRGB" and its views "Standard" and "Film".
HVRECORDSERVICES OcioServices() {
    HVRECORDSERVICES s{};
    s.ocioFindDisplay = [](const char* name) { return strcmp(name, "sRGB") == 0 ? 0 : -1; };
    s.ocioFindView = [](int display, const char* name) {
        return display == 0 ? (strcmp(name, "Standard") == 0 ? 0 : strcmp(name, "Film") == 0 ? 1 : -1) : -1;
    };
    s.ocioDisplayName = [](int display, char* name, int room) {
        if (display != 0) return false;
        lstrcpynA(name, "sRGB", room);
        return true;
    };
    s.ocioViewName = [](int display, int view, char* name, int room) {
        if (display != 0 || view < 0 || view > 1) return false;
        lstrcpynA(name, view ? "Film" : "Standard", room);
        return true;
    };
    return s;
}

class SettingsRecords : public ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        HvErrorHandler_DetailsInit();
        other = Project_Create(1, 0);
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        Project_SetRecordServices(nullptr);
        HvErrorHandler_DetailsInit();
        Project_Close(other, 0, 1);
        ProjectTest::TearDown();
    }

    void FillProject() {
        HVPROJECT* p = project;
        p->timeFormat = 7;
        p->timeFormatSampleRate = 44100;
        p->rulerFrameRate = 25.0;
        p->tempo = 98.5;
        p->rulerOffset = 12345;
        p->timeSignature = (6u << 16) | 8u;
        p->timeDisplayExtra = 960;
        wcscpy(p->title, L"C:\\projects\\song.crp");
        wcscpy(p->recordFolder, L"D:\\rec");
        wcscpy(p->prerenderFolder, L"E:\\pre");
        wcscpy(p->discImagePath, L"F:\\disc.iso");
        p->nextEventId = 0x123456789LL;
        p->prerenderCounter = 77;
        p->resampleQuality = 3;
        p->renderGeneration = 9;
        p->folderFlags = 1;
        p->discOption = 4;
        p->audioEngineOptions[0] = 10;
        p->audioEngineOptions[1] = 20;
        p->audioEngineOptions[2] = 30;
        p->previewOption = 5;
        p->formatDefaultFrameRate = 50.0;
        p->videoBusMinimized = 1;
        p->videoBusShown = 1;
        p->videoBusHeight = 80;
        p->videoBusShowAutomation = 1;
        p->videoBusAutomation->SetParamValue(23, 0, 0, 0.5f);
        p->videoBusAutomation->SetParamValue(25, 0, 0, 0.25f);
        p->videoBusAutomation->SetParamValue(26, 0, 0, 0.125f);
        p->videoBusAutomation->SetParamValue(19, 0, 0, 1.0f);
        p->videoBusAutomation->SetAutomationMode(2);
        p->videoBusAutomation->SetWriteMode(1);
        p->videoBusAutomation->SetAdjustment(1);
        HVVIDEOFORMATDESC& d = Format0(p);
        d.width = 1280;
        d.height = 720;
        d.pixelFormat = 32;
        d.qualityA = 3;
        d.frameInfo.frameRate = 25.0;
        d.colors[0][2] = 0.5f;
        d.colors[1][0] = 0.1f;
        d.colors[2][1] = 0.2f;
        d.colors[3][3] = 0.3f;
        d.optionA = 6;
        d.optionB = 2.5;
        d.optionC = 7;
        d.option1 = 8;
        d.option2 = 9;
        d.fieldMode = 2;
        d.rotation = 1;
        d.stateFlags = HVVIDEOFORMAT_STATE_MUTED;
        d.extraSettings[0] = 0xEE;
        d.extraSettings[179] = 0xDD;
        d.ocioDisplay = 0;
        d.ocioView = 1;
        Metadata_SetItem(&p->metadata, kSettingsItem, 3, "set");
    }

    HVPROJECT* other = nullptr;
};

TEST_F(SettingsRecords, HeaderAndVideoFormatFieldByField) {
    HVRECORDSERVICES services = OcioServices();
    Project_SetRecordServices(&services);
    FillProject();
    MemStream s;
    int32_t bytes = 0;
    ASSERT_EQ(Project_WriteObject(project, HVOBJ_SETTINGS, nullptr, s, 0, &bytes), S_OK);
    Bytes b = s.All();
    uint32_t title = Text_ByteSize(project->title);
    EXPECT_EQ(bytes, static_cast<int32_t>(b.size()));
    EXPECT_EQ(ReadAt<int32_t>(b, 0), 136);
    EXPECT_EQ(ReadAt<uint32_t>(b, 4), 0x000C0000u);
    EXPECT_EQ(ReadAt<int32_t>(b, 8), 7);
    EXPECT_EQ(ReadAt<int32_t>(b, 12), 44100);
    EXPECT_EQ(ReadAt<double>(b, 16), 25.0);
    EXPECT_EQ(ReadAt<double>(b, 24), 98.5);
    EXPECT_EQ(ReadAt<int64_t>(b, 32), 12345);
    EXPECT_EQ(ReadAt<uint32_t>(b, 40), (6u << 16) | 8u);
    EXPECT_EQ(ReadAt<int32_t>(b, 44), 960);
    EXPECT_EQ(ReadAt<int64_t>(b, 48), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 56), 1);
    EXPECT_EQ(ReadAt<uint32_t>(b, 60), title);
    EXPECT_EQ(ReadAt<int32_t>(b, 64), 14);
    EXPECT_EQ(ReadAt<int32_t>(b, 68), 14);
    EXPECT_EQ(ReadAt<int64_t>(b, 72), 0x123456789LL);
    EXPECT_EQ(ReadAt<int64_t>(b, 80), 77);
    EXPECT_EQ(ReadAt<int64_t>(b, 88), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 96), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, 100), 9);
    EXPECT_EQ(ReadAt<uint32_t>(b, 104), 1u);
    EXPECT_EQ(ReadAt<int32_t>(b, 108), 24);
    EXPECT_EQ(ReadAt<int32_t>(b, 112), 4);
    EXPECT_EQ(ReadAt<int32_t>(b, 116), 10);
    EXPECT_EQ(ReadAt<int32_t>(b, 120), 20);
    EXPECT_EQ(ReadAt<int32_t>(b, 124), 30);
    EXPECT_EQ(ReadAt<int32_t>(b, 128), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, 132), 1);
    size_t at = 136;
    EXPECT_EQ(TextAt(b, at, title), project->title);
    at += title;
    EXPECT_EQ(TextAt(b, at, 14), L"D:\\rec") << "kind 5 first";
    EXPECT_EQ(TextAt(b, at + 14, 14), L"E:\\pre");
    EXPECT_EQ(TextAt(b, at + 28, 24), L"F:\\disc.iso");
    const size_t v = at + 52;
    EXPECT_EQ(ReadAt<int32_t>(b, v), 832);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 4), 1280);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 8), 720);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 12), 32);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 16), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 24), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 28), 3);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 32), 3);
    EXPECT_EQ(ReadAt<double>(b, v + 40 + 16), 25.0) << "the frame description's rate";
    EXPECT_EQ(ReadAt<int32_t>(b, v + 104), project->secondFormatIndex);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 108), project->activeFormatIndex);
    EXPECT_EQ(ReadAt<float>(b, v + 112 + 8), 0.5f);
    EXPECT_EQ(ReadAt<float>(b, v + 160 + 4), 0.2f);
    EXPECT_EQ(ReadAt<float>(b, v + 176 + 12), 0.3f);
    EXPECT_EQ(ReadAt<float>(b, v + 192), 0.1f);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 208), 5);
    EXPECT_EQ(ReadAt<double>(b, v + 216), 50.0);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 224), 6);
    EXPECT_EQ(ReadAt<double>(b, v + 232), 2.5);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 240), 7);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 244), 8);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 248), 0);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 252), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 256), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 260), 80);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 264), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 268), 0);
    EXPECT_EQ(ReadAt<float>(b, v + 272), 0.5f);
    EXPECT_EQ(ReadAt<float>(b, v + 276), 0.25f);
    EXPECT_EQ(ReadAt<float>(b, v + 280), 0.125f);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 284), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 288), 2);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 292), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 296), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 300), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 304), 1);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 308), 9);
    EXPECT_EQ(ReadAt<int32_t>(b, v + 312), 2);
    EXPECT_EQ(b[v + 316], 0xEE);
    EXPECT_EQ(b[v + 316 + 179], 0xDD);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + v + 700), "sRGB");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + v + 764), "Film");
    const size_t m = v + 832;
    EXPECT_EQ(ReadAt<int32_t>(b, m), 28);
    EXPECT_EQ(b.size(), m + 28 + 3);
}

TEST_F(SettingsRecords, RoundTripIntoAnotherProject) {
    HVRECORDSERVICES services = OcioServices();
    Project_SetRecordServices(&services);
    FillProject();
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    s.Rewind();
    uint32_t word = 0;
    ASSERT_EQ(Project_ReadSettings(s, 0, other, &word), S_OK);
    EXPECT_EQ(s.Position(), s.All().size());
    EXPECT_EQ(word, 0x000C0000u);
    EXPECT_EQ(other->timeFormat, 7);
    EXPECT_EQ(other->tempo, 98.5);
    EXPECT_EQ(other->timeSignature, (6u << 16) | 8u);
    EXPECT_STREQ(other->title, project->title);
    EXPECT_STREQ(other->recordFolder, L"D:\\rec");
    EXPECT_STREQ(other->prerenderFolder, L"E:\\pre");
    EXPECT_STREQ(other->discImagePath, L"F:\\disc.iso");
    EXPECT_EQ(other->nextEventId, 0x123456789LL);
    EXPECT_EQ(other->prerenderCounter, 77);
    EXPECT_EQ(other->resampleQuality, 3);
    EXPECT_EQ(other->renderGeneration, 9);
    EXPECT_EQ(other->folderFlags, 1u);
    EXPECT_EQ(other->discOption, 4);
    EXPECT_EQ(other->audioEngineOptions[2], 30);
    EXPECT_EQ(other->previewOption, 5);
    EXPECT_EQ(other->formatDefaultFrameRate, 50.0);
    EXPECT_EQ(other->videoBusHeight, 80);
    EXPECT_EQ(other->videoBusShowAutomation, 1);
    EXPECT_EQ(other->videoBusAutomation->GetParamValue(25, 0), 0.25f);
    EXPECT_EQ(other->videoBusAutomation->GetParamValue(19, 0), 1.0f);
    EXPECT_EQ(other->videoBusAutomation->GetAutomationMode(), 2);
    EXPECT_EQ(other->videoBusAutomation->GetWriteMode(), 1);
    const HVVIDEOFORMATDESC& d = Format0(other);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
    EXPECT_EQ(d.pixelFormat, 32);
    EXPECT_EQ(d.qualityA, 3);
    EXPECT_EQ(d.frameInfo.frameRate, 25.0);
    EXPECT_EQ(d.colors[1][0], 0.1f);
    EXPECT_EQ(d.colors[3][3], 0.3f);
    EXPECT_EQ(d.optionB, 2.5);
    EXPECT_EQ(d.option2, 9);
    EXPECT_EQ(d.fieldMode, 2);
    EXPECT_EQ(d.rotation, 1);
    EXPECT_EQ(d.stateFlags & (HVVIDEOFORMAT_STATE_MUTED | HVVIDEOFORMAT_STATE_SOLOED),
              HVVIDEOFORMAT_STATE_MUTED);
    EXPECT_EQ(d.extraSettings[179], 0xDD);
    EXPECT_EQ(d.ocioDisplay, 0);
    EXPECT_EQ(d.ocioView, 1);
    EXPECT_EQ(d.qualityB, AppPrefs_Get()->defVidQualityB);
    EXPECT_EQ(d.reducedSize, 1);
    EXPECT_EQ(Metadata_GetCount(&other->metadata), 1);
}

TEST_F(SettingsRecords, EveryOlderHeaderSize) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    FillProject();
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    Bytes current = s.All();
    uint32_t title = Text_ByteSize(project->title);
    struct Case {
        int32_t size;
        int32_t resample, renderGeneration, discOption, engineB;
        uint32_t folderFlags;
        bool discPath;
    } cases[] = {
        {88, prefs->resampleQuality, 0, 1, prefs->audioEngineOptions[1], 0, false},
        {104, 3, 9, 1, prefs->audioEngineOptions[1], 0, false},
        {112, 3, 9, 1, prefs->audioEngineOptions[1], 1, true},
        {120, 3, 9, 4, prefs->audioEngineOptions[1], 1, true},
    };
    for (const Case& c : cases) {
        // The current header cut at the size, the texts it counts and the sub-record.
        ByteBuilder b;
        b.Raw(current.data(), c.size).At<int32_t>(0, c.size);
        b.Raw(current.data() + 136, title + 28);
        if (c.discPath) b.Raw(current.data() + 136 + title + 28, 24);
        b.Raw(current.data() + 136 + title + 52, 832);
        MemStream in(b.bytes);
        HVPROJECT* p = Project_Create(1, 0);
        p->audioEngineOptions[1] = -5;
        ASSERT_EQ(Project_ReadSettings(in, 0, p, nullptr), S_OK) << c.size;
        EXPECT_EQ(in.Position(), b.Size()) << c.size;
        EXPECT_EQ(p->tempo, 98.5) << c.size;
        EXPECT_EQ(p->nextEventId, 0x123456789LL) << c.size;
        EXPECT_EQ(p->resampleQuality, c.resample) << c.size;
        EXPECT_EQ(p->renderGeneration, c.renderGeneration) << c.size;
        EXPECT_EQ(p->folderFlags, c.folderFlags) << c.size;
        EXPECT_EQ(p->discOption, c.discOption) << c.size;
        if (prefs->audioEngineOptions[1] != 0)
            EXPECT_EQ(p->audioEngineOptions[1], c.engineB) << c.size;
        else
            EXPECT_EQ(p->audioEngineOptions[1], -5) << "option B 0 takes nothing";
        EXPECT_STREQ(p->discImagePath, c.discPath ? L"F:\\disc.iso" : L"") << c.size;
        EXPECT_EQ(Metadata_GetCount(&p->metadata), 0) << c.size;
        EXPECT_EQ(Format0(p).width, 1280) << c.size;
        Project_Close(p, 0, 1);
    }
}

TEST_F(SettingsRecords, TheOldestHeadersAndTheirVideoFormatForms) {
    std::wstring title = L"old";
    auto header = [&](int32_t size, int32_t count) {
        ByteBuilder b;
        b.I32(size).U32(0x00050000).I32(3).I32(22050).F64(24.0).F64(140.0).PadTo(64);
        b.I32(count).I32(static_cast<int32_t>((title.size() + 1) * 2)).I32(0).I32(0);
        if (size == 96) b.I64(500).I64(6);
        return b;
    };
    ByteBuilder oldest;
    oldest.I32(184).I32(3).I32(99999).I32(24).PadTo(100).I32(0).PadTo(168).I32(3).I32(0).F64(29.97);
    ASSERT_EQ(oldest.Size(), 184u);
    {
        ByteBuilder b = header(80, 5);
        b.Text(title).Append(oldest.bytes);
        MemStream s(b.bytes);
        uint32_t word = 1;
        project->nextEventId = 42;
        ASSERT_EQ(Project_ReadSettings(s, 0, project, &word), S_OK);
        EXPECT_EQ(word, 0u) << "the oldest header's format word is not taken";
        EXPECT_EQ(project->tempo, 140.0);
        EXPECT_STREQ(project->title, L"old");
        EXPECT_EQ(project->nextEventId, 42) << "not stored in the oldest form";
        const HVVIDEOFORMATDESC& d = Format0(project);
        EXPECT_EQ(d.width, 8) << "a width of 3 reads as 8";
        EXPECT_EQ(d.height, 4096) << "a height of 99999 reads as 4096";
        EXPECT_EQ(d.pixelFormat, 28) << "a pixel format of 24 reads as 28";
        EXPECT_EQ(d.optionC, 2);
        EXPECT_EQ(d.rotation, 0);
        EXPECT_EQ(project->previewOption, 3);
        EXPECT_EQ(project->formatDefaultFrameRate, 29.97);
        EXPECT_EQ(project->activeFormatIndex, 0);
        EXPECT_EQ(s.Position(), b.Size()) << "exactly one 184-byte record whatever the count says";
    }
    {
        ByteBuilder b = header(80, 1);
        b.Text(title).I32(832).PadTo(b.Size() + 828);
        MemStream s(b.bytes);
        EXPECT_EQ(Project_ReadSettings(s, 0, project, nullptr), HV_E_READ)
            << "after an 80-byte header only 184";
    }
    {
        ByteBuilder b = header(96, 1);
        b.Text(title).I32(248).I32(640).I32(480).I32(32).PadTo(b.Size() + 248 - 16);
        project->videoBusHeight = 33;
        Format0(project).rotation = 2;
        MemStream s(b.bytes);
        uint32_t word = 0;
        ASSERT_EQ(Project_ReadSettings(s, 0, project, &word), S_OK);
        EXPECT_EQ(word, 0x00050000u);
        EXPECT_EQ(project->nextEventId, 500);
        EXPECT_EQ(project->prerenderCounter, 6);
        EXPECT_EQ(Format0(project).width, 640);
        EXPECT_EQ(Format0(project).rotation, 0);
        EXPECT_EQ(project->videoBusHeight, 33) << "no video bus values after a 96-byte header";
    }
    {
        ByteBuilder b = header(96, 1);
        b.Text(title).I32(264).PadTo(b.Size() + 260);
        MemStream s(b.bytes);
        EXPECT_EQ(Project_ReadSettings(s, 0, project, nullptr), HV_E_READ);
    }
}

TEST_F(SettingsRecords, FormatWordsNewerAndObsolete) {
    FillProject();
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    Bytes b = s.All();
    struct Case {
        uint32_t word;
        HRESULT expected;
        int details;
    } cases[] = {{0x000D0000, HV_E_NEWERFORMAT, 0}, {0x00020000, HV_E_OBSOLETEFORMAT, 1}};
    for (const Case& c : cases) {
        HvErrorHandler_DetailsInit();
        std::memcpy(b.data() + 4, &c.word, 4);
        MemStream in(b);
        uint32_t word = 0;
        EXPECT_EQ(Project_ReadSettings(in, 0, other, &word), c.expected);
        EXPECT_EQ(word, c.word) << "known as soon as the header is read";
        EXPECT_EQ(HvErrorHandler_DetailsGetCount(), c.details);
    }
    MemStream unknown(ByteBuilder().I32(128).PadTo(128).bytes);
    EXPECT_EQ(Project_ReadSettings(unknown, 0, other, nullptr), HV_E_RECORDSIZE);
    EXPECT_EQ(unknown.Position(), 0u);
}

TEST_F(SettingsRecords, NoVideoFormatsTouchesNoFormatRecord) {
    FillProject();
    ByteBuilder b;
    b.I32(136).U32(0x000C0000).PadTo(56).I32(0).I32(8).PadTo(132).I32(1).Text(L"abc");
    b.I32(28).I32(100).Guid(kSettingsItem).I32(1).U16(0x77);
    Format0(other).width = 321;
    MemStream s(b.bytes);
    ASSERT_EQ(Project_ReadSettings(s, 0, other, nullptr), S_OK);
    EXPECT_STREQ(other->title, L"abc");
    EXPECT_EQ(Metadata_GetCount(&other->metadata), 1);
    EXPECT_EQ(Format0(other).width, 321);
}

TEST_F(SettingsRecords, SubRecordSizesAndTheirDefaults) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    FillProject();
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    Bytes current = s.All();
    size_t v = 136 + Text_ByteSize(project->title) + 52;
    for (int32_t size : {248, 256, 264, 272, 288, 304, 312, 704, 832}) {
        ByteBuilder b;
        b.Raw(current.data(), v).Raw(current.data() + v, static_cast<size_t>(size)).At<int32_t>(v, size);
        b.Raw(current.data() + v + 832, current.size() - v - 832);
        HVPROJECT* p = Project_Create(1, 0);
        p->videoBusAutomation->SetParamValue(25, 0, 0, -1.0f);
        MemStream in(b.bytes);
        ASSERT_EQ(Project_ReadSettings(in, 0, p, nullptr), S_OK) << size;
        EXPECT_EQ(in.Position(), b.Size()) << size;
        const HVVIDEOFORMATDESC& d = Format0(p);
        EXPECT_EQ(d.width, 1280) << size;
        EXPECT_EQ(p->videoBusHeight, size > 260 ? 80 : prefs->defaultVideoTrackHeight) << size;
        EXPECT_EQ(p->videoBusAutomation->GetParamValue(25, 0), size > 272 ? 0.25f : -1.0f) << size;
        if (size < 264)
            EXPECT_EQ(d.colors[2][1], prefs->defVidFadeTop[1]) << size;
        else
            EXPECT_EQ(d.colors[2][1], 0.2f) << size;
        EXPECT_EQ(d.rotation, size > 304 ? 1 : 0) << size;
        EXPECT_EQ(d.fieldMode, size > 312 ? 2 : prefs->defVidFieldMode) << size;
        EXPECT_EQ(d.extraSettings[0], size > 316 ? 0xEE : prefs->defVidExtra[0]) << size;
        Project_Close(p, 0, 1);
    }
}

TEST_F(SettingsRecords, AnUnknownDisplayNameClearsDisplayAndView) {
    HVRECORDSERVICES services = OcioServices();
    Project_SetRecordServices(&services);
    FillProject();
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    Bytes b = s.All();
    size_t v = 136 + Text_ByteSize(project->title) + 52;
    std::memcpy(b.data() + v + 700, "P3-D65", 7);
    MemStream in(b);
    ASSERT_EQ(Project_ReadSettings(in, 0, other, nullptr), S_OK);
    EXPECT_EQ(Format0(other).ocioDisplay, -1);
    EXPECT_EQ(Format0(other).ocioView, -1);
}

TEST_F(SettingsRecords, AnEmptyTitleIsATwoByteText) {
    project->title[0] = 0;
    MemStream s;
    ASSERT_EQ(Project_WriteSettings(project, s, 0), S_OK);
    EXPECT_EQ(ReadAt<int32_t>(s.All(), 60), 2);
}

TEST_F(SettingsRecords, TheProjectFileReachesTheRecordThroughItsHooks) {
    FillProject();
    MemStream s;
    ASSERT_EQ(Persist_Hooks().writeSettings(project, s, 0), S_OK);
    s.Rewind();
    DWORD word = 0;
    ASSERT_EQ(Persist_Hooks().readSettings(s, 0, other, &word), S_OK);
    EXPECT_EQ(word, 0x000C0000u);
    EXPECT_STREQ(other->title, project->title);
}

TEST(SettingsDefaults, ANewProjectTakesTheSummaryTextsAndCompositeState) {
    tHVAPPPREFS* prefs = AppPrefs_Get();
    tHVAPPPREFS saved = *prefs;
    wcscpy(prefs->summaryTexts[1], L"My Film");
    wcscpy(prefs->summaryTexts[2], L"Me");
    HVPROJECT* p = Project_Create(1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(HvSummary_GetItemText(&p->summary, HVSUMMARY_ID('I', 'N', 'A', 'M')), L"My Film");
    EXPECT_STREQ(HvSummary_GetItemText(&p->summary, HVSUMMARY_ID('I', 'A', 'R', 'T')), L"Me");
    EXPECT_EQ(HvSummary_GetItemText(&p->summary, HVSUMMARY_ID('I', 'C', 'M', 'T')), nullptr);
    EXPECT_EQ(p->compositeState.rootLevel, -1);
    EXPECT_EQ(p->settingsVersion, 0x000C0000u);
    EXPECT_EQ(p->discOption, 1);
    Project_Close(p, 0, 1);
    HVPROJECT* plain = Project_Create(0, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(HvSummary_GetCount(&plain->summary), 0) << "without user defaults no summary items";
    Project_Close(plain, 0, 1);
    *prefs = saved;
}

} // namespace
