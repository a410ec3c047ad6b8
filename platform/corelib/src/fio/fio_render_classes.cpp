// The built-in renderer classes and their templates. Every template describes the project's own picture size,
// frame rate and sample rate (zeros in a template stand for the project's values), since the program renders
// at the project's formats; templates differ in sample depth and in which streams they carry.
#include "fio_render_writer.h"

#include <wincodec.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace fio {

namespace {

enum class Kind { Wave, Wave64, Avi, Png, Jpeg, Bmp, Tiff };

struct TemplateSpec {
    const wchar_t* name;
    bool audio, video;
    int sampleType; // HVSAMPLE_*, 0 = the project's
};

struct ClassSpec {
    const GUID* clsid;
    Kind kind;
    const wchar_t* name;
    const wchar_t* extensions;
    uint32_t flags;
    const TemplateSpec* templates;
    int templateCount;
};

const TemplateSpec kWaveTemplates[] = {
    {L"Project Settings", true, false, 0},
    {L"16 Bit PCM", true, false, HVSAMPLE_INT16},
    {L"24 Bit PCM", true, false, HVSAMPLE_INT24},
    {L"32 Bit Float", true, false, HVSAMPLE_FLOAT32},
};
const TemplateSpec kAviTemplates[] = {
    {L"Project Settings", true, true, HVSAMPLE_INT16},
    {L"Project Settings, Video Only", false, true, 0},
    {L"Project Settings, Audio Only", true, false, HVSAMPLE_INT16},
};
const TemplateSpec kImageTemplates[] = {
    {L"Project Settings", false, true, 0},
};

const ClassSpec kClasses[] = {
    {&CLSID_HvWaveRenderer, Kind::Wave, L"Wave (Microsoft)", L"wav", HVRENDERCLASS_AUDIO, kWaveTemplates, 4},
    {&CLSID_HvWave64Renderer, Kind::Wave64, L"Wave64", L"w64", HVRENDERCLASS_AUDIO, kWaveTemplates, 4},
    {&CLSID_HvAviRenderer, Kind::Avi, L"Video for Windows", L"avi", HVRENDERCLASS_AUDIO | HVRENDERCLASS_VIDEO,
     kAviTemplates, 3},
    {&CLSID_HvPngSequenceRenderer, Kind::Png, L"Image Sequence (PNG)", L"png", HVRENDERCLASS_VIDEO, kImageTemplates, 1},
    {&CLSID_HvJpegSequenceRenderer, Kind::Jpeg, L"Image Sequence (JPEG)", L"jpg;jpeg", HVRENDERCLASS_VIDEO,
     kImageTemplates, 1},
    {&CLSID_HvBmpSequenceRenderer, Kind::Bmp, L"Image Sequence (BMP)", L"bmp", HVRENDERCLASS_VIDEO, kImageTemplates, 1},
    {&CLSID_HvTiffSequenceRenderer, Kind::Tiff, L"Image Sequence (TIFF)", L"tif;tiff", HVRENDERCLASS_VIDEO,
     kImageTemplates, 1},
};
constexpr int kClassCount = int(sizeof(kClasses) / sizeof(kClasses[0]));

// Copies text into a caller's buffer; E_NOT_SUFFICIENT_BUFFER when it does not fit.
HRESULT CopyClassText(const wchar_t* text, LPWSTR out, int cch) {
    if (!out || cch <= 0) return E_INVALIDARG;
    const size_t n = std::wcslen(text);
    if (n >= size_t(cch)) return E_NOT_SUFFICIENT_BUFFER;
    std::memcpy(out, text, (n + 1) * sizeof(wchar_t));
    return S_OK;
}

tagHVTEMPLATExV2* NewTemplate() {
    auto* t = static_cast<tagHVTEMPLATExV2*>(std::calloc(1, sizeof(tagHVTEMPLATExV2)));
    if (t) {
        t->cbSize = sizeof(tagHVTEMPLATExV2);
        t->version = 2;
    }
    return t;
}

// The template of a spec, with the project's values left at zero.
void FillTemplate(const ClassSpec& cls, const TemplateSpec& spec, tagHVTEMPLATExV2* t) {
    t->classId = *cls.clsid;
    std::wcsncpy(t->szName, spec.name, 127);
    if (spec.audio) {
        t->cAudioStreams = 1;
        t->audio.eSampleType = spec.sampleType;
    }
    if (spec.video) {
        t->cVideoStreams = 1;
        t->bih.biSize = sizeof(BITMAPINFOHEADER);
        t->bih.biPlanes = 1;
        t->bih.biBitCount = 24;
        t->vex.cbSize = sizeof(tHVVIDEOEXTENSION);
        t->vex.eSpace = -1;
    }
}

int BitsOf(int sampleType) {
    switch (sampleType) {
    case HVSAMPLE_UINT8: return 8;
    case HVSAMPLE_INT16: return 16;
    case HVSAMPLE_INT24: return 24;
    case HVSAMPLE_INT32:
    case HVSAMPLE_FLOAT32: return 32;
    case HVSAMPLE_FLOAT64: return 64;
    default: return 0;
    }
}

class RenderFileClass final : public FioUnknown<IHvRenderFileClass, IID_IHvRenderFileClass> {
public:
    explicit RenderFileClass(const ClassSpec& spec) : spec_(spec) {}

    HRESULT STDMETHODCALLTYPE AdaptTemplate(const tagHVTEMPLATExV2* basic, const tagHVTEMPLATExV2* chosen,
                                            tagHVTEMPLATExV2** adapted) override {
        if (!adapted) return E_POINTER;
        *adapted = nullptr;
        if (!basic) return E_INVALIDARG;
        tagHVTEMPLATExV2* t = chosen ? HvFio_CopyTemplate(chosen) : nullptr;
        if (!chosen) {
            t = NewTemplate();
            if (t) FillTemplate(spec_, spec_.templates[0], t);
        }
        if (!t) return E_OUTOFMEMORY;
        if (t->cAudioStreams) {
            // The mix renders at the project's rate and channels; the template chooses only the depth.
            const int type = t->audio.eSampleType ? t->audio.eSampleType : basic->audio.eSampleType;
            const int bits = BitsOf(type) ? BitsOf(type) : 16;
            const int tag = type >= HVSAMPLE_FLOAT32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
            const int rate = basic->audio.nSamplesPerSec ? basic->audio.nSamplesPerSec : 48000;
            const int channels = basic->audio.nChannels ? basic->audio.nChannels : 2;
            const HRESULT hr = t->audio.InitAsWfx(tag, rate, bits, channels, basic->audio.dwChannelMask, bits);
            if (FAILED(hr)) {
                std::free(t);
                return hr;
            }
        }
        if (t->cVideoStreams) {
            if (!t->bih.biWidth) t->bih.biWidth = basic->bih.biWidth;
            if (!t->bih.biHeight) t->bih.biHeight = basic->bih.biHeight;
            t->bih.biSizeImage = DWORD(((t->bih.biWidth * t->bih.biBitCount + 31) / 32) * 4 * std::abs(t->bih.biHeight));
            if (t->vex.dFPS <= 0) t->vex.dFPS = basic->vex.dFPS;
            if (t->vex.dPixelAspect <= 0) t->vex.dPixelAspect = basic->vex.dPixelAspect;
            if (t->vex.dGamma <= 0) t->vex.dGamma = basic->vex.dGamma;
            t->vex.eInterlace = basic->vex.eInterlace;
            if (!t->dwStereo) t->dwStereo = basic->dwStereo;
        }
        *adapted = t;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateRenderFile(const tagHVTEMPLATExV2* templ, IHvRenderFile** writer) override {
        if (!writer) return E_POINTER;
        *writer = nullptr;
        if (!templ || templ->cbSize != sizeof(tagHVTEMPLATExV2)) return E_INVALIDARG;
        switch (spec_.kind) {
        case Kind::Wave: return CreateWaveWriter(*templ, false, writer);
        case Kind::Wave64: return CreateWaveWriter(*templ, true, writer);
        case Kind::Avi: return CreateAviWriter(*templ, writer);
        case Kind::Png: return CreateImageSequenceWriter(*templ, GUID_ContainerFormatPng, writer);
        case Kind::Jpeg: return CreateImageSequenceWriter(*templ, GUID_ContainerFormatJpeg, writer);
        case Kind::Bmp: return CreateImageSequenceWriter(*templ, GUID_ContainerFormatBmp, writer);
        case Kind::Tiff: return CreateImageSequenceWriter(*templ, GUID_ContainerFormatTiff, writer);
        }
        return E_UNEXPECTED;
    }

    HRESULT STDMETHODCALLTYPE GetClassId(GUID* clsid) override {
        if (!clsid) return E_POINTER;
        *clsid = *spec_.clsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFlags(uint32_t* flags) override {
        if (!flags) return E_POINTER;
        *flags = spec_.flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(LPWSTR text, int cch) override { return CopyClassText(spec_.name, text, cch); }
    HRESULT STDMETHODCALLTYPE GetExtensions(LPWSTR text, int cch) override {
        return CopyClassText(spec_.extensions, text, cch);
    }
    HRESULT STDMETHODCALLTYPE GetTemplateCount(int* count) override {
        if (!count) return E_POINTER;
        *count = spec_.templateCount;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTemplate(int index, tagHVTEMPLATExV2** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index < 0 || index >= spec_.templateCount) return E_INVALIDARG;
        tagHVTEMPLATExV2* t = NewTemplate();
        if (!t) return E_OUTOFMEMORY;
        FillTemplate(spec_, spec_.templates[index], t);
        *out = t;
        return S_OK;
    }

private:
    const ClassSpec& spec_;
};

bool HasExtension(const wchar_t* list, const wchar_t* ext) {
    if (*ext == L'.') ++ext;
    if (!*ext) return false;
    const size_t n = std::wcslen(ext);
    for (const wchar_t* p = list; *p;) {
        const wchar_t* end = std::wcschr(p, L';');
        const size_t len = end ? size_t(end - p) : std::wcslen(p);
        if (len == n && _wcsnicmp(p, ext, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

} // namespace

} // namespace fio

int HvFio_GetRenderFileClassCount() {
    return fio::kClassCount;
}

HRESULT HvFio_GetRenderFileClassByIndex(int index, IHvRenderFileClass** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index < 0 || index >= fio::kClassCount) return E_INVALIDARG;
    *out = new (std::nothrow) fio::RenderFileClass(fio::kClasses[index]);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT HvFio_GetRenderFileClassById(REFCLSID clsid, IHvRenderFileClass** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (int i = 0; i < fio::kClassCount; ++i)
        if (IsEqualGUID(clsid, *fio::kClasses[i].clsid)) return HvFio_GetRenderFileClassByIndex(i, out);
    return HV_E_NORENDERER;
}

HRESULT HvFio_FindRenderFileClass(LPCWSTR name, LPCWSTR path, IHvRenderFileClass** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const wchar_t* ext = nullptr;
    if (name && *name) {
        for (int i = 0; i < fio::kClassCount; ++i)
            if (_wcsicmp(name, fio::kClasses[i].name) == 0) return HvFio_GetRenderFileClassByIndex(i, out);
        ext = name;
    } else if (path) {
        const wchar_t* dot = std::wcsrchr(path, L'.');
        const wchar_t* slash = std::wcsrchr(path, L'\\');
        if (dot && (!slash || dot > slash)) ext = dot;
    }
    if (ext)
        for (int i = 0; i < fio::kClassCount; ++i)
            if (fio::HasExtension(fio::kClasses[i].extensions, ext)) return HvFio_GetRenderFileClassByIndex(i, out);
    return HV_E_NORENDERER;
}

HRESULT HvFio_InitBasicTemplate(tagHVTEMPLATExV2* t, int audioStreams, const WAVEFORMATEX* wfx, int videoStreams,
                                const BITMAPINFOHEADER* bih, double fps, int fieldOrder, double pixelAspect,
                                double gamma) {
    if (!t) return E_POINTER;
    std::memset(t, 0, sizeof(*t));
    t->cbSize = sizeof(*t);
    t->version = 2;
    t->cAudioStreams = uint32_t(audioStreams > 0 ? audioStreams : 0);
    if (wfx) {
        const HRESULT hr = t->audio.Init(32, wfx);
        if (FAILED(hr)) return hr;
    }
    t->cVideoStreams = videoStreams > 0 ? videoStreams : 0;
    if (bih) t->bih = *bih;
    HvFio_InitVideoExtension(&t->vex, fps, fieldOrder, pixelAspect > 0 ? pixelAspect : 1.0);
    t->vex.dGamma = gamma;
    std::wcsncpy(t->szName, L"Project Settings", 127);
    return S_OK;
}

HRESULT HvFio_InitBasicAudioTemplate(tagHVTEMPLATExV2* t, const WAVEFORMATEX* wfx) {
    return HvFio_InitBasicTemplate(t, 1, wfx, 0, nullptr, 0, 0, 1.0, 0);
}

HRESULT HvFio_MakeProjectDefaultTemplate(IHvRenderFileClass* cls, const tagHVTEMPLATExV2* basic,
                                         tagHVTEMPLATExV2** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!cls || !basic) return E_INVALIDARG;
    const HRESULT hr = cls->AdaptTemplate(basic, nullptr, out);
    if (SUCCEEDED(hr) && *out) std::wcsncpy((*out)->szName, L"Project Settings", 127);
    return hr;
}

tagHVTEMPLATExV2* HvFio_CopyTemplate(const tagHVTEMPLATExV2* templ) {
    if (!templ) return nullptr;
    auto* t = static_cast<tagHVTEMPLATExV2*>(std::malloc(sizeof(tagHVTEMPLATExV2)));
    if (t) std::memcpy(t, templ, sizeof(*t));
    return t;
}

HRESULT HvFio_SetTemplate(tagHVTEMPLATExV2** slot, const tagHVTEMPLATExV2* templ) {
    if (!slot) return E_POINTER;
    tagHVTEMPLATExV2* copy = nullptr;
    if (templ && !(copy = HvFio_CopyTemplate(templ))) return E_OUTOFMEMORY;
    std::free(*slot);
    *slot = copy;
    return S_OK;
}

tagHVTEMPLATExV2* HvFio_GetTemplateByName(IHvRenderFileClass* cls, LPCWSTR name) {
    if (!cls || !name) return nullptr;
    int count = 0;
    if (FAILED(cls->GetTemplateCount(&count))) return nullptr;
    for (int i = 0; i < count; ++i) {
        tagHVTEMPLATExV2* t = nullptr;
        if (FAILED(cls->GetTemplate(i, &t)) || !t) continue;
        if (_wcsicmp(t->szName, name) == 0) return t;
        std::free(t);
    }
    return nullptr;
}

HRESULT HvFio_GetDefaultRendererExtension(IHvRenderFileClass* cls, LPWSTR text, int cch) {
    if (!cls || !text || cch < 2) return E_INVALIDARG;
    wchar_t list[64] = {};
    HRESULT hr = cls->GetExtensions(list, 64);
    if (FAILED(hr)) return hr;
    if (wchar_t* end = std::wcschr(list, L';')) *end = 0;
    text[0] = L'.';
    return fio::CopyClassText(list, text + 1, cch - 1);
}
