// CHvRefBase: the framework's reference-counted base; CHvConstPtr and CHvPtr hold such objects. The count
// starts at 0: whoever creates an object adds the first reference. Objects live in zero-filled blocks of the
// process heap, so any module may release the last reference.
#pragma once

#include "hvcore/hvmem.h"

#include <new>

class CHvRefBase {
public:
    CHvRefBase() : m_nRefs(0) {}
    virtual ~CHvRefBase() = default;
    CHvRefBase(const CHvRefBase&) = delete;
    CHvRefBase& operator=(const CHvRefBase&) = delete;

    long AddRef() { return InterlockedIncrement(&m_nRefs); }
    // Deletes the object when the count falls to 0 or below; returns the new count.
    long Release() {
        long n = InterlockedDecrement(&m_nRefs);
        if (n <= 0) {
            delete this;
            return 0;
        }
        return n;
    }
    long GetRefCount() const {
        return InterlockedCompareExchange(const_cast<volatile LONG*>(&m_nRefs), 0, 0);
    }

    static void* operator new(size_t bytes) {
        void* block = HvMem_AllocZ(bytes);
        if (!block) throw std::bad_alloc();
        return block;
    }
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return HvMem_AllocZ(bytes); }
    static void operator delete(void* block) { HvMem_Free(block); }

private:
    LONG m_nRefs;
};

// Holds a reference to a T (a CHvRefBase). Setting a new object adds its reference before the old one is
// released; resetting clears the pointer before releasing, so a destructor that reaches back sees it empty.
template <class T> class CHvConstPtr {
public:
    CHvConstPtr() : m_p(nullptr) {}
    explicit CHvConstPtr(const T* p) : m_p(const_cast<T*>(p)) {
        if (m_p) m_p->AddRef();
    }
    CHvConstPtr(const CHvConstPtr& other) : CHvConstPtr(other.m_p) {}
    virtual ~CHvConstPtr() { Reset(); }
    CHvConstPtr& operator=(const CHvConstPtr& other) {
        Set(other.m_p);
        return *this;
    }

    void Set(const T* p) {
        T* next = const_cast<T*>(p);
        if (next) next->AddRef();
        T* old = m_p;
        m_p = next;
        if (old) old->Release();
    }
    void Reset() {
        T* old = m_p;
        if (old) {
            m_p = nullptr;
            old->Release();
        }
    }
    const T* Get() const { return m_p; }
    const T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

protected:
    T* m_p;
};

template <class T> class CHvPtr : public CHvConstPtr<T> {
public:
    CHvPtr() = default;
    explicit CHvPtr(T* p) : CHvConstPtr<T>(p) {}
    CHvPtr(const CHvPtr& other) : CHvConstPtr<T>(other.m_p) {}
    ~CHvPtr() override { this->Reset(); }
    CHvPtr& operator=(const CHvPtr& other) {
        this->Set(other.m_p);
        return *this;
    }
    CHvPtr& operator=(T* p) {
        this->Set(p);
        return *this;
    }

    T* Get() const { return this->m_p; }
    T* operator->() const { return this->m_p; }
};
