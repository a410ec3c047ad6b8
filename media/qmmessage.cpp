#include "media/qmmessage.h"

#include <string.h>

namespace Quenmark {

namespace {

HANDLE volatile g_heap = nullptr;
volatile LONG g_liveMessages = 0;

enum : uint32_t {
    kInt8 = 1,
    kUInt8,
    kInt16,
    kUInt16,
    kInt32,
    kUInt32,
    kInt64,
    kUInt64,
    kBool,
    kFloat,
    kDouble,
    kUnknown,
    kGuid,
    kString
};

constexpr size_t kHeaderBytes = 12;
constexpr size_t kBufferStep = 1024;

HANDLE Heap() {
    return g_heap;
}

// The first L characters of the requested name against an entry's name of L characters.
bool NameMatches(const wchar_t* requested, const wchar_t* entry, uint32_t entryChars) {
    wchar_t small[128];
    wchar_t* part = entryChars < 128
                        ? small
                        : static_cast<wchar_t*>(HeapAlloc(GetProcessHeap(), 0, (entryChars + 1) * 2));
    if (!part) return false;
    uint32_t n = 0;
    while (n < entryChars && requested[n]) part[n] = requested[n], ++n;
    part[n] = 0;
    bool same = n == entryChars && lstrcmpW(part, entry) == 0;
    if (part != small) HeapFree(GetProcessHeap(), 0, part);
    return same;
}

} // namespace

HRESULT CreateMessageHeap() {
    if (g_heap) return S_OK;
    HANDLE heap = HeapCreate(0, 0, 0);
    if (!heap) return E_OUTOFMEMORY;
    if (InterlockedCompareExchangePointer(const_cast<void* volatile*>(&g_heap), heap, nullptr) != nullptr)
        HeapDestroy(heap); // another thread made it first
    return S_OK;
}

LONG LiveMessageCount() {
    return g_liveMessages;
}

HRESULT CreateMessage(int32_t id, IMessage** out) {
    if (!out) return E_POINTER;
    Message* m = NewObject<Message>(id);
    *out = m;
    return m ? S_OK : E_OUTOFMEMORY;
}

HRESULT SyncWithMessenger(IMessenger* messenger) {
    if (!messenger) return E_POINTER;
    SyncMessage* sync = NewObject<SyncMessage>();
    if (!sync) return E_OUTOFMEMORY;
    HRESULT hr = messenger->Post(sync);
    if (SUCCEEDED(hr)) sync->WaitSignal();
    sync->Release();
    return hr;
}

// ---- Message ----

Message::Message(int32_t id) : id_(id) {
    InterlockedIncrement(&g_liveMessages);
}

Message::~Message() {
    HANDLE heap = Heap();
    if (heap) {
        for (BYTE* p = start_; p && p < end_;) {
            uint32_t nameBytes, dataBytes, type;
            memcpy(&nameBytes, p, 4);
            memcpy(&dataBytes, p + 4, 4);
            memcpy(&type, p + 8, 4);
            if (type == kUnknown) {
                IUnknown* held = nullptr;
                memcpy(&held, p + kHeaderBytes + nameBytes, sizeof(held));
                if (held) held->Release();
            }
            p += kHeaderBytes + nameBytes + dataBytes;
        }
        if (start_) HeapFree(heap, 0, start_);
    }
    if (InterlockedDecrement(&g_liveMessages) == 0) {
        HANDLE last = InterlockedExchangePointer(const_cast<void* volatile*>(&g_heap), nullptr);
        if (last) HeapDestroy(last);
    }
}

HRESULT Message::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IMessage) {
        *ppv = static_cast<IMessage*>(this);
        AddRef();
        return S_OK;
    }
    return FTMUnknown::QueryInterface(riid, ppv);
}

HRESULT Message::Add(const wchar_t* name, uint32_t type, const void* data, uint32_t bytes) {
    if (!name) return E_POINTER;
    if (!*name) return E_INVALIDARG;
    HANDLE heap = Heap();
    if (!heap) return E_UNEXPECTED;
    size_t nameBytes = (wcslen(name) + 1) * 2;
    if (nameBytes > 0x7FFFFFFF) return E_INVALIDARG;
    size_t used = static_cast<size_t>(end_ - start_);
    size_t needed = used + kHeaderBytes + nameBytes + bytes;
    if (needed > capacity_) {
        size_t capacity = (needed / kBufferStep + 1) * kBufferStep;
        if (!start_ && needed <= kBufferStep) capacity = kBufferStep;
        void* grown = start_ ? HeapReAlloc(heap, HEAP_ZERO_MEMORY, start_, capacity)
                             : HeapAlloc(heap, HEAP_ZERO_MEMORY, capacity);
        if (!grown) return E_OUTOFMEMORY;
        start_ = static_cast<BYTE*>(grown);
        end_ = start_ + used;
        capacity_ = capacity;
    }
    uint32_t header[3] = {static_cast<uint32_t>(nameBytes), bytes, type};
    memcpy(end_, header, kHeaderBytes);
    memcpy(end_ + kHeaderBytes, name, nameBytes);
    memcpy(end_ + kHeaderBytes + nameBytes, data, bytes);
    end_ += kHeaderBytes + nameBytes + bytes;
    return S_OK;
}

const BYTE* Message::Find(const wchar_t* name, uint32_t type, LONG index, uint32_t* bytes) {
    LONG seen = 0;
    for (BYTE* p = start_; p && p < end_;) {
        uint32_t header[3];
        memcpy(header, p, kHeaderBytes);
        const wchar_t* entryName = reinterpret_cast<const wchar_t*>(p + kHeaderBytes);
        if (header[2] == type && NameMatches(name, entryName, header[0] / 2 - 1) && seen++ == index) {
            *bytes = header[1];
            return p + kHeaderBytes + header[0];
        }
        p += kHeaderBytes + header[0] + header[1];
    }
    return nullptr;
}

template <class T> HRESULT Message::GetFixed(const wchar_t* name, uint32_t type, LONG index, T* out) {
    if (!name || !out) return E_POINTER;
    if (!*name) return E_INVALIDARG;
    if (start_ == end_) return S_FALSE;
    uint32_t bytes = 0;
    const BYTE* value = Find(name, type, index, &bytes);
    if (!value) return S_FALSE;
    if (sizeof(T) < bytes) return E_INVALIDARG;
    memcpy(out, value, bytes);
    return S_OK;
}

#define QM_MESSAGE_FIXED(Name, Type, Code)                                                                   \
    HRESULT Message::Set##Name(const wchar_t* name, Type value) {                                            \
        return Add(name, Code, &value, sizeof(Type));                                                        \
    }                                                                                                        \
    HRESULT Message::Get##Name(const wchar_t* name, LONG index, Type* out) {                                 \
        return GetFixed(name, Code, index, out);                                                             \
    }
QM_MESSAGE_FIXED(Int8, int8_t, kInt8)
QM_MESSAGE_FIXED(UInt8, uint8_t, kUInt8)
QM_MESSAGE_FIXED(Int16, int16_t, kInt16)
QM_MESSAGE_FIXED(UInt16, uint16_t, kUInt16)
QM_MESSAGE_FIXED(Int32, int32_t, kInt32)
QM_MESSAGE_FIXED(UInt32, uint32_t, kUInt32)
QM_MESSAGE_FIXED(Int64, int64_t, kInt64)
QM_MESSAGE_FIXED(UInt64, uint64_t, kUInt64)
QM_MESSAGE_FIXED(Bool, BOOL, kBool)
QM_MESSAGE_FIXED(Float, float, kFloat)
QM_MESSAGE_FIXED(Double, double, kDouble)
#undef QM_MESSAGE_FIXED

HRESULT Message::SetUnknown(const wchar_t* name, IUnknown* value) {
    HRESULT hr = Add(name, kUnknown, &value, sizeof(value));
    if (SUCCEEDED(hr) && value) value->AddRef();
    return hr;
}

HRESULT Message::GetUnknown(const wchar_t* name, LONG index, IUnknown** out) {
    HRESULT hr = GetFixed(name, kUnknown, index, out);
    if (hr == S_OK && *out) (*out)->AddRef();
    return hr;
}

HRESULT Message::SetGuid(const wchar_t* name, const GUID* value) {
    if (!value) return E_POINTER;
    return Add(name, kGuid, value, sizeof(GUID));
}

HRESULT Message::GetGuid(const wchar_t* name, LONG index, GUID* out) {
    return GetFixed(name, kGuid, index, out);
}

HRESULT Message::SetString(const wchar_t* name, const wchar_t* value) {
    if (!value) return E_POINTER;
    size_t bytes = (wcslen(value) + 1) * 2;
    if (bytes > 0x7FFFFFFF) return E_INVALIDARG;
    return Add(name, kString, value, static_cast<uint32_t>(bytes));
}

HRESULT Message::GetString(const wchar_t* name, LONG index, BSTR* out) {
    if (!name || !out) return E_POINTER;
    *out = nullptr;
    if (!*name) return E_INVALIDARG;
    if (start_ == end_) return S_FALSE;
    uint32_t bytes = 0;
    const BYTE* value = Find(name, kString, index, &bytes);
    if (!value) return S_FALSE;
    *out = SysAllocStringLen(reinterpret_cast<const wchar_t*>(value), bytes / 2 - 1);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// ---- SyncMessage ----

SyncMessage::SyncMessage() : Message(kMessageSyncId), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

SyncMessage::~SyncMessage() {
    if (event_) CloseHandle(event_);
}

HRESULT SyncMessage::GetUnknown(const wchar_t*, LONG, IUnknown**) {
    if (event_) SetEvent(event_);
    return S_OK;
}

HRESULT SyncMessage::WaitSignal() {
    if (!event_) return E_FAIL;
    return WaitForSingleObject(event_, INFINITE) == WAIT_OBJECT_0 ? S_OK : E_FAIL;
}

// ---- MessageLooper ----

MessageLooper::MessageLooper() : status_(E_UNEXPECTED) {
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (wake_) thread_ = CreateThread(nullptr, 0, &MessageLooper::ThreadMain, this, 0, nullptr);
    EnterCriticalSection(&lock_);
    status_ = thread_ ? S_OK : E_FAIL;
    LeaveCriticalSection(&lock_);
}

MessageLooper::~MessageLooper() {
    Stop();
    if (wake_) CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

ULONG MessageLooper::Release() {
    LONG previous = InterlockedDecrement(&refCount_) + 1;
    if (previous != 1) return previous - 1;
    refCount_ = 1;
    Stop();
    DeletingDestructor(1);
    return 0;
}

void MessageLooper::Stop() {
    if (!thread_) return;
    Message* quit = NewObject<Message>(kMessageQuitId);
    EnterCriticalSection(&lock_);
    status_ = E_FAIL;
    bool queued = quit && SUCCEEDED(queue_.Append(quit));
    LeaveCriticalSection(&lock_);
    if (!queued) {
        // Without a quit message the thread cannot be told to end: it ends when its wake-up wait fails.
        CloseHandle(wake_);
        wake_ = nullptr;
    } else {
        SetEvent(wake_);
    }
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    if (quit) quit->Release();
}

HRESULT MessageLooper::Status() {
    EnterCriticalSection(&lock_);
    HRESULT hr = status_;
    LeaveCriticalSection(&lock_);
    return hr;
}

HRESULT MessageLooper::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMessenger || riid == IID_IUnknown) {
        *ppv = MessengerFace();
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT MessageLooper::Post(IMessage* message) {
    EnterCriticalSection(&lock_);
    HRESULT hr = status_;
    if (hr == S_OK) hr = OnPosting(message);
    if (hr == S_OK) hr = queue_.Append(message);
    if (hr == S_OK) {
        OnPosted(message);
        SetEvent(wake_);
    }
    LeaveCriticalSection(&lock_);
    return hr;
}

DWORD WINAPI MessageLooper::ThreadMain(void* self) {
    static_cast<MessageLooper*>(self)->Run();
    return 0;
}

void MessageLooper::Run() {
    for (;;) {
        if (WaitForSingleObject(wake_, INFINITE) != WAIT_OBJECT_0) return;
        for (;;) {
            EnterCriticalSection(&lock_);
            IMessage* message = queue_.GetAt(0);
            if (!message) {
                OnIdle();
                LeaveCriticalSection(&lock_);
                break;
            }
            message->AddRef();
            HRESULT dequeued = OnDequeue(message);
            queue_.RemoveAt(0);
            LeaveCriticalSection(&lock_);
            int32_t id = message->GetId();
            bool quit = id == kMessageQuitId;
            if (id == kMessageSyncId)
                message->GetUnknown(L"sync-object", 0, nullptr);
            else if (!quit && dequeued == S_OK)
                HandleMessage(message);
            message->Release();
            if (quit) return;
        }
    }
}

} // namespace Quenmark
