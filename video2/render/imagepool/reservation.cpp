#include "video2/render/imagepool/reservation.h"
#include "video2/render/imagepool/imagebufferpool.h"

#include <mutex>
#include <vector>

namespace {

struct Reservation {
    int width, height, pixelFormat;
    int count;
    int64_t budget;
};

std::mutex g_lock;
std::vector<Reservation> g_reservations;
CImageBufferPool* g_pool = nullptr;

Reservation* Find(int width, int height, int pixelFormat) {
    for (Reservation& r : g_reservations)
        if (r.width == width && r.height == height && r.pixelFormat == pixelFormat) return &r;
    return nullptr;
}

} // namespace

void ImageBufferPool_SetGlobal(CImageBufferPool* pool) {
    std::lock_guard guard(g_lock);
    g_pool = pool;
    // Formats reserved before the pool existed are registered now.
    if (pool)
        for (const Reservation& r : g_reservations)
            for (int i = 0; i < r.count; ++i) pool->RegisterFormat(r.width, r.height, r.pixelFormat, r.budget);
}

CImageBufferPool* ImageBufferPool_GetGlobal() {
    std::lock_guard guard(g_lock);
    return g_pool;
}

HRESULT ImageBufferPool_Reserve(int width, int height, int pixelFormat, int64_t budgetBytes) {
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    std::lock_guard guard(g_lock);
    if (g_pool) {
        HRESULT hr = g_pool->RegisterFormat(width, height, pixelFormat, budgetBytes);
        if (FAILED(hr)) return hr;
    }
    if (Reservation* r = Find(width, height, pixelFormat)) {
        ++r->count;
        r->budget = budgetBytes;
        return S_OK;
    }
    g_reservations.push_back({width, height, pixelFormat, 1, budgetBytes});
    return S_OK;
}

HRESULT ImageBufferPool_ReleaseReservation(int width, int height, int pixelFormat) {
    std::lock_guard guard(g_lock);
    Reservation* r = Find(width, height, pixelFormat);
    if (!r) return S_FALSE;
    if (g_pool) g_pool->UnregisterFormat(width, height, pixelFormat);
    if (--r->count == 0) g_reservations.erase(g_reservations.begin() + (r - g_reservations.data()));
    return S_OK;
}

int ImageBufferPool_GetReservationCount(int width, int height, int pixelFormat) {
    std::lock_guard guard(g_lock);
    Reservation* r = Find(width, height, pixelFormat);
    return r ? r->count : 0;
}

int64_t ImageBufferPool_GetReservationBudget(int width, int height, int pixelFormat) {
    std::lock_guard guard(g_lock);
    Reservation* r = Find(width, height, pixelFormat);
    return r ? r->budget : 0;
}
