// The file object of a subclip: up to two source readers, the snapped range, and stream indices that run over
// the first source's streams, then the second's.
#include "media/pseudo/subclipfile.h"

#include "hvcore/hvfio.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metapath.h"
#include "media/pseudo/subclipstreams.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>
#include <vector>

namespace {

constexpr int kMaxSources = 2;
// Kinds of the cumulative counts: type bits masked with 3 give 0 (other), 1 (audio), 2 (video); 3 is all.
constexpr int kAll = 3;
constexpr double kOtherRate = 1e9;

int64_t NearestInt(double x) {
    return static_cast<int64_t>(std::nearbyint(x + 1.5e-8));
}

class SubClipFile final : public IHvReadFile {
public:
    SubClipFile(IHvReadFile* const* sources, int count, const wchar_t* path, const int64_t* starts,
                int64_t length, int reversed)
        : count_(count), length_(length), reversed_(reversed) {
        for (int i = 0; i < count_; ++i) {
            sources_[i] = sources[i];
            if (sources_[i]) sources_[i]->AddRef();
            start_[i] = starts[i];
        }
        wcsncpy(path_, path, 259);
    }

    // Counts the streams of each source by kind and snaps the range to each source's coarsest grid.
    void Describe() {
        int running[4] = {};
        for (int s = 0; s < count_; ++s) {
            double coarsest = 0;
            int streams = 0;
            if (sources_[s] && SUCCEEDED(sources_[s]->GetStreamCount(&streams)) && streams > 0) {
                for (int i = 0; i < streams; ++i) {
                    int type = 0, nth = 0;
                    if (SUCCEEDED(sources_[s]->GetStreamType(i, &type, &nth))) ++running[type & 3];
                    ++running[kAll];
                    const double rate = RateOf(sources_[s], i);
                    rates_.push_back(rate);
                    if (rate > 0 && (coarsest == 0 || rate < coarsest)) coarsest = rate;
                }
            }
            std::copy(running, running + 4, counts_[s]);
            int64_t length = length_;
            SubClip_SnapRange(coarsest, &start_[s], &length);
            if (s == count_ - 1) length_ = length; // with two sources the last one's length is kept
        }
    }

    const int64_t* Starts() const { return start_; }
    int64_t Length() const { return length_; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IHvReadFile)) return E_NOINTERFACE;
        *out = static_cast<IHvReadFile*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass** cls) override {
        return First() ? First()->GetFileClass(cls) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetFormatName(LPWSTR text, int cch) override {
        return First() ? First()->GetFormatName(text, cch) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetStreamText(LPWSTR text, int cch, int stream, int kind) override {
        int source = 0;
        if (FAILED(Map(&stream, &source))) return E_FAIL;
        return sources_[source]->GetStreamText(text, cch, stream, kind);
    }
    HRESULT STDMETHODCALLTYPE GetFileInfo(void* value, int cb, int kind) override {
        return First() ? First()->GetFileInfo(value, cb, kind) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetStreamInfo(void* value, int cb, int stream, int kind) override {
        int source = 0;
        if (FAILED(Map(&stream, &source))) return E_FAIL;
        return sources_[source]->GetStreamInfo(value, cb, stream, kind);
    }
    HRESULT STDMETHODCALLTYPE GetFileData(int kind, void* data, int cb) override {
        return count_ == 1 && First() ? First()->GetFileData(kind, data, cb) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        HRESULT hr = E_FAIL;
        for (int s = 0; s < count_; ++s) hr = sources_[s] ? sources_[s]->Close() : E_FAIL;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE IsOpen() override { return First() ? First()->IsOpen() : E_FAIL; }
    HRESULT STDMETHODCALLTYPE Open(int mode, int flags) override {
        for (int s = 0; s < count_; ++s) {
            if (!sources_[s]) return HV_E_NOTFOUND;
            HRESULT hr = sources_[s]->Open(mode, flags);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR path) override {
        return count_ == 1 && First() ? First()->SetPath(path) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetPath(LPWSTR path, int cch) override {
        return count_ == 1 && First() ? First()->GetPath(path, cch) : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override {
        if (!time) return E_POINTER;
        *time = length_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamCount(int* count) override {
        if (!count) return E_POINTER;
        *count = count_ ? counts_[count_ - 1][kAll] : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamTypeMask(int* mask) override {
        if (!mask) return E_POINTER;
        *mask = 0;
        bool any = false;
        for (int s = 0; s < count_; ++s) {
            int m = 0;
            if (sources_[s] && SUCCEEDED(sources_[s]->GetStreamTypeMask(&m))) {
                *mask |= m;
                any = true;
            }
        }
        return any ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE GetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* records, int first,
                                                  int count) override {
        if (!records || count < 1) return E_INVALIDARG;
        for (int k = 0; k < count; ++k) {
            int stream = first + k, source = 0;
            if (FAILED(Map(&stream, &source))) return E_FAIL;
            _HVFILESTREAMFORMATINFOv2& record = records[k];
            HRESULT hr = sources_[source]->GetStreamFormatInfo(&record, stream, 1);
            if (SUCCEEDED(hr)) hr = HvFio_ConvertToV2ifV1(sources_[source], stream, &record, sizeof record);
            if (FAILED(hr)) return hr;
            if (reversed_ && record.eStreamType == HVSTREAM_VIDEO) SwapFieldOrder(&record.vex.eInterlace);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetStreamType(int stream, int* type, int* nth) override {
        int source = 0;
        if (FAILED(Map(&stream, &source))) return E_FAIL;
        HRESULT hr = sources_[source]->GetStreamType(stream, type, nth);
        if (SUCCEEDED(hr) && type && nth && source > 0) *nth += counts_[source - 1][*type & 3];
        return hr;
    }
    HRESULT STDMETHODCALLTYPE FindNthStreamOfType(int nth, int type, int* stream) override {
        if (!stream) return E_POINTER;
        for (int s = 0; s < count_; ++s) {
            const int before = s ? counts_[s - 1][type & 3] : 0;
            const int here = counts_[s][type & 3] - before;
            if (nth < here) {
                if (!sources_[s]) return E_FAIL;
                HRESULT hr = sources_[s]->FindNthStreamOfType(nth, type, stream);
                if (SUCCEEDED(hr) && s > 0) *stream += counts_[s - 1][kAll];
                return hr;
            }
            nth -= here;
        }
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE OpenStream(IHvReadStream** out, int type, int index, int flags,
                                         _HVFILESTREAMFORMATINFOv2* format) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (type != -1) {
            HRESULT hr = FindNthStreamOfType(index, type, &index);
            if (FAILED(hr)) return hr;
        }
        if (index < 0 || index >= static_cast<int>(rates_.size())) return E_UNEXPECTED;
        const double rate = rates_[static_cast<size_t>(index)];
        int stream = index, source = 0;
        if (FAILED(Map(&stream, &source))) return E_FAIL;
        IHvReadStream* opened = nullptr;
        HRESULT hr = sources_[source]->OpenStream(&opened, -1, stream, flags, format);
        if (FAILED(hr)) return hr;
        if (!opened) return E_UNEXPECTED;
        int streamType = 0, nth = 0, at = 0;
        opened->GetStreamPosition(&streamType, &nth, &at);
        SubClipRange range{};
        range.start = SubClip_UnitOfTime(start_[source], rate);
        range.length = std::max<int64_t>(1, SubClip_UnitOfTime(length_, rate));
        range.rate = rate;
        range.reversed = reversed_;
        range.fileIndexOffset = source > 0 ? counts_[0][kAll] : 0;
        range.typeIndexOffset = source > 0 ? counts_[0][streamType & 3] : 0;
        hr = SubClipStream_Make(sources_[source], opened, range, out);
        opened->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE NegotiateStreamFormat(int stream, int flags,
                                                    _HVFILESTREAMFORMATINFOv2* format) override {
        int source = 0;
        if (FAILED(Map(&stream, &source))) return E_FAIL;
        return sources_[source]->NegotiateStreamFormat(stream, flags, format);
    }
    HRESULT STDMETHODCALLTYPE GetMeta(IHvReadMeta** meta) override {
        if (!meta) return E_POINTER;
        *meta = nullptr;
        if (!First()) return E_FAIL;
        IHvReadMeta* source = nullptr;
        HRESULT hr = First()->GetMeta(&source);
        if (FAILED(hr)) return hr;
        hr = SubClipReadMeta_Create(source, start_[0], length_, reversed_, meta);
        if (source) source->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetTimeValue(int64_t* value) override {
        if (value) *value = 0;
        return E_NOTIMPL;
    }

private:
    ~SubClipFile() {
        for (int s = 0; s < count_; ++s)
            if (sources_[s]) sources_[s]->Release();
    }

    IHvReadFile* First() const { return count_ ? sources_[0] : nullptr; }

    static void SwapFieldOrder(int32_t* order) {
        if (*order == 1 || *order == 2) *order = 3 - *order;
    }

    // A video stream's frame rate, an audio stream's sample rate, any other stream a fine grid.
    static double RateOf(IHvReadFile* source, int stream) {
        _HVFILESTREAMFORMATINFOv2 record{};
        record.cbSize = sizeof record;
        if (FAILED(source->GetStreamFormatInfo(&record, stream, 1)) ||
            FAILED(HvFio_ConvertToV2ifV1(source, stream, &record, sizeof record)))
            return kOtherRate;
        if (record.eStreamType == HVSTREAM_VIDEO) return record.vex.dFPS;
        if (record.eStreamType == HVSTREAM_AUDIO) return record.wfx.nSamplesPerSec;
        return kOtherRate;
    }

    // The source of a subclip stream index and the index within it; E_FAIL beyond the last stream or for a
    // source that is missing.
    HRESULT Map(int* index, int* source) const {
        if (*index < 0) return E_FAIL;
        for (int s = 0; s < count_; ++s)
            if (*index < counts_[s][kAll]) {
                if (s > 0) *index -= counts_[s - 1][kAll];
                *source = s;
                return sources_[s] ? S_OK : E_FAIL;
            }
        return E_FAIL;
    }

    volatile LONG refs_ = 1;
    int count_;
    IHvReadFile* sources_[kMaxSources] = {};
    wchar_t path_[260] = {};
    int64_t start_[kMaxSources] = {};
    int64_t length_;
    std::vector<double> rates_; // by subclip stream index
    int reversed_;
    int counts_[kMaxSources][4] = {};
};

// The "|"-separated source paths of a subclip's name; at most the first two.
int SplitSources(const wchar_t* name, wchar_t (*paths)[584]) {
    int n = 0;
    for (const wchar_t* p = name; n < kMaxSources;) {
        const wchar_t* bar = wcschr(p, L'|');
        const size_t length = bar ? static_cast<size_t>(bar - p) : wcslen(p);
        const size_t kept = std::min<size_t>(length, 583);
        wmemcpy(paths[n], p, kept);
        paths[n][kept] = 0;
        if (kept) ++n;
        if (!bar) break;
        p = bar + 1;
    }
    return n;
}

} // namespace

int64_t SubClip_TimeOfUnit(int64_t unit, double rate) {
    return rate > 0 ? NearestInt(static_cast<double>(unit) * 1e7 / rate + 1e-5 - 0.499999985) : 0;
}

int64_t SubClip_UnitOfTime(int64_t time, double rate) {
    return NearestInt(static_cast<double>(time) * 1e-7 * rate + 1.5e-8);
}

void SubClip_SnapRange(double rate, int64_t* start, int64_t* length) {
    if (!(rate > 0)) return;
    const int64_t begin = SubClip_TimeOfUnit(SubClip_UnitOfTime(*start, rate), rate);
    const int64_t end = SubClip_TimeOfUnit(SubClip_UnitOfTime(*start + *length, rate), rate);
    *start = begin;
    *length = end - begin;
}

int64_t SubClip_SourceFrame(int64_t n, int64_t start, int64_t length, int reversed) {
    if (n < 0 || n >= length) return -1;
    const int64_t frame = reversed ? start + length - 1 - n : start + n;
    return frame < start || frame >= start + length ? -1 : frame;
}

HRESULT SubClipFile_Create(const wchar_t* path, const MetaPathInfo* info, IHvReadFile** out, int* canWrite,
                           int* classHasWriter, int64_t sourceStart[2], int64_t* length, MediaPool* pool) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!path || !info) return E_INVALIDARG;
    if (info->kind != METAPATH_SUBCLIP) return E_UNEXPECTED;
    MediaPool* global = MediaPool_GetGlobal();
    if (!pool) pool = global;
    wchar_t paths[kMaxSources][584];
    const int count = SplitSources(info->name, paths);
    if (count == 0) return E_INVALIDARG;

    IHvReadFile* readers[kMaxSources] = {};
    HVMEDIA* last = nullptr;
    HRESULT result = S_OK;
    for (int s = 0; s < count; ++s) {
        HVMEDIA* media = nullptr;
        HRESULT hr = MediaPool_AddMedia(pool, paths[s], nullptr, &media, 8, nullptr, 0);
        if (FAILED(hr) && !(hr == HV_E_NOTFOUND && media)) {
            result = hr;
            break;
        }
        if (pool != global) MediaPool_AddRefByPath(pool, media->path, 0);
        if (hr == HV_E_NOTFOUND || FAILED(HVMEDIA::OpenReader(media, &readers[s]))) {
            readers[s] = nullptr;
            result = HV_E_NOTFOUND;
        }
        last = media;
    }
    if (FAILED(result) && result != HV_E_NOTFOUND) {
        for (IHvReadFile* r : readers)
            if (r) r->Release();
        return result;
    }

    int64_t starts[kMaxSources] = {info->sourceStart[0], info->sourceCount > 1 ? info->sourceStart[1] : 0};
    auto* file = new (std::nothrow) SubClipFile(readers, count, path, starts, info->length, info->reversed ? 1 : 0);
    for (IHvReadFile* r : readers)
        if (r) r->Release();
    if (!file) return E_OUTOFMEMORY;
    file->Describe();
    if (sourceStart) {
        sourceStart[0] = file->Starts()[0];
        sourceStart[1] = count > 1 ? file->Starts()[1] : 0;
    }
    if (length) *length = file->Length();

    HRESULT hr = file->Open(12, 0);
    if (FAILED(hr) && hr != HV_E_NOTFOUND) {
        file->Release();
        return hr;
    }
    if (last) {
        if (canWrite) *canWrite = last->canWrite;
        if (classHasWriter) *classHasWriter = last->classHasWriter;
    }
    *out = file;
    return hr;
}
