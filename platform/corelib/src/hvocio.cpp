#include "hvcore/hvocio.h"

int HvOcio_HasConfig() {
    return 0;
}

int HvOcio_GetColorSpaceByRole(const char*, char* name, int cch) {
    if (name && cch > 0) name[0] = 0;
    return 0;
}

int HvOcio_HasColorSpace(const char*) {
    return 0;
}

HRESULT HvOcio_ApplyTransform(const char*, const char*, const HVOCIOIMAGE* image) {
    if (!image || !image->data || image->width < 0 || image->height < 0 || image->channels < 1) return E_INVALIDARG;
    // Without a configuration every conversion is the identity.
    return S_OK;
}
