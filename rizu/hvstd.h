// hvstd: a small binary stream library. A stream joins a buffer, which moves raw bytes to and from a file or a
// caller's memory block, and a parser, which turns typed values into bytes and back. The one parser writes every
// value as its in-memory little-endian bytes, with no tags, separators or alignment. Nothing is buffered and
// nothing throws: each transfer is one call on the buffer and returns a truth value that callers may test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace hvstd {

class basic_iobuffer {
public:
    virtual ~basic_iobuffer() = default;
    virtual BOOL read(void* destination, uint32_t count) = 0;
    virtual BOOL write(const void* source, uint32_t count) = 0;
    virtual int64_t tell() = 0;
    // Origins: 0 start, 1 current position, 2 end.
    virtual BOOL seek(int64_t offset, int origin) = 0;
    virtual int64_t size() = 0;
    virtual BOOL eof() = 0;
};

// A Win32 file. Modes: 0 read, 1 write (replacing), 2 read and write (created when missing). Share: 0 none,
// 1 read, 2 write, 3 both.
class fbuffer : public basic_iobuffer {
public:
    fbuffer() = default;
    ~fbuffer() override { close(); }
    fbuffer(const fbuffer&) = delete;
    fbuffer& operator=(const fbuffer&) = delete;

    BOOL open(const wchar_t* path, int mode, int share);
    BOOL close();
    bool is_open() const { return m_hFile != INVALID_HANDLE_VALUE; }

    BOOL read(void* destination, uint32_t count) override;
    BOOL write(const void* source, uint32_t count) override;
    int64_t tell() override;
    BOOL seek(int64_t offset, int origin) override;
    int64_t size() override;
    BOOL eof() override { return tell() == size(); }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

// A caller's memory block that never grows: short transfers at its end still succeed.
class mbuffer : public basic_iobuffer {
public:
    void attach(void* data, uint32_t size) {
        m_pData = static_cast<uint8_t*>(data);
        m_cbSize = size;
        m_nPos = 0;
    }
    void reset() { attach(nullptr, 0); }

    BOOL read(void* destination, uint32_t count) override;
    BOOL write(const void* source, uint32_t count) override;
    int64_t tell() override { return m_nPos; }
    BOOL seek(int64_t offset, int origin) override;
    int64_t size() override { return m_cbSize; }
    BOOL eof() override { return m_nPos == m_cbSize; }

private:
    uint8_t* m_pData = nullptr;
    uint32_t m_cbSize = 0;
    uint32_t m_nPos = 0;
};

class basic_stream {
public:
    virtual ~basic_stream() = default;
    void set_buffer(basic_iobuffer* buffer) { m_pBuffer = buffer; }
    basic_iobuffer* buffer() const { return m_pBuffer; }

protected:
    basic_iobuffer* m_pBuffer = nullptr;
};

class istream_parser {
public:
    virtual ~istream_parser() = default;
    virtual BOOL read_wchars(basic_stream& s, wchar_t* destination, uint32_t count) = 0;
    virtual BOOL read_bytes(basic_stream& s, void* destination, uint32_t count) = 0;
    virtual BOOL read(basic_stream& s, double* v) = 0;
    virtual BOOL read(basic_stream& s, float* v) = 0;
    virtual BOOL read(basic_stream& s, int64_t* v) = 0;
    virtual BOOL read(basic_stream& s, int32_t* v) = 0;
    virtual BOOL read(basic_stream& s, int16_t* v) = 0;
    virtual BOOL read(basic_stream& s, int8_t* v) = 0;
    virtual BOOL read(basic_stream& s, uint64_t* v) = 0;
    virtual BOOL read(basic_stream& s, uint32_t* v) = 0;
    virtual BOOL read(basic_stream& s, uint16_t* v) = 0;
    virtual BOOL read(basic_stream& s, uint8_t* v) = 0;
    virtual BOOL read(basic_stream& s, wchar_t* v) = 0;
    virtual BOOL read(basic_stream& s, bool* v) = 0;
};

class ostream_parser {
public:
    virtual ~ostream_parser() = default;
    virtual BOOL write_wchars(basic_stream& s, const wchar_t* source, uint32_t count) = 0;
    virtual BOOL write_bytes(basic_stream& s, const void* source, uint32_t count) = 0;
    // Zero-terminated texts without their terminator and without a length.
    virtual BOOL write_wstring(basic_stream& s, const wchar_t* text) = 0;
    virtual BOOL write_string(basic_stream& s, const char* text) = 0;
    virtual BOOL write(basic_stream& s, double v) = 0;
    virtual BOOL write(basic_stream& s, float v) = 0;
    virtual BOOL write(basic_stream& s, int64_t v) = 0;
    virtual BOOL write(basic_stream& s, int32_t v) = 0;
    virtual BOOL write(basic_stream& s, int16_t v) = 0;
    virtual BOOL write(basic_stream& s, int8_t v) = 0;
    virtual BOOL write(basic_stream& s, uint64_t v) = 0;
    virtual BOOL write(basic_stream& s, uint32_t v) = 0;
    virtual BOOL write(basic_stream& s, uint16_t v) = 0;
    virtual BOOL write(basic_stream& s, uint8_t v) = 0;
    virtual BOOL write(basic_stream& s, wchar_t v) = 0;
    virtual BOOL write(basic_stream& s, bool v) = 0;
};

class iostream_parser : public istream_parser, public ostream_parser {};

// Values as their own little-endian bytes.
class bstream_parser final : public iostream_parser {
public:
    BOOL read_wchars(basic_stream& s, wchar_t* destination, uint32_t count) override;
    BOOL read_bytes(basic_stream& s, void* destination, uint32_t count) override;
    BOOL read(basic_stream& s, double* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, float* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, int64_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, int32_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, int16_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, int8_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, uint64_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, uint32_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, uint16_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, uint8_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, wchar_t* v) override { return Get(s, v); }
    BOOL read(basic_stream& s, bool* v) override { return Get(s, v); }

    BOOL write_wchars(basic_stream& s, const wchar_t* source, uint32_t count) override;
    BOOL write_bytes(basic_stream& s, const void* source, uint32_t count) override;
    BOOL write_wstring(basic_stream& s, const wchar_t* text) override;
    BOOL write_string(basic_stream& s, const char* text) override;
    BOOL write(basic_stream& s, double v) override { return Put(s, v); }
    BOOL write(basic_stream& s, float v) override { return Put(s, v); }
    BOOL write(basic_stream& s, int64_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, int32_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, int16_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, int8_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, uint64_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, uint32_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, uint16_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, uint8_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, wchar_t v) override { return Put(s, v); }
    BOOL write(basic_stream& s, bool v) override { return Put(s, v); }

private:
    template <class T>
    static BOOL Get(basic_stream& s, T* v) {
        static_assert(sizeof(bool) == 1 && sizeof(wchar_t) == 2, "the stored widths");
        return s.buffer() && v ? s.buffer()->read(v, sizeof(T)) : FALSE;
    }
    template <class T>
    static BOOL Put(basic_stream& s, T v) {
        return s.buffer() ? s.buffer()->write(&v, sizeof(T)) : FALSE;
    }
};

template <class P>
class basic_istream : public virtual basic_stream {
public:
    explicit basic_istream(basic_iobuffer* buffer = nullptr) : m_pParser(new P) { set_buffer(buffer); }
    ~basic_istream() override { delete m_pParser; }
    basic_istream(const basic_istream&) = delete;
    basic_istream& operator=(const basic_istream&) = delete;

    template <class T>
    basic_istream& extract(T& value) {
        static_assert(std::is_arithmetic_v<T>, "values travel as their own bytes");
        m_pParser->read(*this, &value);
        return *this;
    }
    basic_istream& extract(wchar_t* destination, uint32_t count) {
        m_pParser->read_wchars(*this, destination, count);
        return *this;
    }
    // A 32-bit count, then the characters.
    basic_istream& extract(std::wstring& text);
    istream_parser& parser() { return *m_pParser; }

private:
    P* m_pParser;
};

template <class P>
class basic_ostream : public virtual basic_stream {
public:
    explicit basic_ostream(basic_iobuffer* buffer = nullptr) : m_pParser(new P) { set_buffer(buffer); }
    ~basic_ostream() override { delete m_pParser; }
    basic_ostream(const basic_ostream&) = delete;
    basic_ostream& operator=(const basic_ostream&) = delete;

    template <class T>
    basic_ostream& insert(T value) {
        static_assert(std::is_arithmetic_v<T>, "values travel as their own bytes; texts have their own inserts");
        m_pParser->write(*this, value);
        return *this;
    }
    basic_ostream& insert(const wchar_t* text) {
        m_pParser->write_wstring(*this, text);
        return *this;
    }
    basic_ostream& insert(const char* text) {
        m_pParser->write_string(*this, text);
        return *this;
    }
    // A 32-bit count, then the characters up to the first zero.
    basic_ostream& insert(const std::wstring& text);
    ostream_parser& parser() { return *m_pParser; }

private:
    P* m_pParser;
};

template <class P>
class basic_ifstream : public basic_istream<P> {
public:
    basic_ifstream() { this->set_buffer(&m_file); }
    ~basic_ifstream() override { m_file.close(); }
    BOOL open(const wchar_t* path) { return m_file.open(path, 0, 1); }
    BOOL close() { return m_file.close(); }
    fbuffer& file() { return m_file; }

private:
    fbuffer m_file;
};

template <class P>
class basic_ofstream : public basic_ostream<P> {
public:
    basic_ofstream() { this->set_buffer(&m_file); }
    ~basic_ofstream() override { m_file.close(); }
    BOOL open(const wchar_t* path) { return m_file.open(path, 1, 2); }
    BOOL close() { return m_file.close(); }
    fbuffer& file() { return m_file; }

private:
    fbuffer m_file;
};

template <class P>
class basic_imstream : public basic_istream<P> {
public:
    basic_imstream(const void* data, uint32_t size) {
        m_memory.attach(const_cast<void*>(data), size);
        this->set_buffer(&m_memory);
    }
    ~basic_imstream() override { m_memory.reset(); }
    mbuffer& memory() { return m_memory; }

private:
    mbuffer m_memory;
};

using istream = basic_istream<bstream_parser>;
using ostream = basic_ostream<bstream_parser>;
using ifstream = basic_ifstream<bstream_parser>;
using ofstream = basic_ofstream<bstream_parser>;
using imstream = basic_imstream<bstream_parser>;

template <class P>
basic_istream<P>& basic_istream<P>::extract(std::wstring& text) {
    uint32_t count = 0;
    if (!m_pParser->read(*this, &count)) return *this;
    // A damaged count must not reserve or append more than the stream can hold: characters are appended
    // while they can be read.
    const int64_t left = buffer() ? (buffer()->size() - buffer()->tell()) / 2 : 0;
    text.reserve(text.size() + static_cast<size_t>(count < left ? count : (left > 0 ? left : 0)));
    for (uint32_t i = 0; i < count; ++i) {
        wchar_t c = 0;
        if (!m_pParser->read(*this, &c)) break;
        text.push_back(c);
    }
    return *this;
}

template <class P>
basic_ostream<P>& basic_ostream<P>::insert(const std::wstring& text) {
    const size_t zero = text.find(L'\0');
    const uint32_t count = static_cast<uint32_t>(zero == std::wstring::npos ? text.size() : zero);
    m_pParser->write(*this, count);
    if (count) m_pParser->write_wchars(*this, text.data(), count);
    return *this;
}

} // namespace hvstd
