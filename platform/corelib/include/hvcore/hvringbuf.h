// The render-ahead ring buffer of a track: frames addressed by a 64-bit buffer position, kept from a base
// position up to the end of the finished output. Spans that hold only silence are marked instead of written;
// a reader that asks for data sees them as zero frames. Writers fill regions beyond the finished end and then
// move the end; readers read below it. A lock brackets reads that must not see the buffer move.
#pragma once
#include "hvcore.h"

// The operations are named by their place in the interface (the contract with the engine).
struct HVDynamicBufferInterface {
    virtual void Destroy() = 0;          // 0
    virtual int32_t GetFrameBytes() = 0; // 1
    // Keeps the frames from a position on and drops the older ones; a position outside what is kept starts
    // the buffer afresh there.
    virtual HRESULT Restart(int64_t position) = 0; // 2
    // Drops everything and starts the buffer empty at a position.
    virtual HRESULT Reset(int64_t position) = 0;               // 3
    virtual void SetFinishedEnd(int64_t end) = 0;              // 4
    virtual HRESULT MarkSilence(int64_t position, int64_t count) = 0; // 5
    virtual void ClearSilence() = 0;                           // 6
    // Nonzero when every frame of the span is marked silent.
    virtual int32_t IsSilent(int64_t position, int64_t count) = 0; // 7
    virtual int64_t GetCapacity() = 0;                            // 8
    virtual int64_t GetFirstPosition() = 0;                       // 9
    virtual int64_t GetAllocatedEnd() = 0;                        // 10
    virtual int64_t GetFinishedEnd() = 0;                         // 11
    virtual int32_t GetWriteMode() = 0;                           // 12
    // The contiguous region at a position for writing: its data (null outside the allocated space) and frames.
    virtual void* GetRegion(int64_t position, int32_t* frames) = 0; // 13
    // 1 after a pass of a stream worker, 0 while the mixer writes inline.
    virtual void SetWriteMode(int32_t threaded) = 0; // 14
    // The contiguous finished data at a position for reading, silent spans in it made zero frames;
    // 0x8004E00A when the position holds no finished frames.
    virtual HRESULT GetData(int64_t position, void** data, int32_t* frames) = 0; // 15
    virtual void Grow(int64_t frames) = 0;                                      // 16
    virtual HRESULT GrowEx(int64_t frames) = 0;                                 // 17
    virtual void Reserved18() = 0;                                              // 18
    virtual void Reserved19() = 0;                                              // 19
    virtual void Lock() = 0;                                                    // 20
    virtual void Unlock() = 0;                                                  // 21
    virtual int32_t TryLock() = 0;                                              // 22

    // A buffer of frames of a size, for an initial number of frames, starting empty at position 0.
    static HRESULT Create(HVDynamicBufferInterface** out, int32_t frameBytes, int32_t frames);
};

HVCORE_FN(HRESULT) HvDynamicBuffer_Create(HVDynamicBufferInterface** out, int32_t frameBytes, int32_t frames);

inline HRESULT HVDynamicBufferInterface::Create(HVDynamicBufferInterface** out, int32_t frameBytes, int32_t frames) {
    return HvDynamicBuffer_Create(out, frameBytes, frames);
}
