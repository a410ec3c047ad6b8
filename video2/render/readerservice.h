// The reader service: source frames read from media video streams ahead of need on up to eight prefetch
// threads. Callers announce the frames they will want (Prefetch), later take them (Read) or withdraw the
// announcement (Cancel). A read frame is keyed in the pool's cache under a digest of the stream, a tag and
// the read parameters, so Read finds it there; a frame being read or waiting is waited for, never read
// twice. One stream is read by one thread at a time.
#pragma once
#include "video2/render/monitor.h"
#include "video2/render/renderrecords.h"

#include "hvcore/hvlist.h"

#include <windows.h>

class CImageBuffer;
class CImageBufferPool;

#define HVREADER_MAXTHREADS 8

// {B16F35B5-C339-4FA0-A910-B06E60403AE1}: a stream that reads ahead is told the queued frame numbers.
inline constexpr GUID IID_IHvReadAheadHint = {
    0xB16F35B5, 0xC339, 0x4FA0, {0xA9, 0x10, 0xB0, 0x6E, 0x60, 0x40, 0x3A, 0xE1}};
struct IHvReadAheadHint : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetQueuedFrames(const int64_t* frames, int32_t count) = 0;
};

class CReaderService {
public:
    CReaderService();
    virtual ~CReaderService();
    CReaderService(const CReaderService&) = delete;
    CReaderService& operator=(const CReaderService&) = delete;

    HRESULT Init(CImageBufferPool* pool);
    HRESULT StartThreads();
    void SetThreadCount(int32_t count);
    void StopThreads();
    void SetEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
    bool IsEnabled() const { return enabled_ != 0; }
    int32_t GetThreadCount();

    void Prefetch(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params);
    void Cancel(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params);
    // The frame with one use, or its read's failure code and no frame.
    HRESULT Read(CImageBuffer** out, IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params);

    // Drops every queued read and waits until no thread reads: the streams may then be closed.
    void CancelAllAndWait();

    // Requests and slots, for tests.
    int32_t CountQueued();

private:
    struct Request {
        int32_t kind; // 1 read, 0 quit
        int32_t asks;
        IHvReadVideoStream* stream; // one reference
        int32_t tag;
        HvReadParams params;
        IHash* key;
    };
    struct ThreadParam {
        CReaderService* owner;
        int32_t index;
    };
    static DWORD WINAPI ThreadMain(void* param);
    void Serve(int32_t slot);
    bool HasThreads() const { return threads_[0] != nullptr; }
    Request* FindQueued(IHash* key, int* index);
    int FindServing(IHash* key);
    void Post(const Request& request);
    void StartThreadsLocked(int32_t count);
    void StopThreadsAndWait();
    int CountDistinctQueuedStreams();
    void RecomputeAnyBusy();

    HANDLE threads_[HVREADER_MAXTHREADS] = {};
    HANDLE workSemaphore_ = nullptr;
    volatile LONG anyBusy_ = 0;
    int32_t busy_[HVREADER_MAXTHREADS] = {};
    Request slots_[HVREADER_MAXTHREADS] = {};
    HvMonitor* monitor_ = nullptr;
    tHVLIST requests_{}; // Request items, oldest first
    CImageBufferPool* pool_ = nullptr;
    volatile LONG enabled_ = 1;
    int32_t initialThreadCount_ = HVREADER_MAXTHREADS;
    ThreadParam params_[HVREADER_MAXTHREADS] = {};
};

// The key of a source frame: the tag, the stream, the flags, the key override or the frame number, the pixel
// type, gamma, reduction level, source rectangle and quality.
IHash* HvReaderService_CreateKey(IHvReadVideoStream* stream, int32_t tag, const HvReadParams* params);
void HvReadParams_FeedKey(IHash* hash, const HvReadParams* params);
