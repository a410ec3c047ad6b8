#include "hvcore/hvfile.h"
#include "hvpath_chars.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

bool SameText(const wchar_t* a, int na, const wchar_t* b, int nb) {
    return CompareStringOrdinal(a, na, b, nb, TRUE) == CSTR_EQUAL;
}

struct Span {
    int start;
    int length;
};

// The folder names of a path, without its last element (the file name), as spans of the text.
std::vector<Span> FolderNames(const wchar_t* path) {
    std::vector<Span> names;
    int n = static_cast<int>(std::wcslen(path));
    int end = n;
    while (end > 0 && !HvIsPathSeparator(path[end - 1])) --end; // drop the file name
    for (int i = 0; i < end;) {
        while (i < end && HvIsPathSeparator(path[i])) ++i;
        int start = i;
        while (i < end && !HvIsPathSeparator(path[i])) ++i;
        if (i > start) names.push_back({start, i - start});
    }
    return names;
}

HRESULT CopyOut(const wchar_t* text, size_t n, wchar_t* out, int room) {
    if (n + 1 > static_cast<size_t>(room)) {
        out[0] = 0;
        return HV_E_PATHTOOLONG;
    }
    std::wmemcpy(out, text, n);
    out[n] = 0;
    return S_OK;
}

} // namespace

HRESULT HvGetBasePathRelative(const wchar_t* path, const wchar_t* other, wchar_t* base, int room) {
    if (!path || !other || !base || room <= 0) return E_INVALIDARG;
    base[0] = 0;
    std::vector<Span> mine = FolderNames(path), theirs = FolderNames(other);
    size_t keep = mine.size(), keepOther = theirs.size();
    while (keep > 0 && keepOther > 0) {
        const Span& a = mine[keep - 1];
        const Span& b = theirs[keepOther - 1];
        if (!SameText(path + a.start, a.length, other + b.start, b.length)) break;
        --keep;
        --keepOther;
    }
    if (keep == 0) return S_OK;
    std::wstring text(path, mine[keep - 1].start + mine[keep - 1].length);
    text += L'\\';
    return CopyOut(text.c_str(), text.size(), base, room);
}

HRESULT HvReplaceBasePathRelative(const wchar_t* path, const wchar_t* oldBase, const wchar_t* newBase,
                                  wchar_t* out, int room) {
    if (!path || !out || room <= 0) return E_INVALIDARG;
    size_t n = oldBase ? std::wcslen(oldBase) : 0;
    size_t length = std::wcslen(path);
    bool under = n > 0 && newBase && n <= length &&
                 SameText(path, static_cast<int>(n), oldBase, static_cast<int>(n)) &&
                 (HvIsPathSeparator(oldBase[n - 1]) || path[n] == 0 || HvIsPathSeparator(path[n]));
    if (!under) {
        HRESULT hr = CopyOut(path, length, out, room);
        return FAILED(hr) ? hr : S_FALSE;
    }
    std::wstring text(newBase);
    text.append(path + n);
    return CopyOut(text.c_str(), text.size(), out, room);
}
