// The filter builder of the open dialogs.
#include "hvcore/hvfiofilters.h"

#include <new>
#include <string>
#include <vector>

namespace {

struct Filter {
    std::wstring description;
    std::wstring patterns;
    int readerIndex;
};

class FilterBuilder final : public IHvFioFilterBuilder2 {
public:
    FilterBuilder(IHvFileIOMgrForApp* manager, int creationValue) : manager_(manager), value_(creationValue) {
        if (manager_) manager_->AddRef();
    }
    ~FilterBuilder() {
        if (manager_) manager_->Release();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(IHvFioFilterBuilder2)) {
            *out = static_cast<IHvFioFilterBuilder2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = InterlockedDecrement(&refs_);
        if (!n) delete this;
        return static_cast<ULONG>(n);
    }

    HRESULT STDMETHODCALLTYPE ExcludeMedia(BOOL exclude) override {
        excludeMedia_ = exclude != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddFilter(LPCWSTR description, LPCWSTR patterns) override {
        if (!description || !patterns) return E_POINTER;
        filters_.push_back({description, patterns, -1});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddSummaryFilter(LPCWSTR description, int) override {
        if (!description) return E_POINTER;
        std::wstring patterns;
        if (!excludeMedia_ && value_ != 256) {
            for (const auto& c : Classes()) {
                for (const std::wstring& e : Split(c.extensions)) {
                    std::wstring pattern = L"*." + e;
                    if (Contains(patterns, pattern)) continue;
                    if (!patterns.empty()) patterns += L";";
                    patterns += pattern;
                }
            }
        }
        // The program's own filters added before (projects, interchange files) belong to the summary too.
        std::wstring own;
        for (const Filter& f : filters_) {
            if (f.readerIndex >= 0 || f.patterns == L"*.*") continue;
            for (const std::wstring& p : Split(f.patterns))
                if (!Contains(own, p) && !Contains(patterns, p)) own += (own.empty() ? L"" : L";") + p;
        }
        if (!own.empty()) patterns = patterns.empty() ? own : own + L";" + patterns;
        if (patterns.empty()) patterns = L"*.*";
        filters_.push_back({description, patterns, -1});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddReaderFilters(int) override {
        if (excludeMedia_ || value_ == 256) return S_OK;
        const auto classes = Classes();
        for (size_t i = 0; i < classes.size(); ++i) {
            std::wstring patterns;
            for (const std::wstring& e : Split(classes[i].extensions)) {
                if (!patterns.empty()) patterns += L";";
                patterns += L"*." + e;
            }
            if (!patterns.empty()) filters_.push_back({classes[i].name, patterns, classes[i].index});
        }
        return S_OK;
    }
    int STDMETHODCALLTYPE GetFilterCount() override { return static_cast<int>(filters_.size()); }
    int STDMETHODCALLTYPE GetReaderIndex(int filter) override {
        return filter >= 0 && filter < static_cast<int>(filters_.size()) ? filters_[filter].readerIndex : -1;
    }
    int STDMETHODCALLTYPE GetStringLength() override { return static_cast<int>(Joined().size()); }
    HRESULT STDMETHODCALLTYPE GetString(LPWSTR buffer, int cch) override {
        if (!buffer) return E_POINTER;
        const std::wstring all = Joined();
        if (cch < static_cast<int>(all.size())) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        wmemcpy(buffer, all.data(), all.size());
        return S_OK;
    }

private:
    struct Class {
        int index;
        std::wstring name;
        std::wstring extensions;
    };
    std::vector<Class> Classes() {
        std::vector<Class> classes;
        int count = 0;
        if (!manager_ || FAILED(manager_->GetReadFileClassCount(&count))) return classes;
        for (int i = 0; i < count; ++i) {
            IHvReadFileClass* cls = nullptr;
            if (FAILED(manager_->GetReadFileClassByIndex(i, &cls)) || !cls) continue;
            wchar_t name[260] = L"", extensions[1024] = L"";
            cls->GetName(name, 260);
            cls->GetExtensions(extensions, 1024);
            cls->Release();
            if (extensions[0]) classes.push_back({i, name, extensions});
        }
        return classes;
    }
    static std::vector<std::wstring> Split(const std::wstring& text) {
        std::vector<std::wstring> parts;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find(L';', start);
            if (end == std::wstring::npos) end = text.size();
            if (end > start) parts.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    }
    static bool Contains(const std::wstring& patterns, const std::wstring& pattern) {
        for (const std::wstring& p : Split(patterns))
            if (_wcsicmp(p.c_str(), pattern.c_str()) == 0) return true;
        return false;
    }
    std::wstring Joined() const {
        std::wstring all;
        for (const Filter& f : filters_) {
            all += f.description;
            all += L'\0';
            all += f.patterns;
            all += L'\0';
        }
        all += L'\0';
        if (filters_.empty()) all += L'\0';
        return all;
    }

    LONG refs_ = 1;
    IHvFileIOMgrForApp* manager_;
    int value_;
    bool excludeMedia_ = false;
    std::vector<Filter> filters_;
};

} // namespace

HRESULT HvFio_CreateFilterBuilder(IHvFileIOMgrForApp* manager, int creationValue, IHvFioFilterBuilder2** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) FilterBuilder(manager, creationValue);
    return *out ? S_OK : E_OUTOFMEMORY;
}
