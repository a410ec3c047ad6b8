#include "rizu/divazaz/hvuiformat.h"
#include "rizu/divazaz/hvexec.h"

#include "hvcore/hvlang.h"

#include <cwchar>

namespace {

const wchar_t* UiFormatText(UINT id) {
    CHvApp* app = HvGetApp();
    HHVLANG lang = app ? app->GetLanguage() : nullptr;
    return HvGetString(lang ? lang : HvLang_GetCurrent(), id);
}

int UiFormatEnd(wchar_t* text, int size, int written) {
    if (written < 0 || written >= size) written = size - 1;
    text[written] = 0;
    return static_cast<int>(std::wcslen(text));
}

// Joins the parts with the language's pattern for that many parts ("%1", "%1 and %2", ...).
int UiFormatJoin(wchar_t* text, int size, const wchar_t* const* parts, int count) {
    if (count <= 0) return 0;
    const UINT pattern = count == 1 ? IDS_HVUI_JOIN1 : count == 2 ? IDS_HVUI_JOIN2 : IDS_HVUI_JOIN3;
    DWORD_PTR args[3] = {};
    for (int i = 0; i < count; ++i) args[i] = reinterpret_cast<DWORD_PTR>(parts[i]);
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                        UiFormatText(pattern), 0, 0, text, static_cast<DWORD>(size),
                                        reinterpret_cast<va_list*>(args));
    if (!length) text[0] = 0;
    return static_cast<int>(std::wcslen(text));
}

// "1 hour" or "5 hours"; nothing for 0.
bool UiFormatUnit(wchar_t* out, int size, int64_t count, UINT one, UINT many) {
    if (count <= 0) return false;
    if (count == 1)
        lstrcpynW(out, UiFormatText(one), size);
    else
        std::swprintf(out, static_cast<size_t>(size), UiFormatText(many), static_cast<int>(count));
    return true;
}

} // namespace

int HvUI_FormatDuration(int64_t time, wchar_t* text, int size, int style) {
    if (!text || size <= 0) return 0;
    text[0] = 0;
    if (time < 0 || style < 0) return 0;
    int64_t hours = time / HVUI_TICKS_PER_HOUR;
    if (hours >= (1LL << 28)) hours = 0;
    if (hours > 65535) hours = 65535;
    const int64_t rest = time % HVUI_TICKS_PER_HOUR;
    const int minutes = static_cast<int>(rest / HVUI_TICKS_PER_MINUTE);
    const int seconds = static_cast<int>(rest % HVUI_TICKS_PER_MINUTE / HVUI_TICKS_PER_SECOND);
    const int milliseconds = static_cast<int>(rest % HVUI_TICKS_PER_SECOND / 10000);
    const auto room = static_cast<size_t>(size);
    const int h = static_cast<int>(hours);
    switch (style) {
        case HVUIDURATION_CLOCK:
        case HVUIDURATION_LONG:
            if (style == HVUIDURATION_LONG && h >= 72)
                return UiFormatEnd(text, size, std::swprintf(text, room, UiFormatText(IDS_HVUI_DAYS_LONG), h / 24));
            if (style == HVUIDURATION_LONG && h >= 24)
                return UiFormatEnd(text, size, std::swprintf(text, room, UiFormatText(IDS_HVUI_HOURS_LONG), h));
            if (!h)
                return UiFormatEnd(text, size,
                                   std::swprintf(text, room, UiFormatText(IDS_HVUI_MIN_SEC), minutes, seconds));
            return UiFormatEnd(text, size,
                               std::swprintf(text, room, UiFormatText(IDS_HVUI_HOUR_MIN_SEC), h, minutes, seconds));
        case HVUIDURATION_WORDS:
        case HVUIDURATION_WORDS_SEC: {
            wchar_t pieces[3][64] = {};
            const wchar_t* parts[3] = {};
            int count = 0;
            if (UiFormatUnit(pieces[count], 64, h, IDS_HVUI_ONE_HOUR, IDS_HVUI_HOURS)) parts[count] = pieces[count], ++count;
            if (UiFormatUnit(pieces[count], 64, minutes, IDS_HVUI_ONE_MINUTE, IDS_HVUI_MINUTES))
                parts[count] = pieces[count], ++count;
            if (style == HVUIDURATION_WORDS_SEC &&
                UiFormatUnit(pieces[count], 64, seconds, IDS_HVUI_ONE_SECOND, IDS_HVUI_SECONDS))
                parts[count] = pieces[count], ++count;
            return UiFormatJoin(text, size, parts, count);
        }
        case HVUIDURATION_MILLI:
            return UiFormatEnd(text, size,
                               std::swprintf(text, room, UiFormatText(IDS_HVUI_MILLI), h, minutes, seconds, milliseconds));
        default:
            return 0;
    }
}

int HvUI_FormatMegapixels(int width, int height, wchar_t* text, int size) {
    if (!text || size <= 0) return 0;
    if (width <= 0 || height <= 0) {
        lstrcpynW(text, UiFormatText(IDS_HVUI_NO_IMAGE), size);
        return static_cast<int>(std::wcslen(text));
    }
    const int64_t pixels = static_cast<int64_t>(width) * height;
    if (pixels <= 99999) {
        lstrcpynW(text, UiFormatText(IDS_HVUI_SMALL_IMAGE), size);
        return static_cast<int>(std::wcslen(text));
    }
    return UiFormatEnd(text, size,
                       std::swprintf(text, static_cast<size_t>(size), UiFormatText(IDS_HVUI_MEGAPIXELS),
                                     static_cast<double>(pixels) / 1000000.0));
}
