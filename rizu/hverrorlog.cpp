#include "rizu/hverrorlog.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "rizu/hvclipboard.h"

#include <cstring>
#include <new>

namespace {

constexpr uint32_t kListFlags = 0x4000000C;
constexpr int kFormatLineSize = 780;

} // namespace

bool CHvErrorLogEntry::IsEqual(const CHvErrorLogEntry& other) const {
    return m_kind == other.m_kind && m_messageId == other.m_messageId && m_helpTopic == other.m_helpTopic &&
           m_extra == other.m_extra && lstrcmpW(m_text, other.m_text) == 0;
}

CHvErrorLog::iterator CHvErrorLog::iterator::PostIncrement() {
    iterator before(*this);
    PreIncrement();
    return before;
}

CHvErrorLog::iterator& CHvErrorLog::iterator::PreIncrement() {
    int index = -1;
    m_entry = m_log ? m_log->FindNext(m_mask, m_index + 1, &index) : nullptr;
    m_index = m_entry ? index : -1;
    return *this;
}

CHvErrorLog::CHvErrorLog() {
    std::memset(&m_list, 0, sizeof(m_list));
}

CHvErrorLog::~CHvErrorLog() {
    Clear();
    if (HvList_IsListFast(&m_list)) HvList_Destroy(&m_list);
}

HRESULT CHvErrorLog::Create() {
    if (HvList_IsListFast(&m_list)) return E_FAIL;
    return HvList_CreateExZ(&m_list, sizeof(CHvErrorLogEntry*), 1, 1, kListFlags, nullptr, 0, nullptr);
}

HRESULT CHvErrorLog::Destroy() {
    HRESULT hr = Clear();
    if (!HvList_IsListFast(&m_list)) return hr;
    HvList_Destroy(&m_list);
    return S_OK;
}

HRESULT CHvErrorLog::Clear() {
    if (!HvList_IsListFast(&m_list)) return HV_S_NOTHINGDONE;
    HRESULT hr = HV_S_NOTHINGDONE;
    for (int i = m_list.nItems - 1; i >= 0; --i) {
        hr = RemoveAt(i);
        if (FAILED(hr)) return hr;
    }
    return hr;
}

void CHvErrorLog::FreeEntry(CHvErrorLogEntry* entry) {
    if (!entry) return;
    entry->m_text.Release();
    HvMem_Free(entry);
}

HRESULT CHvErrorLog::RemoveAt(int index) {
    if (!HvList_IsListFast(&m_list)) return HV_S_NOTHINGDONE;
    if (index < 0 || index >= m_list.nItems) return E_INVALIDARG;
    CHvErrorLogEntry** slot = reinterpret_cast<CHvErrorLogEntry**>(m_list.pItems) + index;
    FreeEntry(*slot);
    *slot = nullptr;
    return HvList_DeleteList(&m_list, index, 1, 0);
}

CHvErrorLogEntry* CHvErrorLog::NewEntry() {
    void* block = HvMem_AllocZ(sizeof(CHvErrorLogEntry));
    return block ? new (block) CHvErrorLogEntry() : nullptr;
}

HRESULT CHvErrorLog::Add(uint32_t kind, uint32_t messageId, const wchar_t* text, int32_t helpTopic,
                         int32_t extra, BOOL allowDuplicate) {
    CHvErrorLogEntry candidate;
    candidate.m_kind = kind;
    candidate.m_messageId = messageId;
    candidate.m_text = text ? text : L"";
    candidate.m_helpTopic = helpTopic;
    candidate.m_extra = extra;
    if (!allowDuplicate) {
        for (iterator it = Begin(kind), end = End(kind); it.IsNotEqual(end); it.PreIncrement())
            if (it.Get()->IsEqual(candidate)) return S_FALSE;
    }
    CHvErrorLogEntry* entry = NewEntry();
    if (!entry) return E_OUTOFMEMORY;
    entry->m_kind = candidate.m_kind;
    entry->m_messageId = candidate.m_messageId;
    entry->m_text = candidate.m_text;
    entry->m_helpTopic = candidate.m_helpTopic;
    entry->m_extra = candidate.m_extra;
    int position = -1;
    int count = HvList_IsListFast(&m_list) ? m_list.nItems : 0;
    for (int i = 0; i < count; ++i) {
        CHvErrorLogEntry* at = GetAt(i);
        if (at && at->m_kind < kind) {
            position = i;
            break;
        }
    }
    HRESULT hr = HvList_InsertList(&m_list, position, &entry, 1);
    if (FAILED(hr)) FreeEntry(entry);
    return hr;
}

CHvErrorLog::iterator CHvErrorLog::Begin(uint32_t mask) const {
    int index = -1;
    CHvErrorLogEntry* entry = FindNext(mask, 0, &index);
    return iterator(entry ? index : -1, mask, entry, this);
}

CHvErrorLog::iterator CHvErrorLog::End(uint32_t mask) const {
    return iterator(-1, mask, nullptr, this);
}

CHvErrorLogEntry* CHvErrorLog::GetAt(int index) const {
    if (!HvList_IsListFast(&m_list) || index < 0 || index >= m_list.nItems) return nullptr;
    return reinterpret_cast<CHvErrorLogEntry* const*>(m_list.pItems)[index];
}

int CHvErrorLog::Count(uint32_t mask) const {
    int n = 0;
    for (iterator it = Begin(mask), end = End(mask); it.IsNotEqual(end); it.PreIncrement()) ++n;
    return n;
}

int CHvErrorLog::Reserved(void*, void*, void*, void*) {
    return 0;
}

CHvErrorLogEntry* CHvErrorLog::FindNext(uint32_t mask, int start, int* outIndex) const {
    if (outIndex) *outIndex = -1;
    for (int i = start < 0 ? 0 : start;; ++i) {
        CHvErrorLogEntry* entry = GetAt(i);
        if (!entry) return nullptr;
        if (entry->m_kind & mask) {
            if (outIndex) *outIndex = i;
            return entry;
        }
    }
}

HRESULT CHvErrorLog::CopyToClipboard(HHVLANG language, uint32_t mask) const {
    CHvClipboard clipboard(nullptr, 0);
    if (FAILED(clipboard.Open(nullptr))) return E_FAIL;
    clipboard.Empty();
    CHvString result;
    for (iterator it = Begin(mask), end = End(mask); it.IsNotEqual(end); it.PreIncrement()) {
        const CHvErrorLogEntry* entry = it.Get();
        if (entry->m_messageId) {
            CHvString line;
            line.Format(kFormatLineSize, HvGetString(language, entry->m_messageId),
                        entry->m_text.GetString());
            result += line;
        } else {
            result += entry->m_text;
        }
        result += L"\r\n";
    }
    size_t bytes = (static_cast<size_t>(result.GetLength()) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) return E_OUTOFMEMORY;
    void* text = GlobalLock(block);
    if (!text) {
        GlobalFree(block);
        return E_OUTOFMEMORY;
    }
    std::memcpy(text, result.GetString(), bytes);
    GlobalUnlock(block);
    if (FAILED(clipboard.SetData(block, CF_UNICODETEXT))) {
        // The clipboard refused the block, so it is still ours.
        GlobalFree(block);
        return E_FAIL;
    }
    clipboard.Close();
    return S_OK;
}
