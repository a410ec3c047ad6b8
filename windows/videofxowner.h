// Services of the FX windows that the video plug-in host uses: the kind of a video FX chain's owner and the
// pixels of a packed bitmap.
#pragma once
#include <windows.h>

// The kind code stored at the start of the owner object when it is 1 to 9 or 11; 0 for any other value or
// no owner.
int VideoFxChainOwner_GetKind(const void* owner);

// The given pixel pointer, or, when it is null, the pixels of the packed bitmap: right after the 40-byte
// header and its colour table.
void* HvDibResolveBits(const BITMAPINFOHEADER* header, const void* pixels);
