// Media-library COM objects: the reference-counted base classes, free-threaded marshalling, aggregation, the
// class factory, locking mix-ins and object-identity helpers.
//
// Objects live in zero-filled global-heap blocks (NewObject) and start with a reference count of 1 that
// belongs to their creator. A leaf class names its deleting destructor with QM_DELETING_DESTRUCTOR.
#pragma once
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
#include <objidl.h>
#include <strmif.h>
#include <stdint.h>

#include <new>
#include <utility>

namespace Quenmark {

// {7990A102-1AD2-4B08-B60F-CE9BECD2C835}
inline constexpr GUID IID_IObjectOrder = {
    0x7990A102, 0x1AD2, 0x4B08, {0xB6, 0x0F, 0xCE, 0x9B, 0xEC, 0xD2, 0xC8, 0x35}};
// {0000033A-0000-0000-C000-000000000046}
inline constexpr GUID CLSID_InProcFreeMarshaler = {0x0000033A, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

void* AllocObjectBlock(size_t bytes);
void FreeObjectBlock(void* block);

// Places a T in a new zero-filled block; null when memory runs out.
template <class T, class... Args> T* NewObject(Args&&... args) {
    void* block = AllocObjectBlock(sizeof(T));
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Live objects of the library and LockServer locks: together they gate CanUnloadNow.
LONG LiveObjectCount();
LONG ServerLockCount();

class Unknown : public IUnknown {
public:
    Unknown();
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // Runs the destructor chain; flag bit 0 frees the block as well.
    virtual void DeletingDestructor(unsigned flags) = 0;
    virtual HRESULT InitObject() { return S_OK; }

    LONG CurrentRefCount() const { return refCount_; }

protected:
    ~Unknown();
    volatile LONG refCount_;
};

#define QM_DELETING_DESTRUCTOR(T)                                                                            \
    void DeletingDestructor(unsigned flags) override {                                                       \
        this->~T();                                                                                          \
        if (flags & 1) ::Quenmark::FreeObjectBlock(this);                                                    \
    }

// An object that answers IMarshal with the in-process free marshaler, so it may be used from any apartment.
class FTMUnknown : public Unknown, public IMarshal {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    STDMETHODIMP GetUnmarshalClass(REFIID riid, void* pv, DWORD destContext, void* pvDestContext, DWORD flags,
                                   CLSID* cid) override;
    STDMETHODIMP GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP MarshalInterface(IStream*, REFIID, void*, DWORD, void*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnmarshalInterface(IStream*, REFIID, void**) override { return E_NOTIMPL; }
    STDMETHODIMP ReleaseMarshalData(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP DisconnectObject(DWORD) override { return E_NOTIMPL; }
};

// Gives an object that has its own IUnknown an IMarshal face; identity and counting stay the outer object's.
class MixInFTMUnknown : public FTMUnknown {
public:
    explicit MixInFTMUnknown(IUnknown* outer) : outer_(outer) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }
    // Lives inside its outer object and dies with it; its own count is never used.
    void DeletingDestructor(unsigned) override {}

protected:
    IUnknown* outer_;
};

// The non-delegating unknown of an aggregatable object.
struct IInnerUnknown {
    virtual HRESULT STDMETHODCALLTYPE InnerQueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE InnerAddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE InnerRelease() = 0;
};

class UnknownEx : public Unknown, public IInnerUnknown {
public:
    explicit UnknownEx(IUnknown* outer);
    HRESULT STDMETHODCALLTYPE InnerQueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE InnerAddRef() override { return Unknown::AddRef(); }
    ULONG STDMETHODCALLTYPE InnerRelease() override { return Unknown::Release(); }

    IUnknown* ControllingUnknown() const { return controlling_; }
    // The non-delegating unknown as a COM pointer: the identity of an object that is not aggregated.
    IUnknown* InnerFace() { return &innerFace_; }

protected:
    class InnerFaceImpl final : public IUnknown {
    public:
        explicit InnerFaceImpl(IInnerUnknown* owner) : owner_(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
            return owner_->InnerQueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return owner_->InnerAddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return owner_->InnerRelease(); }

    private:
        IInnerUnknown* owner_;
    };

    InnerFaceImpl innerFace_;
    IUnknown* controlling_;
};

using CreatorFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

class ClassFactory : public UnknownEx, public IClassFactory {
public:
    ClassFactory(IUnknown* outer, CreatorFunction creator) : UnknownEx(outer), creator_(creator) {}
    QM_DELETING_DESTRUCTOR(ClassFactory)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return controlling_->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return controlling_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return controlling_->Release(); }
    HRESULT STDMETHODCALLTYPE InnerQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL lock) override;

private:
    CreatorFunction creator_;
};

class Locking {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

class NullLocking : public Locking {
public:
    void Lock() override {}
    void Unlock() override {}
};

class CSLockingBase {
public:
    CSLockingBase() { InitializeCriticalSection(&cs_); }
    virtual ~CSLockingBase() { DeleteCriticalSection(&cs_); }
    CSLockingBase(const CSLockingBase&) = delete;
    CSLockingBase& operator=(const CSLockingBase&) = delete;

protected:
    CRITICAL_SECTION cs_;
};

struct IObjectOrder : public IUnknown {
    virtual int32_t STDMETHODCALLTYPE CompareTo(IUnknown* other) = 0;
};

HRESULT CanUnloadNow();
HRESULT RegisterInprocServer(HINSTANCE instance, REFCLSID clsid, const wchar_t* description);
HRESULT UnregisterServer(REFCLSID clsid);
HRESULT DeleteRegistryKeyTree(HKEY parent, const wchar_t* name);
bool IsSameObject(IUnknown* a, IUnknown* b);
int32_t CompareObjects(IUnknown* a, IUnknown* b);
bool IsMediaTypeFormat(const AM_MEDIA_TYPE* type, const GUID* format);

// Holds one counted interface pointer.
template <class T> class ComHolder {
public:
    ComHolder() = default;
    ComHolder(const ComHolder&) = delete;
    ComHolder& operator=(const ComHolder&) = delete;
    ~ComHolder() { ReleaseAndClear(); }
    void ReleaseAndClear() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T* Get() const { return p_; }
    T** Out() {
        ReleaseAndClear();
        return &p_;
    }
    T* Detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

// Fills itself with the IObjectOrder of any object (null when the object has none).
class ObjectOrderHolder : public ComHolder<IObjectOrder> {
public:
    void From(IUnknown* object) {
        IObjectOrder** out = Out();
        if (object) object->QueryInterface(IID_IObjectOrder, reinterpret_cast<void**>(out));
    }
};

} // namespace Quenmark
