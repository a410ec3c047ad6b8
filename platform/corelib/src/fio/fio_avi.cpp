// AVI with the OpenDML extension: uncompressed RGB24, BGRA32, YUY2 and UYVY video and PCM audio. The chunks
// of each stream are found through the OpenDML super index, else the idx1 index, else by scanning the movi
// lists; every index entry is checked against the file before it is used.
#include "fio_riff.h"

#include <algorithm>
#include <cstring>

namespace fio {
namespace {

constexpr int kMaxStreams = 64;

struct DataChunk {
    uint64_t offset; // of the data
    uint32_t size;
};

struct AviStream {
    uint32_t type = 0; // 'vids', 'auds', others
    std::vector<uint8_t> strh, strf, indx;
    std::vector<DataChunk> chunks;
    int mediaIndex = -1;
};

struct MoviRange {
    uint64_t listType; // offset of the 'movi' type word
    uint64_t end;
};

class AviMedia final : public Media {
public:
    std::vector<std::vector<DataChunk>> chunks; // by media stream
    HRESULT AudioExtents(int stream, std::vector<SampleExtent>* extents) override {
        uint64_t first = 0;
        extents->clear();
        extents->reserve(chunks[stream].size());
        for (const DataChunk& c : chunks[stream]) {
            if (!c.size) continue;
            extents->push_back(SampleExtent{c.offset, c.size, first});
            first += c.size;
        }
        return S_OK;
    }
    HRESULT CreateFrameSource(int stream, std::unique_ptr<FrameSource>* source) override;
};

class AviFrames final : public FrameSource {
public:
    AviFrames(std::shared_ptr<File> f, const std::vector<DataChunk>* chunks, const BITMAPINFOHEADER& bih)
        : file_(std::move(f)), chunks_(chunks), bih_(bih) {}
    HRESULT ReadFrame(int64_t frame, uint8_t* dst, int bytes) override {
        if (frame < 0 || frame >= (int64_t)chunks_->size()) return E_INVALIDARG;
        // An empty chunk repeats the frame before it.
        int64_t k = frame;
        while (k >= 0 && (*chunks_)[(size_t)k].size == 0) --k;
        if (k < 0) {
            const bool yuv = bih_.biCompression != BI_RGB;
            for (int i = 0; i < bytes; ++i)
                dst[i] = yuv ? ((i & 1) == (bih_.biCompression == FourCC("UYVY") ? 1 : 0) ? 16 : 128) : 0;
            return S_OK;
        }
        const DataChunk& c = (*chunks_)[(size_t)k];
        if (c.size < (uint32_t)bytes) return HV_E_READ;
        return file_->ReadAt(c.offset, dst, (size_t)bytes);
    }

private:
    std::shared_ptr<File> file_;
    const std::vector<DataChunk>* chunks_;
    BITMAPINFOHEADER bih_;
};

HRESULT AviMedia::CreateFrameSource(int stream, std::unique_ptr<FrameSource>* source) {
    const BITMAPINFOHEADER& b = streams[stream].bih;
    const bool supported = (b.biCompression == BI_RGB && (b.biBitCount == 24 || b.biBitCount == 32)) ||
                           b.biCompression == FourCC("YUY2") || b.biCompression == FourCC("YUYV") ||
                           b.biCompression == FourCC("UYVY");
    if (!supported) return HV_E_NOCODEC;
    source->reset(new (std::nothrow) AviFrames(file, &chunks[stream], b));
    return *source ? S_OK : E_OUTOFMEMORY;
}

bool IdentifyAvi(const uint8_t* h, size_t n) {
    return n >= 12 && !memcmp(h, "RIFF", 4) && !memcmp(h + 8, "AVI ", 4);
}

// Stream number of a chunk id "##xx", or -1.
int StreamOf(uint32_t id) {
    const int a = int(id & 0xFF) - '0', b = int((id >> 8) & 0xFF) - '0';
    if (a < 0 || a > 9 || b < 0 || b > 9) return -1;
    return a * 10 + b;
}

bool ChunkFits(const File& f, uint64_t offset, uint64_t size) {
    return offset <= f.Size() && size <= f.Size() - offset;
}

// OpenDML: the super index of a stream names its standard index chunks.
bool ReadSuperIndex(const File& f, const std::vector<uint8_t>& indx, std::vector<DataChunk>* out) {
    if (indx.size() < 24 || Le16(&indx[0]) != 4 || indx[3] != 0 /* index of indexes */) return false;
    const uint64_t used = Le32(&indx[4]);
    if (used == 0 || used > (indx.size() - 24) / 16) return false;
    std::vector<DataChunk> chunks;
    for (uint64_t i = 0; i < used; ++i) {
        const uint8_t* e = &indx[24 + 16 * i];
        const uint64_t ixOffset = Le64(e);
        uint8_t h[32];
        if (!ChunkFits(f, ixOffset, 32) || FAILED(f.ReadAt(ixOffset, h, 32))) return false;
        const uint64_t ixSize = Le32(h + 4);
        if (Le16(h + 8) != 2 || h[11] != 1 /* index of chunks */ || ixSize < 24 ||
            !ChunkFits(f, ixOffset + 8, ixSize))
            return false;
        const uint64_t entries = Le32(h + 12);
        if (entries > (ixSize - 24) / 8) return false;
        const uint64_t base = Le64(h + 20);
        std::vector<uint8_t> table((size_t)entries * 8);
        if (entries && FAILED(f.ReadAt(ixOffset + 32, table.data(), table.size()))) return false;
        for (uint64_t k = 0; k < entries; ++k) {
            const uint64_t offset = base + Le32(&table[8 * k]);
            const uint32_t size = Le32(&table[8 * k + 4]) & 0x7FFFFFFF;
            if (!ChunkFits(f, offset, size)) return false;
            chunks.push_back(DataChunk{offset, size});
        }
    }
    *out = std::move(chunks);
    return true;
}

// idx1 offsets count from the 'movi' type word, or (some writers) from the start of the file.
bool ReadIdx1(const File& f, const std::vector<uint8_t>& idx, uint64_t moviType,
              std::vector<AviStream>* streams) {
    const size_t n = idx.size() / 16;
    if (n == 0) return false;
    uint64_t base = moviType;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t id = Le32(&idx[16 * i]);
        if (id == FourCC("rec ")) continue;
        uint8_t h[4];
        const uint64_t off = Le32(&idx[16 * i + 8]);
        if (ChunkFits(f, moviType + off, 4) && SUCCEEDED(f.ReadAt(moviType + off, h, 4)) && Le32(h) == id)
            base = moviType;
        else if (ChunkFits(f, off, 4) && SUCCEEDED(f.ReadAt(off, h, 4)) && Le32(h) == id)
            base = 0;
        else
            return false;
        break;
    }
    std::vector<std::vector<DataChunk>> found(streams->size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t id = Le32(&idx[16 * i]);
        const int s = StreamOf(id);
        if (s < 0 || s >= (int)streams->size()) continue;
        const uint64_t offset = base + Le32(&idx[16 * i + 8]) + 8;
        const uint32_t size = Le32(&idx[16 * i + 12]);
        if (!ChunkFits(f, offset, size)) return false;
        found[(size_t)s].push_back(DataChunk{offset, size});
    }
    for (size_t s = 0; s < streams->size(); ++s)
        if ((*streams)[s].chunks.empty()) (*streams)[s].chunks = std::move(found[s]);
    return true;
}

HRESULT ScanMovi(const File& f, uint64_t begin, uint64_t end, std::vector<std::vector<DataChunk>>* found,
                 int depth) {
    return WalkRiff(f, begin, end, nullptr, [&](const RiffChunk& c) {
        if (c.id == FourCC("LIST")) {
            uint8_t t[4];
            if (depth < 2 && c.present >= 4 && SUCCEEDED(f.ReadAt(c.data, t, 4)) && Le32(t) == FourCC("rec "))
                ScanMovi(f, c.data + 4, c.data + c.present, found, depth + 1);
            return true;
        }
        const int s = StreamOf(c.id);
        if (s >= 0 && s < (int)found->size() && c.present == c.size)
            (*found)[(size_t)s].push_back(DataChunk{c.data, (uint32_t)c.size});
        return c.present == c.size;
    });
}

HRESULT ParseHdrl(const File& f, const RiffChunk& hdrl, std::vector<AviStream>* streams) {
    return WalkRiff(f, hdrl.data + 4, hdrl.data + hdrl.present, nullptr, [&](const RiffChunk& c) {
        uint8_t t[4];
        if (c.id != FourCC("LIST") || c.present < 4 || FAILED(f.ReadAt(c.data, t, 4)) ||
            Le32(t) != FourCC("strl"))
            return true;
        if ((int)streams->size() >= kMaxStreams) return false;
        AviStream s;
        WalkRiff(f, c.data + 4, c.data + c.present, nullptr, [&](const RiffChunk& k) {
            if (k.id == FourCC("strh")) ReadChunk(f, k, 4096, &s.strh);
            if (k.id == FourCC("strf")) ReadChunk(f, k, 65536, &s.strf);
            if (k.id == FourCC("indx")) ReadChunk(f, k, 16 * 1024 * 1024, &s.indx);
            return true;
        });
        if (s.strh.size() >= 48) s.type = Le32(&s.strh[0]);
        streams->push_back(std::move(s));
        return true;
    });
}

HRESULT ParseAvi(const std::shared_ptr<File>& f, std::shared_ptr<Media>* out) {
    uint8_t head[12];
    if (FAILED(f->ReadAt(0, head, 12))) return HV_E_MALFORMED;
    if (!IdentifyAvi(head, 12)) return HV_E_NOREADER;

    std::vector<AviStream> streams;
    std::vector<MoviRange> movis;
    std::vector<uint8_t> idx1;
    bool haveHdrl = false;
    int riffs = 0;
    HRESULT inner = S_OK;
    // The file is one RIFF AVI followed, in OpenDML files, by RIFF AVIX parts.
    HRESULT hr = WalkRiff(*f, 0, f->Size(), nullptr, [&](const RiffChunk& riff) {
        if (riff.id != FourCC("RIFF") || riff.present < 4) return false;
        const bool first = riffs++ == 0;
        inner = WalkRiff(*f, riff.data + 4, riff.data + riff.present, nullptr, [&](const RiffChunk& c) {
            uint8_t t[4];
            if (c.id == FourCC("LIST") && c.present >= 4 && SUCCEEDED(f->ReadAt(c.data, t, 4))) {
                if (first && Le32(t) == FourCC("hdrl") && !haveHdrl) {
                    haveHdrl = true;
                    ParseHdrl(*f, c, &streams);
                } else if (Le32(t) == FourCC("movi")) {
                    movis.push_back(MoviRange{c.data, c.data + c.present});
                }
            } else if (first && c.id == FourCC("idx1") && idx1.empty()) {
                ReadChunk(*f, c, f->Size(), &idx1);
            }
            return true;
        });
        return SUCCEEDED(inner);
    });
    if (FAILED(hr)) return hr;
    if (FAILED(inner)) return inner;
    if (!haveHdrl || movis.empty()) return HV_E_MALFORMED;

    // Locate each stream's chunks: super index, then idx1, then a scan.
    bool indexed = true;
    for (AviStream& s : streams)
        if (!ReadSuperIndex(*f, s.indx, &s.chunks)) indexed = false;
    if (!indexed) {
        for (AviStream& s : streams) s.chunks.clear();
        if (idx1.empty() || !ReadIdx1(*f, idx1, movis[0].listType, &streams)) {
            for (AviStream& s : streams) s.chunks.clear();
            std::vector<std::vector<DataChunk>> found(streams.size());
            for (const MoviRange& m : movis) {
                hr = ScanMovi(*f, m.listType + 4, m.end, &found, 0);
                if (FAILED(hr)) return hr;
            }
            for (size_t i = 0; i < streams.size(); ++i) streams[i].chunks = std::move(found[i]);
        }
    }

    auto media = std::make_shared<AviMedia>();
    for (AviStream& s : streams) {
        _HVFILESTREAMFORMATINFOv2 rec{};
        if (s.type == FourCC("vids") && s.strf.size() >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER bih;
            memcpy(&bih, s.strf.data(), sizeof(bih));
            const uint32_t scale = Le32(&s.strh[20]), rate = Le32(&s.strh[24]);
            if (bih.biWidth <= 0 || bih.biWidth > 65536 || bih.biHeight == 0 || bih.biHeight > 65536 ||
                bih.biHeight < -65536 || scale == 0 || rate == 0)
                return HV_E_MALFORMED;
            if (bih.biCompression == FourCC("YUYV")) bih.biCompression = FourCC("YUY2");
            // Coded video (DV, MJPEG and the like) is left to the compressed-media reader.
            if (!(bih.biCompression == BI_RGB && (bih.biBitCount == 24 || bih.biBitCount == 32)) &&
                bih.biCompression != FourCC("YUY2") && bih.biCompression != FourCC("UYVY"))
                return HV_E_NOCODEC;
            if (bih.biCompression == BI_RGB || bih.biCompression == FourCC("YUY2") ||
                bih.biCompression == FourCC("UYVY"))
                bih.biSizeImage = 0; // recomputed: writers often leave it 0 or wrong
            tHVVIDEOEXTENSION vex;
            HvFio_InitVideoExtension(&vex, (double)rate / scale, 0, 1.0);
            if (bih.biCompression == BI_RGB && bih.biBitCount == 32) vex.Alpha.eType = 2;
            HvFio_SetStreamFormatInfo(&rec, &bih, &vex, (int64_t)s.chunks.size());
            if (HvFio_FrameBytes(&rec.bih, nullptr) <= 0) return HV_E_MALFORMED;
        } else if (s.type == FourCC("auds") && s.strf.size() >= 16) {
            _hvwaveformat w;
            HRESULT check = CheckPcmFormat(s.strf, &w);
            if (check == HV_E_MALFORMED) return check;
            uint64_t bytes = 0;
            for (const DataChunk& c : s.chunks) bytes += c.size;
            HvFio_SetStreamFormatInfo(&rec, &w, nullptr,
                                      w.IsCompressed() ? 0 : (int64_t)(bytes / w.nBlockAlign));
        } else {
            continue; // text, MIDI and unknown streams are not offered
        }
        s.mediaIndex = (int)media->streams.size();
        media->streams.push_back(rec);
        media->chunks.push_back(std::move(s.chunks));
    }
    if (media->streams.empty()) return HV_E_MALFORMED;
    media->SetDurationFromStreams();
    if (media->duration > 0) {
        const double seconds = media->duration * 1e-7;
        media->dataRate = (int64_t)((double)f->Size() / seconds + 0.5);
    }
    media->formatName = riffs > 1 || std::any_of(streams.begin(), streams.end(),
                                                 [](const AviStream& s) { return !s.indx.empty(); })
                            ? L"Video for Windows (OpenDML)"
                            : L"Video for Windows";
    media->meta = std::make_shared<MetaData>();
    *out = std::move(media);
    return S_OK;
}

} // namespace

const ReaderClassDesc g_aviClass = {
    CLSID_HvAviReader, L"Video for Windows", L"avi", HVSTREAM_AUDIO | HVSTREAM_VIDEO, IdentifyAvi, ParseAvi};

} // namespace fio
