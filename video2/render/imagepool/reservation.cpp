#include "video2/render/imagepool/reservation.h"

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

Reservation* Find(int width, int height, int pixelFormat) {
    for (Reservation& r : g_reservations)
        if (r.width == width && r.height == height && r.pixelFormat == pixelFormat) return &r;
    return nullptr;
}

} // namespace

HRESULT ImageBufferPool_Reserve(int width, int height, int pixelFormat, int64_t budgetBytes) {
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    std::lock_guard guard(g_lock);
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
