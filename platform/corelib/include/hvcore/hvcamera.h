// The compositor's 3D camera settings record.
#pragma once
#include <stdint.h>

typedef struct tCAMERASETTINGS {
    double fieldOfView; // degrees
    double zoom;
    double position[3];
    double target[3];
    double roll;
    int32_t enabled;
    int32_t reserved;
#ifdef __cplusplus
    // A camera looking down the z axis at the frame centre.
    static void Init(tCAMERASETTINGS* camera, double fieldOfView, double zoom) {
        *camera = tCAMERASETTINGS{};
        camera->fieldOfView = fieldOfView;
        camera->zoom = zoom;
        camera->position[2] = -1.0;
        camera->enabled = 1;
    }
#endif
} tCAMERASETTINGS;
