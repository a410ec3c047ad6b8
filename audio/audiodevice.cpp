#include "audio/audiodevice.h"

#include <cstring>

namespace {

HVAUDIODEVICEINFO Defaults() {
    HVAUDIODEVICEINFO info{};
    info.ports[0] = 0;
    info.ports[1] = 1;
    info.ports[2] = 2;
    info.pannerFloats[3] = 1.0f;
    return info;
}

SRWLOCK g_lock = SRWLOCK_INIT;
HVAUDIODEVICEINFO g_current = Defaults();

} // namespace

void HvAudioDevice_GetCurrent(HVAUDIODEVICEINFO* info) {
    if (!info) return;
    AcquireSRWLockShared(&g_lock);
    *info = g_current;
    ReleaseSRWLockShared(&g_lock);
}

void HvAudioDevice_SetCurrent(const HVAUDIODEVICEINFO* info) {
    if (!info) return;
    AcquireSRWLockExclusive(&g_lock);
    g_current = *info;
    g_current.name[HVAUDIODEVICE_NAME_ROOM - 1] = 0;
    ReleaseSRWLockExclusive(&g_lock);
}

void HvAudioDevice_Reset() {
    AcquireSRWLockExclusive(&g_lock);
    g_current = Defaults();
    ReleaseSRWLockExclusive(&g_lock);
}
