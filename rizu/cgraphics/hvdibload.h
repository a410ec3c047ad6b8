// Image files to DIBs through the Windows Imaging Component: frame 0 of any format WIC decodes becomes a new
// packed 32-bit BGRA DIB (pixel type 28, bottom-up rows, straight alpha; 255 where the image has none).
#pragma once

#include "rizu/cgraphics/chvdib.h"

// Largest picture decoded, in pixels (16384 x 16384): larger ones fail with WINCODEC_ERR_IMAGESIZEOUTOFRANGE
// before anything is allocated.
constexpr unsigned long long kHvMaxDecodedPixels = 16384ull * 16384ull;

// The holder is emptied first and receives the DIB on success. E_POINTER without a holder, E_INVALIDARG for
// an empty path or block, 0x8004E01B when the imaging factory was not initialised (HvInitWIC), else the
// decoder's failure (a damaged or truncated file) or E_OUTOFMEMORY.
HRESULT HvLoadDibFromDisk(const wchar_t* path, CHvPtr<CHvDib>* holder);
HRESULT HvLoadDibFromMemory(const void* data, DWORD size, CHvPtr<CHvDib>* holder);
