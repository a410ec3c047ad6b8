// The IUnknown of the file I/O manager's objects: an atomic count that starts at 1 and deletes the object
// through its virtual destructor when it reaches 0. IUnknown, Iid and the further identities in More are
// answered with the primary interface; an object with a second interface answers it from QuerySecondary.
#pragma once

#include <windows.h>

#include <atomic>

template <class Interface, const IID& Iid, const IID&... More> class FioUnknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        void* found = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Iid) || (IsEqualIID(iid, More) || ...))
            found = static_cast<Interface*>(this);
        else
            found = QuerySecondary(iid);
        *out = found;
        if (!found) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG n = --refs_;
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

protected:
    FioUnknown() = default;
    virtual ~FioUnknown() = default;
    // A further interface of the object for an identity the primary one does not answer, or null.
    virtual void* QuerySecondary(REFIID) { return nullptr; }

private:
    std::atomic<LONG> refs_{1};
};
