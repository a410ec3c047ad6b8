#include "hvcore/hvfiofilters.h"

#include <cstring>

namespace {

bool StartsWith(const unsigned char* head, DWORD got, const void* signature, DWORD length, DWORD at = 0) {
    return got >= at + length && std::memcmp(head + at, signature, length) == 0;
}

} // namespace

BOOL HvIsQuicklyIdentifiableMediaFileFormat(HANDLE file) {
    if (!file || file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER zero = {}, was = {};
    if (!SetFilePointerEx(file, zero, &was, FILE_CURRENT) || !SetFilePointerEx(file, zero, nullptr, FILE_BEGIN))
        return FALSE;
    unsigned char head[16] = {};
    DWORD got = 0;
    ReadFile(file, head, sizeof head, &got, nullptr);
    SetFilePointerEx(file, was, nullptr, FILE_BEGIN);
    static const unsigned char kWave64[4] = {0x72, 0x69, 0x66, 0x66};
    static const unsigned char kMatroska[4] = {0x1A, 0x45, 0xDF, 0xA3};
    static const unsigned char kMpegPack[4] = {0x00, 0x00, 0x01, 0xBA};
    static const unsigned char kMpegVideo[4] = {0x00, 0x00, 0x01, 0xB3};
    static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (StartsWith(head, got, "RIFF", 4) || StartsWith(head, got, "RF64", 4) || StartsWith(head, got, kWave64, 4) ||
        StartsWith(head, got, "FORM", 4) || StartsWith(head, got, "ID3", 3) || StartsWith(head, got, "fLaC", 4) ||
        StartsWith(head, got, "OggS", 4) || StartsWith(head, got, kMatroska, 4) ||
        StartsWith(head, got, "ftyp", 4, 4) || StartsWith(head, got, "moov", 4, 4) ||
        StartsWith(head, got, kMpegPack, 4) || StartsWith(head, got, kMpegVideo, 4) ||
        StartsWith(head, got, kJpeg, 3) || StartsWith(head, got, kPng, 8) || StartsWith(head, got, "GIF8", 4))
        return TRUE;
    // A bitmap: "BM" and the two reserved words of its file header zero.
    return StartsWith(head, got, "BM", 2) && got >= 10 && !head[6] && !head[7] && !head[8] && !head[9];
}
