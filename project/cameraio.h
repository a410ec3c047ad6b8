// The project's camera settings record: int32 36 (its size) and the four 64-bit camera values.
#pragma once
#include <windows.h>
#include <objidl.h>

#include "hvcore/hvcamera.h"

HRESULT Project_WriteCameraSettings(const tCAMERASETTINGS* camera, IStream* stream, uint32_t flags);
// A stored size of 4 or less leaves the camera as it is; a larger one gives at most the four values and the
// rest of the record is skipped.
HRESULT Project_ReadCameraSettings(IStream* stream, uint32_t flags, tCAMERASETTINGS* camera);
