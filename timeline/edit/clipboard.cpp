// The clipboard protocol of the clip list: delayed rendering of the data format, the meta-data block, and
// fetching a list another window (or another running program) put there.
#include "timeline/edit/cliplist.h"
#include "timeline/edit/editops.h"

#include "timeline/tlservices.h"
#include "timeline/view/tvview.h"

#include "dialogs/appprefs.h"
#include "project/projectaccess.h"

#include <cstring>

bool TrackView_HasTimeSelection(CHvTrackView* view) {
    return !Tl_IsRecording() && view->project && Project_GetTrackCount(view->project) > 0 && view->selectionLength != 0;
}

bool TrackView_CanCopy(CHvTrackView* view) {
    if (Tl_IsRecording() || !view->project || Project_GetTrackCount(view->project) == 0) return false;
    return TrackView_GetSelectedEventCount(view) > 0 || view->selectionLength != 0;
}

bool TrackView_CanPaste(CHvTrackView* view) {
    if (Tl_IsRecording() || !view->project) return false;
    if (!AppPrefs_Get()->legacyRazPathBehavior && Project_IsUntitled(view->project)) return false;
    if (!view->window || GetClipboardOwner() != view->window)
        return IsClipboardFormatAvailable(ClipList_DataFormat()) != 0;
    int dominant = 0;
    if (!ClipList_Count(&view->clipList)) return false;
    ClipList_GetSummary(&view->clipList, nullptr, nullptr, nullptr, nullptr, &dominant);
    return dominant == CLIP_EVENTPIECE || dominant == CLIP_ENVELOPEPIECE;
}

HRESULT TrackView_PublishClipList(CHvTrackView* view) {
    SetClipboardData(ClipList_DataFormat(), nullptr);
    HRESULT hr = S_OK;
    if (HGLOBAL meta = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, sizeof(ClipMetaData))) {
        ClipMetaData block;
        ClipList_BuildMetaData(&view->clipList, &block);
        std::memcpy(GlobalLock(meta), &block, sizeof block);
        GlobalUnlock(meta);
        if (!SetClipboardData(ClipList_MetaDataFormat(), meta)) GlobalFree(meta);
    } else {
        hr = E_OUTOFMEMORY;
    }
    CloseClipboard();
    return hr;
}

HRESULT TrackView_RenderClipboard(CHvTrackView* view, UINT message, UINT format) {
    if (!ClipList_Count(&view->clipList)) return S_FALSE;
    if (message == WM_RENDERFORMAT && format != ClipList_DataFormat()) return S_FALSE;
    HGLOBAL memory = GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, static_cast<SIZE_T>(ClipList_Count(&view->clipList)) * 2384);
    if (!memory) return E_OUTOFMEMORY;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(memory, FALSE, &stream);
    if (SUCCEEDED(hr)) {
        hr = ClipList_Write(&view->clipList, stream);
        stream->Release();
    }
    if (FAILED(hr)) {
        GlobalFree(memory);
        return hr;
    }
    if (message == WM_RENDERALLFORMATS) {
        // The window goes away: the data is rendered for good. The clipboard is not emptied, which would lose
        // the meta-data block published beside it, and nothing is written when another owner took over.
        if (!OpenClipboard(view->window)) {
            GlobalFree(memory);
            return E_FAIL;
        }
        if (GetClipboardOwner() != view->window || !SetClipboardData(ClipList_DataFormat(), memory)) GlobalFree(memory);
        CloseClipboard();
    } else if (!SetClipboardData(ClipList_DataFormat(), memory)) {
        GlobalFree(memory);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT TrackView_FetchClipboard(CHvTrackView* view) {
    // The list this view published is already the clipboard's content.
    if (view->window && GetClipboardOwner() == view->window && ClipList_Count(&view->clipList)) return S_OK;
    ClipList_Free(&view->clipList);
    if (!OpenClipboard(view->window)) return E_FAIL;
    HRESULT hr = S_FALSE;
    if (HGLOBAL data = GetClipboardData(ClipList_DataFormat())) {
        IStream* stream = nullptr;
        hr = CreateStreamOnHGlobal(data, FALSE, &stream);
        if (SUCCEEDED(hr)) {
            hr = ClipList_Read(view->project, &view->clipList, stream);
            stream->Release();
        }
    }
    CloseClipboard();
    return hr;
}

void TrackView_ClearClipList(CHvTrackView* view) {
    ClipList_Free(&view->clipList);
    if (view->window && GetClipboardOwner() == view->window && OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}
