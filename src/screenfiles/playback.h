#pragma once
// Playing a caller's screen at a line speed, as frames: the bytes due at
// each moment are played, and a frame (what the screen then shows) is due
// at most every 1/60 s, at the first frame tick by which another byte has
// come through, and at the moment the last byte comes through. A fast line
// thus never floods the terminal, and a slow one wakes no more often than
// its bytes arrive.
//
// The line starts again from the moment when its speed changes, when play
// goes on after a pause and after a tune (whose time is not the line's); a
// DECSCS sequence in the stream changes the speed from the moment its last
// byte came through.

#include <cstdint>
#include <functional>
#include <optional>

#include "screenfiles/caller_screen.h"
#include "screenfiles/line_speed.h"

namespace canvaro::screenfiles {

// Frames come at most this many times a second.
inline constexpr LineTime kFramesPerSecond = 60;

class Playback {
 public:
  // The time now on the player's clock, in microseconds.
  using Now = std::function<LineTime()>;

  // The screen outlives the playback; `now` is asked whenever the time is
  // needed.
  Playback(CallerScreen& screen, LineSpeed speed, Now now);

  // Starts the screen from its first byte (CallerScreen::Restart), now.
  void Start();
  // Plays every byte due now (nothing while paused). A tune on the way
  // plays where it stands in the stream, and the line goes on from the time
  // after it.
  void Advance();

  LineSpeed Speed() const { return speed_; }
  // Another speed from now on (for the bytes not yet played).
  void SetSpeed(LineSpeed speed);
  bool Paused() const { return paused_; }
  void Pause();
  void Resume();
  bool Finished() const { return screen_.Finished(); }
  // Whether DECSCS sequences in the stream change the speed (they do
  // unless this is switched off).
  void FollowStreamSpeeds(bool on) { followStreamSpeeds_ = on; }

  // When the next frame is due, or nothing while paused, after the last
  // byte, and on an unlimited line (everything due was played).
  std::optional<LineTime> NextFrame() const;

 private:
  // The line from `time` at the speed, after the bytes played so far.
  void StartLine(LineTime time);
  // The first frame tick at or after `time`.
  LineTime TickAtOrAfter(LineTime time) const;

  CallerScreen& screen_;
  LineSpeed speed_;
  Now now_;
  LinePacer pacer_;
  LineTime origin_ = 0;  // the frame ticks count from here
  bool paused_ = false;
  bool followStreamSpeeds_ = true;
};

}  // namespace canvaro::screenfiles
