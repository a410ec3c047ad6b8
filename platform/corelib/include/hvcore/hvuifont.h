// The program's user-interface fonts: shared fonts made once from the system's message font and kept until
// the process ends. Callers select them into device contexts and never delete them.
#pragma once
#include "hvcore.h"

// Font ids: 100 the standard UI font; 104 the status and tab font; 110 the small font of rulers and labels;
// 129 the bold label font; 161 the bold UI font. Other ids give the standard font.
#define HVUIFONT_STANDARD 100
#define HVUIFONT_STATUS 104
#define HVUIFONT_SMALL 110
#define HVUIFONT_LABEL 129
#define HVUIFONT_BOLD 161

HVCORE_FN(HFONT) HvGetUIFont(int id);
// The font's average character width (cx) and its height (cy) in pixels; FALSE when it cannot be measured.
HVCORE_FN(BOOL) HvGetFontSize(HFONT font, SIZE* size);
HVCORE_FN(BOOL) HvGetUIFontSize(int id, SIZE* size);
