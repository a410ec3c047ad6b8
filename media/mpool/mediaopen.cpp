// The media factory and the program-wide media ids. No media reader is part of this build: a file that
// exists opens as a media without stream records (its reader describes them once one is installed), a file
// that does not exist as an offline media.
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"

#include <cwchar>

int32_t Media_DrawId();

bool MetaPath_IsMetaPath(const wchar_t* path) {
    return path && _wcsnicmp(path, L"META:\\", 6) == 0;
}

HRESULT HVMEDIA_Open(const wchar_t* path, const void*, HVMEDIA** media, MediaPool*, int) {
    if (!media) return E_POINTER;
    *media = nullptr;
    if (!path || !*path) return E_INVALIDARG;
    HVMEDIA* made = HVMEDIA::Create(path);
    if (!made) return E_OUTOFMEMORY;
    *media = made;
    if (MetaPath_IsMetaPath(path)) return S_OK;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        made->flags |= HVMEDIA_F_OFFLINE;
        return HV_E_NOTFOUND;
    }
    return S_OK;
}

int32_t Media_NewId() {
    MediaPool* global = MediaPool_GetGlobal();
    for (;;) {
        int32_t id = Media_DrawId();
        HVMEDIA* taken = nullptr;
        if (id != 0 && (!global || FAILED(MediaPool_FindMediaById(global, id, &taken)))) return id;
    }
}
