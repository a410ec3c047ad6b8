#include "video2/render/imagepool/imagebufferpool.h"
#include "video2/render/imagepool/framekey.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvlog.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int64_t kSixMiB = 0x600000;

HRESULT CpuCopy(CImageBufferPool*, const GPU_ACCELERATION&, CImageBuffer** dst, CImageBuffer* src,
                unsigned long flags) {
    CImageBuffer* d = *dst;
    void* dstBits = d->LockBits(false);
    void* srcBits = src->LockBits(false);
    if (!dstBits || !srcBits) return E_OUTOFMEMORY;
    return HvDibCopy(d->GetBitmapInfo(), dstBits, nullptr, d->GetStride(false), src->GetBitmapInfo(), srcBits,
                     nullptr, src->GetStride(false), flags, d->GetGamma(), src->GetGamma());
}

PFNIMAGEBUFFERCOPY g_copy = CpuCopy;

} // namespace

void ImageBufferPool_SetCopyFunction(PFNIMAGEBUFFERCOPY copy) {
    g_copy = copy ? copy : CpuCopy;
}

int64_t ImageBufferPool_FormatSize(int32_t width, int32_t height, int32_t pixelType) {
    BITMAPINFOHEADER header;
    DWORD bytes = 0;
    return SUCCEEDED(HvVideo_InitBitmapInfo(&header, DWORD(pixelType), width, height, &bytes)) ? bytes : 0;
}

class CImageBufferPool::Lock {
public:
    explicit Lock(CImageBufferPool* pool) : lock_(&pool->lock_) { EnterCriticalSection(lock_); }
    ~Lock() { LeaveCriticalSection(lock_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

CImageBufferPool::CImageBufferPool() : releasePool_(new ReleasePoolEngine) {
    InitializeCriticalSection(&lock_);
}

CImageBufferPool::~CImageBufferPool() {
    {
        Lock hold(this);
        for (SizeClass& c : classes_)
            for (Entry& e : c.entries) {
                if (e.key) e.key->Release();
                delete e.buffer;
            }
        classes_.clear();
    }
    releasePool_->Release();
    DeleteCriticalSection(&lock_);
}

CImageBufferPool::SizeClass* CImageBufferPool::CreateClass(int64_t minSize, int64_t maxSize,
                                                           int32_t registrations, int64_t budget) {
    auto at = std::lower_bound(classes_.begin(), classes_.end(), minSize,
                               [](const SizeClass& c, int64_t size) { return c.minSize < size; });
    if (budget == 0 && at != classes_.end() && at->budget <= 0 && at->minSize <= maxSize) {
        at->minSize = minSize;
        return &*at;
    }
    SizeClass c{};
    c.registrations = registrations;
    c.minSize = minSize;
    c.maxSize = maxSize;
    c.budget = budget;
    c.overBudgetCount = maxSize < kSixMiB ? 3 : 2;
    at = classes_.insert(at, std::move(c));
    if (at + 1 != classes_.end()) at->maxSize = std::min(at->maxSize, (at + 1)->minSize);
    return &*at;
}

CImageBufferPool::SizeClass* CImageBufferPool::FindClass(int64_t size, bool* mayGrow) {
    SizeClass* found = nullptr;
    for (SizeClass& c : classes_)
        if (c.minSize <= size && size < c.maxSize) found = &c;
    if (!found) found = CreateClass(size, 1 + int64_t(1.25 * double(size)), 0, 0);
    if (mayGrow)
        *mayGrow = found->totalBytes < found->budget || int32_t(found->entries.size()) < found->overBudgetCount;
    return found;
}

bool ImageBufferPool_EntryBefore(const CImageBufferPool::Entry& a, const CImageBufferPool::Entry& b,
                                 bool fillMode) {
    if (a.useCount != b.useCount) return a.useCount < b.useCount;
    auto full = [](const CImageBufferPool::Entry& e) {
        // 100 no CPU view yet, 80 awaited more than it was used, 70 a pending GPU write, 10 a reader frame.
        int s = 0;
        if (e.buffer && !e.buffer->HasCpuView()) s += 100;
        if (e.expected > e.hits) s += 80;
        if (e.buffer && e.buffer->HasPendingEvent()) s += 70;
        if (e.flags & 1) s += 10;
        return s;
    };
    const int sa = full(a), sb = full(b);
    if (a.key && b.key) {
        if (fillMode && (a.flags & 1) != (b.flags & 1)) return (a.flags & 1) != 0;
        if (sa + a.id != sb + b.id) return sa + a.id < sb + b.id;
    } else if (!a.key != !b.key) {
        return !a.key;
    }
    if (a.id - sa != b.id - sb) return a.id - sa > b.id - sb;
    return a.buffer > b.buffer;
}

bool CImageBufferPool::CanRecycle(const Entry& entry) {
    if (maxPending_ == 0) return true;
    int64_t pending = 0;
    for (const SizeClass& c : classes_)
        for (const Entry& e : c.entries) pending += std::max(0, e.expected - e.hits);
    return pending > maxPending_ || entry.expected - entry.hits <= 0;
}

void CImageBufferPool::ResetEntry(Entry* e) {
    if (e->key) e->key->Release();
    e->key = nullptr;
    e->id = 0;
    e->hits = e->expected = e->code = e->flags = 0;
    e->buffer->ResetForReuse();
}

CImageBufferPool::Entry* CImageBufferPool::TakeEntry(SizeClass* c, bool mayGrow) {
    const bool fill = fillMode_ != 0;
    auto before = [fill](const Entry& a, const Entry& b) { return ImageBufferPool_EntryBefore(a, b, fill); };
    if (!c->entries.empty()) {
        Entry* best = &*std::min_element(c->entries.begin(), c->entries.end(), before);
        if (!best->key && best->useCount == 0) {
            ResetEntry(best);
            return best;
        }
        if (!mayGrow && best->useCount == 0 && best->key && best->hits >= best->expected && CanRecycle(*best)) {
            ResetEntry(best);
            return best;
        }
        if (!mayGrow) {
            std::sort(c->entries.begin(), c->entries.end(), before);
            for (Entry& e : c->entries) {
                if (e.useCount) break;
                if (e.key && CanRecycle(e)) {
                    ResetEntry(&e);
                    return &e;
                }
            }
        }
    }
    auto* buffer = new (std::nothrow) CImageBuffer;
    if (!buffer) return nullptr;
    buffer->AttachReleasePool(releasePool_);
    if (FAILED(buffer->AllocateMapping(c->maxSize))) {
        delete buffer;
        return nullptr;
    }
    try {
        c->entries.push_back(Entry{0, nullptr, buffer, 0, 0, 0, 0, 0});
    } catch (...) {
        delete buffer;
        return nullptr;
    }
    c->totalBytes += c->maxSize;
    return &c->entries.back();
}

void CImageBufferPool::Trim() {
    if (!trimNeeded_) return;
    const bool fill = fillMode_ != 0;
    for (SizeClass& c : classes_) {
        if (c.totalBytes <= c.budget + c.maxSize) continue;
        std::sort(c.entries.begin(), c.entries.end(),
                  [fill](const Entry& a, const Entry& b) { return ImageBufferPool_EntryBefore(b, a, fill); });
        while (!c.entries.empty() && c.totalBytes >= c.budget) {
            Entry& e = c.entries.back();
            if (e.useCount) break;
            if (e.key) e.key->Release();
            c.totalBytes -= e.buffer->GetAllocatedBytes();
            delete e.buffer;
            c.entries.pop_back();
        }
    }
    trimNeeded_ = 0;
}

CImageBuffer* CImageBufferPool::AcquireBySize(int32_t bytes) {
    Lock hold(this);
    bool mayGrow = false;
    SizeClass* c = FindClass(bytes, &mayGrow);
    if (!c) return nullptr;
    const int64_t classMin = c->minSize;
    Trim();
    // Trimming may have reordered the classes' entries but not the classes.
    c = FindClass(classMin, &mayGrow);
    Entry* e = TakeEntry(c, mayGrow);
    if (!e) return nullptr;
    e->useCount = 1;
    e->id = int64_t(++nextId_);
    e->code = 0;
    e->buffer->SyncToCPU(false, true);
    return e->buffer;
}

CImageBuffer* CImageBufferPool::Acquire(int32_t width, int32_t height, int32_t pixelType, double gamma,
                                        bool mustSucceed) {
    const int64_t size = ImageBufferPool_FormatSize(width, height, pixelType);
    CImageBuffer* buffer = size > 0 && size <= INT32_MAX ? AcquireBySize(int32_t(size)) : nullptr;
    if (buffer && !buffer->Reformat(width, height, pixelType, gamma)) {
        Release(buffer);
        buffer = nullptr;
    }
    if (!buffer && mustSucceed) AbortOutOfMemory();
    return buffer;
}

CImageBuffer* CImageBufferPool::AcquireRaw(int32_t bytes, const BITMAPINFOHEADER* header) {
    CImageBuffer* buffer = AcquireBySize(bytes);
    if (buffer) buffer->SetRawData(bytes, header);
    return buffer;
}

CImageBuffer* CImageBufferPool::AcquireFilled(int32_t width, int32_t height, int32_t pixelType, double gamma,
                                              const tHVDIBPIXEL* colour, bool mustSucceed) {
    CImageBuffer* buffer = Acquire(width, height, pixelType, gamma, false);
    if (buffer && colour) {
        void* bits = buffer->LockBits(false);
        if (!bits || FAILED(HvDibFillRect(buffer->GetBitmapInfo(), bits, nullptr, buffer->GetStride(false), colour,
                                          3))) {
            Release(buffer);
            buffer = nullptr;
        } else if (colour->a < 0.99999f) {
            buffer->SetHasAlpha(1);
        }
    }
    if (!buffer && mustSucceed) AbortOutOfMemory();
    return buffer;
}

CImageBufferPool::Entry* CImageBufferPool::FindEntry(CImageBuffer* buffer, SizeClass** sizeClass) {
    if (!buffer) return nullptr;
    const int64_t size = buffer->IsRawData() ? buffer->m_lStride : int64_t(buffer->m_bmi.bmiHeader.biSizeImage);
    for (int pass = 0; pass < 2; ++pass)
        for (SizeClass& c : classes_) {
            if (pass == 0 && !(c.minSize <= size && size < c.maxSize)) continue;
            for (Entry& e : c.entries)
                if (e.buffer == buffer) {
                    if (sizeClass) *sizeClass = &c;
                    return &e;
                }
        }
    return nullptr;
}

void CImageBufferPool::Release(CImageBuffer* buffer) {
    Lock hold(this);
    Entry* e = FindEntry(buffer, nullptr);
    if (!e) return;
    if (--e->useCount > 0) return;
    e->useCount = 0;
    if (buffer->GetLocation() == IBLOC_MAPPED) buffer->SyncToCPU(false, true);
    if (!e->key) buffer->SyncToCPU(false, true);
    releasePool_->Add(buffer, true);
}

CImageBuffer* CImageBufferPool::ReleaseKeepAlpha(CImageBuffer* source, CImageBuffer* replacement) {
    if (replacement && source) replacement->SetHasAlpha(source->HasAlpha());
    Release(source);
    return replacement;
}

void CImageBufferPool::AddUse(CImageBuffer* buffer, int32_t delta) {
    Lock hold(this);
    Entry* e = FindEntry(buffer, nullptr);
    if (!e) return;
    e->useCount += delta;
    if (e->useCount <= 0) {
        e->useCount = 0;
        releasePool_->Add(buffer, true);
    }
}

CImageBuffer* CImageBufferPool::CopyConvert(CImageBuffer* buffer, const GPU_ACCELERATION& accel, int32_t pixelType,
                                            double gamma, unsigned long flags) {
    if (!buffer) return nullptr;
    CImageBuffer* copy = Acquire(buffer->GetWidth(), buffer->GetHeight(), pixelType, gamma, false);
    if (copy) {
        CImageBuffer* dst = copy;
        if (FAILED(g_copy(this, accel, &dst, buffer, flags))) {
            Release(dst);
            copy = nullptr;
        } else {
            copy = dst;
            copy->SetHasAlpha(buffer->HasAlpha());
        }
    }
    Release(buffer);
    return copy;
}

CImageBuffer* CImageBufferPool::ConvertTo(CImageBuffer* buffer, const GPU_ACCELERATION& accel, int32_t pixelType,
                                          double gamma, unsigned long flags, bool mustSucceed) {
    if (!buffer) return nullptr;
    if (buffer->GetPixelType() == pixelType && buffer->GetGamma() == gamma) return buffer;
    CImageBuffer* result = CopyConvert(buffer, accel, pixelType, gamma, flags);
    if (!result && mustSucceed) AbortOutOfMemory();
    return result;
}

CImageBuffer* CImageBufferPool::MakeWritable(CImageBuffer* buffer, const GPU_ACCELERATION& accel,
                                             int32_t pixelType, double gamma, unsigned long flags, bool mustSucceed) {
    if (!buffer) return nullptr;
    CImageBuffer* result = buffer;
    {
        Lock hold(this);
        Entry* e = FindEntry(buffer, nullptr);
        const bool shared = e && e->useCount > 1;
        if (!buffer->IsCached() && !shared && buffer->GetPixelType() == pixelType && buffer->GetGamma() == gamma) {
            if (e) {
                if (e->key) e->key->Release();
                e->key = nullptr;
            }
            return buffer;
        }
    }
    result = CopyConvert(buffer, accel, pixelType, gamma, flags);
    if (!result && mustSucceed) AbortOutOfMemory();
    return result;
}

CImageBuffer* CImageBufferPool::Lookup(IHash* key, int32_t* code) {
    if (!key) return nullptr;
    Lock hold(this);
    for (SizeClass& c : classes_)
        for (Entry& e : c.entries)
            if (e.key && (e.buffer->IsCached() || e.useCount == 0) && e.key->Compare(key) == 0) {
                ++e.useCount;
                ++e.hits;
                e.id = int64_t(++nextId_);
                if (code) *code = e.code;
                if (e.useCount == 1) releasePool_->Remove(e.buffer);
                return e.buffer;
            }
    return nullptr;
}

bool CImageBufferPool::Contains(IHash* key, int32_t* code) {
    if (!key) return false;
    Lock hold(this);
    for (SizeClass& c : classes_)
        for (Entry& e : c.entries)
            if (e.key && (e.buffer->IsCached() || e.useCount == 0) && e.key->Compare(key) == 0) {
                if (code) *code = e.code;
                return true;
            }
    return false;
}

CImageBuffer* CImageBufferPool::SetKey(CImageBuffer* buffer, IHash* key, int32_t code, bool expectUse,
                                       bool readerFrame) {
    Lock hold(this);
    Entry* e = FindEntry(buffer, nullptr);
    if (!e || !key) return buffer;
    if (e->key && e->key->Compare(key) == 0 && buffer->IsCached() && e->code == code) return buffer;
    if (e->useCount > 1) {
        // A private copy takes over the caller's use; the others keep the original.
        buffer = CopyConvert(buffer, *HvGpu_ContextBlock(), buffer->GetPixelType(), buffer->GetGamma(), 3);
        if (!buffer) return nullptr;
        e = FindEntry(buffer, nullptr);
        if (!e) return buffer;
    }
    if (!e->key) e->key = HvHash_CreateSHA1();
    if (e->key) {
        // The stored copy is finished, so that lookups compare digests.
        e->key->CopyFrom(key);
        e->key->GetDigest(nullptr);
    }
    e->code = code;
    e->hits = 0;
    e->flags = readerFrame ? 1 : 0;
    e->expected = expectUse ? 1 : 0;
    buffer->SetCached(1);
    return buffer;
}

void CImageBufferPool::ClearKeys() {
    Lock hold(this);
    for (SizeClass& c : classes_)
        for (Entry& e : c.entries)
            if (e.key && e.useCount == 0) ResetEntry(&e);
}

HRESULT CImageBufferPool::RegisterFormat(int32_t width, int32_t height, int32_t pixelType, int64_t budget) {
    Lock hold(this);
    const GPU_ACCELERATION* g = HvGpu_ContextBlock();
    HvOpenCLEntryPoints* cl = HvOpenCL_EntryPoints();
    if (HvGpu_PathEnabled(*g) && cl->getDeviceInfo) {
        uint64_t memory = 0;
        constexpr cl_uint kGlobalMemSize = 0x101F;
        if (cl->getDeviceInfo(g->clDevice, kGlobalMemSize, sizeof memory, &memory, nullptr) >= 0) {
            const uint64_t desired = uint64_t(pixelType == HVPIXELTYPE_BGRA32 ? 4 : 16) * uint64_t(width) *
                                     uint64_t(height) * 32;
            const uint64_t actual = std::max<uint64_t>(268435456, std::min(desired, memory / 3));
            SetGpuBudget(actual);
            HvLog_Write(L"Project resolution: %4d x %4d  GPU memory: { Desired: %4.0f  Actual: %4.0f }", width,
                        height, double(desired) / 1048576.0, double(actual) / 1048576.0);
        }
    }
    const int64_t size = ImageBufferPool_FormatSize(width, height, pixelType);
    if (size <= 0) return E_INVALIDARG;
    SizeClass* c = nullptr;
    for (SizeClass& k : classes_)
        if (k.minSize <= size && size < k.maxSize) c = &k;
    if (!c) c = CreateClass(size, size + 1, 0, budget);
    if (!c) return E_OUTOFMEMORY;
    c->budget = c->registrations ? std::max(c->budget, budget) : budget;
    ++c->registrations;
    trimNeeded_ = 1;
    return S_OK;
}

void CImageBufferPool::UnregisterFormat(int32_t width, int32_t height, int32_t pixelType) {
    Lock hold(this);
    const int64_t size = ImageBufferPool_FormatSize(width, height, pixelType);
    for (SizeClass& c : classes_)
        if (c.minSize <= size && size < c.maxSize && c.registrations > 0) {
            if (--c.registrations == 0) c.budget = 0;
            trimNeeded_ = 1;
            return;
        }
}

void CImageBufferPool::SetMaxPending(int64_t maxPending) {
    Lock hold(this);
    maxPending_ = maxPending;
}

uint64_t CImageBufferPool::SetGpuBudget(uint64_t bytes) {
    const uint64_t old = releasePool_->SetBudget(bytes);
    releasePool_->Trim();
    return old;
}

int32_t CImageBufferPool::CountBudgetedClasses() {
    Lock hold(this);
    return int32_t(std::count_if(classes_.begin(), classes_.end(), [](const SizeClass& c) { return c.budget > 0; }));
}

int32_t CImageBufferPool::CountReusable(int32_t width, int32_t height, int32_t pixelType) {
    Lock hold(this);
    if (!fillMode_) return 0;
    const int64_t size = ImageBufferPool_FormatSize(width, height, pixelType);
    for (SizeClass& c : classes_) {
        if (!(c.minSize <= size && size < c.maxSize)) continue;
        int32_t n = c.budget > c.totalBytes ? int32_t(double(c.budget - c.totalBytes) / double(size) + 0.5) : 0;
        for (const Entry& e : c.entries) {
            if (e.useCount) continue;
            if (!e.key || ((e.flags & 1) && e.hits >= 1) || uint64_t(e.id) < fillMark_) ++n;
        }
        return n;
    }
    return 0;
}

void CImageBufferPool::BeginCacheFill() {
    Lock hold(this);
    fillMode_ = 1;
    fillMark_ = nextId_;
}

void CImageBufferPool::EndCacheFill() {
    Lock hold(this);
    fillMode_ = 0;
    fillMark_ = 0;
}

bool CImageBufferPool::GetLastFailure(HRESULT* code, bool clear) {
    Lock hold(this);
    if (lastFailure_ >= 0) return false;
    if (code) *code = lastFailure_;
    if (clear) lastFailure_ = S_OK;
    return true;
}

void CImageBufferPool::AbortOutOfMemory() {
    {
        Lock hold(this);
        lastFailure_ = E_OUTOFMEMORY;
    }
    throw ImageBufferPoolOutOfMemory{E_OUTOFMEMORY};
}

std::vector<CImageBufferPool::ClassInfo> CImageBufferPool::GetClasses() {
    Lock hold(this);
    std::vector<ClassInfo> out;
    for (const SizeClass& c : classes_)
        out.push_back({c.registrations, c.minSize, c.maxSize, c.budget, c.totalBytes, int32_t(c.entries.size())});
    return out;
}

int32_t CImageBufferPool::GetUseCount(CImageBuffer* buffer) {
    Lock hold(this);
    Entry* e = FindEntry(buffer, nullptr);
    return e ? e->useCount : -1;
}
