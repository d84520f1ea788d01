#pragma once
// A caller's line speed: the modem speeds a screen can be played at, the
// speed a DECSCS sequence (ESC [ Ps1 ; Ps2 * r) asks for, and the pacing
// of the bytes on a line of that speed. A byte takes ten bit times (start
// bit, eight data bits, stop bit), so a line of N bps carries N / 10 bytes
// a second.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace canvaro::screenfiles {

// A line speed in bits per second; 0 is an unlimited line (every byte at
// once).
using LineSpeed = unsigned;
inline constexpr LineSpeed kUnlimited = 0;

// The speeds a player steps through, slowest first, unlimited last.
inline constexpr std::array<LineSpeed, 14> kLineSpeeds = {
    300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 76800, 115200, kUnlimited,
};
// A play starts at this speed until another one is chosen.
inline constexpr LineSpeed kDefaultLineSpeed = 9600;

// The next speed up or down the list (the ends stay where they are). A
// speed not on the list goes to the nearest listed one in that direction.
LineSpeed FasterLineSpeed(LineSpeed speed);
LineSpeed SlowerLineSpeed(LineSpeed speed);

// "9600 bps", or "unlimited speed".
std::string LineSpeedText(LineSpeed speed);

// The speed a DECSCS sequence sets, as terminals for callers read it:
// Ps1 (the line) empty, 0 or 1; Ps2 empty or 0 unlimited, 1..11 the speeds
// 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 76800, 115200.
// Nothing when the sequence is to be ignored (another Ps1, Ps2 above 11).
std::optional<LineSpeed> DecscsLineSpeed(int ps1, int ps2);

// Time on the line, in microseconds.
using LineTime = std::uint64_t;
inline constexpr LineTime kMicroseconds = 1'000'000;

// Which bytes of a stream are due when, on a line of one speed: the bytes
// due at time t are floor((t - t0) x bps / 10) after the ones played when
// the line started at t0, computed from that fixed start each time, never
// summed from rounded steps, so no time is lost or gained however often it
// is asked.
class LinePacer {
 public:
  // The line runs at `speed` from time `start`, `played` bytes having gone
  // through before it.
  void Start(LineSpeed speed, LineTime start, std::uint64_t played);
  // How many bytes in all have come through at time `now` (the last start
  // or later); on an unlimited line every byte (the largest count).
  std::uint64_t Due(LineTime now) const;
  // The first time at which `count` bytes in all have come through (the
  // start itself for a count not above the bytes played before it, and on
  // an unlimited line).
  LineTime TimeOf(std::uint64_t count) const;

  LineSpeed Speed() const { return speed_; }
  LineTime StartTime() const { return start_; }

 private:
  LineSpeed speed_ = kUnlimited;
  LineTime start_ = 0;
  std::uint64_t played_ = 0;
};

}  // namespace canvaro::screenfiles
