// Work split over the processors: image kernels run their rows in bands on a small pool of worker threads
// that the core library keeps for the life of the process.
#pragma once

#include "hvcore/hvcore.h"

// Runs fn(context, begin, end) over consecutive bands that together cover [0, count), on the calling thread
// and the pool's workers, and returns when every band is done. Bands hold at least grain items (the last one
// may hold fewer). Runs everything on the calling thread when the machine has one processor, when count is
// below two grains, when called from inside a band, or while another thread's work occupies the pool, so a
// caller never waits for the pool to be free and nested calls cannot deadlock.
HVCORE_FN(void) HvParallelFor(int count, int grain, void (*fn)(void* context, int begin, int end), void* context);

// How many threads HvParallelFor may use at most, the calling thread included.
HVCORE_FN(int) HvParallel_GetThreadCount();

#ifdef __cplusplus
// The same for a callable f(begin, end).
template <class F> void HvParallelRows(int count, int grain, F&& f) {
    HvParallelFor(
        count, grain, [](void* context, int begin, int end) { (*static_cast<F*>(context))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&f)));
}
#endif
