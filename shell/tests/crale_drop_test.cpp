// A sound file dragged from another program (this test) with OLE drag and drop onto the running crale.exe's
// frame, away from the timeline: the frame opens it onto the timeline, as the saved project shows.
#include "crale_projects.h"
#include "crale_runner.h"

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

class Files final : public IDataObject {
public:
    explicit Files(const std::wstring& path) : path_(path) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDataObject) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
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

// The pointer's way while DoDragDrop runs on the test's thread: the drag loop reads real input, so the moves
// come from a thread of their own at a pace the loop can follow.
DWORD WINAPI MoveAndRelease(void* context) {
    const Path* p = static_cast<const Path*>(context);
    Sleep(300);
    for (int i = 1; i <= 12; ++i) {
        MouseTo({p->start.x + (p->end.x - p->start.x) * i / 12, p->start.y + (p->end.y - p->start.y) * i / 12});
        Sleep(60);
    }
    Sleep(300);
    Button(MOUSEEVENTF_LEFTUP);
    return 0;
}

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
    Path path = {{40, 40}, end};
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
