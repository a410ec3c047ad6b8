#include "media/qmseqreader.h"

namespace Quenmark {

namespace {
constexpr HRESULT kEndOfFile = static_cast<HRESULT>(0x80070026L); // ERROR_HANDLE_EOF

void Empty(AsyncReadSlot* slot) {
    if (slot->request) slot->request->Release();
    slot->request = nullptr;
    slot->status = S_FALSE;
}
} // namespace

void AsyncSequentialReaderBase::Rewind() {
    for (int i = 0; i < GetSlotCount(); ++i) Empty(GetSlot(i));
    next_ = start_;
    issueIndex_ = 0;
    consumeIndex_ = -1;
}

HRESULT AsyncSequentialReaderBase::IssueNext() {
    if (next_ >= end_) return S_FALSE;
    AsyncReadSlot* slot = GetSlot(issueIndex_);
    if (slot->request) return E_UNEXPECTED;
    int64_t length = blockSize_ < end_ - next_ ? blockSize_ : end_ - next_;
    slot->status = IssueRead(next_, length, slot);
    HRESULT hr = slot->status == S_FALSE ? S_OK : (slot->status == kEndOfFile ? S_FALSE : slot->status);
    if (slot->status >= 0) {
        next_ += slot->request ? static_cast<int64_t>(slot->request->GetLength()) : length;
        issueIndex_ = (issueIndex_ + 1) % GetSlotCount();
    }
    return hr;
}

HRESULT AsyncSequentialReaderBase::Start() {
    Rewind();
    for (int i = 0; i < GetSlotCount(); ++i) {
        HRESULT hr = IssueNext();
        if (FAILED(hr)) return hr;
        if (hr != S_OK) break;
    }
    consumeIndex_ = 0;
    return S_OK;
}

HRESULT AsyncSequentialReaderBase::GetNext(DWORD timeout, IAsyncIOResult** out) {
    if (out) *out = nullptr;
    if (!out) return E_POINTER;
    if (consumeIndex_ < 0) return E_UNEXPECTED;
    AsyncReadSlot* slot = GetSlot(consumeIndex_);
    if (!slot->request) return slot->status; // the end of the range, or a read that could not start
    HRESULT hr = S_OK;
    if (slot->status != S_OK) {
        hr = slot->request->Wait(timeout);
        if (hr == HV_E_TIMEOUT) return hr; // the block stays in its slot
        if (FAILED(hr)) {
            Empty(slot);
            consumeIndex_ = (consumeIndex_ + 1) % GetSlotCount();
            return hr;
        }
    }
    *out = slot->request; // the slot's reference
    slot->request = nullptr;
    slot->status = S_FALSE;
    consumeIndex_ = (consumeIndex_ + 1) % GetSlotCount();
    return hr;
}

} // namespace Quenmark
