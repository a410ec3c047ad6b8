#include "hvcore/hvtransport.h"

namespace {
volatile LONG64 g_length = 0;
volatile LONG g_changes = 0;
} // namespace

void Transport_SetLength(int64_t length) {
    InterlockedExchange64(&g_length, length);
    InterlockedIncrement(&g_changes);
}

int64_t Transport_GetLength(void) {
    return InterlockedCompareExchange64(&g_length, 0, 0);
}

uint32_t Transport_GetLengthChangeCount(void) {
    return static_cast<uint32_t>(InterlockedCompareExchange(&g_changes, 0, 0));
}
