// The frame's side of window layouts: capturing its docked-window arrangement into a layout file or slot,
// and reading one back, converted and applied.
#include "shell/windowlayout.h"

#include "shell/docklayout.h"
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/frame_internal.h"
#include "shell/services/shelltext.h"

#include "hvcore/hverror.h"
#include "hvcore/hvlog.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvwindow.h"
#include "rizu/divazaz/hvexec.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kEntryBytes = sizeof(HVDOCKLAYOUTENTRY);
constexpr uint32_t kHeaderBytes = offsetof(HVDOCKLAYOUT, entries);

const wchar_t* LayoutAppTitle() {
    CHvApp* app = HvGetApp();
    return app ? app->GetAppText(HVAPP_TEXT_TITLE) : L"";
}

int AskYesNo(UINT id, const wchar_t* path) {
    wchar_t text[1024];
    Shell_FormatString(text, 1024, id, path);
    return HvMsgBox_TitledNoF(HvFrame_GetWindow(), text, LayoutAppTitle(), MB_YESNO | MB_ICONQUESTION);
}

void ReportLayoutError(UINT id, const wchar_t* path, HRESULT hr) {
    wchar_t text[1024];
    if (!id || !Shell_FormatString(text, 1024, id, path)) lstrcpynW(text, path ? path : L"", 1024);
    HvLog_Write(L"window layout: %s (0x%08X)", text, static_cast<unsigned>(hr));
    HvErrorHandler_MsgBox(HvFrame_GetWindow(), MB_ICONWARNING, 0, hr, text, 0);
}

// An older block: the same header with fewer window entries; the windows it does not know keep nothing.
HRESULT ConvertLayoutBlock(const uint8_t* bytes, uint32_t length, int32_t version, HVDOCKLAYOUT* out) {
    if (length != WindowLayout_BlockSizeOfVersion(version)) return HV_E_MALFORMED;
    HvDockLayout_Reset(out);
    const uint32_t entries = (length - kHeaderBytes) / kEntryBytes;
    std::memcpy(out, bytes, kHeaderBytes + entries * kEntryBytes);
    if (out->activeWindowId >= static_cast<int32_t>(entries)) out->activeWindowId = -1;
    return HvDockLayout_Validate(out);
}

// Moves floating windows and the docked area by the change of the work area since the file was written.
void ScaleToWorkArea(HVDOCKLAYOUT* layout, const WindowLayoutFileInfo& info) {
    RECT area = {};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) || info.width <= 0 || info.height <= 0) return;
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width == info.width && height == info.height) return;
    auto scaleX = [&](LONG x) { return static_cast<LONG>(MulDiv(x, width, info.width)); };
    auto scaleY = [&](LONG y) { return static_cast<LONG>(MulDiv(y, height, info.height)); };
    if (layout->dockSiteHeight > 0) layout->dockSiteHeight = scaleY(layout->dockSiteHeight);
    for (HVDOCKLAYOUTENTRY& e : layout->entries) {
        if (!(e.flags & HVDOCKLAYOUT_F_FLOATING)) continue;
        RECT& r = e.placement.rcNormalPosition;
        r = {scaleX(r.left), scaleY(r.top), scaleX(r.right), scaleY(r.bottom)};
    }
}

HRESULT ReadLayout(const wchar_t* path, HVDOCKLAYOUT* out, WindowLayoutFileInfo* info) {
    std::vector<uint8_t> bytes(sizeof(HVDOCKLAYOUT));
    uint32_t read = 0;
    HRESULT hr = WindowLayout_ReadFile(path, info, bytes.data(), static_cast<uint32_t>(bytes.size()), &read);
    if (FAILED(hr)) return hr;
    return ConvertLayoutBlock(bytes.data(), read, info->version, out);
}

void ApplyLayout(const HVDOCKLAYOUT& read) {
    HvFrame* frame = HvFrame_Get();
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!frame || !layout) return;
    *layout = read;
    frame->dockSiteHeight = read.dockSiteHeight;
    HvFrame_Layout();
    // The site keeps its size when only the order or the widths changed: it lays its windows out again here.
    if (frame->dockSite) HvDockSite_Layout(frame->dockSite);
}

} // namespace

HRESULT HvFrame_SaveLayoutToFile(const wchar_t* path) {
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!layout) return E_UNEXPECTED;
    HvFrame_CaptureLayout();
    const HRESULT hr = WindowLayout_WriteFile(path, layout, sizeof *layout);
    if (FAILED(hr)) ReportLayoutError(IDS_LAYOUT_SAVE_FAILED, path, hr);
    return hr;
}

HRESULT HvFrame_LoadWindowLayout(const wchar_t* path, int applySizes) {
    if (!HvFrame_GetLayout()) return E_UNEXPECTED;
    HVDOCKLAYOUT read;
    WindowLayoutFileInfo info = {};
    HRESULT hr = ReadLayout(path, &read, &info);
    if (FAILED(hr)) {
        // A damaged file names itself; the box adds the text of the code.
        ReportLayoutError(hr == HV_E_METAITEMBAD ? IDS_LAYOUT_NEWER_VERSION
                          : hr == HV_E_OPENFILE  ? IDS_LAYOUT_FILE_NOT_FOUND
                                                 : 0,
                          path, hr);
        return hr;
    }
    if (applySizes) ScaleToWorkArea(&read, info);
    ApplyLayout(read);
    return S_OK;
}

HRESULT HvFrame_SaveLayoutToSlot(int slot) {
    const wchar_t* path = WindowLayout_GetSlotPath(slot);
    if (!path) return E_INVALIDARG;
    if (!*path) return HV_E_OPENFILE;
    int32_t version = 0;
    if (SUCCEEDED(WindowLayout_ReadVersion(path, &version))) {
        // An older file would no longer open in the versions that wrote it.
        const bool older = version >= HVLAYOUT_MIN_VERSION && version < HVLAYOUT_FILE_VERSION;
        if (AskYesNo(older ? IDS_LAYOUT_OLDER_OVERWRITE : IDS_LAYOUT_OVERWRITE, path) != IDYES) return S_FALSE;
    } else if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        if (AskYesNo(IDS_LAYOUT_OVERWRITE, path) != IDYES) return S_FALSE;
    }
    const HRESULT hr = HvFrame_SaveLayoutToFile(path);
    if (SUCCEEDED(hr)) WindowLayout_SetActiveSlot(slot);
    return hr;
}

HRESULT HvFrame_LoadLayoutSlot(int slot) {
    const wchar_t* path = WindowLayout_GetSlotPath(slot);
    if (!path) return E_INVALIDARG;
    if (!*path) return 1;
    const HRESULT hr = HvFrame_LoadWindowLayout(path, 1);
    if (SUCCEEDED(hr)) WindowLayout_SetActiveSlot(slot);
    return hr;
}

bool HvFrame_IsLayoutModified(int slot) {
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!layout) return false;
    HVDOCKLAYOUT stored;
    WindowLayoutFileInfo info = {};
    uint32_t read = 0;
    if (FAILED(WindowLayout_ReadSlot(slot, &info, &stored, sizeof stored, &read)) || read != sizeof stored ||
        info.version != HVLAYOUT_FILE_VERSION)
        return true;
    HvFrame_CaptureLayout();
    // Which window has the focus is no change of the arrangement.
    stored.activeWindowId = layout->activeWindowId;
    for (int i = 0; i < HVDOCKLAYOUT_ENTRIES; ++i)
        stored.entries[i].flags =
            (stored.entries[i].flags & ~HVDOCKLAYOUT_F_ACTIVE) | (layout->entries[i].flags & HVDOCKLAYOUT_F_ACTIVE);
    return std::memcmp(&stored, layout, sizeof stored) != 0;
}

void HvFrame_ResetLayout() {
    HvFrame* frame = HvFrame_Get();
    HVDOCKLAYOUT* layout = HvFrame_GetLayout();
    if (!frame || !layout) return;
    HvDockLayout_Reset(layout);
    frame->dockSiteHeight = 0;
    HvFrame_Layout();
}
