// Intrusive lists and the object pools that recycle the library's objects instead of freeing them.
#pragma once
#include "media/qmmixins.h"

namespace Quenmark {

template <class T> class Link {
public:
    Link() = default;
    explicit Link(T* object) : object(object) {}
    virtual ~Link() = default;
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    T* object = nullptr;
    Link* list = nullptr; // the sentinel of the list that holds this link; null while unlinked
    Link* prev = nullptr;
    Link* next = nullptr;
};

template <class L> class Linking {
protected:
    Linking() { sentinel_.prev = sentinel_.next = &sentinel_; }
    L sentinel_;
};

// A circular doubly linked list through its sentinel; the count is the shared Counting part.
template <class T> class LinkedList : public virtual Counting, public Linking<Link<T>> {
    using Linking<Link<T>>::sentinel_;

public:
    Link<T>* First() { return sentinel_.next == &sentinel_ ? nullptr : sentinel_.next; }
    Link<T>* Next(Link<T>* link) { return link->next == &sentinel_ ? nullptr : link->next; }
    bool Holds(const Link<T>* link) const { return link && link->list == &sentinel_; }
    bool IsEmpty() const { return count == 0; }

    void PushFront(Link<T>* link) { InsertAfter(&sentinel_, link); }
    void PushBack(Link<T>* link) { InsertAfter(sentinel_.prev, link); }
    T* PopFront() {
        Link<T>* first = First();
        return first ? Remove(first)->object : nullptr;
    }
    Link<T>* Remove(Link<T>* link) {
        if (!Holds(link)) return nullptr;
        link->prev->next = link->next;
        link->next->prev = link->prev;
        link->list = link->prev = link->next = nullptr;
        --count;
        return link;
    }

private:
    void InsertAfter(Link<T>* where, Link<T>* link) {
        link->list = &sentinel_;
        link->prev = where;
        link->next = where->next;
        where->next->prev = link;
        where->next = link;
        ++count;
    }
};

// Keeps objects in use and up to maxFree idle ones. Every object in use holds a reference on the owner.
// T provides DeletingDestructor and QueryInterface.
template <class T> class ObjectPool : public NullLocking {
public:
    ObjectPool(IUnknown* owner, LONG maxFree) : owner_(owner), maxFree_(maxFree) {}
    virtual ~ObjectPool() {
        while (T* object = free_.PopFront()) object->DeletingDestructor(1);
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    virtual T* Acquire() {
        T* object = nullptr;
        this->Lock();
        if (free_.count >= 1) {
            Link<T>* link = free_.First();
            free_.Remove(link);
            object = link->object;
            inUse_.PushFront(link);
            if (owner_) owner_->AddRef();
        }
        this->Unlock();
        return object;
    }

    virtual void Recycle(Link<T>* link) {
        this->Lock();
        if (!inUse_.Holds(link)) {
            this->Unlock();
            return;
        }
        inUse_.Remove(link);
        if (free_.count < maxFree_)
            free_.PushFront(link);
        else
            link->object->DeletingDestructor(1);
        this->Unlock();
        if (owner_) owner_->Release();
    }

    virtual void Track(Link<T>* link) {
        this->Lock();
        inUse_.PushFront(link);
        if (owner_) owner_->AddRef();
        this->Unlock();
    }

    virtual HRESULT FindInUse(IUnknown* object, T** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!object) return E_POINTER;
        IUnknown* wanted = nullptr;
        HRESULT hr = object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&wanted));
        if (FAILED(hr)) return hr;
        this->Lock();
        LONG left = inUse_.count;
        for (Link<T>* link = inUse_.First(); link && left > 0; link = inUse_.Next(link), --left) {
            IUnknown* identity = nullptr;
            if (FAILED(link->object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
                continue;
            if (identity == wanted) {
                *out = link->object; // the reference of that QueryInterface becomes the caller's
                break;
            }
            identity->Release();
        }
        this->Unlock();
        wanted->Release();
        return *out ? S_OK : S_FALSE;
    }

    virtual HRESULT Purge() {
        this->Lock();
        while (T* object = free_.PopFront()) object->DeletingDestructor(1);
        this->Unlock();
        return S_OK;
    }

    LONG FreeCount() const { return free_.count; }
    LONG InUseCount() const { return inUse_.count; }
    LONG MaxFree() const { return maxFree_; }
    IUnknown* Owner() const { return owner_; }

protected:
    IUnknown* owner_;
    LONG maxFree_;
    LinkedList<T> free_;
    LinkedList<T> inUse_;
};

template <class T> class InnerLockingObjectPool : public ObjectPool<T> {
public:
    InnerLockingObjectPool(IUnknown* owner, Locking* outerLock, LONG maxFree)
        : ObjectPool<T>(owner, maxFree), outerLock_(outerLock) {}
    void Lock() override { outerLock_->Lock(); }
    void Unlock() override { outerLock_->Unlock(); }

private:
    Locking* outerLock_;
};

// A COM object that returns to its pool when its last reference goes (count back at 1, OnRecycle run first).
template <class Base> class PoolableObject : public Unknown {
public:
    explicit PoolableObject(ObjectPool<Base>* pool) : link_(static_cast<Base*>(this)), pool_(pool) {
        if (pool_) pool_->Track(&link_);
    }

    STDMETHODIMP_(ULONG) Release() override {
        LONG previous = InterlockedDecrement(&refCount_) + 1;
        if (previous != 1) return previous - 1;
        refCount_ = 1;
        OnRecycle();
        if (pool_)
            pool_->Recycle(&link_);
        else
            DeletingDestructor(1);
        return 0;
    }
    virtual void OnRecycle() {}

    ObjectPool<Base>* Pool() const { return pool_; }
    Link<Base>* PoolLink() { return &link_; }

protected:
    Link<Base> link_;
    ObjectPool<Base>* pool_;
};

} // namespace Quenmark
