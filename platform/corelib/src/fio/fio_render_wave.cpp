// WAV and Wave64 writers: one audio stream as PCM or IEEE float samples.
#include "fio_render_writer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fio {

namespace {

// Wave64 chunk identities.
constexpr GUID kW64Riff = {0x66666972, 0x912E, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
constexpr GUID kW64Wave = {0x65766177, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
constexpr GUID kW64Fmt = {0x20746D66, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
constexpr GUID kW64Data = {0x61746164, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};

constexpr unsigned kBlockFrames = 16384;

class WaveWriter final : public RenderWriter {
public:
    WaveWriter(const tagHVTEMPLATExV2& templ, bool wave64) : RenderWriter(templ), wave64_(wave64) {}

protected:
    HRESULT Write(IHvProgress* progress) override {
        if (audio_.empty()) return HV_E_NODATA;
        const WAVEFORMATEXTENSIBLE format = AudioFormat();
        // Plain PCM keeps the 16-byte form that every reader knows; other formats carry their extra size.
        const size_t fmtBytes = format.Format.wFormatTag == WAVE_FORMAT_PCM && format.Format.cbSize == 0
                                    ? 16
                                    : sizeof(WAVEFORMATEX) + format.Format.cbSize;
        AudioPull pull;
        HRESULT hr = pull.Open(audio_[0], format.Format);
        if (FAILED(hr)) return hr;
        const uint64_t dataBytes = uint64_t(pull.Length()) * format.Format.nBlockAlign;
        // A plain WAV counts its sizes in 32 bits.
        if (!wave64_ && dataBytes + fmtBytes + 64 > 0xFFFFFFFFull) return HRESULT_FROM_WIN32(ERROR_FILE_TOO_LARGE);
        OutFile file;
        hr = file.Create(path_);
        if (FAILED(hr)) return hr;
        uint64_t dataSizeAt = 0, riffSizeAt = 0;
        hr = WriteHeader(&file, format, fmtBytes, &riffSizeAt, &dataSizeAt);
        if (progress) progress->SetRange(pull.Length());
        std::vector<uint8_t> block;
        try {
            block.resize(size_t(kBlockFrames) * format.Format.nBlockAlign);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        int64_t at = 0;
        while (SUCCEEDED(hr) && at < pull.Length()) {
            const unsigned want = unsigned(std::min<int64_t>(kBlockFrames, pull.Length() - at));
            unsigned got = 0;
            hr = pull.Read(at, block.data(), want, &got);
            if (FAILED(hr)) break;
            if (got == 0) {
                // A stream that ends early leaves silence, so that the file keeps the length it promised.
                std::memset(block.data(), format.Format.wFormatTag == WAVE_FORMAT_PCM && format.Format.wBitsPerSample == 8 ? 0x80 : 0,
                            size_t(want) * format.Format.nBlockAlign);
                got = want;
            }
            hr = file.Write(block.data(), size_t(got) * format.Format.nBlockAlign);
            at += got;
            if (SUCCEEDED(hr) && progress) hr = progress->SetPosition(at);
        }
        if (SUCCEEDED(hr)) hr = Patch(&file, riffSizeAt, dataSizeAt, dataBytes);
        const HRESULT closed = file.Finish(SUCCEEDED(hr));
        if (SUCCEEDED(hr)) hr = closed;
        if (SUCCEEDED(hr)) written_ = path_;
        return hr;
    }

private:
    HRESULT WriteHeader(OutFile* file, const WAVEFORMATEXTENSIBLE& format, size_t fmtBytes, uint64_t* riffSizeAt,
                        uint64_t* dataSizeAt) {
        HRESULT hr;
        if (!wave64_) {
            const uint32_t zero = 0, fmtSize = uint32_t(fmtBytes);
            hr = file->Write("RIFF", 4);
            *riffSizeAt = 4;
            if (SUCCEEDED(hr)) hr = file->Write(&zero, 4);
            if (SUCCEEDED(hr)) hr = file->Write("WAVEfmt ", 8);
            if (SUCCEEDED(hr)) hr = file->Write(&fmtSize, 4);
            if (SUCCEEDED(hr)) hr = file->Write(&format, fmtBytes);
            if (SUCCEEDED(hr) && (fmtBytes & 1)) hr = file->Write(&zero, 1);
            if (SUCCEEDED(hr)) hr = file->Write("data", 4);
            *dataSizeAt = file->Position();
            if (SUCCEEDED(hr)) hr = file->Write(&zero, 4);
            return hr;
        }
        const uint64_t zero = 0, fmtSize = 24 + fmtBytes;
        hr = file->Write(&kW64Riff, 16);
        *riffSizeAt = 16;
        if (SUCCEEDED(hr)) hr = file->Write(&zero, 8);
        if (SUCCEEDED(hr)) hr = file->Write(&kW64Wave, 16);
        if (SUCCEEDED(hr)) hr = file->Write(&kW64Fmt, 16);
        if (SUCCEEDED(hr)) hr = file->Write(&fmtSize, 8);
        if (SUCCEEDED(hr)) hr = file->Write(&format, fmtBytes);
        // Wave64 chunks start on 8-byte boundaries.
        const size_t pad = (8 - (fmtBytes & 7)) & 7;
        if (SUCCEEDED(hr) && pad) hr = file->Write(&zero, pad);
        if (SUCCEEDED(hr)) hr = file->Write(&kW64Data, 16);
        *dataSizeAt = file->Position();
        if (SUCCEEDED(hr)) hr = file->Write(&zero, 8);
        return hr;
    }

    HRESULT Patch(OutFile* file, uint64_t riffSizeAt, uint64_t dataSizeAt, uint64_t dataBytes) {
        HRESULT hr = S_OK;
        if (!wave64_) {
            if (dataBytes & 1) {
                const uint8_t zero = 0;
                hr = file->Write(&zero, 1);
            }
            const uint32_t riff = uint32_t(file->Position() - 8), data = uint32_t(dataBytes);
            if (SUCCEEDED(hr)) hr = file->WriteAt(riffSizeAt, &riff, 4);
            if (SUCCEEDED(hr)) hr = file->WriteAt(dataSizeAt, &data, 4);
            return hr;
        }
        // The data chunk ends the file: readers take whatever follows it for samples, so it is not padded.
        const uint64_t riff = file->Position(), data = 24 + dataBytes;
        if (SUCCEEDED(hr)) hr = file->WriteAt(riffSizeAt, &riff, 8);
        if (SUCCEEDED(hr)) hr = file->WriteAt(dataSizeAt, &data, 8);
        return hr;
    }

    bool wave64_;
};

} // namespace

HRESULT CreateWaveWriter(const tagHVTEMPLATExV2& templ, bool wave64, IHvRenderFile** out) {
    *out = new (std::nothrow) WaveWriter(templ, wave64);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace fio
