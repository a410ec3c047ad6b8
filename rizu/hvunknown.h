// CHvUnknown: the framework's IUnknown implementation over one COM interface. The reference count starts at 0
// and changes with interlocked operations; QueryInterface answers IUnknown and the interface; the object is
// deleted through FinalRelease when the count reaches 0. Objects live in zero-filled blocks of the shared
// process heap. The interface needs a uuid declaration (__CRT_UUID_DECL) for __uuidof.
#pragma once

#include "hvcore/hvmem.h"

#include <new>
#include <objbase.h>

template <class I> class CHvUnknown : public I {
public:
    static void* operator new(size_t bytes) {
        void* block = HvMem_AllocZ(bytes);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return HvMem_AllocZ(bytes); }
    static void operator delete(void* block) { HvMem_Free(block); }

    CHvUnknown() = default;
    CHvUnknown(const CHvUnknown&) = delete;
    CHvUnknown& operator=(const CHvUnknown&) = delete;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(I))) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_cRef)); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG count = InterlockedDecrement(&m_cRef);
        if (count == 0) FinalRelease();
        return static_cast<ULONG>(count);
    }

    virtual ~CHvUnknown() = default;
    // The last release: deletes the object.
    virtual void FinalRelease() { delete this; }

protected:
    volatile LONG m_cRef = 0;
};
