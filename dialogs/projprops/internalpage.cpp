// The Internal page: the record's path and folder-name fields in the core library's grid, each beside its
// default, filtered by a text. It shows only while Shift is held as the sheet opens: these fields are for
// support and for finding where a project keeps its files, not for everyday editing.
#include "dialogs/projprops/internalpage.h"
#include "dialogs/projprops/projprops_page.h"

#include "project/currentproject.h"
#include "project/project.h"
#include "project/projectfolderpath.h"

#include "hvcore/hvspread.h"

#include <cstddef>
#include <cstring>
#include <cwctype>
#include <iterator>

namespace internalpage {

enum : int {
    kGrid = 2084,
    kFilter = 2085,
};
constexpr DWORD kLayout = 128;
constexpr uint16_t kPinned = HVFIELD_FLAG_READONLY | 1, kEditable = 1;
constexpr uint32_t kText = PROJPROPS_TEXT * sizeof(wchar_t);

#define INTERNAL_ROW(name, field, flags)                                                                         \
    { name, static_cast<uint32_t>(offsetof(tHVPROJPROPSDATA, field)), kText, HVFIELD_STRING, flags, {}, nullptr, \
      nullptr }
#define INTERNAL_SEPARATOR {L"", 0, 0, HVFIELD_OTHER, 0, {}, nullptr, nullptr}

const HVFIELDITEM kRows[] = {
    INTERNAL_ROW(L"Project File Path (szFilePath)", szFilePath, kPinned),
    INTERNAL_ROW(L"Old Base Path (szOldBasePath)", szOldBasePath, kPinned),
    INTERNAL_ROW(L"New Base Path (szNewBasePath)", szNewBasePath, kPinned),
    INTERNAL_SEPARATOR,
    INTERNAL_ROW(L"Media Folder(szMediaFolderName)", szMediaFolderName, kEditable),
    INTERNAL_ROW(L"Generated Music Folder(szGeneratedMusicFolderName)", szGeneratedMusicFolderName, kEditable),
    INTERNAL_ROW(L"Rendered Media Folder(szRenderedMediaFolderName)", szRenderedMediaFolderName, kEditable),
    INTERNAL_ROW(L"Recordings Folder(szRecordingsFolderName)", szRecordingsFolderName, kEditable),
    INTERNAL_ROW(L"Render Folder(szRenderFolderName)", szRenderFolderName, kEditable),
    INTERNAL_ROW(L"Prerender Folder(szPrerenderFolderName)", szPrerenderFolderName, kEditable),
    INTERNAL_ROW(L"Disc Images Folder(szDiscImagesFolderName)", szDiscImagesFolderName, kEditable),
    INTERNAL_ROW(L"BD Burn Image Folder(szBDBurnImageFolderName)", szBDBurnImageFolderName, kEditable),
    INTERNAL_SEPARATOR,
    INTERNAL_ROW(L"Media Path (szMediaPath)", szMediaPath, kEditable),
    INTERNAL_ROW(L"Generated Music Path (szGeneratedMusicPath)", szGeneratedMusicPath, kEditable),
    INTERNAL_ROW(L"Rendered Media Path (szRenderedMediaPath)", szRenderedMediaPath, kEditable),
    INTERNAL_ROW(L"Recordings Path (szRecordingsPath)", szRecordingsPath, kEditable),
    INTERNAL_ROW(L"Render Path (szRenderPath)", szRenderPath, kEditable),
    INTERNAL_ROW(L"Prerender Path (szPrerenderPath)", szPrerenderPath, kEditable),
    INTERNAL_ROW(L"Imported Media Path (szImportedMediaPath)", szImportedMediaPath, kEditable),
    INTERNAL_SEPARATOR,
    INTERNAL_ROW(L"Capture Path (szCapturePath)", szCapturePath, kEditable),
    INTERNAL_ROW(L"VOB Import Path (szVOBImportDest", szVOBImportDest, kEditable),
    INTERNAL_ROW(L"CD Extract Path (szCDExtractPath)", szCDExtractPath, kEditable),
    INTERNAL_ROW(L"Get Media Path (szGetMediaPath)", szGetMediaPath, kEditable),
    INTERNAL_ROW(L"Preview Snapshot Path (szSnapshotPath)", szSnapshotPath, kEditable),
    INTERNAL_ROW(L"Mix to New Track Path (szMixToNewPath)", szMixToNewPath, kEditable),
    INTERNAL_ROW(L"New Take Path (szNewTakePath)", szNewTakePath, kEditable),
    INTERNAL_ROW(L"Blu-ray Burn Image Path (szBDBurnImagePath)", szBDBurnImagePath, kEditable),
    INTERNAL_ROW(L"VCD Burn Image Path (szVCDBurnImagePath)", szVCDBurnImagePath, kEditable),
    INTERNAL_ROW(L"Print to Tape Path (szPrintToTapeImagePath)", szPrintToTapeImagePath, kEditable),
    INTERNAL_ROW(L"PSP Render Path (szPSPRenderImagePath)", szPSPRenderImagePath, kEditable),
    INTERNAL_ROW(L"Multimedia Render Image Path (szMultimediaImagePath)", szMultimediaImagePath, kEditable),
    INTERNAL_ROW(L"DAO Burn Image Path (szDAOBurnImagePath)", szDAOBurnImagePath, kEditable),
    INTERNAL_SEPARATOR,
    INTERNAL_ROW(L"BD Burn ISO Filename (szBDBurnIsoFilename)", szBDBurnIsoFilename, kEditable),
    INTERNAL_SEPARATOR,
    INTERNAL_ROW(L"Preview Path Legacy", legacyPreviewPath, kEditable),
    INTERNAL_ROW(L"Record Path Legacy", legacyRecordPath, kEditable),
};
static_assert(std::size(kRows) == 39, "the internal page lists 39 rows");

#undef INTERNAL_ROW
#undef INTERNAL_SEPARATOR

// The defaults the grid shows beside the values: rebuilt each time the page opens, since the folder service's
// defaults follow the preferences.
tHVPROJPROPSDATA g_defaults;

bool IsSeparator(const HVFIELDITEM& row) {
    return !row.pszName || !row.pszName[0];
}

HWND Grid(HWND page) {
    return GetDlgItem(page, kGrid);
}

void Show(HWND page, tHVPROJPROPSDATA* record) {
    HWND placeholder = GetDlgItem(page, kGrid);
    if (!placeholder) return;
    RECT r{};
    GetWindowRect(placeholder, &r);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    DestroyWindow(placeholder);
    InternalPage_BuildDefaults(record);
    HvViewField_CreateSpread(page, &r, kGrid, record, &g_defaults,
                             static_cast<const HVFIELDITEM*>(record->internalRows), record->internalRowCount, kLayout,
                             nullptr);
    SetDlgItemTextW(page, kFilter, L"");
}

void CommitEdit(HWND page) {
    if (HWND grid = Grid(page)) SendMessageW(grid, HVSPREAD_ENDEDIT, 0, 0);
}

} // namespace internalpage

bool Text_ContainsNoCase(const wchar_t* text, const wchar_t* lowercasePattern) {
    if (!lowercasePattern || !lowercasePattern[0]) return true;
    if (!text) return false;
    for (const wchar_t* start = text; *start; ++start) {
        const wchar_t* t = start;
        const wchar_t* p = lowercasePattern;
        while (*t && *p && static_cast<wchar_t>(towlower(*t)) == *p) ++t, ++p;
        if (!*p) return true;
    }
    return false;
}

const HVFIELDITEM* InternalPage_Rows(int* count) {
    if (count) *count = static_cast<int>(std::size(internalpage::kRows));
    return internalpage::kRows;
}

int InternalPage_CopyRows(tHVPROJPROPSDATA* record) {
    using internalpage::IsSeparator;
    const int total = static_cast<int>(std::size(internalpage::kRows));
    auto* rows = static_cast<HVFIELDITEM*>(GlobalAlloc(GMEM_FIXED, sizeof(HVFIELDITEM) * total));
    if (!rows) return 0;
    int count = 0;
    for (int i = 0; i < total; ++i) {
        const HVFIELDITEM& row = internalpage::kRows[i];
        if (IsSeparator(row) && count > 0 && IsSeparator(rows[count - 1])) continue;
        rows[count++] = row;
    }
    record->internalRows = rows;
    record->internalRowCount = count;
    return count;
}

void InternalPage_FreeRows(tHVPROJPROPSDATA* record) {
    if (record->internalRows) GlobalFree(record->internalRows);
    if (record->filteredRows) GlobalFree(record->filteredRows);
    record->internalRows = record->filteredRows = nullptr;
    record->internalRowCount = record->filteredRowCount = 0;
}

void InternalPage_BuildDefaults(tHVPROJPROPSDATA* record) {
    (void)record;
    tHVPROJPROPSDATA& d = internalpage::g_defaults;
    std::memset(&d, 0, sizeof d);
    HVPROJECT* project = App_GetCurrentProject();
    for (int i = 0; i < PROJPROPS_FOLDER_NAMES; ++i)
        Project_GetDefaultFolderName(ProjProps_FolderNameField(&d, i), PROJPROPS_TEXT, project, i);
    // Kind 12 has no default of its own: the record's field for it stays empty.
    for (int kind = 0; kind < HVFOLDER_KINDS; ++kind)
        if (kind != 12) Project_GetDefaultFolderPath(ProjProps_FolderField(&d, kind), PROJPROPS_TEXT, project, 0, kind);
}

const tHVPROJPROPSDATA* InternalPage_Defaults() {
    return &internalpage::g_defaults;
}

void InternalPage_Filter(HWND page, tHVPROJPROPSDATA* record, const wchar_t* pattern) {
    using internalpage::IsSeparator;
    HWND grid = internalpage::Grid(page);
    if (!record || record->gridBusy || !grid || !record->internalRows) return;
    const auto* shown = reinterpret_cast<const HVFIELDITEM*>(SendMessageW(grid, HVSPREAD_GETTABLE, 0, 0));
    const int selected = static_cast<int>(SendMessageW(grid, HVSPREAD_GETSEL, 0, 0));
    const wchar_t* selectedName = shown && selected >= 0 ? shown[selected].pszName : nullptr;

    const auto* all = static_cast<const HVFIELDITEM*>(record->internalRows);
    const HVFIELDITEM* table = all;
    int count = record->internalRowCount;
    if (pattern && pattern[0]) {
        // Fixed, not moveable: the grid keeps the rows' address while it shows them.
        if (!record->filteredRows)
            record->filteredRows = GlobalAlloc(GMEM_FIXED, sizeof(HVFIELDITEM) * record->internalRowCount);
        auto* filtered = static_cast<HVFIELDITEM*>(record->filteredRows);
        if (!filtered) return;
        wchar_t lower[PROJPROPS_TEXT] = {};
        for (int i = 0; i < PROJPROPS_TEXT - 1 && pattern[i]; ++i) lower[i] = static_cast<wchar_t>(towlower(pattern[i]));
        count = 0;
        for (int i = 0; i < record->internalRowCount; ++i) {
            const HVFIELDITEM& row = all[i];
            if (IsSeparator(row)) {
                if (count == 0 || IsSeparator(filtered[count - 1])) continue;
            } else if (!Text_ContainsNoCase(row.pszName, lower)) {
                continue;
            }
            filtered[count++] = row;
        }
        record->filteredRowCount = count;
        table = filtered;
    }
    record->gridBusy = 1;
    SendMessageW(grid, HVSPREAD_SETTABLE, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(table));
    int reselect = 0;
    for (int i = 0; selectedName && i < count; ++i)
        if (table[i].pszName == selectedName) reselect = i;
    SendMessageW(grid, HVSPREAD_SETSEL, static_cast<WPARAM>(reselect), 0);
    record->gridBusy = 0;
}

INT_PTR CALLBACK InternalPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace internalpage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        record->gridBusy = 1;
        Show(page, record);
        record->gridBusy = 0;
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (!record) return FALSE;
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lparam);
        if (header->idFrom == static_cast<UINT_PTR>(kGrid)) {
            if (header->code == HVSPREAD_N_EDITED && !record->initialising) ProjProps_MarkPage(page, record);
            else if (header->code == HVSPREAD_N_REFRESH) SendMessageW(header->hwndFrom, HVSPREAD_REFRESH, 0, 0);
            return TRUE;
        }
        if (header->code == PSN_KILLACTIVE) {
            CommitEdit(page);
            SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
            return TRUE;
        }
        if (header->code == PSN_SETACTIVE)
            if (HWND grid = Grid(page)) InvalidateRect(grid, nullptr, TRUE);
    } else if (message == WM_COMMAND && LOWORD(wparam) == kFilter && HIWORD(wparam) == EN_CHANGE) {
        wchar_t pattern[PROJPROPS_TEXT] = {};
        GetDlgItemTextW(page, kFilter, pattern, PROJPROPS_TEXT);
        InternalPage_Filter(page, record, pattern);
        return TRUE;
    }
    // Apply commits an edit still open in the grid before the folders go to the target.
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_FOLDERS,
                                [](HWND p, tHVPROJPROPSDATA*) { CommitEdit(p); }, 0);
}
