// A sound file dragged from another program (this test) with OLE drag and drop onto the running crale.exe's
// frame, away from the timeline: the frame opens it onto the timeline, as the saved project shows.
#include "crale_projects.h"
#include "crale_runner.h"
#include "file_drag.h"

#include "media/mpool/tests/wav_writer.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>

namespace crale_drop_test {

using cralerun::RunCrale;
using cralerun::RunOptions;
using cralerun::RunResult;

using filedrag::Button;
using filedrag::MouseTo;
using filedrag::MoveAndRelease;
using filedrag::Path;
using filedrag::Source;
using Files = filedrag::FileData;

bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

HRESULT DragFileTo(const std::wstring& file, POINT end) {
    Path path = {{40, 40}, end, 300};
    HWND source = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, path.start.x - 20,
                                  path.start.y - 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
    if (!source) return E_FAIL;
    SetForegroundWindow(source);
    PumpUntil([&] { return GetForegroundWindow() == source; }, 3000);
    MouseTo(path.start);
    Button(MOUSEEVENTF_LEFTDOWN);
    PumpUntil([] { return GetAsyncKeyState(VK_LBUTTON) < 0; }, 2000);
    HANDLE mover = CreateThread(nullptr, 0, MoveAndRelease, &path, 0, nullptr);
    Files data(file);
    Source dropSource;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = DoDragDrop(&data, &dropSource, DROPEFFECT_COPY, &effect);
    WaitForSingleObject(mover, 10000);
    CloseHandle(mover);
    DestroyWindow(source);
    if (hr == DRAGDROP_S_DROP && effect != DROPEFFECT_COPY) hr = S_FALSE;
    return hr;
}

TEST(CraleDrop, ASoundFileDroppedOnTheFrameFromAnotherProgramOpensOntoTheTimeline) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    const std::wstring folder = TestFolder(L"crale_drop");
    const std::wstring sound = folder + L"dropped.wav", saved = folder + L"saved.crp";
    ASSERT_TRUE(WriteBytes(sound, MakeToneWav(48000, 2, 24000)));
    DeleteFileW(saved.c_str());
    HRESULT dragged = E_FAIL;
    int events = -1;
    RunResult r = RunCrale(L"", true, [&](HWND frame, DWORD) {
        // Below the timeline: the docked-window area, which has no drop target of its own.
        HWND site = FindWindowExW(frame, nullptr, HVDOCKSITE_CLASS, nullptr);
        RECT rect = {};
        if (site) GetWindowRect(site, &rect);
        if (IsRectEmpty(&rect)) return;
        SetForegroundWindow(frame);
        dragged = DragFileTo(sound, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        // The opening waits behind the background tasks: save until the saved project holds it.
        const std::wstring line = craleproj::Quoted(L"-SAVEAS:", saved);
        PumpUntil([&] {
            DeleteFileW(saved.c_str());
            COPYDATASTRUCT data = {HVFRAME_COPYDATA_COMMANDLINE, static_cast<DWORD>(line.size() * sizeof(wchar_t)),
                                   const_cast<wchar_t*>(line.c_str())};
            SendMessageW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            if (!PumpUntil([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000))
                return false;
            craleproj::ReadBack back(saved);
            events = back.result == S_OK ? back.Events() : -1;
            return events > 0;
        }, 30000);
    });
    OleUninitialize();
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    ASSERT_EQ(dragged, DRAGDROP_S_DROP) << "the frame took the drop";
    EXPECT_EQ(events, 1) << r.log;
}

} // namespace crale_drop_test
