#include "shell/timelinedrop.h"

#include "timeline/edit/drop.h"
#include "timeline/trackview.h"

#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

class TimelineDropTarget final : public IDropTarget {
public:
    explicit TimelineDropTarget(CHvTrackView* view) : view_(view) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return n;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
        ReadPaths(data);
        return Over(pt, effect, DROP_OVER);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL pt, DWORD* effect) override { return Over(pt, effect, DROP_OVER); }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        TrackView_OnMediaDrag(view_, nullptr, 0, POINT{}, DROP_LEAVE);
        paths_.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
        if (paths_.empty()) ReadPaths(data);
        POINT client = Client(pt);
        std::vector<const wchar_t*> list = List();
        const int dropped = list.empty() ? 0 : TrackView_OnMediaDrag(view_, list.data(), static_cast<int>(list.size()), client, DROP_RELEASE);
        *effect = dropped == 1 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        paths_.clear();
        return S_OK;
    }

private:
    void ReadPaths(IDataObject* data) {
        paths_.clear();
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        if (!data || FAILED(data->GetData(&format, &medium))) return;
        if (HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
            const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count && i < 256; ++i) {
                wchar_t path[MAX_PATH];
                if (DragQueryFileW(drop, i, path, MAX_PATH)) paths_.emplace_back(path);
            }
            GlobalUnlock(medium.hGlobal);
        }
        ReleaseStgMedium(&medium);
    }
    std::vector<const wchar_t*> List() const {
        std::vector<const wchar_t*> list;
        for (const std::wstring& p : paths_) list.push_back(p.c_str());
        return list;
    }
    POINT Client(POINTL pt) const {
        POINT p = {pt.x, pt.y};
        if (view_->window) ScreenToClient(view_->window, &p);
        return p;
    }
    HRESULT Over(POINTL pt, DWORD* effect, int notification) {
        std::vector<const wchar_t*> list = List();
        const int answer = list.empty() ? DROP_REFUSED
                                        : TrackView_OnMediaDrag(view_, list.data(), static_cast<int>(list.size()),
                                                                Client(pt), notification);
        *effect = answer == DROP_REFUSED ? DROPEFFECT_NONE : DROPEFFECT_COPY;
        return S_OK;
    }

    CHvTrackView* view_;
    LONG refs_ = 1;
    std::vector<std::wstring> paths_;
};

} // namespace

IDropTarget* TimelineDrop_CreateTarget(CHvTrackView* view) {
    return view ? new TimelineDropTarget(view) : nullptr;
}

HRESULT TimelineDrop_Register(CHvTrackView* view) {
    if (!view || !view->window) return E_INVALIDARG;
    auto* target = new TimelineDropTarget(view);
    HRESULT hr = RegisterDragDrop(view->window, target);
    target->Release();
    return hr;
}

void TimelineDrop_Revoke(CHvTrackView* view) {
    if (view && view->window) RevokeDragDrop(view->window);
}
