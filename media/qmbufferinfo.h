// Buffer descriptions: how large a buffer must be and how it is laid out (prefix, alignment, size), and the
// video variant whose size follows from extra bytes, row stride and line count.
#pragma once
#include "media/qmformat.h"
#include "media/qmvideoinfo.h"

namespace Quenmark {

// {56B3B9F3-E795-4F5E-940F-7518C209C263}
inline constexpr GUID IID_IBufferInfo = {
    0x56B3B9F3, 0xE795, 0x4F5E, {0x94, 0x0F, 0x75, 0x18, 0xC2, 0x09, 0xC2, 0x63}};
// {19F4029B-0C24-476D-ADC6-34BE7DA04AA3}
inline constexpr GUID IID_IEditBufferInfo = {
    0x19F4029B, 0x0C24, 0x476D, {0xAD, 0xC6, 0x34, 0xBE, 0x7D, 0xA0, 0x4A, 0xA3}};
// {6F42BEE3-3055-47C5-AD7D-CA87A4881CD4}
inline constexpr GUID IID_IVideoBufferInfo = {
    0x6F42BEE3, 0x3055, 0x47C5, {0xAD, 0x7D, 0xCA, 0x87, 0xA4, 0x88, 0x1C, 0xD4}};
// {1B16E9A8-E5C7-415F-861C-FC47A321E924}
inline constexpr GUID IID_IEditVideoBufferInfo = {
    0x1B16E9A8, 0xE5C7, 0x415F, {0x86, 0x1C, 0xFC, 0x47, 0xA3, 0x21, 0xE9, 0x24}};
// {4AEAF368-2D88-47F6-A4F0-8F1A67674F2C}
inline constexpr GUID IID_ICreateBufferInfo = {
    0x4AEAF368, 0x2D88, 0x47F6, {0xA4, 0xF0, 0x8F, 0x1A, 0x67, 0x67, 0x4F, 0x2C}};
// {F6A71CA3-1C4A-4C28-A2D5-636205A90058}
inline constexpr GUID IID_ICreateVideoBufferInfo = {
    0xF6A71CA3, 0x1C4A, 0x4C28, {0xA2, 0xD5, 0x63, 0x62, 0x05, 0xA9, 0x00, 0x58}};

struct IBufferInfo : public ICopying {
    virtual uint64_t STDMETHODCALLTYPE GetSize() = 0; // 5
    virtual uint64_t STDMETHODCALLTYPE GetAlignment() = 0;
    virtual uint64_t STDMETHODCALLTYPE GetPrefix() = 0; // 7
};

struct IEditBufferInfo : public IBufferInfo {
    virtual HRESULT STDMETHODCALLTYPE SetSize(uint64_t size) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE SetAlignment(uint64_t alignment) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPrefix(uint64_t prefix) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clear() = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFromInfo(IBufferInfo* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE Assign(uint64_t prefix, uint64_t alignment, uint64_t size) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignSize(uint64_t size) = 0; // 14
};

struct IVideoBufferInfo : public IBufferInfo {
    virtual uint64_t STDMETHODCALLTYPE GetExtraSize() = 0; // 8
    virtual int64_t STDMETHODCALLTYPE GetStride() = 0;
    virtual uint32_t STDMETHODCALLTYPE GetLines() = 0; // 10
};

struct IEditVideoBufferInfo : public IVideoBufferInfo {
    virtual HRESULT STDMETHODCALLTYPE SetPrefix(uint64_t prefix) = 0; // 11
    virtual HRESULT STDMETHODCALLTYPE SetAlignment(uint64_t alignment) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetExtraSize(uint64_t bytes) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStride(int64_t stride) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLines(uint32_t lines) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE AssignFromInfo(IVideoBufferInfo* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFromVideoInfo(IVideoInfo* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE Assign(uint64_t prefix, uint64_t alignment, uint64_t extraSize,
                                             int64_t stride, uint32_t lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignGeometry(int64_t stride, uint32_t lines) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFromBufferInfo(IBufferInfo* base, int64_t stride,
                                                           uint32_t lines) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE AssignFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFromVideoInfoAligned(uint64_t prefix, uint64_t alignment,
                                                                 IVideoInfo* format) = 0; // 22
};

struct ICreateBufferInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateFromInfo(IBufferInfo* source, IBufferInfo** out) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE Create(uint64_t prefix, uint64_t alignment, uint64_t size,
                                             IBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateSize(uint64_t size, IBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditable(IEditBufferInfo** out) = 0; // 6
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromInfo(IBufferInfo* source, IEditBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWith(uint64_t prefix, uint64_t alignment, uint64_t size,
                                                         IEditBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableSize(uint64_t size, IEditBufferInfo** out) = 0; // 9
};

struct ICreateVideoBufferInfo : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateFromInfo(IVideoBufferInfo* source,
                                                     IVideoBufferInfo** out) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE CreateFromVideoInfo(IVideoInfo* format, IVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE Create(uint64_t prefix, uint64_t alignment, uint64_t extraSize,
                                             int64_t stride, uint32_t lines, IVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateGeometry(int64_t stride, uint32_t lines,
                                                     IVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines,
                                                           IVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format,
                                                                   IVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromVideoInfoAligned(uint64_t prefix, uint64_t alignment,
                                                                 IVideoInfo* format,
                                                                 IVideoBufferInfo** out) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE CreateEditable(IEditVideoBufferInfo** out) = 0;         // 10
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromInfo(IVideoBufferInfo* source,
                                                             IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromVideoInfo(IVideoInfo* format,
                                                                  IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWith(uint64_t prefix, uint64_t alignment,
                                                         uint64_t extraSize, int64_t stride, uint32_t lines,
                                                         IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableGeometry(int64_t stride, uint32_t lines,
                                                             IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromBufferInfo(IBufferInfo* base, int64_t stride,
                                                                   uint32_t lines,
                                                                   IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromBufferAndVideoInfo(IBufferInfo* base,
                                                                           IVideoInfo* format,
                                                                           IEditVideoBufferInfo** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    CreateEditableFromVideoInfoAligned(uint64_t prefix, uint64_t alignment, IVideoInfo* format,
                                       IEditVideoBufferInfo** out) = 0; // 17
};

inline bool IsPowerOfTwo(uint64_t v) {
    return v && !(v & (v - 1));
}

class BufferInfoBase : public Copying<BufferInfoBase, IEditBufferInfo> {
public:
    BufferInfoBase(CopyingPool<BufferInfoBase>* owner, ObjectPool<BufferInfoBase>* pool)
        : Copying(owner, pool), prefix_(0), alignment_(1), size_(0) {}

    void OnRecycle() override { Clear(); }
    void CopyTo(BufferInfoBase* target) override;
    BufferInfoBase* CloneReadOnly() override;
    BufferInfoBase* CloneEditable() override;

    STDMETHODIMP_(uint64_t) GetSize() override { return size_; }
    STDMETHODIMP_(uint64_t) GetAlignment() override { return alignment_; }
    STDMETHODIMP_(uint64_t) GetPrefix() override { return prefix_; }
    STDMETHODIMP SetSize(uint64_t size) override;
    STDMETHODIMP SetAlignment(uint64_t alignment) override;
    STDMETHODIMP SetPrefix(uint64_t prefix) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP AssignFromInfo(IBufferInfo* source) override;
    STDMETHODIMP Assign(uint64_t prefix, uint64_t alignment, uint64_t size) override;
    STDMETHODIMP AssignSize(uint64_t size) override;

protected:
    HRESULT AnswerReadOnly(REFIID riid, void** ppv);

    uint64_t prefix_;
    uint64_t alignment_;
    uint64_t size_;
};

class BufferInfoRO final : public BufferInfoBase {
public:
    using BufferInfoBase::BufferInfoBase;
    QM_DELETING_DESTRUCTOR(BufferInfoRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class BufferInfo final : public BufferInfoBase {
public:
    using BufferInfoBase::BufferInfoBase;
    QM_DELETING_DESTRUCTOR(BufferInfo)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
};

class VideoBufferInfoBase : public Copying<VideoBufferInfoBase, IEditVideoBufferInfo> {
public:
    VideoBufferInfoBase(CopyingPool<VideoBufferInfoBase>* owner, ObjectPool<VideoBufferInfoBase>* pool)
        : Copying(owner, pool), prefix_(0), alignment_(1), size_(0), extraSize_(0), stride_(0), lines_(0) {}

    void OnRecycle() override;
    void CopyTo(VideoBufferInfoBase* target) override;
    VideoBufferInfoBase* CloneReadOnly() override;
    VideoBufferInfoBase* CloneEditable() override;

    STDMETHODIMP_(uint64_t) GetSize() override { return size_; }
    STDMETHODIMP_(uint64_t) GetAlignment() override { return alignment_; }
    STDMETHODIMP_(uint64_t) GetPrefix() override { return prefix_; }
    STDMETHODIMP_(uint64_t) GetExtraSize() override { return extraSize_; }
    STDMETHODIMP_(int64_t) GetStride() override { return stride_; }
    STDMETHODIMP_(uint32_t) GetLines() override { return lines_; }
    STDMETHODIMP SetPrefix(uint64_t prefix) override;
    STDMETHODIMP SetAlignment(uint64_t alignment) override;
    STDMETHODIMP SetExtraSize(uint64_t bytes) override;
    STDMETHODIMP SetStride(int64_t stride) override;
    STDMETHODIMP SetLines(uint32_t lines) override;
    STDMETHODIMP AssignFromInfo(IVideoBufferInfo* source) override;
    STDMETHODIMP AssignFromVideoInfo(IVideoInfo* format) override;
    STDMETHODIMP Assign(uint64_t prefix, uint64_t alignment, uint64_t extraSize, int64_t stride,
                        uint32_t lines) override;
    STDMETHODIMP AssignGeometry(int64_t stride, uint32_t lines) override;
    STDMETHODIMP AssignFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines) override;
    STDMETHODIMP AssignFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format) override;
    STDMETHODIMP AssignFromVideoInfoAligned(uint64_t prefix, uint64_t alignment, IVideoInfo* format) override;

protected:
    HRESULT AnswerReadOnly(REFIID riid, void** ppv);
    void UpdateSize();

    uint64_t prefix_;
    uint64_t alignment_;
    uint64_t size_;
    uint64_t extraSize_;
    int64_t stride_;
    uint32_t lines_;
};

class VideoBufferInfoRO final : public VideoBufferInfoBase {
public:
    using VideoBufferInfoBase::VideoBufferInfoBase;
    QM_DELETING_DESTRUCTOR(VideoBufferInfoRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class VideoBufferInfo final : public VideoBufferInfoBase {
public:
    using VideoBufferInfoBase::VideoBufferInfoBase;
    QM_DELETING_DESTRUCTOR(VideoBufferInfo)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
};

class CreateBufferInfo : public CopyingPool<BufferInfoBase>, public ICreateBufferInfo {
public:
    CreateBufferInfo() : CopyingPool(128, 16) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CopyingPool::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CopyingPool::Release(); }

    STDMETHODIMP CreateFromInfo(IBufferInfo* source, IBufferInfo** out) override;
    STDMETHODIMP Create(uint64_t prefix, uint64_t alignment, uint64_t size, IBufferInfo** out) override;
    STDMETHODIMP CreateSize(uint64_t size, IBufferInfo** out) override;
    STDMETHODIMP CreateEditable(IEditBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromInfo(IBufferInfo* source, IEditBufferInfo** out) override;
    STDMETHODIMP CreateEditableWith(uint64_t prefix, uint64_t alignment, uint64_t size,
                                    IEditBufferInfo** out) override;
    STDMETHODIMP CreateEditableSize(uint64_t size, IEditBufferInfo** out) override;

private:
    template <class Face, class Init> HRESULT Make(bool readOnly, Face** out, Init&& init);
};

class CreateVideoBufferInfo : public CopyingPool<VideoBufferInfoBase>, public ICreateVideoBufferInfo {
public:
    CreateVideoBufferInfo() : CopyingPool(128, 16) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CopyingPool::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CopyingPool::Release(); }

    STDMETHODIMP CreateFromInfo(IVideoBufferInfo* source, IVideoBufferInfo** out) override;
    STDMETHODIMP CreateFromVideoInfo(IVideoInfo* format, IVideoBufferInfo** out) override;
    STDMETHODIMP Create(uint64_t prefix, uint64_t alignment, uint64_t extraSize, int64_t stride,
                        uint32_t lines, IVideoBufferInfo** out) override;
    STDMETHODIMP CreateGeometry(int64_t stride, uint32_t lines, IVideoBufferInfo** out) override;
    STDMETHODIMP CreateFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines,
                                      IVideoBufferInfo** out) override;
    STDMETHODIMP CreateFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format,
                                              IVideoBufferInfo** out) override;
    STDMETHODIMP CreateFromVideoInfoAligned(uint64_t prefix, uint64_t alignment, IVideoInfo* format,
                                            IVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditable(IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromInfo(IVideoBufferInfo* source, IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromVideoInfo(IVideoInfo* format, IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableWith(uint64_t prefix, uint64_t alignment, uint64_t extraSize, int64_t stride,
                                    uint32_t lines, IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableGeometry(int64_t stride, uint32_t lines, IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromBufferInfo(IBufferInfo* base, int64_t stride, uint32_t lines,
                                              IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromBufferAndVideoInfo(IBufferInfo* base, IVideoInfo* format,
                                                      IEditVideoBufferInfo** out) override;
    STDMETHODIMP CreateEditableFromVideoInfoAligned(uint64_t prefix, uint64_t alignment, IVideoInfo* format,
                                                    IEditVideoBufferInfo** out) override;

private:
    template <class Face, class Init> HRESULT Make(bool readOnly, Face** out, Init&& init);
};

} // namespace Quenmark
