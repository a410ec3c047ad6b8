#include "audio/envelope_types.h"
#include "audio/envelope.h"

#include "dialogs/appprefs.h"

bool Envelope_GetTrackTypeLimits(int type, HvEnvelopeTypeLimits* limits) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    auto set = [limits](float lo, float hi, float neutral, int media) {
        *limits = HvEnvelopeTypeLimits{lo, hi, neutral, media};
        return true;
    };
    if (type == HVENV_VOLUME || type == HVENV_GAIN || type == HVENV_GAIN2 || type == HVENV_GAIN3 ||
        (type >= HVENV_BUSSEND_FIRST && type <= HVENV_BUSSEND_LAST) ||
        (type >= HVENV_FXSEND_FIRST && type <= HVENV_FXSEND_LAST))
        return set(0, 2, 1, 2);
    switch (type) {
        case HVENV_PAN:
        case HVENV_SURROUND_FRONTBACK:
            return set(-1, 1, 0, 2);
        case HVENV_SURROUND_SMOOTHNESS:
        case HVENV_SURROUND_CENTER:
            return set(0, 1, 1, 2);
        case HVENV_COMPOSITE:
            return set(0, 1, 1, 3);
        case HVENV_FADETOCOLOR:
            return set(-1, 1, 0, 3);
        case HVENV_MUTE:
            return set(0, 1, 1, 0);
        case HVENV_MOTIONBLUR:
            return set(0, prefs->maxMotionBlurDuration, 0, 3);
        case HVENV_SUPERSAMPLE:
            return set(1, float(prefs->maxSupersamples), 1, 3);
        default:
            return false;
    }
}

int Envelope_DefaultCurveForType(int type) {
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    switch (type) {
        case HVENV_VOLUME:
        case HVENV_PAN:
        case HVENV_SURROUND_FRONTBACK:
        case HVENV_SURROUND_SMOOTHNESS:
        case HVENV_SURROUND_CENTER:
            return prefs->defaultAudioEnvelopeCurve;
        case HVENV_COMPOSITE:
        case HVENV_FADETOCOLOR:
        case HVENV_MOTIONBLUR:
        case HVENV_SUPERSAMPLE:
        case HVENV_TRANSITION:
        case HVENV_VELOCITY:
            return prefs->defaultEnvelopeCurve;
        case HVENV_MUTE:
            return kHvCurveHold;
        default:
            return HvEnvelope_IsFxParam(type) ? prefs->defaultFxAutomationFadeType : kHvCurveLinear;
    }
}
