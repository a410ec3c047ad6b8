// "OfxMemorySuite" and "OfxMultiThreadSuite" version 1: zero-filled memory of the process's global allocator,
// and plug-in work run on the calling thread only.
#include "qvfxengine/qvfxsuites.h"

#include "hvcore/hvmem.h"

#include <climits>

namespace {

OfxStatus memoryAlloc(void*, size_t bytes, void** allocated) {
    if (!allocated) return kOfxStatErrMemory;
    *allocated = nullptr;
    if (bytes > static_cast<size_t>(INT_MAX)) return kOfxStatErrMemory;
    *allocated = HvMem_AllocZ(bytes ? bytes : 1);
    return *allocated ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus memoryFree(void* allocated) {
    if (!allocated) return kOfxStatErrBadHandle;
    HvMem_Free(allocated);
    return kOfxStatOK;
}

// A plug-in that treats the failed answers as one processor runs single-threaded.
OfxStatus multiThread(OfxThreadFunctionV1 function, unsigned int, void* argument) {
    if (function) function(0, 1, argument);
    return kOfxStatFailed;
}

OfxStatus multiThreadNumCPUs(unsigned int* count) {
    if (count) *count = 2;
    return kOfxStatFailed;
}

OfxStatus multiThreadIndex(unsigned int*) {
    return kOfxStatFailed;
}

int multiThreadIsSpawnedThread() {
    return 0;
}

OfxStatus mutexCreate(OfxMutexHandle*, int) {
    return kOfxStatFailed;
}

OfxStatus mutexRefused(const OfxMutexHandle) {
    return kOfxStatFailed;
}

const OfxMemorySuiteV1 kQvfxMemorySuiteV1 = {memoryAlloc, memoryFree};
const OfxMultiThreadSuiteV1 kQvfxMultiThreadSuiteV1 = {multiThread,   multiThreadNumCPUs, multiThreadIndex,
                                                       multiThreadIsSpawnedThread, mutexCreate, mutexRefused,
                                                       mutexRefused,  mutexRefused,       mutexRefused};

} // namespace

const OfxMemorySuiteV1* Qvfx_MemorySuiteV1() {
    return &kQvfxMemorySuiteV1;
}

const OfxMultiThreadSuiteV1* Qvfx_MultiThreadSuiteV1() {
    return &kQvfxMultiThreadSuiteV1;
}
