// Reads a byte range of a file front to back in blocks with a fixed number of asynchronous reads in flight,
// handing the blocks out in file order. A derived class owns the ring of slots and starts each read.
#pragma once
#include "media/qmfile.h"

namespace Quenmark {

struct AsyncReadSlot {
    IAsyncIOResult* request = nullptr; // one reference held; null when empty
    HRESULT status = S_FALSE;          // S_FALSE when empty
};

class AsyncSequentialReaderBase {
public:
    explicit AsyncSequentialReaderBase(int64_t blockSize)
        : end_(0), start_(0), next_(0), blockSize_(blockSize), issueIndex_(0), consumeIndex_(-1) {}
    virtual ~AsyncSequentialReaderBase() = default;

    virtual int GetSlotCount() = 0;
    virtual AsyncReadSlot* GetSlot(int index) = 0;
    // Starts a read of length bytes at offset into the slot's request; S_FALSE when started.
    virtual HRESULT IssueRead(int64_t offset, int64_t length, AsyncReadSlot* slot) = 0;

    HRESULT Start();
    void Rewind();
    HRESULT IssueNext();
    // The next block in file order (timeout in milliseconds, INFINITE for none); S_FALSE at the end.
    HRESULT GetNext(DWORD timeout, IAsyncIOResult** out);

    void SetRange(int64_t start, int64_t end) {
        start_ = start;
        end_ = end;
    }

protected:
    int64_t end_;
    int64_t start_;
    int64_t next_;
    int64_t blockSize_;
    int32_t issueIndex_;
    int32_t consumeIndex_;
};

} // namespace Quenmark
