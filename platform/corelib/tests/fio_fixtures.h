// Media files that the reader tests make for themselves: byte builders for RIFF chunks, tone and picture
// generators, a temporary folder, and a manager to open them with.
#pragma once
#include "hvcore/hvfio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace fiotest {

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Bytes& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    Bytes& id(const char* s) {
        b.insert(b.end(), s, s + 4);
        return *this;
    }
    Bytes& raw(const void* p, size_t n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) { return raw(v.data(), v.size()); }
    Bytes& text(const char* s, size_t field) { // zero-padded fixed field
        size_t n = strlen(s);
        for (size_t i = 0; i < field; ++i) u8(i < n ? uint8_t(s[i]) : 0);
        return *this;
    }
    size_t size() const { return b.size(); }
    void put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    }
};

// A chunk: id, 32-bit size (or a given one), data, pad byte.
inline std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data, int64_t declared = -1) {
    Bytes c;
    c.id(id).u32(declared >= 0 ? uint32_t(declared) : uint32_t(data.size())).raw(data);
    if (data.size() & 1) c.u8(0);
    return c.b;
}
inline std::vector<uint8_t> List(const char* type, const std::vector<std::vector<uint8_t>>& children,
                                 const char* id = "LIST") {
    Bytes d;
    d.id(type);
    for (const auto& ch : children) d.raw(ch);
    return Chunk(id, d.b);
}

// A deterministic tone: every sample of every channel differs, and the full range of the width is used.
inline std::vector<uint8_t> Tone(int frames, int channels, int bytesPerSample, bool isFloat) {
    std::vector<uint8_t> out;
    out.reserve(size_t(frames) * channels * bytesPerSample);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            double v = 0.9 * std::sin(0.05 * (i + 1) * (c + 1) + c);
            Bytes s;
            if (isFloat && bytesPerSample == 4) {
                float f = float(v);
                s.raw(&f, 4);
            } else if (isFloat) {
                s.raw(&v, 8);
            } else if (bytesPerSample == 1) {
                s.u8(uint8_t(128 + int(v * 127)));
            } else {
                int64_t q = int64_t(v * double((1LL << (8 * bytesPerSample - 1)) - 1)) ^ (i & 1);
                for (int k = 0; k < bytesPerSample; ++k) s.u8(uint8_t(q >> (8 * k)));
            }
            out.insert(out.end(), s.b.begin(), s.b.end());
        }
    return out;
}

// A picture whose bytes depend on position and frame.
inline std::vector<uint8_t> Pattern(size_t bytes, int frame) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((i * 7 + i / 13 + frame * 31) & 0xFF);
    return out;
}

inline std::vector<uint8_t> WaveFormat(uint16_t tag, int channels, int rate, int bits, int blockAlign = 0) {
    if (!blockAlign) blockAlign = channels * ((bits + 7) / 8);
    Bytes f;
    f.u16(tag)
        .u16(uint16_t(channels))
        .u32(uint32_t(rate))
        .u32(uint32_t(rate * blockAlign))
        .u16(uint16_t(blockAlign));
    f.u16(uint16_t(bits));
    return f.b;
}

inline std::vector<uint8_t> ExtensibleFormat(bool isFloat, int channels, int rate, int container, int valid,
                                             uint32_t mask) {
    Bytes f;
    f.raw(WaveFormat(0xFFFE, channels, rate, container));
    f.u16(22).u16(uint16_t(valid)).u32(mask);
    f.u32(isFloat ? 3 : 1).u16(0).u16(0x10).u8(0x80).u8(0).u8(0).u8(0xaa).u8(0).u8(0x38).u8(0x9b).u8(0x71);
    return f.b;
}

class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = std::wstring(base) + L"crale_fio_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                std::to_wstring(counter_++);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDir() {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((path_ + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileW((path_ + L"\\" + fd.cFileName).c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring Path(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::wstring Write(const std::wstring& name, const std::vector<uint8_t>& bytes) const {
        std::wstring p = Path(name);
        HANDLE h =
            CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
        return p;
    }

private:
    std::wstring path_;
    static inline int counter_ = 0;
};

template <class T> struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    ~Com() { reset(); }
    void reset() {
        if (p) p->Release();
        p = nullptr;
    }
    T** out() {
        reset();
        return &p;
    }
    T* operator->() const { return p; }
    T* get() const { return p; }
};

inline HRESULT OpenWith(const std::wstring& path, IHvReadFile** file) {
    Com<IHvFileIOMgrForApp> mgr;
    HRESULT hr = HVFileIO_CreateInstance(mgr.out(), 0, nullptr);
    if (FAILED(hr)) return hr;
    return mgr->OpenReadFile(path.c_str(), file, 0);
}

template <class I> HRESULT OpenStreamAs(IHvReadFile* file, int type, int index, I** out, REFIID iid) {
    Com<IHvReadStream> s;
    HRESULT hr = file->OpenStream(s.out(), type, index, 0, nullptr);
    if (FAILED(hr)) return hr;
    return s->QueryInterface(iid, reinterpret_cast<void**>(out));
}

// Reads a whole audio stream in steps of `step` frames.
inline std::vector<uint8_t> ReadAllSamples(IHvReadAudioStream* s, unsigned step) {
    _HVFILESTREAMFORMATINFOv2 f{};
    f.cbSize = sizeof(f);
    EXPECT_EQ(s->GetFormat(&f), S_OK);
    const int align = f.wfx.nBlockAlign;
    std::vector<uint8_t> all, buf(size_t(step) * align);
    int64_t pos = 0;
    for (;;) {
        _hvmemorytoken t;
        HvMemoryToken_InitPlain(&t, buf.data(), int32_t(buf.size()));
        unsigned got = 0;
        HRESULT hr = s->ReadSamples(pos, &t, step, &got);
        if (hr == S_FALSE) {
            EXPECT_EQ(got, 0u);
            break;
        }
        EXPECT_EQ(hr, S_OK);
        if (hr != S_OK || got == 0) break;
        all.insert(all.end(), buf.begin(), buf.begin() + size_t(got) * align);
        pos += got;
    }
    return all;
}

} // namespace fiotest
