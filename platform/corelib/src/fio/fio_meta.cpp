// Metadata of a file as the reader interfaces offer it: the marker stream, summary texts and stream, and the
// raw Broadcast WAV description, with bwfmeta_LoadInfo turning the latter into its record.
#include "fio_internal.h"
#include "fio_unknown.h"

#include <algorithm>
#include <cstring>

namespace fio {
namespace {

HRESULT MemoryStream(const std::vector<uint8_t>& bytes, IStream** out) {
    *out = nullptr;
    Ref<IStream> s;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, s.Out());
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    if (!bytes.empty()) {
        hr = s->Write(bytes.data(), (ULONG)bytes.size(), &written);
        if (FAILED(hr)) return hr;
        if (written != bytes.size()) return HV_E_WRITE;
    }
    LARGE_INTEGER zero{};
    hr = s->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    *out = s.Detach();
    return S_OK;
}

void Put32(std::vector<uint8_t>& b, int32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}
void Put64(std::vector<uint8_t>& b, int64_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 8);
}
void PutText(std::vector<uint8_t>& b, const std::wstring& s) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.c_str());
    b.insert(b.end(), p, p + (s.size() + 1) * sizeof(wchar_t));
}

class ReadMeta final : public FioUnknown<IHvReadMeta, IID_IHvReadMeta>, public IHvReadBwfMeta {
public:
    explicit ReadMeta(const std::shared_ptr<MetaData>& m) : meta_(m) {}

    // One count for both interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return FioUnknown::QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return FioUnknown::AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return FioUnknown::Release(); }

    HRESULT STDMETHODCALLTYPE GetMarkerStream(IStream** stream) override {
        if (!stream) return E_POINTER;
        *stream = nullptr;
        if (meta_->markers.empty()) return HV_E_NOTFOUND;
        std::vector<uint8_t> b;
        Put32(b, 12);
        Put32(b, 100);
        Put32(b, (int32_t)meta_->markers.size());
        for (const Marker& m : meta_->markers) {
            Put32(b, 28);
            Put64(b, m.position);
            Put64(b, m.region ? m.length : 0);
            Put32(b, m.region ? 1 : 0);
            Put32(b, (int32_t)((m.name.size() + 1) * sizeof(wchar_t)));
            PutText(b, m.name);
        }
        return MemoryStream(b, stream);
    }
    HRESULT STDMETHODCALLTYPE GetCommandStream(IStream** stream) override {
        if (stream) *stream = nullptr;
        return HV_E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetKeyFrameStream(IStream** stream) override {
        if (stream) *stream = nullptr;
        return HV_E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetSummaryText(int key, LPWSTR text, int cch) override {
        if (text && cch > 0) text[0] = 0;
        for (const auto& item : meta_->summary)
            if ((int)item.first == key) {
                CopyText(item.second, text, cch);
                return S_OK;
            }
        return HV_E_NOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetSummaryStream(IStream** stream) override {
        if (!stream) return E_POINTER;
        *stream = nullptr;
        if (meta_->summary.empty()) return HV_E_NOTFOUND;
        std::vector<uint8_t> b;
        Put32(b, 12);
        Put32(b, 100);
        Put32(b, (int32_t)meta_->summary.size());
        for (const auto& item : meta_->summary) {
            Put32(b, 12);
            Put32(b, (int32_t)item.first);
            Put32(b, (int32_t)((item.second.size() + 1) * sizeof(wchar_t)));
            PutText(b, item.second);
        }
        return MemoryStream(b, stream);
    }
    HRESULT STDMETHODCALLTYPE GetBextChunk(void* data, int cb, int* needed) override {
        if (needed) *needed = (int)meta_->bext.size();
        if (meta_->bext.empty()) return HV_E_NOTFOUND;
        if (data && cb > 0)
            memcpy(data, meta_->bext.data(), std::min<size_t>((size_t)cb, meta_->bext.size()));
        return S_OK;
    }

private:
    void* QuerySecondary(REFIID iid) override {
        if (IsEqualIID(iid, IID_IHvReadBwfMeta) && !meta_->bext.empty())
            return static_cast<IHvReadBwfMeta*>(this);
        return nullptr;
    }
    std::shared_ptr<MetaData> meta_;
};

void Ascii(const uint8_t* p, size_t n, WCHAR* out, size_t cch) {
    std::wstring s = TextFromBytes(p, n);
    CopyText(s, out, (int)cch);
}

} // namespace

HRESULT CreateReadMeta(const std::shared_ptr<MetaData>& meta, IHvReadMeta** out) {
    *out = new (std::nothrow) ReadMeta(meta);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace fio

void bwfmeta_FreeInfo(_tagHVBWF_Chunk* chunk) {
    if (!chunk) return;
    if (chunk->hCodingHistory) GlobalFree(chunk->hCodingHistory);
    chunk->hCodingHistory = nullptr;
    chunk->cbCodingHistory = 0;
    chunk->cchCodingHistory = 0;
    chunk->dwFlags &= ~HVBWF_F_HISTORY;
}

HRESULT bwfmeta_LoadInfo(IHvReadMeta* meta, _tagHVBWF_Chunk* chunk) {
    if (!meta || !chunk) return E_INVALIDARG;
    memset(chunk, 0, sizeof(*chunk));
    fio::Ref<IHvReadBwfMeta> bwf;
    if (FAILED(meta->QueryInterface(IID_IHvReadBwfMeta, reinterpret_cast<void**>(bwf.Out()))))
        return HV_E_NOTFOUND;
    int size = 0;
    HRESULT hr = bwf->GetBextChunk(nullptr, 0, &size);
    if (FAILED(hr)) return hr;
    // The fixed part of a bext chunk is 602 bytes; anything shorter is not a description.
    if (size < 602 || size > 64 * 1024 * 1024) return HV_E_MALFORMED;
    std::vector<uint8_t> b((size_t)size);
    hr = bwf->GetBextChunk(b.data(), size, &size);
    if (FAILED(hr)) return hr;
    const uint8_t* p = b.data();
    fio::Ascii(p, 256, chunk->szDescription, 257);
    fio::Ascii(p + 256, 32, chunk->szOriginator, 33);
    fio::Ascii(p + 288, 32, chunk->szOriginatorReference, 33);
    fio::Ascii(p + 320, 10, chunk->szOriginationDate, 11);
    fio::Ascii(p + 330, 8, chunk->szOriginationTime, 9);
    chunk->llTimeReference = (int64_t)fio::Le64(p + 338);
    chunk->nVersion = fio::Le16(p + 346);
    memcpy(chunk->abUMID, p + 348, 64);
    for (int i = 0; i < 5; ++i) chunk->aLoudness[i] = (int16_t)fio::Le16(p + 412 + 2 * i);
    chunk->dwFlags = HVBWF_F_TEXT | HVBWF_F_TIME;
    std::wstring history = fio::TextFromBytes(p + 602, b.size() - 602);
    if (!history.empty()) {
        SIZE_T bytes = (history.size() + 1) * sizeof(wchar_t);
        HGLOBAL g = GlobalAlloc(GMEM_FIXED, bytes);
        if (!g) return E_OUTOFMEMORY;
        memcpy(g, history.c_str(), bytes);
        chunk->hCodingHistory = g;
        chunk->cbCodingHistory = (int32_t)bytes;
        chunk->cchCodingHistory = (int32_t)history.size();
        chunk->dwFlags |= HVBWF_F_HISTORY;
    }
    return S_OK;
}
