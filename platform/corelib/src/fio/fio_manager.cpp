// The file I/O manager: reader classes are tried by the file's content first, then by its extension; the
// first class that parses the file gives the reader. Options are plain numbered values kept per manager.
#include "fio_internal.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include "fio_unknown.h"
#include "hvcore/hvrender.h"

namespace fio {

const std::vector<const ReaderClassDesc*>& BuiltInReaderClasses() {
    static const std::vector<const ReaderClassDesc*> classes = {&g_waveClass, &g_aviClass, &g_imageClass,
                                                                &g_mfClass};
    return classes;
}

namespace {

// Values an option has when the creation record does not give it.
int DefaultOption(int id) {
    switch (id) {
        case 2:
        case 5:
        case 10:
        case 11:
        case 12:
        case 18:
        case 24:
        case 25:
        case 26:
        case 32:
        case 41:
            return 1;
        case 34:
            return 126;
        default:
            return 0;
    }
}

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = (wchar_t)towlower(c);
    return s;
}

bool HasExtension(const ReaderClassDesc* d, const std::wstring& path) {
    size_t dot = path.find_last_of(L'.');
    size_t slash = path.find_last_of(L"\\/");
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    std::wstring ext = Lower(path.substr(dot + 1));
    std::wstring list = d->extensions;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(L';', pos);
        if (end == std::wstring::npos) end = list.size();
        if (list.compare(pos, end - pos, ext) == 0) return true;
        pos = end + 1;
    }
    return false;
}

class Manager final : public FioUnknown<IHvFileIOMgrForApp, IID_IHvFileIOMgrForApp> {
public:
    explicit Manager(const HVFILEIOCREATEINFO* info) {
        for (int i = 0; i < HVFIO_OPTION_COUNT; ++i) options_[i] = DefaultOption(i);
        if (info)
            for (int i = 0; i < HVFIO_OPTION_COUNT; ++i)
                if (info->qwOptionMask & (1ull << i)) options_[i] = info->alOptions[i];
    }


    HRESULT STDMETHODCALLTYPE Shutdown() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetReadFileClassCount(int* count) override {
        if (!count) return E_POINTER;
        *count = (int)BuiltInReaderClasses().size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetOption(int id, int* value) override {
        if (!value || id < 0 || id >= HVFIO_OPTION_COUNT) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        *value = options_[id];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetOption(int id, int value) override {
        if (id < 0 || id >= HVFIO_OPTION_COUNT) return E_INVALIDARG;
        std::lock_guard guard(lock_);
        options_[id] = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetReadFileClassByIndex(int index, IHvReadFileClass** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        const auto& all = BuiltInReaderClasses();
        if (index < 0 || index >= (int)all.size()) return E_INVALIDARG;
        return CreateReaderClass(all[(size_t)index], cls);
    }
    HRESULT STDMETHODCALLTYPE FindReadFileClassForPath(LPCWSTR path, IHvReadFileClass** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        if (!path || !*path) return E_INVALIDARG;
        Ref<IHvReadFile> file;
        HRESULT hr = Open(path, nullptr, file.Out());
        if (FAILED(hr)) return hr;
        return file->GetFileClass(cls);
    }
    HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved12() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE FindReadFileClass(REFCLSID clsid, IHvReadFileClass** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        for (const ReaderClassDesc* d : BuiltInReaderClasses())
            if (IsEqualGUID(d->clsid, clsid)) return CreateReaderClass(d, cls);
        return HV_E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetRenderFileClass(REFCLSID clsid, IUnknown** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        IHvRenderFileClass* found = nullptr;
        const HRESULT hr = HvFio_GetRenderFileClassById(clsid, &found);
        if (FAILED(hr)) return HV_E_NOTFOUND;
        *cls = found;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenReadFile(LPCWSTR path, IHvReadFile** file, int) override {
        if (!file) return E_POINTER;
        *file = nullptr;
        if (!path || !*path) return E_INVALIDARG;
        return Open(path, nullptr, file);
    }
    HRESULT STDMETHODCALLTYPE OpenReadFileEx(LPCWSTR path, IHvReadFile** file, GUID* classRecord,
                                             int) override {
        if (!file) return E_POINTER;
        *file = nullptr;
        if (!path || !*path) return E_INVALIDARG;
        HRESULT hr = Open(path, classRecord, file);
        if (SUCCEEDED(hr) && classRecord) {
            Ref<IHvReadFileClass> cls;
            if (SUCCEEDED((*file)->GetFileClass(cls.Out()))) cls->GetClassRecord(classRecord);
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Reserved20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved25() override { return E_NOTIMPL; }
    int STDMETHODCALLTYPE GetRenderFileClassCount() override { return HvFio_GetRenderFileClassCount(); }
    HRESULT STDMETHODCALLTYPE Reserved27() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved28() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved29() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetRenderFileClassByIndex(int index, IUnknown** cls) override {
        if (!cls) return E_POINTER;
        *cls = nullptr;
        IHvRenderFileClass* found = nullptr;
        if (FAILED(HvFio_GetRenderFileClassByIndex(index, &found))) return HV_E_NOTFOUND;
        *cls = found;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved31() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved32() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved33() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved34() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved35() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved36() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved37() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClassInfo(REFCLSID clsid, HVFIOCLASSINFO* info) override {
        if (!info) return E_POINTER;
        if (info->cbSize < (int32_t)sizeof(HVFIOCLASSINFO)) return E_INVALIDARG;
        for (const ReaderClassDesc* d : BuiltInReaderClasses()) {
            if (!IsEqualGUID(d->clsid, clsid)) continue;
            memset(info, 0, sizeof(*info));
            info->cbSize = sizeof(*info);
            info->dwFlags = HVFIOCLASS_READER;
            info->clsid = d->clsid;
            info->readerKey = d->clsid;
            CopyText(d->name, info->szName, 260);
            return S_OK;
        }
        return HV_E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE CreateClassEnumerator(int, int, IUnknown** e) override {
        if (e) *e = nullptr;
        return E_NOTIMPL;
    }

private:
    HRESULT TryClass(const ReaderClassDesc* d, LPCWSTR path, IHvReadFile** out) {
        Ref<IHvReadFileClass> cls;
        HRESULT hr = CreateReaderClass(d, cls.Out());
        if (FAILED(hr)) return hr;
        Ref<IHvReadFile> file;
        hr = CreateReadFile(d, cls.Get(), file.Out());
        if (FAILED(hr)) return hr;
        hr = file->SetPath(path);
        if (SUCCEEDED(hr)) hr = file->Open(12, 0);
        if (FAILED(hr)) return hr;
        *out = file.Detach();
        return S_OK;
    }

    HRESULT Open(LPCWSTR path, const GUID* preferred, IHvReadFile** out) {
        std::shared_ptr<File> f;
        HRESULT hr = File::Open(path, &f);
        if (FAILED(hr)) return hr;
        uint8_t head[64] = {};
        size_t got = 0;
        hr = f->ReadSome(0, head, sizeof(head), &got);
        if (FAILED(hr)) return hr;
        f.reset();

        // Order: the caller's preferred class, the classes that recognise the content, those of the
        // extension.
        const auto& all = BuiltInReaderClasses();
        std::vector<const ReaderClassDesc*> order;
        auto add = [&](const ReaderClassDesc* d) {
            if (std::find(order.begin(), order.end(), d) == order.end()) order.push_back(d);
        };
        const GUID zero{};
        if (preferred && !IsEqualGUID(*preferred, zero))
            for (const ReaderClassDesc* d : all)
                if (IsEqualGUID(d->clsid, *preferred)) add(d);
        for (const ReaderClassDesc* d : all)
            if (d->identify(head, got)) add(d);
        for (const ReaderClassDesc* d : all)
            if (HasExtension(d, path)) add(d);

        // A class that recognises the content has the last word on a damaged file; other classes are asked
        // only when it cannot decode what the file holds. The first telling failure is the answer.
        HRESULT first = S_OK;
        for (const ReaderClassDesc* d : order) {
            hr = TryClass(d, path, out);
            if (SUCCEEDED(hr)) return hr;
            if (hr == HV_E_NOTFOUND || hr == E_OUTOFMEMORY) return hr;
            const bool recognised = d->identify(head, got);
            if (first == S_OK && (recognised || hr != HV_E_NOREADER)) first = hr;
            if (recognised && hr != HV_E_NOCODEC && hr != HV_E_NOREADER) return hr;
        }
        return first != S_OK ? first : HV_E_NOREADER;
    }

    std::mutex lock_;
    int options_[HVFIO_OPTION_COUNT];
};

} // namespace
} // namespace fio

HRESULT HVFileIO_CreateInstance(IHvFileIOMgrForApp** out, int, const void* record) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const HVFILEIOCREATEINFO* info = static_cast<const HVFILEIOCREATEINFO*>(record);
    if (info && info->cbSize != (int32_t)sizeof(HVFILEIOCREATEINFO)) return E_INVALIDARG;
    *out = new (std::nothrow) fio::Manager(info);
    return *out ? S_OK : E_OUTOFMEMORY;
}
