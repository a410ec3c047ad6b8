#include "project/persist/media_bins.h"

#include "project/persist/persist_results.h"
#include "project/persist/project_file_ids.h"
#include "project/persist/stream_text.h"
#include "project/project.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlang.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvprintf.h"
#include "hvcore/hvriff.h"
#include "windows/mediabinrecord.h"

#include <cstring>
#include <cwchar>

namespace {

using namespace projectfile;

constexpr UINT kStringBinRenamed = 18174;
// Bin names are 127 characters; a record may not ask for more than this.
constexpr int32_t kMaxNameBytes = 4096;

bool SiblingNamed(const HVMEDIABIN* parent, const wchar_t* name) {
    if (!parent) return false;
    for (int i = 0; i < parent->children.nItems; ++i) {
        const HVMEDIABIN* child = reinterpret_cast<HVMEDIABIN* const*>(parent->children.pItems)[i];
        if (child && lstrcmpiW(child->name, name) == 0) return true;
    }
    return false;
}

HRESULT CreateBin(HVPROJECT* project, HVMEDIABIN* parent, const wchar_t* name, HVMEDIABIN** out) {
    if (SiblingNamed(parent, name)) return PERSIST_E_DUPLICATEBIN;
    return MediaBin_CreateChild(project, out, parent, name, 0);
}

HRESULT WriteRecord(HANDLE file, IHvFileStream* stream, const HVMEDIABIN* bin, int32_t mediaKey) {
    uint64_t location;
    HRESULT hr = riff64_PrepareChunk(file, &kMediaBinEntryChunk, &location);
    if (FAILED(hr)) return hr;
    hr = bin ? MediaBin_WriteFolder(bin, stream) : MediaBin_WriteItem(mediaKey, stream);
    if (FAILED(hr)) return hr;
    return riff64_CompleteChunk(file, location);
}

HRESULT Skip(HANDLE file, uint64_t size, uint64_t* padded) {
    int64_t skipped = riff64_SkipChunk(file, size);
    if (skipped < 0) return static_cast<HRESULT>(skipped);
    *padded = static_cast<uint64_t>(skipped);
    return S_OK;
}

} // namespace

HRESULT MediaBin_ReadEntry(IStream* stream, HVPROJECT* project, HVMEDIABIN* parent, HVMEDIABIN** outBin,
                           int32_t* outChildren) {
    if (outBin) *outBin = nullptr;
    if (outChildren) *outChildren = 0;
    if (!stream) return E_INVALIDARG;
    int32_t size = 0;
    HRESULT hr = IStream_ReadExact(stream, &size, 4);
    if (FAILED(hr)) return HV_E_READ;
    if (size < 4) return HV_E_READ;
    uint8_t fields[24] = {};
    uint32_t take = static_cast<uint32_t>(size - 4) < 24 ? static_cast<uint32_t>(size - 4) : 24;
    hr = IStream_ReadExact(stream, fields, take);
    if (FAILED(hr)) return HV_E_READ;
    if (size > MEDIABIN_RECORD_SIZE) {
        hr = IStream_SkipBytes(stream, size - MEDIABIN_RECORD_SIZE);
        if (FAILED(hr)) return hr;
    }
    int32_t nameBytes, kind, children;
    int64_t key;
    std::memcpy(&nameBytes, fields, 4);
    std::memcpy(&key, fields + 8, 8);
    std::memcpy(&kind, fields + 16, 4);
    std::memcpy(&children, fields + 20, 4);

    if (kind == MEDIABIN_KIND_FOLDER) {
        if (nameBytes == 0 && parent) return PERSIST_E_NONAME;
        if (nameBytes && (nameBytes < 2 || nameBytes > kMaxNameBytes || nameBytes % 2)) return HV_E_READ;
        wchar_t* name = static_cast<wchar_t*>(HvMem_AllocZ(nameBytes ? nameBytes : 2));
        if (!name) return E_OUTOFMEMORY;
        if (nameBytes) hr = IStream_ReadWideText(stream, name, static_cast<uint32_t>(nameBytes));
        HVMEDIABIN* bin = nullptr;
        if (SUCCEEDED(hr)) hr = CreateBin(project, parent, name, &bin);
        if (hr == PERSIST_E_DUPLICATEBIN) {
            wchar_t renamed[128];
            for (int n = 2; hr == PERSIST_E_DUPLICATEBIN && n < 100000; ++n) {
                HvPrintF(renamed, 128, L"%s (%d)", name, n);
                hr = CreateBin(project, parent, renamed, &bin);
            }
            if (SUCCEEDED(hr)) {
                wchar_t text[512];
                HvLoadString(HvLang_GetCurrent(), kStringBinRenamed, text, 512);
                HvErrorHandler_DetailsAddString(PERSIST_S_BINRENAMED, text, name, renamed);
            }
        }
        HvMem_Free(name);
        if (FAILED(hr)) return hr;
        if (outBin) *outBin = bin;
        if (outChildren) *outChildren = children;
        return S_OK;
    }
    if (kind == MEDIABIN_KIND_MEDIA) {
        // A reference read without a parent goes nowhere, but it still counts as a change of the bins.
        Project_Lock(project, 1);
        hr = parent ? MediaBin_AddMediaId(parent, static_cast<int32_t>(key)) : S_OK;
        if (SUCCEEDED(hr)) Project_SetDirty(project, HVDIRTY_MEDIABINS);
        Project_Unlock(project, 1);
        return FAILED(hr) ? hr : S_OK;
    }
    return S_OK;
}

HRESULT ProjectFile_WriteMediaBinEntry(HANDLE file, IHvFileStream* stream, const HVMEDIABIN* bin,
                                       int32_t mediaKey) {
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &kMediaBinEntryList, &location);
    if (SUCCEEDED(hr)) hr = WriteRecord(file, stream, bin, mediaKey);
    if (SUCCEEDED(hr) && bin && MediaBin_GetEntryCount(bin) > 0)
        hr = ProjectFile_WriteMediaBins(file, stream, bin, kMediaBinList);
    if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, location);
    return hr;
}

HRESULT ProjectFile_WriteMediaBins(HANDLE file, IHvFileStream* stream, const HVMEDIABIN* bin,
                                   const GUID& listType) {
    if (!stream) return E_INVALIDARG;
    if (!bin || MediaBin_GetEntryCount(bin) == 0) return S_OK;
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &listType, &location);
    for (int i = 0; SUCCEEDED(hr) && i < bin->children.nItems; ++i) {
        const HVMEDIABIN* child = reinterpret_cast<HVMEDIABIN* const*>(bin->children.pItems)[i];
        if (child) hr = ProjectFile_WriteMediaBinEntry(file, stream, child, 0);
    }
    for (int i = 0; SUCCEEDED(hr) && i < bin->mediaIds.nItems; ++i)
        hr = ProjectFile_WriteMediaBinEntry(file, stream, nullptr,
                                            reinterpret_cast<const int32_t*>(bin->mediaIds.pItems)[i]);
    if (SUCCEEDED(hr)) hr = riff64_CompleteChunk(file, location);
    return hr;
}

HRESULT ProjectFile_ReadMediaBins(HANDLE file, IHvFileStream* stream, HVPROJECT* project, HVMEDIABIN* parent,
                                  uint64_t dataSize, int level) {
    if (!stream) return E_INVALIDARG;
    uint64_t remaining = dataSize;
    while (remaining > 0) {
        if (remaining < HVRIFF64_CHUNK_HEADER_SIZE) return HV_E_READ;
        GUID id;
        uint64_t size;
        HRESULT hr = riff64_ReadChunkHeader(file, &id, &size);
        if (FAILED(hr)) return hr;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (size > remaining) return HV_E_MALFORMED;
        uint64_t start;
        hr = riff64_SaveLocation(file, &start);
        if (FAILED(hr)) return hr;
        if (IsEqualGUID(id, HVRIFF64_ID_LIST) && size >= HVRIFF64_LIST_TYPE_SIZE) {
            GUID type;
            hr = riff64_ReadData(file, &type, sizeof type);
            if (FAILED(hr)) return HV_E_READ;
            if (IsEqualGUID(type, kMediaBinEntryList)) {
                hr = ProjectFile_ReadMediaBinEntry(file, stream, project, parent,
                                                   size - HVRIFF64_LIST_TYPE_SIZE, level);
                if (FAILED(hr)) return hr;
            }
            hr = riff64_RestoreLocation(file, start);
            if (FAILED(hr)) return hr;
        }
        uint64_t padded = 0;
        hr = Skip(file, size, &padded);
        if (FAILED(hr)) return hr;
        remaining = padded < remaining ? remaining - padded : 0;
    }
    return S_OK;
}

HRESULT ProjectFile_ReadMediaBinEntry(HANDLE file, IHvFileStream* stream, HVPROJECT* project,
                                      HVMEDIABIN* parent, uint64_t dataSize, int level) {
    if (level > MEDIABIN_MAX_DEPTH) return PERSIST_E_TOODEEP;
    uint64_t entryStart;
    HRESULT hr = riff64_SaveLocation(file, &entryStart);
    if (FAILED(hr)) return hr;
    uint64_t limit = dataSize, size = 0;
    hr = riff64_FindChunkHeader(file, &kMediaBinEntryChunk, &size, &limit);
    if (FAILED(hr)) return hr;
    if (size > dataSize) return HV_E_MALFORMED;
    uint64_t at;
    hr = riff64_SaveLocation(file, &at);
    if (FAILED(hr)) return hr;
    hr = stream->SetWindow(TRUE, TRUE, static_cast<int64_t>(at), static_cast<int64_t>(size));
    if (FAILED(hr)) return hr;
    HVMEDIABIN* bin = nullptr;
    int32_t children = 0;
    HRESULT read = MediaBin_ReadEntry(stream, project, parent, &bin, &children);
    stream->SetWindow(FALSE, FALSE, 0, 0);
    if (FAILED(read)) return read;
    if (!bin) return S_OK;
    // A folder's children are in the nested bin lists of its entry list.
    hr = riff64_RestoreLocation(file, entryStart);
    if (FAILED(hr)) return hr;
    uint64_t remaining = dataSize;
    while (remaining >= HVRIFF64_CHUNK_HEADER_SIZE) {
        GUID id;
        uint64_t chunkSize;
        hr = riff64_ReadChunkHeader(file, &id, &chunkSize);
        if (FAILED(hr)) return hr;
        remaining -= HVRIFF64_CHUNK_HEADER_SIZE;
        if (chunkSize > remaining) return HV_E_MALFORMED;
        uint64_t start;
        riff64_SaveLocation(file, &start);
        if (IsEqualGUID(id, HVRIFF64_ID_LIST) && chunkSize >= HVRIFF64_LIST_TYPE_SIZE) {
            GUID type;
            // Other failures of a nested list leave that folder's contents out; a tree too deep is refused.
            if (SUCCEEDED(riff64_ReadData(file, &type, sizeof type)) && IsEqualGUID(type, kMediaBinList) &&
                ProjectFile_ReadMediaBins(file, stream, project, bin, chunkSize - HVRIFF64_LIST_TYPE_SIZE,
                                          level + 1) == PERSIST_E_TOODEEP)
                return PERSIST_E_TOODEEP;
            riff64_RestoreLocation(file, start);
        }
        uint64_t padded = 0;
        hr = Skip(file, chunkSize, &padded);
        if (FAILED(hr)) return hr;
        remaining = padded < remaining ? remaining - padded : 0;
    }
    return S_OK;
}

HRESULT ProjectFile_WriteRecapture(HANDLE file, IHvFileStream*, HVPROJECT* project) {
    if (!project || !project->recaptureData || !project->recaptureSize) return S_OK;
    uint64_t location;
    HRESULT hr = riff64_PrepareList(file, &kRecaptureList, &location);
    if (FAILED(hr)) return hr;
    const void* data = GlobalLock(project->recaptureData);
    DWORD written = 0;
    BOOL ok = data && HvFileBuf_WriteFile(file, data, project->recaptureSize, &written);
    GlobalUnlock(project->recaptureData);
    if (!ok || written != project->recaptureSize) return PERSIST_E_KEPTWRITE;
    return riff64_CompleteChunk(file, location);
}

HRESULT ProjectFile_ReadRecapture(HANDLE, IHvFileStream* stream, HVPROJECT* project, uint64_t dataSize) {
    if (!stream || !project) return E_INVALIDARG;
    if (project->nestingDepth != 0) return S_OK;
    Project_FreeRecapture(project);
    if (dataSize == 0) return S_OK;
    if (dataSize > UINT32_MAX) return PERSIST_E_KEPTREAD;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(dataSize));
    if (!block) return E_OUTOFMEMORY;
    void* data = GlobalLock(block);
    // The container has bounded the list by the file's size.
    HRESULT hr = data ? IStream_ReadExact(stream, data, static_cast<ULONG>(dataSize)) : E_OUTOFMEMORY;
    GlobalUnlock(block);
    if (FAILED(hr)) {
        GlobalFree(block);
        return PERSIST_E_KEPTREAD;
    }
    project->recaptureData = block;
    project->recaptureSize = static_cast<uint32_t>(dataSize);
    return S_OK;
}

void Project_FreeRecapture(HVPROJECT* project) {
    if (!project) return;
    if (project->recaptureData) GlobalFree(project->recaptureData);
    project->recaptureData = nullptr;
    project->recaptureSize = 0;
}
