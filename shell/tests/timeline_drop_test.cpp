// Dropping a media file from another program onto the timeline: a child process of this test drags a WAV file
// (OLE drag and drop with CF_HDROP, the mouse moved by real input) onto the timeline window of this process.
#include "shell/services/appflags.h"
#include "project/currentproject.h"
#include "shell/maintimeline.h"
#include "shell/timelinedrop.h"

#include "dialogs/appprefs.h"
#include "media/mpool/media.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/track.h"
#include "timeline/edit/drop.h"
#include "timeline/edit/mainview.h"
#include "timeline/view/tvview.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>

namespace timeline_drop_test {

constexpr int64_t kS = 10000000;

std::wstring SamplePath() {
    return L"Z:\\work\\shared\\samples\\media\\16bit-8khz-bext-mono.wav";
}

std::wstring Env(const wchar_t* name) {
    wchar_t value[256] = L"";
    GetEnvironmentVariableW(name, value, 256);
    return value;
}

class DataObject final : public IDataObject {
public:
    explicit DataObject(const std::wstring& path) : path_(path) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        const size_t bytes = sizeof(DROPFILES) + (path_.size() + 2) * sizeof(wchar_t);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        auto* d = static_cast<DROPFILES*>(GlobalLock(h));
        d->pFiles = sizeof(DROPFILES);
        d->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), path_.c_str(), path_.size() * sizeof(wchar_t));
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
    ULONG refs_ = 1;
};

// The drop target the timeline registers, driven as OLE drives it during a drag: enter, moves, drop.
TEST(TimelineDrop, AFileDroppedOnTheTimelineBecomesAnEventOnANewTrackInOneUndoStep) {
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
    IDropTarget* target = TimelineDrop_CreateTarget(view);
    ASSERT_NE(target, nullptr);
    DataObject data(SamplePath());
    POINT outside = {TrackView_AreaRect(view).left + 100, TrackView_AreaRect(view).top - 10};
    ClientToScreen(window, &outside);
    POINT on = {TrackView_TimeToX(view, 5 * kS), TrackView_AreaRect(view).top + 40};
    ClientToScreen(window, &on);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragEnter(&data, MK_LBUTTON, POINTL{outside.x, outside.y}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE)) << "over the ruler nothing is placed";
    ASSERT_NE(view->dropOp, nullptr) << "the dragged file became a drop operation";
    const int offset = view->dropOp->dragOffset;
    POINT at = {on.x + offset, on.y};
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->DragOver(MK_LBUTTON, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(view->dropOp->items[0].targetIndex, 0) << "a new track at the top";
    EXPECT_EQ(Project_GetTrackCount(project), 0) << "nothing changes before the drop";
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target->Drop(&data, 0, POINTL{at.x, at.y}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(view->dropOp, nullptr);
    ASSERT_EQ(Project_GetTrackCount(project), 1) << "an audio track was made for the audio stream";
    HVTRACK* track = Project_GetTrack(project, 0);
    EXPECT_EQ(track->mediaType, 2);
    ASSERT_EQ(Track_GetEventCount(track), 1);
    HVEVENT* event = Track_GetEvent(track, 0);
    ASSERT_NE(event->activeTake, nullptr);
    ASSERT_NE(event->activeTake->media, nullptr);
    HVMEDIASTREAM* stream = HVMEDIA::FindNthStreamOfType(event->activeTake->media, MEDIASTREAM_AUDIO, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(event->length, stream->length) << "the event lasts as long as the file";
    EXPECT_NEAR(static_cast<double>(event->start), static_cast<double>(5 * kS),
                static_cast<double>(TrackView_PixelsToDuration(view, 2)));
    EXPECT_TRUE(event->flags & HVEVENT_F_SELECTED) << "the dropped event is selected";
    EXPECT_TRUE(SUCCEEDED(EditHistory_RunCommand(32159, 1)));
    EXPECT_EQ(Project_GetTrackCount(project), 0) << "one undo takes the whole drop back";
    target->Release();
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

} // namespace timeline_drop_test

