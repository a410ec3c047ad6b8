// Hand-built record bytes for the serializer tests, and memory streams over them.
#pragma once
#include "project/persist/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace recordtest {

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields; At* write at a fixed offset (growing the buffer).
class ByteBuilder {
public:
    ByteBuilder& I32(int32_t v) { return Raw(&v, 4); }
    ByteBuilder& U32(uint32_t v) { return Raw(&v, 4); }
    ByteBuilder& U16(uint16_t v) { return Raw(&v, 2); }
    ByteBuilder& I64(int64_t v) { return Raw(&v, 8); }
    ByteBuilder& F32(float v) { return Raw(&v, 4); }
    ByteBuilder& F64(double v) { return Raw(&v, 8); }
    ByteBuilder& Zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    ByteBuilder& Guid(const GUID& g) { return Raw(&g, sizeof g); }
    // The text with its terminator (2 × (length + 1) bytes).
    ByteBuilder& Text(const std::wstring& text) { return Raw(text.c_str(), (text.size() + 1) * 2); }
    ByteBuilder& Append(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    ByteBuilder& Raw(const void* data, size_t n) {
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
    template <class T> ByteBuilder& At(size_t offset, T v) {
        if (bytes.size() < offset + sizeof v) bytes.resize(offset + sizeof v, 0);
        std::memcpy(bytes.data() + offset, &v, sizeof v);
        return *this;
    }
    // Pads with zeros up to size.
    ByteBuilder& PadTo(size_t size) {
        if (bytes.size() < size) bytes.resize(size, 0);
        return *this;
    }
    size_t Size() const { return bytes.size(); }

    Bytes bytes;
};

template <class T> T ReadAt(const Bytes& b, size_t offset) {
    T v{};
    EXPECT_LE(offset + sizeof v, b.size());
    if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

inline std::wstring TextAt(const Bytes& b, size_t offset, size_t byteSize) {
    std::wstring s(byteSize / 2, L'\0');
    if (offset + byteSize <= b.size()) std::memcpy(s.data(), b.data() + offset, byteSize);
    while (!s.empty() && s.back() == 0) s.pop_back();
    return s;
}

// An owned memory stream, released with the holder.
class MemStream {
public:
    MemStream() : stream_(new IHvMemoryBufferStream()) {}
    explicit MemStream(const Bytes& bytes) : MemStream() {
        ULONG n = 0;
        if (!bytes.empty()) stream_->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
        Rewind();
    }
    ~MemStream() { stream_->Release(); }
    MemStream(const MemStream&) = delete;
    MemStream& operator=(const MemStream&) = delete;

    IStream* get() const { return stream_; }
    operator IStream*() const { return stream_; }
    void Rewind() {
        LARGE_INTEGER zero{};
        stream_->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    uint64_t Position() const {
        LARGE_INTEGER zero{};
        ULARGE_INTEGER at{};
        stream_->Seek(zero, STREAM_SEEK_CUR, &at);
        return at.QuadPart;
    }
    // Everything the stream holds.
    Bytes All() const {
        void* data = nullptr;
        ULONG size = 0;
        stream_->GetBuffer(&data, &size);
        auto* p = static_cast<const uint8_t*>(data);
        return p ? Bytes(p, p + size) : Bytes();
    }

private:
    IHvMemoryBufferStream* stream_;
};

} // namespace recordtest
