// What every built-in file writer shares: the streams it was given, its target, an output file that is
// deleted unless the render completes, and the pulls of frames and sample blocks with progress reports.
#pragma once
#include "fio_internal.h"
#include "fio_unknown.h"
#include "hvcore/hvmemtoken.h"
#include "hvcore/hvrender.h"

#include <optional>

#include <string>
#include <vector>

namespace fio {

// A file being written: buffered appends, patches at earlier offsets, and removal unless kept.
class OutFile {
public:
    ~OutFile();
    HRESULT Create(const std::wstring& path);
    HRESULT Write(const void* data, size_t bytes);
    HRESULT WriteAt(uint64_t offset, const void* data, size_t bytes);
    uint64_t Position() const { return position_; }
    // Flushes and closes; keep = false deletes the file.
    HRESULT Finish(bool keep);

private:
    HRESULT Flush();
    HRESULT WriteThrough(const uint8_t* data, size_t bytes);
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::wstring path_;
    std::vector<uint8_t> buffer_;
    uint64_t position_ = 0;
};

// Audio of a writer's stream in the template's format, block after block.
class AudioPull {
public:
    // Switches the stream to the format; its length in sample frames from the stream.
    HRESULT Open(IHvReadAudioStream* stream, const WAVEFORMATEX& format);
    int64_t Length() const { return length_; }
    int BlockAlign() const { return format_.nBlockAlign; }
    // Up to frames sample frames from position into data; *got 0 at the end.
    HRESULT Read(int64_t position, void* data, unsigned frames, unsigned* got);

private:
    IHvReadAudioStream* stream_ = nullptr;
    WAVEFORMATEX format_{};
    int64_t length_ = 0;
};

// A rendered frame borrowed from a video render stream until Release.
class FramePull {
public:
    HRESULT Open(IHvReadVideoRenderStream* stream);
    int64_t Frames() const { return frames_; }
    double Rate() const { return fps_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Frame n as 32-bit BGRA rows, bottom row first.
    HRESULT Get(int64_t n, const uint8_t** bits, LONG* stride);
    void Release();

private:
    IHvReadVideoRenderStream* stream_ = nullptr;
    // The frame's pixels as its token maps them here: the stream may live in another process.
    std::optional<CMappingOfHvMemoryToken> mapping_;
    bool out_ = false;
    int64_t frames_ = 0;
    double fps_ = 0;
    int width_ = 0, height_ = 0;
};

// Rows of a BGRA frame as 24-bit BGR, DWORD-aligned, in the same row order.
void BgraToBgr(const uint8_t* src, LONG srcStride, int width, int height, uint8_t* dst, LONG dstStride);

class RenderWriter : public FioUnknown<IHvRenderFile, IID_IHvRenderFile> {
public:
    explicit RenderWriter(const tagHVTEMPLATExV2& templ) : templ_(templ) {}
    ~RenderWriter() override;
    HRESULT STDMETHODCALLTYPE AddStream(IUnknown* stream, int index) override;
    HRESULT STDMETHODCALLTYPE SetMeta(IUnknown* meta) override;
    HRESULT STDMETHODCALLTYPE SetFileName(LPCWSTR path) override;
    HRESULT STDMETHODCALLTYPE Render(IHvProgress* progress) override;
    HRESULT STDMETHODCALLTYPE GetFileName(LPWSTR path, int cch) override;
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

protected:
    // Writes the whole file; a failure must leave nothing behind.
    virtual HRESULT Write(IHvProgress* progress) = 0;
    // The template's audio format as a WAVEFORMATEX (extensible beyond two channels).
    WAVEFORMATEXTENSIBLE AudioFormat() const;

    tagHVTEMPLATExV2 templ_;
    std::vector<IHvReadVideoRenderStream*> video_;
    std::vector<IHvReadAudioStream*> audio_;
    std::wstring path_;
    std::wstring written_; // the name read back: the first file written
    bool rendered_ = false;
};

// Writers of the built-in classes.
HRESULT CreateWaveWriter(const tagHVTEMPLATExV2& templ, bool wave64, IHvRenderFile** out);
HRESULT CreateAviWriter(const tagHVTEMPLATExV2& templ, IHvRenderFile** out);
HRESULT CreateImageSequenceWriter(const tagHVTEMPLATExV2& templ, const GUID& container, IHvRenderFile** out);

} // namespace fio
