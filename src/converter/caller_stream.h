#pragma once
// A screen file played on a caller's screen at a line speed, as frames of
// text for an ANSI terminal of today: what standard output streams and what
// a recording holds. The converter plays no music: a tune takes no time.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "screenfiles/interpreter.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/playback.h"

namespace canvaro::platform {
class Clock;
}

namespace canvaro::converter {

using screenfiles::LineSpeed;
using screenfiles::LineTime;

// What a played stream is told and asked.
struct CallerStreamPlayer {
  // The time now since an arbitrary start, in microseconds.
  screenfiles::Playback::Now now;
  // Returns once the time has come (a stream sleeps until then; a
  // recording moves its clock there).
  std::function<void(LineTime until)> waitUntil;
  // One frame: the time since the start of the play and its text. The
  // first frame (the cleared screen and the bytes due at once) comes at 0,
  // the last at the moment the last byte came through; frames that change
  // nothing are left out, except the last.
  std::function<void(LineTime time, std::string_view text)> frame;
  // The terminal's rows: fewer than 25 show the caller's rows 2..25.
  int rows = 25;
  // The last frame ends the stream on a terminal (kit::ScreenFrames::End):
  // for standard output, not for a recording.
  bool endStream = false;
  // When set, told the end a stream stopped at this moment needs (the
  // colours reset and the cursor below what the terminal shows) whenever
  // it changes: before a frame that shows more rows is written, after one
  // that shows fewer, so that it never lands on a row that shows anything.
  std::function<void(std::string_view ending)> ending;
};

// A player on the clock's real time: it sleeps until each frame is due
// (the frame itself is left to set).
CallerStreamPlayer RealTimePlayer(platform::Clock& clock);

// Plays the file's bytes (all of them; the SAUCE metadata is not shown),
// read as `reading` says, from the first to the last frame. Returns the
// number of bytes played.
std::uint64_t PlayCallerStream(std::vector<std::uint8_t> file, screenfiles::ScreenReading reading, LineSpeed speed,
                               const CallerStreamPlayer& player);

}  // namespace canvaro::converter
