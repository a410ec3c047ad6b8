#include "project/persist/undo_log.h"

#include "project/persist/undo_compress.h"
#include "project/persist/undo_parts.h"

#include <cstring>

namespace {

constexpr uint32_t kFormType = HV_FOURCC('U', 'E', 'D', 'L');
constexpr uint32_t kList = HV_FOURCC('L', 'I', 'S', 'T');
constexpr uint32_t kEdit = HV_FOURCC('e', 'd', 'i', 't');
constexpr uint32_t kFmt = HV_FOURCC('f', 'm', 't', ' ');
constexpr uint32_t kFmtSize = 280;
constexpr uint32_t kListSizeBase = UNDO_RECORD_HEADER_SIZE - 8;
// A compressed payload cannot expand by more than this (a 4-byte run item makes at most 4095 bytes).
constexpr uint64_t kMaxExpansion = 1024;

HRESULT WriteExactly(HANDLE file, const void* data, uint32_t size) {
    DWORD written = 0;
    if (size && (!WriteFile(file, data, size, &written, nullptr) || written != size)) return HV_E_WRITE;
    return S_OK;
}

HRESULT ReadExactly(HANDLE file, void* data, uint32_t size) {
    DWORD read = 0;
    if (size && (!ReadFile(file, data, size, &read, nullptr) || read != size)) return HV_E_READ;
    return S_OK;
}

HRESULT WriteHeaderAt(UndoLogFile* file, uint32_t offset, uint32_t payloadBytes) {
    UndoRecordHeader& h = file->current;
    h.list = kList;
    h.listSize = kListSizeBase + payloadBytes;
    h.listType = kEdit;
    h.fmt = kFmt;
    h.fmtSize = kFmtSize;
    h.headerSize = UNDO_RECORD_HEADER_SIZE;
    HRESULT hr = riff_RestoreLocation(file->file, offset);
    if (FAILED(hr)) return hr;
    return WriteExactly(file->file, &h, sizeof h);
}

// Reads a record header at offset, keeping the file position; HV_E_READ unless it looks like one.
HRESULT ReadHeaderAt(UndoLogFile* file, uint32_t offset, UndoRecordHeader* h, bool keepPosition) {
    uint32_t here = 0;
    HRESULT hr = riff_SaveLocation(file->file, &here);
    if (FAILED(hr)) return hr;
    hr = riff_RestoreLocation(file->file, offset);
    if (SUCCEEDED(hr)) hr = ReadExactly(file->file, h, sizeof *h);
    if (SUCCEEDED(hr) &&
        (h->list != kList || h->listType != kEdit || h->headerSize != UNDO_RECORD_HEADER_SIZE))
        hr = HV_E_READ;
    if (keepPosition) riff_RestoreLocation(file->file, here);
    if (SUCCEEDED(hr)) h->name[127] = 0;
    return hr;
}

bool IsOpen(const UndoLogFile* file) {
    return (file->flags & UNDOFILE_F_OPEN) && file->stream && file->file;
}

HRESULT EnsureCompressionRoom(UndoLog* log, uint32_t size) {
    if (log->compression && log->compressionSize >= size) return S_OK;
    HGLOBAL grown = log->compression ? GlobalReAlloc(log->compression, size, GMEM_MOVEABLE)
                                     : GlobalAlloc(GMEM_FIXED, size);
    if (!grown) return E_OUTOFMEMORY;
    log->compression = static_cast<uint8_t*>(grown);
    log->compressionSize = size;
    return S_OK;
}

uint32_t RecordEnd(UndoLogFile* file) {
    if (file->current.endOfRecord) return file->current.endOfRecord;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file->file, &size)) return 0;
    return size.QuadPart > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(size.QuadPart);
}

} // namespace

HRESULT UndoLogFile_BeginRecord(UndoLogFile* file, int32_t operationId, int32_t value, const wchar_t* name) {
    if (!file) return E_INVALIDARG;
    if (file->recordOpen) return E_FAIL;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    if (file->writePosition > UINT32_MAX - UNDO_RECORD_HEADER_SIZE) return HV_E_WRITE;
    file->flags |= UNDOFILE_F_WRITTEN;
    UndoRecordHeader& h = file->current;
    std::memset(&h, 0, sizeof h);
    h.operationId = operationId;
    h.value = value;
    if (name) lstrcpynW(h.name, name, UNDO_NAME_LENGTH + 1);
    h.previousRecord = file->lastRecordStart;
    HRESULT hr = WriteHeaderAt(file, file->writePosition, 0);
    if (FAILED(hr)) return hr;
    file->payloadBytes = 0;
    file->recordOpen = 1;
    return S_OK;
}

HRESULT UndoLogFile_EndRecord(UndoLogFile* file, int32_t payloadBytes, int32_t partCount) {
    if (!file) return E_INVALIDARG;
    if (!file->recordOpen) return E_FAIL;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    uint32_t start = file->writePosition;
    uint64_t end = uint64_t{start} + UNDO_RECORD_HEADER_SIZE + static_cast<uint32_t>(payloadBytes);
    if (payloadBytes < 0 || end > UINT32_MAX) return HV_E_WRITE;
    file->current.partCount = partCount;
    file->current.endOfRecord = static_cast<uint32_t>(end);
    HRESULT hr = WriteHeaderAt(file, start, static_cast<uint32_t>(payloadBytes));
    if (SUCCEEDED(hr))
        hr = riff_UpdateRIFFSize(file->file, payloadBytes + static_cast<int32_t>(UNDO_RECORD_HEADER_SIZE));
    if (SUCCEEDED(hr)) hr = riff_RestoreLocation(file->file, static_cast<uint32_t>(end));
    if (FAILED(hr)) return hr;
    file->recordCount++;
    file->lastRecordStart = start;
    file->writePosition = static_cast<uint32_t>(end);
    file->recordOpen = 0;
    return S_OK;
}

HRESULT UndoLogFile_WritePart(UndoLogFile* file, UndoPartHeader* part, uint32_t* bytes) {
    if (bytes) *bytes = 0;
    if (!file || !part || !bytes || !file->log) return E_INVALIDARG;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    const UndoPartHandler* handler = UndoParts_Find(part->tag);
    if (!handler) return E_UNEXPECTED;
    UndoLog* log = file->log;
    HANDLE h = file->file;

    uint32_t start;
    HRESULT hr = riff_SaveLocation(h, &start);
    if (FAILED(hr)) return hr;
    if (start > UINT32_MAX - UNDO_PART_HEADER_SIZE) return HV_E_WRITE;
    part->rawSize = 0;
    ULARGE_INTEGER zero{};
    LARGE_INTEGER origin{};
    const bool staged = log->staging && SUCCEEDED(log->staging->SetSize(zero)) &&
                        SUCCEEDED(log->staging->Seek(origin, STREAM_SEEK_SET, nullptr));
    hr = riff_RestoreLocation(h, start + UNDO_PART_HEADER_SIZE);
    if (FAILED(hr)) return hr;

    ULONG reported = 0;
    hr = handler->write(log, part, staged ? static_cast<IStream*>(log->staging) : file->stream, &reported);
    if (FAILED(hr)) {
        riff_RestoreLocation(h, start);
        return hr;
    }
    uint32_t end;
    hr = riff_SaveLocation(h, &end);
    if (SUCCEEDED(hr)) hr = riff_RestoreLocation(h, start);
    if (FAILED(hr)) return hr;

    if (staged) {
        void* data = nullptr;
        ULONG length = 0;
        if (FAILED(log->staging->GetBuffer(&data, &length))) return E_FAIL;
        if (length >= UNDO_RAW_COMPRESSED || start > UINT32_MAX - UNDO_PART_HEADER_SIZE - 1 - length)
            return HV_E_WRITE;
        part->rawSize = length;
        const void* payload = data;
        uint32_t stored = length;
        if (length) {
            hr = EnsureCompressionRoom(log, length + 256);
            if (FAILED(hr)) return hr;
            uint32_t packed = 0;
            if (SUCCEEDED(
                    UndoCompress_Buffer(data, length, log->compression, log->compressionSize, &packed)) &&
                packed < length) {
                part->rawSize |= UNDO_RAW_COMPRESSED;
                payload = log->compression;
                stored = packed;
            }
        }
        part->chunkSize = stored + 24;
        hr = WriteExactly(h, part, sizeof *part);
        if (SUCCEEDED(hr)) hr = WriteExactly(h, payload, stored);
    } else {
        part->chunkSize = end - start - UNDO_PART_HEADER_SIZE + 24;
        hr = WriteExactly(h, part, sizeof *part);
        if (SUCCEEDED(hr)) hr = riff_RestoreLocation(h, end);
    }
    if (FAILED(hr)) return hr;

    uint32_t taken = part->chunkSize + 8;
    if (taken & 1) {
        const uint8_t pad = 0;
        hr = WriteExactly(h, &pad, 1);
        if (FAILED(hr)) return hr;
        ++taken;
    }
    *bytes = taken;
    return S_OK;
}

HRESULT UndoLogFile_ReadPart(UndoLogFile* file, uint32_t* bytes) {
    if (bytes) *bytes = 0;
    if (!file || !bytes || !file->log) return E_INVALIDARG;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    UndoLog* log = file->log;
    HANDLE h = file->file;

    uint32_t start;
    HRESULT hr = riff_SaveLocation(h, &start);
    if (FAILED(hr)) return hr;
    UndoPartHeader part;
    hr = ReadExactly(h, &part, sizeof part);
    if (FAILED(hr)) return hr;
    if (part.chunkSize < 24) return HV_E_READ;
    uint32_t stored = part.chunkSize - 24;
    uint64_t taken = uint64_t{UNDO_PART_HEADER_SIZE} + stored;
    if (taken & 1) ++taken;
    if (start + taken > RecordEnd(file)) return HV_E_READ;
    const UndoPartHandler* handler = UndoParts_Find(part.tag);
    if (!handler) return E_UNEXPECTED;

    const bool compressed = part.rawSize & UNDO_RAW_COMPRESSED;
    IStream* source = file->stream;
    if (compressed) {
        uint32_t raw = part.rawSize & ~UNDO_RAW_COMPRESSED;
        if (!log->staging || raw > stored * kMaxExpansion + UNDO_COMPRESS_BLOCK) return E_FAIL;
        hr = EnsureCompressionRoom(log, stored ? stored : 1);
        if (SUCCEEDED(hr)) hr = ReadExactly(h, log->compression, stored);
        if (FAILED(hr)) return hr;
        ULARGE_INTEGER size;
        size.QuadPart = raw;
        LARGE_INTEGER origin{};
        if (FAILED(log->staging->SetSize(size)) ||
            FAILED(log->staging->Seek(origin, STREAM_SEEK_SET, nullptr)))
            return E_OUTOFMEMORY;
        void* data = nullptr;
        ULONG length = 0;
        log->staging->GetBuffer(&data, &length);
        uint32_t expanded = 0;
        if (!data || FAILED(UndoDecompress_Buffer(log->compression, stored, data, raw, &expanded)) ||
            expanded != raw)
            return E_FAIL;
        source = log->staging;
    } else {
        // The reader sees this part's payload and nothing beyond it.
        hr = file->stream->SetWindow(TRUE, TRUE, start + UNDO_PART_HEADER_SIZE, stored);
        if (FAILED(hr)) return hr;
    }

    ULONG consumed = 0;
    hr = handler->read(log, &part, source, &consumed);
    if (!compressed) file->stream->SetWindow(FALSE, FALSE, 0, 0);
    if (FAILED(hr)) return hr;
    HRESULT moved = riff_RestoreLocation(h, static_cast<uint32_t>(start + taken));
    if (FAILED(moved)) return moved;
    *bytes = static_cast<uint32_t>(taken);
    return hr;
}

HRESULT UndoLogFile_StepBack(UndoLogFile* file) {
    if (!file) return E_INVALIDARG;
    if (file->recordOpen || file->recordCount <= 0) return E_FAIL;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    UndoRecordHeader h;
    HRESULT hr = ReadHeaderAt(file, file->lastRecordStart, &h, false);
    if (FAILED(hr)) return hr;
    file->current = h;
    file->writePosition = file->lastRecordStart;
    return S_OK;
}

HRESULT UndoLogFile_DropLast(UndoLogFile* file) {
    if (!file) return E_INVALIDARG;
    if (file->recordOpen || file->recordCount <= 0 || file->writePosition != file->lastRecordStart)
        return E_FAIL;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    HRESULT hr = riff_UpdateRIFFSize(file->file, -static_cast<int32_t>(file->current.listSize + 8));
    if (FAILED(hr)) return hr;
    uint32_t previous = file->current.previousRecord;
    if (--file->recordCount == 0) {
        std::memset(&file->current, 0, sizeof file->current);
        file->lastRecordStart = UNDO_FILE_HEADER_SIZE;
        return S_OK;
    }
    UndoRecordHeader h;
    hr = ReadHeaderAt(file, previous, &h, true);
    if (FAILED(hr)) return hr;
    file->current = h;
    file->lastRecordStart = previous;
    return S_OK;
}

HRESULT UndoLogFile_GetRecordHeader(UndoLogFile* file, int32_t n, UndoRecordHeader* header) {
    if (!file || !header) return E_POINTER;
    if (n == 0) {
        *header = file->current;
        return S_OK;
    }
    if (n < 0 || n >= file->recordCount) return E_INVALIDARG;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    uint32_t offset = file->lastRecordStart;
    UndoRecordHeader h;
    for (int32_t i = 0; i <= n; ++i) {
        HRESULT hr = ReadHeaderAt(file, offset, &h, true);
        if (FAILED(hr)) return hr;
        // Records only ever link backwards.
        if (i < n && h.previousRecord >= offset) return HV_E_READ;
        offset = h.previousRecord;
    }
    *header = h;
    return S_OK;
}

HRESULT UndoLogFile_GetRecordName(UndoLogFile* file, int32_t n, wchar_t* name, int capacity) {
    if (!name || capacity <= 0) return E_POINTER;
    name[0] = 0;
    UndoRecordHeader h;
    HRESULT hr = UndoLogFile_GetRecordHeader(file, n, &h);
    if (FAILED(hr)) return hr;
    h.name[127] = 0;
    lstrcpynW(name, h.name, capacity);
    return S_OK;
}

namespace undolog {

// Empties a file: RIFF header only. force also clears a file that was never written.
HRESULT ClearFile(UndoLogFile* file, bool force) {
    if (!force && !(file->flags & UNDOFILE_F_WRITTEN) && file->recordCount == 0) return S_OK;
    file->writePosition = UNDO_FILE_HEADER_SIZE;
    file->lastRecordStart = UNDO_FILE_HEADER_SIZE;
    std::memset(&file->current, 0, sizeof file->current);
    file->recordCount = 0;
    file->payloadBytes = 0;
    file->recordOpen = 0;
    file->flags &= ~UNDOFILE_F_WRITTEN;
    if (!IsOpen(file)) return HV_E_OPENFILE;
    HRESULT hr = riff_RestoreLocation(file->file, 0);
    if (SUCCEEDED(hr)) hr = riff_WriteFileID(file->file, kFormType);
    if (FAILED(hr)) return hr;
    if (!SetEndOfFile(file->file)) return E_FAIL;
    FlushFileBuffers(file->file);
    return S_OK;
}

} // namespace undolog
