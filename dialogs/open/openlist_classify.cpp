// Telling what a file is: by its extension and its first bytes, and for media by opening it.
#include "dialogs/open/open_hooks.h"
#include "dialogs/open/openlist.h"

#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "project/persist/project_file.h"

#include "hvcore/hvfile.h"
#include "hvcore/hvlnk.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvselfreg.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr int kPath = 520;
constexpr int kSniffBytes = 1022;
constexpr int kHeaderChars = 78;

const wchar_t kBveHeader[] =
    L"EDT   REL   MODE  TYP P S  T     P-VTR IN    P-VTR OUT   R-VTR IN    R-VTR OUT";
const wchar_t kBveHeader2[] =
    L"EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT";
static_assert(sizeof kBveHeader / sizeof(wchar_t) - 1 == kHeaderChars, "the first header is 78 characters");
static_assert(sizeof kBveHeader2 / sizeof(wchar_t) - 1 == kHeaderChars, "the second header is 78 characters");

bool HasExtension(const wchar_t* path, const wchar_t* extension) {
    return _wcsicmp(HvGetFileNameExtensionPtrW(path), extension) == 0;
}

bool IsScriptExtension(const wchar_t* path) {
    for (const wchar_t* e : {L".js", L".cs", L".vb", L".vbs"})
        if (HasExtension(path, e)) return true;
    return false;
}

bool At(const std::wstring& text, size_t p, const wchar_t* token) {
    return text.compare(p, std::wcslen(token), token) == 0;
}

// Every kind but these is probed and opened as media when the caller asks for media only.
bool KeepsKindForMediaOnly(OpenKind kind) {
    return kind == OPENKIND_SELFREG_PLUGIN || (kind >= OPENKIND_EDL_NATIVE && kind <= OPENKIND_CD_PROJECT) ||
           kind == OPENKIND_CD_TRACK || kind == OPENKIND_PEAK_FILE || kind == OPENKIND_DEVICE_FILE;
}

OpenKind KindOfStreams(int kinds) {
    switch (kinds & 3) {
        case 1:
            return OPENKIND_MEDIA_AUDIO;
        case 2:
            return OPENKIND_MEDIA_VIDEO;
        case 3:
            return OPENKIND_MEDIA_AV;
        default:
            return OPENKIND_MEDIA_NOAV;
    }
}

// Probes a media entry: its streams and, unless the caller gave a range, its length.
HRESULT ProbeMedia(const wchar_t* original, OpenKind* kind, tHVOPENLISTITEM* entry) {
    MediaPool* global = MediaPool_GetGlobal();
    if (!global) return E_OUTOFMEMORY;
    wchar_t path[kPath];
    lstrcpynW(path, original, kPath);
    HvResolveLnkInPlace(path, kPath);
    HVMEDIA* media = nullptr;
    HRESULT hr;
    if (SUCCEEDED(MediaPool_FindByPath(global, path, &media))) {
        HRESULT stored = S_OK;
        HVMEDIA::GetLastError(media, &stored, nullptr, 0);
        hr = stored;
    } else {
        hr = MediaPool_AddMedia(global, path, nullptr, &media, 0, nullptr, 0);
        if (FAILED(hr)) {
            if (hr == HV_E_READERLOCKED) *kind = OPENKIND_MEDIA_NOAV;
            return hr;
        }
        // The probe keeps no file open: the placement opens the media again.
        HRESULT closed = HVMEDIA::CloseReader(media, 0);
        if ((entry && (entry->flags & OPENLIST_F_RANGE)) && FAILED(closed)) hr = closed;
    }
    if (SUCCEEDED(hr) && media) {
        int kinds = 0;
        if (HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO)) kinds |= 1;
        if (HVMEDIA::FindStreamOfType(media, MEDIASTREAM_VIDEO)) kinds |= 2;
        *kind = KindOfStreams(kinds);
        if (entry) {
            entry->streamCount = media->streams.nItems;
            entry->streamKinds = kinds;
            entry->selectedStream = -1;
            if (!(entry->flags & OPENLIST_F_RANGE)) entry->rangeLength = HVMEDIA::GetLength(media);
        }
    }
    if (hr == HV_E_READERLOCKED) *kind = OPENKIND_MEDIA_NOAV;
    return hr;
}

} // namespace

bool OpenKind_IsProjectLike(OpenKind kind) {
    return kind == OPENKIND_PROJECT || (kind >= OPENKIND_EDL_NATIVE && kind <= OPENKIND_ARCHIVE);
}

bool Path_IsCDAudioTrack(const wchar_t* path) {
    return path && HasExtension(path, L".cda");
}

OpenKind OpenList_SniffEDLText(HANDLE file) {
    OpenKind result = OPENKIND_NONE;
    char bytes[kSniffBytes];
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    if (HvReadFile(file, bytes, kSniffBytes, &got, nullptr)) {
        DWORD skip = 0;
        while (skip < got && bytes[skip] == 0) ++skip;
        const int length = static_cast<int>(got - skip);
        if (length > kHeaderChars) {
            std::wstring text(static_cast<size_t>(length), L'\0');
            const int chars = MultiByteToWideChar(CP_ACP, 0, bytes + skip, length, text.data(), length);
            text.resize(chars > 0 ? static_cast<size_t>(chars) : 0);
            bool title = false, premiere = false, bve = false;
            const size_t n = text.size();
            for (size_t p = 0; n > kHeaderChars && p < n - kHeaderChars && !result; ++p) {
                if (At(text, p, L"\"ID\"")) {
                    result = OPENKIND_EDL_NATIVE;
                } else if (At(text, p, L"REEL UND")) {
                    result = OPENKIND_EDL_CMX_PREMIERE;
                } else if (At(text, p, L"TITLE")) {
                    title = true;
                } else if (At(text, p, L"ADOBE PREMIERE")) {
                    premiere = true;
                } else if (At(text, p, L"BVE-9100")) {
                    bve = true;
                } else if (At(text, p, kBveHeader)) {
                    result = OPENKIND_EDL_BVE_PREMIERE;
                } else if (At(text, p, kBveHeader2)) {
                    result = premiere ? OPENKIND_EDL_BVE_PREMIERE : OPENKIND_EDL_BVE;
                }
            }
            if (!result) result = title ? OPENKIND_EDL_CMX : (premiere && bve) ? OPENKIND_EDL_BVE_PREMIERE : OPENKIND_NONE;
        }
    }
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    return result;
}

OpenKind OpenList_ClassifyFile(const wchar_t* original) {
    if (!original) return OPENKIND_MEDIA;
    wchar_t path[kPath];
    lstrcpynW(path, original, kPath);
    HvResolveLnkInPlace(path, kPath);
    if (MetaPath_IsMetaPath(path)) return OPENKIND_MEDIA;
    const OpenKind provisional = HasExtension(path, L".hvk") ? OPENKIND_PEAK_FILE : OPENKIND_MEDIA;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    // Without a device explorer no unreadable path is known as a file on a device.
    if (file == INVALID_HANDLE_VALUE) return provisional;
    const OpenListHooks& hooks = OpenList_Hooks();
    OpenKind kind;
    if (hooks.isZipArchive(file)) {
        kind = OPENKIND_ARCHIVE;
    } else if (ProjectFile_ReadFileId(file, nullptr, nullptr)) {
        kind = OPENKIND_PROJECT;
    } else if (Path_IsCDAudioTrack(path)) {
        kind = OPENKIND_CD_TRACK;
    } else if (hooks.isExecutableImage(file)) {
        CloseHandle(file);
        return HvSelfRegister_IsSupported(path) == S_OK ? OPENKIND_SELFREG_PLUGIN : provisional;
    } else if (!hooks.isPlainText(file, path)) {
        // No AAF reader is part of this program: binary files that are no media stay media.
        const OpenKind edl = OpenList_SniffEDLText(file);
        kind = edl ? edl : provisional;
    } else if (IsScriptExtension(path)) {
        kind = OPENKIND_SCRIPT;
    } else {
        const OpenKind edl = OpenList_SniffEDLText(file);
        kind = edl ? edl : OPENKIND_TEXT;
    }
    CloseHandle(file);
    return kind;
}

HRESULT OpenList_ClassifyEntry(const wchar_t* path, OpenKind* kind, tHVOPENLISTITEM* entry, int mediaOnly) {
    if (!path || !kind) return E_POINTER;
    OpenKind k = OpenList_ClassifyFile(path);
    if (mediaOnly && !KeepsKindForMediaOnly(k)) k = OPENKIND_MEDIA;
    *kind = k;
    if (entry) entry->kind = k;
    if (k != OPENKIND_MEDIA) return S_OK;
    HRESULT hr = ProbeMedia(path, kind, entry);
    if (entry) entry->kind = *kind;
    return hr;
}
