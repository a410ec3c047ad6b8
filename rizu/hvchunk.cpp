#include "rizu/hvchunk.h"
#include "rizu/hverrorlog.h"
#include "rizu/hvstring.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

const GUID HVCHUNK_LIST = {0x7473696C, 0x912F, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};

namespace {

constexpr int kHeaderBytes = 24;
constexpr int kListHeaderBytes = 40;

struct ValueHeader {
    uint16_t id;
    uint16_t length;
};

void CopyDefault(wchar_t* buffer, int capacity, const wchar_t* text) {
    if (!buffer || capacity <= 0 || !text) return;
    const int n = std::min<int>(static_cast<int>(wcslen(text)), capacity - 1);
    std::wmemcpy(buffer, text, n);
    buffer[n] = 0;
}

} // namespace

// ---- CHvStackList ----

HRESULT CHvStackList::Create() {
    if (HvList_IsListFast(&m_list)) return E_FAIL;
    return HvList_CreateExZ(&m_list, sizeof(CHvChunkInfo), 1, 1, 0x4000000C, nullptr, 0, nullptr);
}

HRESULT CHvStackList::Push(const CHvChunkInfo& info) {
    return HvList_InsertList(&m_list, -1, &info, 1);
}

CHvChunkInfo* CHvStackList::Top() {
    const int n = GetCount();
    return n ? static_cast<CHvChunkInfo*>(HvList_GetItem(&m_list, n - 1)) : nullptr;
}

HRESULT CHvStackList::CopyTop(CHvChunkInfo* out) const {
    const int n = GetCount();
    if (!n) return E_FAIL;
    *out = *static_cast<const CHvChunkInfo*>(HvList_GetItem(&m_list, n - 1));
    return S_OK;
}

HRESULT CHvStackList::Pop() {
    const int n = GetCount();
    if (!n) return E_FAIL;
    return HvList_DeleteList(&m_list, n - 1, 1, 0);
}

// ---- CHvChunkStream ----

CHvChunkStream::CHvChunkStream(HRESULT* result, uint32_t mode) {
    m_dwMode = (mode & HVCHUNK_READ) ? HVCHUNK_READ : 0;
    m_hrStatus = m_stack.Create();
    if (result) *result = m_hrStatus;
}

void CHvChunkStream::Report(int message, const wchar_t* path) {
    CHvErrorLog* log = GetErrorLog();
    const wchar_t* text = log ? GetMessageText(message) : nullptr;
    if (!text) return;
    if (message >= HVCHUNKMSG_OPEN) {
        CHvString formatted;
        formatted.Format(520, text, path ? path : L"");
        log->Add(1, 0, formatted, 0, 0, TRUE);
    } else {
        log->Add(1, 0, text, 0, 0, TRUE);
    }
}

HRESULT CHvChunkStream::CheckInnermost(const CHvChunkInfo* info) {
    if (!info || !(info->flags & HVCHUNKINFO_OPEN)) return S_OK;
    const CHvChunkInfo* top = m_stack.Top();
    if (top && top->start == info->start && IsEqualGUID(top->guid, info->guid)) return S_OK;
    Report(HVCHUNKMSG_NESTING);
    return E_FAIL;
}

HRESULT CHvChunkStream::ReadHeader(CHvChunkInfo* record) {
    if (!IsReading()) return Fail(E_FAIL);
    Tell(&record->start);
    HRESULT hr = Read(&record->guid, kHeaderBytes, FALSE);
    if (FAILED(hr)) return hr;
    if (record->size < kHeaderBytes) {
        record->listType = GUID_NULL;
        Report(HVCHUNKMSG_MALFORMED);
        return E_FAIL;
    }
    if (!IsEqualGUID(record->guid, HVCHUNK_LIST)) {
        record->listType = GUID_NULL;
        return S_OK;
    }
    // A list chunk holds at least its list type.
    if (record->size < kListHeaderBytes) {
        Report(HVCHUNKMSG_MALFORMED);
        return E_FAIL;
    }
    return Read(&record->listType, sizeof(GUID), FALSE);
}

HRESULT CHvChunkStream::FindChild(CHvChunkInfo* parent, CHvChunkInfo* record, REFGUID guid, REFGUID listType,
                                  int index) {
    if (!IsEqualGUID(parent->guid, HVCHUNK_LIST)) return S_FALSE; // a plain chunk holds no chunks
    if (!IsEqualGUID(parent->searchGuid, guid) || !IsEqualGUID(parent->searchListType, listType) ||
        parent->searchCount > static_cast<uint32_t>(index)) {
        parent->searchGuid = guid;
        parent->searchListType = listType;
        parent->searchCount = 0;
        parent->searchPos = parent->start + kListHeaderBytes;
    }
    HRESULT hr = Seek(parent->searchPos);
    if (FAILED(hr)) {
        Report(HVCHUNKMSG_MALFORMED);
        return hr;
    }
    const int64_t end = parent->start + static_cast<int64_t>(parent->size);
    for (;;) {
        int64_t position = 0;
        Tell(&position);
        const int64_t left = end - position;
        if (left <= 0) return S_FALSE;
        if (left < 4) {
            Report(HVCHUNKMSG_MALFORMED);
            return E_FAIL;
        }
        hr = ReadHeader(record);
        if (FAILED(hr)) return hr;
        // A child that runs past its list is damage, not a neighbour.
        if (record->size > static_cast<uint64_t>(left)) {
            Report(HVCHUNKMSG_MALFORMED);
            return E_FAIL;
        }
        if (IsEqualGUID(record->guid, guid) && IsEqualGUID(record->listType, listType)) {
            if (parent->searchCount == static_cast<uint32_t>(index)) return S_OK;
            ++parent->searchCount;
        }
        parent->searchPos += static_cast<int64_t>(record->size);
        hr = Seek(parent->searchPos);
        if (FAILED(hr)) {
            Report(HVCHUNKMSG_MALFORMED);
            return hr;
        }
    }
}

HRESULT CHvChunkStream::FindChunk(CHvChunkInfo* record, REFGUID guid, REFGUID listType, int index,
                                  BOOL allowMissing) {
    std::memset(record, 0, sizeof *record);
    if (!IsReading()) {
        record->guid = guid;
        record->size = 0;
        record->listType = listType;
        Tell(&record->start);
        HRESULT hr = Write(&record->guid, kHeaderBytes);
        if (SUCCEEDED(hr) && IsEqualGUID(guid, HVCHUNK_LIST)) hr = Write(&record->listType, sizeof(GUID));
        if (FAILED(hr)) return hr;
        record->flags = HVCHUNKINFO_OPEN;
        return S_OK;
    }
    HRESULT hr;
    if (CHvChunkInfo* parent = m_stack.Top()) {
        hr = FindChild(parent, record, guid, listType, index);
    } else {
        hr = ReadHeader(record);
        if (SUCCEEDED(hr))
            hr = IsEqualGUID(record->guid, guid) &&
                         (!IsEqualGUID(guid, HVCHUNK_LIST) || IsEqualGUID(record->listType, listType))
                     ? S_OK
                     : S_FALSE;
    }
    if (FAILED(hr)) return hr;
    if (hr == S_OK) {
        record->flags = HVCHUNKINFO_OPEN;
        return S_OK;
    }
    std::memset(record, 0, sizeof *record);
    if (allowMissing) {
        m_dwMode |= HVCHUNK_SKIPPING;
        record->flags = HVCHUNKINFO_MISSING;
        return S_FALSE;
    }
    Report(HVCHUNKMSG_NOTFOUND);
    return E_FAIL;
}

HRESULT CHvChunkStream::Open(CHvChunkInfo* info, REFGUID guid, REFGUID listType, int index, BOOL allowMissing) {
    if (FAILED(m_hrStatus)) return m_hrStatus;
    CHvChunkInfo record = {};
    HRESULT hr;
    if (IsSkipping()) {
        hr = m_hrStatus; // inside a missing chunk: a blank record keeps the nesting
    } else {
        // At top level only the chunk at the position is looked at, once or twice.
        if (IsReading() && !m_stack.Top() && index > 1) return E_FAIL;
        hr = FindChunk(&record, guid, listType, index, allowMissing);
        if (FAILED(hr)) return Fail(hr);
    }
    const HRESULT pushed = m_stack.Push(record);
    if (FAILED(pushed)) return Fail(pushed);
    if (info) *info = record;
    m_hrStatus = hr;
    return hr;
}

HRESULT CHvChunkStream::DescendList(CHvChunkInfo* info, REFGUID listType, int index, BOOL allowMissing) {
    return Open(info, HVCHUNK_LIST, listType, index, allowMissing);
}

HRESULT CHvChunkStream::Descend(CHvChunkInfo* info, REFGUID guid, int index, BOOL allowMissing) {
    return Open(info, guid, GUID_NULL, index, allowMissing);
}

HRESULT CHvChunkStream::Ascend(CHvChunkInfo* info) {
    const HRESULT result = [&]() -> HRESULT {
        if (FAILED(m_hrStatus)) return m_hrStatus;
        CHvChunkInfo record;
        if (FAILED(m_stack.CopyTop(&record))) {
            Report(HVCHUNKMSG_NESTING);
            return Fail(E_FAIL);
        }
        HRESULT hr = m_stack.Pop();
        if (FAILED(hr)) return Fail(hr);
        if (info && (info->flags & HVCHUNKINFO_OPEN) && (record.flags & HVCHUNKINFO_OPEN) &&
            (info->start != record.start || !IsEqualGUID(info->guid, record.guid))) {
            Report(HVCHUNKMSG_NESTING);
            return Fail(E_FAIL);
        }
        if (!IsReading()) {
            int64_t end = 0;
            Tell(&end);
            hr = Seek(record.start);
            if (SUCCEEDED(hr)) {
                record.size = static_cast<uint64_t>(end - record.start);
                hr = Write(&record.guid, kHeaderBytes);
            }
            if (SUCCEEDED(hr)) hr = Seek(end);
        } else if (IsSkipping()) {
            if (record.flags & HVCHUNKINFO_MISSING) m_dwMode &= ~HVCHUNK_SKIPPING;
            hr = S_OK;
        } else {
            hr = Seek(record.start + static_cast<int64_t>(record.size));
            if (FAILED(hr)) Report(HVCHUNKMSG_MALFORMED);
        }
        if (FAILED(hr)) return Fail(hr);
        m_hrStatus = hr;
        return hr;
    }();
    if (info) info->flags &= ~HVCHUNKINFO_OPEN;
    return result;
}

HRESULT CHvChunkStream::FindValue(const CHvChunkInfo& chunk, int id, int64_t* recordStart, int* dataLength) {
    const int64_t end = chunk.start + static_cast<int64_t>(chunk.size);
    for (;;) {
        int64_t position = 0;
        Tell(&position);
        const int64_t left = end - position;
        if (left <= 0) return S_FALSE;
        if (left < 4) {
            Report(HVCHUNKMSG_MALFORMED);
            return E_FAIL;
        }
        ValueHeader header;
        HRESULT hr = Read(&header, sizeof header, FALSE);
        if (FAILED(hr)) return hr;
        if (header.length < 4 || header.length > left) {
            Report(HVCHUNKMSG_MALFORMED);
            return E_FAIL;
        }
        if (header.id >= id) {
            hr = Seek(position);
            if (FAILED(hr)) return hr;
            if (header.id > id) return S_FALSE;
            *recordStart = position;
            *dataLength = header.length - 4;
            return S_OK;
        }
        hr = Seek(position + header.length);
        if (FAILED(hr)) return hr;
    }
}

HRESULT CHvChunkStream::Value(CHvChunkInfo* info, int id, int size, int* done, void* data, BOOL allowMissing) {
    if (done) *done = 0;
    if (FAILED(m_hrStatus) || IsSkipping()) return m_hrStatus;
    if (FAILED(CheckInnermost(info))) return Fail(E_FAIL);
    const CHvChunkInfo* chunk = m_stack.Top();
    if (!chunk) {
        Report(HVCHUNKMSG_NESTING);
        return Fail(E_FAIL);
    }
    if (!IsReading()) {
        if (size < 0 || size > HVCHUNK_MAX_VALUE || id < 0 || id > 0xFFFF || (size && !data)) return Fail(E_FAIL);
        const ValueHeader header = {static_cast<uint16_t>(id), static_cast<uint16_t>(size + 4)};
        HRESULT hr = Write(&header, sizeof header);
        if (SUCCEEDED(hr) && size) hr = Write(data, size);
        if (FAILED(hr)) return Fail(hr);
        if (done) *done = size;
        m_hrStatus = S_OK;
        return S_OK;
    }
    if (size < 0 || (size && !data)) return Fail(E_FAIL);
    int64_t start = 0;
    int length = 0;
    HRESULT hr = FindValue(*chunk, id, &start, &length);
    if (FAILED(hr)) return Fail(hr);
    if (hr == S_FALSE) {
        if (allowMissing) {
            m_hrStatus = S_FALSE;
            return S_FALSE;
        }
        Report(HVCHUNKMSG_NOVALUE);
        return Fail(E_FAIL);
    }
    const int count = std::min(size, length);
    hr = Seek(start + 4);
    if (SUCCEEDED(hr) && count) hr = Read(data, count, FALSE);
    if (FAILED(hr)) return Fail(hr);
    if (done) *done = count;
    m_hrStatus = S_OK;
    return S_OK;
}

HRESULT CHvChunkStream::String(CHvChunkInfo* info, int id, wchar_t* buffer, int capacity,
                               const wchar_t* defaultText, BOOL allowMissing) {
    if (FAILED(m_hrStatus)) return m_hrStatus;
    if (IsSkipping()) {
        CopyDefault(buffer, capacity, defaultText);
        return S_FALSE;
    }
    if (IsReading()) {
        if (!buffer || capacity <= 0) return Fail(E_FAIL);
        int done = 0;
        const HRESULT hr = Value(info, id, capacity * 2, &done, buffer, allowMissing);
        if (FAILED(m_hrStatus)) return m_hrStatus;
        if (hr == S_FALSE) {
            CopyDefault(buffer, capacity, defaultText);
            return hr;
        }
        // A text that does not fit, or stored without its zero, is cut so that the buffer always ends.
        const int chars = done / 2;
        buffer[chars < capacity ? chars : capacity - 1] = 0;
        return hr;
    }
    if (!buffer) return Fail(E_FAIL);
    const size_t length = wcslen(buffer);
    if ((length + 1) * 2 > HVCHUNK_MAX_VALUE) return Fail(E_FAIL);
    return Value(info, id, static_cast<int>((length + 1) * 2), nullptr, buffer, allowMissing);
}

HRESULT CHvChunkStream::String(CHvChunkInfo* info, int id, CHvString& text, const wchar_t* defaultText,
                               BOOL allowMissing) {
    if (!IsReading()) return String(info, id, const_cast<wchar_t*>(text.GetString()), 0, defaultText, allowMissing);
    if (FAILED(m_hrStatus) || IsSkipping()) {
        text = defaultText ? defaultText : L"";
        return m_hrStatus;
    }
    int size = 0;
    const HRESULT found = GetValueSize(info, id, &size);
    if (FAILED(found)) return found;
    if (found == S_FALSE && !allowMissing) {
        Report(HVCHUNKMSG_NOVALUE);
        return Fail(E_FAIL);
    }
    if (found == S_FALSE || size < 2) {
        text = defaultText ? defaultText : L"";
        m_hrStatus = found;
        return found;
    }
    const int chars = size / 2;
    wchar_t* buffer = text.GetBuffer(chars);
    if (!buffer) return Fail(E_OUTOFMEMORY);
    const HRESULT hr = String(info, id, buffer, chars, defaultText, allowMissing);
    text.ReleaseBuffer(-1);
    return hr;
}

HRESULT CHvChunkStream::GetValueSize(CHvChunkInfo* info, int id, int* size) {
    if (size) *size = 0;
    if (FAILED(m_hrStatus) || IsSkipping()) return m_hrStatus;
    if (FAILED(CheckInnermost(info))) return Fail(E_FAIL);
    const CHvChunkInfo* chunk = m_stack.Top();
    if (!chunk) {
        Report(HVCHUNKMSG_NESTING);
        return Fail(E_FAIL);
    }
    int64_t position = 0;
    Tell(&position);
    int64_t start = 0;
    int length = 0;
    const HRESULT hr = FindValue(*chunk, id, &start, &length);
    if (FAILED(hr)) return Fail(hr);
    Seek(position);
    if (hr == S_OK && size) *size = length;
    m_hrStatus = hr;
    return hr;
}

HRESULT CHvChunkStream::PeekChunk(GUID* guid, uint64_t* size, int* isList) {
    if (FAILED(m_hrStatus)) return m_hrStatus;
    int64_t position = 0;
    Tell(&position);
    CHvChunkInfo record = {};
    HRESULT hr = ReadHeader(&record);
    if (FAILED(hr)) return hr;
    hr = Seek(position);
    if (FAILED(hr)) return hr;
    const bool list = IsEqualGUID(record.guid, HVCHUNK_LIST);
    if (guid) *guid = list ? record.listType : record.guid;
    if (size) *size = record.size;
    if (isList) *isList = list ? 1 : 0;
    return S_OK;
}

int CHvChunkStream::HasMoreData(CHvChunkInfo* info) {
    if (FAILED(m_hrStatus) || IsSkipping()) return 0;
    const CHvChunkInfo* top = m_stack.Top();
    if (!top) return 0;
    if (FAILED(CheckInnermost(info))) return 0;
    int64_t position = 0;
    Tell(&position);
    return position < top->start + static_cast<int64_t>(top->size) ? 1 : 0;
}

int64_t CHvChunkStream::BytesLeft(const CHvChunkInfo* info) {
    if (!info) return 0;
    int64_t position = 0;
    Tell(&position);
    return std::max<int64_t>(0, info->start + static_cast<int64_t>(info->size) - position);
}

HRESULT CHvChunkStream::Reset() {
    m_stack.Destroy();
    m_hrStatus = Seek(0);
    if (FAILED(m_hrStatus)) return m_hrStatus;
    m_dwMode &= ~HVCHUNK_SKIPPING;
    m_hrStatus = m_stack.Create();
    return m_hrStatus;
}
