// Messages with named, typed values, and the looper: a worker thread that handles posted messages one by one
// in posting order.
#pragma once
#include "media/qmlists.h"

namespace Quenmark {

// {26C60985-7589-4096-B240-0A0B5C466D5D}
inline constexpr GUID IID_IMessage = {
    0x26C60985, 0x7589, 0x4096, {0xB2, 0x40, 0x0A, 0x0B, 0x5C, 0x46, 0x6D, 0x5D}};
// {45B6CEFB-7410-431A-8EA2-0CED2FE01D19}
inline constexpr GUID IID_IMessenger = {
    0x45B6CEFB, 0x7410, 0x431A, {0x8E, 0xA2, 0x0C, 0xED, 0x2F, 0xE0, 0x1D, 0x19}};

// Ids the looper keeps for itself: "_snk" and "_qwt" in memory order.
inline constexpr int32_t kMessageSyncId = 0x6B6E735F;
inline constexpr int32_t kMessageQuitId = 0x7477715F;

#define QM_MESSAGE_VALUE(Name, Type)                                                                         \
    virtual HRESULT STDMETHODCALLTYPE Set##Name(const wchar_t* name, Type value) = 0;                        \
    virtual HRESULT STDMETHODCALLTYPE Get##Name(const wchar_t* name, LONG index, Type* out) = 0;

struct IMessage : public IUnknown {
    virtual int32_t STDMETHODCALLTYPE GetId() = 0; // 3
    QM_MESSAGE_VALUE(Int8, int8_t)                 // 4, 5
    QM_MESSAGE_VALUE(UInt8, uint8_t)
    QM_MESSAGE_VALUE(Int16, int16_t)
    QM_MESSAGE_VALUE(UInt16, uint16_t)
    QM_MESSAGE_VALUE(Int32, int32_t) // 12, 13
    QM_MESSAGE_VALUE(UInt32, uint32_t)
    QM_MESSAGE_VALUE(Int64, int64_t)
    QM_MESSAGE_VALUE(UInt64, uint64_t)
    QM_MESSAGE_VALUE(Bool, BOOL) // 20, 21
    QM_MESSAGE_VALUE(Float, float)
    QM_MESSAGE_VALUE(Double, double)
    QM_MESSAGE_VALUE(Unknown, IUnknown*) // 26, 27
    virtual HRESULT STDMETHODCALLTYPE SetGuid(const wchar_t* name, const GUID* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGuid(const wchar_t* name, LONG index, GUID* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetString(const wchar_t* name, const wchar_t* value) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE GetString(const wchar_t* name, LONG index, BSTR* out) = 0;
};

struct IMessenger : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateMessage(int32_t id, IMessage** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Post(IMessage* message) = 0;
};

// The private heap of all message buffers; created before the first message that takes entries, destroyed
// when the last message goes.
HRESULT CreateMessageHeap();
LONG LiveMessageCount();
HRESULT CreateMessage(int32_t id, IMessage** out);
// Posts a sync message and waits until the looper has reached it, so that everything posted before is
// handled.
HRESULT SyncWithMessenger(IMessenger* messenger);

class Message : public FTMUnknown, public IMessage {
public:
    explicit Message(int32_t id);
    ~Message();
    QM_DELETING_DESTRUCTOR(Message)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    STDMETHODIMP_(int32_t) GetId() override { return id_; }
#define QM_MESSAGE_VALUE_IMPL(Name, Type)                                                                    \
    STDMETHODIMP Set##Name(const wchar_t* name, Type value) override;                                        \
    STDMETHODIMP Get##Name(const wchar_t* name, LONG index, Type* out) override;
    QM_MESSAGE_VALUE_IMPL(Int8, int8_t)
    QM_MESSAGE_VALUE_IMPL(UInt8, uint8_t)
    QM_MESSAGE_VALUE_IMPL(Int16, int16_t)
    QM_MESSAGE_VALUE_IMPL(UInt16, uint16_t)
    QM_MESSAGE_VALUE_IMPL(Int32, int32_t)
    QM_MESSAGE_VALUE_IMPL(UInt32, uint32_t)
    QM_MESSAGE_VALUE_IMPL(Int64, int64_t)
    QM_MESSAGE_VALUE_IMPL(UInt64, uint64_t)
    QM_MESSAGE_VALUE_IMPL(Bool, BOOL)
    QM_MESSAGE_VALUE_IMPL(Float, float)
    QM_MESSAGE_VALUE_IMPL(Double, double)
    QM_MESSAGE_VALUE_IMPL(Unknown, IUnknown*)
#undef QM_MESSAGE_VALUE_IMPL
    STDMETHODIMP SetGuid(const wchar_t* name, const GUID* value) override;
    STDMETHODIMP GetGuid(const wchar_t* name, LONG index, GUID* out) override;
    STDMETHODIMP SetString(const wchar_t* name, const wchar_t* value) override;
    STDMETHODIMP GetString(const wchar_t* name, LONG index, BSTR* out) override;

    size_t BufferCapacity() const {
        return capacity_;
    }

protected:
    HRESULT Add(const wchar_t* name, uint32_t type, const void* data, uint32_t bytes);
    // The value bytes of the index-th entry of a type whose name matches; null when there is none.
    const BYTE* Find(const wchar_t* name, uint32_t type, LONG index, uint32_t* bytes);
    template <class T> HRESULT GetFixed(const wchar_t* name, uint32_t type, LONG index, T* out);

    int32_t id_;
    BYTE* start_ = nullptr;
    BYTE* end_ = nullptr;
    size_t capacity_ = 0;
};

class SyncMessage final : public Message {
public:
    SyncMessage();
    ~SyncMessage();
    QM_DELETING_DESTRUCTOR(SyncMessage)
    // The looper's signal: set the event, whatever the arguments.
    STDMETHODIMP GetUnknown(const wchar_t*, LONG, IUnknown**) override;
    HRESULT WaitSignal();

private:
    HANDLE event_;
};

class MessageLooper : public Unknown, public IMessenger {
public:
    MessageLooper();
    ~MessageLooper();

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    // Stops the thread while the derived looper still exists, then destroys it.
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP CreateMessage(int32_t id, IMessage** out) override {
        return ::Quenmark::CreateMessage(id, out);
    }
    STDMETHODIMP Post(IMessage* message) override;

    virtual HRESULT OnPosting(IMessage*) { return S_OK; }
    virtual void OnPosted(IMessage*) {}
    virtual HRESULT OnIdle() { return S_OK; }
    virtual HRESULT OnDequeue(IMessage*) { return S_OK; }
    virtual HRESULT HandleMessage(IMessage*) { return S_OK; }

    HRESULT Status();
    IMessenger* MessengerFace() { return static_cast<IMessenger*>(this); }

protected:
    // Queues the quit message and waits for the thread; messages posted before are all handled.
    void Stop();

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Run();

    HRESULT status_;
    HANDLE thread_ = nullptr;
    HANDLE wake_ = nullptr;
    ComPtrList<IMessage> queue_;
    CRITICAL_SECTION lock_;
};

} // namespace Quenmark
