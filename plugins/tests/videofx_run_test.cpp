// crale.exe adds a video effect through Tools > Video: the user picks the plug-in in the chooser and saves; the
// saved project keeps the effect and opens and renders again with it.
#include "../../qvfxengine/tests/qvfxtest_discovery.h"
#include "../../qvfxengine/tests/qvfxtest_scratch.h"
#include "../../shell/tests/crale_runner.h"
#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/videofxchain.h"
#include "qvfxengine/videoplugininstanceqvfx.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/event.h"
#include "project/objectio.h"
#include "project/persist/file_stream.h"
#include "project/persist/project_file.h"
#include "project/persist/project_file_save.h"
#include "project/projectlock.h"
#include "project/track.h"
#include "video2/render/slicebuild/tests/render_fixture.h"
#include "hvcore/hvriff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <memory>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace videofx_run_test {

namespace fs = std::filesystem;

// The visible chooser dialog of a process: the window with the plug-in list and OK.
HWND FindChooser(DWORD process) {
    std::pair<DWORD, HWND> state{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            auto* s = reinterpret_cast<std::pair<DWORD, HWND>*>(p);
            if (pid != s->first || !IsWindowVisible(w) || !GetDlgItem(w, 212) || !GetDlgItem(w, 214)) return TRUE;
            s->second = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&state));
    return state.second;
}

// Waits up to the time for the condition, checking every 50 ms.
template <class F>
bool WaitFor(F condition, DWORD ms) {
    for (DWORD waited = 0; waited < ms; waited += 50) {
        if (condition()) return true;
        cralerun::PumpFor(50);
    }
    return condition();
}

std::wstring Quoted(const std::wstring& option, const std::wstring& path) {
    return L"\"" + option + path + L"\"";
}

FILETIME WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// A BMP file's pixels, bottom-up BGRA like the renderer's pictures; empty when it cannot be read.
rendertest::Picture ReadBmp(const std::wstring& path) {
    rendertest::Picture p;
    std::ifstream in(fs::path(path), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)) return p;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    std::memcpy(&file, bytes.data(), sizeof file);
    std::memcpy(&info, bytes.data() + sizeof file, sizeof info);
    const int bytesPerPixel = info.biBitCount / 8;
    if (file.bfType != 0x4D42 || (bytesPerPixel != 3 && bytesPerPixel != 4) || info.biWidth <= 0) return p;
    const int height = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    const size_t stride = (size_t(info.biWidth) * bytesPerPixel + 3) & ~size_t(3);
    if (file.bfOffBits + stride * height > bytes.size()) return p;
    p.width = info.biWidth;
    p.height = height;
    p.px.resize(size_t(p.width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + file.bfOffBits + stride * size_t(info.biHeight < 0 ? height - 1 - y : y);
        for (int x = 0; x < p.width; ++x) {
            uint8_t* out = p.at(x, y);
            out[0] = row[x * bytesPerPixel], out[1] = row[x * bytesPerPixel + 1], out[2] = row[x * bytesPerPixel + 2];
            out[3] = bytesPerPixel == 4 ? row[x * bytesPerPixel + 3] : 255;
        }
    }
    return p;
}

// Pixels bottom-up BGRA with every colour channel put through the gain filters of a chain, one after the other,
// each rounding and clamping to a byte as the filter does.
rendertest::Picture Gained(const rendertest::Picture& source, std::initializer_list<double> gains) {
    rendertest::Picture p = source;
    for (size_t i = 0; i < p.px.size(); ++i) {
        if (i % 4 == 3) continue;
        double v = p.px[i];
        for (double g : gains) v = std::min(255.0, std::floor(v * g + 0.5));
        p.px[i] = uint8_t(v);
    }
    return p;
}

// What a user got from opening a project in crale.exe, running one Tools > Video command, taking the chooser's
// choice with OK and saving: how many plug-ins the chooser listed, whether it closed, whether the file was
// saved, and the run.
struct ChooseAndSave {
    int listed = -1;
    bool chose = false, saved = false;
    cralerun::RunResult run;
};
ChooseAndSave RunChooseAndSave(const std::wstring& projectPath, const fs::path& plugins, UINT command) {
    ChooseAndSave got;
    const FILETIME made = WriteTime(projectPath);
    const std::wstring title = fs::path(projectPath).stem().wstring();
    cralerun::RunOptions options;
    options.closeIt = true;
    options.environment = {{L"OFX_PLUGIN_PATH", plugins.wstring()}};
    options.whileUp = [&](HWND frame, DWORD process) {
        // The project opens in the background: its name in the caption says it is the current one.
        if (!WaitFor(
                [&] {
                    wchar_t text[300] = L"";
                    GetWindowTextW(frame, text, 300);
                    return std::wcsstr(text, title.c_str()) != nullptr;
                },
                30000))
            return;
        PostMessageW(frame, WM_COMMAND, command, 0);
        HWND chooser = nullptr;
        if (!WaitFor([&] { return (chooser = FindChooser(process)) != nullptr; }, 30000)) return;
        got.listed = static_cast<int>(SendMessageW(GetDlgItem(chooser, 212), LB_GETCOUNT, 0, 0));
        PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(214, BN_CLICKED), 0);
        if (!WaitFor([&] { return !IsWindow(chooser); }, 30000)) return;
        got.chose = true;
        PostMessageW(frame, WM_COMMAND, 32132, 0); // File, Save
        got.saved = WaitFor(
            [&] {
                const FILETIME now = WriteTime(projectPath);
                return CompareFileTime(&made, &now) != 0;
            },
            30000);
    };
    got.run = cralerun::RunCrale(Quoted(L"-OPEN:", projectPath), options);
    return got;
}

// Frame 2 of a project as crale.exe renders it to still images without a window (empty on failure, with the
// run's output added to the test's failure).
rendertest::Picture RenderFrameTwo(const std::wstring& projectPath, const fs::path& plugins, const fs::path& folder) {
    const std::wstring stills = (folder / L"frame.bmp").wstring();
    cralerun::RunOptions headless;
    headless.environment = {{L"OFX_PLUGIN_PATH", plugins.wstring()}};
    const cralerun::RunResult r = cralerun::RunCrale(
        L"-NOWINDOW " + Quoted(L"-OPEN:", projectPath) + L" " + Quoted(L"-RENDERAS:", stills) + L" -EXIT", headless);
    EXPECT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    return ReadBmp((folder / L"frame000002.bmp").wstring());
}

// The largest difference of two frames, with where it is and what each holds there.
std::string Compared(const rendertest::Picture& got, const rendertest::Picture& wanted, int* difference) {
    int x = 0, y = 0;
    *difference = rendertest::MaxDifference(got, wanted, &x, &y);
    std::string text = "at " + std::to_string(x) + ", " + std::to_string(y) + ":";
    if (got.width == wanted.width && got.height == wanted.height && !got.px.empty())
        for (int c = 0; c < 3; ++c)
            text += " " + std::to_string(got.at(x, y)[c]) + "/" + std::to_string(wanted.at(x, y)[c]);
    return text;
}

class VideoFxRun : public rendertest::RenderTest {};

TEST_F(VideoFxRun, AnOutputEffectChosenFromTheToolsMenuIsSavedAndRendered) {
    using namespace rendertest;
    HVMEDIA* media = OpenMedia(TestMedia().avi);
    ASSERT_NE(media, nullptr);
    HVTRACK* track = AddVideoTrack();
    AddEvent(track, media, 0, 6 * kFrame);
    Update();
    Picture plain;
    ASSERT_TRUE(Render(2, &plain));

    qvfxtest::Scratch scratch;
    const fs::path plugins = scratch / L"plugins";
    scratch.AddBundle(plugins, L"TestDim");
    const std::wstring projectPath = (scratch / L"dim.crp").wstring();
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(projectPath.c_str(), project, 0, nullptr), S_OK);
    const ChooseAndSave got = RunChooseAndSave(projectPath, plugins, 32611); // Tools, Video, Video Output FX
    EXPECT_EQ(got.listed, 1) << "the chooser lists the one installed filter";
    ASSERT_TRUE(got.saved) << got.run.errors << "\n" << got.run.log;
    EXPECT_LT(got.run.exitCode, 3u) << "no crash";

    // The saved project keeps the output chain with the plug-in's class-id text, and the program opens it again
    // and renders the output dimmed.
    std::ifstream in(fs::path(projectPath), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string classId;
    for (char ch : std::string("{Qvfx:org.crale.test.gain}")) classId += ch, classId += '\0';
    EXPECT_NE(bytes.find(classId), std::string::npos) << "the output chain is saved";
    const Picture frame = RenderFrameTwo(projectPath, plugins, scratch.Path());
    ASSERT_EQ(frame.width, plain.width);
    ASSERT_EQ(frame.height, plain.height);
    int difference = 0;
    const std::string where = Compared(frame, Gained(plain, {0.5}), &difference);
    EXPECT_LE(difference, 1) << "the output is dimmed, " << where;
}

template <typename T> void PutBytes(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void PutGuid(std::string& bytes, std::initializer_list<uint8_t> guid) {
    for (uint8_t b : guid) bytes += char(b);
}
void PutUtf16(std::string& bytes, const std::wstring& text, bool counted) {
    if (counted) PutBytes<uint32_t>(bytes, uint32_t(text.size() * 2 + 2));
    for (wchar_t c : text) PutBytes<uint16_t>(bytes, uint16_t(c));
    PutBytes<uint16_t>(bytes, 0);
}

// The test plug-ins discovered in this process as well, so that a test builds the project's chains itself and
// then has crale.exe open and render it.
class VideoFxChainsRun : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        scratch_.AddBundle(Plugins(), L"TestGain");
        discovery_ = std::make_unique<qvfxtest::Discovery>(scratch_ / L"data");
        ASSERT_TRUE(SUCCEEDED(discovery_->Run(scratch_ / L"x" / L"crale.exe", Plugins().wstring())));
        HvVideoFx_InstallServices();
    }
    void TearDown() override {
        RenderTest::TearDown();
        HvVideoFx_UninstallServices();
        discovery_.reset();
    }
    fs::path Plugins() const { return scratch_ / L"plugins"; }

    // A gain filter appended to an owner's chain with the gain set.
    CVideoPluginInstanceQvfx* AddGain(int ownerKind, void* owner, double gain) {
        CVideoPluginDescriptor* d = HvVideoPlugin_FindByClassId(
            HvVideoPluginRegistry_Get(), L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER, 0);
        EXPECT_NE(d, nullptr);
        CVideoPluginInstance* made = nullptr;
        EXPECT_EQ(HvVideoFxChain_AddPlugin(HvVideoFxOwner_GetChainSlot(ownerKind, owner), d, &made, owner,
                                           ownerKind, INT64_MAX, -1),
                  S_OK);
        auto* fx = static_cast<CVideoPluginInstanceQvfx*>(made);
        if (fx) {
            EXPECT_EQ(fx->plugInRecord->FindParameterByName(L"gain")->SetDouble(gain), S_OK);
        }
        return fx;
    }
    static double GainOf(CVideoEffectChain* chain, int index) {
        auto* fx = static_cast<CVideoPluginInstanceQvfx*>(HvVideoFxChain_At(chain, index));
        double v = -1;
        if (fx) fx->plugInRecord->FindParameterByName(L"gain")->GetDouble(&v);
        return v;
    }
    // Reads a saved project into a new project of this process.
    HRESULT Open(const std::wstring& path, HVPROJECT* into) {
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(GetLastError());
        IHvFileStream* stream = new IHvFileStream(file);
        Project_Lock(into, 1);
        const HRESULT hr = ProjectFile_Read(file, stream, into, 0, nullptr, path.c_str(), nullptr, nullptr, TRUE);
        Project_Unlock(into, 1);
        stream->Release();
        CloseHandle(file);
        return hr;
    }

    qvfxtest::Scratch scratch_;
    std::unique_ptr<qvfxtest::Discovery> discovery_;
};

// Gain filters on an event (x2), its track (x0.5) and the video output (x0.5) render in that order: bright
// source pixels clip in the event's filter before the others halve them, which no other order gives. The
// project file keeps all three chains, and crale.exe renders the same frame from it.
TEST_F(VideoFxChainsRun, EffectsOfAnEventItsTrackAndTheOutputRenderInThatOrderHereAndInTheProgram) {
    using namespace rendertest;
    HVMEDIA* media = OpenMedia(TestMedia().avi);
    ASSERT_NE(media, nullptr);
    HVTRACK* track = AddVideoTrack();
    HVEVENT* event = AddEvent(track, media, 0, 6 * kFrame);
    ASSERT_NE(event, nullptr);
    Update();
    Picture plain;
    ASSERT_TRUE(Render(2, &plain));
    ASSERT_NE(AddGain(HVFXOWNER_EVENT, event, 2.0), nullptr);
    ASSERT_NE(AddGain(HVFXOWNER_TRACK, track, 0.5), nullptr);
    ASSERT_NE(AddGain(HVFXOWNER_VIDEOOUTPUT, project, 0.5), nullptr);
    const Picture expected = Gained(plain, {2.0, 0.5, 0.5});
    ASSERT_GT(MaxDifference(expected, Gained(plain, {0.5, 0.5, 2.0})), 32) << "the source has bright pixels";

    Picture here;
    ASSERT_TRUE(Render(2, &here));
    int inProcess = 0;
    const std::string at = Compared(here, expected, &inProcess);
    EXPECT_LE(inProcess, 1) << at;

    const std::wstring projectPath = (scratch_ / L"levels.crp").wstring();
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(projectPath.c_str(), project, 0, nullptr), S_OK);
    const Picture rendered = RenderFrameTwo(projectPath, Plugins(), scratch_.Path());
    ASSERT_EQ(rendered.width, plain.width);
    ASSERT_EQ(rendered.height, plain.height);
    int difference = 0;
    const std::string where = Compared(rendered, expected, &difference);
    EXPECT_LE(difference, 1) << where;
}

// The chains of events and tracks come back from the project file with their effects, values and owners; the
// event's chain list is laid out as the file format gives it: a list of the event chain's type holding one
// plug-in chunk with the saved instance stream.
TEST_F(VideoFxChainsRun, EventAndTrackChainsAreSavedInTheProjectFileAndReadBack) {
    HVTRACK* track = AddVideoTrack();
    HVEVENT* event = nullptr;
    ASSERT_EQ(Project_AddEventToTrack(&event, project, track, 0, 10 * rendertest::kFrame), S_OK);
    ASSERT_NE(AddGain(HVFXOWNER_EVENT, event, 0.25), nullptr);
    ASSERT_NE(AddGain(HVFXOWNER_TRACK, track, 1.5), nullptr);
    ASSERT_NE(AddGain(HVFXOWNER_TRACK, track, 0.75), nullptr);
    AddGain(HVFXOWNER_TRACK, track, 3.0)->SetPinBack(true);
    const std::wstring path = (scratch_ / L"chains.crp").wstring();
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(path.c_str(), project, 0, nullptr), S_OK);

    // The event's list, built from the format: header size 48, the instance format's class id, a filter of
    // version 1.0, no switches, the class-id text, no preset name and the one parameter "gain" = 0.25.
    std::string instance;
    PutBytes<int32_t>(instance, 48);
    PutGuid(instance, {0x41, 0x1A, 0xFC, 0xA2, 0xF6, 0x01, 0x0E, 0x46, 0xAE, 0x5A, 0x2B, 0xE4, 0xAF, 0x57, 0xB9, 0x2E});
    for (int32_t v : {2, 1, 0, 0, 0}) PutBytes<int32_t>(instance, v);
    const std::wstring classId = L"{Qvfx:org.crale.test.gain}";
    PutBytes<int32_t>(instance, int32_t(classId.size() * 2 + 2));
    PutBytes<int32_t>(instance, 2);
    PutUtf16(instance, classId, false);
    PutUtf16(instance, L"", false);
    PutBytes<uint32_t>(instance, 4 + 14 + 12); // the entry: value size, counted name, a double and no keys
    PutBytes<uint32_t>(instance, 1);
    PutBytes<uint32_t>(instance, 12);
    PutUtf16(instance, L"gain", true);
    PutBytes<double>(instance, 0.25);
    PutBytes<uint32_t>(instance, 0);
    const size_t padded = (instance.size() + 7) & ~size_t(7);
    std::string list;
    PutGuid(list, {0x6C, 0x69, 0x73, 0x74, 0x2F, 0x91, 0xCF, 0x11, 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00});
    PutBytes<uint64_t>(list, 24 + 16 + 24 + padded);
    PutGuid(list, {0xE4, 0xE4, 0xF0, 0x1A, 0x7F, 0x6E, 0xD2, 0x11, 0x87, 0x05, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    PutGuid(list, {0xE6, 0xE4, 0xF0, 0x1A, 0x7F, 0x6E, 0xD2, 0x11, 0x87, 0x05, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    PutBytes<uint64_t>(list, 24 + instance.size());
    list += instance;
    list.append(padded - instance.size(), '\0');
    const std::string bytes = qvfxtest::ReadBytes(path);
    EXPECT_NE(bytes.find(list), std::string::npos) << "the event's chain list";
    std::string trackList;
    PutGuid(trackList, {0xE5, 0xE4, 0xF0, 0x1A, 0x7F, 0x6E, 0xD2, 0x11, 0x87, 0x05, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A});
    EXPECT_NE(bytes.find(trackList), std::string::npos) << "the track's chain list";

    HVPROJECT* opened = Project_Create(1, 0);
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(Open(path, opened), S_OK);
    HVTRACK* readTrack = Project_GetTrack(opened, 0);
    ASSERT_NE(readTrack, nullptr);
    auto* trackChain = static_cast<CVideoEffectChain*>(readTrack->videoFx[HVTRACKFX_VIDEO]);
    ASSERT_EQ(HvVideoFxChain_Count(trackChain), 3);
    EXPECT_DOUBLE_EQ(GainOf(trackChain, 0), 1.5);
    EXPECT_DOUBLE_EQ(GainOf(trackChain, 1), 0.75);
    EXPECT_DOUBLE_EQ(GainOf(trackChain, 2), 3.0);
    EXPECT_TRUE(HvVideoFxChain_At(trackChain, 2)->IsPinBack());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(HvVideoFxChain_At(trackChain, i)->owner.owner, readTrack);
        EXPECT_EQ(HvVideoFxChain_At(trackChain, i)->owner.ownerKind, HVFXOWNER_TRACK);
    }
    ASSERT_NE(readTrack->events, nullptr);
    HVEVENT* readEvent = Track_GetEvent(readTrack, 0);
    ASSERT_NE(readEvent, nullptr);
    auto* eventChain = static_cast<CVideoEffectChain*>(readEvent->video.fxChains[0]);
    ASSERT_EQ(HvVideoFxChain_Count(eventChain), 1);
    EXPECT_DOUBLE_EQ(GainOf(eventChain, 0), 0.25);
    EXPECT_EQ(HvVideoFxChain_At(eventChain, 0)->owner.owner, readEvent);
    EXPECT_EQ(HvVideoFxChain_At(eventChain, 0)->owner.ownerKind, HVFXOWNER_EVENT);
    EXPECT_EQ(readTrack->videoFx[HVTRACKFX_COMPOSITOR], nullptr) << "no chain was saved for it";
    Project_Close(opened, 0, 1);
}

// An event that the project file keeps selected gets the dimming filter through Tools > Video > Video Event FX
// and the project is saved; the next run opens the event with its effect and renders it at half brightness.
TEST_F(VideoFxRun, AnEventEffectChosenFromTheToolsMenuIsSavedAndRendersInTheNextRun) {
    using namespace rendertest;
    HVMEDIA* media = OpenMedia(TestMedia().avi);
    ASSERT_NE(media, nullptr);
    HVTRACK* track = AddVideoTrack();
    HVEVENT* event = AddEvent(track, media, 0, 6 * kFrame);
    ASSERT_NE(event, nullptr);
    event->flags |= HVEVENT_F_SELECTED;
    Update();
    Picture plain;
    ASSERT_TRUE(Render(2, &plain));

    qvfxtest::Scratch scratch;
    const fs::path plugins = scratch / L"plugins";
    scratch.AddBundle(plugins, L"TestDim");
    const std::wstring projectPath = (scratch / L"event.crp").wstring();
    ASSERT_EQ(ProjectFile_SaveToTempAndMove(projectPath.c_str(), project, 0, nullptr), S_OK);
    const ChooseAndSave got = RunChooseAndSave(projectPath, plugins, 32535); // Tools, Video, Video Event FX
    ASSERT_TRUE(got.chose) << got.run.errors << "\n" << got.run.log;
    ASSERT_TRUE(got.saved) << got.run.errors << "\n" << got.run.log;
    EXPECT_LT(got.run.exitCode, 3u) << "no crash";

    const Picture frame = RenderFrameTwo(projectPath, plugins, scratch.Path());
    ASSERT_EQ(frame.width, plain.width);
    ASSERT_EQ(frame.height, plain.height);
    int difference = 0;
    const std::string where = Compared(frame, Gained(plain, {0.5}), &difference);
    EXPECT_LE(difference, 1) << "the event is dimmed, " << where;
}

} // namespace videofx_run_test
