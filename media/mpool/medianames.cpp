// The names a media answers by kind: file media from their path, pseudo media from their META path.
#include "hvcore/hvprintf.h"
#include "hvcore/hvresult.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/metapath.h"

#include <algorithm>
#include <cwchar>

namespace {

// Writes text (n characters, or up to its end) into the buffer, cut to the room; returns the length written.
int Put(wchar_t* out, int room, const wchar_t* text, size_t n = static_cast<size_t>(-1)) {
    if (n == static_cast<size_t>(-1)) n = wcslen(text);
    const int length = static_cast<int>(std::min<size_t>(n, static_cast<size_t>(room - 1)));
    wmemmove(out, text, static_cast<size_t>(length));
    out[length] = 0;
    return length;
}

const wchar_t* FileNameOf(const wchar_t* path) {
    const wchar_t* slash = std::max(wcsrchr(path, L'\\'), wcsrchr(path, L'/'));
    return slash ? slash + 1 : path;
}

// The length of a file name without its extension.
size_t StemLength(const wchar_t* name) {
    const wchar_t* dot = wcsrchr(name, L'.');
    return dot ? static_cast<size_t>(dot - name) : wcslen(name);
}

// The index-th of the "|"-separated sources; false when there is none.
bool NthSource(const wchar_t* sources, int index, const wchar_t** begin, size_t* length) {
    const wchar_t* p = sources;
    for (int i = 0; i < index; ++i) {
        p = wcschr(p, L'|');
        if (!p) return false;
        ++p;
    }
    const wchar_t* bar = wcschr(p, L'|');
    *begin = p;
    *length = bar ? static_cast<size_t>(bar - p) : wcslen(p);
    return true;
}

int SubclipName(const HVMEDIA* media, const MetaPathInfo& info, wchar_t* out, int room, int kind, int index) {
    if (kind == 1 || kind == 2) {
        const wchar_t* begin = nullptr;
        size_t length = 0;
        if (!NthSource(info.name, index, &begin, &length)) return 0;
        if (kind == 1 && MetaPath_IsMetaPath(info.name)) {
            // A subclip of a pseudo media names that media's own source.
            HVMEDIA* source = nullptr;
            if (FAILED(MediaPool_FindByPath(MediaPool_GetGlobal(), info.name, &source)) || !source) return 0;
            return HVMEDIA::GetSourcePath(source, out, room, 1, index);
        }
        return Put(out, room, begin, length);
    }
    if (kind == 3) {
        // The first source followed by the range; a long source path gives way so that the range stays.
        wchar_t suffix[160];
        int n = HvPrintF(suffix, 160, L"-%I64d", info.sourceStart[0]);
        for (int i = 1; i < info.sourceCount && i < 2; ++i)
            n += HvPrintF(suffix + n, 160 - n, L"-%I64d", info.sourceStart[i]);
        HvPrintF(suffix + n, 160 - n, L"-%I64d-%d", info.length, info.reversed);
        const wchar_t* bar = wcschr(info.name, L'|');
        size_t sourceLength = bar ? static_cast<size_t>(bar - info.name) : wcslen(info.name);
        const size_t suffixLength = wcslen(suffix);
        if (sourceLength + suffixLength >= static_cast<size_t>(room))
            sourceLength = suffixLength < static_cast<size_t>(room) ? room - 1 - suffixLength : 0;
        int length = Put(out, room, info.name, sourceLength);
        return length + Put(out + length, room - length, suffix);
    }
    if (media->displayName[0]) {
        if (kind == 6) return Put(out, room, media->displayName, StemLength(media->displayName));
        return Put(out, room, media->displayName);
    }
    wchar_t sourceText[600];
    if (MetaPath_IsMetaPath(info.name)) {
        HVMEDIA* source = nullptr;
        if (SUCCEEDED(MediaPool_FindByPath(MediaPool_GetGlobal(), info.name, &source)) && source)
            HVMEDIA::GetSourcePath(source, sourceText, 600, 5);
        else
            Put(sourceText, 600, info.name);
    } else if (kind == 4) {
        Put(sourceText, 600, info.name);
    } else {
        const wchar_t* name = FileNameOf(info.name);
        Put(sourceText, 600, name, kind == 6 ? StemLength(name) : wcslen(name));
    }
    int length = HvPrintF(out, room, L"%s - subclip %I64d", sourceText, info.id);
    if (info.reversed) length += Put(out + length, room - length, L" (reversed)");
    return length;
}

int ImageSequenceName(const HVMEDIA* media, const MetaPathInfo& info, wchar_t* out, int room, int kind) {
    if (kind == 1 || kind == 2) return Put(out, room, info.name);
    if (kind == 3) return 0;
    const wchar_t* name = media->displayName[0] ? media->displayName : info.name;
    if (kind == 4) return Put(out, room, name);
    if (!media->displayName[0]) name = FileNameOf(name);
    return Put(out, room, name, kind == 6 ? StemLength(name) : wcslen(name));
}

int GeneratedName(const HVMEDIA* media, wchar_t* out, int room, int kind) {
    if (kind >= 1 && kind <= 3) return 0;
    return media->displayName[0] ? Put(out, room, media->displayName) : 0;
}

} // namespace

bool HVMEDIA::IsPseudo(const HVMEDIA* media) {
    if (!media) return false;
    if (media->flags & (MEDIAF_GENERATED | MEDIAF_IMAGESEQ | MEDIAF_SUBCLIP)) return true;
    return MetaPath_IsMetaPath(media->path);
}

int HVMEDIA::GetSourcePath(const HVMEDIA* media, wchar_t* buffer, int room, int kind, int index) {
    if (!buffer || room <= 0) return 0;
    buffer[0] = 0;
    if (!media || kind < 0 || kind > 6) return 0;
    if (!IsPseudo(media)) {
        if (kind <= 4) return Put(buffer, room, media->path);
        const wchar_t* name = FileNameOf(media->path);
        return Put(buffer, room, name, kind == 6 ? StemLength(name) : wcslen(name));
    }
    if (kind == 0) return Put(buffer, room, media->path);
    MetaPathInfo info;
    if (FAILED(MetaPath_Parse(media->path, &info))) return 0;
    switch (info.kind) {
        case METAPATH_SUBCLIP:
            return SubclipName(media, info, buffer, room, kind, index);
        case METAPATH_IMAGESEQUENCE:
            return ImageSequenceName(media, info, buffer, room, kind);
        default:
            return GeneratedName(media, buffer, room, kind);
    }
}

HRESULT HVMEDIA::GetSubclipSourceAt(HVMEDIA* media, MediaPool* pool, HVMEDIA** source, int64_t* start,
                                    int64_t* length, int* reversed, int index) {
    if (source) *source = nullptr;
    if (!media || !((media->flags & MEDIAF_SUBCLIP) || MetaPath_IsSubclipPath(media->path))) return E_UNEXPECTED;
    if (index < 0 || index > 1) return E_INVALIDARG;
    if (start) *start = media->sourceStart[index];
    if (length) *length = media->subclipLength;
    if (reversed) *reversed = media->reversed;
    if (!source) return S_OK;
    wchar_t path[584];
    if (!MetaPath_GetSubclipSource(media->path, index, path, 584)) return HV_E_NOTFOUND;
    return MediaPool_FindByPath(pool ? pool : MediaPool_GetGlobal(), path, source);
}

HRESULT HVMEDIA::GetSubclipSource(HVMEDIA* media, MediaPool* pool, HVMEDIA** source, int64_t* start,
                                  int64_t* length, int* reversed) {
    return GetSubclipSourceAt(media, pool, source, start, length, reversed, 0);
}
