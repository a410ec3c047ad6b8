// Stream format records, wave formats, frame sizes and the time conversions that all readers share.
#include "fio_internal.h"

#include <mmreg.h>

#include <cmath>
#include <cstring>

namespace {

const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Round to nearest, ties to even (the FPU's default mode).
int64_t RoundNearest(double x) {
    return (int64_t)std::nearbyint(x);
}

uint32_t NormalisedFourCC(uint32_t fcc) {
    if (fcc == fio::FourCC("YUYV") || fcc == fio::FourCC("yuy2")) return fio::FourCC("YUY2");
    if (fcc == fio::FourCC("uyvy")) return fio::FourCC("UYVY");
    if (fcc == fio::FourCC("i420") || fcc == fio::FourCC("IYUV")) return fio::FourCC("I420");
    return fcc;
}

} // namespace

int64_t HvFio_SamplesFromTime(int64_t time, double sampleRate) {
    return (int64_t)((double)time * 1e-7 * sampleRate + 0.5);
}

HRESULT HvFio_TimeFromSamples(int64_t samples, double sampleRate, int64_t* time) {
    if (!time) return E_INVALIDARG;
    if (sampleRate == 0) return E_FAIL;
    *time = (int64_t)((double)samples * 1e7 / sampleRate + 0.5);
    return S_OK;
}

int64_t HvFio_FramesFromTime(int64_t time, double fps) {
    return RoundNearest((double)time * 1e-7 * fps + 1e-5 - 0.499999985);
}

HRESULT HvFio_TimeFromFrames(int64_t frames, double fps, int64_t* time) {
    if (!time) return E_INVALIDARG;
    if (!(fps > 0)) return E_FAIL;
    *time = RoundNearest((double)frames * 1e7 / fps + 1e-5 - 0.499999985);
    return S_OK;
}

int32_t HvYUVImageBytesAndOffsets(const BITMAPINFOHEADER* bih, tHVYUVPITCH* pitch) {
    if (!bih) return 0;
    const int64_t w = bih->biWidth;
    const int64_t h = bih->biHeight < 0 ? -(int64_t)bih->biHeight : bih->biHeight;
    if (w <= 0 || w > 65536 || h > 65536) return 0;
    const uint32_t fcc = NormalisedFourCC(bih->biCompression);
    tHVYUVPITCH p{};
    int64_t bytes = 0;
    if (fcc == fio::FourCC("YUY2") || fcc == fio::FourCC("UYVY")) {
        p.lPitch = (int32_t)(((w + 1) / 2) * 4);
        bytes = p.lPitch * h;
    } else if (fcc == fio::FourCC("I420")) {
        const int64_t cw = (w + 1) / 2, ch = (h + 1) / 2;
        p.lPitch = (int32_t)w;
        p.lUOffset = (int32_t)(w * h);
        p.lUPitch = (int32_t)cw;
        p.lVOffset = (int32_t)(w * h + cw * ch);
        p.lVPitch = (int32_t)cw;
        bytes = w * h + 2 * cw * ch;
    } else if (fcc == fio::FourCC("v210")) {
        p.lPitch = (int32_t)(((w + 47) / 48) * 128);
        bytes = p.lPitch * h;
    } else {
        return 0;
    }
    if (bytes > INT32_MAX) return 0;
    if (pitch) *pitch = p;
    return (int32_t)bytes;
}

int32_t HvFio_FrameBytes(const BITMAPINFOHEADER* bih, tHVYUVPITCH* pitch) {
    if (!bih) return 0;
    if (int32_t yuv = HvYUVImageBytesAndOffsets(bih, pitch)) return yuv;
    const int64_t w = bih->biWidth;
    const int64_t h = bih->biHeight < 0 ? -(int64_t)bih->biHeight : bih->biHeight;
    if (w <= 0 || w > 65536 || h > 65536 || bih->biBitCount == 0) return 0;
    if (bih->biCompression != BI_RGB && bih->biCompression != BI_BITFIELDS) {
        // Compressed frames have no fixed size: the header's image size is the largest frame.
        if (pitch) *pitch = tHVYUVPITCH{};
        return (int32_t)bih->biSizeImage;
    }
    const int64_t row = ((w * bih->biBitCount + 31) >> 3) & ~3LL;
    if (row * h > INT32_MAX) return 0;
    if (pitch) *pitch = tHVYUVPITCH{(int32_t)row, 0, 0, 0, 0};
    return (int32_t)(row * h);
}

void HvMemoryToken_InitPlain(_hvmemorytoken* token, void* data, int32_t bytes) {
    if (!token) return;
    *token = _hvmemorytoken{};
    token->pBase = (uint64_t)(uintptr_t)data;
    token->cbSize = bytes;
    token->cbCapacity = bytes;
    token->dwOwnerPid = GetCurrentProcessId();
}

void HvFio_InitVideoExtension(tHVVIDEOEXTENSION* vex, double fps, int interlace, double pixelAspect) {
    if (!vex) return;
    *vex = tHVVIDEOEXTENSION{};
    vex->cbSize = sizeof(tHVVIDEOEXTENSION);
    vex->eSpace = -1;
    vex->eInterlace = interlace;
    vex->dFPS = fps;
    vex->dPixelAspect = pixelAspect > 0 ? pixelAspect : 1.0;
}

HRESULT _hvwaveformat::InitAsWfx(int formatTag, int sampleRate, int bits, int channels, uint32_t channelMask,
                                 int validBits) {
    WAVEFORMATEXTENSIBLE x{};
    const bool extensible =
        channels > 2 || (bits % 8) != 0 || (validBits && validBits != bits) || channelMask;
    const int container = (bits + 7) / 8 * 8;
    x.Format.nChannels = (WORD)channels;
    x.Format.nSamplesPerSec = (DWORD)sampleRate;
    x.Format.wBitsPerSample = (WORD)container;
    x.Format.nBlockAlign = (WORD)(container / 8 * channels);
    x.Format.nAvgBytesPerSec = x.Format.nBlockAlign * (DWORD)sampleRate;
    if (extensible && (formatTag == WAVE_FORMAT_PCM || formatTag == WAVE_FORMAT_IEEE_FLOAT)) {
        x.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        x.Format.cbSize = 22;
        x.Samples.wValidBitsPerSample = (WORD)(validBits ? validBits : bits);
        x.dwChannelMask = channelMask;
        x.SubFormat = formatTag == WAVE_FORMAT_IEEE_FLOAT ? kSubtypeFloat : kSubtypePcm;
    } else {
        x.Format.wFormatTag = (WORD)formatTag;
        x.Format.wBitsPerSample = (WORD)bits;
    }
    return Init(32, &x.Format);
}

HRESULT _hvwaveformat::Init(uint32_t how, const WAVEFORMATEX* wfx) {
    if (!wfx) return E_INVALIDARG;
    *this = _hvwaveformat{};
    dwInit = how;
    wFormatTag = wfx->wFormatTag;
    nSamplesPerSec = (int32_t)wfx->nSamplesPerSec;
    nChannels = wfx->nChannels;
    nBlockAlign = wfx->nBlockAlign;
    nAvgBytesPerSec = (int32_t)wfx->nAvgBytesPerSec;
    wBitsPerSample = wfx->wBitsPerSample;
    wValidBitsPerSample = wfx->wBitsPerSample;
    bool isFloat = wfx->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    bool isPcm = wfx->wFormatTag == WAVE_FORMAT_PCM;
    if (wfx->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        if (wfx->cbSize < 22) return E_INVALIDARG;
        const WAVEFORMATEXTENSIBLE* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(wfx);
        SubFormat = x->SubFormat;
        dwChannelMask = x->dwChannelMask;
        wValidBitsPerSample =
            x->Samples.wValidBitsPerSample ? x->Samples.wValidBitsPerSample : wfx->wBitsPerSample;
        isPcm = IsEqualGUID(x->SubFormat, kSubtypePcm);
        isFloat = IsEqualGUID(x->SubFormat, kSubtypeFloat);
    } else if (!isPcm && !isFloat && wfx->cbSize) {
        cbExtra = (uint16_t)(wfx->cbSize < sizeof(abExtra) ? wfx->cbSize : sizeof(abExtra));
        memcpy(abExtra, wfx + 1, cbExtra);
    }
    // Plain PCM of odd widths (20 bits in 3 bytes) lives in whole-byte containers.
    if (nChannels > 0 && nBlockAlign > 0 && nBlockAlign % nChannels == 0 && (isPcm || isFloat))
        wBitsPerSample = nBlockAlign / nChannels * 8;
    const int bytes = wBitsPerSample / 8;
    if (isPcm && wBitsPerSample % 8 == 0 && bytes >= 1 && bytes <= 4 && wValidBitsPerSample <= wBitsPerSample)
        eSampleType = HVSAMPLE_UINT8 + bytes - 1;
    else if (isFloat && wBitsPerSample == 32)
        eSampleType = HVSAMPLE_FLOAT32;
    else if (isFloat && wBitsPerSample == 64)
        eSampleType = HVSAMPLE_FLOAT64;
    else
        eSampleType = HVSAMPLE_COMPRESSED;
    return S_OK;
}

int _hvwaveformat::BitsPerSample() const {
    return wValidBitsPerSample ? wValidBitsPerSample : wBitsPerSample;
}

int _hvwaveformat::FormatTag() const {
    if (wFormatTag == WAVE_FORMAT_EXTENSIBLE) return (int)SubFormat.Data1;
    return wFormatTag;
}

bool _hvwaveformat::IsCompressed() const {
    return eSampleType == HVSAMPLE_COMPRESSED;
}

int _hvwaveformat::ToWaveFormatEx(WAVEFORMATEXTENSIBLE* out) const {
    if (!out) return 0;
    *out = WAVEFORMATEXTENSIBLE{};
    out->Format.wFormatTag = wFormatTag;
    out->Format.nChannels = (WORD)nChannels;
    out->Format.nSamplesPerSec = (DWORD)nSamplesPerSec;
    out->Format.nAvgBytesPerSec = (DWORD)nAvgBytesPerSec;
    out->Format.nBlockAlign = (WORD)nBlockAlign;
    out->Format.wBitsPerSample = (WORD)wBitsPerSample;
    if (wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        out->Format.cbSize = 22;
        out->Samples.wValidBitsPerSample = (WORD)wValidBitsPerSample;
        out->dwChannelMask = dwChannelMask;
        out->SubFormat = SubFormat;
        return sizeof(WAVEFORMATEXTENSIBLE);
    }
    return sizeof(WAVEFORMATEX);
}

HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const _hvwaveformat* wfx,
                                  const tHVAUDIOEXTENSION* aex, int64_t length) {
    if (!info || !wfx) return E_INVALIDARG;
    memset(info, 0, sizeof(*info));
    info->cbSize = sizeof(*info);
    info->eStreamType = HVSTREAM_AUDIO;
    info->llLength = length;
    if (aex && aex->cbSize == (int32_t)sizeof(tHVAUDIOEXTENSION)) info->aex = *aex;
    info->wfx = *wfx;
    return S_OK;
}

HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const WAVEFORMATEX* wfx,
                                  const tHVAUDIOEXTENSION* aex, int64_t length) {
    if (!info || !wfx) return E_INVALIDARG;
    _hvwaveformat w;
    HRESULT hr = w.Init(32, wfx);
    if (FAILED(hr)) return hr;
    return HvFio_SetStreamFormatInfo(info, &w, aex, length);
}

HRESULT HvFio_SetStreamFormatInfo(_HVFILESTREAMFORMATINFOv2* info, const BITMAPINFOHEADER* bih,
                                  const tHVVIDEOEXTENSION* vex, int64_t length) {
    if (!info || !bih) return E_INVALIDARG;
    memset(info, 0, sizeof(*info));
    info->cbSize = sizeof(*info);
    info->eStreamType = HVSTREAM_VIDEO;
    info->llLength = length;
    if (vex && vex->cbSize == (int32_t)sizeof(tHVVIDEOEXTENSION))
        info->vex = *vex;
    else
        HvFio_InitVideoExtension(&info->vex, 0, 0, 1.0);
    info->bih = *bih;
    info->bih.biSize = sizeof(BITMAPINFOHEADER);
    if (info->bih.biPlanes == 0) info->bih.biPlanes = 1;
    if (info->bih.biSizeImage == 0) info->bih.biSizeImage = (DWORD)HvFio_FrameBytes(&info->bih, nullptr);
    return S_OK;
}

HRESULT HvFio_ConvertToV2ifV1(IHvReadFile* reader, int stream, _HVFILESTREAMFORMATINFOv2* record, int cb) {
    if (!record || cb < (int)sizeof(*record)) return E_INVALIDARG;
    if (record->cbSize == (int32_t)sizeof(*record)) return S_OK;
    // An older record: everything up to the bitmap header or wave format is there, the extension may not be.
    if (record->cbSize < 88 || record->cbSize > (int32_t)sizeof(*record)) return E_INVALIDARG;
    memset(reinterpret_cast<uint8_t*>(record) + record->cbSize, 0, sizeof(*record) - record->cbSize);
    record->cbSize = sizeof(*record);
    if (record->eStreamType == HVSTREAM_VIDEO && record->vex.cbSize != (int32_t)sizeof(tHVVIDEOEXTENSION)) {
        double fps = 0;
        if (reader) {
            fio::Ref<IHvReadStream> s;
            fio::Ref<IHvReadVideoStream> v;
            if (SUCCEEDED(reader->OpenStream(s.Out(), -1, stream, 0, nullptr)) &&
                SUCCEEDED(s->QueryInterface(IID_IHvReadVideoStream, reinterpret_cast<void**>(v.Out()))))
                v->GetFrameRate(&fps);
        }
        HvFio_InitVideoExtension(&record->vex, fps, 0, 1.0);
    }
    return S_OK;
}
