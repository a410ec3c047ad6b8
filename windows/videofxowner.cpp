#include "windows/videofxowner.h"

#include "hvcore/hvdib.h"

#include <cstdint>
#include <cstring>

int VideoFxChainOwner_GetKind(const void* owner) {
    if (!owner) return 0;
    int32_t kind = 0;
    std::memcpy(&kind, owner, sizeof(kind));
    return (kind >= 1 && kind <= 9) || kind == 11 ? kind : 0;
}

void* HvDibResolveBits(const BITMAPINFOHEADER* header, const void* pixels) {
    if (pixels) return const_cast<void*>(pixels);
    return header ? HvDibGetBits(header) : nullptr;
}
