#include "project/projectmix.h"
#include "project/project.h"

namespace {

WAVEFORMATEX Describe(WORD tag, int rate, WORD bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = 2;
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(2 * (bits / 8));
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    return f;
}

} // namespace

void Project_GetMixFormats(HVPROJECT* project, WAVEFORMATEX* mix, WAVEFORMATEX* own) {
    const int rate = project && project->audio.sampleRate > 0 ? project->audio.sampleRate : 48000;
    if (mix) *mix = Describe(WAVE_FORMAT_IEEE_FLOAT, rate, 32);
    if (own) {
        const int bits = project && project->audio.bitDepth > 0 ? project->audio.bitDepth : 16;
        const int tag = project && project->audio.formatTag > 0 ? project->audio.formatTag : WAVE_FORMAT_PCM;
        *own = Describe(static_cast<WORD>(tag), rate, static_cast<WORD>(bits));
    }
}

int Project_GetMasterMode(HVPROJECT* project) {
    return project ? project->audio.masterMode : 7;
}

int Project_GetMixerNodeCount(HVPROJECT* project) {
    return project ? 1 : 0;
}

int Project_GetBusCount(HVPROJECT* project) {
    return project && project->audio.busCount > 0 ? project->audio.busCount : 0;
}

int Project_GetAssignableFxCount(HVPROJECT* project) {
    return project && project->audio.fxCount > 0 ? project->audio.fxCount : 0;
}
