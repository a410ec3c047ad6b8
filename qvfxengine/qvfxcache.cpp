#include "qvfxengine/qvfxcache.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxmodule.h"
#include "qvfxengine/qvfxofx.h"
#include "qvfxengine/qvfxplugin.h"
#include "qvfxengine/qvfxstrings.h"
#include "project/persist/file_stream.h"
#include "hvcore/hvfile.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

#pragma pack(push, 4)
struct QvfxCacheBlock {
    int32_t context;
    uint32_t major;
    uint32_t minor;
    uint32_t pixelFormats;
    uint32_t capabilities;
    int32_t threadSafety;
    GUID uplift[10];
    int32_t upliftCount;
    int32_t index;
};
struct QvfxCacheModuleHead {
    int64_t size;
    uint32_t time;
    uint32_t count;
};
#pragma pack(pop)
static_assert(sizeof(QvfxCacheBlock) == QVFX_CACHE_BLOCK_SIZE, "a cached plug-in record is 192 bytes");
static_assert(sizeof(QvfxCacheModuleHead) == 16, "a module record starts with 16 bytes");

// The cache file and the program's stream over it, closed together.
class QvfxCacheFile {
public:
    ~QvfxCacheFile() { Close(); }
    HRESULT Open(const wchar_t* path, bool write) {
        file_ = CreateFileW(path, write ? GENERIC_WRITE : GENERIC_READ, 0, nullptr, write ? CREATE_ALWAYS : OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) return HV_E_OPENFILE;
        stream_ = new IHvFileStream();
        if (!stream_ || FAILED(stream_->SetFileHandle(file_))) {
            Close();
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    void Close() {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        delete stream_;
        stream_ = nullptr;
    }
    IStream* Stream() const { return stream_; }
    int64_t Size() const {
        LARGE_INTEGER size = {};
        return GetFileSizeEx(file_, &size) ? size.QuadPart : 0;
    }
    bool Read(void* buffer, ULONG bytes) {
        ULONG got = 0;
        return SUCCEEDED(stream_->Read(buffer, bytes, &got)) && got == bytes;
    }
    bool Write(const void* buffer, ULONG bytes) {
        ULONG put = 0;
        return SUCCEEDED(stream_->Write(buffer, bytes, &put)) && put == bytes;
    }
    bool Seek(int64_t offset, DWORD origin) {
        LARGE_INTEGER move;
        move.QuadPart = offset;
        return SUCCEEDED(stream_->Seek(move, origin, nullptr));
    }
    int64_t Position() {
        LARGE_INTEGER zero = {};
        ULARGE_INTEGER at = {};
        return SUCCEEDED(stream_->Seek(zero, STREAM_SEEK_CUR, &at)) ? static_cast<int64_t>(at.QuadPart) : -1;
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    IHvFileStream* stream_ = nullptr;
};

bool QvfxValidTextCount(uint32_t count) {
    return count == 0 || (count >= 2 && count <= QVFX_CACHE_MAX_TEXT_BYTES && (count & 1) == 0);
}

// Skips a counted text, refusing counts past belief.
bool QvfxSkipText(QvfxCacheFile& file) {
    uint32_t count = 0;
    return file.Read(&count, 4) && QvfxValidTextCount(count) && file.Seek(count, STREAM_SEEK_CUR);
}

bool QvfxValidBlock(const QvfxCacheBlock& block) {
    return block.context >= QVFX_CONTEXT_COMPOSITOR && block.context <= QVFX_CONTEXT_PAINT && block.upliftCount >= 0 &&
           block.upliftCount <= QVFX_MAX_UPLIFT && block.index >= 0 && block.index < QVFX_MAX_PLUGINS_PER_MODULE &&
           block.threadSafety >= QVFX_THREAD_UNSAFE && block.threadSafety <= QVFX_THREAD_FULLYSAFE;
}

void QvfxFreeCacheModule(QvfxCacheModule* entry) {
    if (!entry) return;
    QvfxFree(entry->path);
    entry->records.Destroy();
    QvfxFree(entry);
}

QvfxCacheModule* QvfxNewCacheModule(const wchar_t* path) {
    auto* entry = static_cast<QvfxCacheModule*>(QvfxAlloc(sizeof(QvfxCacheModule)));
    if (!entry) return nullptr;
    entry->path = QvfxStrDup(path);
    if (!entry->path) {
        QvfxFree(entry);
        return nullptr;
    }
    return entry;
}

QvfxCacheTable* QvfxNewCacheTable(LCID lcid, const wchar_t* path) {
    auto* table = static_cast<QvfxCacheTable*>(QvfxAlloc(sizeof(QvfxCacheTable)));
    if (!table) return nullptr;
    table->lcid = lcid;
    lstrcpynW(table->path, path, MAX_PATH);
    return table;
}

// Reads the module records that follow the header; false at the first sign of damage.
bool QvfxReadCacheModules(QvfxCacheFile& file, uint32_t count, QvfxCacheTable* table) {
    const int64_t fileSize = file.Size();
    for (uint32_t m = 0; m < count; ++m) {
        const int64_t offset = file.Position();
        QvfxCacheModuleHead head;
        if (offset < 0 || !file.Read(&head, sizeof(head)) || head.size < 0 || head.count > QVFX_MAX_PLUGINS_PER_MODULE)
            return false;
        wchar_t* path = nullptr;
        uint32_t fieldSize = 0;
        if (FAILED(QvfxReadString(file.Stream(), &path, &fieldSize, QVFX_CACHE_MAX_TEXT_BYTES)) || !path) {
            QvfxFree(path);
            return false;
        }
        QvfxCacheModule* entry = QvfxNewCacheModule(path);
        QvfxFree(path);
        if (!entry) return false;
        entry->size = head.size;
        entry->time = head.time;
        entry->offset = offset;
        entry->recordCount = head.count;
        if (FAILED(table->modules.Append(entry))) {
            QvfxFreeCacheModule(entry);
            return false;
        }
        for (uint32_t r = 0; r < head.count; ++r) {
            QvfxCacheBlock block;
            if (!file.Read(&block, sizeof(block)) || !QvfxValidBlock(block)) return false;
            for (int t = 0; t < 3; ++t)
                if (!QvfxSkipText(file)) return false;
        }
        if (file.Position() > fileSize) return false;
    }
    return true;
}

// A counted text into a private-heap copy; a text without its terminator stays empty (null).
wchar_t* QvfxReadCachedText(QvfxCacheFile& file, bool* ok) {
    uint32_t count = 0;
    if (!file.Read(&count, 4) || !QvfxValidTextCount(count)) {
        *ok = false;
        return nullptr;
    }
    if (count == 0) return nullptr;
    wchar_t* text = static_cast<wchar_t*>(QvfxAlloc(count));
    if (!text || !file.Read(text, count)) {
        QvfxFree(text);
        *ok = false;
        return nullptr;
    }
    if (text[count / 2 - 1] != 0) {
        QvfxFree(text);
        return nullptr;
    }
    return text;
}

bool QvfxWriteCachedText(QvfxCacheFile& file, const wchar_t* text) {
    const uint32_t count = text ? static_cast<uint32_t>(std::wcslen(text) * 2 + 2) : 0;
    return file.Write(&count, 4) && (count == 0 || file.Write(text, count));
}

QvfxCacheModule* QvfxFindTableEntry(QvfxCacheTable* table, const wchar_t* path) {
    for (int i = 0; i < table->modules.Count(); ++i)
        if (std::wcscmp(table->modules.At(i)->path, path) == 0) return table->modules.At(i);
    return nullptr;
}

// An entry of the table being built for a binary, made on first need with the file's facts now.
QvfxCacheModule* QvfxEntryFor(QvfxCacheTable* table, const wchar_t* path) {
    if (QvfxCacheModule* entry = QvfxFindTableEntry(table, path)) return entry;
    QvfxCacheModule* entry = QvfxNewCacheModule(path);
    if (!entry) return nullptr;
    QvfxCache_FileFacts(path, &entry->size, &entry->time);
    if (FAILED(table->modules.Append(entry))) {
        QvfxFreeCacheModule(entry);
        return nullptr;
    }
    return entry;
}

bool QvfxWriteCacheRecord(QvfxCacheFile& file, CQvfxPlugIn* record) {
    QvfxCacheBlock block = {};
    int major = 0, minor = 0;
    record->GetVersion(&major, &minor);
    block.context = record->contextKind;
    block.major = static_cast<uint32_t>(major);
    block.minor = static_cast<uint32_t>(minor);
    block.pixelFormats = record->bitDepths;
    block.capabilities = record->effectFlags;
    block.threadSafety = record->threadSafety;
    block.upliftCount = record->upliftCount < QVFX_MAX_UPLIFT ? record->upliftCount : QVFX_MAX_UPLIFT;
    std::memcpy(block.uplift, record->upliftIds, sizeof(block.uplift));
    block.index = record->GetPlugInIndex();
    return file.Write(&block, sizeof(block)) && QvfxWriteCachedText(file, record->GetIdentifier()) &&
           QvfxWriteCachedText(file, record->label) && QvfxWriteCachedText(file, record->grouping);
}

} // namespace

bool QvfxCache_GetPath(const wchar_t* folder, wchar_t* path, int room) {
    if (!folder || !folder[0]) return false;
    return HvPrintF(path, room, L"%s%s", folder, QVFX_CACHE_FILE_NAME) < room - 1;
}

bool QvfxCache_FileFacts(const wchar_t* path, int64_t* size, DWORD* time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return false;
    *size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    *time = HvDosGetDateTime(&data.ftLastWriteTime);
    return true;
}

HRESULT QvfxCache_Read(const wchar_t* folder, LCID lcid, QvfxCacheTable** out) {
    *out = nullptr;
    wchar_t path[MAX_PATH];
    if (!QvfxCache_GetPath(folder, path, MAX_PATH)) return HV_E_OPENFILE;
    QvfxCacheFile file;
    HRESULT hr = file.Open(path, false);
    if (FAILED(hr)) return hr;
    QvfxCacheTable* table = QvfxNewCacheTable(lcid, path);
    if (!table) return E_OUTOFMEMORY;
    uint32_t header[3] = {};
    hr = S_FALSE;
    if (file.Read(header, sizeof(header)) && header[0] == QVFX_CACHE_VERSION && header[2] == lcid) {
        if (header[1] > QVFX_CACHE_MAX_MODULES || !QvfxReadCacheModules(file, header[1], table)) {
            QvfxCache_Free(table);
            return HV_E_MALFORMED;
        }
        hr = S_OK;
    }
    *out = table;
    return hr;
}

void QvfxCache_Free(QvfxCacheTable* table) {
    if (!table) return;
    for (int i = 0; i < table->modules.Count(); ++i) QvfxFreeCacheModule(table->modules.At(i));
    table->modules.Destroy();
    QvfxFree(table);
}

QvfxCacheModule* QvfxCache_FindModule(QvfxCacheTable* table, const wchar_t* path) {
    if (!table || !path) return nullptr;
    QvfxCacheModule* entry = QvfxFindTableEntry(table, path);
    int64_t size = 0;
    DWORD time = 0;
    if (!entry || !QvfxCache_FileFacts(path, &size, &time)) return nullptr;
    return entry->size == size && entry->time == time ? entry : nullptr;
}

HRESULT QvfxCache_LoadModulePlugIns(QvfxCacheTable* table, QvfxCacheModule* entry, CQvfxModule* module,
                                    CQvfxEngine* engine, QvfxPtrList<CQvfxPlugIn>* list) {
    QvfxCacheFile file;
    HRESULT hr = file.Open(table->path, false);
    if (FAILED(hr)) return hr;
    QvfxCacheModuleHead head;
    if (!file.Seek(entry->offset, STREAM_SEEK_SET) || !file.Read(&head, sizeof(head)) ||
        head.count != entry->recordCount || !QvfxSkipText(file))
        return HV_E_READ;
    for (uint32_t r = 0; r < head.count; ++r) {
        QvfxCacheBlock block;
        if (!file.Read(&block, sizeof(block)) || !QvfxValidBlock(block)) return HV_E_READ;
        bool ok = true;
        wchar_t* identifier = QvfxReadCachedText(file, &ok);
        wchar_t* label = ok ? QvfxReadCachedText(file, &ok) : nullptr;
        wchar_t* grouping = ok ? QvfxReadCachedText(file, &ok) : nullptr;
        CQvfxPlugIn* record = nullptr;
        if (ok && identifier) {
            HRESULT status = S_OK;
            record = CQvfxPlugIn::Create(module, block.index, nullptr, engine, block.context, nullptr, &status);
            if (record && (FAILED(status) || !record->binding)) {
                CQvfxPlugIn::Delete(record);
                record = nullptr;
            }
        }
        if (record) {
            record->binding->SetCachedVersion(block.major, block.minor);
            record->binding->identifier = identifier;
            identifier = nullptr;
            record->label = label;
            record->grouping = grouping;
            label = grouping = nullptr;
            record->bitDepths = block.pixelFormats;
            record->effectFlags = block.capabilities;
            record->threadSafety = block.threadSafety;
            std::memcpy(record->upliftIds, block.uplift, sizeof(record->upliftIds));
            record->upliftCount = block.upliftCount;
            if (FAILED(list->Append(record))) CQvfxPlugIn::Delete(record);
        }
        QvfxFree(identifier);
        QvfxFree(label);
        QvfxFree(grouping);
        if (!ok) return HV_E_READ;
    }
    return S_OK;
}

HRESULT QvfxCache_Write(CQvfxEngine* engine, LCID lcid) {
    wchar_t path[MAX_PATH], temporary[MAX_PATH];
    if (!QvfxCache_GetPath(engine->GetDataFolder(), path, MAX_PATH) ||
        HvPrintF(temporary, MAX_PATH, L"%s.new", path) >= MAX_PATH - 1)
        return HV_E_OPENFILE;
    QvfxCacheTable* table = QvfxNewCacheTable(lcid, path);
    if (!table) return E_OUTOFMEMORY;
    for (int i = 0; i < engine->plugIns.Count(); ++i) {
        CQvfxPlugIn* record = engine->plugIns.At(i);
        if ((record->effectFlags & QVFX_EFFECT_DONOTCACHE) || !record->GetPath() || !record->GetIdentifier()) continue;
        if (QvfxCacheModule* entry = QvfxEntryFor(table, record->GetPath())) entry->records.Append(record);
    }
    // Binaries that faulted or hung are remembered with no plug-ins until they change.
    for (int i = 0; i < engine->GetRefusedCount(); ++i) QvfxEntryFor(table, engine->GetRefused(i));

    QvfxCacheFile file;
    HRESULT hr = file.Open(temporary, true);
    if (SUCCEEDED(hr)) {
        const uint32_t header[3] = {QVFX_CACHE_VERSION, static_cast<uint32_t>(table->modules.Count()), lcid};
        bool ok = file.Write(header, sizeof(header));
        if (!ok) hr = HV_E_WRITE;
        for (int m = 0; ok && m < table->modules.Count(); ++m) {
            QvfxCacheModule* entry = table->modules.At(m);
            const QvfxCacheModuleHead head = {entry->size, entry->time,
                                              static_cast<uint32_t>(entry->records.Count())};
            ok = file.Write(&head, sizeof(head)) && QvfxWriteCachedText(file, entry->path);
            for (int r = 0; ok && r < entry->records.Count(); ++r) ok = QvfxWriteCacheRecord(file, entry->records.At(r));
        }
        file.Close();
        // A file that could not be written whole never replaces the one that was there.
        if (ok && !MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) ok = false;
        if (!ok) DeleteFileW(temporary);
    }
    QvfxCache_Free(table);
    return hr;
}
