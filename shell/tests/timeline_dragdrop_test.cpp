// A media file dragged with OLE drag and drop from another running program onto the timeline window: a child
// process of this test presses the mouse on a window of its own, starts DoDragDrop with the file and moves
// the pointer (real input) onto the timeline of this process, where it releases.
#include "shell/maintimeline.h"
#include "shell/services/appflags.h"
#include "shell/timelinedrop.h"

#include "dialogs/appprefs.h"
#include "project/currentproject.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <string>

namespace timeline_dragdrop_test {

constexpr int64_t kS = 10000000;

std::wstring Env(const wchar_t* name) {
    wchar_t value[256] = L"";
    GetEnvironmentVariableW(name, value, 256);
    return value;
}

class FileData final : public IDataObject {
public:
    explicit FileData(const std::wstring& path) : path_(path) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + (path_.size() + 2) * 2);
        auto* d = static_cast<DROPFILES*>(GlobalLock(h));
        d->pFiles = sizeof(DROPFILES);
        d->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), path_.c_str(), path_.size() * 2);
        GlobalUnlock(h);
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = h;
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
        return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        FORMATETC f = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &f, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::wstring path_;
};

class Source final : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDropSource) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
        if (escape) return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

void MouseTo(POINT p) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

void Button(DWORD flag) {
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flag;
    SendInput(1, &in, sizeof in);
}

struct Path {
    POINT start, end;
};

DWORD WINAPI MoveAndRelease(void* context) {
    const Path* p = static_cast<const Path*>(context);
    Sleep(400);
    for (int i = 1; i <= 12; ++i) {
        MouseTo({p->start.x + (p->end.x - p->start.x) * i / 12, p->start.y + (p->end.y - p->start.y) * i / 12});
        Sleep(60);
    }
    Sleep(400);
    Button(MOUSEEVENTF_LEFTUP);
    return 0;
}

void PumpWhile(const std::function<bool()>& keepOn, DWORD ms) {
    const DWORD until = GetTickCount() + ms;
    while (keepOn() && static_cast<LONG>(until - GetTickCount()) > 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

TEST(DragDropChild, DragsAFileOntoTheTimeline) {
    if (Env(L"CRALE_DRAG_PATH").empty()) GTEST_SKIP() << "runs as the other program of the drag and drop test";
    Path path = {};
    swscanf(Env(L"CRALE_DRAG_PATH").c_str(), L"%ld,%ld,%ld,%ld", &path.start.x, &path.start.y, &path.end.x,
            &path.end.y);
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HWND source = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP | WS_VISIBLE, path.start.x - 20,
                                  path.start.y - 20, 40, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(source, nullptr);
    SetForegroundWindow(source);
    PumpWhile([&] { return GetForegroundWindow() != source; }, 3000);
    MouseTo(path.start);
    PumpWhile([] { return true; }, 100);
    Button(MOUSEEVENTF_LEFTDOWN);
    PumpWhile([] { return GetAsyncKeyState(VK_LBUTTON) >= 0; }, 2000);
    HANDLE mover = CreateThread(nullptr, 0, MoveAndRelease, &path, 0, nullptr);
    FileData data(Env(L"CRALE_DRAG_FILE"));
    Source dropSource;
    DWORD effect = DROPEFFECT_NONE;
    const HRESULT hr = DoDragDrop(&data, &dropSource, DROPEFFECT_COPY, &effect);
    WaitForSingleObject(mover, 10000);
    CloseHandle(mover);
    DestroyWindow(source);
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY)) << "the timeline took the drop";
    OleUninitialize();
}

TEST(TimelineDragDrop, AFileDraggedFromAnotherRunningProgramBecomesAnEvent) {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    HvApp_SetUIThreadId(GetCurrentThreadId());
    Shell_InstallTimelineServices();
    const tHVAPPPREFS prefs = *AppPrefs_Get();
    AppPrefs_Get()->enableSnapping = 0;
    AppPrefs_Get()->quantizeToFrames = 0;
    HVPROJECT* project = Project_Create(1, 0);
    App_SetCurrentProject(project);
    auto* view = static_cast<CHvTrackView*>(calloc(1, sizeof(CHvTrackView)));
    MainTrackView_Init(view, nullptr, project);
    RECT rect = {100, 100, 900, 500};
    HWND window = TrackView_CreateWindow(view, nullptr, WS_POPUP | WS_VISIBLE, &rect);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(TimelineDrop_Register(view), S_OK);
    TrackView_SetProjectLength(view, 100 * kS);
    TrackView_SetVisibleRange(view, 0, 20 * kS, 1);
    UpdateWindow(window);
    POINT end = {TrackView_TimeToX(view, 5 * kS) + 64, TrackView_AreaRect(view).top + 40};
    ClientToScreen(window, &end);
    wchar_t spec[96];
    swprintf(spec, 96, L"%ld,%ld,%ld,%ld", 60L, 700L, end.x, end.y);
    SetEnvironmentVariableW(L"CRALE_DRAG_PATH", spec);
    SetEnvironmentVariableW(L"CRALE_DRAG_FILE", L"Z:\\work\\shared\\samples\\media\\16bit-8khz-bext-mono.wav");
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + exe + L"\" --gtest_filter=DragDropChild.*";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt) Sleep(200);
        std::wstring line = command;
        started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    }
    SetEnvironmentVariableW(L"CRALE_DRAG_PATH", nullptr);
    SetEnvironmentVariableW(L"CRALE_DRAG_FILE", nullptr);
    ASSERT_TRUE(started);
    PumpWhile([&] { return WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0; }, 30000);
    DWORD code = 99;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u) << "the dragging program saw its drop taken";
    ASSERT_EQ(Project_GetTrackCount(project), 1) << "an audio track was made for the audio stream";
    ASSERT_EQ(Track_GetEventCount(Project_GetTrack(project, 0)), 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    TimelineDrop_Revoke(view);
    DestroyWindow(window);
    TrackView_Release(view);
    TrackView_SetMain(nullptr);
    free(view);
    App_SetCurrentProject(nullptr);
    Project_Close(project, 0, 1);
    *AppPrefs_Get() = prefs;
    OleUninitialize();
}

} // namespace timeline_dragdrop_test
