#include "project/persist/undo_step.h"

#include "project/persist/undo_parts.h"
#include "project/persist/undo_pool_hold.h"
#include "project/segments.h"

#include <vector>

namespace {

struct TagBits {
    uint32_t tag;
    uint32_t bits;
};

constexpr TagBits kChangeBits[] = {
    {UNDO_TAG('m', 'a', 'r', 'k'), 0x1},      {UNDO_TAG('c', 'm', 'r', 'k'), 0x1},
    {UNDO_TAG('k', 'm', 'r', 'k'), 0x1},      {UNDO_TAG('d', 'm', 'r', 'k'), 0x1},
    {UNDO_TAG('m', 'k', 'l', 's'), 0x1},      {UNDO_TAG('c', 'm', 'l', 's'), 0x1},
    {UNDO_TAG('k', 'm', 'l', 's'), 0x1},      {UNDO_TAG('d', 'm', 'l', 's'), 0x1},
    {UNDO_TAG('e', 'v', 'p', 'c'), 0x2},      {UNDO_TAG('e', 'v', 'v', 'm'), 0x2},
    {UNDO_TAG('p', 'v', 'e', 's'), 0x2},      {UNDO_TAG('t', 'k', 'l', 's'), 0x2},
    {UNDO_TAG('e', 'v', 'f', 'x'), 0x2},      {UNDO_TAG('p', 'v', 'f', 'x'), 0x2},
    {UNDO_TAG('t', 'k', 'h', 'd'), 0x4},      {UNDO_TAG('p', 'r', 'j', 'a'), 0x8},
    {UNDO_TAG('p', 'r', 'm', ' '), 0x10},     {UNDO_TAG('p', 'r', 'm', 'l'), 0x10},
    {UNDO_TAG('e', 'g', 'l', 's'), 0x20},     {UNDO_TAG('b', 'k', 'l', 'o'), 0x40},
    {UNDO_TAG('m', 'x', 'f', ' '), 0x100},    {UNDO_TAG('m', 'x', 'f', 'l'), 0x100},
    {UNDO_TAG('m', 'x', 'r', 'g'), 0x200},    {UNDO_TAG('m', 'x', 'b', ' '), 0x240},
    {UNDO_TAG('m', 'x', 'b', 'e'), 0x240},    {UNDO_TAG('m', 'x', 'b', 'g'), 0x240},
    {UNDO_TAG('m', 'x', 'b', 'l'), 0x240},    {UNDO_TAG('m', 'x', 'b', 's'), 0x240},
    {UNDO_TAG('m', 'x', 'f', 'c'), 0x400},    {UNDO_TAG('t', 'k', 'f', 'l'), 0x800},
    {UNDO_TAG('t', 'k', 'f', 'x'), 0x1000},   {UNDO_TAG('p', 'r', 'j', 'v'), 0x2000},
    {UNDO_TAG('m', 'e', 'd', ' '), 0x4000},   {UNDO_TAG('m', 'e', 'd', 'p'), 0x4000},
    {UNDO_TAG('t', 'k', 'v', 'h'), 0x8004},   {UNDO_TAG('t', 'k', 'l', 'i'), 0x8006},
    {UNDO_TAG('t', 'r', 'a', 'k'), 0x8006},   {UNDO_TAG('t', 'k', 'l', 'o'), 0x8006},
    {UNDO_TAG('t', 'k', 'a', 'u'), 0x10004},  {UNDO_TAG('t', 'k', 'e', 's'), 0x11000},
    {UNDO_TAG('e', 'd', 't', 'c'), 0x20000},  {UNDO_TAG('m', 'e', 'd', 'b'), 0x44000},
    {UNDO_TAG('p', 'r', 'j', 'f'), 0x80000},  {UNDO_TAG('t', 'k', 'e', 'v'), 0x100002},
    {UNDO_TAG('e', 'a', 'f', 'x'), 0x200000}, {UNDO_TAG('m', 'e', 'd', 'c'), 0x404000},
    {UNDO_TAG('a', 's', 'e', 'd'), 0x800000},
};

HRESULT ReadExactly(HANDLE file, uint32_t offset, void* data, uint32_t size) {
    HRESULT hr = riff_RestoreLocation(file, offset);
    if (FAILED(hr)) return hr;
    DWORD read = 0;
    if (!ReadFile(file, data, size, &read, nullptr) || read != size) return HV_E_READ;
    return S_OK;
}

// The bytes a part takes in its record: header, stored payload, pad byte.
uint64_t PartSpan(const UndoPartHeader& part) {
    uint64_t taken = uint64_t{part.chunkSize} + 8;
    return taken + (taken & 1);
}

} // namespace

namespace undolog {

// The part headers of the last record with the file offset of each. With requireHandlers a part whose tag
// no handler reads fails the scan (E_UNEXPECTED), so that a step is refused before anything is restored.
HRESULT ScanLastRecord(UndoLogFile* file, std::vector<UndoPartHeader>* parts, std::vector<uint32_t>* offsets,
                       uint32_t* changeMask, bool requireHandlers) {
    if (changeMask) *changeMask = 0;
    if (!file || !file->file) return E_INVALIDARG;
    if (file->recordOpen || file->recordCount <= 0) return E_FAIL;
    uint32_t here = 0;
    HRESULT hr = riff_SaveLocation(file->file, &here);
    if (FAILED(hr)) return hr;

    UndoRecordHeader record;
    const uint32_t start = file->lastRecordStart;
    hr = ReadExactly(file->file, start, &record, sizeof record);
    LARGE_INTEGER fileSize{};
    if (SUCCEEDED(hr) && !GetFileSizeEx(file->file, &fileSize)) hr = HV_E_READ;
    // A record that runs past the end of its file was cut short: none of it is restored.
    if (SUCCEEDED(hr) && (record.headerSize != UNDO_RECORD_HEADER_SIZE || record.partCount < 0 ||
                          record.endOfRecord < uint64_t{start} + UNDO_RECORD_HEADER_SIZE ||
                          record.endOfRecord > static_cast<uint64_t>(fileSize.QuadPart)))
        hr = HV_E_READ;
    uint32_t mask = 0;
    uint64_t at = uint64_t{start} + UNDO_RECORD_HEADER_SIZE;
    for (int32_t i = 0; SUCCEEDED(hr) && i < record.partCount; ++i) {
        UndoPartHeader part;
        if (at + UNDO_PART_HEADER_SIZE > record.endOfRecord) {
            hr = HV_E_READ;
            break;
        }
        hr = ReadExactly(file->file, static_cast<uint32_t>(at), &part, sizeof part);
        if (FAILED(hr)) break;
        if (part.chunkSize < 24 || at + PartSpan(part) > record.endOfRecord) {
            hr = HV_E_READ;
            break;
        }
        if (requireHandlers && !UndoParts_Find(part.tag)) {
            hr = E_UNEXPECTED;
            break;
        }
        if (parts) parts->push_back(part);
        if (offsets) offsets->push_back(static_cast<uint32_t>(at));
        mask |= UndoTag_GetChangeBits(part.tag);
        at += PartSpan(part);
    }
    riff_RestoreLocation(file->file, here);
    if (SUCCEEDED(hr) && changeMask) *changeMask = mask;
    return hr;
}

} // namespace undolog

using undolog::ScanLastRecord;

uint32_t UndoTag_GetChangeBits(uint32_t tag) {
    for (const TagBits& entry : kChangeBits)
        if (entry.tag == tag) return entry.bits;
    return 0;
}

HRESULT UndoLogFile_GetLastRecordParts(UndoLogFile* file, uint32_t* changeMask, UndoPartHeader** headers,
                                       int32_t* count) {
    if (headers) *headers = nullptr;
    if (count) *count = 0;
    std::vector<UndoPartHeader> parts;
    HRESULT hr = ScanLastRecord(file, &parts, nullptr, changeMask, false);
    if (FAILED(hr) || !headers) {
        if (SUCCEEDED(hr) && count) *count = static_cast<int32_t>(parts.size());
        return hr;
    }
    if (!parts.empty()) {
        auto* block =
            static_cast<UndoPartHeader*>(GlobalAlloc(GMEM_FIXED, parts.size() * sizeof(UndoPartHeader)));
        if (!block) return E_OUTOFMEMORY;
        for (size_t i = 0; i < parts.size(); ++i) block[i] = parts[i];
        *headers = block;
    }
    if (count) *count = static_cast<int32_t>(parts.size());
    return S_OK;
}

HRESULT UndoLog_RollBack(UndoLog* log) {
    if (!log) return E_INVALIDARG;
    UndoLogFile* file = &log->undo;
    std::vector<uint32_t> offsets;
    HRESULT hr = ScanLastRecord(file, nullptr, &offsets, nullptr, true);
    if (SUCCEEDED(hr)) hr = UndoLogFile_StepBack(file);
    {
        UndoPoolHold hold(log->project);
        // The newest part first, so that each part meets the project as it was when that part was saved.
        for (size_t i = offsets.size(); SUCCEEDED(hr) && i-- > 0;) {
            hr = riff_RestoreLocation(file->file, offsets[i]);
            uint32_t bytes = 0;
            if (SUCCEEDED(hr)) hr = UndoLogFile_ReadPart(file, &bytes);
        }
    }
    if (SUCCEEDED(hr) && log->project) Project_UpdateLength(log->project, 0, 0);
    if (SUCCEEDED(hr)) hr = UndoLogFile_DropLast(file);
    if (SUCCEEDED(hr)) hr = riff_RestoreLocation(file->file, file->writePosition);
    return hr;
}
