#pragma once
// A caller's screen: a screen file run on a terminal of its own, as a
// caller of the board meets it. The kit's output window is the caller's
// 80 x 25 screen while bytes are played; a record of the interpreter of
// its own executes them under the loader's byte rules (the SAUCE record
// and a final 0x1A are not shown, the backquote is ESC, a file of bare LF
// line ends reads them as CR LF, Avatar codes act only in a file read as
// Avatar), except that its bottom is a terminal's: an LF on the last row
// scrolls the screen.
//
// The bytes are played in order, a few at a time, so that a player can
// show the screen as it changes on the way.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "screenfiles/interpreter.h"
#include "screenfiles/line_speed.h"
#include "screenfiles/sauce.h"

namespace canvaro::kit {
class Kit;
}
namespace canvaro::platform {
class Speaker;
}

namespace canvaro::screenfiles {

// The largest file a caller's screen plays, 64 MiB (an hour and a half at
// 115200 bps): a larger one is refused rather than held in memory.
inline constexpr std::size_t kPlayableBytesMax = std::size_t{64} << 20;

// Why playing stopped before the bytes asked for.
struct PlayStop {
  enum class Kind : std::uint8_t {
    Reached,  // every byte asked for was played
    Speed,    // a DECSCS sequence asked for `speed`
    Tune,     // a tune played (only when tunes are watched)
  };
  Kind kind = Kind::Reached;
  LineSpeed speed = kUnlimited;
};

class CallerScreen {
 public:
  // The file's bytes, whole, read as `reading` says (ReadingForName tells
  // it from the file's name). The speaker sounds the tunes (see
  // SetSpeaker).
  CallerScreen(kit::Kit& kit, platform::Speaker& speaker, std::vector<std::uint8_t> file, ScreenReading reading);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // The bytes that are played: the file without its SAUCE metadata.
  std::span<const std::uint8_t> Picture() const { return picture_; }
  std::size_t Size() const { return picture_.size(); }
  std::size_t Played() const { return played_; }
  bool Finished() const { return played_ == picture_.size(); }
  // The file's SAUCE record, if it has one.
  const std::optional<SauceRecord>& Record() const { return record_; }

  // What the surroundings are asked while a tune plays (the picture shown
  // first, a key press silences the tunes); nullptr: tunes play whole and
  // are not watched. Takes effect at the next Restart.
  void SetMusicBreak(MusicBreak* musicBreak) { outerBreak_ = musicBreak; }
  // The speaker of the tunes from the next Restart on.
  void SetSpeaker(platform::Speaker& speaker) { speaker_ = &speaker; }

  // Starts the file again: the output window cleared in attribute 3, a
  // fresh interpreter record, nothing played, iCE colours as the record
  // says (until the bytes say otherwise).
  void Restart();
  // Plays the next bytes, up to `end` played in all (cut to the size). It
  // stops right after a DECSCS sequence that asks for a line speed, and,
  // when `watchTunes` is set and a music break is in force, right after the
  // byte that played a tune.
  PlayStop PlayTo(std::size_t end, bool watchTunes);

 private:
  class TuneWatch;
  // Where the next run of bytes played in one piece ends: after the next
  // "*r" (the end of a DECSCS sequence) before `end`, or at `end`.
  std::size_t RunEnd(std::size_t end) const;

  kit::Kit& kit_;
  platform::Speaker* speaker_;
  std::vector<std::uint8_t> file_;
  std::span<const std::uint8_t> picture_;
  std::optional<SauceRecord> record_;
  ScreenReading reading_;
  MusicBreak* outerBreak_ = nullptr;
  std::unique_ptr<TuneWatch> watch_;
  std::unique_ptr<Interpreter> interpreter_;
  LoadedLineEnds lineEnds_;
  std::size_t played_ = 0;
};

}  // namespace canvaro::screenfiles
