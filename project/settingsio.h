// The project settings record (object kind 1): ruler and tempo settings, title and folders, resample quality,
// render generation, one sub-record per video output format, the video bus row and the project's metadata
// items. The project file writes it as its header chunk; the undo log saves it under its settings tag.
#pragma once
#include "project/recordio.h"

#include <stddef.h>

struct HVPROJECT;

#define HVSETTINGS_FORMAT 0x000C0000u
#define HVSETTINGS_FORMAT_PRERELEASE 0x00020000u

// Settings header, current version 136 bytes.
struct HVSETTINGSRECORD {
    int32_t size;           // 136
    uint32_t formatWord;    // 0xC0000
    uint8_t rulerBlock[40]; // time format to the further time-display word, as the project keeps them
    uint8_t reserved1[8];
    int32_t videoFormatCount;
    int32_t titleBytes;
    int32_t folder5Bytes; // recorded files
    int32_t folder4Bytes;
    int64_t nextEventId;
    int64_t prerenderCounter;
    uint8_t reserved2[8];
    int32_t resampleQuality;
    int32_t renderGeneration;
    uint32_t folderFlags;
    int32_t discImageBytes;
    int32_t discOption;
    int32_t audioEngineOptions[3];
    int32_t reserved3;
    int32_t metadataCount;
};
static_assert(sizeof(HVSETTINGSRECORD) == 136, "the settings header is 136 bytes");
static_assert(offsetof(HVSETTINGSRECORD, videoFormatCount) == 56 &&
                  offsetof(HVSETTINGSRECORD, nextEventId) == 72 &&
                  offsetof(HVSETTINGSRECORD, resampleQuality) == 96 &&
                  offsetof(HVSETTINGSRECORD, discImageBytes) == 108 &&
                  offsetof(HVSETTINGSRECORD, audioEngineOptions) == 116 &&
                  offsetof(HVSETTINGSRECORD, metadataCount) == 132,
              "settings header offsets");

// The oldest settings headers: 80 bytes, and 96 with the two counters.
struct HVSETTINGSRECORDOLD {
    int32_t size;        // 80 or 96
    uint32_t formatWord; // taken from the 96-byte form only
    uint8_t rulerBlock[40];
    uint8_t reserved[16];
    int32_t videoFormatCount;
    int32_t titleBytes;
    int32_t folder5Bytes;
    int32_t reserved2;
    int64_t nextEventId;      // 96 only
    int64_t prerenderCounter; // 96 only
};
static_assert(sizeof(HVSETTINGSRECORDOLD) == 96 && offsetof(HVSETTINGSRECORDOLD, videoFormatCount) == 64,
              "old settings header");

// Video format sub-record, current version 832 bytes.
struct HVVIDEOFORMATRECORD {
    int32_t size; // 832
    int32_t width;
    int32_t height;
    int32_t pixelFormat; // 28 or 32
    int32_t three[3];
    int32_t qualityA;
    int32_t three2;
    int32_t reserved1;
    uint8_t frameInfo[64];
    int32_t secondFormatIndex;
    int32_t activeFormatIndex;
    float color0[4]; // blue, green, red, alpha
    uint8_t reserved2[32];
    float color3[4]; // top colour of the fade to colour
    float color4[4]; // bottom colour
    float color5[4]; // error frames
    int32_t previewOption;
    int32_t reserved3;
    double formatDefaultFrameRate;
    int32_t optionA;
    int32_t reserved4;
    double optionB;
    int32_t optionC;
    int32_t option1;
    int32_t zero;
    int32_t videoBusMinimized;
    int32_t videoBusShown;
    int32_t videoBusHeight;
    int32_t videoBusMuted;
    int32_t videoBusSoloed;
    float videoBusParams[3]; // automation parameters 23, 25 and 26
    int32_t videoBusShowAutomation;
    int32_t automationMode; // slot 2
    int32_t writeMode;      // slot 0
    int32_t adjustment;     // slot 1
    int32_t muteSwitch;     // parameter 19 is not 0
    int32_t rotation;
    int32_t option2;
    int32_t fieldMode;
    uint8_t extraSettings[180];
    uint8_t reserved5[204];
    char ocioDisplay[64];
    char ocioView[64];
    int32_t reserved6;
};
static_assert(sizeof(HVVIDEOFORMATRECORD) == 832, "the video format sub-record is 832 bytes");
static_assert(offsetof(HVVIDEOFORMATRECORD, frameInfo) == 40 &&
                  offsetof(HVVIDEOFORMATRECORD, color0) == 112 &&
                  offsetof(HVVIDEOFORMATRECORD, color3) == 160 &&
                  offsetof(HVVIDEOFORMATRECORD, previewOption) == 208 &&
                  offsetof(HVVIDEOFORMATRECORD, formatDefaultFrameRate) == 216 &&
                  offsetof(HVVIDEOFORMATRECORD, optionB) == 232 &&
                  offsetof(HVVIDEOFORMATRECORD, videoBusMinimized) == 252 &&
                  offsetof(HVVIDEOFORMATRECORD, videoBusParams) == 272 &&
                  offsetof(HVVIDEOFORMATRECORD, videoBusShowAutomation) == 284 &&
                  offsetof(HVVIDEOFORMATRECORD, rotation) == 304 &&
                  offsetof(HVVIDEOFORMATRECORD, extraSettings) == 316 &&
                  offsetof(HVVIDEOFORMATRECORD, ocioDisplay) == 700 &&
                  offsetof(HVVIDEOFORMATRECORD, ocioView) == 764,
              "video format sub-record offsets");

// The oldest video format record: 184 bytes, exactly one, naming the format it applies to.
struct HVVIDEOFORMATRECORDOLD {
    int32_t size; // 184
    int32_t width;
    int32_t height;
    int32_t pixelFormat;
    int32_t reserved1[3];
    int32_t qualityA;
    uint8_t frameInfo[64];
    int32_t secondFormatIndex;
    int32_t formatIndex; // also the active format index
    float color0[4];
    uint8_t reserved2[32];
    float color5[4];
    int32_t previewOption;
    int32_t reserved3;
    double formatDefaultFrameRate;
};
static_assert(sizeof(HVVIDEOFORMATRECORDOLD) == 184 && offsetof(HVVIDEOFORMATRECORDOLD, formatIndex) == 100 &&
                  offsetof(HVVIDEOFORMATRECORDOLD, color5) == 152 &&
                  offsetof(HVVIDEOFORMATRECORDOLD, formatDefaultFrameRate) == 176,
              "oldest video format record");

// Language string of the obsolete pre-release format.
enum : unsigned { IDS_SETTINGS_PRERELEASE = 1554 };

HRESULT Project_WriteSettings(HVPROJECT* project, IStream* stream, uint32_t deep);
// Reads any accepted version into an existing project. *formatWord (optional) receives the stored format word
// as soon as the header is read. HV_E_RECORDSIZE for an unknown header size, HV_E_NEWERFORMAT for a format
// word above 0xC0000, HV_E_OBSOLETEFORMAT (with an error detail) for the pre-release format 0x20000,
// HV_E_READ for an unknown first video format sub-record.
HRESULT Project_ReadSettings(IStream* stream, uint32_t deep, HVPROJECT* project, uint32_t* formatWord);
