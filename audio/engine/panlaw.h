// The pan laws: a pan position to the 2x2 gain matrix of one stereo pair of an output, by the six laws of a
// track's pan type, each in a stereo form and a 5.1 form per channel pair. Pure functions.
#pragma once
#include "hvcore/hvaudio.h"

struct tHVENGINE_PANPOSITION {
    float gain0;  // output channel 0 of the pair
    float gain1;  // output channel 1 of the pair
    float x;      // -1 hard left .. +1 hard right
    float y;      // 5.1: +1 front .. -1 rear
    float centre; // 5.1: share of a front-centred signal on the centre speaker, 0..1
    float spare;
    int32_t speakerMask; // 0x01 FL, 0x02 FR, 0x04 C, 0x08 LFE, 0x10 RL, 0x20 RR (low byte)
};

// Pan types.
enum : int {
    HVPAN_ADD = 0,
    HVPAN_CONSTANTPOWER = 1,
    HVPAN_BALANCE0 = 2,
    HVPAN_BALANCE3 = 3,
    HVPAN_BALANCE6 = 4,
    HVPAN_FILM = 5,
};

// Pair masks: 0 stereo output, 0x03 front, 0x0C centre/LFE, 0x30 rear.
int HvPanLaw_ComputeMatrix(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, int panType,
                           unsigned pairMask);
int HvPanLaw_Balance(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, unsigned pairMask, float centreDb);
int HvPanLaw_ConstantPower(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, unsigned pairMask);
int HvPanLaw_AddChannels(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, unsigned pairMask);
int HvPanLaw_Film(const tHVENGINE_PANPOSITION* pos, tHVENGINE_PAN2STEREO* out, unsigned pairMask);
// The guide-line searches of the surround panner: the x (or y) at which the rear-left over rear-right (front
// over rear) level difference is levelDb.
int HvPanLaw_FindXForLevelDifference(int panType, double levelDb, double centre, double* x);
int HvPanLaw_FindYForLevelDifference(int panType, double levelDb, double centre, double* y);
HRESULT HvPanLaw_FindContourRadius(int panType, double centre, double levelDb, double cosAngle, double sinAngle,
                                   double* radius);
