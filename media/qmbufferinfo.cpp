#include "media/qmbufferinfo.h"

#include <stdlib.h>

namespace Quenmark {

// ---- plain description ----

HRESULT BufferInfoBase::AnswerReadOnly(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IBufferInfo || riid == IID_ICopying)
        *ppv = static_cast<IBufferInfo*>(this);
    else if (riid == IID_IUnknown)
        *ppv = static_cast<Unknown*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT BufferInfo::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IEditBufferInfo) {
        *ppv = static_cast<IEditBufferInfo*>(this);
        AddRef();
        return S_OK;
    }
    return AnswerReadOnly(riid, ppv);
}

void BufferInfoBase::CopyTo(BufferInfoBase* target) {
    target->prefix_ = prefix_;
    target->alignment_ = alignment_;
    target->size_ = size_;
}

BufferInfoBase* BufferInfoBase::CloneReadOnly() {
    BufferInfoBase* copy = NewObject<BufferInfoRO>(owner_, OwnerPool(true));
    if (copy) CopyTo(copy);
    return copy;
}

BufferInfoBase* BufferInfoBase::CloneEditable() {
    BufferInfoBase* copy = NewObject<BufferInfo>(owner_, OwnerPool(false));
    if (copy) CopyTo(copy);
    return copy;
}

HRESULT BufferInfoBase::SetSize(uint64_t size) {
    size_ = size;
    return S_OK;
}

HRESULT BufferInfoBase::SetAlignment(uint64_t alignment) {
    if (!IsPowerOfTwo(alignment)) return E_INVALIDARG;
    alignment_ = alignment;
    return S_OK;
}

HRESULT BufferInfoBase::SetPrefix(uint64_t prefix) {
    prefix_ = prefix;
    return S_OK;
}

HRESULT BufferInfoBase::Clear() {
    prefix_ = 0;
    alignment_ = 1;
    size_ = 0;
    return S_OK;
}

HRESULT BufferInfoBase::AssignFromInfo(IBufferInfo* source) {
    if (!source) return E_POINTER;
    return Assign(source->GetPrefix(), source->GetAlignment(), source->GetSize());
}

HRESULT BufferInfoBase::Assign(uint64_t prefix, uint64_t alignment, uint64_t size) {
    if (!IsPowerOfTwo(alignment)) return E_INVALIDARG;
    prefix_ = prefix;
    alignment_ = alignment;
    size_ = size;
    return S_OK;
}

HRESULT BufferInfoBase::AssignSize(uint64_t size) {
    return Assign(0, 1, size);
}

// ---- video description ----

HRESULT VideoBufferInfoBase::AnswerReadOnly(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IVideoBufferInfo || riid == IID_IBufferInfo || riid == IID_ICopying)
        *ppv = static_cast<IVideoBufferInfo*>(this);
    else if (riid == IID_IUnknown)
        *ppv = static_cast<Unknown*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT VideoBufferInfo::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IEditVideoBufferInfo) {
        *ppv = static_cast<IEditVideoBufferInfo*>(this);
        AddRef();
        return S_OK;
    }
    return AnswerReadOnly(riid, ppv);
}

void VideoBufferInfoBase::OnRecycle() {
    prefix_ = 0;
    alignment_ = 1;
    size_ = extraSize_ = 0;
    stride_ = 0;
    lines_ = 0;
}

void VideoBufferInfoBase::CopyTo(VideoBufferInfoBase* target) {
    target->prefix_ = prefix_;
    target->alignment_ = alignment_;
    target->size_ = size_;
    target->extraSize_ = extraSize_;
    target->stride_ = stride_;
    target->lines_ = lines_;
}

VideoBufferInfoBase* VideoBufferInfoBase::CloneReadOnly() {
    VideoBufferInfoBase* copy = NewObject<VideoBufferInfoRO>(owner_, OwnerPool(true));
    if (copy) CopyTo(copy);
    return copy;
}

VideoBufferInfoBase* VideoBufferInfoBase::CloneEditable() {
    VideoBufferInfoBase* copy = NewObject<VideoBufferInfo>(owner_, OwnerPool(false));
    if (copy) CopyTo(copy);
    return copy;
}

void VideoBufferInfoBase::UpdateSize() {
    uint64_t rowBytes = stride_ < 0 ? 0 - static_cast<uint64_t>(stride_) : static_cast<uint64_t>(stride_);
    size_ = extraSize_ + rowBytes * static_cast<uint64_t>(lines_);
}

HRESULT VideoBufferInfoBase::SetPrefix(uint64_t prefix) {
    prefix_ = prefix;
    return S_OK;
}

HRESULT VideoBufferInfoBase::SetAlignment(uint64_t alignment) {
    if (!IsPowerOfTwo(alignment)) return E_INVALIDARG;
    alignment_ = alignment;
    return S_OK;
}

HRESULT VideoBufferInfoBase::SetExtraSize(uint64_t bytes) {
    extraSize_ = bytes;
    UpdateSize();
    return S_OK;
}

HRESULT VideoBufferInfoBase::SetStride(int64_t stride) {
    stride_ = stride;
    UpdateSize();
    return S_OK;
}

HRESULT VideoBufferInfoBase::SetLines(uint32_t lines) {
    lines_ = lines;
    UpdateSize();
    return S_OK;
}

HRESULT VideoBufferInfoBase::AssignFromInfo(IVideoBufferInfo* source) {
    if (!source) return E_POINTER;
    return Assign(source->GetPrefix(), source->GetAlignment(), source->GetExtraSize(), source->GetStride(),
                  source->GetLines());
}

HRESULT VideoBufferInfoBase::AssignFromVideoInfo(IVideoInfo* format) {
    return AssignFromVideoInfoAligned(0, 1, format);
}

HRESULT VideoBufferInfoBase::Assign(uint64_t prefix, uint64_t alignment, uint64_t extraSize, int64_t stride,
                                    uint32_t lines) {
    if (!IsPowerOfTwo(alignment)) return E_INVALIDARG;
    prefix_ = prefix;
    alignment_ = alignment;
    extraSize_ = extraSize;
    stride_ = stride;
    lines_ = lines;
    UpdateSize();
    return S_OK;
}

HRESULT VideoBufferInfoBase::AssignGeometry(int64_t stride, uint32_t lines) {
    return Assign(0, 1, 0, stride, lines);
}

HRESULT VideoBufferInfoBase::AssignFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines) {
    if (!base) return E_POINTER;
    return Assign(base->GetPrefix(), base->GetAlignment(), 0, stride, lines);
}

HRESULT VideoBufferInfoBase::AssignFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format) {
    if (!base || !format) return E_POINTER;
    return AssignFromVideoInfoAligned(base->GetPrefix(), base->GetAlignment(), format);
}

HRESULT VideoBufferInfoBase::AssignFromVideoInfoAligned(uint64_t prefix, uint64_t alignment,
                                                        IVideoInfo* format) {
    if (!format) return E_POINTER;
    if (!IsPowerOfTwo(alignment)) return E_INVALIDARG;
    // Rows and a stride describe only uncompressed rasters.
    if (format->IsUncompressed() != S_OK) return E_INVALIDARG;
    int32_t height = format->GetHeight();
    uint32_t lines = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
    return Assign(prefix, alignment, 0, format->GetStride(), lines);
}

// ---- factories ----

template <class Face, class Init> HRESULT CreateBufferInfo::Make(bool readOnly, Face** out, Init&& init) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ObjectPool<BufferInfoBase>& pool = readOnly ? readOnly_ : editable_;
    BufferInfoBase* info = pool.Acquire();
    if (!info)
        info = readOnly ? static_cast<BufferInfoBase*>(NewObject<BufferInfoRO>(this, &pool))
                        : static_cast<BufferInfoBase*>(NewObject<BufferInfo>(this, &pool));
    if (!info) return E_OUTOFMEMORY;
    return CreateAndFill(S_OK, info, out, init,
                         [](BufferInfoBase* o) { return static_cast<IEditBufferInfo*>(o); });
}

HRESULT CreateBufferInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    IUnknown* face;
    if (riid == IID_ICreateBufferInfo)
        face = static_cast<ICreateBufferInfo*>(this);
    else if (riid == IID_IUnknown)
        face = static_cast<CopyingPool<BufferInfoBase>*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    face->AddRef();
    *ppv = face;
    return S_OK;
}

HRESULT CreateBufferInfo::CreateFromInfo(IBufferInfo* source, IBufferInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    BufferInfoBase* live = nullptr;
    if (source && readOnly_.FindInUse(source, &live) == S_OK) {
        *out = static_cast<IEditBufferInfo*>(live); // read-only descriptions never change: share it
        return S_OK;
    }
    return Make(true, out, [&](BufferInfoBase* o) { return o->AssignFromInfo(source); });
}

HRESULT CreateBufferInfo::Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBufferInfo** out) {
    return Make(true, out, [&](BufferInfoBase* o) { return o->Assign(prefix, alignment, size); });
}

HRESULT CreateBufferInfo::CreateSize(uint64_t size, IBufferInfo** out) {
    return Make(true, out, [&](BufferInfoBase* o) { return o->AssignSize(size); });
}

HRESULT CreateBufferInfo::CreateEditable(IEditBufferInfo** out) {
    return Make(false, out, [](BufferInfoBase*) { return S_OK; });
}

HRESULT CreateBufferInfo::CreateEditableFromInfo(IBufferInfo* source, IEditBufferInfo** out) {
    return Make(false, out, [&](BufferInfoBase* o) { return o->AssignFromInfo(source); });
}

HRESULT CreateBufferInfo::CreateEditableWith(uint64_t prefix, uint64_t alignment, uint64_t size,
                                             IEditBufferInfo** out) {
    return Make(false, out, [&](BufferInfoBase* o) { return o->Assign(prefix, alignment, size); });
}

HRESULT CreateBufferInfo::CreateEditableSize(uint64_t size, IEditBufferInfo** out) {
    return Make(false, out, [&](BufferInfoBase* o) { return o->AssignSize(size); });
}

template <class Face, class Init>
HRESULT CreateVideoBufferInfo::Make(bool readOnly, Face** out, Init&& init) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ObjectPool<VideoBufferInfoBase>& pool = readOnly ? readOnly_ : editable_;
    VideoBufferInfoBase* info = pool.Acquire();
    if (!info)
        info = readOnly ? static_cast<VideoBufferInfoBase*>(NewObject<VideoBufferInfoRO>(this, &pool))
                        : static_cast<VideoBufferInfoBase*>(NewObject<VideoBufferInfo>(this, &pool));
    if (!info) return E_OUTOFMEMORY;
    return CreateAndFill(S_OK, info, out, init,
                         [](VideoBufferInfoBase* o) { return static_cast<IEditVideoBufferInfo*>(o); });
}

HRESULT CreateVideoBufferInfo::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    IUnknown* face;
    if (riid == IID_ICreateVideoBufferInfo)
        face = static_cast<ICreateVideoBufferInfo*>(this);
    else if (riid == IID_IUnknown)
        face = static_cast<CopyingPool<VideoBufferInfoBase>*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    face->AddRef();
    *ppv = face;
    return S_OK;
}

HRESULT CreateVideoBufferInfo::CreateFromInfo(IVideoBufferInfo* source, IVideoBufferInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    VideoBufferInfoBase* live = nullptr;
    if (source && readOnly_.FindInUse(source, &live) == S_OK) {
        *out = static_cast<IEditVideoBufferInfo*>(live);
        return S_OK;
    }
    return Make(true, out, [&](VideoBufferInfoBase* o) { return o->AssignFromInfo(source); });
}

HRESULT CreateVideoBufferInfo::CreateFromVideoInfo(IVideoInfo* format, IVideoBufferInfo** out) {
    return Make(true, out, [&](VideoBufferInfoBase* o) { return o->AssignFromVideoInfo(format); });
}

HRESULT CreateVideoBufferInfo::Create(uint64_t prefix, uint64_t alignment, uint64_t extraSize, int64_t stride,
                                      uint32_t lines, IVideoBufferInfo** out) {
    return Make(true, out, [&](VideoBufferInfoBase* o) {
        return o->Assign(prefix, alignment, extraSize, stride, lines);
    });
}

HRESULT CreateVideoBufferInfo::CreateGeometry(int64_t stride, uint32_t lines, IVideoBufferInfo** out) {
    return Make(true, out, [&](VideoBufferInfoBase* o) { return o->AssignGeometry(stride, lines); });
}

HRESULT CreateVideoBufferInfo::CreateFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines,
                                                    IVideoBufferInfo** out) {
    return Make(true, out,
                [&](VideoBufferInfoBase* o) { return o->AssignFromBufferInfo(base, stride, lines); });
}

HRESULT CreateVideoBufferInfo::CreateFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format,
                                                            IVideoBufferInfo** out) {
    return Make(true, out,
                [&](VideoBufferInfoBase* o) { return o->AssignFromBufferAndVideoInfo(base, format); });
}

HRESULT CreateVideoBufferInfo::CreateFromVideoInfoAligned(uint64_t prefix, uint64_t alignment,
                                                          IVideoInfo* format, IVideoBufferInfo** out) {
    return Make(true, out, [&](VideoBufferInfoBase* o) {
        return o->AssignFromVideoInfoAligned(prefix, alignment, format);
    });
}

HRESULT CreateVideoBufferInfo::CreateEditable(IEditVideoBufferInfo** out) {
    return Make(false, out, [](VideoBufferInfoBase*) { return S_OK; });
}

HRESULT CreateVideoBufferInfo::CreateEditableFromInfo(IVideoBufferInfo* source, IEditVideoBufferInfo** out) {
    return Make(false, out, [&](VideoBufferInfoBase* o) { return o->AssignFromInfo(source); });
}

HRESULT CreateVideoBufferInfo::CreateEditableFromVideoInfo(IVideoInfo* format, IEditVideoBufferInfo** out) {
    return Make(false, out, [&](VideoBufferInfoBase* o) { return o->AssignFromVideoInfo(format); });
}

HRESULT CreateVideoBufferInfo::CreateEditableWith(uint64_t prefix, uint64_t alignment, uint64_t extraSize,
                                                  int64_t stride, uint32_t lines,
                                                  IEditVideoBufferInfo** out) {
    return Make(false, out, [&](VideoBufferInfoBase* o) {
        return o->Assign(prefix, alignment, extraSize, stride, lines);
    });
}

HRESULT CreateVideoBufferInfo::CreateEditableGeometry(int64_t stride, uint32_t lines,
                                                      IEditVideoBufferInfo** out) {
    return Make(false, out, [&](VideoBufferInfoBase* o) { return o->AssignGeometry(stride, lines); });
}

HRESULT CreateVideoBufferInfo::CreateEditableFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines,
                                                            IEditVideoBufferInfo** out) {
    return Make(false, out,
                [&](VideoBufferInfoBase* o) { return o->AssignFromBufferInfo(base, stride, lines); });
}

HRESULT CreateVideoBufferInfo::CreateEditableFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format,
                                                                    IEditVideoBufferInfo** out) {
    return Make(false, out,
                [&](VideoBufferInfoBase* o) { return o->AssignFromBufferAndVideoInfo(base, format); });
}

HRESULT CreateVideoBufferInfo::CreateEditableFromVideoInfoAligned(uint64_t prefix, uint64_t alignment,
                                                                  IVideoInfo* format,
                                                                  IEditVideoBufferInfo** out) {
    return Make(false, out, [&](VideoBufferInfoBase* o) {
        return o->AssignFromVideoInfoAligned(prefix, alignment, format);
    });
}

} // namespace Quenmark
