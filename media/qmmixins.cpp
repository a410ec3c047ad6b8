#include "media/qmmixins.h"

namespace Quenmark {

Signaling::~Signaling() {
    if (event_) CloseHandle(event_);
    DeleteCriticalSection(&cs_);
}

void Signaling::Reset() {
    if (event_) ResetEvent(event_);
}

HRESULT Signaling::CreateEventIfNeeded() {
    if (event_) return S_OK;
    event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event_ ? S_OK : E_OUTOFMEMORY;
}

bool Signaling::WaitForEvent(DWORD milliseconds, bool alertable) {
    return event_ && WaitForSingleObjectEx(event_, milliseconds, alertable) == WAIT_OBJECT_0;
}

bool Signaling::WaitUntilCounted(DWORD milliseconds, bool alertable) {
    Lock();
    if (count == 0 && milliseconds != 0 && event_) {
        Unlock();
        WaitForSingleObjectEx(event_, milliseconds, alertable);
        Lock();
    }
    return count != 0;
}

} // namespace Quenmark
