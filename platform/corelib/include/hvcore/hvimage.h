// Pictures from the program's resources as DIBs, and GDI drawing onto a DIB.
#pragma once
#include "hvcore.h"
#include "hvlang.h"

// A PNG (resource type "PNG") or JPEG (resource type "JPEG") picture of the language module (the program's
// module when the language module has none) as a new packed DIB of pixel type 28 (bottom-up, straight
// alpha), with its size when asked; null when the resource is missing or cannot be decoded. Free it with
// HvDibFree.
HVCORE_FN(BITMAPINFOHEADER*) HvLoadPngDib(HHVLANG lang, UINT id, int* width, int* height);
HVCORE_FN(BITMAPINFOHEADER*) HvLoadJpegDib(HHVLANG lang, UINT id, int* width, int* height);
// The same from bytes in memory (any format the imaging component reads).
HVCORE_FN(BITMAPINFOHEADER*) HvLoadImageDibFromMemory(const void* data, DWORD size, int* width, int* height);

// GDI drawing onto a packed DIB of pixel type 28: Start gives a device context over a copy of the pixels;
// End copies what GDI drew back into the DIB (pixels that GDI changed become opaque, since GDI leaves their
// alpha undefined) and releases the context. Null when the context cannot be made.
typedef struct tHVGDIDIBDRAW tHVGDIDIBDRAW;
HVCORE_FN(HDC) HvSkin_GDIDrawToDIB_Start(BITMAPINFOHEADER* dib, tHVGDIDIBDRAW** state);
HVCORE_FN(void) HvSkin_GDIDrawToDIB_End(tHVGDIDIBDRAW* state);
