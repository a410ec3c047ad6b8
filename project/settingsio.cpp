#include "project/settingsio.h"

#include "audio/automation.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hverror.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/recordservices.h"
#include "project/videoformat.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr uint32_t kHeaderSizes[] = {88, 104, 112, 120, sizeof(HVSETTINGSRECORD)};
constexpr uint32_t kOldestHeader = 80;
constexpr uint32_t kCountersHeader = 96;
constexpr uint32_t kFormatSizes[] = {248, 256, 264, 272, 288, 304, 312, 704, sizeof(HVVIDEOFORMATRECORD)};
constexpr uint32_t kOldestFormat = sizeof(HVVIDEOFORMATRECORDOLD);

// Automation parameters of the video bus the sub-record keeps.
constexpr int kBusParams[3] = {23, 25, 26};
constexpr int kParamMute = 19;

// The colour slots of a format description: kinds 0, 5, 3 and 4.
enum { kColor0 = 0, kColor5 = 1, kColor3 = 2, kColor4 = 3 };

// The project's stored folder of a folder kind: 5 the recorded files, 4 the prerendered files.
wchar_t* StoredFolder(HVPROJECT* p, int kind) {
    return kind == 5 ? p->recordFolder : p->prerenderFolder;
}

void CopyColor(float* to, const float* from) {
    std::memcpy(to, from, sizeof(float) * 4);
}

void CopyName(char* to, int room, const char* from) {
    std::memset(to, 0, room);
    if (from) std::strncpy(to, from, room - 1);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void FillFormatRecord(HVPROJECT* p, const HVVIDEOFORMATDESC& d, HVVIDEOFORMATRECORD* r) {
    const HVRECORDSERVICES& services = Project_RecordServices();
    r->size = sizeof *r;
    r->width = d.width;
    r->height = d.height;
    r->pixelFormat = d.pixelFormat;
    r->three[0] = r->three[1] = r->three[2] = r->three2 = 3;
    r->qualityA = d.qualityA;
    std::memcpy(r->frameInfo, &d.frameInfo, sizeof r->frameInfo);
    r->secondFormatIndex = p->secondFormatIndex;
    r->activeFormatIndex = p->activeFormatIndex;
    CopyColor(r->color0, d.colors[kColor0]);
    CopyColor(r->color3, d.colors[kColor3]);
    CopyColor(r->color4, d.colors[kColor4]);
    CopyColor(r->color5, d.colors[kColor5]);
    r->previewOption = p->previewOption;
    r->formatDefaultFrameRate = p->formatDefaultFrameRate;
    r->optionA = d.optionA;
    r->optionB = d.optionB;
    r->optionC = d.optionC;
    r->option1 = d.option1;
    r->videoBusMinimized = p->videoBusMinimized;
    r->videoBusShown = p->videoBusShown;
    r->videoBusHeight = p->videoBusHeight;
    r->videoBusMuted = (d.stateFlags & HVVIDEOFORMAT_STATE_MUTED) ? 1 : 0;
    r->videoBusSoloed = (d.stateFlags & HVVIDEOFORMAT_STATE_SOLOED) ? 1 : 0;
    r->videoBusShowAutomation = p->videoBusShowAutomation;
    if (CAutomationInterface* bus = p->videoBusAutomation) {
        for (int i = 0; i < 3; ++i) r->videoBusParams[i] = bus->GetParamValue(kBusParams[i], 0);
        r->automationMode = bus->GetAutomationMode();
        r->writeMode = bus->GetWriteMode();
        r->adjustment = bus->GetAdjustment();
        r->muteSwitch = bus->GetParamValue(kParamMute, 0) != 0.0f ? 1 : 0;
    }
    r->rotation = d.rotation;
    r->option2 = d.option2;
    r->fieldMode = d.fieldMode;
    std::memcpy(r->extraSettings, d.extraSettings, sizeof r->extraSettings);
    if (services.ocioDisplayName && d.ocioDisplay >= 0 &&
        services.ocioDisplayName(d.ocioDisplay, r->ocioDisplay, sizeof r->ocioDisplay)) {
        if (services.ocioViewName && d.ocioView >= 0)
            services.ocioViewName(d.ocioDisplay, d.ocioView, r->ocioView, sizeof r->ocioView);
    }
    r->ocioDisplay[sizeof r->ocioDisplay - 1] = 0;
    r->ocioView[sizeof r->ocioView - 1] = 0;
}

// The defaults of the fields an older sub-record lacks.
void PresetFormatRecord(HVVIDEOFORMATRECORD* r) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    r->videoBusHeight = prefs->defaultVideoTrackHeight;
    r->automationMode = prefs->vAutomationState;
    r->writeMode = prefs->vAutomationWriting;
    r->adjustment = prefs->vAutomationAdjustment;
    r->fieldMode = prefs->defVidFieldMode;
    // The preference block holds the default extra settings and what follows them up to offset 700.
    static_assert(offsetof(HVVIDEOFORMATRECORD, ocioDisplay) - offsetof(HVVIDEOFORMATRECORD, extraSettings) ==
                  sizeof prefs->defVidExtra);
    std::memcpy(reinterpret_cast<uint8_t*>(r) + offsetof(HVVIDEOFORMATRECORD, extraSettings),
                prefs->defVidExtra, sizeof prefs->defVidExtra);
}

// Records before 264 bytes kept something else where the fade colours are: they take the preference colours.
void PresetFadeColors(HVVIDEOFORMATRECORD* r) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    CopyColor(r->color3, prefs->defVidFadeTop);
    CopyColor(r->color4, prefs->defVidFadeBottom);
}

int32_t FormatIndex(HVPROJECT* p, int32_t stored) {
    int count = Project_GetVideoFormatCount(p, 0);
    return stored < -1 || stored >= count ? (count > 0 ? 0 : -1) : stored;
}

// Applies one sub-record to the format record of its index under the record's write hold, and to the
// project. The reservation of the active format follows its new size.
void ApplyFormatRecord(HVPROJECT* p, int index, const HVVIDEOFORMATRECORD& r, uint32_t size, bool busValues) {
    // Indexes are kept within the format records that exist.
    p->secondFormatIndex = FormatIndex(p, r.secondFormatIndex);
    p->activeFormatIndex = FormatIndex(p, r.activeFormatIndex);
    p->previewOption = r.previewOption;
    p->formatDefaultFrameRate = r.formatDefaultFrameRate;
    if (busValues) {
        p->videoBusMinimized = r.videoBusMinimized;
        p->videoBusShown = r.videoBusShown;
        p->videoBusHeight = r.videoBusHeight;
    }
    if (busValues && size > 272 && p->videoBusAutomation) {
        CAutomationInterface* bus = p->videoBusAutomation;
        for (int i = 0; i < 3; ++i) bus->SetParamValue(kBusParams[i], 0, 0, r.videoBusParams[i]);
        p->videoBusShowAutomation = r.videoBusShowAutomation;
        bus->SetAutomationMode(r.automationMode);
        bus->SetWriteMode(r.writeMode);
        bus->SetAdjustment(r.adjustment);
        bus->SetParamValue(kParamMute, 0, 0, r.muteSwitch ? 1.0f : 0.0f);
    }

    HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(p, index, 1);
    if (!format) return;
    const HVRECORDSERVICES& services = Project_RecordServices();
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVVIDEOFORMATDESC& d = format->desc;
    d.width = Clamp(r.width, 8, 4096);
    d.height = Clamp(r.height, 8, 4096);
    d.pixelFormat = r.pixelFormat == 28 || r.pixelFormat == 32 ? r.pixelFormat : 28;
    d.qualityA = r.qualityA;
    std::memcpy(&d.frameInfo, r.frameInfo, sizeof d.frameInfo);
    CopyColor(d.colors[kColor0], r.color0);
    CopyColor(d.colors[kColor3], r.color3);
    CopyColor(d.colors[kColor4], r.color4);
    CopyColor(d.colors[kColor5], r.color5);
    d.optionA = r.optionA;
    d.optionB = r.optionB;
    d.optionC = r.optionC;
    d.option1 = r.option1;
    d.option2 = r.option2;
    d.fieldMode = r.fieldMode;
    d.rotation = r.rotation & 3;
    if (busValues) {
        d.stateFlags = (d.stateFlags & ~(HVVIDEOFORMAT_STATE_MUTED | HVVIDEOFORMAT_STATE_SOLOED)) |
                       (r.videoBusMuted ? HVVIDEOFORMAT_STATE_MUTED : 0) |
                       (r.videoBusSoloed ? HVVIDEOFORMAT_STATE_SOLOED : 0);
    }
    std::memcpy(d.extraSettings, r.extraSettings, sizeof d.extraSettings);
    char display[64], view[64];
    CopyName(display, sizeof display, r.ocioDisplay);
    CopyName(view, sizeof view, r.ocioView);
    d.ocioDisplay = display[0] && services.ocioFindDisplay ? services.ocioFindDisplay(display) : -1;
    d.ocioView =
        d.ocioDisplay >= 0 && services.ocioFindView ? services.ocioFindView(d.ocioDisplay, view) : -1;
    if (d.ocioDisplay < 0) d.ocioView = -1;
    // What the file does not carry starts afresh.
    d.qualityB = prefs->defVidQualityB;
    d.renderState = 0;
    d.reducedSize = 1;
    bool active = index == p->activeFormatIndex;
    bool last = format->nestedWrites == 1;
    Project_UnlockVideoFormat(p, format, 1, 0);
    if (active && last) {
        int w = format->reservedWidth, h = format->reservedHeight, quality = d.activeQuality;
        Project_ReleaseVideoFormatMemory(p, index);
        Project_ReserveVideoFormatMemory(p, nullptr, index);
        if (format->reservedWidth != w || format->reservedHeight != h || d.activeQuality != quality)
            Project_SetDirty(p, HVDIRTY_VIDEOQUALITY);
    }
}

HVVIDEOFORMATRECORD FromOldest(const HVVIDEOFORMATRECORDOLD& o) {
    HVVIDEOFORMATRECORD r{};
    PresetFormatRecord(&r);
    PresetFadeColors(&r);
    r.width = o.width;
    r.height = o.height;
    r.pixelFormat = o.pixelFormat;
    r.qualityA = o.qualityA;
    std::memcpy(r.frameInfo, o.frameInfo, sizeof r.frameInfo);
    r.secondFormatIndex = o.secondFormatIndex;
    r.activeFormatIndex = o.formatIndex;
    CopyColor(r.color0, o.color0);
    CopyColor(r.color5, o.color5);
    r.previewOption = o.previewOption;
    r.formatDefaultFrameRate = o.formatDefaultFrameRate;
    r.rotation = 0;
    r.optionA = 0;
    r.optionB = 0;
    r.optionC = 2;
    return r;
}

HRESULT ReadFormatRecords(IStream* stream, HVPROJECT* p, int32_t count, uint32_t headerSize) {
    uint32_t first = IStream_PeekUInt32(stream);
    bool oldest = first == kOldestFormat;
    if (headerSize == kOldestHeader && !oldest) return HV_E_READ;
    if (headerSize == kCountersHeader && !oldest && first != sizeof(HVVIDEOFORMATRECORD) && first != 248)
        return HV_E_READ;
    if (!oldest && !Record_IsListedSize(first, kFormatSizes, std::size(kFormatSizes))) return HV_E_READ;
    if (oldest) {
        HVVIDEOFORMATRECORDOLD o{};
        HRESULT hr = IStream_ReadExact(stream, &o, sizeof o);
        if (FAILED(hr)) return hr;
        ApplyFormatRecord(p, o.formatIndex, FromOldest(o), kOldestFormat, false);
        return S_OK;
    }
    // The older headers come before the video bus values were kept with the formats.
    bool busValues = headerSize != kCountersHeader;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t size = IStream_PeekUInt32(stream);
        if (!Record_IsListedSize(size, kFormatSizes, std::size(kFormatSizes))) return HV_E_READ;
        HVVIDEOFORMATRECORD r{};
        PresetFormatRecord(&r);
        HRESULT hr = IStream_ReadExact(stream, &r, size);
        if (FAILED(hr)) return hr;
        if (size < 264) PresetFadeColors(&r);
        if (!busValues) r.rotation = 0;
        ApplyFormatRecord(p, i, r, size, busValues);
    }
    return S_OK;
}

} // namespace

HRESULT Project_WriteSettings(HVPROJECT* p, IStream* stream, uint32_t) {
    if (!p) return E_POINTER;
    HVSETTINGSRECORD h{};
    h.size = sizeof h;
    h.formatWord = HVSETTINGS_FORMAT;
    std::memcpy(h.rulerBlock, &p->timeFormat, sizeof h.rulerBlock);
    int formats = Project_GetVideoFormatCount(p, 0);
    h.videoFormatCount = formats;
    h.titleBytes = static_cast<int32_t>(Text_ByteSize(p->title));
    h.folder5Bytes = static_cast<int32_t>(Text_ByteSize(StoredFolder(p, 5)));
    h.folder4Bytes = static_cast<int32_t>(Text_ByteSize(StoredFolder(p, 4)));
    h.nextEventId = p->nextEventId;
    h.prerenderCounter = p->prerenderCounter;
    h.resampleQuality = p->resampleQuality;
    h.renderGeneration = p->renderGeneration;
    h.folderFlags = p->folderFlags;
    h.discImageBytes = static_cast<int32_t>(Text_ByteSize(p->discImagePath));
    h.discOption = p->discOption;
    std::copy(p->audioEngineOptions, p->audioEngineOptions + 3, h.audioEngineOptions);
    h.metadataCount = Metadata_GetCount(&p->metadata);
    HRESULT hr = IStream_WriteExact(stream, &h, sizeof h);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, p->title, h.titleBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, StoredFolder(p, 5), h.folder5Bytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, StoredFolder(p, 4), h.folder4Bytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, p->discImagePath, h.discImageBytes);
    for (int i = 0; i < formats && SUCCEEDED(hr); ++i) {
        HVVIDEOFORMATRECORD r{};
        // The UI thread is the only writer of the records, so it reads them without their guard.
        HVPROJECTVIDEOFORMAT* format = Project_LockVideoFormat(p, i, 0);
        if (format) FillFormatRecord(p, format->desc, &r);
        Project_UnlockVideoFormat(p, format, 0, 0);
        if (!format) r.size = sizeof r;
        hr = IStream_WriteExact(stream, &r, sizeof r);
    }
    if (SUCCEEDED(hr) && h.metadataCount > 0) hr = Metadata_WriteItems(&p->metadata, stream, 0);
    return hr;
}

HRESULT Project_ReadSettings(IStream* stream, uint32_t, HVPROJECT* p, uint32_t* formatWord) {
    if (formatWord) *formatWord = 0;
    if (!p) return E_POINTER;
    uint32_t size = IStream_PeekUInt32(stream);
    bool current = Record_IsListedSize(size, kHeaderSizes, std::size(kHeaderSizes));
    if (!current && size != kCountersHeader && size != kOldestHeader) return HV_E_RECORDSIZE;

    const tHVAPPPREFS* prefs = &g_AppPrefs;
    HVSETTINGSRECORD h{};
    if (current) {
        h.resampleQuality = prefs->resampleQuality;
        h.discOption = 1;
        std::copy(prefs->audioEngineOptions, prefs->audioEngineOptions + 3, h.audioEngineOptions);
        HRESULT hr = IStream_ReadExact(stream, &h, size);
        if (FAILED(hr)) return hr;
    } else {
        HVSETTINGSRECORDOLD o{};
        HRESULT hr = IStream_ReadExact(stream, &o, size);
        if (FAILED(hr)) return hr;
        h.formatWord = size == kCountersHeader ? o.formatWord : HVSETTINGS_FORMAT;
        std::memcpy(h.rulerBlock, o.rulerBlock, sizeof h.rulerBlock);
        h.videoFormatCount = o.videoFormatCount;
        h.titleBytes = o.titleBytes;
        h.folder5Bytes = o.folder5Bytes;
        h.nextEventId = o.nextEventId;
        h.prerenderCounter = o.prerenderCounter;
    }
    if (current || size == kCountersHeader) {
        if (formatWord) *formatWord = h.formatWord;
        p->settingsVersion = h.formatWord;
        if (h.formatWord > HVSETTINGS_FORMAT) return HV_E_NEWERFORMAT;
        if (h.formatWord == HVSETTINGS_FORMAT_PRERELEASE) {
            wchar_t text[512];
            Project_LoadString(IDS_SETTINGS_PRERELEASE, text, 512);
            HvErrorHandler_DetailsAddString(HV_E_DETAIL, L"%s", text);
            return HV_E_OBSOLETEFORMAT;
        }
    }

    std::memcpy(&p->timeFormat, h.rulerBlock, sizeof h.rulerBlock);
    if (size != kOldestHeader) {
        p->nextEventId = h.nextEventId;
        p->prerenderCounter = h.prerenderCounter;
    }
    if (current) {
        p->resampleQuality = h.resampleQuality;
        p->renderGeneration = h.renderGeneration;
        p->folderFlags = h.folderFlags;
        p->discOption = h.discOption;
        if (h.audioEngineOptions[1] != 0)
            std::copy(h.audioEngineOptions, h.audioEngineOptions + 3, p->audioEngineOptions);
    }
    HRESULT hr = Stream_ReadText(stream, p->title, HVPROJECT_TEXT, static_cast<uint32_t>(h.titleBytes));
    if (SUCCEEDED(hr) && h.folder5Bytes)
        hr = Stream_ReadText(stream, StoredFolder(p, 5), HVPROJECT_TEXT,
                             static_cast<uint32_t>(h.folder5Bytes));
    if (SUCCEEDED(hr) && h.folder4Bytes)
        hr = Stream_ReadText(stream, StoredFolder(p, 4), HVPROJECT_TEXT,
                             static_cast<uint32_t>(h.folder4Bytes));
    if (SUCCEEDED(hr) && h.discImageBytes)
        hr = Stream_ReadText(stream, p->discImagePath, HVPROJECT_TEXT,
                             static_cast<uint32_t>(h.discImageBytes));
    if (FAILED(hr)) return hr;
    if (h.videoFormatCount > 0) {
        hr = ReadFormatRecords(stream, p, h.videoFormatCount, size);
        if (FAILED(hr)) return hr;
    }
    if (current && h.metadataCount > 0) {
        Metadata_Clear(&p->metadata);
        hr = Metadata_ReadItems(&p->metadata, stream, h.metadataCount);
    }
    return hr;
}
