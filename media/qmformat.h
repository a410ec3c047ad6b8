// The format-object framework: pooled, copyable descriptions with a read-only and a writable class, the
// interfaces common to all of them, and the factory with its two pools.
#pragma once
#include "media/qmpool.h"

namespace Quenmark {

// {6EB5F07F-E635-499E-9128-DA2DE7BF3F8C}
inline constexpr GUID IID_ICopying = {
    0x6EB5F07F, 0xE635, 0x499E, {0x91, 0x28, 0xDA, 0x2D, 0xE7, 0xBF, 0x3F, 0x8C}};
// {25CC9E86-67D3-4E47-BB11-EBA437A1FD8D}
inline constexpr GUID IID_IFormatInfo = {
    0x25CC9E86, 0x67D3, 0x4E47, {0xBB, 0x11, 0xEB, 0xA4, 0x37, 0xA1, 0xFD, 0x8D}};
// {C6C738E0-9FFD-477D-A280-C3F3BE0ACA5E}
inline constexpr GUID IID_IMediaTypeToFormatInfo = {
    0xC6C738E0, 0x9FFD, 0x477D, {0xA2, 0x80, 0xC3, 0xF3, 0xBE, 0x0A, 0xCA, 0x5E}};

struct ICopying : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CopyReadOnly(REFIID riid, void** ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyEditable(REFIID riid, void** ppv) = 0;
};

struct IFormatInfo : public ICopying {
    virtual HRESULT STDMETHODCALLTYPE GetInfoType(GUID* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFormatType(GUID* out) = 0;
    virtual int32_t STDMETHODCALLTYPE GetSubtype() = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEqual(IFormatInfo* other) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsEqualFormat(IFormatInfo* other) = 0;
};

struct IMediaTypeToFormatInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CanConvert(const AM_MEDIA_TYPE* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE Convert(const AM_MEDIA_TYPE* type, IFormatInfo** out) = 0;
};

// Both pools of a factory, locked through its Locking face. Counting and locking belong to the object that
// embeds the factory (SetOuter) or to a class derived from it; a factory used on its own is not locked.
template <class Base> class CopyingPool : public IUnknown, public Locking {
public:
    CopyingPool(LONG maxReadOnly, LONG maxEditable)
        : readOnly_(static_cast<IUnknown*>(this), static_cast<Locking*>(this), maxReadOnly),
          editable_(static_cast<IUnknown*>(this), static_cast<Locking*>(this), maxEditable) {}
    virtual ~CopyingPool() = default;
    CopyingPool(const CopyingPool&) = delete;
    CopyingPool& operator=(const CopyingPool&) = delete;

    STDMETHODIMP_(ULONG) AddRef() override { return outer_ ? outer_->AddRef() : 1; }
    STDMETHODIMP_(ULONG) Release() override { return outer_ ? outer_->Release() : 1; }
    void Lock() override {
        if (outerLock_) outerLock_->Lock();
    }
    void Unlock() override {
        if (outerLock_) outerLock_->Unlock();
    }
    void SetOuter(IUnknown* outer, Locking* lock) {
        outer_ = outer;
        outerLock_ = lock;
    }

    ObjectPool<Base>& ReadOnlyPool() { return readOnly_; }
    ObjectPool<Base>& EditablePool() { return editable_; }

protected:
    IUnknown* outer_ = nullptr;
    Locking* outerLock_ = nullptr;
    InnerLockingObjectPool<Base> readOnly_;
    InnerLockingObjectPool<Base> editable_;
};

// A pooled description with its interface faces and the factory that made it.
template <class Base, class Interfaces> class Copying : public PoolableObject<Base>, public Interfaces {
public:
    Copying(CopyingPool<Base>* owner, ObjectPool<Base>* pool) : PoolableObject<Base>(pool), owner_(owner) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override = 0;
    STDMETHODIMP_(ULONG) AddRef() override { return PoolableObject<Base>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return PoolableObject<Base>::Release(); }

    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return MakeCopy(true, riid, ppv); }
    STDMETHODIMP CopyEditable(REFIID riid, void** ppv) override { return MakeCopy(false, riid, ppv); }

    virtual void CopyTo(Base* target) = 0;
    virtual Base* CloneReadOnly() = 0;
    virtual Base* CloneEditable() = 0;

    CopyingPool<Base>* Owner() const { return owner_; }

protected:
    ObjectPool<Base>* OwnerPool(bool readOnly) const {
        return owner_ ? (readOnly ? &owner_->ReadOnlyPool() : &owner_->EditablePool()) : nullptr;
    }

    HRESULT MakeCopy(bool readOnly, REFIID riid, void** ppv) {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        Base* copy = owner_ ? OwnerPool(readOnly)->Acquire() : nullptr;
        if (copy) {
            CopyTo(copy);
        } else {
            copy = readOnly ? CloneReadOnly() : CloneEditable();
            if (!copy) return E_OUTOFMEMORY;
        }
        HRESULT hr = copy->QueryInterface(riid, ppv);
        copy->Release();
        if (FAILED(hr)) *ppv = nullptr;
        return hr;
    }

    CopyingPool<Base>* owner_;
};

struct FormatHeader {
    GUID infoType;
    GUID formatType;
    int32_t subtype;
};

// The format header (info type, format type, subtype) and the operations every format description shares.
template <class Base, class Interfaces, class I> class FormatInfo : public Copying<Base, Interfaces> {
public:
    FormatInfo(const FormatHeader& defaults, CopyingPool<Base>* owner, ObjectPool<Base>* pool)
        : Copying<Base, Interfaces>(owner, pool), header_(defaults) {}

    STDMETHODIMP GetInfoType(GUID* out) override {
        if (!out) return E_POINTER;
        *out = header_.infoType;
        return S_OK;
    }
    STDMETHODIMP GetFormatType(GUID* out) override {
        if (!out) return E_POINTER;
        *out = header_.formatType;
        return S_OK;
    }
    STDMETHODIMP_(int32_t) GetSubtype() override { return header_.subtype; }

    STDMETHODIMP IsEqual(IFormatInfo* other) override {
        if (!other) return E_POINTER;
        GUID info{}, format{};
        if (FAILED(other->GetInfoType(&info)) || info != header_.infoType) return S_FALSE;
        if (FAILED(other->GetFormatType(&format)) || format != header_.formatType) return S_FALSE;
        if (other->GetSubtype() != header_.subtype) return S_FALSE;
        I* same = nullptr;
        if (FAILED(other->QueryInterface(header_.infoType, reinterpret_cast<void**>(&same))) || !same)
            return S_FALSE;
        HRESULT hr = CompareFields(same);
        same->Release();
        return hr;
    }
    STDMETHODIMP IsEqualFormat(IFormatInfo* other) override { return IsEqual(other); }

    void OnRecycle() override { this->SetDefaults(); }

    virtual HRESULT STDMETHODCALLTYPE Assign(I* source) {
        if (!source) return E_POINTER;
        GUID info{}, format{};
        if (FAILED(source->GetInfoType(&info)) || info != header_.infoType) return E_INVALIDARG;
        if (FAILED(source->GetFormatType(&format)) || format != header_.formatType) return E_INVALIDARG;
        header_.subtype = source->GetSubtype();
        ReadFields(source);
        return S_OK;
    }
    virtual void CopyFrom(Base* source) {
        header_.formatType = source->Header().formatType;
        header_.subtype = source->Header().subtype;
        CopyFields(source);
    }
    virtual HRESULT CompareFields(I* other) = 0;
    virtual void ReadFields(I* source) = 0;
    virtual void CopyFields(Base* source) = 0;

    // Edit operations common to every kind.
    virtual HRESULT STDMETHODCALLTYPE SetFormatType(const GUID* format) {
        if (!format) return E_POINTER;
        return *format == header_.formatType ? S_OK : E_NOTIMPL;
    }
    virtual HRESULT STDMETHODCALLTYPE AssignFrom(IUnknown* source) {
        if (!source) return E_POINTER;
        I* same = nullptr;
        HRESULT hr = source->QueryInterface(header_.infoType, reinterpret_cast<void**>(&same));
        if (FAILED(hr)) return hr;
        hr = Assign(same);
        same->Release();
        return hr;
    }

    const FormatHeader& Header() const { return header_; }

protected:
    // A read-only object of this kind (class ReadOnly) set from a media type and handed out as IFormatInfo:
    // taken from the owner's pool when there is one.
    template <class ReadOnly> HRESULT ConvertMediaType(const AM_MEDIA_TYPE* type, IFormatInfo** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!type) return E_POINTER;
        Base* info = this->owner_ ? this->OwnerPool(true)->Acquire() : nullptr;
        if (!info) info = NewObject<ReadOnly>(this->owner_, this->OwnerPool(true));
        if (!info) return E_OUTOFMEMORY;
        HRESULT hr = info->SetMediaType(type);
        if (SUCCEEDED(hr)) hr = info->QueryInterface(IID_IFormatInfo, reinterpret_cast<void**>(out));
        info->Release();
        if (FAILED(hr)) *out = nullptr;
        return hr;
    }

    FormatHeader header_;
};

// A factory of one kind: both pools (128 free read-only, 16 free editable) and the allocation of new objects.
template <class Base> class CreateFormatInfo : public CopyingPool<Base> {
public:
    CreateFormatInfo() : CopyingPool<Base>(128, 16) {}

    virtual HRESULT AllocReadOnly(Base** out) = 0;
    virtual HRESULT AllocEditable(Base** out) = 0;

    virtual HRESULT CreateReadOnly(Base** out) {
        if (!out) return E_POINTER;
        *out = this->readOnly_.Acquire();
        if (!*out) AllocReadOnly(out);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    virtual HRESULT CreateEditable(Base** out) {
        if (!out) return E_POINTER;
        *out = this->editable_.Acquire();
        if (!*out) AllocEditable(out);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

protected:
    // The factory's QueryInterface: the creation interface for its identities, the media-type converter,
    // and the pool as IUnknown.
    HRESULT AnswerFactory(REFIID riid, void** ppv, bool creationIid, IUnknown* creationFace,
                          IUnknown* mediaTypeFace) {
        if (!ppv) return E_POINTER;
        IUnknown* face = creationIid                          ? creationFace
                         : riid == IID_IMediaTypeToFormatInfo ? mediaTypeFace
                         : riid == IID_IUnknown               ? static_cast<CopyingPool<Base>*>(this)
                                                              : nullptr;
        *ppv = face;
        if (!face) return E_NOINTERFACE;
        face->AddRef();
        return S_OK;
    }

    // A new read-only or editable object filled by init, handed out through its read-only or edit face.
    template <class Face, class Init> HRESULT MakeReadOnly(Face** out, Init&& init) {
        if (!out) return E_POINTER;
        *out = nullptr;
        Base* info = nullptr;
        HRESULT hr = CreateReadOnly(&info);
        return CreateAndFill(hr, info, out, init, [](Base* o) { return o->ReadOnlyFace(); });
    }
    template <class Face, class Init> HRESULT MakeEditable(Face** out, Init&& init) {
        if (!out) return E_POINTER;
        *out = nullptr;
        Base* info = nullptr;
        HRESULT hr = CreateEditable(&info);
        return CreateAndFill(hr, info, out, init, [](Base* o) { return o->EditFace(); });
    }

    // A read-only copy of a source: the source itself when it is one of this factory's read-only objects
    // in use (FindInUse's reference is the caller's), else a new object assigned from it.
    template <class Face> HRESULT ReadOnlyCopyOf(IUnknown* source, Face** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (ShareReadOnly(source, out) == S_OK) return S_OK;
        return MakeReadOnly(out, [&](Base* o) { return o->AssignFrom(source); });
    }
    template <class Face, class Info> HRESULT ReadOnlyCopyOfInfo(Info* source, Face** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (ShareReadOnly(source, out) == S_OK) return S_OK;
        return MakeReadOnly(out, [&](Base* o) { return o->Assign(source); });
    }

private:
    template <class Face> HRESULT ShareReadOnly(IUnknown* source, Face** out) {
        Base* live = nullptr;
        if (!source || this->readOnly_.FindInUse(source, &live) != S_OK) return S_FALSE;
        *out = live->ReadOnlyFace();
        return S_OK;
    }
};

// Runs the creation pattern: get an object, fill it through init, hand out face(object) with one reference.
template <class Base, class Face, class Init, class GetFace>
HRESULT CreateAndFill(HRESULT created, Base* object, Face** out, Init&& init, GetFace&& face) {
    if (FAILED(created)) return created;
    HRESULT hr = init(object);
    if (SUCCEEDED(hr)) {
        *out = face(object);
        (*out)->AddRef();
    }
    object->Release();
    return hr;
}

// A heap-held factory with its own reference count and critical section, for code that has no embedding
// object.
template <class F> class OwnedFactory final : public F {
public:
    template <class... Args> explicit OwnedFactory(Args&&... args) : F(std::forward<Args>(args)...) {
        InitializeCriticalSection(&cs_);
    }
    ~OwnedFactory() override { DeleteCriticalSection(&cs_); }

    static OwnedFactory* New() { return NewObject<OwnedFactory>(); }

    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) {
            refs_ = 1;
            this->~OwnedFactory();
            FreeObjectBlock(this);
        }
        return left;
    }
    void Lock() override { EnterCriticalSection(&cs_); }
    void Unlock() override { LeaveCriticalSection(&cs_); }
    LONG RefCount() const { return refs_; }

private:
    CRITICAL_SECTION cs_;
    volatile LONG refs_ = 1;
};

} // namespace Quenmark
