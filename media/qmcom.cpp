#include "media/qmcom.h"

namespace Quenmark {

namespace {
volatile LONG g_liveObjects = 0;
volatile LONG g_serverLocks = 0;
} // namespace

void* AllocObjectBlock(size_t bytes) {
    HGLOBAL handle = GlobalAlloc(GHND, bytes ? bytes : 1);
    if (!handle) return nullptr;
    void* block = GlobalLock(handle);
    if (!block) GlobalFree(handle);
    return block;
}

void FreeObjectBlock(void* block) {
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle) return;
    GlobalUnlock(handle);
    GlobalFree(handle);
}

LONG LiveObjectCount() {
    return g_liveObjects;
}
LONG ServerLockCount() {
    return g_serverLocks;
}

Unknown::Unknown() : refCount_(1) {
    InterlockedIncrement(&g_liveObjects);
}

Unknown::~Unknown() {
    InterlockedDecrement(&g_liveObjects);
}

HRESULT Unknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Unknown::AddRef() {
    return InterlockedIncrement(&refCount_);
}

ULONG Unknown::Release() {
    LONG previous = InterlockedDecrement(&refCount_) + 1;
    if (previous == 1) {
        // Back to 1 so that AddRef/Release pairs made while destroying cannot start a second destruction.
        refCount_ = 1;
        DeletingDestructor(1);
        return 0;
    }
    return previous - 1;
}

HRESULT FTMUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMarshal) {
        *ppv = static_cast<IMarshal*>(this);
    } else if (riid == IID_IUnknown) {
        *ppv = static_cast<Unknown*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT FTMUnknown::GetUnmarshalClass(REFIID, void*, DWORD destContext, void*, DWORD, CLSID* cid) {
    if (!cid) return E_POINTER;
    if (destContext != MSHCTX_INPROC) return S_FALSE;
    *cid = CLSID_InProcFreeMarshaler;
    return S_OK;
}

HRESULT MixInFTMUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IMarshal) {
        *ppv = static_cast<IMarshal*>(this);
        outer_->AddRef();
        return S_OK;
    }
    return outer_->QueryInterface(riid, ppv);
}

UnknownEx::UnknownEx(IUnknown* outer)
    : innerFace_(static_cast<IInnerUnknown*>(this)), controlling_(outer ? outer : &innerFace_) {}

HRESULT UnknownEx::InnerQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
        *ppv = InnerFace();
        InnerAddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT ClassFactory::InnerQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        static_cast<IClassFactory*>(this)->AddRef();
        return S_OK;
    }
    return UnknownEx::InnerQueryInterface(riid, ppv);
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) {
    return creator_(outer, riid, ppv);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
    if (lock)
        InterlockedIncrement(&g_serverLocks);
    else
        InterlockedDecrement(&g_serverLocks);
    return S_OK;
}

HRESULT CanUnloadNow() {
    return g_liveObjects + g_serverLocks == 0 ? S_OK : S_FALSE;
}

bool IsSameObject(IUnknown* a, IUnknown* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    IUnknown *ua = nullptr, *ub = nullptr;
    bool same = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua))) &&
                SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub))) && ua == ub;
    if (ua) ua->Release();
    if (ub) ub->Release();
    return same;
}

int32_t CompareObjects(IUnknown* a, IUnknown* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    ObjectOrderHolder orderA, orderB;
    orderA.From(a);
    if (orderA) return orderA->CompareTo(b);
    orderB.From(b);
    // b against a, turned round so that the order of a pair does not depend on which side asks.
    if (orderB) {
        int32_t r = orderB->CompareTo(a);
        return r > 0 ? -1 : (r < 0 ? 1 : 0);
    }
    ComHolder<IUnknown> ua, ub;
    IUnknown* ia =
        SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ua.Out()))) ? ua.Get() : a;
    IUnknown* ib =
        SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ub.Out()))) ? ub.Get() : b;
    if (ia == ib) return 0;
    return reinterpret_cast<uintptr_t>(ia) < reinterpret_cast<uintptr_t>(ib) ? -1 : 1;
}

bool IsMediaTypeFormat(const AM_MEDIA_TYPE* type, const GUID* format) {
    return type && format && type->formattype == *format;
}

} // namespace Quenmark
