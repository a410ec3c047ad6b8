#include "project/trackio.h"

#include "audio/automation.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/envelopeio.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/recordservices.h"
#include "project/track.h"
#include "project/tracklist.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kOldestSize = 28;
constexpr uint32_t kHeaderSizes[] = {32, 36, 40, 48, 52, sizeof(HVTRACKHEADERRECORD)};
// Descriptions are free texts; a stored one longer than this is cut.
constexpr int kDescriptionRoom = 4096;
// Flags the reader takes over into an existing track: two state bits of other parts of the program,
// group mute (0x40) and group solo (0x20).
constexpr uint32_t kUpdateFlags = 0x20000000u | 0x40000000u | 0x40u | 0x20u;

void ApplyAutomation(HVTRACK* track, int writeMode, int adjustment, int mode) {
    if (!track->automation) return;
    track->automation->SetWriteMode(writeMode);
    track->automation->SetAdjustment(adjustment);
    track->automation->SetAutomationMode(mode);
}

// The per-kind defaults that a track of the oldest form takes, also deciding whether its automation
// controls show.
void ApplyDefaultAutomation(HVTRACK* track) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    if (track->mediaType != 2 && track->mediaType != 3) return;
    bool audio = track->mediaType == 2;
    ApplyAutomation(track, audio ? prefs->aAutomationWriting : prefs->vAutomationWriting,
                    audio ? prefs->aAutomationAdjustment : prefs->vAutomationAdjustment,
                    audio ? prefs->aAutomationState : prefs->vAutomationState);
    bool show = (audio ? prefs->aShowAutomationCtrls : prefs->vShowAutomationCtrls) != 0;
    track->flags = show ? track->flags | HVTRACK_F_SHOWAUTOMATION : track->flags & ~HVTRACK_F_SHOWAUTOMATION;
}

void PresetDefaults(HVTRACKHEADERRECORD* header, int mediaType) {
    const tHVAPPPREFS* prefs = &g_AppPrefs;
    bool video = mediaType == 3;
    header->writeMode = video ? prefs->vAutomationWriting : prefs->aAutomationWriting;
    header->adjustment = video ? prefs->vAutomationAdjustment : prefs->aAutomationAdjustment;
    header->automationMode = video ? prefs->vAutomationState : prefs->aAutomationState;
}

HRESULT WriteTypePart(HVTRACK* track, IStream* stream, uint32_t deep) {
    if (track->mediaType == 2) return Track_WriteAudioPart(&track->typePart, stream, deep, track);
    if (track->mediaType == 3) return TrackVideo_Write(&track->typePart, stream, deep, track);
    return S_OK;
}

HRESULT CreateTrack(HVPROJECT* project, const HVTRACKHEADERRECORD& header, uint32_t size, int32_t index,
                    const wchar_t* name, const wchar_t* description, HVTRACK** out) {
    // An index past the list's end means its end.
    int count = project->trackList ? project->trackList->nItems : 0;
    int at = header.placement == HVTRACK_PLACE_APPEND || index < 0 || index > count ? -1 : index;
    HVTRACK* track = nullptr;
    HRESULT hr =
        size == kOldestSize
            ? Track_CreateInProject(&track, project, header.mediaType, at, name, description, 0)
            : Track_Create(&track, project, header.mediaType, project->trackList, at, name, description, 0);
    if (FAILED(hr)) return hr;
    // The type part starts from the defaults of its kind until its own record arrives.
    hr = Track_InitTypePart(track);
    if (track->mediaType == 2) {
        if (size != kOldestSize) {
            track->typePart.recordInput = -1;
            track->typePart.recordInputKind = 8;
            track->typePart.recordChannel = g_AppPrefs.defaultRecordChannel;
        }
        // The factory held the engine's stream back until the track is announced; a read track is complete.
        InterlockedDecrement(&track->streamSuspendCount);
    }
    uint32_t flags = header.flags | HVTRACK_F_NEEDSUPDATE;
    // Recording is armed by hand only, and deletion is the track list's state, never a file's.
    flags &= ~(0x200u | HVTRACK_F_UNNUMBERED | HVTRACK_F_ARMED | HVTRACK_F_DELETED);
    track->flags = flags;
    track->height = header.height;
    track->colorIndex = header.colorIndex;
    if (size != kOldestSize) {
        track->id = header.id;
        track->changeCount = header.changeCount ? header.changeCount : 1;
    }
    *out = track;
    return hr;
}

} // namespace

HRESULT Track_WriteHeader(HVTRACK* track, IStream* stream, int32_t placement, uint32_t deep) {
    if (!track) return E_POINTER;
    HVTRACKHEADERRECORD header{};
    header.size = sizeof header;
    header.flags = track->flags & ~HVTRACK_F_ARMED;
    header.height = track->height;
    header.mediaType = track->mediaType;
    header.nameBytes = static_cast<int32_t>(Text_ByteSize(track->name));
    header.colorIndex = track->colorIndex;
    header.placement = placement;
    header.id = track->id;
    header.changeCount = track->changeCount;
    if (track->automation) {
        header.automationMode = track->automation->GetAutomationMode();
        header.writeMode = track->automation->GetWriteMode();
        header.adjustment = track->automation->GetAdjustment();
    }
    header.metadataCount = Metadata_GetCount(track->metadata);
    header.descriptionBytes = static_cast<int32_t>(Text_ByteSize(track->description));
    HRESULT hr = IStream_WriteExact(stream, &header, sizeof header);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, track->name, header.nameBytes);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, track->description, header.descriptionBytes);
    if (SUCCEEDED(hr) && deep) {
        int count = Track_GetEventCount(track);
        hr = Stream_WriteInt32(stream, count);
        for (int i = 0; i < count && SUCCEEDED(hr); ++i)
            hr = Project_WriteObject(Track_GetEvent(track, i), HVOBJ_EVENT, nullptr, stream, deep, nullptr);
        if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Write(&track->envelopes, stream, deep);
        if (SUCCEEDED(hr)) hr = WriteTypePart(track, stream, deep);
    }
    if (SUCCEEDED(hr) && header.metadataCount > 0) hr = Metadata_WriteItems(track->metadata, stream, 0);
    return hr;
}

HRESULT Track_ReadHeader(IStream* stream, uint32_t deep, HVPROJECT* project, HVTRACK** outTrack,
                         int32_t index, int32_t update) {
    if (outTrack) *outTrack = nullptr;
    if (!project) return E_INVALIDARG;
    HVTRACK* track = nullptr;
    if (update) {
        track = Project_GetTrack(project, index);
        if (!track) return E_POINTER;
        Project_SetTrackName(project, track, nullptr);
        Project_SetTrackDescription(project, track, nullptr);
    }
    uint32_t size = IStream_PeekUInt32(stream);
    if (size != kOldestSize && !Record_IsListedSize(size, kHeaderSizes, std::size(kHeaderSizes)))
        return HV_E_RECORDSIZE;

    HVTRACKHEADERRECORD header{};
    HRESULT hr = IStream_ReadExact(stream, &header, size);
    if (FAILED(hr)) return hr;
    // Automation settings that an older header lacks take the defaults of the track's kind.
    HVTRACKHEADERRECORD defaults{};
    PresetDefaults(&defaults, update ? track->mediaType : header.mediaType);
    if (size <= offsetof(HVTRACKHEADERRECORD, automationMode))
        header.automationMode = defaults.automationMode;
    if (size <= offsetof(HVTRACKHEADERRECORD, writeMode)) header.writeMode = defaults.writeMode;
    if (size <= offsetof(HVTRACKHEADERRECORD, adjustment)) header.adjustment = defaults.adjustment;
    if (!update && header.placement != HVTRACK_PLACE_AT_INDEX && header.placement != HVTRACK_PLACE_APPEND)
        return E_UNEXPECTED;

    wchar_t* name = nullptr;
    wchar_t* description = nullptr;
    hr = Stream_ReadTextCopy(stream, static_cast<uint32_t>(header.nameBytes), 128, &name);
    if (SUCCEEDED(hr))
        hr = Stream_ReadTextCopy(stream, static_cast<uint32_t>(header.descriptionBytes), kDescriptionRoom,
                                 &description);
    if (SUCCEEDED(hr)) {
        if (update) {
            Project_SetTrackName(project, track, name);
            Project_SetTrackDescription(project, track, description);
            if (size != kOldestSize) {
                Track_SetStateFlags(track, header.flags, kUpdateFlags);
                track->id = header.id;
                track->changeCount = header.changeCount ? header.changeCount : 1;
            }
            track->colorIndex = header.colorIndex;
        } else {
            hr = CreateTrack(project, header, size, index, name, description, &track);
        }
    }
    HvMem_Free(name);
    HvMem_Free(description);
    if (outTrack) *outTrack = track;
    if (FAILED(hr)) return hr;

    if (deep) {
        int32_t count = 0;
        hr = Stream_ReadInt32(stream, &count);
        for (int32_t i = 0; i < count && SUCCEEDED(hr); ++i)
            hr = Project_ReadObject(HVOBJ_EVENT, project, track, static_cast<uint32_t>(i), stream, deep,
                                    nullptr);
        if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Read(stream, deep, project, &track->envelopes, track);
        if (SUCCEEDED(hr) && track->mediaType == 2)
            hr = Track_ReadAudioPart(stream, deep, &track->typePart, track);
        if (SUCCEEDED(hr) && track->mediaType == 3)
            hr = TrackVideo_Read(stream, deep, &track->typePart, track);
        if (FAILED(hr)) return hr;
    }
    if (size == kOldestSize)
        ApplyDefaultAutomation(track);
    else
        ApplyAutomation(track, header.writeMode, header.adjustment, header.automationMode);
    if (size > offsetof(HVTRACKHEADERRECORD, metadataCount) && header.metadataCount > 0) {
        if (!track->metadata && !(track->metadata = Metadata_Create())) return E_OUTOFMEMORY;
        hr = Metadata_ReadItems(track->metadata, stream, header.metadataCount);
    }
    Track_MarkForUpdate(track);
    return hr;
}
