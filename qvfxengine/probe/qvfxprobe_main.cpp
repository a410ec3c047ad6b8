// The probe program: tries one OpenFX binary (load, describe, unload) so that the editor need not risk its
// own process on a binary it has never seen. Arguments: the binary and the report file.
#include <windows.h>
#include <shellapi.h>

#include "qvfxengine/qvfxprobe.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) return 2;
    const int code = QvfxProbe_Main(arguments[1], arguments[2]);
    LocalFree(arguments);
    return code;
}
