#include "project/cameraio.h"

#include "project/recordio.h"

#include <stddef.h>

namespace {
constexpr int32_t kCameraRecordSize = 4 + sizeof(tCAMERASETTINGS);
}

HRESULT Project_WriteCameraSettings(const tCAMERASETTINGS* camera, IStream* stream, uint32_t) {
    if (!camera || !stream) return E_POINTER;
    HRESULT hr = Stream_WriteInt32(stream, kCameraRecordSize);
    if (SUCCEEDED(hr)) hr = IStream_WriteExact(stream, camera, sizeof *camera);
    return hr;
}

HRESULT Project_ReadCameraSettings(IStream* stream, uint32_t, tCAMERASETTINGS* camera) {
    if (!camera || !stream) return E_POINTER;
    int32_t size = 0;
    HRESULT hr = Stream_ReadInt32(stream, &size);
    if (FAILED(hr) || size <= 4) return hr;
    // An older, shorter record gives the values it holds; the others keep what the camera had, and a cut
    // record changes nothing.
    tCAMERASETTINGS values = *camera;
    hr = Record_ReadHeader(stream, &values, sizeof values, static_cast<uint32_t>(size) - 4);
    if (SUCCEEDED(hr)) *camera = values;
    return hr;
}
