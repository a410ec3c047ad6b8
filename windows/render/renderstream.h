// The video stream from which a file writer pulls the rendered frames of a project: frame n of the stream is
// project frame start + n of the output rendered through the frame render driver, handed out as a memory
// token. One frame is out at a time: RenderFrame returns with the stream locked until ReleaseFrame.
#pragma once
#include "hvcore/hvreadif.h"
#include "video2/render/slicebuild/renderdriver.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
class CImageBuffer;

class CRenderStream final : public IStream, public IHvReadVideoRenderStream, public IVideoStreamScaleAndQuality {
public:
    CRenderStream(int scalingAllowed, IUnknown* captions, int stereoMode, const int32_t stereoValues[3]);
    CRenderStream(const CRenderStream&) = delete;
    CRenderStream& operator=(const CRenderStream&) = delete;

    // Set-up after the project's format is switched to the render format. A frame count below 1 takes the
    // whole project.
    HRESULT Init(HVPROJECT* project, int formatIndex, const BITMAPINFOHEADER* header, const tHVVIDEOEXTENSION* vex,
                 int64_t startFrame, int64_t frameCount, int secondOfSet, int64_t timecodeStart, int useRotation);

    // IUnknown (one count for the three faces).
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IStream: seeks by whole frames; reads give no data.
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG bytes, ULONG* read) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    // IHvReadVideoRenderStream.
    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int* flags) override;
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int* type, int* nth, int* index) override;
    // The stream's length in nanotime.
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t* time) override;
    HRESULT STDMETHODCALLTYPE GetStart(int64_t* time) override;
    HRESULT STDMETHODCALLTYPE Control(unsigned) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Flush() override { return E_NOTIMPL; }
    // The frame count.
    HRESULT STDMETHODCALLTYPE GetLength(int64_t* length) override;
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2* format) override;
    // The current (scaled) format.
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2* format) override;
    // A writer's proposal: S_OK when the stream delivers it, S_FALSE when not; the proposal then holds the
    // stream's format.
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2* format) override;
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t, const HVGETFRAMEARGS*, int*) override { return E_FAIL; }
    HRESULT STDMETHODCALLTYPE RenderFrame(int64_t frame, _hvmemorytoken* token, void** pixels, HVGETFRAMEINFO* info,
                                          int* bytes) override;
    HRESULT STDMETHODCALLTYPE ReleaseFrame(void* release) override;
    HRESULT STDMETHODCALLTYPE RenderFrameInto(int64_t, _HVFILESTREAMFORMATINFOv2*, _hvmemorytoken*, HVGETFRAMEINFO*,
                                              int*) override {
        return E_NOTIMPL;
    }

    // IVideoStreamScaleAndQuality.
    HRESULT STDMETHODCALLTYPE SetScaleAndQuality(double scale, int quality) override;
    HRESULT STDMETHODCALLTYPE GetScaleAndQuality(double* scale, int* quality) override;

    int64_t FrameCount() const { return frameCount_; }

private:
    ~CRenderStream();
    HRESULT Describe(_HVFILESTREAMFORMATINFOv2* format, const BITMAPINFOHEADER& header);
    void QueueAhead(int64_t n);

    volatile LONG refs_ = 1;
    BITMAPINFOHEADER nominal_{};
    tHVVIDEOEXTENSION vex_{};
    BITMAPINFOHEADER current_{};
    // Queued renders point at it: it lives as long as the stream.
    HvRenderOutput output_{};
    HANDLE lock_ = nullptr;
    int64_t startFrame_ = 0;
    int64_t frameCount_ = 0;
    int64_t position_ = 0;
    int64_t queuedThrough_ = -1; // the last stream frame handed to the render workers
    CImageBuffer* frame_ = nullptr;
    void* blank_ = nullptr; // transparent black for frames where nothing renders
    int64_t timecodeStart_ = 0;
    int scalingAllowed_ = 0;
    int firstOfSet_ = 1;
    int scaleExponent_ = 0;
    int quality_ = 0;
    int useRotation_ = 0;
    IUnknown* captions_ = nullptr;
    int stereoMode_ = 0;
    int32_t stereoValues_[3] = {};
};
