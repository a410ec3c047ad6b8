// CHvRefBase: the framework's reference-counted base, and CHvConstPtr / CHvPtr, the holders of one such
// object. Objects are allocated zero-filled from the global heap and start with a count of 0: the first
// holder (or the creator's AddRef) takes the first reference, and the release that takes the count to 0 or
// below deletes the object through its virtual destructor. Counts change with interlocked operations, so
// holders on different threads may share an object.
#pragma once

#include "hvcore/hvmem.h"

#include <cstddef>
#include <new>

class CHvRefBase {
public:
    CHvRefBase() = default;
    virtual ~CHvRefBase() = default;
    CHvRefBase(const CHvRefBase&) = delete;
    CHvRefBase& operator=(const CHvRefBase&) = delete;

    long AddRef() const { return InterlockedIncrement(&m_cRef); }
    // The new count; the object is gone when it is 0 or below.
    long Release() const {
        const long n = InterlockedDecrement(&m_cRef);
        if (n <= 0) delete this;
        return n;
    }
    long GetRefCount() const { return m_cRef; }

    static void* operator new(size_t bytes) {
        void* p = HvMem_AllocZ(bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return HvMem_AllocZ(bytes); }
    static void operator delete(void* p) { HvMem_Free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { HvMem_Free(p); }

private:
    mutable volatile long m_cRef = 0;
};

// Holds one reference of a T (a CHvRefBase) and hands it out read-only.
template <class T> class CHvConstPtr {
public:
    CHvConstPtr() = default;
    CHvConstPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    CHvConstPtr(const CHvConstPtr& other) : CHvConstPtr(other.m_p) {}
    virtual ~CHvConstPtr() { Reset(); }

    // Takes a reference of the new object before it drops the old one, so assigning the held object (or one
    // that only the old one keeps alive) is safe.
    CHvConstPtr& operator=(T* p) {
        if (p == m_p) return *this;
        if (p) p->AddRef();
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
        return *this;
    }
    CHvConstPtr& operator=(const CHvConstPtr& other) { return *this = other.m_p; }

    // Takes the pointer out first, then drops the reference.
    void Reset() {
        T* old = m_p;
        m_p = nullptr;
        if (old) old->Release();
    }

    const T* Get() const { return m_p; }
    const T* operator->() const { return m_p; }
    const T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool IsNull() const { return m_p == nullptr; }

protected:
    T* m_p = nullptr;
};

// The same holder with write access to the object.
template <class T> class CHvPtr : public CHvConstPtr<T> {
public:
    CHvPtr() = default;
    CHvPtr(T* p) : CHvConstPtr<T>(p) {}
    CHvPtr(const CHvPtr& other) : CHvConstPtr<T>(other) {}
    CHvPtr& operator=(T* p) {
        CHvConstPtr<T>::operator=(p);
        return *this;
    }
    CHvPtr& operator=(const CHvPtr& other) { return *this = other.m_p; }

    T* Get() const { return this->m_p; }
    T* operator->() const { return this->m_p; }
    T& operator*() const { return *this->m_p; }
};
