// Growable array lists with lifetime policies for their entries, and the COM enumerator pattern (IEnumPins,
// IEnumMediaTypes) over a locked, versioned item list. List storage comes from the process heap.
#pragma once
#include "media/qmmediatype.h"
#include "media/qmmixins.h"

#include <string.h>

namespace Quenmark_DirectShow {
// {56A86892-0AD4-11CE-B03A-0020AF0BA770}
inline constexpr GUID IID_IEnumPins = {
    0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// {89C31040-846B-11CE-97D3-00AA0055595A}
inline constexpr GUID IID_IEnumMediaTypes = {
    0x89C31040, 0x846B, 0x11CE, {0x97, 0xD3, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
} // namespace Quenmark_DirectShow

namespace Quenmark {

template <class E> class ListStorage : public Counting {
public:
    explicit ListStorage(LONG growthStep)
        : growth_(growthStep < 4 ? 4 : (growthStep > 65536 ? 65536 : growthStep)) {}
    ~ListStorage() override {
        if (items_) HeapFree(GetProcessHeap(), 0, items_);
        items_ = nullptr;
        capacity_ = 0;
    }
    ListStorage(const ListStorage&) = delete;
    ListStorage& operator=(const ListStorage&) = delete;

    HRESULT Reserve(LONG needed) {
        if (capacity_ >= needed) return S_OK;
        LONG capacity = growth_ * ((needed + growth_ - 1) / growth_);
        size_t bytes = static_cast<size_t>(capacity) * sizeof(E);
        void* grown =
            items_ ? HeapReAlloc(GetProcessHeap(), 0, items_, bytes) : HeapAlloc(GetProcessHeap(), 0, bytes);
        if (!grown) return E_OUTOFMEMORY;
        items_ = static_cast<E*>(grown);
        capacity_ = capacity;
        return S_OK;
    }

    HRESULT ClampRange(LONG start, LONG n, LONG* outCount, LONG* outEnd) const {
        LONG c = 0, e = -1;
        HRESULT hr;
        if (n <= 0) {
            hr = S_FALSE;
        } else if (start < 0 || start >= count) {
            hr = E_INVALIDARG;
        } else if (n > count - start) {
            c = count - start, e = count, hr = S_FALSE;
        } else {
            c = n, e = start + n, hr = S_OK;
        }
        if (outCount) *outCount = c;
        if (outEnd) *outEnd = e;
        return hr;
    }

    LONG Capacity() const { return capacity_; }
    LONG GrowthStep() const { return growth_; }

protected:
    E* items_ = nullptr;
    LONG capacity_ = 0;
    LONG growth_;
};

// Entries of type E whose lifetime the policy L manages (L::Take copies an entry in, L::Drop lets it go).
template <class E, class L> class LifetimeList : public ListStorage<E> {
public:
    explicit LifetimeList(LONG growthStep) : ListStorage<E>(growthStep) {}
    ~LifetimeList() override { RemoveRange(0, this->count); }

    HRESULT InsertEntry(const E& item, LONG index) {
        if (index < 0 || index > this->count) return E_INVALIDARG;
        if (this->count >= this->capacity_) {
            HRESULT hr = this->Reserve(this->count + 1);
            if (FAILED(hr)) return hr;
        }
        E taken;
        HRESULT hr = L::Take(taken, item);
        if (FAILED(hr)) return hr;
        memmove(static_cast<void*>(this->items_ + index + 1), this->items_ + index,
                static_cast<size_t>(this->count - index) * sizeof(E));
        memcpy(static_cast<void*>(this->items_ + index), &taken, sizeof(E));
        ++this->count;
        return S_OK;
    }

    HRESULT RemoveRange(LONG start, LONG n) {
        LONG removed = 0, end = -1;
        HRESULT hr = this->ClampRange(start, n, &removed, &end);
        if (removed == 0) return hr;
        for (LONG i = start; i < end; ++i) L::Drop(this->items_[i]);
        memmove(static_cast<void*>(this->items_ + start), this->items_ + end,
                static_cast<size_t>(this->count - end) * sizeof(E));
        this->count -= removed;
        return hr;
    }
    HRESULT RemoveAt(LONG index) { return RemoveRange(index, 1); }
    const E* EntryAddress(LONG index) const { return this->items_ + index; }
};

template <class T> struct ComPtrLifetime {
    static HRESULT Take(T*& slot, T* const& item) {
        slot = item;
        item->AddRef();
        return S_OK;
    }
    static void Drop(T*& slot) {
        slot->Release();
        slot = nullptr;
    }
};

// Pointers to objects owned elsewhere (a filter owns its pins).
template <class T> struct NoLifetime {
    static HRESULT Take(T*& slot, T* const& item) {
        slot = item;
        return S_OK;
    }
    static void Drop(T*&) {}
};

// A list of T pointers.
template <class T, class L> class LifetimePtrList : public LifetimeList<T*, L> {
public:
    explicit LifetimePtrList(LONG growthStep = 16) : LifetimeList<T*, L>(growthStep) {}
    T* GetAt(LONG index) const { return index < 0 || index >= this->count ? nullptr : this->items_[index]; }
    HRESULT Insert(T* item, LONG index) {
        if (!item) return E_POINTER;
        return this->InsertEntry(item, index);
    }
    HRESULT Append(T* item) { return Insert(item, this->count); }
    HRESULT InsertArray(LONG n, T* const* items) {
        HRESULT hr = this->Reserve(this->count + n);
        if (FAILED(hr)) return hr;
        LONG first = this->count;
        for (LONG i = 0; i < n; ++i) {
            hr = Append(items[i]);
            if (FAILED(hr)) {
                this->RemoveRange(first, this->count - first);
                return hr;
            }
        }
        return S_OK;
    }
    virtual bool IsSame(T* a, T* b) const { return a == b; }
};

template <class T> class ComPtrList : public LifetimePtrList<T, ComPtrLifetime<T>> {
public:
    ComPtrList() : LifetimePtrList<T, ComPtrLifetime<T>>(16) {}
};

// A list of records held by value.
template <class T, class L> class LifetimeArrayList : public LifetimeList<T, L> {
public:
    explicit LifetimeArrayList(LONG growthStep = 16) : LifetimeList<T, L>(growthStep) {}
    T* GetAt(LONG index) const { return index < 0 || index >= this->count ? nullptr : this->items_ + index; }
    HRESULT Insert(const T* item, LONG index) {
        if (!item) return E_POINTER;
        return this->InsertEntry(*item, index);
    }
    HRESULT Append(const T* item) { return Insert(item, this->count); }
    HRESULT InsertArray(LONG n, const T* items) {
        HRESULT hr = this->Reserve(this->count + n);
        if (FAILED(hr)) return hr;
        LONG first = this->count;
        for (LONG i = 0; i < n; ++i) {
            hr = Append(items + i);
            if (FAILED(hr)) {
                this->RemoveRange(first, this->count - first);
                return hr;
            }
        }
        return S_OK;
    }
};

} // namespace Quenmark

namespace Quenmark_DirectShow {

// Media types held by value: each entry owns a deep copy of its format block.
struct MediaTypeLifetime {
    static HRESULT Take(AM_MEDIA_TYPE& slot, const AM_MEDIA_TYPE& item) {
        return CopyMediaType(&slot, &item);
    }
    static void Drop(AM_MEDIA_TYPE& slot) { FreeMediaType(&slot); }
};

using MediaTypeList = Quenmark::LifetimeArrayList<AM_MEDIA_TYPE, MediaTypeLifetime>;

// Hands out a fresh task-memory copy of a media type; the receiver deletes it.
struct MediaTypeCopying {
    using Entry = AM_MEDIA_TYPE;
    using Out = AM_MEDIA_TYPE*;
    static HRESULT Copy(const AM_MEDIA_TYPE* entry, AM_MEDIA_TYPE** out) {
        return CreateMediaType(out, entry);
    }
    static void Undo(AM_MEDIA_TYPE*& out) {
        DeleteMediaType(out);
        out = nullptr;
    }
};

} // namespace Quenmark_DirectShow

namespace Quenmark {

// Hands out an item's interface I with one reference.
template <class T, class I> struct EnumComPtrCopy {
    using Entry = T*;
    using Out = I*;
    static HRESULT Copy(T* const* entry, I** out) {
        *out = static_cast<I*>(*entry);
        (*out)->AddRef();
        return S_OK;
    }
    static void Undo(I*& out) {
        out->Release();
        out = nullptr;
    }
};

// The items an enumerator reads: a list replaced as a whole under a lock, with a version that every change
// bumps.
template <class List, class Copy> class EnumSource {
public:
    explicit EnumSource(IUnknown* owner) : owner_(owner) { InitializeCriticalSection(&cs_); }
    ~EnumSource() {
        delete list_;
        DeleteCriticalSection(&cs_);
    }
    EnumSource(const EnumSource&) = delete;
    EnumSource& operator=(const EnumSource&) = delete;

    template <class Items> HRESULT SetItems(LONG n, Items items) {
        List* fresh = new (std::nothrow) List(16);
        if (!fresh) return E_OUTOFMEMORY;
        HRESULT hr = fresh->InsertArray(n, items);
        if (FAILED(hr)) {
            delete fresh;
            return hr;
        }
        Lock();
        delete list_;
        list_ = fresh;
        ++version_;
        Unlock();
        return S_OK;
    }
    template <class Item> HRESULT AddItem(Item item) {
        Lock();
        if (!list_) list_ = new (std::nothrow) List(16);
        HRESULT hr = list_ ? list_->Append(item) : E_OUTOFMEMORY;
        if (SUCCEEDED(hr)) ++version_;
        Unlock();
        return hr;
    }

    void Lock() { EnterCriticalSection(&cs_); }
    void Unlock() { LeaveCriticalSection(&cs_); }
    LONG Count() const { return list_ ? list_->count : 0; }
    LONG Version() const { return version_; }
    const typename Copy::Entry* ItemAt(LONG index) const {
        return list_ && index >= 0 && index < list_->count ? list_->EntryAddress(index) : nullptr;
    }
    void AddRefOwner() {
        if (owner_) owner_->AddRef();
    }
    void ReleaseOwner() {
        if (owner_) owner_->Release();
    }

private:
    CRITICAL_SECTION cs_;
    IUnknown* owner_;
    List* list_ = nullptr;
    LONG version_ = -1;
};

// A COM enumerator over an EnumSource; every live enumerator holds a reference on the source's owner.
template <class IEnumX, class Copy, class Source, const GUID* Iid>
class IEnumEx final : public Unknown, public IEnumX {
public:
    using Out = typename Copy::Out;

    explicit IEnumEx(Source* source) : source_(source) {
        source_->Lock();
        version_ = source_->Version();
        source_->Unlock();
        source_->AddRefOwner();
    }
    ~IEnumEx() { source_->ReleaseOwner(); }
    QM_DELETING_DESTRUCTOR(IEnumEx)

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        if (riid == *Iid) {
            *ppv = static_cast<IEnumX*>(this);
            AddRef();
            return S_OK;
        }
        return Unknown::QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Unknown::Release(); }

    STDMETHODIMP Next(ULONG n, Out* out, ULONG* fetched) override {
        if (!fetched && n != 1) return E_POINTER;
        if (!out) return E_POINTER;
        source_->Lock();
        if (version_ != source_->Version()) {
            source_->Unlock();
            return VFW_E_ENUM_OUT_OF_SYNC;
        }
        LONG left = source_->Count() - position_;
        ULONG take = left <= 0 ? 0 : (static_cast<ULONG>(left) < n ? static_cast<ULONG>(left) : n);
        for (ULONG i = 0; i < take; ++i) {
            HRESULT hr = Copy::Copy(source_->ItemAt(position_ + static_cast<LONG>(i)), &out[i]);
            if (FAILED(hr)) {
                for (ULONG k = 0; k < i; ++k) Copy::Undo(out[k]);
                source_->Unlock();
                if (fetched) *fetched = 0;
                return hr;
            }
        }
        for (ULONG i = take; i < n; ++i) out[i] = nullptr;
        position_ += static_cast<LONG>(take);
        source_->Unlock();
        if (fetched) *fetched = take;
        return take < n ? S_FALSE : S_OK;
    }
    STDMETHODIMP Skip(ULONG n) override {
        source_->Lock();
        if (version_ != source_->Version()) {
            source_->Unlock();
            return VFW_E_ENUM_OUT_OF_SYNC;
        }
        LONG left = source_->Count() - position_;
        ULONG d = left <= 0 ? 0 : (static_cast<ULONG>(left) < n ? static_cast<ULONG>(left) : n);
        position_ += static_cast<LONG>(d);
        source_->Unlock();
        return d < n ? S_FALSE : S_OK;
    }
    STDMETHODIMP Reset() override {
        source_->Lock();
        version_ = source_->Version();
        position_ = 0;
        source_->Unlock();
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumX** out) override {
        if (!out) return E_POINTER;
        IEnumEx* copy = NewObject<IEnumEx>(source_);
        *out = copy;
        return copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    Source* source_;
    LONG version_ = -1;
    LONG position_ = 0;
};

} // namespace Quenmark

namespace Quenmark_DirectShow {

// A pin's preferred media types and their enumerator.
using MediaTypeSource = Quenmark::EnumSource<MediaTypeList, MediaTypeCopying>;
using EnumMediaTypes =
    Quenmark::IEnumEx<IEnumMediaTypes, MediaTypeCopying, MediaTypeSource, &IID_IEnumMediaTypes>;

} // namespace Quenmark_DirectShow
