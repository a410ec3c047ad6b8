// The mixer setup record: the formats to mix in, the engine's callbacks, the context word handed back to them
// and the preference switches, installed in the engine mixer after the driver is opened.
#include "audio/engine/engine_shell.h"
#include "audio/engine/host_mixer.h"
#include "audio/engine/trackmixer.h"
#include "audio/engine/transportclient.h"
#include "audio/engine/transportops.h"

#include "dialogs/appprefs.h"
#include "project/projectmix.h"

#include <cstring>

namespace {

// A two-channel format with its derived fields.
WAVEFORMATEX Describe(uint32_t tag, uint32_t rate, uint32_t bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = static_cast<WORD>(tag);
    f.nChannels = 2;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(bits / 8 * 2);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

} // namespace

void CHostMixer::FillSetup(HVMIXERSETUP* setup) {
    std::memset(setup, 0, sizeof *setup);
    const tHVAPPPREFS* prefs = AppPrefs_Get();
    setup->size = sizeof *setup;
    setup->window = HvEngine_FrameWindow();
    if (HVPROJECT* project = HvEngine_CurrentProject()) {
        Project_GetMixFormats(project, &setup->mixFormat, &setup->projectFormat);
    } else {
        const uint32_t rate = static_cast<uint32_t>(prefs->defaultSampleRate > 0 ? prefs->defaultSampleRate : 48000);
        setup->mixFormat = Describe(prefs->mixSampleFormatTag, rate, prefs->mixBitsPerSample);
        setup->projectFormat = Describe(1, rate, static_cast<uint32_t>(prefs->defaultBitDepth));
    }
    HVENGINECONTEXT* context = HvEngineHost_GetContext();
    setup->render = HvAudioStream_RenderBlock;
    setup->renderContext = context;
    // Recording, MIDI, effect automation, node and conversion callbacks belong to parts of the engine this
    // program does not have yet; their context words are in place.
    setup->recordContext = context;
    setup->midiEventContext = context;
    setup->midiClockContext = context;
    setup->streaming = static_cast<uint32_t>(prefs->mixerStreaming);
    setup->midiAlwaysActive = static_cast<uint32_t>(prefs->midiAlwaysActive);
    setup->hogMidiInputs = static_cast<uint32_t>(prefs->hogMidiInputPorts);
    setup->hogMidiOutputs = static_cast<uint32_t>(prefs->hogMidiOutputPorts);
    setup->threadSoftSynths = static_cast<uint32_t>(prefs->threadSoftSynths);
    setup->threadSubBusses = static_cast<uint32_t>(prefs->threadSubBusses);
    setup->threadFxBusses = static_cast<uint32_t>(prefs->threadFxBusses);
    setup->property6 = prefs->mixerProperty6;
}

HRESULT CHostMixer::InstallMixerSetup() {
    if (!mixer) return E_UNEXPECTED;
    if (mixer->IsSetupMissing() == S_OK) return S_OK;
    HVMIXERSETUP setup;
    FillSetup(&setup);
    HRESULT hr = mixer->InstallSetup(this, &setup);
    if (FAILED(hr)) {
        mixer->RemoveSetup();
        return hr;
    }
    return hr;
}

HRESULT HvTransport_PlayEx(HVPROJECT* project, int64_t start, int64_t end, int64_t regionStart, int64_t regionLength,
                           int unit, int loop, double rate, int loopFunctions) {
    (void)project;
    HvHostMixer_ClearLoopFunctions(loopFunctions);
    CTransportClient* client = HvTransport_GetClient();
    if (!client) return E_UNEXPECTED;
    return client->Play(start, end, regionStart, regionLength, unit, loop, rate);
}
