#include "shell/services/shelltext.h"

#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvprintf.h"

HHVLANG Shell_GetLanguage() {
    if (CHvApp* app = HvGetApp())
        if (HHVLANG lang = app->GetLanguage()) return lang;
    return HvLang_GetCurrent();
}

int Shell_LoadString(unsigned id, wchar_t* buffer, int room) {
    return HvLoadString(Shell_GetLanguage(), id, buffer, room);
}

int Shell_FormatString(wchar_t* buffer, int room, unsigned id, ...) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    wchar_t format[1024];
    if (!Shell_LoadString(id, format, 1024)) return 0;
    va_list args;
    va_start(args, id);
    int written = HvNVPrintF(buffer, room, nullptr, format, args);
    va_end(args);
    return written;
}
