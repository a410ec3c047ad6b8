// Video templates: the built-in table, the frame rates the Video page offers, and the user's stored templates in
// the settings store, with matching a combination of values to a template and naming it.
#pragma once
#include "dialogs/projprops/projprops.h"

#include <stdint.h>

struct VideoTemplateRow {
    unsigned name; // language string
    uint32_t width, height;
    int32_t fieldOrder;
    double pixelAspect;
    double frameRate;
};

struct VideoFrameRateRow {
    unsigned text; // a format that shows the rate with three decimals and a label
    double rate;
};

// The template record: built-in rows and stored binary values have this layout (little-endian).
struct VIDEOTEMPLATE {
    int32_t valid; // 1
    int32_t fieldOrder;
    uint32_t width, height;
    double pixelAspect;
    double frameRate;
    uint32_t nameId; // built-in rows; 0 in stored records
    int32_t rotation;
    int32_t stereoMode;
    HVPROJPROPSSTEREO stereo[PROJPROPS_STEREO_MODES];
    uint8_t reserved[208];
};
static_assert(sizeof(VIDEOTEMPLATE) == 432, "stored templates are 432 bytes");

#define VIDEOTEMPLATE_BUILTIN_COUNT 31
#define VIDEOTEMPLATE_NAME 260

const VideoTemplateRow* VideoPresets_GetTemplateTable(int* count);
const VideoFrameRateRow* VideoPresets_GetFrameRateTable(int* count);
// Built-in row index as a record: stereoscopic rows 5 to 9 render with crosstalk cancellation.
void VideoTemplate_BuiltInRecord(int index, VIDEOTEMPLATE* record);
// The template record of the working record's values (name id 0).
void VideoTemplate_FromRecord(const tHVPROJPROPSDATA* record, VIDEOTEMPLATE* out);

// Stored templates under "VideoArvexProfiles": template n is value n, once as its name and once as its record.
int VideoProfiles_Count();
bool VideoProfiles_GetName(int id, wchar_t* text, int capacity);
// True only when a whole record was read.
bool VideoProfiles_Read(int id, VIDEOTEMPLATE* record);
// Writes name and record at id; false when either write failed.
bool VideoProfiles_Write(int id, const wchar_t* name, const VIDEOTEMPLATE* record);
// Deletes template id and moves the later ones down by one.
int VideoProfiles_Delete(int id);
bool VideoProfiles_HasName(const wchar_t* text);

// A built-in row's display name; its length.
int VideoTemplate_FormatName(int row, wchar_t* text, int capacity);
bool VideoTemplate_IsBuiltInName(const wchar_t* text);
// The list position (built-in rows first, then 31 + stored id) whose record equals the values byte for byte;
// -1 when none does.
int VideoTemplate_FindMatch(const tHVPROJPROPSDATA* record, bool withStored);
// The name of the first template whose values match within tolerance (aspect 0.0001, rate 0.005); 1 when one
// matched and its name was written.
int VideoTemplate_FindName(uint32_t width, uint32_t height, int fieldOrder, double pixelAspect, int rotation,
                           int stereoMode, const HVPROJPROPSSTEREO* stereoRows, double frameRate, wchar_t* text,
                           int capacity);
