// The IUnknown of the file I/O manager's single-interface objects: an atomic count that starts at 1 and
// deletes the object through its virtual destructor when it reaches 0.
#pragma once

#include <windows.h>

#include <atomic>

template <class Interface, const IID& Iid>
class FioUnknown : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, Iid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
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

private:
    std::atomic<LONG> refs_{1};
};
