/*
 * Plays a caller's screen against a clock: Advance asks the pacer how many bytes are due and has
 * the screen play up to there, and NextFrame tells when the next call is worthwhile. Speed
 * changes, resumes and tunes restart the pacer at the count already played, so the new timing
 * applies only to the bytes still to come.
 */
#include "screenfiles/playback.h"

#include <algorithm>
#include <utility>

namespace canvaro::screenfiles {

Playback::Playback(CallerScreen& screen, LineSpeed speed, Now now)
    : screen_(screen), speed_(speed), now_(std::move(now)) {}

void Playback::Start() {
  screen_.Restart();
  paused_ = false;
  origin_ = now_();
  StartLine(origin_);
}

void Playback::StartLine(LineTime time) { pacer_.Start(speed_, time, screen_.Played()); }

void Playback::SetSpeed(LineSpeed speed) {
  speed_ = speed;
  StartLine(now_());
}

void Playback::Pause() { paused_ = true; }

void Playback::Resume() {
  if (!paused_) return;
  paused_ = false;
  // Restarting the line here keeps the paused time from making bytes due.
  StartLine(now_());
}

void Playback::Advance() {
  if (paused_) return;
  LineTime now = now_();
  while (!screen_.Finished()) {
    const std::uint64_t due = pacer_.Due(now);
    if (due <= screen_.Played()) return;
    // On an unlimited line due is the largest 64-bit count, so it is cut to the screen's size
    // before narrowing.
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(due, screen_.Size()));
    // On an unlimited line a tune changes no byte's time.
    const PlayStop stop = screen_.PlayTo(end, speed_ != kUnlimited);
    switch (stop.kind) {
      case PlayStop::Kind::Reached:
        break;
      case PlayStop::Kind::Speed: {
        if (!followStreamSpeeds_) break;
        // The new speed counts from the moment the sequence's last byte
        // came through (on an unlimited line: now).
        const LineTime from = speed_ == kUnlimited ? now : pacer_.TimeOf(screen_.Played());
        speed_ = stop.speed;
        StartLine(from);
        break;
      }
      case PlayStop::Kind::Tune:
        // Reading the clock again and restarting there keeps the time a tune took from making
        // bytes due.
        now = now_();
        StartLine(now);
        break;
    }
  }
}

LineTime Playback::TickAtOrAfter(LineTime time) const {
  if (time <= origin_) return origin_;
  // Both divisions round up: at 50 frames a second, a time 30,001 microseconds after origin_ gives
  // tick 2, at 40,000.
  const LineTime ticks = ((time - origin_) * kFramesPerSecond + kMicroseconds - 1) / kMicroseconds;
  return origin_ + (ticks * kMicroseconds + kFramesPerSecond - 1) / kFramesPerSecond;
}

std::optional<LineTime> Playback::NextFrame() const {
  if (paused_ || screen_.Finished() || speed_ == kUnlimited) return std::nullopt;
  const LineTime nextByte = pacer_.TimeOf(screen_.Played() + 1);
  const LineTime lastByte = pacer_.TimeOf(screen_.Size());
  // The last byte does not wait for a tick that falls after it.
  return std::min(TickAtOrAfter(nextByte), lastByte);
}

}  // namespace canvaro::screenfiles
