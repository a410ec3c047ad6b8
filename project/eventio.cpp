// The event record and its fade record.
#include "project/eventio.h"

#include "hvcore/hvmem.h"
#include "hvcore/hvresult.h"
#include "media/mpool/metadata.h"
#include "project/envelopeio.h"
#include "project/event.h"
#include "project/events.h"
#include "project/objectio.h"
#include "project/persist/stream_text.h"
#include "project/project.h"
#include "project/takes.h"
#include "project/track.h"
#include "windows/trimmer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

constexpr uint32_t kFlagMask = 0x3E0BFFFFu;
constexpr uint32_t kOldSize = sizeof(HVEVENTRECORDOLD);
constexpr uint32_t kCurrentSizes[] = {80, 88, sizeof(HVEVENTRECORD)};
constexpr uint32_t kWithMetadata = 88; // from this size on the header counts metadata items
constexpr uint32_t kWithSyncLinks = 96;

// A length of at least one unit and a playback rate the engines can use, whatever the file says.
int64_t SaneLength(int64_t length) {
    return length >= 1 ? length : 1;
}

double SaneRate(double rate) {
    if (!std::isfinite(rate) || rate <= 0) return 1.0;
    return rate < 0.25 ? 0.25 : rate > 4.0 ? 4.0 : rate;
}

HRESULT WriteTypePart(HVEVENT* event, IStream* stream, uint32_t deep) {
    if (event->mediaType == 2) return EventAudio_Write(&event->audio, stream, deep);
    if (event->mediaType == 3) return EventVideo_Write(&event->video, stream, deep);
    return S_OK;
}

HRESULT ReadDeepPart(IStream* stream, uint32_t deep, HVPROJECT* project, HVEVENT* event, int32_t activeTake) {
    int32_t takes = 0;
    HRESULT hr = Stream_ReadInt32(stream, &takes);
    // The Trimmer's private tracks keep their media in the program-wide pool.
    int global = event->track && TrimmerWindow_OwnsTrack(event->track) ? 1 : 0;
    for (int32_t i = 0; i < takes && SUCCEEDED(hr); ++i)
        hr = Take_Read(stream, deep, project, event, global, i == activeTake);
    if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Read(stream, deep, project, &event->envelopes, event);
    if (SUCCEEDED(hr) && event->mediaType == 2) hr = EventAudio_Read(stream, deep, &event->audio, event);
    if (SUCCEEDED(hr) && event->mediaType == 3) hr = EventVideo_Read(stream, deep, &event->video, event);
    return hr;
}

} // namespace

HRESULT EventFades_Write(const HVFADERECORD* fades, IStream* stream) {
    if (!fades) return E_POINTER;
    HVFADERECORDDATA r{};
    r.size = sizeof r;
    r.fadeFlags = fades->fadeFlags & 7u;
    r.reserved = fades->reserved;
    r.gain = fades->gain;
    r.normalizeGain = fades->normalizeGain;
    r.fadeInCurve = fades->fadeInCurve;
    r.fadeOutCurve = fades->fadeOutCurve;
    r.crossInCurve = fades->crossInCurve;
    r.crossOutCurve = fades->crossOutCurve;
    r.fadeInLength = fades->fadeInLength;
    r.fadeOutLength = fades->fadeOutLength;
    r.savedFadeIn = fades->savedFadeIn;
    r.savedFadeOut = fades->savedFadeOut;
    return IStream_WriteExact(stream, &r, sizeof r);
}

HRESULT EventFades_Read(IStream* stream, HVFADERECORD* fades) {
    if (!fades) return E_POINTER;
    int32_t size = 0;
    HRESULT hr = Stream_ReadInt32(stream, &size);
    if (FAILED(hr)) return hr;
    if (size != static_cast<int32_t>(sizeof(HVFADERECORDDATA))) return HV_E_READ;
    HVFADERECORDDATA r{};
    hr = IStream_ReadExact(stream, reinterpret_cast<uint8_t*>(&r) + 4, sizeof r - 4);
    if (FAILED(hr)) return hr;
    fades->fadeFlags = r.fadeFlags;
    fades->reserved = r.reserved;
    fades->gain = r.gain;
    fades->normalizeGain = r.normalizeGain;
    fades->fadeInCurve = r.fadeInCurve;
    fades->fadeOutCurve = r.fadeOutCurve;
    fades->crossInCurve = r.crossInCurve;
    fades->crossOutCurve = r.crossOutCurve;
    fades->fadeInLength = r.fadeInLength;
    fades->fadeOutLength = r.fadeOutLength;
    fades->savedFadeIn = r.savedFadeIn;
    fades->savedFadeOut = r.savedFadeOut;
    return S_OK;
}

HRESULT Event_Write(HVEVENT* event, IStream* stream, uint32_t deep) {
    if (!event) return E_POINTER;
    HVEVENTRECORD r{};
    r.size = sizeof r;
    r.flags = event->flags & kFlagMask;
    r.mediaType = event->mediaType;
    r.start = event->start;
    r.length = event->length;
    r.activeTake = Event_GetActiveTakeIndex(event);
    r.nameBytes = static_cast<int32_t>(Text_ByteSize(event->name));
    r.playbackRate = event->playbackRate;
    r.anchorOffset = event->anchorOffset;
    r.eventWord = event->persistedWord;
    r.id = event->id;
    r.groupCount = event->groupCount;
    r.changeCount = event->changeCount;
    r.metadataCount = Metadata_GetCount(event->metadata);
    r.syncLinkMaster = event->syncLinkMaster;
    HRESULT hr = IStream_WriteExact(stream, &r, sizeof r);
    if (SUCCEEDED(hr)) hr = Stream_WriteText(stream, event->name, r.nameBytes);
    if (SUCCEEDED(hr)) hr = EventFades_Write(&event->fades, stream);
    if (SUCCEEDED(hr)) hr = IdList_Write(stream, event->syncLinks, 0);
    if (SUCCEEDED(hr) && deep) {
        int takes = Event_GetTakeCount(event);
        hr = Stream_WriteInt32(stream, takes);
        for (int i = 0; i < takes && SUCCEEDED(hr); ++i)
            hr = Take_Write(Event_GetTake(event, i), stream, deep);
        if (SUCCEEDED(hr)) hr = HvEnvelopeSet_Write(&event->envelopes, stream, deep);
        if (SUCCEEDED(hr)) hr = WriteTypePart(event, stream, deep);
    }
    if (SUCCEEDED(hr) && r.metadataCount > 0) hr = Metadata_WriteItems(event->metadata, stream, 0);
    return hr;
}

HRESULT Event_Read(IStream* stream, uint32_t deep, HVPROJECT* project, HVTRACK* track, int32_t index,
                   HVEVENT** outEvent, int32_t* outActiveTake) {
    if (outEvent) *outEvent = nullptr;
    if (!track || !track->events) return E_INVALIDARG;
    uint32_t size = IStream_PeekUInt32(stream);
    bool old = size == kOldSize;
    if (!old && !Record_IsListedSize(size, kCurrentSizes, std::size(kCurrentSizes))) return HV_E_RECORDSIZE;

    HVEVENT* existing = nullptr;
    if (index >= 0 && index < Track_GetEventCount(track)) {
        existing = Track_GetEvent(track, index);
        if (!existing) return E_POINTER;
        Event_ReleaseContents(project, track, existing);
    }

    HVEVENTRECORD r{};
    HVEVENTRECORDOLD o{};
    HRESULT hr = old ? IStream_ReadExact(stream, &o, kOldSize) : IStream_ReadExact(stream, &r, size);
    if (FAILED(hr)) return hr;
    int32_t skip = old ? o.skip : r.skip;
    if (skip == 2 || skip < 0) return S_OK;
    int32_t mediaType = old ? o.mediaType : r.mediaType;
    int64_t start = old ? o.start : r.start;
    int64_t length = SaneLength(old ? o.length : r.length);
    int32_t nameBytes = old ? o.nameBytes : r.nameBytes;
    int32_t activeTake = old ? o.activeTake : r.activeTake;

    // The name is read into the stack: a project of many events takes no block per name on the way.
    wchar_t nameText[261];
    const wchar_t* name = nullptr;
    if (nameBytes != 0) {
        const int capacity = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(nameBytes) / 2, 260) + 1);
        hr = Stream_ReadText(stream, nameText, capacity, static_cast<uint32_t>(nameBytes));
        if (FAILED(hr)) return hr;
        name = nameText;
    }
    HVEVENT* event = existing;
    if (existing)
        hr = Event_Init(existing, project, track, mediaType, start, name);
    else
        hr = Project_InsertNewEvent(&event, project, track, mediaType, start, name, length);
    if (FAILED(hr)) return hr;

    event->length = length;
    event->envelopes.ownerLength = length;
    if (old) {
        event->flags = o.flags & ~HVEVENT_F_COMPOSITED;
        event->fades.fadeFlags = o.fadeFlags;
        event->fades.reserved = o.fadeReserved;
        event->fades.gain = o.gain;
        event->fades.normalizeGain = o.normalizeGain;
        event->fades.fadeInCurve = o.fadeInCurve;
        event->fades.fadeOutCurve = o.fadeOutCurve;
        event->fades.crossInCurve = o.crossInCurve;
        event->fades.crossOutCurve = o.crossOutCurve;
        event->fades.fadeInLength = o.fadeInLength;
        event->fades.fadeOutLength = o.fadeOutLength;
        event->fades.savedFadeIn = o.savedFadeIn;
        event->playbackRate = SaneRate(o.playbackRate);
        event->anchorOffset = o.anchorOffset;
        event->persistedWord = o.eventWord;
        if (o.idPresent == 0) {
            event->id = 0;
            event->groupCount = 0;
        }
    } else {
        hr = EventFades_Read(stream, &event->fades);
        if (SUCCEEDED(hr) && size >= kWithSyncLinks) hr = IdList_Read(stream, &event->syncLinks, nullptr, 0);
        if (FAILED(hr)) return hr;
        event->flags = r.flags & kFlagMask & ~HVEVENT_F_COMPOSITED;
        event->playbackRate = SaneRate(r.playbackRate);
        event->anchorOffset = r.anchorOffset;
        event->persistedWord = r.eventWord;
        event->id = r.id;
        event->groupCount = r.groupCount;
        event->changeCount = r.changeCount ? r.changeCount : 1;
        event->syncLinkMaster = size >= kWithSyncLinks ? r.syncLinkMaster : 0;
    }
    if (outActiveTake) *outActiveTake = activeTake;
    if (outEvent) *outEvent = event;
    Event_MarkTrack(event);

    if (deep) {
        // Attaching the takes counts as a change of the active take; the stored state is what the event was.
        uint32_t flags = event->flags;
        int32_t changeCount = event->changeCount;
        hr = ReadDeepPart(stream, deep, project, event, activeTake);
        event->flags = flags;
        event->changeCount = changeCount;
        if (FAILED(hr)) return hr;
    }
    if (!old && size >= kWithMetadata && r.metadataCount > 0) {
        if (!event->metadata && !(event->metadata = Metadata_Create())) return E_OUTOFMEMORY;
        hr = Metadata_ReadItems(event->metadata, stream, r.metadataCount);
    }
    return hr;
}
