// The Video page: frame size, field order, pixel aspect, rotation, frame rate, pixel format and compositing
// gamma, rendering quality, motion blur, deinterlacing, adjusting source media and the prerender folder, with
// a template box that names the combination.
#include "dialogs/projprops/projprops_page.h"
#include "dialogs/projprops/videotemplates.h"

#include "dialogs/prefs/prefs.h"
#include "hvcore/hvvideo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace videopage {

enum : int {
    kTemplate = 1228,
    kWidth = 1504,
    kHeight = 1507,
    kFieldOrder = 1241,
    kPixelAspect = 1260,
    kRotation = 2073,
    kFrameRate = 1505,
    kStereoMode = 2209,
    kPixelFormat = 1511,
    kGamma = 1510,
    kViewTransform = 1473,
    kQuality = 1294,
    kMotionBlur = 1218,
    kDeinterlace = 1517,
    kAdjustSource = 1063,
    kPrerenderFolder = 1056,
};
constexpr DWORD kHelp = 99066;
constexpr uint32_t kMinSize = 8, kMaxSize = 4096;
constexpr int kEightBit = 28, kFloat = 32;
constexpr unsigned kTemplateFormat = 17157, kCustom = 44728, kSquare = 17859, kFourThirds = 17748, kUntitled = 17178;
// The template toolbar and its commands.
enum : int {
    kToolbar = 1611,
    kSaveTemplate = 32791,
    kDeleteTemplate = 32805,
    kMatchMedia = 1769,
};
enum : unsigned {
    kNeedsName = 1578,
    kUntitledName = 1579,
    kBuiltInName = 1580,
    kSameAsBuiltIn = 1581,
    kSameAsStored = 1582,
    kOverwrite = 1583,
    kSaveFailed = 1584,
    kCannotDelete = 1585,
    kSaveTip = 1590,
    kDeleteTip = 1591,
};

const unsigned kFieldOrders[] = {17149, 17151, 17153};
const unsigned kRotations[] = {17770, 17771, 17772, 17773};
const unsigned kQualities[] = {17181, 17182, 17183, 17184};
const unsigned kMotionBlurs[] = {17146, 17147, 17148, 17185, 17186, 17187};
const unsigned kDeinterlaces[] = {1587, 1588, 1589};
const unsigned kPixelFormats[] = {2849, 2850, 2860};
struct GammaRow {
    double gamma;
    unsigned name;
};
const GammaRow kGammas[] = {{1.0, 2851}, {2.222, 2852}};

void FormatTemplateName(const wchar_t* name, uint32_t width, uint32_t height, double rate, wchar_t* out, int room) {
    wchar_t format[128] = {};
    if (!ProjProps_LoadText(kTemplateFormat, format, 128)) wcscpy(format, L"%ls (%ux%u; %.3f)");
    swprintf(out, room, format, name, width, height, rate);
}

// The name of the values shown: the matching template's, else the custom word with the size and rate, numbered
// while that text is already some template's name.
void UpdateTemplateName(HWND page, tHVPROJPROPSDATA* record) {
    if (record->templateRefreshLocked) return;
    wchar_t text[VIDEOTEMPLATE_NAME] = {};
    if (!VideoTemplate_FindName(record->width, record->height, record->fieldOrder, record->pixelAspect,
                                record->rotation, record->stereoMode, record->stereoRows, record->frameRate, text,
                                VIDEOTEMPLATE_NAME)) {
        wchar_t custom[64] = {}, base[96];
        if (!ProjProps_LoadText(kCustom, custom, 64)) wcscpy(custom, L"Custom");
        wcscpy(base, custom);
        for (unsigned long counter = 1;; ++counter) {
            FormatTemplateName(base, record->width, record->height, record->frameRate, text, VIDEOTEMPLATE_NAME);
            if (!VideoTemplate_IsBuiltInName(text) && !VideoProfiles_HasName(text)) break;
            swprintf(base, 96, L"%ls%lu", custom, counter);
        }
    }
    record->templateIndex = VideoTemplate_FindMatch(record, true);
    record->initialising++;
    if (record->templateIndex >= 0) SendDlgItemMessageW(page, kTemplate, CB_SETCURSEL, record->templateIndex, 0);
    else SendDlgItemMessageW(page, kTemplate, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetDlgItemTextW(page, kTemplate, text);
    record->initialising--;
}

bool FullRange(const tHVPROJPROPSDATA* record) {
    return record->pixelFormat == kFloat && record->gamma != 0;
}

// Selects the list row within tolerance of value, else shows the value as text.
void ShowReal(HWND page, int control, double value, double tolerance, int decimals,
              double (*rowValue)(HWND, int, LRESULT)) {
    const LRESULT count = SendDlgItemMessageW(page, control, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (std::fabs(rowValue(page, control, i) - value) <= tolerance) {
            SendDlgItemMessageW(page, control, CB_SETCURSEL, i, 0);
            return;
        }
    }
    SendDlgItemMessageW(page, control, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ProjProps_SetDouble(page, control, value, decimals);
}

double FrameRateRow(HWND, int, LRESULT i) {
    int count = 0;
    const VideoFrameRateRow* rows = VideoPresets_GetFrameRateTable(&count);
    return i < count ? rows[i].rate : 0;
}
double AspectRow(HWND page, int control, LRESULT i) {
    int count = 0;
    const VideoTemplateRow* rows = VideoPresets_GetTemplateTable(&count);
    const LRESULT row = SendDlgItemMessageW(page, control, CB_GETITEMDATA, i, 0);
    return row >= 0 && row < count ? rows[row].pixelAspect : 0;
}
double GammaRowValue(HWND, int, LRESULT i) {
    return i < static_cast<LRESULT>(std::size(kGammas)) ? kGammas[i].gamma : 0;
}

void ShowValues(HWND page, tHVPROJPROPSDATA* record) {
    record->initialising++;
    SetDlgItemInt(page, kWidth, record->width, FALSE);
    SetDlgItemInt(page, kHeight, record->height, FALSE);
    SendDlgItemMessageW(page, kFieldOrder, CB_SETCURSEL, record->fieldOrder, 0);
    SendDlgItemMessageW(page, kRotation, CB_SETCURSEL, record->rotation, 0);
    SendDlgItemMessageW(page, kQuality, CB_SETCURSEL, std::max(record->renderQuality - 1, 0), 0);
    SendDlgItemMessageW(page, kStereoMode, CB_SETCURSEL, 0, 0);
    ShowReal(page, kPixelAspect, record->pixelAspect, 0.0001, 4, AspectRow);
    ShowReal(page, kFrameRate, record->frameRate, 0.005, 3, FrameRateRow);
    const int formatRow = record->pixelFormat != kFloat ? 0 : record->gamma != 0 ? 2 : 1;
    SendDlgItemMessageW(page, kPixelFormat, CB_SETCURSEL, formatRow, 0);
    ShowReal(page, kGamma, FullRange(record) ? record->gamma : 2.222, 0.001, 3, GammaRowValue);
    SendDlgItemMessageW(page, kViewTransform, CB_SETCURSEL, 0, 0);
    EnableWindow(GetDlgItem(page, kGamma), FullRange(record));
    EnableWindow(GetDlgItem(page, kViewTransform), FullRange(record));
    record->initialising--;
}

void FillTemplates(HWND page) {
    SendDlgItemMessageW(page, kTemplate, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < VIDEOTEMPLATE_BUILTIN_COUNT; ++i) {
        wchar_t text[VIDEOTEMPLATE_NAME];
        VideoTemplate_FormatName(i, text, VIDEOTEMPLATE_NAME);
        ProjProps_AddListItem(page, kTemplate, text, i);
    }
    // A template stored as "untitled" was never named by the user: it is dropped rather than listed.
    wchar_t untitled[64] = {};
    ProjProps_LoadText(kUntitled, untitled, 64);
    for (int id = 0; id < VideoProfiles_Count();) {
        wchar_t name[VIDEOTEMPLATE_NAME] = {};
        VideoProfiles_GetName(id, name, VIDEOTEMPLATE_NAME);
        if (untitled[0] && std::wcscmp(name, untitled) == 0) {
            VideoProfiles_Delete(id);
            continue;
        }
        ProjProps_AddListItem(page, kTemplate, name, VIDEOTEMPLATE_BUILTIN_COUNT + id);
        ++id;
    }
}

void FillLists(HWND page) {
    int count = 0;
    const VideoTemplateRow* templates = VideoPresets_GetTemplateTable(&count);
    FillTemplates(page);
    for (unsigned id : kFieldOrders) ProjProps_AddListString(page, kFieldOrder, id, 0);
    for (unsigned id : kRotations) ProjProps_AddListString(page, kRotation, id, 0);
    ProjProps_AddListString(page, kStereoMode, 18456, 0);
    EnableWindow(GetDlgItem(page, kStereoMode), FALSE);
    int rates = 0;
    const VideoFrameRateRow* rateRows = VideoPresets_GetFrameRateTable(&rates);
    for (int i = 0; i < rates; ++i) {
        wchar_t format[64] = {}, text[96];
        ProjProps_LoadText(rateRows[i].text, format, 64);
        swprintf(text, 96, format, rateRows[i].rate);
        ProjProps_AddListItem(page, kFrameRate, text, i);
    }
    // One entry per distinct pixel aspect of the templates, named after the first template that has it.
    for (int i = 0; i < count; ++i) {
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j) seen = std::fabs(templates[j].pixelAspect - templates[i].pixelAspect) <= 0.0001;
        if (seen) continue;
        const double aspect = templates[i].pixelAspect;
        const unsigned nameId = aspect == 1.0 ? kSquare : std::fabs(aspect - 4.0 / 3) <= 0.0001 ? kFourThirds : templates[i].name;
        wchar_t name[128] = {}, text[160];
        ProjProps_LoadText(nameId, name, 128);
        swprintf(text, 160, L"%.4f (%ls)", aspect, name);
        ProjProps_AddListItem(page, kPixelAspect, text, i);
    }
    for (unsigned id : kPixelFormats) ProjProps_AddListString(page, kPixelFormat, id, 0);
    for (const GammaRow& row : kGammas) {
        wchar_t name[64] = {}, text[96];
        ProjProps_LoadText(row.name, name, 64);
        swprintf(text, 96, L"%.3f (%ls)", row.gamma, name);
        ProjProps_AddListItem(page, kGamma, text, 0);
    }
    // Without a colour management configuration the only view transform is none.
    ProjProps_AddListString(page, kViewTransform, 18456, -1);
    for (unsigned id : kQualities) ProjProps_AddListString(page, kQuality, id, 0);
    for (unsigned id : kMotionBlurs) ProjProps_AddListString(page, kMotionBlur, id, 0);
    for (unsigned id : kDeinterlaces) ProjProps_AddListString(page, kDeinterlace, id, 0);
}

void CreateToolbar(HWND page);

void Init(HWND page, tHVPROJPROPSDATA* record) {
    CreateToolbar(page);
    FillLists(page);
    ShowValues(page, record);
    SendDlgItemMessageW(page, kMotionBlur, CB_SETCURSEL, record->motionBlurType, 0);
    SendDlgItemMessageW(page, kDeinterlace, CB_SETCURSEL, record->deinterlaceMethod, 0);
    CheckDlgButton(page, kAdjustSource, record->adjustSourceMedia ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(page, kPrerenderFolder, record->szPrerenderPath);
    EnableWindow(GetDlgItem(page, kPrerenderFolder), g_AppPrefs.legacyArvexPathBehaviorInEffect != 0);
    record->templateRefreshLocked = 0;
    UpdateTemplateName(page, record);
}

uint32_t ReadSize(HWND page, int control, uint32_t fallback) {
    long long value = 0;
    if (!ProjProps_GetInt(page, control, &value)) return fallback;
    return static_cast<uint32_t>(std::clamp<long long>(value, kMinSize, kMaxSize));
}

// A typed real, clamped into its range and snapped to the exact value it approximates; a row's own text
// takes the row's value.
double ReadReal(HWND page, int control, double fallback, double low, double high, double (*snap)(double),
                double (*rowValue)(HWND, int, LRESULT)) {
    const LRESULT selected = SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0);
    if (selected >= 0) return rowValue(page, control, selected);
    wchar_t text[128] = {};
    GetDlgItemTextW(page, control, text, 128);
    const LRESULT exact = SendDlgItemMessageW(page, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                              reinterpret_cast<LPARAM>(text));
    if (exact >= 0) return rowValue(page, control, exact);
    double value = 0;
    if (!ProjProps_GetDouble(page, control, &value)) return fallback;
    value = std::clamp(value, low, high);
    return snap ? snap(value) : value;
}

double SnapRate(double rate) {
    return HvVideo_ApproxFrameRateToExact(rate);
}
double SnapAspect(double aspect) {
    return HvVideo_ApproxPixelAspectToExact(aspect);
}

void ReadControls(HWND page, tHVPROJPROPSDATA* record) {
    record->width = ReadSize(page, kWidth, record->width);
    record->height = ReadSize(page, kHeight, record->height);
    record->frameRate = ReadReal(page, kFrameRate, record->frameRate, 0.05, 120, SnapRate, FrameRateRow);
    record->pixelAspect = ReadReal(page, kPixelAspect, record->pixelAspect, 0.25, 4, SnapAspect, AspectRow);
    if (FullRange(record)) record->gamma = ReadReal(page, kGamma, record->gamma, 0.5, 4, nullptr, GammaRowValue);
    if (g_AppPrefs.legacyArvexPathBehaviorInEffect)
        GetDlgItemTextW(page, kPrerenderFolder, record->szPrerenderPath, PROJPROPS_TEXT);
}

void CopyTemplate(const VIDEOTEMPLATE& t, tHVPROJPROPSDATA* record) {
    record->width = t.width;
    record->height = t.height;
    record->pixelAspect = t.pixelAspect;
    record->fieldOrder = t.fieldOrder;
    record->rotation = t.rotation;
    record->frameRate = t.frameRate;
    record->stereoMode = t.stereoMode;
    std::memcpy(record->stereoRows, t.stereo, sizeof record->stereoRows);
}

void OnTemplate(HWND page, tHVPROJPROPSDATA* record) {
    const LRESULT row = SendDlgItemMessageW(page, kTemplate, CB_GETCURSEL, 0, 0);
    if (row < 0) return;
    VIDEOTEMPLATE t;
    if (row < VIDEOTEMPLATE_BUILTIN_COUNT) VideoTemplate_BuiltInRecord(static_cast<int>(row), &t);
    else if (!VideoProfiles_Read(static_cast<int>(row) - VIDEOTEMPLATE_BUILTIN_COUNT, &t)) return;
    record->templateIndex = static_cast<int>(row);
    CopyTemplate(t, record);
    ShowValues(page, record);
    ProjProps_MarkPage(page, record);
}

void OnPixelFormat(HWND page, tHVPROJPROPSDATA* record) {
    switch (SendDlgItemMessageW(page, kPixelFormat, CB_GETCURSEL, 0, 0)) {
        case 1:
            record->gamma = 0;
            record->pixelFormat = kFloat;
            break;
        case 2:
            if (!(record->gamma >= 0.5 && record->gamma <= 4)) record->gamma = 1.0;
            record->pixelFormat = kFloat;
            break;
        default:
            record->pixelFormat = kEightBit;
            break;
    }
    ShowValues(page, record);
    ProjProps_MarkPage(page, record);
}

BOOL OnCommand(HWND page, tHVPROJPROPSDATA* record, int control, int code) {
    const bool choice = code == CBN_SELCHANGE;
    switch (control) {
        case kTemplate:
            if (choice && !record->initialising) OnTemplate(page, record);
            return TRUE;
        case kWidth:
        case kHeight:
            if (code == EN_KILLFOCUS) {
                uint32_t& field = control == kWidth ? record->width : record->height;
                field = ReadSize(page, control, field);
                record->initialising++;
                SetDlgItemInt(page, control, field, FALSE);
                record->initialising--;
                UpdateTemplateName(page, record);
            } else if (code == EN_CHANGE && !record->initialising) {
                ProjProps_MarkPage(page, record);
            }
            return TRUE;
        case kFrameRate:
        case kPixelAspect:
        case kGamma:
            if (record->initialising) return TRUE;
            if (choice || code == CBN_KILLFOCUS) {
                if (control == kFrameRate)
                    record->frameRate = ReadReal(page, kFrameRate, record->frameRate, 0.05, 120, SnapRate, FrameRateRow);
                else if (control == kPixelAspect)
                    record->pixelAspect = ReadReal(page, kPixelAspect, record->pixelAspect, 0.25, 4, SnapAspect, AspectRow);
                else
                    record->gamma = ReadReal(page, kGamma, record->gamma, 0.5, 4, nullptr, GammaRowValue);
                if (code == CBN_KILLFOCUS) ShowValues(page, record);
                UpdateTemplateName(page, record);
            }
            if (choice || code == CBN_EDITCHANGE) ProjProps_MarkPage(page, record);
            return TRUE;
        case kPixelFormat:
            if (choice) OnPixelFormat(page, record);
            return TRUE;
        case kFieldOrder:
        case kRotation:
        case kQuality:
        case kMotionBlur:
        case kDeinterlace:
        case kViewTransform:
            if (!choice) return TRUE;
            {
                const int index = static_cast<int>(SendDlgItemMessageW(page, control, CB_GETCURSEL, 0, 0));
                if (control == kFieldOrder) record->fieldOrder = index;
                else if (control == kRotation) record->rotation = index;
                else if (control == kQuality) record->renderQuality = index + 1;
                else if (control == kMotionBlur) record->motionBlurType = index;
                else if (control == kDeinterlace) record->deinterlaceMethod = index;
                else {
                    const LPARAM data = ProjProps_SelectedData(page, kViewTransform, -1);
                    record->viewDisplay = data < 0 ? -1 : static_cast<int>(data >> 16);
                    record->viewIndex = data < 0 ? -1 : static_cast<int16_t>(data & 0xFFFF);
                }
            }
            UpdateTemplateName(page, record);
            ProjProps_MarkPage(page, record);
            return TRUE;
        case kAdjustSource:
            if (code == BN_CLICKED) {
                record->adjustSourceMedia = IsDlgButtonChecked(page, kAdjustSource) == BST_CHECKED;
                ProjProps_MarkPage(page, record);
            }
            return TRUE;
        case kPrerenderFolder:
            if (code == EN_CHANGE && !record->initialising) ProjProps_MarkPage(page, record);
            return TRUE;
        default:
            return FALSE;
    }
}

// A warning (MB_OK) or a question (MB_OKCANCEL) naming a template; the button pressed.
int Notice(HWND page, unsigned id, const wchar_t* name, UINT buttons) {
    wchar_t format[512] = {}, text[1024], caption[64] = {};
    if (!ProjProps_LoadText(id, format, 512)) swprintf(format, 512, L"%u: %%ls", id);
    swprintf(text, 1024, format, name ? name : L"");
    GetWindowTextW(GetParent(page), caption, 64);
    return MessageBoxW(GetParent(page), text, caption, buttons | MB_ICONWARNING);
}

void CreateToolbar(HWND page) {
    HWND box = GetDlgItem(page, kTemplate);
    HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                                   CCS_NODIVIDER | CCS_NOPARENTALIGN,
                               0, 0, 0, 0, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kToolbar)),
                               GetModuleHandleW(nullptr), nullptr);
    if (!bar) return;
    SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    TBADDBITMAP images = {HINST_COMMCTRL, IDB_STD_SMALL_COLOR};
    SendMessageW(bar, TB_ADDBITMAP, 0, reinterpret_cast<LPARAM>(&images));
    TBBUTTON buttons[] = {
        {STD_FILESAVE, kSaveTemplate, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
        {STD_DELETE, kDeleteTemplate, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
    };
    SendMessageW(bar, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
    SendMessageW(bar, TB_AUTOSIZE, 0, 0);
    // Right of the template box, which is shortened to make room, centred on it.
    RECT b{};
    GetWindowRect(box, &b);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&b), 2);
    SIZE size{};
    SendMessageW(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    const int boxHeight = static_cast<int>(SendMessageW(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0)) + 6;
    SetWindowPos(box, nullptr, 0, 0, b.right - b.left - size.cx - 4, boxHeight > 6 ? boxHeight : b.bottom - b.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(box, &b);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&b), 2);
    SetWindowPos(bar, box, b.right + 4, b.top + ((b.bottom - b.top) - size.cy) / 2, size.cx, size.cy,
                 SWP_NOACTIVATE);
}

// The box's text without leading backslashes.
void TypedName(HWND page, wchar_t* name) {
    wchar_t text[VIDEOTEMPLATE_NAME] = {};
    GetDlgItemTextW(page, kTemplate, text, VIDEOTEMPLATE_NAME);
    const wchar_t* start = text;
    while (*start == L'\\') ++start;
    wcscpy(name, start);
}

} // namespace videopage

int VideoPage_SaveTemplate(HWND page, tHVPROJPROPSDATA* record) {
    using namespace videopage;
    wchar_t name[VIDEOTEMPLATE_NAME], untitled[64] = {};
    TypedName(page, name);
    ProjProps_LoadText(kUntitled, untitled, 64);
    if (!name[0]) return Notice(page, kNeedsName, name, MB_OK), 0;
    if (untitled[0] && std::wcscmp(name, untitled) == 0) return Notice(page, kUntitledName, name, MB_OK), 0;
    if (VideoTemplate_IsBuiltInName(name)) return Notice(page, kBuiltInName, name, MB_OK), 0;

    const int match = VideoTemplate_FindMatch(record, true);
    if (match >= 0 && match < VIDEOTEMPLATE_BUILTIN_COUNT) {
        wchar_t builtIn[VIDEOTEMPLATE_NAME];
        VideoTemplate_FormatName(match, builtIn, VIDEOTEMPLATE_NAME);
        if (Notice(page, kSameAsBuiltIn, builtIn, MB_OKCANCEL) != IDOK) return 0;
    } else if (match >= VIDEOTEMPLATE_BUILTIN_COUNT) {
        wchar_t stored[VIDEOTEMPLATE_NAME] = {};
        VideoProfiles_GetName(match - VIDEOTEMPLATE_BUILTIN_COUNT, stored, VIDEOTEMPLATE_NAME);
        if (std::wcscmp(stored, name) != 0 && std::wcscmp(stored, untitled) != 0 &&
            Notice(page, kSameAsStored, stored, MB_OKCANCEL) != IDOK)
            return 0;
    }
    const int count = VideoProfiles_Count();
    for (int id = 0; id < count; ++id) {
        wchar_t stored[VIDEOTEMPLATE_NAME] = {};
        if (!VideoProfiles_GetName(id, stored, VIDEOTEMPLATE_NAME) || std::wcscmp(stored, name) != 0) continue;
        if (Notice(page, kOverwrite, name, MB_OKCANCEL) != IDOK) return 0;
        VideoProfiles_Delete(id);
        SendDlgItemMessageW(page, kTemplate, CB_DELETESTRING, VIDEOTEMPLATE_BUILTIN_COUNT + id, 0);
        SendDlgItemMessageW(page, kTemplate, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        break;
    }
    VIDEOTEMPLATE t;
    VideoTemplate_FromRecord(record, &t);
    const int id = VideoProfiles_Count();
    if (!VideoProfiles_Write(id, name, &t)) return Notice(page, kSaveFailed, name, MB_OK), 0;
    ProjProps_AddListItem(page, kTemplate, name, VIDEOTEMPLATE_BUILTIN_COUNT + id);
    SendDlgItemMessageW(page, kTemplate, CB_SETCURSEL, VIDEOTEMPLATE_BUILTIN_COUNT + id, 0);
    OnTemplate(page, record);
    return 1;
}

int VideoPage_DeleteTemplate(HWND page, tHVPROJPROPSDATA* record) {
    using namespace videopage;
    wchar_t name[VIDEOTEMPLATE_NAME] = {}, untitled[64] = {};
    GetDlgItemTextW(page, kTemplate, name, VIDEOTEMPLATE_NAME);
    ProjProps_LoadText(kUntitled, untitled, 64);
    if (VideoTemplate_IsBuiltInName(name) || (untitled[0] && std::wcscmp(name, untitled) == 0))
        return Notice(page, kCannotDelete, name, MB_OK), 0;
    // Typed text that is no list entry names no stored template: nothing is deleted.
    const LRESULT selected = SendDlgItemMessageW(page, kTemplate, CB_GETCURSEL, 0, 0);
    if (selected < VIDEOTEMPLATE_BUILTIN_COUNT) return 0;
    VideoProfiles_Delete(static_cast<int>(selected) - VIDEOTEMPLATE_BUILTIN_COUNT);
    SendDlgItemMessageW(page, kTemplate, CB_DELETESTRING, selected, 0);
    SendDlgItemMessageW(page, kTemplate, CB_SETCURSEL, 0, 0);
    OnTemplate(page, record);
    return 1;
}

namespace videopage {

BOOL OnToolbar(HWND page, tHVPROJPROPSDATA* record, int command) {
    if (command == kSaveTemplate) {
        record->templateRefreshLocked = 1;
        ReadControls(page, record);
        record->templateRefreshLocked = 0;
        VideoPage_SaveTemplate(page, record);
        return TRUE;
    }
    if (command == kDeleteTemplate) {
        VideoPage_DeleteTemplate(page, record);
        return TRUE;
    }
    return FALSE;
}

BOOL OnTooltip(LPARAM lparam) {
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(lparam);
    const unsigned id = tip->hdr.idFrom == kSaveTemplate ? kSaveTip : tip->hdr.idFrom == kDeleteTemplate ? kDeleteTip : 0;
    if (!id) return FALSE;
    static wchar_t text[80];
    if (!ProjProps_LoadText(id, text, 80)) text[0] = 0;
    tip->lpszText = text;
    return TRUE;
}

} // namespace videopage

INT_PTR CALLBACK VideoPage_DlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
    using namespace videopage;
    if (message == WM_INITDIALOG) {
        tHVPROJPROPSDATA* record = ProjProps_InitPage(page, lparam);
        if (!record) return TRUE;
        record->initialising = 1;
        record->templateRefreshLocked = 1;
        Init(page, record);
        record->initialising = 0;
        return TRUE;
    }
    tHVPROJPROPSDATA* record = ProjProps_PageRecord(page);
    if (record && message == WM_COMMAND &&
        (OnToolbar(page, record, LOWORD(wparam)) || OnCommand(page, record, LOWORD(wparam), HIWORD(wparam))))
        return TRUE;
    if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lparam)->code == TTN_GETDISPINFOW && OnTooltip(lparam))
        return TRUE;
    return ProjProps_PageCommon(page, message, wparam, lparam, PROJPROPS_PART_VIDEO, ReadControls, kHelp);
}
