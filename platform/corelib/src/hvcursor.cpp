#include "hvcore/hvcursor.h"

namespace {

bool IsSystemId(const wchar_t* id) {
    return IS_INTRESOURCE(id) && reinterpret_cast<uintptr_t>(id) >= reinterpret_cast<uintptr_t>(IDC_ARROW);
}

HCURSOR SystemCursor(const wchar_t* id) {
    HCURSOR cursor = LoadCursorW(nullptr, id);
    return cursor ? cursor : LoadCursorW(nullptr, IDC_ARROW);
}

} // namespace

HCURSOR HvLoadCursor(HINSTANCE instance, const wchar_t* id) {
    if (!instance || IsSystemId(id)) return SystemCursor(id);
    HCURSOR cursor = LoadCursorW(instance, id);
    return cursor ? cursor : SystemCursor(IDC_ARROW);
}

HCURSOR HvGetUICursor(const wchar_t* id) {
    // Shared system cursors are never destroyed, so the lookups need no cache of their own.
    switch (reinterpret_cast<uintptr_t>(id)) {
        case HVUICURSOR_SPLIT_SIDEBYSIDE:
            return SystemCursor(IDC_SIZEWE);
        case HVUICURSOR_SPLIT_STACKED:
            return SystemCursor(IDC_SIZENS);
        default:
            return SystemCursor(IsSystemId(id) ? id : IDC_ARROW);
    }
}
