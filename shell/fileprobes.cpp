#include "shell/fileprobes.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvfiofilters.h"

#include <cstring>
#include <initializer_list>

namespace {

void Rewind(HANDLE file) {
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
}

DWORD ReadAt(HANDLE file, LONG offset, void* buffer, DWORD bytes) {
    DWORD got = 0;
    if (SetFilePointer(file, offset, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return 0;
    if (!HvReadFile(file, buffer, bytes, &got, nullptr)) got = 0;
    return got;
}

} // namespace

bool HvFile_IsExecutableImage(HANDLE file) {
    unsigned char dos[64] = {};
    bool image = false;
    if (ReadAt(file, 0, dos, 64) == 64 && dos[0] == 'M' && dos[1] == 'Z') {
        uint32_t at;
        std::memcpy(&at, dos + 0x3C, 4);
        unsigned char nt[64] = {};
        image = at <= 0x7FFFFFFF && ReadAt(file, static_cast<LONG>(at), nt, 64) == 64 && nt[0] == 'P' && nt[1] == 'E';
    }
    Rewind(file);
    return image;
}

bool HvFile_IsZipArchive(HANDLE file) {
    unsigned char head[4] = {};
    const bool zip = ReadAt(file, 0, head, 4) == 4 && head[0] == 'P' && head[1] == 'K' &&
                     ((head[2] == 3 && head[3] == 4) || (head[2] == '0' && head[3] == '0'));
    Rewind(file);
    return zip;
}

bool HvFile_IsPlainText(HANDLE file, const wchar_t*) {
    if (HvFile_IsExecutableImage(file) || HvIsQuicklyIdentifiableMediaFileFormat(file)) return false;
    unsigned char bytes[1024];
    DWORD got = ReadAt(file, 0, bytes, sizeof bytes);
    Rewind(file);
    got &= ~1u;
    if (got >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) return false;
    bool text = false;
    for (DWORD i = 0; i + 1 < got; i += 2) {
        const unsigned char a = bytes[i], b = bytes[i + 1];
        if (a == 0 && b == 0) return false;
        for (unsigned char c : {a, b})
            if (c == '\n' || c == '\r' || c == ' ') text = true;
    }
    return text;
}
