// Renderer classes, render templates and file writers: what turns streams of a project into a media file.
// A renderer class describes one file type and its templates and makes writers; a writer is given its streams,
// the metadata object and a file name, then pulls every frame and sample while it reports progress. Engines
// and the program call these by slot, so the order of the methods below is the binary contract.
#pragma once
#include "hvreadif.h"

HV_DECLARE_IID(IHvProgress, 0xD6EBCEC1, 0x766C, 0x11D3, 0x96, 0x27, 0x00, 0xC0, 0x4F, 0x68, 0xBE, 0x42)
HV_DECLARE_IID(IHvRenderFile, 0x2B7E61D0, 0x44A9, 0x4C1E, 0x8F, 0x0B, 0x5D, 0x31, 0x7A, 0xC2, 0x96, 0x14)
HV_DECLARE_IID(IHvRenderFileClass, 0x2B7E61D1, 0x44A9, 0x4C1E, 0x8F, 0x0B, 0x5D, 0x31, 0x7A, 0xC2, 0x96, 0x14)

// Class identities of the built-in renderer classes.
HV_DECLARE_GUID(CLSID_HvWaveRenderer, 0x3CBBA9C0, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA)
HV_DECLARE_GUID(CLSID_HvWave64Renderer, 0x3CBBA9C1, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B, 0xA2,
                0xBA)
HV_DECLARE_GUID(CLSID_HvAviRenderer, 0x3CBBA9C2, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B, 0xA2, 0xBA)
HV_DECLARE_GUID(CLSID_HvPngSequenceRenderer, 0x3CBBA9C3, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B, 0xA2,
                0xBA)
HV_DECLARE_GUID(CLSID_HvJpegSequenceRenderer, 0x3CBBA9C4, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B,
                0xA2, 0xBA)
HV_DECLARE_GUID(CLSID_HvBmpSequenceRenderer, 0x3CBBA9C5, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B, 0xA2,
                0xBA)
HV_DECLARE_GUID(CLSID_HvTiffSequenceRenderer, 0x3CBBA9C6, 0x6E0B, 0x4A53, 0x9D, 0x1F, 0x00, 0xAA, 0x00, 0x6B,
                0xA2, 0xBA)

// Result codes of renders.
#define HV_E_RENDERCANCELLED ((HRESULT)0x8004E00CL) // the progress object asked the writer to stop
#define HV_E_NOTEMPLATE ((HRESULT)0x8004E00AL)      // no template of that name
#define HV_E_NORENDERER ((HRESULT)0x8004E047L)      // no renderer class writes that file type
#define HV_E_NODATA ((HRESULT)0x800A0026L)          // a stream without data, or a read past its end

// Renderer class flags (GetFlags).
#define HVRENDERCLASS_AUDIO 0x1
#define HVRENDERCLASS_VIDEO 0x2
// Audio stream count of a template that makes one file per channel or per bus.
#define HVTEMPLATE_FILE_PER_CHANNEL 0xFFFFFF00u

#pragma pack(push, 8)
// A render template, 1,024 bytes. Templates are allocated by the core library and freed with free().
typedef struct tagHVTEMPLATExV2 {
    int32_t cbSize;  // 1024
    uint8_t version; // 2
    uint8_t abPad0[3];
    uint32_t dwFlags; // the kind in the top byte
    uint8_t abReserved0[28];
    GUID classId;              // at 40: the renderer class the template belongs to
    int32_t dwReserved1;       // at 56
    uint32_t cAudioStreams;    // at 60: 0 none, HVTEMPLATE_FILE_PER_CHANNEL a file per channel or bus
    int32_t adwReserved2[2];   // at 64
    _hvwaveformat audio;       // at 72: rate at 80, channels at 84, channel mask at 88
    int32_t alAudioExtra[8];   // at 168: audio extension values a renderer keeps with its format
    uint8_t abReserved3[60];   // at 200
    int32_t cVideoStreams;     // at 260
    BITMAPINFOHEADER bih;      // at 264: width 268, height 272
    tHVVIDEOEXTENSION vex;     // at 304: field order 316, rate 320, aspect 328, gamma 336
    uint8_t abReserved4[144];  // at 368
    uint32_t dwStereo;         // at 512: stereoscopic mode in the low byte, offset bits 8..16, swap bit 17
    int32_t iColorSpace;       // at 516
    int32_t adwReserved5[2];   // at 520
    int32_t aTextBlock[3];     // at 528, 532, 536
    WCHAR szName[128];         // at 540
    WCHAR szDescription[114];  // at 796
} tagHVTEMPLATExV2;
#pragma pack(pop)
static_assert(sizeof(tagHVTEMPLATExV2) == 1024);
static_assert(offsetof(tagHVTEMPLATExV2, classId) == 40 && offsetof(tagHVTEMPLATExV2, cAudioStreams) == 60);
static_assert(offsetof(tagHVTEMPLATExV2, audio) == 72 && offsetof(tagHVTEMPLATExV2, audio.nSamplesPerSec) == 80);
static_assert(offsetof(tagHVTEMPLATExV2, audio.nChannels) == 84 &&
              offsetof(tagHVTEMPLATExV2, audio.dwChannelMask) == 88);
static_assert(offsetof(tagHVTEMPLATExV2, cVideoStreams) == 260 && offsetof(tagHVTEMPLATExV2, bih.biWidth) == 268);
static_assert(offsetof(tagHVTEMPLATExV2, bih.biHeight) == 272 &&
              offsetof(tagHVTEMPLATExV2, vex.eInterlace) == 316);
static_assert(offsetof(tagHVTEMPLATExV2, vex.dFPS) == 320 && offsetof(tagHVTEMPLATExV2, vex.dPixelAspect) == 328);
static_assert(offsetof(tagHVTEMPLATExV2, dwStereo) == 512 && offsetof(tagHVTEMPLATExV2, aTextBlock) == 528);

// Progress of a long operation; a writer stops when SetPosition or TestCancel answers HV_E_RENDERCANCELLED.
struct IHvProgress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Begin(LPCWSTR text, int64_t total) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE SetText(LPCWSTR text) = 0;              // 4
    virtual HRESULT STDMETHODCALLTYPE SetRange(int64_t total) = 0;            // 5
    virtual HRESULT STDMETHODCALLTYPE SetPosition(int64_t position) = 0;      // 6
    virtual HRESULT STDMETHODCALLTYPE TestCancel() = 0;                       // 7
    virtual HRESULT STDMETHODCALLTYPE Finish() = 0;                           // 8
};

// A file writer. Calls come in this order: AddStream for every stream, SetMeta, SetFileName, Render,
// GetFileName, Close. A failed or cancelled render leaves no file behind.
struct IHvRenderFile : public IUnknown {
    // A video render stream (IHvReadVideoRenderStream) or an audio stream (IHvReadAudioStream).
    virtual HRESULT STDMETHODCALLTYPE AddStream(IUnknown* stream, int index) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE SetMeta(IUnknown* meta) = 0;                 // 4
    virtual HRESULT STDMETHODCALLTYPE SetFileName(LPCWSTR path) = 0;               // 5
    virtual HRESULT STDMETHODCALLTYPE Render(IHvProgress* progress) = 0;           // 6
    virtual HRESULT STDMETHODCALLTYPE GetFileName(LPWSTR path, int cch) = 0;       // 7
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;                                 // 8
};

// A renderer class: one file type with its templates.
struct IHvRenderFileClass : public IUnknown {
    // A copy of chosen adapted to the project's basic template (null chosen: the class's default); E_NOTIMPL
    // when the class keeps templates as they are.
    virtual HRESULT STDMETHODCALLTYPE AdaptTemplate(const tagHVTEMPLATExV2* basic, const tagHVTEMPLATExV2* chosen,
                                                    tagHVTEMPLATExV2** adapted) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE CreateRenderFile(const tagHVTEMPLATExV2* templ,
                                                       IHvRenderFile** writer) = 0;        // 4
    virtual HRESULT STDMETHODCALLTYPE GetClassId(GUID* clsid) = 0;                    // 5
    virtual HRESULT STDMETHODCALLTYPE GetFlags(uint32_t* flags) = 0;                  // 6
    virtual HRESULT STDMETHODCALLTYPE GetName(LPWSTR text, int cch) = 0;              // 7
    // Extensions without dots, separated by ';', the default first.
    virtual HRESULT STDMETHODCALLTYPE GetExtensions(LPWSTR text, int cch) = 0; // 8
    virtual HRESULT STDMETHODCALLTYPE GetTemplateCount(int* count) = 0;       // 9
    // A copy of template index (free it with free()).
    virtual HRESULT STDMETHODCALLTYPE GetTemplate(int index, tagHVTEMPLATExV2** out) = 0; // 10
};

__CRT_UUID_DECL(IHvProgress, 0xD6EBCEC1, 0x766C, 0x11D3, 0x96, 0x27, 0x00, 0xC0, 0x4F, 0x68, 0xBE, 0x42)
__CRT_UUID_DECL(IHvRenderFile, 0x2B7E61D0, 0x44A9, 0x4C1E, 0x8F, 0x0B, 0x5D, 0x31, 0x7A, 0xC2, 0x96, 0x14)
__CRT_UUID_DECL(IHvRenderFileClass, 0x2B7E61D1, 0x44A9, 0x4C1E, 0x8F, 0x0B, 0x5D, 0x31, 0x7A, 0xC2, 0x96, 0x14)

// The project's formats as a template: audio streams with a format, video streams with a header and its
// frame description.
HVCORE_FN(HRESULT)
HvFio_InitBasicTemplate(tagHVTEMPLATExV2* templ, int audioStreams, const WAVEFORMATEX* wfx, int videoStreams,
                        const BITMAPINFOHEADER* bih, double fps, int fieldOrder, double pixelAspect, double gamma);
HVCORE_FN(HRESULT) HvFio_InitBasicAudioTemplate(tagHVTEMPLATExV2* templ, const WAVEFORMATEX* wfx);
// The class's default template fitted to the basic one (named "Project Settings").
HVCORE_FN(HRESULT)
HvFio_MakeProjectDefaultTemplate(IHvRenderFileClass* cls, const tagHVTEMPLATExV2* basic, tagHVTEMPLATExV2** out);
HVCORE_FN(tagHVTEMPLATExV2*) HvFio_CopyTemplate(const tagHVTEMPLATExV2* templ);
// Replaces *slot by a copy of templ (the old one freed).
HVCORE_FN(HRESULT) HvFio_SetTemplate(tagHVTEMPLATExV2** slot, const tagHVTEMPLATExV2* templ);
// A copy of the class's template of that name (compared without case), or null.
HVCORE_FN(tagHVTEMPLATExV2*) HvFio_GetTemplateByName(IHvRenderFileClass* cls, LPCWSTR name);
// The class's default extension with its dot.
HVCORE_FN(HRESULT) HvFio_GetDefaultRendererExtension(IHvRenderFileClass* cls, LPWSTR text, int cch);

// The built-in renderer classes (each answer holds a reference).
HVCORE_FN(int) HvFio_GetRenderFileClassCount();
HVCORE_FN(HRESULT) HvFio_GetRenderFileClassByIndex(int index, IHvRenderFileClass** out);
HVCORE_FN(HRESULT) HvFio_GetRenderFileClassById(REFCLSID clsid, IHvRenderFileClass** out);
// By class name or by one of its extensions (with or without the dot, without case); an empty name takes the
// extension of path. HV_E_NORENDERER when no class matches.
HVCORE_FN(HRESULT) HvFio_FindRenderFileClass(LPCWSTR name, LPCWSTR path, IHvRenderFileClass** out);

// The numbered file of frame n of an image-sequence render: the target's name, six digits, its extension.
HVCORE_FN(HRESULT) HvFio_ImageSequenceFileName(LPCWSTR target, int64_t frame, LPWSTR out, int cch);
