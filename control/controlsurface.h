// Change notifications for the external control-surface drivers.
#pragma once
#include <stdint.h>

// Notification types and what-codes the model sends.
enum : int {
    HVCS_TYPE_GLOBAL = 2,
    HVCS_TYPE_TRACK = 4,
    HVCS_TYPE_FXCHAIN = 5,
};
enum : uint32_t {
    HVCS_WHAT_TRACKCHANGE = 0x10000,
    HVCS_WHAT_TRACKADDED = 0x20000,
    HVCS_WHAT_TRACKREMOVED = 0x40000,
    HVCS_WHAT_CHAINREBUILT = 0x200000,
};

// A driver's receiver of notifications.
typedef void (*PFNCSNOTIFY)(int type, uint32_t what, uint32_t code, void* object, void* further,
                            void* context);

// Queues a notification for every registered surface; 0 when there are no surfaces, else the number told.
int ControlSurface_NotifyChange(int type, uint32_t what, uint32_t code, void* object, void* further);
// A channel-level change of a surround node: the changed channels (gain masks) and the change bits, told as
// a notification of type 4 whose further argument carries the channel bits.
int ControlSurface_NotifyChannelChange(void* node, uint32_t channelBits, uint32_t what, uint32_t changeBits);
// Surfaces register and unregister their receivers.
bool ControlSurface_AddReceiver(PFNCSNOTIFY receiver, void* context);
void ControlSurface_RemoveReceiver(PFNCSNOTIFY receiver, void* context);
