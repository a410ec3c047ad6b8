// The private interface of a generated-media video stream: what media, pools and the project ask of the
// generator behind a generated media.
#pragma once
#include "hvcore/hvreadif.h"

HV_DECLARE_IID(IHvVideoGeneratorPrivate, 0xE83323F2, 0x7852, 0x4C83, 0x8C, 0x1E, 0xF6, 0x39, 0x7F, 0x63, 0xCC,
               0x5E)

struct IHvVideoGeneratorPrivate : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStreamId(int32_t* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaUniqueId(int64_t* id) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFxChain(void** chain) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReplaceGenerator(void* chain) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFxChain(void* chain) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetReadFile(IHvReadFile** file) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameFormat(const SIZE* frame, double pixelAspect) = 0;
    virtual HRESULT STDMETHODCALLTYPE LoadState(IStream* stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE SaveState(IStream* stream, int newId) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStateBlock(void** block) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClassIdText(wchar_t* text, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE BumpChange() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetLength(int64_t length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMediaPath(wchar_t* path, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMediaPath(const wchar_t* path) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPluginName(wchar_t* name, int cch) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockStream() = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockStream() = 0;
    // Forgets the last frame delivered, so that the next read renders again.
    virtual HRESULT STDMETHODCALLTYPE ResetLastKey() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderState(void* state) = 0;
};

__CRT_UUID_DECL(IHvVideoGeneratorPrivate, 0xE83323F2, 0x7852, 0x4C83, 0x8C, 0x1E, 0xF6, 0x39, 0x7F, 0x63, 0xCC,
                0x5E)
