// The frame's OLE drop target: files dragged from the shell and media regions dragged from an audio editor
// become an open list that the frame's drag routes to the docked window under the pointer, or opens.
#include "shell/framedrop.h"

#include "shell/dockwindow.h"
#include "shell/frame.h"

#include "dialogs/open/openlist.h"

#include "hvcore/hverror.h"

#include <msxml2.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace framedrop {

// {2933BF90-7B36-11D2-B20E-00C04F983E60}: the system's XML DOM document.
const CLSID kDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

constexpr int kAnsiNameLimit = 260;

HRESULT AddFile(tHVLIST** list, const wchar_t* path, int64_t start, int64_t length, uint32_t flags) {
    return OpenList_AddFile(list, path, 0, 0, 0, start, length, flags, -1, OPENKIND_NONE, 0, 0, 0);
}

// The names of a DROPFILES block, read no further than the block's memory reaches.
HRESULT AddDropFiles(const uint8_t* block, SIZE_T size, tHVLIST** list) {
    if (size < 20) return E_FAIL;
    uint32_t offset = 0, wide = 0;
    std::memcpy(&offset, block, 4);
    std::memcpy(&wide, block + 16, 4);
    if (offset >= size) return E_FAIL;
    HRESULT hr = S_OK;
    SIZE_T at = offset;
    while (SUCCEEDED(hr) && at < size) {
        std::wstring name;
        if (wide) {
            SIZE_T end = at;
            while (end + 1 < size && (block[end] || block[end + 1])) end += 2;
            if (end + 1 >= size) break; // a name without its terminator is not read
            name.assign(reinterpret_cast<const wchar_t*>(block + at), (end - at) / 2);
            at = end + 2;
        } else {
            SIZE_T end = at;
            while (end < size && block[end]) ++end;
            if (end >= size) break;
            const int n = static_cast<int>(end - at < kAnsiNameLimit ? end - at : kAnsiNameLimit);
            wchar_t converted[kAnsiNameLimit + 1] = {};
            const int got = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(block + at), n, converted,
                                                kAnsiNameLimit);
            name.assign(converted, got > 0 ? got : 0);
            at = end + 1;
        }
        if (name.empty()) break;
        hr = AddFile(list, name.c_str(), 0, -1, 0);
    }
    return SUCCEEDED(hr) && *list ? S_OK : (FAILED(hr) ? hr : E_FAIL);
}

// Position and Length of a region: a missing attribute keeps its default; a value that is not text ends the
// reading of the region's attributes.
void ReadRegionRange(IXMLDOMNode* region, int64_t* position, int64_t* length) {
    IXMLDOMElement* element = nullptr;
    if (FAILED(region->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element))) || !element) return;
    const wchar_t* names[2] = {L"Position", L"Length"};
    int64_t* values[2] = {position, length};
    for (int i = 0; i < 2; ++i) {
        BSTR name = SysAllocString(names[i]);
        VARIANT v;
        VariantInit(&v);
        const HRESULT hr = element->getAttribute(name, &v);
        SysFreeString(name);
        const bool missing = hr == S_FALSE || v.vt == VT_NULL || v.vt == VT_EMPTY;
        const bool text = hr == S_OK && v.vt == VT_BSTR;
        if (text && v.bstrVal) *values[i] = _wcstoi64(v.bstrVal, nullptr, 10);
        VariantClear(&v);
        if (!text && !missing) break;
    }
    element->Release();
}

HRESULT ReadDocument(IXMLDOMDocument* document, tHVLIST** list) {
    IXMLDOMNode* media = nullptr;
    BSTR query = SysAllocString(L"//MediaFileRegion");
    HRESULT hr = document->selectSingleNode(query, &media);
    SysFreeString(query);
    if (hr != S_OK || !media) return E_FAIL;
    std::wstring path;
    IXMLDOMElement* element = nullptr;
    hr = media->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    if (SUCCEEDED(hr) && element) {
        BSTR name = SysAllocString(L"FilePath");
        VARIANT v;
        VariantInit(&v);
        hr = element->getAttribute(name, &v);
        SysFreeString(name);
        if (hr == S_OK && v.vt == VT_BSTR && v.bstrVal) path = v.bstrVal;
        else hr = E_UNEXPECTED;
        VariantClear(&v);
        element->Release();
    }
    IXMLDOMNodeList* regions = nullptr;
    if (SUCCEEDED(hr)) {
        query = SysAllocString(L"Regions/Region");
        hr = media->selectNodes(query, &regions);
        SysFreeString(query);
    }
    media->Release();
    if (FAILED(hr) || !regions) return FAILED(hr) ? hr : E_UNEXPECTED;
    long count = 0;
    regions->get_length(&count);
    if (count <= 0) hr = E_UNEXPECTED;
    tHVLIST* added = nullptr;
    for (long i = 0; SUCCEEDED(hr) && i < count; ++i) {
        IXMLDOMNode* region = nullptr;
        if (regions->get_item(i, &region) != S_OK || !region) continue;
        int64_t position = 0, length = -1;
        ReadRegionRange(region, &position, &length);
        region->Release();
        hr = AddFile(&added, path.c_str(), position, length, HVOPENLIST_F_REGIONDROP);
    }
    regions->Release();
    if (FAILED(hr)) {
        OpenList_Free(&added);
        return hr;
    }
    if (!*list) {
        *list = added;
        return S_OK;
    }
    for (int i = 0; i < OpenList_GetCount(added); ++i) {
        const tHVOPENLISTITEM* e = OpenList_GetEntry(added, i);
        AddFile(list, e->path, e->rangeStart, e->rangeLength, HVOPENLIST_F_REGIONDROP);
    }
    OpenList_Free(&added);
    return S_OK;
}

IXMLDOMDocument* NewDocument() {
    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(kDomDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document))))
        return nullptr;
    document->put_async(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    return document;
}

bool IsRegionsFormat(CLIPFORMAT format) {
    if (format == CF_UNICODETEXT) return true;
    wchar_t name[64] = L"";
    return GetClipboardFormatNameW(format, name, 64) > 0 && std::wcscmp(name, HVREGIONS_FORMAT_NAME) == 0;
}

HRESULT ReadFormat(IDataObject* data, FORMATETC format, tHVLIST** list) {
    STGMEDIUM medium = {};
    HRESULT hr = E_FAIL;
    if (format.tymed & TYMED_ISTREAM) {
        format.tymed = TYMED_ISTREAM;
        hr = data->GetData(&format, &medium);
        if (FAILED(hr)) return hr;
        hr = medium.tymed == TYMED_ISTREAM && medium.pstm ? FrameDrop_ReadRegionsStream(medium.pstm, list) : E_FAIL;
    } else if (format.tymed & TYMED_HGLOBAL) {
        format.tymed = TYMED_HGLOBAL;
        hr = data->GetData(&format, &medium);
        if (FAILED(hr)) return hr;
        hr = E_FAIL;
        const SIZE_T size = medium.tymed == TYMED_HGLOBAL ? GlobalSize(medium.hGlobal) : 0;
        if (const auto* text = size ? static_cast<const wchar_t*>(GlobalLock(medium.hGlobal)) : nullptr) {
            // The text need not end in the memory it was given in.
            std::wstring copy(text, size / sizeof(wchar_t));
            GlobalUnlock(medium.hGlobal);
            hr = FrameDrop_ReadRegionsText(copy.c_str(), list);
        }
    } else {
        return E_FAIL;
    }
    ReleaseStgMedium(&medium);
    return hr;
}

class FrameDropTarget final : public IDropTarget {
public:
    explicit FrameDropTarget(HvFrame* frame) : frame_(frame) {}
    ~FrameDropTarget() { Forget(); }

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
    // The frame owns the target: OLE's releases only count.
    ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
        if (!data) return E_INVALIDARG;
        keys_ = keys;
        if (data_ != data) {
            data->AddRef();
            if (data_) data_->Release();
            data_ = data;
        }
        OpenList_Free(&list_);
        HRESULT hr = FrameDrop_ReadFileList(data, &list_);
        if (FAILED(hr)) {
            OpenList_Free(&list_);
            hr = FrameDrop_ReadRegions(data, &list_);
        }
        if (FAILED(hr) || !list_) {
            OpenList_Free(&list_);
            if (effect) *effect = DROPEFFECT_NONE;
            return S_OK;
        }
        if (HvFrame_BeginDrag(frame_, list_, -1)) {
            if (effect) *effect = DROPEFFECT_COPY;
        } else {
            if (effect) *effect = DROPEFFECT_NONE;
            OpenList_Free(&list_);
            // A stale error would otherwise be shown with the next unrelated one.
            HvErrorHandler_DetailsInit();
        }
        return hr;
    }

    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
        if (!data_) return E_INVALIDARG;
        DWORD answer = DROPEFFECT_NONE;
        if (list_) {
            keys_ = keys;
            answer = HvFrame_DragOver(frame_, list_, POINT{pt.x, pt.y}) == HVDOCK_DRAG_REFUSED ? DROPEFFECT_NONE
                                                                                            : DROPEFFECT_COPY;
        }
        if (effect) *effect = answer;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override {
        keys_ = 0;
        if (list_) {
            HvFrame_EndDrag(frame_);
            OpenList_Free(&list_);
        }
        if (data_) {
            data_->Release();
            data_ = nullptr;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
        const DWORD keys = keys_;
        HRESULT hr = S_OK;
        if (data_ && data && data != data_) DragLeave();
        if (!data_) {
            DWORD entered = DROPEFFECT_COPY;
            hr = DragEnter(data, keys, pt, &entered);
            if (effect) *effect = entered;
        }
        if (list_ && (!effect || *effect != DROPEFFECT_NONE))
            HvFrame_Drop(frame_, list_, POINT{pt.x, pt.y}, (keys & MK_RBUTTON) ? 1 : 0);
        DragLeave();
        return hr;
    }

    DWORD KeyState() const { return keys_; }
    bool HasList() const { return list_ != nullptr; }

private:
    void Forget() {
        OpenList_Free(&list_);
        if (data_) data_->Release();
        data_ = nullptr;
    }

    LONG refs_ = 1;
    HvFrame* frame_;
    IDataObject* data_ = nullptr;
    tHVLIST* list_ = nullptr;
    DWORD keys_ = 0;
};

} // namespace framedrop

HRESULT FrameDrop_ReadFileList(IDataObject* data, tHVLIST** list) {
    if (!data || !list) return E_INVALIDARG;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&format, &medium))) return E_FAIL;
    HRESULT hr = E_FAIL;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const SIZE_T size = GlobalSize(medium.hGlobal);
        if (const auto* block = static_cast<const uint8_t*>(GlobalLock(medium.hGlobal))) {
            hr = framedrop::AddDropFiles(block, size, list);
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return hr;
}

HRESULT FrameDrop_ReadRegions(IDataObject* data, tHVLIST** list) {
    if (!data || !list) return E_INVALIDARG;
    IEnumFORMATETC* formats = nullptr;
    if (FAILED(data->EnumFormatEtc(DATADIR_GET, &formats)) || !formats) return E_FAIL;
    HRESULT hr = E_FAIL;
    FORMATETC format;
    ULONG fetched = 0;
    while (FAILED(hr) && formats->Next(1, &format, &fetched) == S_OK && fetched == 1) {
        if (format.ptd) CoTaskMemFree(format.ptd);
        format.ptd = nullptr;
        if (!framedrop::IsRegionsFormat(format.cfFormat)) continue;
        hr = framedrop::ReadFormat(data, format, list);
    }
    formats->Release();
    return hr;
}

HRESULT FrameDrop_ReadRegionsText(const wchar_t* text, tHVLIST** list) {
    if (!text || !list) return E_INVALIDARG;
    if (*text == 0xFEFF) ++text;
    IXMLDOMDocument* document = framedrop::NewDocument();
    if (!document) return E_FAIL;
    BSTR xml = SysAllocString(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = xml ? document->loadXML(xml, &ok) : E_OUTOFMEMORY;
    SysFreeString(xml);
    hr = SUCCEEDED(hr) && ok == VARIANT_TRUE ? framedrop::ReadDocument(document, list) : E_FAIL;
    document->Release();
    return hr;
}

HRESULT FrameDrop_ReadRegionsStream(IStream* stream, tHVLIST** list) {
    if (!stream || !list) return E_INVALIDARG;
    IXMLDOMDocument* document = framedrop::NewDocument();
    if (!document) return E_FAIL;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream;
    VARIANT_BOOL ok = VARIANT_FALSE;
    HRESULT hr = document->load(source, &ok);
    hr = SUCCEEDED(hr) && ok == VARIANT_TRUE ? framedrop::ReadDocument(document, list) : E_FAIL;
    document->Release();
    return hr;
}

IDropTarget* FrameDrop_CreateTarget(HvFrame* frame) {
    return new (std::nothrow) framedrop::FrameDropTarget(frame);
}

void FrameDrop_DeleteTarget(IDropTarget* target) {
    delete static_cast<framedrop::FrameDropTarget*>(target);
}

HRESULT HvFrame_RegisterDropTarget(HvFrame* frame) {
    if (!frame) return E_INVALIDARG;
    if (frame->dropTarget) HvFrame_RevokeDropTarget(frame);
    IDropTarget* target = FrameDrop_CreateTarget(frame);
    if (!target) return E_OUTOFMEMORY;
    frame->dropTarget = target;
    RegisterDragDrop(frame->window, target);
    return S_OK;
}

HRESULT HvFrame_RevokeDropTarget(HvFrame* frame) {
    if (!frame || !frame->dropTarget) return 1;
    RevokeDragDrop(frame->window);
    FrameDrop_DeleteTarget(frame->dropTarget);
    frame->dropTarget = nullptr;
    return S_OK;
}
