#pragma once
// The PC speaker stand-in: square-wave tones and millisecond waits. Playing
// is synchronous: Wait returns after the time has passed (with the tone
// sounding, if one is on).

#include <memory>
#include <string>
#include <vector>

namespace canvaro::platform {

class Clock;

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void ToneOn(unsigned hz) = 0;
  virtual void ToneOff() = 0;
  virtual void Wait(unsigned ms) = 0;
};

// Square waves through ALSA's default device, opened when first needed.
// Where no device can be opened, tones are silent but every wait still
// takes its time (through the clock).
std::unique_ptr<Speaker> MakeAlsaSpeaker(Clock& clock);
// The same on a named ALSA device (a device that cannot be opened gives the
// silent speaker).
std::unique_ptr<Speaker> MakeAlsaSpeaker(Clock& clock, const std::string& device);

// Plays nothing and waits for nothing: for screens converted rather than
// performed (the converter), and for runs where tunes must take no time.
class SilentSpeaker : public Speaker {
 public:
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
  void Wait(unsigned) override {}
};

// Records what it is asked to do, for tests; waits take no real time.
class RecordingSpeaker : public Speaker {
 public:
  struct Event {
    enum class Kind { ToneOn, ToneOff, Wait } kind;
    unsigned value;  // Hz for ToneOn, ms for Wait
    friend bool operator==(const Event&, const Event&) = default;
  };
  void ToneOn(unsigned hz) override { events.push_back({Event::Kind::ToneOn, hz}); }
  void ToneOff() override { events.push_back({Event::Kind::ToneOff, 0}); }
  void Wait(unsigned ms) override { events.push_back({Event::Kind::Wait, ms}); }
  std::vector<Event> events;
};

}  // namespace canvaro::platform
