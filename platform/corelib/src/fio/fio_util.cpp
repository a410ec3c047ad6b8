// Files, memory tokens and texts used by every reader.
#include "fio_internal.h"

#include <cstring>

namespace fio {

HRESULT File::Open(const std::wstring& path, std::shared_ptr<File>* out) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
            e == ERROR_BAD_NETPATH || e == ERROR_INVALID_DRIVE)
            return HV_E_NOTFOUND;
        return HV_HRESULT_FROM_WIN32(e);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        DWORD e = GetLastError();
        CloseHandle(h);
        return HV_HRESULT_FROM_WIN32(e);
    }
    auto f = std::make_shared<File>();
    f->handle_ = h;
    f->size_ = (uint64_t)size.QuadPart;
    f->path_ = path;
    *out = std::move(f);
    return S_OK;
}

File::~File() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

HRESULT File::ReadSome(uint64_t offset, void* data, size_t bytes, size_t* got) const {
    *got = 0;
    if (offset >= size_) return S_OK;
    if (bytes > size_ - offset) bytes = (size_t)(size_ - offset);
    uint8_t* p = static_cast<uint8_t*>(data);
    // One handle serves every stream of the file; positioned reads keep them independent.
    std::lock_guard guard(lock_);
    while (bytes) {
        DWORD chunk = bytes > 0x40000000 ? 0x40000000 : (DWORD)bytes, read = 0;
        OVERLAPPED ov{};
        ov.Offset = (DWORD)offset;
        ov.OffsetHigh = (DWORD)(offset >> 32);
        if (!::ReadFile(handle_, p, chunk, &read, &ov)) {
            DWORD e = GetLastError();
            if (e == ERROR_HANDLE_EOF) break;
            return HV_E_READ;
        }
        if (read == 0) break;
        p += read;
        offset += read;
        bytes -= read;
        *got += read;
    }
    return S_OK;
}

HRESULT File::ReadAt(uint64_t offset, void* data, size_t bytes) const {
    size_t got = 0;
    HRESULT hr = ReadSome(offset, data, bytes, &got);
    if (FAILED(hr)) return hr;
    return got == bytes ? S_OK : HV_E_READ;
}

TokenWriter::TokenWriter(const _hvmemorytoken* token) {
    token_ = token ? *token : _hvmemorytoken{};
    if (!token || token->cbOffset < 0) {
        status_ = E_INVALIDARG;
        return;
    }
    bytes_ = token_.cbSize > 0 ? token_.cbSize : token_.cbCapacity;
    if (bytes_ <= 0) {
        status_ = E_INVALIDARG;
        return;
    }
    if (token_.dwOwnerPid == GetCurrentProcessId() || token_.dwOwnerPid == 0) {
        if (token_.eKind != 0 && token_.eKind != 1) {
            status_ = E_NOTIMPL;
            return;
        }
        if (!token_.pBase) {
            status_ = E_INVALIDARG;
            return;
        }
        data_ = reinterpret_cast<uint8_t*>((uintptr_t)token_.pBase) + token_.cbOffset;
        status_ = S_OK;
        return;
    }
    HANDLE owner =
        OpenProcess(PROCESS_DUP_HANDLE | PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, token_.dwOwnerPid);
    if (!owner) {
        status_ = HV_HRESULT_FROM_WIN32(GetLastError());
        return;
    }
    if (token_.eKind == 1) {
        if (DuplicateHandle(owner, (HANDLE)(uintptr_t)token_.hSection, GetCurrentProcess(), &section_, 0,
                            FALSE, DUPLICATE_SAME_ACCESS)) {
            view_ = MapViewOfFile(section_, FILE_MAP_WRITE, 0, 0, (SIZE_T)token_.cbOffset + bytes_);
            if (view_) {
                data_ = static_cast<uint8_t*>(view_) + token_.cbOffset;
                status_ = S_OK;
            } else {
                status_ = E_OUTOFMEMORY;
            }
        } else {
            status_ = HV_HRESULT_FROM_WIN32(GetLastError());
        }
    } else if (token_.eKind == 0) {
        try {
            copy_.assign((size_t)bytes_, 0);
            data_ = copy_.data();
            status_ = S_OK;
        } catch (...) {
            status_ = E_OUTOFMEMORY;
        }
    } else {
        status_ = E_NOTIMPL;
    }
    CloseHandle(owner);
}

HRESULT TokenWriter::Commit() {
    if (FAILED(status_) || copy_.empty()) return status_;
    HANDLE owner = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, token_.dwOwnerPid);
    if (!owner) return HV_HRESULT_FROM_WIN32(GetLastError());
    SIZE_T written = 0;
    BOOL ok = WriteProcessMemory(owner, reinterpret_cast<void*>((uintptr_t)(token_.pBase + token_.cbOffset)),
                                 copy_.data(), copy_.size(), &written);
    CloseHandle(owner);
    return ok && written == copy_.size() ? S_OK : HV_E_WRITE;
}

TokenWriter::~TokenWriter() {
    if (view_) UnmapViewOfFile(view_);
    if (section_) CloseHandle(section_);
}

std::wstring TextFromBytes(const uint8_t* bytes, size_t count) {
    size_t n = 0;
    while (n < count && bytes[n]) ++n; // texts in chunks end at their first zero
    if (n == 0) return std::wstring();
    if (n > 0x100000) n = 0x100000;
    const char* s = reinterpret_cast<const char*>(bytes);
    UINT cp = CP_UTF8;
    int len = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, s, (int)n, nullptr, 0);
    if (len <= 0) {
        cp = CP_ACP;
        len = MultiByteToWideChar(cp, 0, s, (int)n, nullptr, 0);
        if (len <= 0) return std::wstring();
    }
    std::wstring out((size_t)len, L'\0');
    MultiByteToWideChar(cp, cp == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, s, (int)n, out.data(), len);
    return out;
}

void CopyText(const std::wstring& text, LPWSTR out, int cch) {
    if (!out || cch <= 0) return;
    size_t n = text.size() < (size_t)cch - 1 ? text.size() : (size_t)cch - 1;
    memcpy(out, text.data(), n * sizeof(wchar_t));
    out[n] = 0;
}

std::wstring FourCCText(uint32_t fcc) {
    std::wstring s;
    for (int i = 0; i < 4; ++i) {
        wchar_t c = (wchar_t)((fcc >> (8 * i)) & 0xFF);
        s += (c >= 32 && c < 127) ? c : L'?';
    }
    return s;
}

void MetaData::AddSummary(const char key[4], std::wstring text) {
    summary.emplace_back(FourCC(key), std::move(text));
}

HRESULT Media::AudioExtents(int, std::vector<SampleExtent>*) {
    return HV_E_NOCODEC;
}

HRESULT Media::CreateSampleSource(int stream, std::unique_ptr<SampleSource>* source) {
    std::vector<SampleExtent> extents;
    HRESULT hr = AudioExtents(stream, &extents);
    if (FAILED(hr)) return hr;
    source->reset(
        MakeExtentSamples(file, std::move(extents), (uint32_t)streams[(size_t)stream].wfx.nBlockAlign));
    return *source ? S_OK : E_OUTOFMEMORY;
}
HRESULT Media::CreateFrameSource(int, std::unique_ptr<FrameSource>*) {
    return HV_E_NOCODEC;
}

void Media::SetDurationFromStreams() {
    duration = 0;
    for (const auto& s : streams) {
        int64_t t = 0;
        HRESULT hr = s.eStreamType == HVSTREAM_AUDIO
                         ? HvFio_TimeFromSamples(s.llLength, s.wfx.nSamplesPerSec, &t)
                         : HvFio_TimeFromFrames(s.llLength, s.vex.dFPS, &t);
        if (SUCCEEDED(hr) && t > duration) duration = t;
    }
}

std::wstring StreamAttributesText(const _HVFILESTREAMFORMATINFOv2& f) {
    wchar_t buf[160];
    if (f.eStreamType == HVSTREAM_AUDIO) {
        const _hvwaveformat& w = f.wfx;
        const wchar_t* layout = w.nChannels == 1 ? L"Mono" : w.nChannels == 2 ? L"Stereo" : nullptr;
        wchar_t channels[32];
        if (layout)
            lstrcpynW(channels, layout, 32);
        else
            wsprintfW(channels, L"%d channels", w.nChannels);
        const wchar_t* coding = w.eSampleType == HVSAMPLE_FLOAT32 || w.eSampleType == HVSAMPLE_FLOAT64
                                    ? L"IEEE float"
                                : w.IsCompressed() ? L"compressed"
                                                   : L"PCM";
        wsprintfW(buf, L"%d Hz, %d Bit, %s, %s", w.nSamplesPerSec, w.BitsPerSample(), channels, coding);
    } else {
        const BITMAPINFOHEADER& b = f.bih;
        int fps1000 = (int)(f.vex.dFPS * 1000 + 0.5);
        if (b.biCompression == BI_RGB)
            wsprintfW(buf, L"%dx%dx%d, %d.%03d fps", (int)b.biWidth,
                      (int)(b.biHeight < 0 ? -b.biHeight : b.biHeight), b.biBitCount, fps1000 / 1000,
                      fps1000 % 1000);
        else
            wsprintfW(buf, L"%dx%dx%d, %d.%03d fps, %s", (int)b.biWidth,
                      (int)(b.biHeight < 0 ? -b.biHeight : b.biHeight), b.biBitCount, fps1000 / 1000,
                      fps1000 % 1000, FourCCText(b.biCompression).c_str());
    }
    return buf;
}

} // namespace fio

HVCORE_FN(int) HvAudio_GetAttribsText(const WAVEFORMATEX* wfx, LPWSTR text, int cch) {
    if (!text || cch < 1) return 0;
    text[0] = 0;
    if (!wfx) return 0;
    _HVFILESTREAMFORMATINFOv2 record{};
    record.cbSize = sizeof record;
    if (FAILED(HvFio_SetStreamFormatInfo(&record, wfx, nullptr, 0))) return 0;
    lstrcpynW(text, fio::StreamAttributesText(record).c_str(), cch);
    return lstrlenW(text);
}

HVCORE_FN(int) HvVideo_GetAttribsText(const BITMAPINFOHEADER* bih, LPWSTR text, int cch) {
    if (!text || cch < 1) return 0;
    text[0] = 0;
    if (!bih) return 0;
    wchar_t buffer[64];
    wsprintfW(buffer, L"%dx%dx%d", (int)bih->biWidth,
              (int)(bih->biHeight < 0 ? -bih->biHeight : bih->biHeight), (int)bih->biBitCount);
    lstrcpynW(text, buffer, cch);
    return lstrlenW(text);
}
