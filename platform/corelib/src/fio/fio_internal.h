// Inside of the file I/O manager: the parsed media that a reader class produces, the file it reads from, and
// the shared pieces of file, stream and metadata objects.
#pragma once
#include "hvcore/hvfio.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fio {

// A small owning COM pointer.
template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref& o) : p_(o.p_) {
        if (p_) p_->AddRef();
    }
    Ref& operator=(const Ref& o) {
        if (o.p_) o.p_->AddRef();
        Reset();
        p_ = o.p_;
        return *this;
    }
    ~Ref() { Reset(); }
    void Reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T** Out() {
        Reset();
        return &p_;
    }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_ = nullptr;
};

// A file opened for shared positioned reads; every read is exact or fails with HV_E_READ.
class File {
public:
    static HRESULT Open(const std::wstring& path, std::shared_ptr<File>* out);
    ~File();
    uint64_t Size() const { return size_; }
    const std::wstring& Path() const { return path_; }
    HRESULT ReadAt(uint64_t offset, void* data, size_t bytes) const;
    // Reads up to bytes; *got receives what was there.
    HRESULT ReadSome(uint64_t offset, void* data, size_t bytes, size_t* got) const;

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    uint64_t size_ = 0;
    std::wstring path_;
    mutable std::mutex lock_;
};

struct Marker {
    int64_t position = 0; // 100-ns units
    int64_t length = 0;
    bool region = false;
    std::wstring name;
};

struct MetaData {
    std::vector<Marker> markers;
    std::vector<std::pair<uint32_t, std::wstring>> summary; // four-character key in memory order, text
    std::vector<uint8_t> bext;
    void AddSummary(const char key[4], std::wstring text);
};

class Media;

// Native frames of a video stream, read in the stream's own format.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual HRESULT ReadFrame(int64_t frame, uint8_t* dst, int bytes) = 0;
};

// Sample frames of an audio stream in its delivered format. Called under the stream's lock.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Exactly frames sample frames from position (the stream checked both against its length).
    virtual HRESULT Read(int64_t position, uint8_t* dst, uint32_t frames) = 0;
};

// Sample bytes of an audio stream: a list of byte ranges of the file, one after the other.
struct SampleExtent {
    uint64_t fileOffset;
    uint64_t bytes;
    uint64_t firstByte; // byte position of this extent within the stream
};

// What a reader class makes of a file. Immutable once parsed, shared by the file object and its streams.
class Media {
public:
    virtual ~Media() = default;
    std::shared_ptr<File> file;
    std::wstring formatName;
    int64_t duration = 0; // 100-ns units
    int64_t dataRate = 0; // bytes per second
    std::vector<_HVFILESTREAMFORMATINFOv2> streams;
    std::vector<std::wstring> streamFormatNames;
    std::shared_ptr<MetaData> meta;

    // Audio: the stream's bytes as file extents, or a sample source of its own (by default one over the
    // extents). Video: a frame source. Unsupported coding: HV_E_NOCODEC.
    virtual HRESULT AudioExtents(int stream, std::vector<SampleExtent>* extents);
    virtual HRESULT CreateSampleSource(int stream, std::unique_ptr<SampleSource>* source);
    virtual HRESULT CreateFrameSource(int stream, std::unique_ptr<FrameSource>* source);
    void SetDurationFromStreams();
};

typedef HRESULT (*PFNPARSE)(const std::shared_ptr<File>& file, std::shared_ptr<Media>* media);
typedef bool (*PFNIDENTIFY)(const uint8_t* head, size_t bytes);

struct ReaderClassDesc {
    GUID clsid;
    const wchar_t* name;
    const wchar_t* extensions; // "wav;bwf"
    int streamTypes;
    PFNIDENTIFY identify;
    PFNPARSE parse;
};

// The built-in reader classes, in the order the manager tries them.
const std::vector<const ReaderClassDesc*>& BuiltInReaderClasses();
extern const ReaderClassDesc g_waveClass;
extern const ReaderClassDesc g_aviClass;
extern const ReaderClassDesc g_imageClass;
extern const ReaderClassDesc g_mfClass; // compressed media through Media Foundation

HRESULT CreateReaderClass(const ReaderClassDesc* desc, IHvReadFileClass** out);
const ReaderClassDesc* ReaderClassDescOf(IHvReadFileClass* cls); // null for a foreign class
HRESULT CreateReadFile(const ReaderClassDesc* desc, IHvReadFileClass* cls, IHvReadFile** out);
HRESULT CreateReadMeta(const std::shared_ptr<MetaData>& meta, IHvReadMeta** out);
SampleSource* MakeExtentSamples(std::shared_ptr<File> file, std::vector<SampleExtent> extents,
                                uint32_t align);
HRESULT CreateAudioStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                          IHvReadStream** out);
HRESULT CreateVideoStream(const std::shared_ptr<Media>& media, int index, IHvReadFile* file,
                          IHvReadStream** out);

// A memory token mapped for writing in this process for the life of the object.
class TokenWriter {
public:
    TokenWriter(const _hvmemorytoken* token);
    ~TokenWriter();
    uint8_t* Data() const { return data_; }
    int32_t Bytes() const { return bytes_; }
    HRESULT Status() const { return status_; }
    // Writes a private copy back to the owner process (plain memory of another process).
    HRESULT Commit();

private:
    _hvmemorytoken token_;
    uint8_t* data_ = nullptr;
    int32_t bytes_ = 0;
    HRESULT status_ = E_FAIL;
    void* view_ = nullptr;
    HANDLE section_ = nullptr;
    std::vector<uint8_t> copy_;
};

// Pixel conversions between the formats the video streams deliver.
bool CanConvert(const BITMAPINFOHEADER& from, const BITMAPINFOHEADER& to);
HRESULT ConvertFrame(const BITMAPINFOHEADER& from, const uint8_t* src, const BITMAPINFOHEADER& to,
                     uint8_t* dst);

// Text helpers.
std::wstring TextFromBytes(const uint8_t* bytes, size_t count); // UTF-8 when valid, else the ANSI code page
void CopyText(const std::wstring& text, LPWSTR out, int cch);
std::wstring FourCCText(uint32_t fcc);
inline uint32_t FourCC(const char s[4]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}
inline uint8_t ClampByte(int v) {
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
inline uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t Le64(const uint8_t* p) {
    return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}
inline uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Attribute text of a stream ("48,000 Hz, 24 Bit, Stereo, PCM", "640x480x32, 25.000 fps").
std::wstring StreamAttributesText(const _HVFILESTREAMFORMATINFOv2& format);

} // namespace fio
