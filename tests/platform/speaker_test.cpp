#include "platform/speaker.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace canvaro::platform {
namespace {

// A device that cannot be opened gives the silent speaker, whose waits go
// through the clock, tone or no tone.
TEST(AlsaSpeakerTest, SilentSpeakerWaitsThroughTheClock) {
  FakeClock clock;
  auto speaker = MakeAlsaSpeaker(clock, "canvaro_no_such_device");
  speaker->ToneOn(440);
  speaker->Wait(120);
  speaker->ToneOff();
  speaker->Wait(30);
  speaker->ToneOn(0);
  speaker->Wait(0);
  EXPECT_EQ(clock.Slept(), 150u);
}

// Without a tone the device is never opened, so waits are the clock's.
TEST(AlsaSpeakerTest, WaitWithoutToneLeavesTheDeviceClosed) {
  FakeClock clock;
  auto speaker = MakeAlsaSpeaker(clock);
  speaker->Wait(75);
  EXPECT_EQ(clock.Slept(), 75u);
}

}  // namespace
}  // namespace canvaro::platform
