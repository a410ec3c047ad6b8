#include "rizu/hvcodepage.h"

int HvCodePage_WideToMultiByte(char* dest, const wchar_t* text, int bytes, UINT codePage) {
    if (!dest || bytes <= 0) return 0;
    dest[bytes - 1] = 0;
    if (!text || !*text) {
        dest[0] = 0;
        return 0;
    }
    int n = WideCharToMultiByte(codePage, 0, text, -1, dest, bytes, nullptr, nullptr);
    if (n <= 0) {
        dest[0] = 0;
        dest[bytes - 1] = 0;
        return 0;
    }
    dest[bytes - 1] = 0;
    return n - 1;
}
