#include "project/trackstream_hooks.h"
#include "project/track.h"

namespace {

HRESULT NoStream(HVTRACK*) {
    return S_FALSE;
}
void NoDestroy(HVTRACK*) {}
void CountOnly(HVTRACK* track, int suspend) {
    if (suspend)
        InterlockedIncrement(&track->streamSuspendCount);
    else if (InterlockedCompareExchange(&track->streamSuspendCount, 0, 0) > 0)
        InterlockedDecrement(&track->streamSuspendCount);
}
void NoNote(HVTRACK*) {}

const HvTrackStreamHooks kDefaults = {NoStream, NoDestroy, CountOnly, NoNote};
HvTrackStreamHooks g_hooks = kDefaults;

bool IsAudio(const HVTRACK* track) {
    return track && track->mediaType == 2;
}

} // namespace

void Track_SetStreamHooks(const HvTrackStreamHooks* hooks) {
    HvTrackStreamHooks next = kDefaults;
    if (hooks) {
        if (hooks->createStream) next.createStream = hooks->createStream;
        if (hooks->destroyStream) next.destroyStream = hooks->destroyStream;
        if (hooks->suspendStream) next.suspendStream = hooks->suspendStream;
        if (hooks->noteMixChange) next.noteMixChange = hooks->noteMixChange;
    }
    g_hooks = next;
}

HRESULT Track_CreateStream(HVTRACK* track) {
    return IsAudio(track) ? g_hooks.createStream(track) : S_FALSE;
}

void Track_DestroyStream(HVTRACK* track) {
    if (track && track->engineStream) g_hooks.destroyStream(track);
}

void Track_SuspendStream(HVTRACK* track, int suspend) {
    if (IsAudio(track)) g_hooks.suspendStream(track, suspend);
}

void Track_NoteMixChange(HVTRACK* track) {
    if (IsAudio(track)) g_hooks.noteMixChange(track);
}

TrackStreamSuspension::TrackStreamSuspension(HVTRACK* track) : track_(IsAudio(track) ? track : nullptr) {
    if (track_) Track_SuspendStream(track_, 1);
}

TrackStreamSuspension::~TrackStreamSuspension() {
    if (track_) Track_SuspendStream(track_, 0);
}
