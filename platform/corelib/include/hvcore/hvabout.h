// The program's about box: a picture above the program's texts and an OK button, modal to its owner.
#pragma once
#include "hvcore.h"

#define HVABOUT_F_HIDETEXT9 0x4 // the ninth text of the description is not shown

typedef struct tHVABOUTINFO {
    uint32_t dwFlags;
    BITMAPINFOHEADER* pPicture; // packed DIB (pixel type 28) or null; the caller keeps it
    int32_t cxPicture;
    int32_t cyPicture;
    wchar_t szTitle[260];     // the product name
    wchar_t szBuildYear[260]; // the year of the build, for the copyright line
    wchar_t szText8[260];
    wchar_t szVersion[260];
    wchar_t szText10[260];
    wchar_t szText11[260];
    wchar_t szText9[260];
    wchar_t szText12[260];
    wchar_t szWebAddress[260];
    wchar_t szWebAddressText[260];
    int32_t nDisplayKind;
} tHVABOUTINFO;

// The window class of the about box.
#define HVABOUT_CLASSNAME L"HvAboutBox"

// Shows the box until the user closes it; textWidth is the least width of the text column in pixels.
// IDOK, or 0 when the box cannot be made.
HVCORE_FN(int) HvAboutBox(HWND owner, const tHVABOUTINFO* info, int textWidth);
