// Output device choices that cannot be opened: the program reports them and goes on playing through a device
// that works, never left without sound by a name that no longer exists.
#include "audio/engine/tests/engine_rig.h"

#include "audio/engine/host_mixer.h"
#include "audio/engine/transportclient.h"
#include "audio/engine/transportops.h"
#include "audio/transport.h"
#include "hvcore/hvmixdrivers.h"
#include "hvcore/hvresult.h"
#include "hvcore/hvtransport.h"

namespace device_choice_test {

using engine_rig::SampleTime;
using engine_rig::Stereo;

constexpr wchar_t kMissingDevice[] = L"Out: a device that is not there";

bool Playing() {
    return (HvTransport_GetStatus() & HVTRANSPORT_S_PLAYING) != 0;
}

// Serves this thread's messages (the transport's notifications) until playback has ended and its stop has been
// finished on this thread, at most 10 s.
bool PlaysToTheEnd() {
    const DWORD start = GetTickCount();
    while (Playing() || HvTransport_IsStopPending()) {
        if (GetTickCount() - start > 10000) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(5);
    }
    return true;
}

class DeviceChoice : public engine_rig::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        HVTRACK* track = AddAudioTrack();
        AddEvent(track, AddMedia(Stereo(4800, [](int64_t) { return 0.25f; }, [](int64_t) { return -0.25f; })), 0,
                 4800);
        Update();
    }
    void TearDown() override {
        // Later tests find the default device open and running, as start-up leaves it.
        HvHostMixer_SelectDriver(HVDRIVERMODEL_DEFAULT, L"", 0);
        HvHostMixer_OpenDevice();
        HvHostMixer_StartDevice();
        EngineTest::TearDown();
    }
    HRESULT PlayTenthOfASecond() {
        return HvTransport_PlayEx(project, 0, SampleTime(4800), -1, -1, HVTRANSPORT_UNIT_TIME, 0, 1.0, 0);
    }
};

TEST_F(DeviceChoice, ARefusedChoiceKeepsTheDeviceThatPlays) {
    ASSERT_TRUE(HvHostMixer_IsDeviceOpen());
    ASSERT_TRUE(HvHostMixer_IsRunning());
    for (int model : {HVDRIVERMODEL_SESSION, HVDRIVERMODEL_DSOUND, HVDRIVERMODEL_WAVE}) {
        EXPECT_TRUE(FAILED(HvHostMixer_SelectDriver(model, kMissingDevice, 0))) << model;
        EXPECT_TRUE(HvHostMixer_IsDeviceOpen()) << model;
        EXPECT_TRUE(HvHostMixer_IsRunning()) << model;
        // The host still names the device in use, so choosing it again has nothing to do.
        EXPECT_EQ(HvHostMixer_SelectDriver(HVDRIVERMODEL_DEFAULT, L"", 0), HV_S_NOTHINGDONE) << model;
    }
    ASSERT_EQ(PlayTenthOfASecond(), S_OK);
    EXPECT_TRUE(PlaysToTheEnd()) << "the device in use did not play";
}

TEST_F(DeviceChoice, AClosedDeviceThatCannotOpenRefusesPlaybackUntilAnotherIsChosen) {
    HvHostMixer_StopDevice();
    HvHostMixer_CloseDevice();
    // Closed, the choice cannot be tried yet: it is taken and fails when playback needs it.
    ASSERT_EQ(HvHostMixer_SelectDriver(HVDRIVERMODEL_SESSION, kMissingDevice, 0), S_OK);
    EXPECT_TRUE(FAILED(PlayTenthOfASecond()));
    EXPECT_FALSE(Playing());
    EXPECT_FALSE(HvHostMixer_IsDeviceOpen());
    // Asking again fails the same way rather than hanging or half-starting.
    EXPECT_TRUE(FAILED(PlayTenthOfASecond()));
    EXPECT_FALSE(Playing());
    ASSERT_EQ(HvHostMixer_SelectDriver(HVDRIVERMODEL_DEFAULT, L"", 0), S_OK);
    ASSERT_EQ(PlayTenthOfASecond(), S_OK);
    EXPECT_TRUE(HvHostMixer_IsDeviceOpen());
    EXPECT_TRUE(PlaysToTheEnd()) << "the default device did not play";
}

} // namespace device_choice_test
