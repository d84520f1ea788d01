// A screen played on a caller's screen at a line speed, as a recording: the
// input's first byte chooses the reading (its top bit: Avatar) and the
// speed (one of the player's list, 1 bps, or a number from the byte), the
// rest is the file. The recording's own clock
// moves from frame to frame, so nothing waits. Every byte must be played,
// the first frame come at 0 and the times never go back, the last frame
// come when the last byte came through at the speed (for a file without
// DECSCS sequences), and every frame's line be JSON with no raw control
// byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/caller_stream.h"
#include "fuzz_support.h"
#include "screenfiles/asciicast.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/sauce.h"

namespace {

using canvaro::fuzz::Require;
using canvaro::screenfiles::LineSpeed;
using canvaro::screenfiles::LineTime;

LineSpeed SpeedFor(std::uint8_t choice) {
  const auto& speeds = canvaro::screenfiles::kLineSpeeds;
  if (choice < speeds.size()) return speeds[choice];
  if (choice == 0x7F) return 1;
  return 100u * choice;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const LineSpeed speed = SpeedFor(data[0] & 0x7F);
  const auto reading = (data[0] & 0x80) != 0 ? canvaro::screenfiles::ScreenReading::Avatar
                                             : canvaro::screenfiles::ScreenReading::Ansi;
  const std::span<const std::uint8_t> file(data + 1, size - 1);
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  LineTime now = 0;
  LineTime last = 0;
  int frames = 0;
  canvaro::converter::CallerStreamPlayer player;
  player.now = [&now] { return now; };
  player.waitUntil = [&now](LineTime until) {
    Require(until >= now, "frames never go back in time");
    now = until;
  };
  player.frame = [&](LineTime time, std::string_view frame) {
    Require(frames > 0 || time == 0, "the first frame comes at 0");
    Require(time >= last, "frame times never go back");
    last = time;
    ++frames;
    const std::string line = canvaro::screenfiles::CastFrame(time, frame);
    for (const char c : line.substr(0, line.size() - 1))
      Require(static_cast<unsigned char>(c) >= 0x20, "a frame's line holds no raw control byte");
  };
  const std::uint64_t played = canvaro::converter::PlayCallerStream(std::vector<std::uint8_t>(file.begin(), file.end()), reading, speed, player);
  const std::uint64_t picture = canvaro::screenfiles::FindFileSauce(file).dataSize;
  Require(played == picture, "every byte of the picture is played");
  Require(frames >= 1, "there is a frame");
  if (speed != canvaro::screenfiles::kUnlimited && text.find("*r") == std::string_view::npos && picture > 0) {
    const LineTime due = (picture * 10 * canvaro::screenfiles::kMicroseconds + speed - 1) / speed;
    Require(last == due, "the last frame comes when the last byte came through");
  }
  return 0;
}
