#include "media/mpool/metapath.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

const wchar_t kPrefix[] = L"META:\\";
constexpr size_t kPrefixLength = 6;
// Kind names by kind number; a shortened kind name selects the first kind whose name it begins.
const wchar_t* const kKindNames[] = {L"Video Generator", L"Image Sequence", L"SubClip"};

void CopyName(wchar_t* to, const wchar_t* from, size_t length) {
    if (length > 259) length = 259;
    std::wmemcpy(to, from, length);
    to[length] = 0;
}

// The number after the next `open` character (white space skipped); false when there is no such character.
template <typename T> bool NumberAfter(const wchar_t** at, wchar_t open, T* value) {
    const wchar_t* p = std::wcschr(*at, open);
    if (!p) return false;
    ++p;
    while (std::iswspace(*p)) ++p;
    wchar_t* end = nullptr;
    *value = static_cast<T>(std::wcstoll(p, &end, 10));
    *at = end;
    return true;
}

void ReadId(const wchar_t* rest, MetaPathInfo* info) {
    const wchar_t* p = std::wcschr(rest, L'(');
    if (p) info->id = _wtoi64(p + 1);
}

} // namespace

HRESULT MetaPath_Parse(const wchar_t* path, MetaPathInfo* info) {
    if (!info) return E_POINTER;
    std::memset(info, 0, sizeof *info);
    if (!path || std::wcsncmp(path, kPrefix, kPrefixLength) != 0) return E_INVALIDARG;
    const wchar_t* kindName = path + kPrefixLength;
    const wchar_t* slash = std::wcschr(kindName, L'\\');
    if (!slash) return E_INVALIDARG;
    size_t kindLength = static_cast<size_t>(slash - kindName);
    for (int k = 0; k < 3 && !info->kind; ++k)
        if (std::wcslen(kKindNames[k]) >= kindLength &&
            std::wcsncmp(kKindNames[k], kindName, kindLength) == 0)
            info->kind = k + 1;
    if (!info->kind) return E_INVALIDARG;

    const wchar_t* rest = slash + 1;
    if (info->kind == METAPATH_GENERATED) {
        const wchar_t* close = std::wcschr(rest, L'}');
        size_t length = close ? static_cast<size_t>(close - rest + 1) : std::wcslen(rest);
        CopyName(info->name, rest, length);
        const wchar_t* after = rest + length;
        ReadId(after, info);
        info->preset = -1;
        NumberAfter(&after, L'[', &info->preset);
        return S_OK;
    }
    if (info->kind == METAPATH_IMAGESEQUENCE) {
        const wchar_t* body = *rest ? rest + 1 : rest;
        const wchar_t* close = std::wcschr(body, L'}');
        size_t length = close ? static_cast<size_t>(close - body) : std::wcslen(body);
        CopyName(info->name, body, length);
        const wchar_t* after = body + length;
        ReadId(after, info);
        if (NumberAfter(&after, L'[', &info->frameCount)) NumberAfter(&after, L'[', &info->digitCount);
        return S_OK;
    }
    // Subclip: the sources in braces (paths may hold braces of their own), then the starts, length and
    // direction.
    const wchar_t* body = *rest ? rest + 1 : rest;
    const wchar_t* p = body;
    for (int depth = 1; *p; ++p) {
        if (*p == L'{') ++depth;
        if (*p == L'}' && --depth == 0) break;
    }
    CopyName(info->name, body, static_cast<size_t>(p - body));
    const wchar_t* after = p;
    ReadId(after, info);
    const wchar_t* open = std::wcschr(after, L'[');
    if (open) {
        const wchar_t* q = open + 1;
        while (info->sourceCount < 2) {
            while (std::iswspace(*q)) ++q;
            if (*q == L']' || !*q) break;
            wchar_t* end = nullptr;
            info->sourceStart[info->sourceCount++] = std::wcstoll(q, &end, 10);
            q = end;
            if (*q != L'|') break;
            ++q;
        }
        after = q;
        if (NumberAfter(&after, L'[', &info->length)) NumberAfter(&after, L'[', &info->reversed);
    }
    return S_OK;
}
