// crale.exe adds a video effect through Tools > Video: the user picks the plug-in in the chooser and saves; the
// saved project keeps the effect and opens and renders again with it.
#include "../../qvfxengine/tests/qvfxtest_scratch.h"
#include "../../shell/tests/crale_runner.h"
#include "project/persist/project_file_save.h"
#include "video2/render/slicebuild/tests/render_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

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
    const FILETIME made = WriteTime(projectPath);

    cralerun::RunOptions options;
    options.closeIt = true;
    options.environment = {{L"OFX_PLUGIN_PATH", plugins.wstring()}};
    int listed = -1;
    bool saved = false;
    options.whileUp = [&](HWND frame, DWORD process) {
        // The project opens in the background: its name in the caption says it is the current one.
        if (!WaitFor(
                [&] {
                    wchar_t title[300] = L"";
                    GetWindowTextW(frame, title, 300);
                    return std::wcsstr(title, L"dim") != nullptr;
                },
                30000))
            return;
        PostMessageW(frame, WM_COMMAND, 32611, 0); // Tools, Video, Video Output FX
        HWND chooser = nullptr;
        if (!WaitFor([&] { return (chooser = FindChooser(process)) != nullptr; }, 30000)) return;
        listed = static_cast<int>(SendMessageW(GetDlgItem(chooser, 212), LB_GETCOUNT, 0, 0));
        PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(214, BN_CLICKED), 0);
        if (!WaitFor([&] { return !IsWindow(chooser); }, 30000)) return;
        PostMessageW(frame, WM_COMMAND, 32132, 0); // File, Save
        saved = WaitFor(
            [&] {
                const FILETIME now = WriteTime(projectPath);
                return CompareFileTime(&made, &now) != 0;
            },
            30000);
    };
    cralerun::RunResult r = cralerun::RunCrale(Quoted(L"-OPEN:", projectPath), options);
    EXPECT_EQ(listed, 1) << "the chooser lists the one installed filter";
    ASSERT_TRUE(saved) << r.errors << "\n" << r.log;
    EXPECT_LT(r.exitCode, 3u) << "no crash";

    // The saved project keeps the output chain with the plug-in's class-id text, and the program opens it again
    // with the plug-in in place.
    std::ifstream in(fs::path(projectPath), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string classId;
    for (char ch : std::string("{Qvfx:org.crale.test.gain}")) classId += ch, classId += '\0';
    EXPECT_NE(bytes.find(classId), std::string::npos) << "the output chain is saved";
    const std::wstring stills = (scratch / L"frame.bmp").wstring();
    cralerun::RunOptions headless;
    headless.environment = {{L"OFX_PLUGIN_PATH", plugins.wstring()}};
    r = cralerun::RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", projectPath) + L" " + Quoted(L"-RENDERAS:", stills) +
                               L" -EXIT",
                           headless);
    ASSERT_EQ(r.exitCode, 0u) << r.errors << "\n" << r.log;
    const Picture frame = ReadBmp((scratch / L"frame000002.bmp").wstring());
    EXPECT_EQ(frame.width, plain.width);
    EXPECT_EQ(frame.height, plain.height);
}

} // namespace videofx_run_test
