// The compositor's camera settings: four 64-bit values, stored as they are in project files.
#pragma once
#include <stdint.h>

typedef struct tCAMERASETTINGS {
    double fieldOfView; // degrees
    double zoom;
    int64_t reserved[2]; // kept as read, written back unchanged
#ifdef __cplusplus
    static void Init(tCAMERASETTINGS* camera, double fieldOfView, double zoom) {
        *camera = tCAMERASETTINGS{};
        camera->fieldOfView = fieldOfView;
        camera->zoom = zoom;
    }
#endif
} tCAMERASETTINGS;

#ifdef __cplusplus
static_assert(sizeof(tCAMERASETTINGS) == 32, "four 64-bit values");
#endif
